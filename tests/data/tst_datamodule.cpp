// The data module: opening the database file (and refusing bad ones untouched), the group
// operations on its tables, and the database's own rules.
#include <QCryptographicHash>
#include <QtTest>
#include <sqlite3.h>
#include <cmath>
#include <limits>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "data/ledger/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include "support/testdatabase.h"

namespace {

// Gives the raw SHA-256 of the whole content. A file that cannot be opened gives the word
// "missing" instead, which at seven bytes can equal no 32-byte hash. Comparing two digests
// therefore also tells a file that stayed absent from one that was created empty in between.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "missing";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Keeps the order in which the connection lists its datasets; the first test relies on that order
// to tell tables from queries.
QStringList datasetNames(TdataFm& dm) {
    QStringList names;
    for (int i = 0; i < dm.Connect_Data->DataSetCount(); ++i) names << dm.Connect_Data->DataSets(i)->objectName();
    return names;
}

// Replaces the file at path by an empty one of schema version 1, as the first release wrote
// it: no limit on amounts, and Ids that may be given again.
void writeVersionOneFile(const QString& path) {
    // With the old file gone, SQLite creates a new one at the same path on opening, so nothing of
    // the current schema is left in it.
    QFile::remove(path);
    // A fresh connection name keeps clear of the connections the test itself has open. The inner
    // block ends the lifetime of db and query before removeDatabase, because Qt expects no object
    // to use a connection that is being removed.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // Version 1 had no search index, nor the bill import's tables and indexes (version 3),
        // nor the recurring entries (version 5), nor the trash (version 6), nor the find view's
        // totals and the bank's date index (version 8).
        QStringList statements = SchemaStatements();
        // Statements are taken out by their exact text, so both sides must come from the same
        // schema functions; a text that differs in one blank would stay in the list.
        for (const QString& statement : SearchIndexStatements() + ScheduleStatements() + TrashStatements() +
                                            FindTotalsStatements())
            statements.removeOne(statement);
        // Taken by value because the replacements below rewrite each statement before it runs,
        // while DayIndexStatements is still compared with the unchanged text.
        for (QString statement : statements) {
            if (statement.contains(" import_") || statement.contains("income_riqi")) continue;
            // The payout date index held the date alone until version 8.
            if (DayIndexStatements().contains(statement)) statement = "CREATE INDEX payout_riqi ON payout (riqi)";
            // The stored version has to say 1, or the checks would take this file for a current
            // one and no upgrade would start.
            statement.replace(QStringLiteral("user_version = %1").arg(KestravaSchemaVersion), "user_version = 1");
            // Without AUTOINCREMENT SQLite gives a new record the largest Id in the table plus
            // one, so the Id of a deleted last record comes back.
            statement.replace(" AUTOINCREMENT", "");
            // Only the type check remains, which lets the tests store 1e15, 1e308 and infinity.
            // The searched text must match the schema's constraint letter for letter, otherwise
            // the limit stays and those inserts are refused.
            statement.replace("(typeof(jine) IN ('real', 'integer') AND abs(jine) < 1e15)",
                              "typeof(jine) IN ('real', 'integer')");
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

int userVersion(const TestDatabase& db) { return db.scalar("PRAGMA user_version").toInt(); }

}  // namespace

class TestDataModule : public QObject {
    Q_OBJECT

private slots:
    // The whole schema is one file that holds every part, in the order the upgrades add them,
    // and any SQLite tool can build a database from it that the program opens.
    void wholeSchemaBuildsADatabaseTheProgramOpens() {
        QCOMPARE(SchemaStatements(), SchemaPartStatements());
        QFile whole(":/data/schema.sql");
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QTemporaryDir dir;
        const QString path = dir.filePath("built-by-hand.db");
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        char* failure = nullptr;
        const int rc = sqlite3_exec(db, whole.readAll().constData(), nullptr, nullptr, &failure);
        const QString reason = QString::fromUtf8(failure ? failure : "");
        sqlite3_free(failure);
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(reason));
        QCOMPARE(CheckDatabaseFile(path), KestravaSchemaVersion);
        TdataFm dm(path, {});
        dm.Connect_Data->setDatabasePath(path);
        dm.openconnect();
        QVERIFY(dm.Tbl_Payout->Active());
    }

    // A file of this version that lacks a table is refused, and the user reads which.
    void fileLackingATableIsRefusedNamingIt() {
        TestDatabase db;
        db.exec("DROP TABLE trash");
        TdataFm dm(db.path(), {});
        dm.Connect_Data->setDatabasePath(db.path());
        try {
            dm.openconnect();
            QFAIL("a file without the trash was opened");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains("缺少表 trash"), qPrintable(e.message()));
        }
    }

