// Writes killed partway (SIGKILL, at each named step and at moments spread over the write):
// afterwards the database opens as the program opens it, passes its integrity check and
// holds wholly the old or wholly the new content. The same holds for the backup file. A new
// record and a batch of them are also killed before each change the engine makes to its
// files (journal and database), which are too quick for moments alone to land among; so are
// a deletion into the trash and the restore of a deletion of 30 records.
#include <QtTest>
#include <optional>

#include "data/files/databasefiles.h"
#include "data/ledger/frmdata.h"
#include "data/schedules/schedules.h"
#include "data/trash/trash.h"
#include "support/crashharness.h"
#include "support/testdatabase.h"

using namespace CrashHarness;

namespace {

// Moments spread over each write, besides its named steps and the engine's file operations.
// Under the sanitizers every child costs several times as much, so fewer moments are taken
// there; every named step and file operation is still killed at, and the normal build, which
// runs first, covers the moments densely.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMomentsPerWrite = 10;
#else
constexpr int kMomentsPerWrite = 40;
#endif
// Changes to the files killed before, at most, for a write that makes many.
constexpr int kMostFileOperations = 60;

void addRecords(const TestDatabase& db, int n, const QString& person) {
    for (const char* table : {"income", "payout"})
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO %1 (riqi, renyuan, xiangmu, jine) "
                               "SELECT date('2020-01-01', '+' || (i % 900) || ' days'), ?, '项目', i / 100.0 FROM n")
                    .arg(QLatin1String(table)),
                {n, person});
    db.addFamily(person);
}

// A file the program would open as its database (the checks it runs at start).
bool programOpens(const QString& path, QString* why) {
    TdataFm dm(path, {});
    try {
        dm.Connect_Data->setDatabasePath(path);
        dm.openconnect();
        return true;
    } catch (const std::exception& e) {
        *why = QString::fromUtf8(e.what());
        return false;
    }
}

struct Outcomes {
    int killed = 0, finished = 0, oldState = 0, newState = 0;
    QString summary() const {
        return QStringLiteral("%1 kill points: %2 killed, %3 finished; files found old %4 times, new %5 times")
            .arg(killed + finished).arg(killed).arg(finished).arg(oldState).arg(newState);
    }
};

// With atFileOperations, the command is also killed before each change the engine makes
// to its files (counted in a run of its own), and prepare must end with
// restartFileOperationCount(). A command that is not repeatable (a new record) is run again
// after a kill only to see that the next write succeeds.
struct Plan {
    bool atFileOperations = false;
    bool repeatable = true;
};

}  // namespace

class TestCrashConsistency : public QObject {
    Q_OBJECT

private:
    // The state of one file after a kill: old, new, or a failure.
    // newBytes: the file as an unkilled run leaves it, to tell a new file from an old one
    // whose content is the same (a compacted database).
    static void verifyWhole(const QString& path, const QByteArray& oldDigest, const QByteArray& newDigest,
                            const QByteArray& newBytes, const KillPoint& point, Outcomes* outcomes) {
        QString why;
        const QByteArray digest = contentDigest(path, &why);
        QVERIFY2(!digest.isEmpty(), qPrintable(point.describe() + ": " + QFileInfo(path).fileName() + ": " + why));
        QVERIFY2(digest == oldDigest || digest == newDigest,
                 qPrintable(point.describe() + ": " + QFileInfo(path).fileName() + " is neither old nor new"));
        ++(fileDigest(path) == newBytes ? outcomes->newState : outcomes->oldState);
        QVERIFY2(programOpens(path, &why), qPrintable(point.describe() + ": the program refuses it: " + why));
    }

