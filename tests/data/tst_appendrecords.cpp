// Appending several records at once: all of them in one transaction, or none.
#include <QtTest>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/steppoints.h"
#include "support/testdatabase.h"

namespace {

QVariantHash payout(const QString& person, double amount) {
    return {{"riqi", QStringLiteral("2026-05-01")}, {"renyuan", person}, {"xiangmu", QStringLiteral("餐饮")},
            {"jine", amount}};
}

// The people of the records in memory, in cursor order.
QStringList people(TTable* table) {
    QStringList list;
    for (int row = 0; row < table->bufferCount(); ++row)
        list << table->bufferValue(row, table->FieldByName("renyuan")->Index()).toString();
    return list;
}

}  // namespace

class TestAppendRecords : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    TdataFm* dm = nullptr;

    int stored() const { return db->scalar("select count(*) from payout").toInt(); }

private slots:
    void init() {
        db = std::make_unique<TestDatabase>();
        db->addPayout("2026-04-01", "甲", "餐饮", 1);
        db->addPayout("2026-04-02", "乙", "餐饮", 2);
        dm = db->openDataModule();
    }
    void cleanup() { db.reset(); }

    void appendedInOrderLastCurrent() {
        TTable* table = dm->Tbl_Payout;
        table->First();
        QSignalSpy appended(table, &TDataSet::recordsAppended);
        table->AppendRecords({payout("丙", 3), payout("丁", -4.5)});
        QCOMPARE(stored(), 4);
        QCOMPARE(people(table), (QStringList{"甲", "乙", "丙", "丁"}));
        QCOMPARE(table->RecNo(), 4);
        QCOMPARE(table->FieldByName("jine")->AsFloat(), -4.5);
        QCOMPARE(table->FieldByName("Id")->AsString(), db->scalar("select max(Id) from payout").toString());
        QVERIFY(table->FieldByName("beizhu")->IsNull());
        QCOMPARE(appended.count(), 1);
    }

    // A record the engine refuses, here the second of three: nothing is written, and what
    // the table holds in memory is what the database holds.
    void refusedRecordWritesNone_data() {
        QTest::addColumn<int>("bad");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("last") << 2;
    }
    void refusedRecordWritesNone() {
        QFETCH(int, bad);
        TTable* table = dm->Tbl_Payout;
        table->setRecNo(2);
        QList<QVariantHash> records{payout("丙", 3), payout("丁", 4), payout("戊", 5)};
        records[bad]["renyuan"] = QStringLiteral("一二三四五六七八九十甲");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, table->AppendRecords(records));
        QCOMPARE(stored(), 2);
        QCOMPARE(people(table), (QStringList{"甲", "乙"}));
        QCOMPARE(table->RecNo(), 2);
        QCOMPARE(table->State(), TDataSetState::dsBrowse);
        // The connection is not left inside a transaction: the next write stands on its own.
        table->AppendRecords({payout("己", 6)});
        QCOMPARE(stored(), 3);
    }

    // A record being entered stays pending and current, and only its own Post writes it.
    void pendingRecordStaysPending() {
        TTable* table = dm->Tbl_Payout;
        table->Append();
        table->FieldByName("renyuan")->setAsString("新");
        table->AppendRecords({payout("丙", 3)});
        QCOMPARE(table->State(), TDataSetState::dsInsert);
        QCOMPARE(table->FieldByName("renyuan")->AsString(), QStringLiteral("新"));
        QCOMPARE(stored(), 3);
        QCOMPARE(table->RecordCount(), 3);
        table->Cancel();
        QCOMPARE(people(table), (QStringList{"甲", "乙", "丙"}));
    }

    // Once the records are committed nothing may report the write as failed (a second
    // press would store them twice): the part of a large table that the new records join
    // is read before the write, not after it, when the table may no longer be readable.
    void nothingFailsAfterTheCommit() {
        TTable* table = dm->Tbl_Payout;
        db->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                 "INSERT INTO payout (riqi, renyuan, xiangmu, jine) SELECT '2026-03-01', '丙', '餐饮', i FROM n");
        table->Close();
        table->setPageRows(4);
        table->Open();
        QCOMPARE(table->RecordCount(), 42);
        static QString path;
        path = db->path();
        setStepObserver([](const char* step) {
            if (qstrcmp(step, "records committed") == 0)
                TestDatabase::execOn(path, "ALTER TABLE payout RENAME TO payout_elsewhere");
        });
        const auto stopWatching = qScopeGuard([] { setStepObserver(nullptr); });
        table->AppendRecords({payout("丁", 3), payout("戊", 4)});
        QCOMPARE(db->scalar("select count(*) from payout_elsewhere").toInt(), 44);
        QCOMPARE(table->RecordCount(), 44);
        QCOMPARE(table->RecNo(), 44);
        QCOMPARE(table->FieldByName("renyuan")->AsString(), QStringLiteral("戊"));
    }

    void unknownFieldWritesNone() {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->Tbl_Payout->AppendRecords({payout("丙", 3), {{"nosuch", 1}}}));
        QCOMPARE(stored(), 2);
        QCOMPARE(dm->Tbl_Payout->RecordCount(), 2);
    }
};

QTEST_MAIN(TestAppendRecords)
#include "tst_appendrecords.moc"
