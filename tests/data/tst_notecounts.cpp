// The note counts behind the editors' suggestions: kept right by every kind of write, built
// at the upgrade from the records as they were, and read in the order the editors offer.
#include <QtTest>

#include "data/files/databasefiles.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/schema.h"
#include "data/suggestions/suggestions.h"
#include "data/engine/table.h"
#include "data/trash/trash.h"
#include "support/testdatabase.h"

// Registers the enum with Qt's meta-type system, so that addColumn and QFETCH in notesInOrder can
// carry it inside a QVariant.
Q_DECLARE_METATYPE(TLedgerKind)

namespace {

// The counts as kept, one line per ledger, item and note.
QString kept(const TestDatabase& db) {
    // The inner ORDER BY fixes the line order, so two results can be compared as plain text.
    // Joining NULL with || gives NULL, and group_concat skips NULLs, so without ifnull a line with
    // no date would silently drop out. An empty table gives NULL, which toString turns into an
    // empty string.
    return db
        .scalar("SELECT group_concat(line, ';') FROM (SELECT ledger || '|' || item || '|' || note || '|' || uses || '|' "
                "|| ifnull(last_used, '') AS line FROM note_use ORDER BY ledger, item, note)")
        .toString();
}

// The same counted from the ledgers as they are. A delete may leave a later date than the
// ledger still holds, so dates are compared only where asked.
QString recounted(const TestDatabase& db) {
    // Must give the same columns, separators and order as kept(), since the two are compared as
    // text. GROUP BY 2, 3 means the item and note columns of the result, after ifnull, so a NULL
    // item and an empty one fall into one group. The test beizhu <> '' also drops NULL notes.
    return db
        .scalar("SELECT group_concat(line, ';') FROM (SELECT ledger || '|' || item || '|' || note || '|' || uses || '|' "
                "|| ifnull(last_used, '') AS line FROM ("
                "SELECT 'income' AS ledger, ifnull(xiangmu, '') AS item, beizhu AS note, count(*) AS uses, max(riqi) AS last_used FROM income WHERE beizhu <> '' GROUP BY 2, 3 "
                "UNION ALL SELECT 'payout', ifnull(xiangmu, ''), beizhu, count(*), max(riqi) FROM payout WHERE beizhu <> '' GROUP BY 2, 3 "
                "UNION ALL SELECT 'bank', ifnull(xiangmu, ''), beizhu, count(*), max(riqi) FROM bank WHERE beizhu <> '' GROUP BY 2, 3) "
                "ORDER BY ledger, item, note)")
        .toString();
}

// Cuts the last field of each line but keeps the semicolon after it: "payout|餐饮|午饭|2|2026-12-02;"
// becomes "payout|餐饮|午饭|2;". The use count stays, because it is followed by another bar and not by
// a semicolon or the end. An empty date is cut too.
QString withoutDates(QString lines) {
    static const QRegularExpression date(QStringLiteral("\\|[0-9-]*(;|$)"));
    return lines.replace(date, QStringLiteral("\\1"));
}

// Writes separate records, so the use count grows by the number of times asked. Person and amount
// are fixed, as the counts depend on neither.
void addPayoutWithNote(const TestDatabase& db, const char* riqi, const QString& item, const QString& note, int times = 1) {
    for (int i = 0; i < times; ++i) db.addPayout(QLatin1String(riqi), QStringLiteral("张三"), item, 10, note);
}

}  // namespace

// Each test builds its own TestDatabase, so no test depends on what another one wrote. Counts are
// held against recounted() or against text written out by hand.
class TestNoteCounts : public QObject {
    Q_OBJECT
private slots:
    void countsStayRightThroughEveryWrite();
    void notesInOrder_data();
    void notesInOrder();
    void onlyItemOfANote_data();
    void onlyItemOfANote();
    void upgradeCountsTheRecordsThere();
    void backupCompactionAndRestoreCarryTheCounts();
};

