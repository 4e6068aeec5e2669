// The write-ahead log is only ever played into the file it belongs to. The sequences people
// go through: the program killed with saves still in the log, then a backup copied or
// renamed over the ledger by hand; a backup copied over the ledger while the program runs
// (same inode); a backup renamed over it while the program runs, then the file opened by
// another program. Each time the log is moved aside, the user is told, the ledger holds the
// backup whole, and the log can still be opened by hand beside the file it belongs to. A
// clean close leaves nothing beside the file, and a ledger left in the log opens from a
// read-only folder.
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

#include "data/engine/steppoints.h"
#include "data/files/databasefiles.h"
#include "data/files/logowner.h"
#include "data/ledger/frmdata.h"
#include "find/findcommand.h"
#include "support/crashharness.h"
#include "support/testdatabase.h"
#include "support/unprivileged.h"

namespace {

const char* const kOpenAndCount = "--open-and-count";
constexpr int kBackupPayouts = 3;
constexpr int kSessionPayouts = 200;

void savePayouts(TConnection* connection, int count, const QString& item = QStringLiteral("餐饮")) {
    TTransaction transaction(connection);
    for (int i = 0; i < count; ++i)
        ExecuteStatement(connection, QStringLiteral("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("2026-12-14"), QStringLiteral("甲"), item, i + 1});
    transaction.commit();
}

qint64 payouts(const QString& path) { return DatabaseFiles::CountLedgerRecords(path).payout; }

bool logHoldsPages(const QString& path) { return QFileInfo(LogOwner::LogFile(path)).size() > 32; }

quint64 inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

QStringList setAsideFiles(const QString& path) {
    const QFileInfo file(path);
    return QDir(file.absolutePath()).entryList({file.fileName() + "-*.set-aside-*"}, QDir::Files);
}

// cp: the same file, its bytes written over.
void copyOver(const QString& from, const QString& to) {
    QFile source(from), target(to);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(target.write(source.readAll()) > 0);
}

// mv: another file under the name.
void renameOver(const QString& from, const QString& to) { QVERIFY(::rename(QFile::encodeName(from), QFile::encodeName(to)) == 0); }

// A ledger of three payouts, its backup, and a session of 200 payouts killed while they are
// still in the log.
struct KilledSession {
    TestDatabase db;
    QString backup;

    KilledSession() {
        for (int i = 0; i < kBackupPayouts; ++i) db.addPayout("2026-12-01", "老", "餐饮", 5);
        backup = db.folder() + "/backup.db";
        DatabaseFiles::BackupDatabase(db.path(), backup);
        const QString path = db.path();
        const auto ending = CrashHarness::runKilled(
            [] {},
            [path] {
                TdataFm dm(path, {});
                dm.DataModuleCreate();
                savePayouts(dm.Connect_Data, kSessionPayouts);
                StepReached("saves in the log");
            },
            CrashHarness::KillPoint::atStep("saves in the log"));
        if (ending != CrashHarness::Ending::Killed) qFatal("the session was not killed");
    }
};

// The payouts kestrava --find 餐饮 lists.
int foundPayouts(const QString& path) {
    QString listed;
    QTextStream out(&listed), err(stderr);
    if (RunFindCommand({"kestrava", "--find", "餐饮"}, path, out, err) != 0) return -1;
    out.flush();
    return int(listed.split('\n').filter(QRegularExpression("^payout\t")).size());
}

// A ledger of three payouts and its backup, open in this process with saves in the log.
struct RunningLedger {
    TestDatabase db;
    QString backup = db.folder() + "/backup.db";
    TdataFm* dm = nullptr;

    explicit RunningLedger(int saves) {
        for (int i = 0; i < kBackupPayouts; ++i) db.addPayout("2026-12-01", "老", "餐饮", 5);
        DatabaseFiles::BackupDatabase(db.path(), backup);
        dm = db.openDataModule();
        savePayouts(dm->Connect_Data, saves);
    }
};

struct OpenedModule {
    QStringList told;
    TdataFm dm;
    explicit OpenedModule(const QString& path) : dm(path, [this](const QString& text) { told << text; }) {
        dm.DataModuleCreate();
    }
};

}  // namespace

class TestLogOwner : public QObject {
    Q_OBJECT

private slots:
    void killedSessionThenFileReplacedByHand_data() {
        QTest::addColumn<QString>("replacement");
        QTest::newRow("backup copied over the ledger (cp)") << "cp";
        QTest::newRow("backup renamed over the ledger (mv)") << "mv";
        QTest::newRow("nothing replaced: the saves are kept") << "";
    }
    void killedSessionThenFileReplacedByHand() {
        QFETCH(QString, replacement);
        KilledSession killed;
        const QString path = killed.db.path();
        QVERIFY(logHoldsPages(path));
        QVERIFY(LogOwner::Recorded(path));
        // The user keeps the old file under another name before putting the backup in place.
        const QString kept = killed.db.folder() + "/Data/kept.db";
        QVERIFY(::link(QFile::encodeName(path), QFile::encodeName(kept)) == 0 || replacement.isEmpty());
        if (replacement == "cp") {
            QFile::remove(kept);
            QVERIFY(QFile::copy(path, kept));
            const quint64 inode = inodeOf(path);
            copyOver(killed.backup, path);
            QCOMPARE(inodeOf(path), inode);
        }
        if (replacement == "mv") renameOver(killed.backup, path);

        {
            OpenedModule opened(path);
            QVERIFY(opened.dm.Tbl_Payout->Active());
            if (replacement.isEmpty()) {
                QVERIFY(opened.told.isEmpty());
                QCOMPARE(opened.dm.Tbl_Payout->RecordCount(), kBackupPayouts + kSessionPayouts);
                return;
            }
            QCOMPARE(opened.dm.Tbl_Payout->RecordCount(), kBackupPayouts);
            QCOMPARE(opened.told.size(), 1);
            QVERIFY2(opened.told[0].contains("预写日志") && opened.told[0].contains("移到了一边"), qPrintable(opened.told[0]));
            savePayouts(opened.dm.Connect_Data, 1);
        }
        QVERIFY(!CrashHarness::contentDigest(path).isEmpty());
        QCOMPARE(payouts(path), qint64(kBackupPayouts + 1));
        // Nothing is lost: the set-aside log beside the file it belongs to holds the session.
        const QStringList aside = setAsideFiles(path);
        const QString log = killed.db.folder() + "/Data/" + aside.filter("-wal.set-aside-").value(0);
        QVERIFY2(QFileInfo(log).size() > 32, qPrintable(aside.join(", ")));
        QVERIFY(QFile::copy(log, kept + "-wal"));
        QCOMPARE(payouts(kept), qint64(kBackupPayouts + kSessionPayouts));
    }

    void inPlaceCopyWhileRunningIsNoticedBeforeTheNextWrite() {
        RunningLedger running(50);
        QVERIFY(logHoldsPages(running.db.path()));
        TestDatabase& db = running.db;
        TdataFm* dm = running.dm;
        const QString& backup = running.backup;

        copyOver(backup, db.path());
        try {
            savePayouts(dm->Connect_Data, 1);
            QFAIL("a write went into a file copied over in place");
        } catch (const EFileReplaced& e) {
            QVERIFY2(e.message().contains("预写日志"), qPrintable(e.message()));
        }
        savePayouts(dm->Connect_Data, 1, "交通");
        dm->closeconnect();
        QVERIFY(!CrashHarness::contentDigest(db.path()).isEmpty());
        QCOMPARE(payouts(db.path()), qint64(kBackupPayouts + 1));
        QVERIFY(!setAsideFiles(db.path()).filter("-wal.set-aside-").isEmpty());
    }

    void renamedOverWhileRunningThenOpenedByAnotherProgram() {
        RunningLedger running(300);
        QVERIFY(logHoldsPages(running.db.path()));
        TestDatabase& db = running.db;
        TdataFm* dm = running.dm;
        const QString& backup = running.backup;

        renameOver(backup, db.path());
        // Another program opens the new file for writing while this one still runs.
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {kOpenAndCount, db.path()});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray::number(kBackupPayouts));
        QVERIFY2(other.readAllStandardError().contains("预写日志"), "the other program did not tell of the log");

        QVERIFY_THROWS_EXCEPTION(EFileReplaced, savePayouts(dm->Connect_Data, 1));
        savePayouts(dm->Connect_Data, 1);
        dm->closeconnect();
        QVERIFY(!CrashHarness::contentDigest(db.path()).isEmpty());
        QCOMPARE(payouts(db.path()), qint64(kBackupPayouts + 1));
        QCOMPARE(foundPayouts(db.path()), kBackupPayouts + 1);
    }

