/*
 * Takes records out of the three ledgers through the data module's tables and checks that they
 * land in the trash table, come back unchanged, expire by age and vanish when the database is
 * cleared. Before a test, init builds a database with two records per ledger and opens the data
 * module on it. The tests then act through two paths: the tables and Trash functions on the data
 * module's connection, and plain SQL through the test database. The SQL path plays a second writer
 * and also reads back what was really stored. Trash entries have Ids of their own, counted from 1
 * in the order of deletion, and several tests rely on that.
 */
#include <QtTest>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/schema.h"
#include "data/find/search.h"
#include "data/trash/trash.h"
#include "data/ledger/ledgerstats.h"
#include "support/testdatabase.h"

// addColumn and QFETCH carry the ledger column in a QVariant, which needs the enum known as a
// metatype.
Q_DECLARE_METATYPE(TLedgerKind)

namespace {

// Every value of a ledger's records, Ids included, one line per record in Id order.
QString ledgerContents(const TestDatabase& db, TLedgerKind ledger) {
    // Only the bank query names kahao. The other two put a text literal in its place, so one
    // statement with the same pieces serves all three ledgers.
    const QString card = ledger == TLedgerKind::Bank ? QStringLiteral("kahao") : QStringLiteral("''");
    // In SQLite a NULL operand makes the whole || result NULL and group_concat skips NULLs, so
    // without ifnull a record lacking a note would drop out of the comparison unseen. quote keeps
    // the amount as a number literal, and the inner ORDER BY fixes the line order.
    return db
        .scalar(QStringLiteral("SELECT group_concat(line, '|') FROM (SELECT Id || ' ' || riqi || ' ' || renyuan || ' ' || %1 "
                               "|| ' ' || xiangmu || ' ' || quote(jine) || ' ' || ifnull(beizhu, '-') AS line FROM %2 ORDER BY Id)")
                    .arg(card, LedgerTableName(ledger)))
        .toString();
}

TTable* tableOf(TdataFm* dm, TLedgerKind ledger) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a ledger kind is added.
    switch (ledger) {
    case TLedgerKind::Income: return dm->Tbl_Income;
    case TLedgerKind::Payout: return dm->Tbl_Payout;
    case TLedgerKind::Bank: return dm->Tbl_Bank;
    }
    return nullptr;
}

// Two records in each ledger, with names holding quotes and six-figure amounts.
void fillLedgers(const TestDatabase& db) {
    // The tables start empty, so the first record of a ledger gets Id 1 and the second Id 2. The
    // tests address the records by these Ids.
    db.addIncome("2026-11-30", QStringLiteral("王\"小\"明"), QStringLiteral("工资"), 123456.78, QStringLiteral("十一月"));
    db.addIncome("2026-12-01", QStringLiteral("李四"), QStringLiteral("奖金"), 20);
    db.addPayout("2026-12-02", QStringLiteral("王\"小\"明"), QStringLiteral("餐饮"), 88.5, QStringLiteral("火锅'聚餐'"));
    db.addPayout("2026-12-03", QStringLiteral("李四"), QStringLiteral("交通"), 6);
    db.addBank("2026-12-04", QStringLiteral("王\"小\"明"), QStringLiteral("招行-6222"), QStringLiteral("存入"), 100000);
    db.addBank("2026-12-05", QStringLiteral("李四"), QStringLiteral("工行-9558"), QStringLiteral("取出"), 500);
    // The addBank calls above pass no note, so it is set here. The search for 年终 and the bank row
    // of the first test depend on it.
    db.exec("UPDATE bank SET beizhu = '年终' WHERE Id = 1");
}

}  // namespace

// Qt Test calls init and cleanup around each test and each data row, so no test sees the records
// or trash entries of another.
class TestTrash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deletedRecordComesBackWithItsIdAndValues_data();
    void deletedRecordComesBackWithItsIdAndValues();
    void recordChangedByAnotherCopyIsNotTrashed();
    void lastDeletionComesBackFirst();
    void restoreIsRefusedWhileTheIdIsTaken();
    void idsOfDeletedRecordsAreNotGivenAgain();
    void entriesOlderThanTheDaysKeptAreRemoved_data();
    void entriesOlderThanTheDaysKeptAreRemoved();
    void statisticsAndFindIgnoreTheTrash();
    void clearingTheDatabaseEmptiesTheTrash();
    void versionFourFileGetsAnEmptyTrash();

private:
    void deleteRecord(TLedgerKind ledger, qint64 id);

    // Owns the database for one test. It must outlive the use of dm, which is obtained from it.
    std::unique_ptr<TestDatabase> db;
    // Borrowed from db and not deleted here; null outside a running test.
    TdataFm* dm = nullptr;
};