    // Runs the command once to time it and learn the new state, then again from a fresh copy
    // of the fixture for each kill point.
    // prepare (may be empty) opens in the child what the command needs, before the clock starts.
    void killEverywhere(const char* name, const QList<QByteArray>& steps,
                        const std::function<void(const QString& folder)>& fixture,
                        const std::function<void(const QString& folder)>& prepare,
                        const std::function<void(const QString& folder)>& command,
                        const QStringList& files, const Plan& plan = {}) {
        const auto prepareIn = [&](const QString& folder) {
            return [&prepare, folder] {
                if (prepare) prepare(folder);
            };
        };
        QTemporaryDir master;
        fixture(master.path());
        QList<QByteArray> before;
        for (const QString& file : files) before << contentDigest(master.filePath(file));

        // The quickest of three runs: one slowed by a busy machine would spread the kill
        // moments past the end of most writes.
        std::optional<QTemporaryDir> finished;
        int micros = -1;
        for (int run = 0; run < 3; ++run) {
            finished.emplace();
            copyFolder(master.path(), finished->path());
            const int took = timeWrite(prepareIn(finished->path()), [&] { command(finished->path()); });
            QVERIFY2(took >= 0, "the command fails without a kill");
            micros = micros < 0 ? took : std::min(micros, took);
        }
        QList<QByteArray> after, afterBytes;
        for (const QString& file : files) {
            after << contentDigest(finished->filePath(file));
            afterBytes << fileDigest(finished->filePath(file));
        }

        QList<QByteArray> allSteps = steps;
        if (plan.atFileOperations) {
            QTemporaryDir counted;
            copyFolder(master.path(), counted.path());
            prepare(counted.path());
            command(counted.path());
            const int operations = restartFileOperationCount();
            QVERIFY2(operations > 0, "the command changes no file");
            // Every one where they are few; else a spread over all of them, the last included.
            const QList<QByteArray> each = fileOperationSteps(operations);
            const int taken = std::min<int>(operations, kMostFileOperations);
            for (int i = 0; i < taken; ++i) allSteps << each[(operations - 1) - i * (operations - 1) / std::max(1, taken - 1)];
        }

        Outcomes outcomes;
        for (const KillPoint& point : killPoints(allSteps, micros, kMomentsPerWrite)) {
            QTemporaryDir work;
            copyFolder(master.path(), work.path());
            const Ending ending = runKilled(prepareIn(work.path()), [&] { command(work.path()); }, point);
            QVERIFY2(ending != Ending::Failed, qPrintable(point.describe() + ": the command failed"));
            if (!point.step.isEmpty())
                QVERIFY2(ending == Ending::Killed, qPrintable(point.describe() + ": step never reached"));
            ++(ending == Ending::Killed ? outcomes.killed : outcomes.finished);
            for (int i = 0; i < files.size(); ++i)
                verifyWhole(work.filePath(files[i]), before[i], after[i], afterBytes[i], point, &outcomes);
            if (QTest::currentTestFailed()) return;
            // The next run of the command clears whatever the dead one left behind.
            if (prepare) prepare(work.path());
            command(work.path());
            for (int i = 0; i < files.size(); ++i) {
                if (plan.repeatable)
                    QCOMPARE(contentDigest(work.filePath(files[i])), after[i]);
                else
                    QVERIFY2(!contentDigest(work.filePath(files[i])).isEmpty(), qPrintable(point.describe()));
            }
        }
        qInfo("%s: %s", name, qPrintable(outcomes.summary()));
        // Every named step was killed (checked above); how many of the timed moments still
        // fall inside the write depends on the machine's load, but some must.
        QVERIFY2(outcomes.killed > steps.size(), qPrintable(outcomes.summary()));
    }

    // Opens the folder's database as the program does, with the engine's file operations
    // counted from here on (the write restarts the count when it begins).
    static void openWatched(std::unique_ptr<TdataFm>& dm, const QString& folder) {
        watchFileOperations();
        dm = std::make_unique<TdataFm>(folder + "/Data/Kestrava.db", TdataFm::MessageHandler());
        dm->DataModuleCreate();
    }

    static void copyFolder(const QString& from, const QString& to) {
        QDir().mkpath(to + "/Data");
        for (const QString& name : QDir(from + "/Data").entryList(QDir::Files))
            QFile::copy(from + "/Data/" + name, to + "/Data/" + name);
    }

