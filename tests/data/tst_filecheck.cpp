// The pass over every page of the database file, which runs in the background once the
// file is open: nothing is written before it has passed, a damaged file is refused at every
// write and left byte for byte as it was, and closing stops a check that still runs.
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <mutex>

#include "data/files/databasefiles.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/files/integritycheck.h"
#include "support/crashharness.h"
#include "support/testdatabase.h"

using CrashHarness::fileDigest;

namespace {

const QString kDamageText = QStringLiteral("数据库文件已损坏，为保护您的数据，程序不会再写入它。请用“恢复”从备份恢复数据库。");

void fill(const TestDatabase& db, int records) {
    db.addFamily("张三");
    db.addIncomeItem("工资");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) "
            "SELECT date('2020-01-01', '+' || (i % 900) || ' days'), '张三', '工资', i, printf('备注%d', i) FROM n",
            {records});
}

QString failureOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

void saveIncome(TdataFm* dm, double amount) {
    dm->Tbl_Income->Append();
    dm->Tbl_Income->FieldByName("riqi")->setAsString("2024-05-01");
    dm->Tbl_Income->FieldByName("renyuan")->setAsString("张三");
    dm->Tbl_Income->FieldByName("xiangmu")->setAsString("工资");
    dm->Tbl_Income->FieldByName("jine")->setValue(amount);
    dm->Tbl_Income->Post();
}

// The moments a check tells, kept in order; a check that reaches the engine waits there
// until a close interrupts it, so that the close meets it reading.
struct CheckWatch {
    static inline std::mutex mutex;
    static inline QStringList moments;
    static inline std::atomic<bool> reading{false};
    static inline std::atomic<bool> interrupting{false};

    static void observe(const char* moment) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            moments << QString::fromLatin1(moment);
        }
        if (qstrcmp(moment, "interrupting") == 0) interrupting = true;
        if (qstrcmp(moment, "reading") != 0) return;
        reading = true;
        QDeadlineTimer limit(10000);
        while (!interrupting && !limit.hasExpired()) QThread::msleep(1);
    }
    static QStringList seen() {
        const std::lock_guard<std::mutex> lock(mutex);
        return moments;
    }
    CheckWatch() {
        moments.clear();
        reading = interrupting = false;
        IntegrityCheck::setObserver(&CheckWatch::observe);
    }
    ~CheckWatch() { IntegrityCheck::setObserver(nullptr); }
};

}  // namespace