void TestTrash::init() {
    // The setting takes no database, so a fresh file alone would not undo the 7 or 0 days that the
    // expiry test sets.
    Trash::setKeepDays(30);
    db = std::make_unique<TestDatabase>();
    // The records go in before the data module opens, so its tables find them from the start.
    fillLedgers(*db);
    dm = db->openDataModule();
}

void TestTrash::cleanup() {
    // Cleared before the database goes, so the pointer does not dangle between tests.
    dm = nullptr;
    db.reset();
}

// As an editor deletes: the record shown, through its table.
void TestTrash::deleteRecord(TLedgerKind ledger, qint64 id) {
    TTable* table = tableOf(dm, ledger);
    // LocateRowid makes the record the current one, which Delete then removes. A failed check
    // returns from this helper alone; the calling test is marked failed but runs on.
    QVERIFY(table->LocateRowid(id));
    table->Delete();
}

void TestTrash::deletedRecordComesBackWithItsIdAndValues_data() {
    QTest::addColumn<TLedgerKind>("ledger");
    // The expected trash row as one text: ledger, record Id, date, person, card or a dash, item,
    // amount, note.
    QTest::addColumn<QString>("inTrash");
    QTest::newRow("income") << TLedgerKind::Income << QStringLiteral("income 1 2026-11-30 王\"小\"明 - 工资 123456.78 十一月");
    QTest::newRow("payout") << TLedgerKind::Payout << QStringLiteral("payout 1 2026-12-02 王\"小\"明 - 餐饮 88.5 火锅'聚餐'");
    // The amount was given as 100000 but reads 100000.0, because quote writes a floating-point
    // value with its decimal point.
    QTest::newRow("bank") << TLedgerKind::Bank << QStringLiteral("bank 1 2026-12-04 王\"小\"明 招行-6222 存入 100000.0 年终");
}

void TestTrash::deletedRecordComesBackWithItsIdAndValues() {
    QFETCH(TLedgerKind, ledger);
    QFETCH(QString, inTrash);
    const QString before = ledgerContents(*db, ledger);
    deleteRecord(ledger, 1);

    // section from field 1 drops the text before the first bar, which is the line of Id 1. What is
    // left is the line of Id 2, so this also shows that the other record was not touched.
    QCOMPARE(ledgerContents(*db, ledger), before.section(QLatin1Char('|'), 1));
    QCOMPARE(db->scalar("SELECT ledger || ' ' || record_id || ' ' || riqi || ' ' || renyuan || ' ' || ifnull(kahao, '-') || ' ' "
                        "|| xiangmu || ' ' || quote(jine) || ' ' || beizhu FROM trash")
                 .toString(),
             inTrash);
    const QList<TTrashEntry> entries = Trash::entries(dm->Connect_Data);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().ledger, ledger);
    // The parsed time counts as local time, so the stored text is compared with the local clock,
    // with less than a minute allowed for the steps in between.
    const QDateTime deletedAt = QDateTime::fromString(entries.first().deletedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(qAbs(deletedAt.secsTo(QDateTime::currentDateTime())) < 60);

    // restore takes the Ids of trash entries, not those of the ledger records.
    const TRestoreOutcome outcome = Trash::restore(dm->Connect_Data, {entries.first().id});
    QCOMPARE(outcome.restored, 1);
    QVERIFY(outcome.refused.isEmpty());
    QCOMPARE(ledgerContents(*db, ledger), before);
    QCOMPARE(Trash::count(dm->Connect_Data), 0);
}

void TestTrash::recordChangedByAnotherCopyIsNotTrashed() {
    // The read has to come before the UPDATE: the table then still holds 88.5 while the file holds
    // 99, and Delete must notice the difference.
    QVERIFY(dm->Tbl_Payout->LocateRowid(1));
    db->exec("UPDATE payout SET jine = 99 WHERE Id = 1");  // another copy, after the read
    QVERIFY_THROWS_EXCEPTION(ERecordChanged, dm->Tbl_Payout->Delete());
    // The refused deletion leaves nothing half done: there is no trash entry, and the other
    // writer's 99 stays in the ledger.
    QCOMPARE(Trash::count(dm->Connect_Data), 0);
    QCOMPARE(db->scalar("SELECT jine FROM payout WHERE Id = 1").toDouble(), 99.0);
    // Read again, the record can be deleted as it now is.
    QVERIFY(dm->Tbl_Payout->LocateRowid(1));
    dm->Tbl_Payout->Delete();
    QCOMPARE(db->scalar("SELECT jine FROM trash").toDouble(), 99.0);
}

