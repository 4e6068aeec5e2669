// What another program does to the database file while this one has it open. A restore or
// a compaction puts a new file under the name: the next write notices it before writing,
// tells the user in Chinese, opens the new file and keeps the record being entered for a
// second save. A writer that died in the middle of a write (another process, here this
// executable started with --die) leaves a journal that the read-only handles cannot roll
// back: every read recovers, once the read-write connection has rolled it back.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QProcess>
#include <QtTest>

#include "data/files/databasefiles.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/rowscan.h"
#include "stats/dashboardpasses.h"
#include "support/deadwriter.h"
#include "support/testdatabase.h"

namespace {

const char* const kDie = "--die";

void leaveAHotJournal(const QString& database) {
    QProcess dying;
    dying.start(QCoreApplication::applicationFilePath(), {kDie, database});
    QVERIFY(dying.waitForFinished(30000));
    QCOMPARE(dying.exitCode(), DeadWriter::kDiedMidWrite);
    QVERIFY(QFile::exists(database + "-journal"));
}

void fillIncome(TTable* income, const QString& person, double amount) {
    income->FieldByName("riqi")->setAsString("2026-12-14");
    income->FieldByName("renyuan")->setAsString(person);
    income->FieldByName("xiangmu")->setAsString("工资");
    income->FieldByName("jine")->setAsFloat(amount);
}

}  // namespace

class TestFileChangedUnderneath : public QObject {
    Q_OBJECT

private slots:
    void replacedFileIsNoticedBeforeAWrite_data() {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("newRecord");
        QTest::newRow("compacted, a new record pending") << "compact" << true;
        QTest::newRow("compacted, a changed record pending") << "compact" << false;
        QTest::newRow("restored, a new record pending") << "restore" << true;
    }
    void replacedFileIsNoticedBeforeAWrite() {
        QFETCH(QString, replacement);
        QFETCH(bool, newRecord);
        TestDatabase db;
        for (int i = 1; i <= 3; ++i) db.addIncome("2026-12-01", "老", "工资", i);
        db.addPayout("2026-12-01", "老", "餐饮", 5);
        TdataFm* dm = db.openDataModule();
        TTable* income = dm->Tbl_Income;
        if (newRecord) {
            income->Append();
            fillIncome(income, "新", 88.5);
        } else {
            income->setRecNo(2);
            income->Edit();
            income->FieldByName("jine")->setAsFloat(99);
        }

        // Another program replaces the file: its new payouts show that the lists are new.
        db.addPayout("2026-12-02", "他", "交通", 6);
        if (replacement == "compact") {
            DatabaseFiles::CompactDatabase(db.path());
        } else {
            TestDatabase other;
            for (int i = 1; i <= 2; ++i) other.addIncome("2025-01-01", "备份", "工资", i);
            for (int i = 1; i <= 4; ++i) other.addPayout("2025-01-01", "备份", "餐饮", i);
            DatabaseFiles::RestoreDatabase(other.path(), db.path());
        }

        try {
            income->Post();
            QFAIL("a write reached a replaced file");
        } catch (const EFileReplaced& e) {
            QVERIFY2(e.message().startsWith("数据库文件已被恢复或压缩"), qPrintable(e.message()));
        }
        QCOMPARE(income->State(), newRecord ? TDataSetState::dsInsert : TDataSetState::dsEdit);
        QCOMPARE(income->FieldByName("jine")->AsFloat(), newRecord ? 88.5 : 99.0);
        QCOMPARE(dm->Tbl_Payout->RecordCount(), replacement == "compact" ? 2 : 4);

        income->Post();
        QCOMPARE(income->State(), TDataSetState::dsBrowse);
        if (newRecord)
            QCOMPARE(db.scalar("SELECT jine FROM income WHERE renyuan = '新'").toDouble(), 88.5);
        else
            QCOMPARE(db.scalar("SELECT jine FROM income WHERE Id = 2").toDouble(), 99.0);
        QCOMPARE(db.scalar("SELECT count(*) FROM income").toInt(), (replacement == "compact" ? 3 : 2) + newRecord);
        // Told once: the next write goes straight through.
        income->Append();
        fillIncome(income, "再", 1);
        income->Post();
    }

    // Each kind of reader on a read-only handle meets the journal first.
    void readsRecoverFromAWriterThatDied_data() {
        QTest::addColumn<QString>("reader");
        QTest::newRow("a list read again") << "list";
        QTest::newRow("a page of a large list") << "page";
        QTest::newRow("the home page's passes") << "homepage";
        QTest::newRow("a save after the file check") << "save";
    }
    void readsRecoverFromAWriterThatDied() {
        QFETCH(QString, reader);
        TestDatabase db;
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO income (riqi, renyuan, xiangmu, jine) SELECT '2026-12-01', '老', '工资', i FROM n");
        TdataFm* dm = db.openDataModule();
        dm->Tbl_Income->setPageRows(10);
        dm->Tbl_Income->Refresh();
        leaveAHotJournal(db.path());

        if (reader == "list") {
            dm->Tbl_Income->Refresh();
            QCOMPARE(dm->Tbl_Income->RecordCount(), 300);
        } else if (reader == "page") {
            QCOMPARE(dm->Tbl_Income->bufferValue(250, dm->Tbl_Income->FieldByName("jine")->Index()).toDouble(), 251.0);
        } else if (reader == "homepage") {
            const DashboardPasses::Figures figures = DashboardPasses::run(dm->Connect_Data, {"2026", {}, {}, {}});
            QCOMPARE(figures.income.totals.all.value(), 300 * 301 / 2.0);
        } else {
            dm->Connect_Data->startIntegrityCheck();
            dm->Tbl_Income->Append();
            fillIncome(dm->Tbl_Income, "新", 1);
            dm->Tbl_Income->Post();
            QCOMPARE(dm->Connect_Data->fileCheck(), TConnection::FileCheck::Passed);
        }
        QVERIFY(!QFile::exists(db.path() + "-journal"));
        QCOMPARE(db.scalar("SELECT count(*) FROM income WHERE renyuan = '半途'").toInt(), 0);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kDie) == 0) return DeadWriter::dieMidWrite(QString::fromLocal8Bit(argv[2]));
    TestFileChangedUnderneath test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filechangedunderneath.moc"