// Each kind of writer in turn, the counts checked against the ledgers after each.
void TestNoteCounts::countsStayRightThroughEveryWrite() {
    TestDatabase db;
    // Another program, straight into the file: with and without a note or an item.
    db.addIncome("2026-12-01", QStringLiteral("张三"), QStringLiteral("工资"), 9000, QStringLiteral("十二月"));
    // These two records get rowids 1 and 2, which LocateRowid looks for further down. Putting
    // another payout before them would make those steps edit the wrong records.
    addPayoutWithNote(db, "2026-12-02", QStringLiteral("餐饮"), QStringLiteral("午饭"), 2);
    // Has no note, so it must leave no line in the counts, neither here nor when 交通 is looked for
    // after the deletion below.
    db.addPayout("2026-12-02", QStringLiteral("张三"), QStringLiteral("交通"), 6);
    // The NULL item is counted under an empty item, hence "payout||杂" in the expected text.
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2026-12-03', '李四', NULL, 1, '杂')");
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine, beizhu) VALUES ('2026-12-04', '李四', '工行', '存入', 5, '年终')");
    QCOMPARE(kept(db), QStringLiteral("bank|存入|年终|1|2026-12-04;income|工资|十二月|1|2026-12-01;"
                                      "payout||杂|1|2026-12-03;payout|餐饮|午饭|2|2026-12-02"));
    // Also proves the recount itself, as the text written out by hand has just matched the same
    // counts. The later steps can then lean on recounted() alone.
    QCOMPARE(kept(db), recounted(db));

    TdataFm* dm = db.openDataModule();
    TTable* payouts = dm->Tbl_Payout;
    // The editor's save.
    payouts->Append();
    payouts->FieldByName("riqi")->setAsString("2026-12-05");
    payouts->FieldByName("renyuan")->setAsString(QStringLiteral("李四"));
    payouts->FieldByName("xiangmu")->setAsString(QStringLiteral("餐饮"));
    payouts->FieldByName("jine")->setAsString("20");
    payouts->FieldByName("beizhu")->setAsString(QStringLiteral("午饭"));
    payouts->Post();
    QCOMPARE(kept(db), recounted(db));
    // Two earlier uses and this one make 3, and the last use moves from 2026-12-02 to 2026-12-05.
    QVERIFY(kept(db).contains(QStringLiteral("payout|餐饮|午饭|3|2026-12-05")));

    // The batch.
    const QVariantHash dinner{{"riqi", "2026-12-06"}, {"renyuan", QStringLiteral("张三")}, {"xiangmu", QStringLiteral("餐饮")},
                              {"jine", 30}, {"beizhu", QStringLiteral("晚饭")}};
    // The same record twice in one batch must count as two uses.
    payouts->AppendRecords({dinner, dinner});
    QCOMPARE(kept(db), recounted(db));

    // A record modified: its note moves to its new item, and an emptied note counts nowhere.
    QVERIFY(payouts->LocateRowid(1));
    payouts->Edit();
    payouts->FieldByName("xiangmu")->setAsString(QStringLiteral("交通"));
    // Takes one use from 餐饮, 3 to 2, and starts a line for 交通 with the date of the record moved,
    // 2026-12-02.
    payouts->Post();
    QVERIFY(payouts->LocateRowid(2));
    payouts->Edit();
    // Emptying the note of rowid 2 takes 餐饮|午饭 from 2 to 1, leaving the record saved through the
    // editor.
    payouts->FieldByName("beizhu")->setAsString(QString());
    payouts->Post();
    // Dates can be compared in full here, because the latest 餐饮|午饭 record, of 2026-12-05, was not
    // touched.
    QCOMPARE(kept(db), recounted(db));
    QVERIFY(kept(db).contains(QStringLiteral("payout|交通|午饭|1|2026-12-02")));
    QVERIFY(kept(db).contains(QStringLiteral("payout|餐饮|午饭|1|2026-12-05")));

    // Into the trash and back; a note's last record gone takes its line with it.
    QVERIFY(payouts->LocateRowid(1));
    payouts->Delete();
    QCOMPARE(withoutDates(kept(db)), withoutDates(recounted(db)));
    // The other 交通 payout has no note, so the deleted record held the only line naming that item.
    QVERIFY(!kept(db).contains(QStringLiteral("交通")));
    QCOMPARE(Trash::restoreLastDeletion(dm->Connect_Data).restored, 1);
    // The restored record starts its line afresh, with its own date, so the dates must agree
    // again.
    QCOMPARE(kept(db), recounted(db));

    // Another program again, while the program has the file open.
    db.exec("UPDATE payout SET beizhu = '宵夜' WHERE beizhu = '晚饭'");
    db.exec("DELETE FROM income");
    // Both uses of 晚饭 have moved to 宵夜, and the one income line is gone with its record.
    QCOMPARE(withoutDates(kept(db)), withoutDates(recounted(db)));

    // 清空 (maintenance) empties the ledgers, and with them every count.
    dm->DeleteTableTable();
    QCOMPARE(kept(db), QString());
}