    void cleanCloseLeavesNothingBeside() {
        TestDatabase db;
        TdataFm* dm = db.openDataModule();
        savePayouts(dm->Connect_Data, 10);
        QVERIFY(QFile::exists(LogOwner::LogFile(db.path())));
        QVERIFY(QFile::exists(LogOwner::OwnerFile(db.path())));
        dm->closeconnect();
        for (const QString& beside : {LogOwner::LogFile(db.path()), LogOwner::IndexFile(db.path()), LogOwner::OwnerFile(db.path())})
            QVERIFY2(!QFile::exists(beside), qPrintable(beside));
        QFile file(db.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(20);
        // The file format's read and write versions: 1 is the rollback journal, 2 the log.
        QCOMPARE(int(header[18]), 1);
        QCOMPARE(int(header[19]), 1);
    }

    void leftInTheLogOpensFromAReadOnlyFolder_data() {
        QTest::addColumn<bool>("withIndex");
        QTest::addColumn<int>("expected");
        QTest::newRow("log and index there: read with the log") << true << kBackupPayouts + kSessionPayouts;
        QTest::newRow("no index: the file read as it stands") << false << kBackupPayouts;
    }
    void leftInTheLogOpensFromAReadOnlyFolder() {
        QFETCH(bool, withIndex);
        QFETCH(int, expected);
        KilledSession killed;
        const QString path = killed.db.path();
        if (!withIndex) QVERIFY(QFile::remove(LogOwner::IndexFile(path)));
        TestDatabase target;
        const QString data = killed.db.folder() + "/Data";
        QVERIFY(Unprivileged::handOver({killed.db.folder(), data, target.folder(), target.folder() + "/Data", target.path()}));
        const QStringList before = QDir(data).entryList(QDir::Files);
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const auto outcome = Unprivileged::run([&] {
            {
                OpenedModule opened(path);
                QVERIFY2(opened.dm.Tbl_Payout->Active(), qPrintable(opened.told.join('\n')));
                QCOMPARE(opened.dm.Tbl_Payout->RecordCount(), expected);
                try {
                    savePayouts(opened.dm.Connect_Data, 1);
                    QFAIL("a write to a read-only folder succeeded");
                } catch (const EDatabaseError& e) {
                    QVERIFY2(e.message().contains("只读"), qPrintable(e.message()));
                }
            }
            QCOMPARE(foundPayouts(path), expected);
            // 恢复 from such a copy.
            DatabaseFiles::RestoreDatabase(path, target.path());
            QCOMPARE(payouts(target.path()), qint64(expected));
        });
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (outcome == Unprivileged::Outcome::Impossible) QSKIP("cannot become an unprivileged user here");
        QVERIFY2(outcome == Unprivileged::Outcome::Passed, "the check failed as an unprivileged user (see above)");
        QCOMPARE(QDir(data).entryList(QDir::Files), before);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kOpenAndCount) == 0) {
        // Another program with a read-write handle on the file.
        const QString path = QString::fromLocal8Bit(argv[2]);
        QTextStream err(stderr);
        TdataFm dm(path, [&err](const QString& text) { err << text << '\n'; });
        dm.DataModuleCreate();
        const int count = dm.Tbl_Payout->RecordCount();
        dm.closeconnect();
        QTextStream(stdout) << count << '\n';
        return 0;
    }
    TestLogOwner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logowner.moc"