    static void makeLedger(const QString& folder, const QString& person, int records) {
        const QString path = folder + "/Data/Kestrava.db";
        TestDatabase db;
        addRecords(db, records, person);
        QDir().mkpath(folder + "/Data");
        QFile::remove(path);
        QFile::copy(db.path(), path);
    }

private slots:
    // The program killed while its saves are in the write-ahead log, at each change the engine
    // makes to its files and at moments spread over the saves; then a backup is put over the
    // ledger by hand, copied onto it (same file) or renamed over it. The program opens the
    // backup exactly as it is: no page of the dead session's log is played into it.
    void savesInTheLogThenReplacedByHand() {
        static std::unique_ptr<TdataFm> dm;
        QTemporaryDir master;
        makeLedger(master.path(), "张三", 300);
        const QString backupName = "Data/Kestrava-by-hand.db";
        DatabaseFiles::BackupDatabase(master.filePath("Data/Kestrava.db"), master.filePath(backupName));
        const QByteArray backupDigest = contentDigest(master.filePath(backupName));
        const auto prepare = [](const QString& folder) {
            openWatched(dm, folder);
            dm->Connect_Data->requireIntactFile();  // the log taken, as after the first save
            restartFileOperationCount();
        };
        const auto saves = [] {
            TTransaction transaction(dm->Connect_Data);
            for (int i = 0; i < 50; ++i)
                ExecuteStatement(dm->Connect_Data, "INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES ('2026-12-14', '李四', '餐饮', ?)", {i});
            transaction.commit();
        };
        QTemporaryDir counted;
        copyFolder(master.path(), counted.path());
        prepare(counted.path());
        saves();
        const int operations = restartFileOperationCount();
        dm.reset();
        QTemporaryDir timed;
        copyFolder(master.path(), timed.path());
        const int micros = timeWrite([&] { prepare(timed.path()); }, saves);
        QVERIFY(operations > 0 && micros >= 0);
        QList<QByteArray> steps = fileOperationSteps(operations).mid(0, kMostFileOperations);
        int killed = 0, index = 0;
        for (const KillPoint& point : killPoints(steps, micros, kMomentsPerWrite / 4)) {
            QTemporaryDir work;
            copyFolder(master.path(), work.path());
            const QString database = work.filePath("Data/Kestrava.db");
            const Ending ending = runKilled([&] { prepare(work.path()); }, saves, point);
            QVERIFY2(ending != Ending::Failed, qPrintable(point.describe()));
            killed += ending == Ending::Killed;
            const QString backup = work.filePath(backupName);
            if (index++ % 2 == 0) {
                QFile from(backup), onto(database);
                QVERIFY(from.open(QIODevice::ReadOnly) && onto.open(QIODevice::WriteOnly | QIODevice::Truncate));
                onto.write(from.readAll());
            } else {
                QVERIFY(QFile::remove(database) && QFile::rename(backup, database));
            }
            QString why;
            QVERIFY2(programOpens(database, &why), qPrintable(point.describe() + ": " + why));
            QVERIFY2(contentDigest(database, &why) == backupDigest, qPrintable(point.describe() + ": not the backup " + why));
        }
        QVERIFY(killed > steps.size() / 2);
    }

    void backup() {
        killEverywhere(
            "back up",
            {"work file written", "work file synced", "work file checked", "work file renamed", "folder synced"},
            [](const QString& folder) {
                makeLedger(folder, "张三", 3000);
                DatabaseFiles::BackupDatabase(folder + "/Data/Kestrava.db", folder + "/Data/Kestrava.bak");
                TestDatabase::execOn(folder + "/Data/Kestrava.db", "DELETE FROM income WHERE rowid % 3 = 0");
            },
            nullptr,
            [](const QString& folder) {
                DatabaseFiles::BackupDatabase(folder + "/Data/Kestrava.db", folder + "/Data/Kestrava.bak");
            },
            {"Data/Kestrava.db", "Data/Kestrava.bak"});
    }

    void compact() {
        killEverywhere(
            "compact",
            {"work file written", "work file synced", "work file checked", "work file renamed", "folder synced"},
            [](const QString& folder) {
                makeLedger(folder, "张三", 3000);
                TestDatabase::execOn(folder + "/Data/Kestrava.db", "DELETE FROM payout WHERE rowid % 2 = 0");
            },
            nullptr,
            [](const QString& folder) { DatabaseFiles::CompactDatabase(folder + "/Data/Kestrava.db"); },
            {"Data/Kestrava.db"});
    }

    void restore() {
        killEverywhere(
            "restore",
            {"work file written", "work file synced", "work file checked", "safety copy in place",
             "work file renamed", "folder synced"},
            [](const QString& folder) {
                makeLedger(folder, "张三", 2000);
                QTemporaryDir other;
                makeLedger(other.path(), "李四", 3000);
                QFile::copy(other.path() + "/Data/Kestrava.db", folder + "/Data/Kestrava.bak");
            },
            nullptr,
            [](const QString& folder) {
                const QString database = folder + "/Data/Kestrava.db";
                DatabaseFiles::PutRestoreInPlace(DatabaseFiles::PrepareRestore(folder + "/Data/Kestrava.bak", database),
                                                 database);
            },
            {"Data/Kestrava.db", "Data/Kestrava.bak"});
    }

    void clear() {
        // The data module of the child, opened before the clock starts.
        static std::unique_ptr<TdataFm> dm;
        killEverywhere(
            "clear", {},
            [](const QString& folder) { makeLedger(folder, "张三", 3000); },
            [](const QString& folder) {
                openWatched(dm, folder);
                restartFileOperationCount();
            },
            [](const QString&) { dm->DeleteTableTable(); },
            {"Data/Kestrava.db"}, {.atFileOperations = true});
        dm.reset();
    }