void TestTrash::lastDeletionComesBackFirst() {
    deleteRecord(TLedgerKind::Income, 2);
    deleteRecord(TLedgerKind::Bank, 1);
    // Two separate deletions carry two different deletion values, so undoing the last one does not
    // bring back both.
    QCOMPARE(db->scalar("SELECT count(DISTINCT deletion) FROM trash").toInt(), 2);

    TRestoreOutcome outcome = Trash::restoreLastDeletion(dm->Connect_Data);
    QCOMPARE(outcome.restored, 1);
    // The bank record was deleted last and returns first, while the income record is still away.
    QCOMPARE(db->scalar("SELECT count(*) FROM bank WHERE Id = 1").toInt(), 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM income WHERE Id = 2").toInt(), 0);

    outcome = Trash::restoreLastDeletion(dm->Connect_Data);
    QCOMPARE(outcome.restored, 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM income WHERE Id = 2").toInt(), 1);

    // With the trash empty the call reports neither a restored nor a refused record, and it does
    // not throw.
    outcome = Trash::restoreLastDeletion(dm->Connect_Data);
    QCOMPARE(outcome.restored, 0);
    QVERIFY(outcome.refused.isEmpty());
}

void TestTrash::restoreIsRefusedWhileTheIdIsTaken() {
    deleteRecord(TLedgerKind::Payout, 2);
    // Another writer puts a record under the freed Id.
    db->exec("INSERT INTO payout (Id, riqi, renyuan, xiangmu, jine) VALUES (2, '2026-12-09', '张三', '服装', 300)");
    const TRestoreOutcome outcome = Trash::restoreLastDeletion(dm->Connect_Data);
    QCOMPARE(outcome.restored, 0);
    // The refusal names the record by ledger, date, person, item and amount, then gives the Id
    // that is in use.
    QCOMPARE(outcome.refused,
             QStringList{QStringLiteral("支出 2026-12-03 李四 交通 6：账本中已有另一条记录使用它的编号 2")});
    // A refused entry stays in the trash, which is what makes the second attempt below possible.
    QCOMPARE(Trash::count(dm->Connect_Data), 1);
    QCOMPARE(db->scalar("SELECT xiangmu FROM payout WHERE Id = 2").toString(), QStringLiteral("服装"));
    // Once the Id is free again, the record comes back.
    db->exec("DELETE FROM payout WHERE Id = 2");
    QCOMPARE(Trash::restoreLastDeletion(dm->Connect_Data).restored, 1);
    QCOMPARE(db->scalar("SELECT xiangmu FROM payout WHERE Id = 2").toString(), QStringLiteral("交通"));
}

void TestTrash::idsOfDeletedRecordsAreNotGivenAgain() {
    deleteRecord(TLedgerKind::Income, 2);  // the highest Id
    // With Id 2 gone the highest is 1, and SQLite's default numbering would hand out 2 again. The
    // new record must get 3, so that the deleted one can return under 2.
    dm->Tbl_Income->AppendRecords({{{QStringLiteral("riqi"), QStringLiteral("2026-12-10")},
                                    {QStringLiteral("renyuan"), QStringLiteral("李四")},
                                    {QStringLiteral("xiangmu"), QStringLiteral("奖金")},
                                    {QStringLiteral("jine"), 1}}});
    QCOMPARE(db->scalar("SELECT max(Id) FROM income").toInt(), 3);
    QCOMPARE(Trash::restoreLastDeletion(dm->Connect_Data).restored, 1);
    QCOMPARE(db->scalar("SELECT group_concat(Id) FROM (SELECT Id FROM income ORDER BY Id)").toString(), QStringLiteral("1,2,3"));
}

void TestTrash::entriesOlderThanTheDaysKeptAreRemoved_data() {
    QTest::addColumn<int>("keepDays");
    // The ages in whole days of the entries that remain, in the order of their trash Ids.
    QTest::addColumn<QString>("left");
    // Entries deleted 31 days, 29 days and an hour ago.
    QTest::newRow("30 days") << 30 << QStringLiteral("29,0");
    // The 31 and 29 day entries are both past 7 days, so the hour-old one, counted as 0, is left.
    QTest::newRow("7 days") << 7 << QStringLiteral("0");
    // Zero days switches expiry off; it does not mean that entries go at once.
    QTest::newRow("kept until emptied") << 0 << QStringLiteral("31,29,0");
}

void TestTrash::entriesOlderThanTheDaysKeptAreRemoved() {
    QFETCH(int, keepDays);
    QFETCH(QString, left);
    // The order matters: these deletions get the trash Ids 1, 2 and 3, which the age calls below
    // use.
    deleteRecord(TLedgerKind::Income, 1);
    deleteRecord(TLedgerKind::Payout, 1);
    deleteRecord(TLedgerKind::Bank, 1);
    // One moment serves for ageing, removal and reading back, so the time the test takes cannot
    // shift an age.
    const QDateTime now = QDateTime::currentDateTime();
    const auto age = [&](int id, qint64 seconds) {
        db->exec("UPDATE trash SET deleted_at = ? WHERE Id = ?",
                 {now.addSecs(-seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), id});
    };
    age(1, 31 * 86400);
    age(2, 29 * 86400);
    age(3, 3600);
    Trash::setKeepDays(keepDays);
    Trash::removeExpired(dm->Connect_Data, now);
    // The cast cuts the fraction off, so an entry one hour old, about 0.04 days, counts as 0.
    const QString ages = db->scalar("SELECT group_concat(CAST(julianday(?) - julianday(deleted_at) AS INTEGER)) "
                                    "FROM (SELECT deleted_at FROM trash ORDER BY Id)",
                                    {now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))})
                             .toString();
    QCOMPARE(ages, left);
    // The next deletion removes what has expired too, without being asked.
    if (keepDays == 30) {
        // Entries 2 and 3 are left at this point. Entry 2 is made 31 days old, and the deletion
        // adds one entry while dropping that one: 2 - 1 + 1 = 2.
        age(2, 31 * 86400);
        deleteRecord(TLedgerKind::Income, 2);
        QCOMPARE(Trash::count(dm->Connect_Data), 2);
    }
}