    void opensEveryTableAndNoQuery() {
        TestDatabase db;
        TdataFm* dm = db.openDataModule();
        const QStringList names = datasetNames(*dm);
        QCOMPARE(names.size(), 23);
        // The eight tables come first and the fifteen queries after them, 23 in all. The loop
        // below leans on this: positions 0 to 7 must be open with Tag 1, positions 8 to 22 closed
        // with Tag 0.
        QCOMPARE(names.mid(0, 8), QStringList({"Tbl_Income", "Tbl_Payout", "Tbl_Bank", "Tbl_Income_Option",
                                               "Tbl_Payout_option", "Tbl_family_option", "Tbl_Bank_Option",
                                               "Tbl_Debt_Option"}));
        QCOMPARE(names.at(8), QString("Qry_income_stat_renyuan"));
        QCOMPARE(names.last(), QString("QryBankList"));
        for (int i = 0; i < names.size(); ++i) {
            TDataSet* set = dm->Connect_Data->DataSets(i);
            QCOMPARE(set->Active(), i < 8);
            QCOMPARE(set->Tag, i < 8 ? 1 : 0);
        }
        // The mask removes the vertical bits, so only the horizontal alignment is compared.
        QCOMPARE(dm->Tbl_Income->FieldByName("jine")->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QVERIFY(dm->Tbl_family_option->FindField("gzdw"));  // no persistent fields: every column
    }

    void badFilesTakeTheFailurePathUntouched_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << "Could not find file";
        QTest::newRow("empty file") << "empty" << "is not a Kestrava database";
        QTest::newRow("text file") << "text" << "not a database";
        QTest::newRow("random bytes") << "random" << "not a database";
        QTest::newRow("truncated") << "truncated" << "";
        QTest::newRow("another program's database") << "foreign" << "is not a Kestrava database";
        QTest::newRow("written by a newer version") << "newer" << "was written by a newer version";
        QTest::newRow("no schema version") << "unversioned" << "unknown schema version 0";
        QTest::newRow("a table missing") << "noTable" << "Table 'bank' not found";
        QTest::newRow("a column missing") << "noColumn" << "column 'jine' not found in table 'payout'";
    }
    void badFilesTakeTheFailurePathUntouched() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDatabase db;
        // 300 records in one statement: the file spans many pages, so a cut one loses records.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
                "INSERT INTO income (riqi, renyuan, xiangmu, jine) SELECT '2012-01-01', ?, ? || i, i FROM n",
                {QStringLiteral("张三"), QStringLiteral("项目")});
        auto overwrite = [&](const QByteArray& bytes) {
            QFile file(db.path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        if (kind == "missing") QFile::remove(db.path());
        if (kind == "empty") overwrite({});
        if (kind == "text") overwrite("Household accounts\n2012-01-01;income;100\n");
        if (kind == "random") {
            QByteArray bytes(8192, 0);
            for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + 13) % 251);
            overwrite(bytes);
        }
        if (kind == "truncated") {
            QFile file(db.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            overwrite(bytes.left(bytes.size() / 2));
        }
        if (kind == "foreign") db.exec("PRAGMA application_id = 0");
        if (kind == "newer") db.exec(QStringLiteral("PRAGMA user_version = %1").arg(KestravaSchemaVersion + 1));
        if (kind == "unversioned") db.exec("PRAGMA user_version = 0");
        if (kind == "noTable") db.exec("DROP TABLE bank");
        if (kind == "noColumn") {
            db.exec("DROP INDEX payout_day");  // the engine drops no column an index holds
            // The kept totals read every column: the engine refuses the drop while they are there.
            for (const QString& statement : RemovalStatements(FindTotalsStatements())) db.exec(statement);
            db.exec("ALTER TABLE payout DROP COLUMN jine");
        }
        const QByteArray before = digest(db.path());

        QStringList messages;
        TdataFm dm(db.path(), [&](const QString& text) { messages << text; });
        try {
            dm.DataModuleCreate();
            QFAIL("the bad file was accepted");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(messages, QStringList{"打开数据库失败！请检查数据库文件。"});
        QVERIFY(!dm.Connect_Data->Connected());
        for (int i = 0; i < dm.Connect_Data->DataSetCount(); ++i) QVERIFY(!dm.Connect_Data->DataSets(i)->Active());
        QCOMPARE(digest(db.path()), before);
        QVERIFY(!QFile::exists(db.path() + "-journal"));
    }

    // A file of the first schema opens: upgraded in one go, every record kept with its Id,
    // an amount the statistics cannot add emptied and named in the record's note.
    void versionOneFileIsUpgradedAtStart() {
        TestDatabase db;
        writeVersionOneFile(db.path());
        const QString insert = "INSERT INTO income (Id, riqi, renyuan, xiangmu, jine, beizhu) VALUES (?,?,?,?,?,?)";
        // The Ids 1, 2, 5 and 6 leave a gap on purpose: an upgrade that numbered the records anew
        // would turn 5 into 3. Record 2 holds nulls, which must come through as nulls and not as
        // out-of-range amounts.
        db.exec(insert, {1, "2012-01-01", "张三", "工资", 12.5, "一月"});
        db.exec(insert, {2, "2012-01-02", "张三", "工资", QVariant(), QVariant()});
        db.exec(insert, {5, "2012-01-03", "李四", "奖金", 1e308, "年终"});
        db.exec(insert, {6, "2012-01-04", "李四", "奖金", -qInf(), QVariant()});
        // The amount lies exactly on the bound, which is already outside. The 14 characters put
        // before the 199 of the note would make 213, and the test expects 200: the explanation
        // stays whole and the old note loses its end.
        db.exec("INSERT INTO payout (riqi, jine, beizhu) VALUES (?,?,?)", {"2012-02-01", 1e15, QString(199, 'x')});
        db.exec("INSERT INTO bank (riqi, kahao, xiangmu, jine) VALUES (?,?,?,?)", {"2012-03-01", "工行-1", "存入", 5});
        db.addFamily("张三");
        const QByteArray untouched = digest(db.path());

        // Checking a file changes nothing in it; an older version is one that can be opened.
        QCOMPARE(CheckDatabaseFile(db.path()), 1);
        QCOMPARE(digest(db.path()), untouched);

        TdataFm* dm = db.openDataModule();
        QCOMPARE(userVersion(db), KestravaSchemaVersion);
        QCOMPARE(dm->Tbl_Income->RecordCount(), 4);
        // Each record becomes Id:amount:note, with a dash for null. Record 6 had no note, so its
        // explanation stands alone, without the separator that record 5 has before its old note.
        QCOMPARE(db.scalar("SELECT group_concat(Id || ':' || ifnull(jine, '-') || ':' || ifnull(beizhu, '-'), ' | ') "
                           "FROM income").toString(),
                 QString("1:12.5:一月 | 2:-:- | 5:-:原金额 1E308 超出范围；年终 | 6:-:原金额 -INF 超出范围"));
        const QString payoutNote = db.scalar("SELECT beizhu FROM payout").toString();
        QCOMPARE(payoutNote.size(), 200);
        QVERIFY(payoutNote.startsWith("原金额 1E15 超出范围；xxx"));
        QCOMPARE(db.scalar("SELECT jine FROM bank").toDouble(), 5.0);
        QCOMPARE(db.scalar("SELECT count(*) FROM family_Option").toInt(), 1);
        QCOMPARE(CheckDatabaseFile(db.path()), KestravaSchemaVersion);
        // The rebuilt payout table gets the date index the month statistics read by, in its
        // current form.
        QCOMPARE(db.scalar("SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'payout'").toString(),
                 QString("payout_day"));

        // The upgraded file holds the limit, and a deleted record's Id is not given again.
        dm->Tbl_Income->Append();
        QVERIFY_THROWS_EXCEPTION(EConvertError, dm->Tbl_Income->FieldByName("jine")->setAsFloat(1e308));
        dm->Tbl_Income->Cancel();
        // The last record has Id 6. After its deletion the largest Id is 5, so numbering by the
        // largest would give 6 again; the expected 7 shows that the rebuilt table remembers the
        // Ids it has used.
        dm->Tbl_Income->Last();
        dm->Tbl_Income->Delete();
        dm->Tbl_Income->Append();
        dm->Tbl_Income->FieldByName("jine")->setAsFloat(1);
        dm->Tbl_Income->Post();
        QCOMPARE(dm->Tbl_Income->FieldByName("Id")->AsFloat(), 7.0);
    }

    // Two copies starting on the same old file: the second finds it upgraded inside its own
    // transaction and leaves it alone.
    void upgradeRunsOnceForTwoCopies() {
        TestDatabase db;
        writeVersionOneFile(db.path());
        db.addIncome("2012-01-01", "张三", "工资", 10);
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase late = QSqlDatabase::addDatabase("QSQLITE", name);
            late.setDatabaseName(db.path());
            QVERIFY(late.open());
            // The late connection now holds an outdated answer, version 1. UpgradeDatabase must
            // look at the version again for itself, or it would rebuild tables that are already
            // current.
            QCOMPARE(CheckDatabase(late, db.path()), 1);  // read before the other copy upgrades
            db.openDataModule();
            QCOMPARE(userVersion(db), KestravaSchemaVersion);
            UpgradeDatabase(late);
            QCOMPARE(CheckDatabase(late, db.path()), KestravaSchemaVersion);
            late.close();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(db.scalar("SELECT count(*) FROM income").toInt(), 1);
        // Looks for anything in the schema with "upgrade" in its name, so helper tables of the
        // rebuild may not stay behind.
        QCOMPARE(db.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE '%upgrade%'").toInt(), 0);
    }

    // A file of version 7 had the payout date index on the date alone: opening it puts the
    // index holding items and amounts in its place, and a month's sums then read no table row.
    void versionSevenFileGetsTheDayIndex() {
        // A current file is turned back into version 7 by hand: the index is exchanged for the old
        // one and the version number lowered, while the record stays.
        TestDatabase db;
        db.addPayout("2012-05-03", "张三", "餐饮", 12.5);
        db.exec("DROP INDEX payout_day");
        db.exec("CREATE INDEX payout_riqi ON payout (riqi)");
        db.exec("PRAGMA user_version = 7");
        QCOMPARE(CheckDatabaseFile(db.path()), 7);

        db.openDataModule();
        QCOMPARE(userVersion(db), KestravaSchemaVersion);
        // Naming all indexes of the table in one text shows both that the new one exists and that
        // payout_riqi is gone.
        QCOMPARE(db.scalar("SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'payout'").toString(),
                 QString("payout_day"));
        // The column order matters: riqi first lets a range of dates be found in the index, and
        // xiangmu and jine after it supply what a month's sums need.
        QCOMPARE(db.scalar("SELECT group_concat(name) FROM pragma_index_info('payout_day')").toString(),
                 QString("riqi,xiangmu,jine"));
        QCOMPARE(db.scalar("SELECT jine FROM payout WHERE riqi = '2012-05-03'").toDouble(), 12.5);
    }

    void closeAndOpenReReadsTablesAndLeavesQueriesClosed() {
        TestDatabase db;
        TdataFm* dm = db.openDataModule();
        dm->QryIncomeData->setSQL("select * from income");
        dm->QryIncomeData->Open();
        dm->closeconnect();
        QVERIFY(!dm->Tbl_Income->Active());
        // Written while the module is closed, so the count of 1 below can only come from reading
        // the table again.
        db.addIncome("2013-01-02", "张三", "工资", 5);
        dm->openconnect();
        QCOMPARE(dm->Tbl_Income->RecordCount(), 1);
        QVERIFY(!dm->QryIncomeData->Active());
    }

    // The list table has a pending edit when the refresh comes, and the new name must reach the
    // file. The ledger tables behave differently: TestDataSet shows RefreshTable leaving a pending
    // income record alone.
    void refreshTablePostsAnEditedListRecord() {
        TestDatabase db;
        db.addIncomeItem("工资");
        TdataFm* dm = db.openDataModule();
        dm->Tbl_Income_Option->Edit();
        dm->Tbl_Income_Option->FieldByName("xiangmu")->setAsString("奖金");
        dm->RefreshTable();
        QCOMPARE(dm->Tbl_Income_Option->State(), TDataSetState::dsBrowse);
        QCOMPARE(db.scalar("SELECT xiangmu FROM Income_Option").toString(), QString("奖金"));
    }

    void deleteTableTableEmptiesEverything() {
        TestDatabase db;
        TdataFm* dm = db.openDataModule();
        dm->DeleteTableTable();  // empty tables: nothing to do, no error
        db.addIncome("2013-01-02", "张三", "工资", 5);
        db.addFamily("张三");
        db.addBankAccount("工行", "001");
        db.exec("INSERT INTO Debt_Option (rq, jh) VALUES ('2013-01-01', '借出')");
        // The records were written past the open tables, which learn of them only by this refresh.
        dm->RefreshTable();
        dm->DeleteTableTable();
        for (const char* table : {"income", "family_Option", "Bank_Option", "Debt_Option"})
            QCOMPARE(db.scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
        QCOMPARE(dm->Tbl_Income->RecordCount(), 0);
        QVERIFY(dm->Tbl_Debt_Option->Active());
    }

    void monthAndYearMatchOnTheDateText() {
        TestDatabase db;
        db.addIncome("2012-03-05", "张三", "工资", 1);
        TdataFm* dm = db.openDataModule();
        // The text is set anew before each Open, since Open on an open dataset changes nothing and
        // would count the previous pattern's records again. The pattern "2012-03" is bound as
        // "%2012-03%", so a year, a month or a whole day can be searched the same way.
        const auto count = [&](const QString& pattern) {
            dm->Qry_income_stat3->setSQL("select * from income where riqi like :p");
            dm->Qry_income_stat3->setParameter("p", "%" + pattern + "%");
            dm->Qry_income_stat3->Open();
            return dm->Qry_income_stat3->RecordCount();
        };
        QCOMPARE(count("2012-03"), 1);
        QCOMPARE(count("2012"), 1);
        QCOMPARE(count("2012-04"), 0);
        QCOMPARE(count("2013"), 0);
        QCOMPARE(count("2012-03-05"), 1);
    }

    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 1200.0 << "1200";
        QTest::newRow("negative") << -35.5 << "-35.5";
        // The sum is really 0.30000000000000004; at 15 significant digits the noise falls away.
        QTest::newRow("float noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("1E15") << 1e15 << "1E15";
        QTest::newRow("just below 1E15") << 999999999999999.0 << "999999999999999";
        QTest::newRow("1E-6") << 1e-6 << "1E-6";
        QTest::newRow("1E-5 is fixed") << 1e-5 << "0.00001";
        QTest::newRow("large") << 123456789012345678.0 << "1.23456789012346E17";
        QTest::newRow("negative small") << -0.000012 << "-0.000012";
        // The value is 1.7976931348623157E308. Rounded to 15 digits it would end in 232, which is
        // beyond the largest double and would read back as infinity, so the expected text ends in
        // 231.
        QTest::newRow("largest double reads back")
            << std::numeric_limits<double>::max() << "1.79769313486231E308";
        QTest::newRow("most negative double reads back")
            << -std::numeric_limits<double>::max() << "-1.79769313486231E308";
        // The notation follows the magnitude even where the rounded digits cross a bound.
        QTest::newRow("below 1E-5, rounds to it") << std::nextafter(1e-5, 0.0) << "1E-5";
        QTest::newRow("negative below 1E-5") << std::nextafter(-1e-5, 0.0) << "-1E-5";
        // The neighbour below 1e15 is 999999999999999.875. Its 15 digits round up to 1e15, yet the
        // value itself is below the bound, so it keeps the plain notation and gets 16 digits.
        QTest::newRow("below 1E15, rounds to it") << std::nextafter(1e15, 0.0) << "1000000000000000";
        QTest::newRow("six figures") << 106621.84 << "106621.84";
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FloatToStr(value), text);
        // Compares the two texts as numbers and not with the original value, which can differ
        // after rounding: 0.1 + 0.2 reads back as 0.3.
        QCOMPARE(StrToFloat(FloatToStr(value)), StrToFloat(text));
    }
};

// Runs the tests without a GUI application. The moc file included below is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