void TestNoteCounts::notesInOrder_data() {
    QTest::addColumn<TLedgerKind>("ledger");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    const TLedgerKind payout = TLedgerKind::Payout;
    // 外卖午饭 has 4 uses. 晚饭 and 午饭 tie at 3, and 晚饭 was used later, on the 6th against the 5th. 早饭
    // comes last with 1 use although its date is the latest.
    QTest::newRow("most used first, then latest") << payout << "餐饮" << "" << QStringList{"外卖午饭", "晚饭", "午饭", "早饭"};
    // 午饭 starts with the typed text and so goes before 外卖午饭, which only contains it, despite 3
    // uses against 4.
    QTest::newRow("starting before containing") << payout << "餐饮" << "午" << QStringList{"午饭", "外卖午饭"};
    // No note starts with 饭, so the order falls back to uses and dates.
    QTest::newRow("containing only") << payout << "餐饮" << "饭" << QStringList{"外卖午饭", "晚饭", "午饭", "早饭"};
    // 地铁 would match, but it was used under 交通 only.
    QTest::newRow("nothing matches") << payout << "餐饮" << "地" << QStringList{};
    QTest::newRow("another item's notes") << payout << "交通" << "" << QStringList{"地铁", "午饭"};
    QTest::newRow("an item never used") << payout << "医疗" << "" << QStringList{};
    QTest::newRow("no item: nothing before typing") << payout << "" << "" << QStringList{};
    // 午饭 was used under two items but is listed once. 外卖午饭 is left out, since without an item a
    // note must start with the typed text.
    QTest::newRow("no item: every item's notes that start so") << payout << "" << "午" << QStringList{"午饭"};
    QTest::newRow("no item: uses summed over items") << payout << "" << "地" << QStringList{"地铁"};
    QTest::newRow("no item: starting only") << payout << "" << "饭" << QStringList{};
    QTest::newRow("each ledger its own") << TLedgerKind::Income << "餐饮" << "" << QStringList{"午饭补贴"};
}

void TestNoteCounts::notesInOrder() {
    QFETCH(TLedgerKind, ledger);
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    TestDatabase db;
    const QString meals = QStringLiteral("餐饮");
    // The number of uses and the dates are set to disagree, so that sorting by date alone would
    // give a different list.
    addPayoutWithNote(db, "2026-12-01", meals, QStringLiteral("外卖午饭"), 4);
    addPayoutWithNote(db, "2026-12-05", meals, QStringLiteral("午饭"), 3);
    addPayoutWithNote(db, "2026-12-06", meals, QStringLiteral("晚饭"), 3);
    addPayoutWithNote(db, "2026-12-07", meals, QStringLiteral("早饭"));
    addPayoutWithNote(db, "2026-12-02", QStringLiteral("交通"), QStringLiteral("地铁"), 2);
    addPayoutWithNote(db, "2026-12-03", QStringLiteral("交通"), QStringLiteral("午饭"));
    // Uses the same item name as the payouts, so only the ledger keeps this note apart from
    // theirs.
    db.addIncome("2026-12-01", QStringLiteral("张三"), meals, 300, QStringLiteral("午饭补贴"));
    TdataFm* dm = db.openDataModule();
    QCOMPARE(Suggestions::notes(dm->Connect_Data, ledger, item, typed), expected);
}

void TestNoteCounts::onlyItemOfANote_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("item");
    // An empty expected item in the rows below means that no single item can be given for the
    // note.
    QTest::newRow("always under one item") << "早饭" << "餐饮";
    QTest::newRow("under two items") << "午饭" << "";
    QTest::newRow("also without an item") << "打车" << "";
    QTest::newRow("only without an item") << "杂" << "";
    QTest::newRow("never used") << "晚饭" << "";
    QTest::newRow("in another ledger only") << "奖金" << "";
}