class TestFileCheck : public QObject {
    Q_OBJECT

private slots:
    // Whatever writes, nothing reaches a damaged file: the write waits for the check (none
    // was started here) and is refused with what the user must know and the engine found.
    void damagedFileOpensButRefusesEveryWrite_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("save a new record") << "insert";
        QTest::newRow("change a record") << "update";
        QTest::newRow("delete a record") << "delete";
        QTest::newRow("batch of records") << "batch";
        QTest::newRow("clear every table") << "clear";
        QTest::newRow("a transaction begun") << "transaction";
        QTest::newRow("back up") << "backup";
        QTest::newRow("compact") << "compact";
    }
    void damagedFileOpensButRefusesEveryWrite() {
        QFETCH(QString, write);
        TestDatabase db;
        fill(db, 300);
        db.damageFreePages();
        const QString backup = db.folder() + "/Data/Kestrava.bak";
        const QByteArray before = fileDigest(db.path());
        TdataFm* dm = db.openDataModule();
        QCOMPARE(dm->Tbl_Income->RecordCount(), 300);
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Pending);
        QSignalSpy told(dm->Connect_Data, &TConnection::damageFound);

        const QString message = failureOf([&] {
            if (write == "insert") saveIncome(dm, 12.5);
            if (write == "update") {
                dm->Tbl_Income->Edit();
                dm->Tbl_Income->FieldByName("jine")->setValue(99);
                dm->Tbl_Income->Post();
            }
            if (write == "delete") dm->Tbl_Income->Delete();
            if (write == "batch")
                dm->Tbl_Payout->AppendRecords({{{"riqi", "2024-05-01"}, {"xiangmu", "餐饮"}, {"jine", 8}},
                                               {{"riqi", "2024-05-01"}, {"xiangmu", "房租"}, {"jine", 900}}});
            if (write == "clear") dm->DeleteTableTable();
            if (write == "transaction") TTransaction transaction(dm->Connect_Data);
            if (write == "backup")
                DatabaseFiles::WithConnectionClosed(dm, [&] { DatabaseFiles::BackupDatabase(db.path(), backup); });
            if (write == "compact")
                DatabaseFiles::WithConnectionClosed(dm, [&] { DatabaseFiles::CompactDatabase(db.path()); });
        });
        QVERIFY2(message.startsWith(kDamageText), qPrintable(message));
        QVERIFY2(message.contains("freelist leaf count too big"), qPrintable(message));
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Damaged);
        QCOMPARE(fileDigest(db.path()), before);
        QCOMPARE(fileDigest(backup), QByteArray("missing"));
        QVERIFY(!QFile::exists(db.path() + "-journal"));
        QVERIFY(!QFile::exists(db.path() + ".tmp"));

        // The refused write told the damage; the end of the check it waited for tells nothing more.
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 0);
        // The refused record stays pending for its editor.
        QCOMPARE(dm->Tbl_Income->Editing(), write == "insert" || write == "update");
        if (dm->Tbl_Income->Editing()) dm->Tbl_Income->Cancel();
        // Reading goes on, and so does refusing.
        QVERIFY(dm->Connect_Data->Connected());
        dm->RefreshTable();
        QCOMPARE(dm->Tbl_Income->RecordCount(), 300);
        QCOMPARE(failureOf([&] { saveIncome(dm, 1); }), message);
        QCOMPARE(fileDigest(db.path()), before);
    }

    // Started after start-up, the check tells the damage it finds once, on the connection's
    // thread; every later write is refused with the same text.
    void backgroundCheckTellsTheDamageOnce() {
        TestDatabase db;
        fill(db, 300);
        db.damageFreePages();
        const QByteArray before = fileDigest(db.path());
        TdataFm* dm = db.openDataModule();
        QSignalSpy told(dm->Connect_Data, &TConnection::damageFound);
        QThread* toldOn = nullptr;
        connect(dm->Connect_Data, &TConnection::damageFound, this, [&] { toldOn = QThread::currentThread(); },
                Qt::DirectConnection);
        dm->Connect_Data->startIntegrityCheck();
        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(toldOn, QThread::currentThread());
        const QString message = told.at(0).at(0).toString();
        QVERIFY2(message.startsWith(kDamageText + "\n\n"), qPrintable(message));
        QVERIFY2(message.contains("freelist leaf count too big"), qPrintable(message));

        dm->Connect_Data->startIntegrityCheck();
        QCOMPARE(failureOf([&] { saveIncome(dm, 1); }), message);
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 1);
        QCOMPARE(fileDigest(db.path()), before);
    }

    // A sound file is checked once, by whichever comes first, and then written as ever.
    void soundFileIsCheckedOnceAndWritten_data() {
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("check started after start-up") << true;
        QTest::newRow("check started by the first write") << false;
    }
    void soundFileIsCheckedOnceAndWritten() {
        QFETCH(bool, inBackground);
        TestDatabase db;
        fill(db, 300);
        TdataFm* dm = db.openDataModule();
        QSignalSpy told(dm->Connect_Data, &TConnection::damageFound);
        CheckWatch watch;
        CheckWatch::interrupting = true;  // nothing waits in the check
        if (inBackground) {
            dm->Connect_Data->startIntegrityCheck();
            QTRY_COMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Passed);
        }
        saveIncome(dm, 12.5);
        saveIncome(dm, 7);
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Passed);
        QCOMPARE(db.scalar("SELECT count(*) FROM income").toInt(), 302);
        QCOMPARE(CheckWatch::seen().count("ended"), 1);
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 0);
    }

    // Work that reads the whole file (a backup, the comparison of the kept tables) waits for the
    // check's verdict, by which the file is in the write-ahead log: a long read of a file still
    // in the rollback journal would hold up the connection's first write, on the window's thread.
    void longReadsWaitForTheCheck() {
        TestDatabase db;
        fill(db, 300);
        TdataFm* dm = db.openDataModule();
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Pending);
        QStringList seen;
        dm->Connect_Data->whenFileChecked(this, [&] {
            seen << db.scalar("PRAGMA journal_mode").toString();
            QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Passed);
        });
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        dm->Connect_Data->startIntegrityCheck();
        QTRY_COMPARE(seen, QStringList{"wal"});
        dm->Connect_Data->whenFileChecked(this, [&] { seen << QStringLiteral("at once"); });
        QCOMPARE(seen, (QStringList{"wal", "at once"}));
        saveIncome(dm, 1);  // a later verdict calls nobody twice
        QCoreApplication::processEvents();
        QCOMPARE(seen.size(), 2);
    }

    // A check that cannot read the file (another program holds it) is no verdict: the write
    // that waited reports the engine's error, and the next write checks again.
    void checkThatCannotReadTheFileIsMadeAgain() {
        TestDatabase db;
        fill(db, 20);
        TdataFm dm(db.path(), {});
        dm.Connect_Data->setBusyTimeoutMs(100);
        dm.DataModuleCreate();
        const QString name = QStringLiteral("another-program");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
            other.setDatabaseName(db.path());
            QVERIFY(other.open());
            QSqlQuery hold(other);
            QVERIFY(hold.exec("BEGIN EXCLUSIVE"));
            const QString message = failureOf([&] { saveIncome(&dm, 1); });
            QVERIFY2(message.contains("database is locked"), qPrintable(message));
            QCOMPARE(dm.Connect_Data->fileCheck(), TConnection::FileCheck::Pending);
            QVERIFY(hold.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
        dm.Tbl_Income->Post();
        QCOMPARE(dm.Connect_Data->fileCheck(), TConnection::FileCheck::Passed);
        QCOMPARE(db.scalar("SELECT count(*) FROM income").toInt(), 21);
    }

    // A file its opener has just checked in full is not read through again.
    void noCheckWhereTheOpenerHasCheckedTheFile() {
        TestDatabase db;
        fill(db, 10);
        db.damageFreePages();
        CheckWatch watch;
        TdataFm dm(db.path(), {});
        dm.Connect_Data->setVerifyOnOpen(false);
        dm.DataModuleCreate();
        dm.Connect_Data->startIntegrityCheck();
        QCOMPARE(dm.Connect_Data->fileCheck(), TConnection::FileCheck::NotChecked);
        dm.Connect_Data->requireIntactFile();
        QVERIFY(CheckWatch::seen().isEmpty());
    }

    // A file of an earlier version is upgraded when opened, which writes: its every page is
    // checked first, and a damaged one refused at the open, untouched.
    void damagedFileToBeUpgradedIsRefusedAtOpen() {
        TestDatabase db;
        fill(db, 10);
        db.exec("PRAGMA user_version = 1");
        db.damageFreePages();
        const QByteArray before = fileDigest(db.path());
        TdataFm dm(db.path(), {});
        const QString message = failureOf([&] {
            dm.Connect_Data->setDatabasePath(db.path());
            dm.Connect_Data->Open();
        });
        QVERIFY2(message.startsWith("The database file is damaged"), qPrintable(message));
        QVERIFY(!dm.Connect_Data->Connected());
        QCOMPARE(fileDigest(db.path()), before);
    }

    // Closing the file, or ending the program, while the check reads stops it there and waits
    // for its thread; a reopened file is checked afresh.
    void closingStopsARunningCheck_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("connection closed") << false;
        QTest::newRow("data module destroyed") << true;
    }
    void closingStopsARunningCheck() {
        QFETCH(bool, destroy);
        TestDatabase db;
        fill(db, 5000);
        auto dm = std::make_unique<TdataFm>(db.path(), TdataFm::MessageHandler{});
        dm->DataModuleCreate();
        QSignalSpy told(dm->Connect_Data, &TConnection::damageFound);
        {
            CheckWatch watch;
            dm->Connect_Data->startIntegrityCheck();
            QTRY_VERIFY(CheckWatch::reading);
            if (destroy)
                dm.reset();
            else
                dm->closeconnect();
            QCOMPARE(CheckWatch::seen(), (QStringList{"reading", "interrupting", "interrupted"}));
        }
        QCoreApplication::processEvents();
        if (destroy) return;
        QCOMPARE(told.count(), 0);
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::NotChecked);
        dm->openconnect();
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Pending);
        saveIncome(dm.get(), 3);
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Passed);
    }

    // Restoring is the way out of a damaged file: it is not refused, and the restored file
    // gets a check of its own.
    void restoreReplacesADamagedFileAndChecksTheNewOne() {
        TestDatabase db;
        fill(db, 20);
        TestDatabase good;
        fill(good, 40);
        db.damageFreePages();
        TdataFm* dm = db.openDataModule();
        QVERIFY(!failureOf([&] { saveIncome(dm, 1); }).isEmpty());
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Damaged);
        dm->Tbl_Income->Cancel();

        DatabaseFiles::WithConnectionClosed(dm, [&] {
            const QString work = DatabaseFiles::PrepareRestore(good.path(), db.path());
            DatabaseFiles::PutRestoreInPlace(work, db.path());
        }, DatabaseFiles::OpenDatabase::MayBeDamaged);
        QCOMPARE(dm->Tbl_Income->RecordCount(), 40);
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Pending);
        saveIncome(dm, 5);
        QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Passed);
        QCOMPARE(db.scalar("SELECT count(*) FROM income").toInt(), 41);
    }
};

QTEST_GUILESS_MAIN(TestFileCheck)
#include "tst_filecheck.moc"