void TestTrash::statisticsAndFindIgnoreTheTrash() {
    const auto payoutTotal = [this] {
        return LedgerStats::scanLedger(TScanSource(dm->Connect_Data), LedgerStats::Ledger::Payout, {}, QStringLiteral("2026"))
            .totals.all.value();
    };
    const auto deposits = [this] {
        // One account is asked for, so front is its sum. After the deletion below the account has
        // no movement left and still yields a sum, which is 0.
        return LedgerStats::sumsByAccount(TScanSource(dm->Connect_Data), {QStringLiteral("招行-6222")}).front().deposits.value();
    };
    const auto found = [this](const QString& text) {
        TFindCriteria criteria;
        criteria.text = text;
        return TFinder(TScanSource(dm->Connect_Data)).first(criteria, 10).size();
    };
    // Both payouts together: 88.5 + 6 = 94.5. Once the first is in the trash, 6 is left.
    QCOMPARE(payoutTotal(), 94.5);
    QCOMPARE(deposits(), 100000.0);
    QCOMPARE(found(QStringLiteral("聚餐")), 1);

    deleteRecord(TLedgerKind::Payout, 1);
    deleteRecord(TLedgerKind::Bank, 1);
    QCOMPARE(payoutTotal(), 6.0);
    QCOMPARE(deposits(), 0.0);
    QCOMPARE(found(QStringLiteral("聚餐")), 0);
    QCOMPARE(found(QStringLiteral("年终")), 0);

    // These are trash entry Ids: 1 is the payout and 2 the bank record, in the order deleted
    // above.
    QCOMPARE(Trash::restore(dm->Connect_Data, {1, 2}).restored, 2);
    QCOMPARE(payoutTotal(), 94.5);
    QCOMPARE(deposits(), 100000.0);
    QCOMPARE(found(QStringLiteral("聚餐")), 1);
    QCOMPARE(found(QStringLiteral("年终")), 1);
}

void TestTrash::clearingTheDatabaseEmptiesTheTrash() {
    deleteRecord(TLedgerKind::Income, 1);
    deleteRecord(TLedgerKind::Bank, 2);
    // Clearing has to reach the trash too; otherwise old records could be restored into an emptied
    // database.
    dm->DeleteTableTable();
    QCOMPARE(Trash::count(dm->Connect_Data), 0);
    QCOMPARE(Trash::restoreLastDeletion(dm->Connect_Data).restored, 0);
}

void TestTrash::versionFourFileGetsAnEmptyTrash() {
    // The connection is closed while the file is changed underneath, and opening it again is what
    // runs the upgrade. The db object still reaches the file on its own.
    dm->closeconnect();
    // As version 4 left it: without the recurring entries (version 5), the trash and the
    // note suggestions (version 7).
    for (const char* table : {"trash", "schedule_mark", "schedule"}) db->exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    for (const QString& statement : RemovalStatements(SuggestionStatements())) db->exec(statement);
    // The stored version has to go back along with the tables, since it tells openconnect what the
    // file lacks.
    db->exec("PRAGMA user_version = 4");
    dm->openconnect();
    QCOMPARE(db->scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    QCOMPARE(CheckDatabaseFile(db->path()), KestravaSchemaVersion);
    QCOMPARE(Trash::count(dm->Connect_Data), 0);
    // A deletion and a restore show that the rebuilt trash works, beyond merely being there.
    deleteRecord(TLedgerKind::Payout, 1);
    QCOMPARE(Trash::restoreLastDeletion(dm->Connect_Data).restored, 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt(), 2);
}

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