void TestNoteCounts::onlyItemOfANote() {
    QFETCH(QString, note);
    QFETCH(QString, item);
    TestDatabase db;
    addPayoutWithNote(db, "2026-12-01", QStringLiteral("餐饮"), QStringLiteral("早饭"), 2);
    addPayoutWithNote(db, "2026-12-01", QStringLiteral("餐饮"), QStringLiteral("午饭"));
    addPayoutWithNote(db, "2026-12-01", QStringLiteral("交通"), QStringLiteral("午饭"));
    addPayoutWithNote(db, "2026-12-01", QStringLiteral("交通"), QStringLiteral("打车"));
    // The missing item is NULL here and an empty string in the next record, so both forms are
    // tried. 打车 is also used under 交通, and the record without an item is enough to make the answer
    // empty.
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2026-12-03', '李四', NULL, 1, '打车')");
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2026-12-03', '李四', '', 1, '杂')");
    db.addIncome("2026-12-01", QStringLiteral("张三"), QStringLiteral("工资"), 300, QStringLiteral("奖金"));
    TdataFm* dm = db.openDataModule();
    QCOMPARE(Suggestions::onlyItemOf(dm->Connect_Data, TLedgerKind::Payout, note), item);
}

// A file of the release before holds no counts: opening it counts the records there, and from
// then on every write keeps them.
void TestNoteCounts::upgradeCountsTheRecordsThere() {
    TestDatabase db;
    addPayoutWithNote(db, "2026-12-01", QStringLiteral("餐饮"), QStringLiteral("午饭"), 2);
    addPayoutWithNote(db, "2026-12-04", QStringLiteral("餐饮"), QStringLiteral("午饭"));
    db.addIncome("2026-12-01", QStringLiteral("张三"), QStringLiteral("工资"), 300, QStringLiteral("十二月"));
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine, beizhu) VALUES ('2026-12-04', '李四', '工行', NULL, 5, '年终')");
    // The records were counted as they were written, so the counts have to be removed after the
    // inserts. Whatever is found after opening must then come from the upgrade.
    for (const QString& statement : RemovalStatements(SuggestionStatements())) db.exec(statement);
    // The older version number has to be set before the data module opens the file, since that
    // opening is what must bring it to KestravaSchemaVersion.
    db.exec("PRAGMA user_version = 6");
    QCOMPARE(CheckDatabaseFile(db.path()), 6);

    TdataFm* dm = db.openDataModule();
    QCOMPARE(db.scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    QCOMPARE(CheckDatabaseFile(db.path()), KestravaSchemaVersion);
    // The uses of two dates add up, 2 and 1 making 3, with the later date kept. The NULL bank item
    // becomes an empty one, just as it does for a record counted on writing.
    QCOMPARE(kept(db), QStringLiteral("bank||年终|1|2026-12-04;income|工资|十二月|1|2026-12-01;payout|餐饮|午饭|3|2026-12-04"));
    // Written straight into the file after the upgrade, so it is counted only if the upgrade also
    // put the triggers in place.
    db.addPayout("2026-12-09", QStringLiteral("张三"), QStringLiteral("餐饮"), 12, QStringLiteral("午饭"));
    QCOMPARE(kept(db), recounted(db));
    QCOMPARE(Suggestions::notes(dm->Connect_Data, TLedgerKind::Payout, QStringLiteral("餐饮"), QString()), QStringList{"午饭"});
}

// The counts and their triggers travel with the file: a backup restored over a ledger whose
// records went meanwhile brings back both, and goes on counting.
void TestNoteCounts::backupCompactionAndRestoreCarryTheCounts() {
    TestDatabase db;
    addPayoutWithNote(db, "2026-12-01", QStringLiteral("餐饮"), QStringLiteral("午饭"), 2);
    db.addIncome("2026-12-01", QStringLiteral("张三"), QStringLiteral("工资"), 300, QStringLiteral("十二月"));
    const QString counts = kept(db);
    const QString backup = db.folder() + QStringLiteral("/backup.db");
    // Taken before the compaction and the deletion, so it holds the payouts and counts that the
    // restore must bring back.
    DatabaseFiles::BackupDatabase(db.path(), backup);
    DatabaseFiles::CompactDatabase(db.path());
    QCOMPARE(kept(db), counts);
    db.exec("DELETE FROM payout");
    // The payout line goes with its records, so the match after the restore cannot come from
    // counts left in the file.
    QCOMPARE(kept(db), QStringLiteral("income|工资|十二月|1|2026-12-01"));
    DatabaseFiles::RestoreDatabase(backup, db.path());
    QCOMPARE(kept(db), counts);
    // Matching counts would also pass with the triggers lost. This write shows they came back: 午饭
    // must go from 2 uses to 3, with the date moved to the 2nd.
    addPayoutWithNote(db, "2026-12-02", QStringLiteral("餐饮"), QStringLiteral("午饭"));
    QCOMPARE(kept(db), recounted(db));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestNoteCounts)
#include "tst_notecounts.moc"