    // One new income through the dataset, as the editor's 保存 posts it.
    void postOneRecord() {
        static std::unique_ptr<TdataFm> dm;
        killEverywhere(
            "post", {},
            [](const QString& folder) { makeLedger(folder, "张三", 3000); },
            [](const QString& folder) {
                openWatched(dm, folder);
                TTable* income = dm->Tbl_Income;
                income->Append();
                income->FieldByName("riqi")->setAsString("2026-12-14");
                income->FieldByName("renyuan")->setAsString("李四");
                income->FieldByName("xiangmu")->setAsString("工资");
                income->FieldByName("jine")->setAsString("8000.5");
                income->FieldByName("beizhu")->setAsString("十二月");
                restartFileOperationCount();
            },
            [](const QString&) { dm->Tbl_Income->Post(); },
            {"Data/Kestrava.db"}, {.atFileOperations = true, .repeatable = false});
        dm.reset();
    }

    // A recurring payout confirmed: after a kill the file holds the record and its mark, or
    // neither; confirming again then leaves exactly what one uninterrupted confirmation does
    // (repeatable), so a crash between post and mark never posts twice.
    void confirmRecurring() {
        static std::unique_ptr<TdataFm> dm;
        static const QDate due(2026, 11, 30);
        killEverywhere(
            "confirm recurring", {"schedule record posted"},
            [](const QString& folder) {
                makeLedger(folder, "张三", 3000);
                TestDatabase::execOn(folder + "/Data/Kestrava.db",
                                     "INSERT INTO schedule (ledger, renyuan, xiangmu, jine, every, day, start) "
                                     "VALUES ('payout', '张三', '房租', 2500, 'month', 31, '2026-01-01')");
            },
            [](const QString& folder) { openWatched(dm, folder); restartFileOperationCount(); },
            [](const QString&) {
                Schedules::TScheduleBook book(dm.get());
                book.confirm({*book.find(1), due, due});
            },
            {"Data/Kestrava.db"}, {.atFileOperations = true, .repeatable = true});
        dm.reset();
    }

    // A batch of 30 payouts in one transaction: after a kill the file holds none or all.
    void saveBatch() {
        static std::unique_ptr<TdataFm> dm;
        killEverywhere(
            "batch save", {},
            [](const QString& folder) { makeLedger(folder, "张三", 3000); },
            [](const QString& folder) {
                openWatched(dm, folder);
                restartFileOperationCount();
            },
            [](const QString&) {
                QList<QVariantHash> batch;
                for (int row = 1; row <= 30; ++row)
                    batch << QVariantHash{{"riqi", "2026-12-14"}, {"renyuan", "李四"},
                                          {"xiangmu", QStringLiteral("项目%1").arg(row)}, {"jine", row * 1.25},
                                          {"beizhu", QStringLiteral("第%1行").arg(row)}};
                dm->Tbl_Payout->AppendRecords(batch);
            },
            {"Data/Kestrava.db"}, {.atFileOperations = true, .repeatable = false});
        dm.reset();
    }

    // 删除 of one income, as the editor deletes it: the record is in its ledger or in the
    // trash, never in both or neither.
    void deleteToTrash() {
        static std::unique_ptr<TdataFm> dm;
        killEverywhere(
            "delete to trash", {},
            [](const QString& folder) { makeLedger(folder, "张三", 3000); },
            [](const QString& folder) {
                // Every run stamps the deletion alike, so that one finished run's file is the new state.
                Trash::setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(20, 15)); });
                openWatched(dm, folder);
                dm->Tbl_Income->LocateRowid(1500);
                restartFileOperationCount();
            },
            [](const QString&) { dm->Tbl_Income->Delete(); },
            {"Data/Kestrava.db"}, {.atFileOperations = true, .repeatable = false});
        dm.reset();
        Trash::setClock(nullptr);
    }

    // 撤销删除 of 30 payouts deleted together: all come back, or none.
    void restoreDeletion() {
        static std::unique_ptr<TdataFm> dm;
        killEverywhere(
            "restore a deletion", {},
            [](const QString& folder) {
                makeLedger(folder, "张三", 3000);
                const QString path = folder + "/Data/Kestrava.db";
                TestDatabase::execOn(path, "INSERT INTO trash (deletion, ledger, record_id, riqi, renyuan, xiangmu, jine, "
                                           "beizhu, deleted_at) SELECT 1, 'payout', Id, riqi, renyuan, xiangmu, jine, beizhu, "
                                           "datetime('now', 'localtime') FROM payout WHERE Id % 100 = 0");
                TestDatabase::execOn(path, "DELETE FROM payout WHERE Id % 100 = 0");
            },
            [](const QString& folder) {
                openWatched(dm, folder);
                restartFileOperationCount();
            },
            [](const QString&) { Trash::restoreLastDeletion(dm->Connect_Data); },
            {"Data/Kestrava.db"}, {.atFileOperations = true});
        dm.reset();
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crashconsistency.moc"
