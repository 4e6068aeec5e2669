/*
 * Drives the bill importer against a fresh SQLite ledger for each test: a bill is read into rows,
 * a plan decides what happens to each row, the plan is stored, and the result is read back through
 * a second handle on the same file. Undo, trash restore and upgrades from older schema versions
 * run over the same importer. Planning depends on what earlier imports left in the file, so the
 * order of plan, store and undo within a test is what is being tested. The plan is a plain value,
 * and several tests edit it between planning and storing, as a user would.
 */
#include <QtTest>

#include "data/bills/billimport.h"
#include "data/bills/missingnames.h"
#include "data/bills/otherledgers.h"
#include "data/engine/errors.h"
#include "data/engine/connection.h"
#include "data/ledger/schema.h"
#include "data/trash/trash.h"
#include "support/billfiles.h"
#include "support/testdatabase.h"

using BillFiles::fixture;

namespace {

// One letter per row: I import, D duplicate, S suspect, - skip.
QString decisions(const ImportPlan& plan) {
    // The string has one letter for each row of the bill, skipped rows included, so a position in
    // it is also the index into the plan's rows. In "I--II" the imported rows are 0, 3 and 4.
    QString letters;
    for (const PlannedRow& row : plan.rows)
        letters += row.decision == ImportDecision::Import      ? QLatin1Char('I')
                   : row.decision == ImportDecision::Duplicate ? QLatin1Char('D')
                   : row.decision == ImportDecision::Suspect   ? QLatin1Char('S')
                                                               : QLatin1Char('-');
    return letters;
}

// Another program's file of three lunches, at cafés that name no item, under one category of
// the program's own; each file's rows are new (their own days and order numbers).
BillReadResult lunchesFile(BillFormat format, int file, int rows = 3) {
    BillReadResult read;
    read.status = BillReadResult::Status::Ok;
    read.format = format;
    // File n covers the days from 7n after 1 March on, so files of up to seven rows never share a
    // day. For file 2 and i = 1 the row is dated 2024-03-16, costs 21, comes from "Cafe B" and has
    // order number "2-1". The cafés and amounts repeat from file to file, which lets a choice for
    // a café carry over while the row itself stays new.
    for (int i = 0; i < rows; ++i) {
        BillRow row;
        row.line = i + 1;
        row.date = QDate(2024, 3, 1).addDays(file * 7 + i);
        row.amount = 20 + i;
        row.counterpart = QStringLiteral("Cafe %1").arg(QChar(u'A' + i));
        row.category = QStringLiteral("Food:Lunch");
        row.orderNo = QStringLiteral("%1-%2").arg(file).arg(i);
        read.rows << row;
    }
    return read;
}

// Turns the format words used in the test steps into formats. An unknown word ends the whole run
// through qFatal, so a misspelt step cannot pass as a format picked by default.
BillFormat formatNamed(const QString& name) {
    static const QHash<QString, BillFormat> formats = {
        {"qif", BillFormat::Qif},         {"gnucash", BillFormat::GnuCash}, {"gnucash-sqlite", BillFormat::GnuCashSqlite},
        {"homebank", BillFormat::HomeBank}, {"alipay", BillFormat::AlipayApp}, {"ofx", BillFormat::Ofx}};
    if (!formats.contains(name)) qFatal("no format %s", qPrintable(name));
    return formats.value(name);
}

BillReadResult readFixture(const QString& name) {
    // The Alipay fixtures are handed to the reader in GB18030 and the others in UTF-8, chosen by
    // the start of the file name. A new fixture whose name starts with "alipay" therefore gets the
    // Chinese encoding too.
    const bool gbk = name.startsWith(QLatin1String("alipay"));
    return readBill(fixture(name, gbk ? TextEncoding::Gb18030 : TextEncoding::Utf8));
}

}  // namespace

class TestBillImport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and once for each data row
    // of a data-driven one, so no test sees records or remembered choices of another.
    void init();
    void cleanup();
    void decidesEveryRow_data();
    void decidesEveryRow();
    void importingTheSameFileTwiceAddsNothing();
    void overlappingFilesAddOnlyTheNewRows();
    void refundOfAnEarlierImportIsBookedAgainstIt();
    void reSavedBillIsNoNewBill_data();
    void reSavedBillIsNoNewBill();
    void reSavedImportBroughtBackFromTheTrashIsKnown();
    void handTypedRecordMakesASuspect_data();
    void handTypedRecordMakesASuspect();
    void eachHandTypedRecordExplainsTheClosestRow();
    void planInsideATransactionReadsItsWrites();
    void planLeavesTheFileFreeForWriters();
    void undoRemovesExactlyTheUnchangedRecords();
    void undoneImportComesBackFromTheTrash_data();
    void undoneImportComesBackFromTheTrash();
    void storingIsAllOrNothing();
    void itemsComeFromRulesThenChoicesThenCategories_data();
    void itemsComeFromRulesThenChoicesThenCategories();
    void restGoesUnderAnItemForTheRest_data();
    void restGoesUnderAnItemForTheRest();
    void restChoiceIsRememberedPerLedger();
    void categoriesOfAProgramAreRemembered_data();
    void categoriesOfAProgramAreRemembered();
    void upgradesAVersion2File();
    void upgradeKeepsRowsOfAnEarlierImportComparable();
    void upgradeAddsTheRememberedCategories_data();
    void upgradeAddsTheRememberedCategories();
    void transfersBecomeBankMovementsOnce();
    void upgradeLetsBankMovementsBeImported();
    void namesTheRowsNeedAreCreatedOnlyWhenAsked();
    void creatingNamesIsAllOrNothingWithTheRows();

private:
    // Imports a file of lunches with the given items set by hand ("-": as planned).
    qint64 importLunches(BillFormat format, const QStringList& handItems);

    // Reads the fixture and plans it against the ledger as it is at the moment of the call.
    // Calling it again after a store or an undo gives a new answer, which is how the tests ask
    // what the importer still knows.
    ImportPlan plan(const QString& name) { return importer->plan(name, readFixture(name), importer->chooser()); }
    // The argument is pasted in behind FROM, so callers can add a condition to the table name, as
    // in count("import_row WHERE ledger = 'bank'").
    int count(const QString& table) { return db->scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    // The importer works on a raw pointer to the connection, and the connection has the database's
    // file open. Declared in this order, they are destroyed in the reverse one, and cleanup resets
    // them the same way round.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TConnection> connection;
    std::unique_ptr<BillImporter> importer;
};

void TestBillImport::init() {
    db = std::make_unique<TestDatabase>();
    // The expected items in the tests below rest on this list. 其他 is the one that rows without a
    // better match fall back to, and an item added here could catch rows that are now expected to
    // go there.
    for (const char* item : {"餐饮", "日用品", "服装", "交通", "其他"}) db->addPayoutItem(QString::fromUtf8(item));
    db->addIncomeItem(QStringLiteral("工资"));
    db->addIncomeItem(QStringLiteral("红包"));
    connection = std::make_unique<TConnection>();
    connection->setDatabasePath(db->path());
    connection->Open();
    importer = std::make_unique<BillImporter>(connection.get());
}

void TestBillImport::cleanup() {
    // The importer goes first because it points to the connection, then the connection, so that
    // the file is closed before the test database is taken away.
    importer.reset();
    connection.reset();
    db.reset();
}

void TestBillImport::decidesEveryRow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("decisions");
    QTest::addColumn<double>("payouts");
    QTest::addColumn<double>("incomes");
    QTest::addColumn<QString>("items");  // of the rows imported, in order
    // Full refunds take out the pair, a partial one is a negative payout under its payment's
    // item; neutral and never-paid rows are skipped.
    QTest::newRow("alipay") << "alipay-2024.csv" << "I--II---II" << 358.4 << 8500.0 << "餐饮 服装 服装 红包 交通";
    // Three payouts here fall to 其他 for want of a matching item, while the income finds 红包.
    QTest::newRow("wechat") << "wechat-2024.csv" << "I--II--I" << 81.16 << 66.0 << "其他 其他 其他 红包";
    QTest::newRow("alipay web, refunds inside the row") << "alipay-web.csv" << "I-I-" << 50.0 << 100.0 << "其他 工资";
}

void TestBillImport::decidesEveryRow() {
    QFETCH(QString, file);
    // This local hides the helper function of the same name, which is why the comparison below
    // calls it with a leading "::".
    QFETCH(QString, decisions);
    QFETCH(double, payouts);
    QFETCH(double, incomes);
    QFETCH(QString, items);
    const ImportPlan planned = plan(file);
    QCOMPARE(::decisions(planned), decisions);
    // Refunds count as negative payouts and are not added to the incomes. For the first file the
    // sum is 36 + 299 - 50 + 73.4 = 358.4, while the salary-sized 8500 stands alone among the
    // incomes.
    QCOMPARE(planned.total(ImportLedger::Payout), payouts);
    QCOMPARE(planned.total(ImportLedger::Income), incomes);
    QStringList chosen;
    for (const PlannedRow& row : planned.rows)
        if (row.willImport()) chosen << row.xiangmu;
    QCOMPARE(chosen.join(QLatin1Char(' ')), items);

    importer->store(planned, QStringLiteral("李小满"));
    // The sums are taken again from the ledger tables, so a row that is planned correctly but
    // stored wrongly, twice or not at all shows up here.
    QCOMPARE(db->scalar("SELECT total(jine) FROM payout").toDouble(), payouts);
    QCOMPARE(db->scalar("SELECT total(jine) FROM income").toDouble(), incomes);
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE renyuan = '李小满'").toInt(), count("payout"));
}

void TestBillImport::importingTheSameFileTwiceAddsNothing() {
    importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    const int payouts = count("payout");
    const ImportPlan again = plan("alipay-2024.csv");
    QCOMPARE(decisions(again), QStringLiteral("D--DD---DD"));
    QCOMPARE(again.willImportCount(), 0);
    // Storing a plan with nothing to import is allowed. It adds no ledger record but is still
    // logged as an import, with 0 rows, and stands first in the list of imports because the newest
    // comes first.
    importer->store(again, QStringLiteral("李小满"));
    QCOMPARE(count("payout"), payouts);
    QCOMPARE(count("income"), 1);
    QCOMPARE(importer->imports().size(), 2);
    QCOMPARE(importer->imports().first().rowsStored, 0);
}

void TestBillImport::overlappingFilesAddOnlyTheNewRows() {
    BillReadResult march = readFixture("wechat-2024.csv");
    BillReadResult early = march;
    early.rows = march.rows.mid(0, 4);   // to 12 March
    BillReadResult late = march;
    // Row 3 is in both halves. The whole bill is decided "I--II--I"; its rows from 3 on would be
    // "II--I", and since the first of these came in with the early half, the plan must read
    // "DI--I".
    late.rows = march.rows.mid(3);       // from 12 March
    importer->store(importer->plan("early", early, importer->chooser()), QStringLiteral("李小满"));
    const ImportPlan overlap = importer->plan("late", late, importer->chooser());
    QCOMPARE(decisions(overlap), QStringLiteral("DI--I"));
    importer->store(overlap, QStringLiteral("李小满"));
    // Both together come to what the whole month gives at once.
    QCOMPARE(db->scalar("SELECT total(jine) FROM payout").toDouble(), 81.16);
    QCOMPARE(db->scalar("SELECT total(jine) FROM income").toDouble(), 66.0);
}

void TestBillImport::refundOfAnEarlierImportIsBookedAgainstIt() {
    BillReadResult bill = readFixture("alipay-2024.csv");
    BillReadResult purchases = bill;
    // Payments and their refunds are split over two bills. Within one bill the payment of 59.90
    // and its full refund cancel out and both are skipped; apart, the payment is already in the
    // ledger when the refund arrives, so the refund has to be imported to take it back.
    purchases.rows = {bill.rows.at(1), bill.rows.at(3)};  // 洗衣液 59.90 and 春季外套 299
    BillReadResult refunds = bill;
    refunds.rows = {bill.rows.at(2), bill.rows.at(4)};    // refunded in full and in part
    // The first bill was exported before the full refund: its payment was still a payment.
    purchases.rows[0].status = QStringLiteral("交易成功");
    importer->store(importer->plan("purchases", purchases, importer->chooser()), QStringLiteral("李小满"));
    const ImportPlan later = importer->plan("refunds", refunds, importer->chooser());
    QCOMPARE(decisions(later), QStringLiteral("II"));
    // The refund gets the item its payment was stored under, so that the negative amount lowers
    // the same item's total.
    QCOMPARE(later.rows.at(0).xiangmu, QStringLiteral("日用品"));
    QCOMPARE(later.rows.at(1).amount, -50.0);
    importer->store(later, QStringLiteral("李小满"));
    // 59.90 + 299 from the first bill, less 59.90 and 50 from the second, leaves 249.
    QCOMPARE(db->scalar("SELECT total(jine) FROM payout").toDouble(), 249.0);

    BillReadResult orphan = bill;
    orphan.rows = {bill.rows.at(2)};
    // The changed order number keeps this row from being a duplicate of the refund just stored.
    // With a payment number that neither the bill nor the ledger has, the refund belongs to
    // nothing and is skipped; booking it would lower a payout that was never recorded.
    orphan.rows[0].orderNo += QStringLiteral("X");
    orphan.rows[0].refundOf = QStringLiteral("2024010100000000000000000000");
    QCOMPARE(decisions(importer->plan("orphan", orphan, importer->chooser())), QStringLiteral("-"));
}

// Each pair is tried in both orders, because the copy stored in the ledger may be the original or
// the re-saved one, and the comparison has to work from either side.
void TestBillImport::reSavedBillIsNoNewBill_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("leftOut");  // a row of the first bill left out of its import, or -1
    QTest::addColumn<QString>("decisions");
    using BillFiles::resaved;
    using BillFiles::workbookOf;
    const QByteArray alipay = fixture("alipay-2024.csv", TextEncoding::Gb18030);
    const QByteArray alipayCsv = encodeText(resaved("alipay-2024.csv"), TextEncoding::Gb18030);
    const QByteArray alipaySheet = workbookOf(resaved("alipay-2024.csv"), true);
    const QByteArray wechat = fixture("wechat-2024.csv");
    const QByteArray wechatCsv = resaved("wechat-2024.csv").toUtf8();
    const QByteArray wechatSheet = workbookOf(QString::fromUtf8(wechat), false);
    const QByteArray wechatSheetResaved = workbookOf(resaved("wechat-2024.csv"), true);
    const QString alipayDone = "D--DD---DD";
    const QString wechatDone = "D--DD--D";
    QTest::newRow("alipay, re-saved csv after the original") << alipay << alipayCsv << -1 << alipayDone;
    QTest::newRow("alipay, the original after a re-saved csv") << alipayCsv << alipay << -1 << alipayDone;
    QTest::newRow("alipay, re-saved as xlsx after the original") << alipay << alipaySheet << -1 << alipayDone;
    QTest::newRow("alipay, the original after one re-saved as xlsx") << alipaySheet << alipay << -1 << alipayDone;
    QTest::newRow("wechat, re-saved csv after the original") << wechat << wechatCsv << -1 << wechatDone;
    QTest::newRow("wechat, the original after a re-saved csv") << wechatCsv << wechat << -1 << wechatDone;
    QTest::newRow("wechat, re-saved xlsx after the original xlsx") << wechatSheet << wechatSheetResaved << -1 << wechatDone;
    QTest::newRow("wechat, the original xlsx after a re-saved one") << wechatSheetResaved << wechatSheet << -1 << wechatDone;
    QTest::newRow("wechat, re-saved xlsx after the original csv") << wechat << wechatSheetResaved << -1 << wechatDone;
    // A row the earlier import lacks is new, however like the others it is.
    QTest::newRow("alipay, a row not imported before") << alipay << alipayCsv << 9 << "D--DD---DI";
    QTest::newRow("wechat, a row not imported before") << wechatCsv << wechat << 0 << "I--DD--D";
}

void TestBillImport::reSavedBillIsNoNewBill() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, leftOut);
    QFETCH(QString, decisions);
    BillReadResult earlier = readBill(first);
    QVERIFY2(earlier.ok(), qPrintable(earlier.message));
    // The row is removed before planning, so the ledger has no trace of it. With row 9 left out,
    // the second bill must bring in exactly that row, even though the others around it are
    // recognised by likeness.
    if (leftOut >= 0) earlier.rows.removeAt(leftOut);
    importer->store(importer->plan("first", earlier, importer->chooser()), QStringLiteral("李小满"));
    const double payouts = db->scalar("SELECT total(jine) FROM payout").toDouble();
    const double incomes = db->scalar("SELECT total(jine) FROM income").toDouble();

    const BillReadResult later = readBill(second);
    QVERIFY2(later.ok(), qPrintable(later.message));
    const ImportPlan again = importer->plan("second", later, importer->chooser());
    QCOMPARE(::decisions(again), decisions);
    importer->store(again, QStringLiteral("李小满"));
    // The totals stay the same just where nothing was left out. In the other cases the missing row
    // is stored now and rightly changes them.
    if (leftOut < 0) {
        QCOMPARE(db->scalar("SELECT total(jine) FROM payout").toDouble(), payouts);
        QCOMPARE(db->scalar("SELECT total(jine) FROM income").toDouble(), incomes);
    }
    // Stored once more, the bill is recognised as it was: nothing comes in a third time.
    QCOMPARE(importer->plan("third", later, importer->chooser()).willImportCount(), 0);
}

// The trash keeps a row's key only: brought back, the re-saved copy's rows still explain the
// original's.
void TestBillImport::reSavedImportBroughtBackFromTheTrashIsKnown() {
    const BillReadResult copy = readBill(encodeText(BillFiles::resaved("alipay-2024.csv"), TextEncoding::Gb18030));
    const qint64 id = importer->store(importer->plan("copy", copy, importer->chooser()), QStringLiteral("李小满"));
    importer->undo(id);
    // The five restored records are the five rows the plan of this bill marks for import. Their
    // recognition has to survive the way through the trash, since undo took it out of the ledger
    // along with the records.
    QCOMPARE(Trash::restoreLastDeletion(connection.get()).restored, 5);
    QCOMPARE(decisions(plan("alipay-2024.csv")), QStringLiteral("D--DD---DD"));
}

void TestBillImport::handTypedRecordMakesASuspect_data() {
    QTest::addColumn<QString>("riqi");
    QTest::addColumn<double>("jine");
    QTest::addColumn<QString>("decisions");
    // The fixture's first row is a payout of 36 on 2024-03-02. A hand-typed record raises
    // suspicion if the amount is equal and the day is at most one off, in either direction: 03-01
    // and 03-03 match, 03-04 does not, and 36.5 does not even on the same day.
    QTest::newRow("a day later") << "2024-03-03" << 36.0 << "S--II---II";
    QTest::newRow("a day earlier") << "2024-03-01" << 36.0 << "S--II---II";
    QTest::newRow("two days later") << "2024-03-04" << 36.0 << "I--II---II";
    QTest::newRow("other amount") << "2024-03-02" << 36.5 << "I--II---II";
}

void TestBillImport::handTypedRecordMakesASuspect() {
    QFETCH(QString, riqi);
    QFETCH(double, jine);
    QFETCH(QString, decisions);
    db->addPayout(riqi, QStringLiteral("李小满"), QStringLiteral("餐饮"), jine, QStringLiteral("面馆"));
    const ImportPlan planned = plan("alipay-2024.csv");
    QCOMPARE(::decisions(planned), decisions);
    // A suspect must not be imported unless the user says so. The second half lets the cases pass
    // in which the first row is expected to be an ordinary import.
    QVERIFY(!planned.rows.first().willImport() || decisions.startsWith(QLatin1Char('I')));
    // Ticked by the user, the suspect goes in like any other row.
    ImportPlan ticked = planned;
    ticked.rows.first().decision = ImportDecision::Import;
    importer->store(ticked, QStringLiteral("李小满"));
    // One record typed by hand and the four payouts of the bill, the suspect among them. The
    // bill's fifth imported row is an income.
    QCOMPARE(count("payout"), 5);
}

void TestBillImport::eachHandTypedRecordExplainsTheClosestRow() {
    // One lunch typed by hand; the bill has three of the same price around it.
    db->addPayout("2024-05-10", QStringLiteral("李小满"), QStringLiteral("餐饮"), 50.0, QStringLiteral("午饭"));
    BillReadResult bill = readFixture("alipay-2024.csv");
    const BillRow lunch = bill.rows.first();
    bill.rows.clear();
    // The days are deliberately not in order and the exact match is in the middle. Matching the
    // rows one after another would give the hand-typed lunch to 05-11, which is also within a day,
    // and leave the true match of 05-10 to be imported twice.
    for (const char* day : {"2024-05-11", "2024-05-10", "2024-05-09"}) {
        BillRow row = lunch;
        row.date = QDate::fromString(QLatin1String(day), Qt::ISODate);
        row.amount = 50.0;
        // Each copy gets its own order number, so that the three are different purchases and not
        // one order repeated.
        row.orderNo += QLatin1String(day);
        bill.rows << row;
    }
    const ImportPlan planned = importer->plan("lunches", bill, importer->chooser());
    QCOMPARE(decisions(planned), QStringLiteral("ISI"));
    QCOMPARE(planned.rows.at(1).reason, QStringLiteral("与手工记录相似：2024-05-10 50"));
    // Two hand-typed lunches a day apart explain two rows, each its own.
    db->addPayout("2024-05-12", QStringLiteral("李小满"), QStringLiteral("餐饮"), 50.0, QStringLiteral("午饭"));
    // The record of 05-12 explains the row of 05-11 and that of 05-10 the row of the same day. The
    // row of 05-09 is within a day of 05-10 too, but that record is used up, so the row stays an
    // import.
    QCOMPARE(decisions(importer->plan("lunches", bill, importer->chooser())), QStringLiteral("SSI"));
}

// Planning reads in a transaction of its own, unless one is open: then it reads in that one,
// sees what it has written so far, and leaves it open for the caller to commit.
void TestBillImport::planInsideATransactionReadsItsWrites() {
    // The record below is not committed when the plan is made. The S in the plan shows that
    // planning read through this connection's open transaction; a separate handle would not have
    // seen the record.
    TTransaction transaction(connection.get());
    ExecuteStatement(connection.get(), QStringLiteral("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?, ?, ?, ?, ?)"),
                     {QStringLiteral("2024-03-02"), QStringLiteral("李小满"), QStringLiteral("餐饮"), 36.0, QStringLiteral("面馆")});
    QCOMPARE(decisions(plan("alipay-2024.csv")), QStringLiteral("S--II---II"));
    // Planning must not commit or roll back a transaction it did not begin, or the caller's later
    // commit would have nothing to act on.
    QVERIFY(connection->InTransaction());
    transaction.commit();
    QVERIFY(!connection->InTransaction());
    QCOMPARE(count("payout"), 1);
}

// The read lock planning takes ends with it: in the rollback journal another handle's write,
// which must wait until no one reads, goes through afterwards.
void TestBillImport::planLeavesTheFileFreeForWriters() {
    // The test means something in the rollback journal only. In the write-ahead log readers do not
    // block writers, so a read lock left behind would go unnoticed.
    QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    db->addPayout(QStringLiteral("2024-03-02"), QStringLiteral("李小满"), QStringLiteral("餐饮"), 36.0);
    QCOMPARE(decisions(plan("alipay-2024.csv")), QStringLiteral("S--II---II"));
    QVERIFY(!connection->InTransaction());
    // Fails, once its busy timeout is over, where a read lock was left behind.
    db->addPayout(QStringLiteral("2024-03-05"), QStringLiteral("李小满"), QStringLiteral("餐饮"), 12.0);
    QCOMPARE(count("payout"), 2);
}

void TestBillImport::undoRemovesExactlyTheUnchangedRecords() {
    // This record did not come from the import and must outlive its undo.
    db->addPayout("2024-02-28", QStringLiteral("李小满"), QStringLiteral("餐饮"), 20.0);
    const qint64 id = importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    // Of the five imported records one is now edited and one deleted by hand. Undo removes those
    // that are still as they were stored, counts the deleted one as missing and leaves the edited
    // one alone, reporting it by text, so a user's correction is not lost.
    db->exec("UPDATE payout SET jine = 70 WHERE jine = 73.4");
    db->exec("DELETE FROM payout WHERE jine = 36");
    const UndoOutcome outcome = importer->undo(id);
    QCOMPARE(outcome.removed, 3);  // 299, -50 and the income
    QCOMPARE(outcome.missing, 1);
    QCOMPARE(outcome.changed, QStringList{QStringLiteral("2024-03-25 支出 70 城市地铁 地铁车费")});
    QCOMPARE(db->scalar("SELECT group_concat(jine, ' ') FROM payout").toString(), QStringLiteral("20.0 70.0"));
    QCOMPARE(count("income"), 0);
    QVERIFY(!importer->imports().first().undoneAt.isEmpty());
    // The changed record is still known as imported; everything else can come in again.
    QCOMPARE(decisions(plan("alipay-2024.csv")), QStringLiteral("I--II---ID"));
}

void TestBillImport::undoneImportComesBackFromTheTrash_data() {
    QTest::addColumn<bool>("importedAgain");
    QTest::newRow("as it was") << false;
    QTest::newRow("the bill imported again meanwhile") << true;
}

void TestBillImport::undoneImportComesBackFromTheTrash() {
    QFETCH(bool, importedAgain);
    const qint64 id = importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    // The text holds the Id of each record as well as its amount, so the comparison below passes
    // only if the restored records come back under their old Ids.
    const auto ledgers = [this] {
        return db->scalar("SELECT group_concat(line, ',') FROM (SELECT 'p' || Id || ' ' || jine AS line FROM payout "
                          "UNION ALL SELECT 'i' || Id || ' ' || jine FROM income)").toString();
    };
    const QString imported = ledgers();
    const int rows = count("import_row");
    QCOMPARE(importer->undo(id).removed, rows);
    // The whole undo is one deletion in the trash. Restoring the last deletion therefore brings
    // back the import as a whole and not just its last record.
    QCOMPARE(db->scalar("SELECT count(DISTINCT deletion) FROM trash").toInt(), 1);
    if (importedAgain) importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    const QString before = ledgers();

    const TRestoreOutcome outcome = Trash::restoreLastDeletion(connection.get());
    if (importedAgain) {
        // Each would be there twice: every one stays in the trash, the ledgers as they were.
        QCOMPARE(outcome.restored, 0);
        // The restore is refused row by row, not by an exception: the outcome names each record
        // with the reason, and the records stay in the trash where they can still be restored
        // later.
        QCOMPARE(outcome.refused.size(), rows);
        QVERIFY(outcome.refused.first().endsWith(QStringLiteral("这笔账单记录后来又导入过一次")));
        QCOMPARE(ledgers(), before);
        QCOMPARE(count("trash"), rows);
        return;
    }
    QCOMPARE(outcome.restored, rows);
    QCOMPARE(ledgers(), imported);
    QCOMPARE(count("trash"), 0);
    // Known as imported again: nothing comes in twice, and the import can be undone again.
    QVERIFY(importer->imports().first().undoneAt.isEmpty());
    QCOMPARE(decisions(plan("alipay-2024.csv")), QStringLiteral("D--DD---DD"));
    // The same import id works again after the restore, so the records are tied to their import as
    // before and not to a new one.
    QCOMPARE(importer->undo(id).removed, rows);
}

void TestBillImport::storingIsAllOrNothing() {
    ImportPlan planned = plan("alipay-2024.csv");
    // The last row is one of those to be imported, otherwise its item would never reach the
    // ledger. Being last, it fails when the other rows have had their turn, so the empty tables
    // below show that these were rolled back together with the import's log entry.
    planned.rows.last().xiangmu = QString(51, QLatin1Char('x'));  // longer than the schema allows
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, importer->store(planned, QStringLiteral("李小满")));
    QCOMPARE(count("payout"), 0);
    QCOMPARE(count("import_log"), 0);
    QCOMPARE(count("import_row"), 0);
}

void TestBillImport::itemsComeFromRulesThenChoicesThenCategories_data() {
    QTest::addColumn<QString>("counterpart");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("item");
    QTest::newRow("first rule by priority") << "城西加油站" << "92号汽油" << "交通出行" << "汽车";
    QTest::newRow("a rule on the product") << "青禾超市" << "儿童奶粉" << "日用百货" << "孩子";
    QTest::newRow("the last choice for the counterpart") << "张记面馆" << "面" << "餐饮美食" << "外出就餐";
    QTest::newRow("the wallet's category, same name") << "书香书店" << "书" << "日用品" << "日用品";
    QTest::newRow("the wallet's category, a word for it") << "小溪服饰店" << "外套" << "服饰装扮" << "服装";
    QTest::newRow("the wallet's category, a similar name") << "仁和药房" << "药" << "医疗健康" << "医疗费";
    QTest::newRow("the rest") << "某某公司" << "某物" << "商户消费" << "杂项";
}

void TestBillImport::itemsComeFromRulesThenChoicesThenCategories() {
    QFETCH(QString, counterpart);
    QFETCH(QString, product);
    QFETCH(QString, category);
    QFETCH(QString, item);
    // Each rule has a priority, the field it looks at, the text it seeks there, a ledger and an
    // item; the lowest number wins, whatever the order in the list. For 92号汽油 bought at 城西加油站,
    // rule 0 matches the text but is for incomes, rule 1 gives 汽车, and rule 2, which would give
    // 交通, comes too late.
    const QList<ItemRule> rules = {
        {2, ItemRule::Field::Counterpart, QStringLiteral("加油"), ImportLedger::Payout, QStringLiteral("交通")},
        {1, ItemRule::Field::Product, QStringLiteral("汽油"), ImportLedger::Payout, QStringLiteral("汽车")},
        {3, ItemRule::Field::Product, QStringLiteral("奶粉"), ImportLedger::Payout, QStringLiteral("孩子")},
        {0, ItemRule::Field::Product, QStringLiteral("汽油"), ImportLedger::Income, QStringLiteral("工资")},
    };
    // The row from 张记面馆 also has the category 餐饮美食, for which the list has 餐饮. The remembered
    // choice is asked before the category, so 外出就餐 is expected.
    const QHash<QString, QString> choices = {
        {ItemChooser::choiceKey(ImportLedger::Payout, QStringLiteral("张记面馆")), QStringLiteral("外出就餐")}};
    const QStringList items = {QStringLiteral("交通"), QStringLiteral("汽车"), QStringLiteral("孩子"), QStringLiteral("外出就餐"),
                               QStringLiteral("餐饮"), QStringLiteral("日用品"), QStringLiteral("服装"), QStringLiteral("医疗费"),
                               QStringLiteral("杂项")};
    ItemChooser chooser(rules, choices, items, {QStringLiteral("工资")});
    // The list has no item beginning with 其他, so without this call the rest would go under its
    // first item, 交通.
    chooser.setFallback(ImportLedger::Payout, QStringLiteral("杂项"));
    BillRow row;
    row.counterpart = counterpart;
    row.product = product;
    row.category = category;
    QCOMPARE(chooser.choose(row, ImportLedger::Payout), item);
}

void TestBillImport::restGoesUnderAnItemForTheRest_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("counterpart");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("basis");
    const QStringList household = {"餐饮", "交通", "房租", "水电", "其他支出"};
    QTest::newRow("an item the counterpart names") << household << "房租分摊" << "转账" << "房租" << "交易对方“房租分摊”含项目名";
    // Taken alone, the category 充值缴费 leads to 水电, as the next case shows. The item name inside the
    // counterpart's name comes first, so the row goes to 交通.
    QTest::newRow("the counterpart before the category") << household << "城西交通卡充值点" << "充值缴费" << "交通"
                                                         << "交易对方“城西交通卡充值点”含项目名";
    QTest::newRow("the wallet's category") << household << "国家电网" << "充值缴费" << "水电" << "账单分类“充值缴费”";
    QTest::newRow("an item that starts with 其他") << household << "滴滴" << "商户消费" << "其他支出" << "其余支出归入";
    QTest::newRow("其它 too") << QStringList{"餐饮", "其它杂项"} << "加油站" << "" << "其它杂项" << "其余支出归入";
    // 其他支出 stands first in the list and also begins with 其他, but an exact 其他 wins over it wherever
    // it stands.
    QTest::newRow("其他 itself before a longer name") << QStringList{"其他支出", "餐饮", "其他"} << "某店" << "" << "其他"
                                                    << "其余支出归入";
    QTest::newRow("no item for the rest: the first") << QStringList{"餐饮", "交通"} << "某店" << "" << "餐饮" << "其余支出归入";
    // The counterpart's name does contain 其他支出, and the item is the same either way. The basis
    // tells the difference: the item for the rest is left out of the search for names, so the row
    // is shown as belonging to the rest and not as matched.
    QTest::newRow("the rest's item never named by a counterpart") << household << "其他支出服务部" << "" << "其他支出"
                                                                  << "其余支出归入";
}

void TestBillImport::restGoesUnderAnItemForTheRest() {
    QFETCH(QStringList, items);
    QFETCH(QString, counterpart);
    QFETCH(QString, category);
    QFETCH(QString, item);
    QFETCH(QString, basis);
    const ItemChooser chooser({}, {}, items, {QStringLiteral("工资"), QStringLiteral("其他收入")});
    BillRow row;
    row.counterpart = counterpart;
    row.category = category;
    // The text for a basis is made from a planned row, so the chooser's answer is copied into an
    // otherwise empty one just to get that text.
    PlannedRow planned;
    planned.ledger = ImportLedger::Payout;
    const ItemChoice choice = chooser.decide(row, ImportLedger::Payout);
    planned.basis = choice.basis;
    planned.basisDetail = choice.detail;
    QCOMPARE(choice.item, item);
    QCOMPARE(itemBasisText(planned), basis);
    // An empty row matches nothing, so it shows the fallback of the incomes, which is found in
    // their own list whatever the payout items of the case are.
    QCOMPARE(chooser.choose(BillRow(), ImportLedger::Income), QStringLiteral("其他收入"));
}

void TestBillImport::restChoiceIsRememberedPerLedger() {
    db->addPayoutItem(QStringLiteral("杂项"));
    db->addIncomeItem(QStringLiteral("其他收入"));
    ItemChooser chooser = importer->chooser();
    // Before anything is remembered the fallback comes from the names in the list: 其他 itself for
    // payouts, and for incomes 其他收入, the one beginning with 其他.
    QCOMPARE(chooser.fallback(ImportLedger::Payout), QStringLiteral("其他"));
    QCOMPARE(chooser.fallback(ImportLedger::Income), QStringLiteral("其他收入"));
    chooser.setFallback(ImportLedger::Payout, QStringLiteral("杂项"));
    chooser.setFallback(ImportLedger::Income, QStringLiteral("红包"));
    const ImportPlan planned = importer->plan("wechat", readFixture("wechat-2024.csv"), chooser);
    QCOMPARE(planned.rows.first().xiangmu, QStringLiteral("杂项"));
    // The fallbacks set on the chooser are held by that object until a plan made with it is
    // stored. Only then does a new chooser start with them.
    importer->store(planned, QStringLiteral("李小满"));
    const ItemChooser next = importer->chooser();
    QCOMPARE(next.fallback(ImportLedger::Payout), QStringLiteral("杂项"));
    QCOMPARE(next.fallback(ImportLedger::Income), QStringLiteral("红包"));
    // The item for the rest is not taken for the counterpart's own choice.
    QCOMPARE(count("import_choice WHERE xiangmu = '杂项'"), 1);
    // An item gone from the list is forgotten.
    db->exec("UPDATE Payout_Option SET display = 0 WHERE xiangmu = '杂项'");
    QCOMPARE(importer->chooser().fallback(ImportLedger::Payout), QStringLiteral("其他"));
}

qint64 TestBillImport::importLunches(BillFormat format, const QStringList& handItems) {
    // The counter is static, so it runs on through all tests of the process and each call gets
    // days and order numbers of its own. Otherwise a second file in the same test would consist of
    // duplicates and teach nothing.
    static int files = 0;
    const ItemChooser chooser = importer->chooser(format);
    ImportPlan planned = importer->plan("lunches", lunchesFile(format, ++files), chooser);
    for (int i = 0; i < planned.rows.size(); ++i)
        if (i < handItems.size() && handItems.at(i) != QLatin1String("-")) {
            planned.rows[i].xiangmu = handItems.at(i);
            // The basis has to be set with the item: it is what marks the item as the user's own
            // choice, from which a category is learned, and not as something the plan came up
            // with.
            planned.rows[i].basis = ItemBasis::Hand;
        } else if (planned.rows[i].basis == ItemBasis::NewItem) {
            // The lunch's category offered as a new item, declined: the row goes to the rest.
            planned.rows[i].xiangmu = chooser.fallback(ImportLedger::Payout);
            // The new item is in no list, and this helper stores without leave to create names, so
            // the row could not be stored with it. The basis changes along with the item so that
            // the row counts as the rest and not as a choice for the category.
            planned.rows[i].basis = ItemBasis::Rest;
        }
    return importer->store(planned, QStringLiteral("李小满"));
}

// Steps: "<format> <item per row>" imports a file of lunches, "-" leaving a row as planned;
// "known <item per café>" is what was last chosen for each café; "undo" undoes the last import,
// "forget" forgets every remembered category as the rules window does, "rule" adds a rule on
// the category, "hide <item>" takes an item off the list. Then a file of the probed format
// brings a lunch at a café of no choice, under the same category.
void TestBillImport::categoriesOfAProgramAreRemembered_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("basis");
    const QString remembered = "以前的选择：类别“Food:Lunch”";
    const QString rest = "其余支出归入";
    const QString offered = "新项目：账单分类“Food:Lunch”";  // a category of no item, in another program's file
    QTest::newRow("a hand choice, the program's next file") << QStringList{"qif 餐饮 - -"} << "qif" << "餐饮" << remembered;
    QTest::newRow("GnuCash's XML and SQLite books are one program") << QStringList{"gnucash 餐饮 - -"} << "gnucash-sqlite"
                                                                    << "餐饮" << remembered;
    QTest::newRow("another program's category of the same text") << QStringList{"qif 餐饮 - -"} << "homebank" << "Food:Lunch" << offered;
    QTest::newRow("a wallet bill's category of the same text") << QStringList{"qif 餐饮 - -"} << "alipay" << "其他" << rest;
    QTest::newRow("a wallet bill teaches no category") << QStringList{"alipay 餐饮 - -"} << "alipay" << "其他" << rest;
    QTest::newRow("an OFX statement's transaction type is no category") << QStringList{"ofx 餐饮 - -"} << "ofx" << "其他" << rest;
    QTest::newRow("a later hand choice replaces it") << QStringList{"qif 餐饮 - -", "qif 交通 交通 -"} << "qif" << "交通"
                                                     << remembered;
    // Two rows given 交通 by hand outvote the one given 服装, though that one comes first in the file.
    QTest::newRow("the item most rows were given by hand") << QStringList{"qif 服装 交通 交通"} << "qif" << "交通" << remembered;
    // The first file teaches 餐饮 by its single hand choice. In the second, 交通 and 服装 have one row
    // each, so there is no majority and the earlier choice stays.
    QTest::newRow("hand choices that tie teach nothing") << QStringList{"qif 餐饮 -", "qif 交通 服装 -"} << "qif" << "餐饮"
                                                         << remembered;
    // Choosing 其他 by hand is a choice like any other and is remembered. In the next case the rows
    // end up under the same item without a choice, and nothing is learned from them.
    QTest::newRow("the rest's item chosen by hand") << QStringList{"qif 其他 - -"} << "qif" << "其他" << remembered;
    QTest::newRow("the rest is no choice") << QStringList{"qif - - -"} << "qif" << "Food:Lunch" << offered;
    QTest::newRow("one item every row got by itself") << QStringList{"known 日用品 日用品 日用品", "qif - - -"} << "qif"
                                                       << "日用品" << remembered;
    // Only Cafe A has a known item here, so one row gets 日用品 and the other two go to the rest.
    // Without one common item the category is not learned, unlike in the case before.
    QTest::newRow("items the rows got by themselves that differ") << QStringList{"known 日用品 - -", "qif - - -"} << "qif"
                                                                  << "Food:Lunch" << offered;
    // The fourth word gives Cafe D, the café of the probe, a choice of its own. The category's
    // item is still the one taken, so it ranks before the counterpart's last choice.
    QTest::newRow("the remembered item before the café's last one") << QStringList{"qif 餐饮 - -", "known 日用品 日用品 日用品 日用品"}
                                                                    << "qif" << "餐饮" << remembered;
    QTest::newRow("a rule still wins") << QStringList{"qif 餐饮 - -", "rule"} << "qif" << "交通" << "规则：分类含“Lunch”";
    QTest::newRow("an undone import keeps what it taught") << QStringList{"qif 餐饮 - -", "undo"} << "qif" << "餐饮" << remembered;
    QTest::newRow("forgotten in the rules window") << QStringList{"qif 餐饮 - -", "forget"} << "qif" << "Food:Lunch" << offered;
    QTest::newRow("an item taken off the list") << QStringList{"qif 餐饮 - -", "hide 餐饮"} << "qif" << "Food:Lunch" << offered;
}

void TestBillImport::categoriesOfAProgramAreRemembered() {
    QFETCH(QStringList, steps);
    QFETCH(QString, probe);
    QFETCH(QString, item);
    QFETCH(QString, basis);
    qint64 last = 0;
    for (const QString& step : steps) {
        QStringList words = step.split(QLatin1Char(' '));
        const QString verb = words.takeFirst();
        if (verb == QLatin1String("known")) {
            // The choices are written straight into the table, as if made in earlier imports, so
            // that no file has to be imported that might teach the category as well. The first
            // word belongs to Cafe A, the second to Cafe B and so on.
            for (int i = 0; i < words.size(); ++i)
                if (words.at(i) != QLatin1String("-"))
                    db->exec("INSERT OR REPLACE INTO import_choice VALUES ('payout', ?, ?)",
                             {QStringLiteral("Cafe %1").arg(QChar(u'A' + i)), words.at(i)});
        } else if (verb == QLatin1String("undo")) {
            QCOMPARE(importer->undo(last).removed, 3);
        } else if (verb == QLatin1String("forget")) {
            // The second argument lists the remembered categories to forget, here all there are,
            // while the rules are saved back unchanged. The "rule" step leaves the argument out,
            // so what was learned stays.
            importer->saveRules(importer->rules(), importer->categoryChoices());
        } else if (verb == QLatin1String("rule")) {
            importer->saveRules({{1, ItemRule::Field::Category, QStringLiteral("Lunch"), ImportLedger::Payout, QStringLiteral("交通")}});
        } else if (verb == QLatin1String("hide")) {
            db->exec("UPDATE Payout_Option SET display = 0 WHERE xiangmu = ?", {words.first()});
        } else {
            last = importLunches(formatNamed(verb), words);
        }
    }
    // A wallet's categories are its own, a statement's its bank's, not the user's: none is kept.
    for (const CategoryChoice& choice : importer->categoryChoices())
        QVERIFY(choice.source != QLatin1String("alipay") && choice.source != QLatin1String("ofx"));
    // File number 99 lies beyond what the counter in importLunches reaches, so the probe's row is
    // not taken for a duplicate. Four rows are made so that the fourth, from Cafe D, can be kept.
    BillReadResult next = lunchesFile(formatNamed(probe), 99, 4);
    next.rows.remove(0, 3);  // Cafe D, of no choice
    const ImportPlan planned = importer->plan("next", next, importer->chooser(next.format));
    QCOMPARE(planned.rows.first().xiangmu, item);
    QCOMPARE(itemBasisText(planned.rows.first()), basis);
}

void TestBillImport::upgradesAVersion2File() {
    // The file is changed behind the connection's back, so the connection has to be closed
    // meanwhile. Opening it again is what runs the upgrade, as the version read afterwards shows.
    connection->Close();
    db->addPayout("2024-01-01", QStringLiteral("李小满"), QStringLiteral("餐饮"), 12.5);
    TestDatabase::makeVersionTwo(db->path());
    connection->Open();
    QCOMPARE(db->scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    QCOMPARE(db->scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('import_row_merchant', 'income_riqi')").toInt(), 2);
    importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    // The record from before the upgrade is still there beside the bill's four payouts.
    QCOMPARE(count("payout"), 5);
}

// A file of the version before: its imported rows keep no time or counterpart, yet a re-saved
// copy of their bill is recognised by the day, the amount and the note.
void TestBillImport::upgradeKeepsRowsOfAnEarlierImportComparable() {
    importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    connection->Close();
    // Dropping the columns turns the present table into one of the older shape while keeping its
    // rows. The version number is set back as well, since the upgrade goes by it and would
    // otherwise leave the table without the columns.
    for (const char* column : {"shijian", "counterpart", "order_known"})
        db->exec(QStringLiteral("ALTER TABLE import_row DROP COLUMN %1").arg(QLatin1String(column)));
    db->exec("PRAGMA user_version = 9");  // the last version without the rows' times
    connection->Open();
    QCOMPARE(db->scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    const BillReadResult copy = readBill(encodeText(BillFiles::resaved("alipay-2024.csv"), TextEncoding::Gb18030));
    QCOMPARE(decisions(importer->plan("copy", copy, importer->chooser())), QStringLiteral("D--DD---DD"));
}

// A file of version 13, the last without remembered categories, gets their table; a file that a
// tool took back to version 13 keeps the choices it holds.
void TestBillImport::upgradeAddsTheRememberedCategories_data() {
    QTest::addColumn<bool>("tableKept");
    QTest::newRow("version 13") << false;
    QTest::newRow("taken back to version 13 by a tool") << true;
}

void TestBillImport::upgradeAddsTheRememberedCategories() {
    QFETCH(bool, tableKept);
    importLunches(BillFormat::Qif, {"餐饮"});
    connection->Close();
    if (!tableKept) db->exec("DROP TABLE import_category_choice");
    db->exec("PRAGMA user_version = 13");  // the last version without remembered categories
    QCOMPARE(CheckDatabaseFile(db->path()), 13);
    connection->Open();
    QCOMPARE(db->scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    // With the table kept, the choice 餐饮 must survive an upgrade that would create the table; with
    // the table dropped, the upgrade has to make an empty one.
    QCOMPARE(importer->categoryChoices().size(), tableKept ? 1 : 0);
    importLunches(BillFormat::Qif, {"交通"});
    const QList<CategoryChoice> choices = importer->categoryChoices();
    // The second import replaces the choice for this program's category, so there is one entry in
    // both cases: 交通 after 餐饮 where the table was kept, and 交通 alone where it was new.
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().source, QStringLiteral("qif"));
    QCOMPARE(choices.first().xiangmu, QStringLiteral("交通"));
}

// A transfer with a bank or credit-card account on a side is a movement of that account, booked
// once though the file shows it in both accounts' sections; found again when the file comes
// back, and taken out by undo.
void TestBillImport::transfersBecomeBankMovementsOnce() {
    const BillReadResult read = readImportFile(BillFiles::fixturePath("transfers.qif"), {}, {});
    QVERIFY2(read.ok(), qPrintable(read.message));
    const ImportPlan first = importer->plan("transfers.qif", read, importer->chooser(), true);
    QCOMPARE(decisions(first), QStringLiteral("I--II--"));
    QCOMPARE(first.rows.at(2).reason, QStringLiteral("同一笔转账的另一侧，已按第 14 行记入银行账"));
    QCOMPARE(first.rows.at(1).reason, QStringLiteral("中性交易：自家账户之间的转移"));
    // The deposits are 100 and 300, the withdrawal is 300. A transfer between two bank accounts
    // gives one movement for each, so its 300 appears in both totals, though the file shows the
    // transfer twice and the second showing is skipped.
    QCOMPARE(first.total(ImportLedger::Bank, importDepositItem()), 400.0);
    QCOMPARE(first.total(ImportLedger::Bank, importWithdrawalItem()), 300.0);
    // No person is given here, so the names found in the stored movements come from the planned
    // rows themselves.
    const qint64 id = importer->store(first, QString(), true);
    QCOMPARE(db->scalar("SELECT group_concat(riqi || ' ' || renyuan || ' ' || kahao || ' ' || xiangmu || ' ' || jine || ' ' || beizhu, "
                        "' | ') FROM (SELECT * FROM bank ORDER BY Id)")
                 .toString(),
             QStringLiteral("2024-03-01 李小满 工行-工行 存入 100.0 存工资 | 2024-03-05 李小禾 工行-工行 取出 300.0 还信用卡 | "
                            "2024-03-05 李小禾 招行-0101 存入 300.0 还信用卡"));
    QCOMPARE(count("payout") + count("income"), 0);
    QCOMPARE(decisions(importer->plan("transfers.qif", read, importer->chooser(), true)), QStringLiteral("D--DD--"));

    // Changing nothing but the account is enough to make the movement count as edited: undo then
    // leaves it in place and reports it, as it does for a changed amount.
    db->exec("UPDATE bank SET kahao = '农行' WHERE jine = 100");
    const UndoOutcome outcome = importer->undo(id);
    QCOMPARE(outcome.removed, 2);
    QCOMPARE(outcome.changed, QStringList{QStringLiteral("2024-03-01 银行 100 存工资")});
    QCOMPARE(count("bank"), 1);
    // What the undo took out comes back from the trash still known as imported.
    Trash::restoreLastDeletion(connection.get());
    QCOMPARE(count("bank"), 3);
    QCOMPARE(decisions(importer->plan("transfers.qif", read, importer->chooser(), true)), QStringLiteral("D--DD--"));
    // Two again and not three: the edited movement was never removed, and it still differs from
    // what was imported.
    QCOMPARE(importer->undo(id).removed, 2);
}

// A file of the version before keeps only payouts and incomes among its imported rows: they
// stay, and bank movements can be imported after the upgrade.
void TestBillImport::upgradeLetsBankMovementsBeImported() {
    importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    connection->Close();
    // The definition is read before the table is renamed, so it still creates a table called
    // import_row. With 'bank' and the kahao column cut out of the text, it gives the table its
    // earlier shape.
    const QString create = db->scalar("SELECT sql FROM sqlite_master WHERE name = 'import_row'").toString();
    db->exec("ALTER TABLE import_row RENAME TO import_row_before");
    db->exec(QString(create)
                 .replace(QStringLiteral(", 'bank'"), QString())
                 .replace(QRegularExpression(QStringLiteral("\\s*kahao\\s+TEXT,")), QString()));
    // The columns are named one by one because the renamed table has kahao and the rebuilt one has
    // not; a plain SELECT * would supply one value too many.
    db->exec("INSERT INTO import_row SELECT source, order_no, merchant_no, import_id, ledger, record_id, riqi, renyuan, xiangmu, "
             "jine, beizhu, shijian, counterpart, order_known FROM import_row_before");
    db->exec("DROP TABLE import_row_before");
    db->exec("PRAGMA user_version = 14");  // the last version without bank movements among the imported rows
    // Makes sure the text replacements took effect. Had the definition been worded differently,
    // the table would have stayed as it is today and the upgrade would have had nothing to do.
    QVERIFY(!db->scalar("SELECT sql FROM sqlite_master WHERE name = 'import_row'").toString().contains("bank"));
    connection->Open();
    QCOMPARE(db->scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    QCOMPARE(decisions(plan("alipay-2024.csv")), QStringLiteral("D--DD---DD"));
    const BillReadResult read = readImportFile(BillFiles::fixturePath("transfers.qif"), {}, {});
    importer->store(importer->plan("transfers.qif", read, importer->chooser(), true), QString(), true);
    QCOMPARE(count("import_row WHERE ledger = 'bank'"), 3);
}

// Another program's categories, payees and accounts that the lists lack are named with the rows
// that need them; a hidden item of the name is taken as it is, a category longer than the item
// column goes to the rest; storing creates them only when asked.
void TestBillImport::namesTheRowsNeedAreCreatedOnlyWhenAsked() {
    db->addFamily(QStringLiteral("李小满"));
    // A hidden item of a name the file uses. The import has to take it as it is: it must not be
    // reported as missing, nor added to the list a second time.
    db->addPayoutItem(QStringLiteral("书报"), false);
    const BillReadResult read = readImportFile(BillFiles::fixturePath("newnames.qif"), {}, {});
    QVERIFY2(read.ok(), qPrintable(read.message));
    const ImportPlan planned = importer->plan("newnames.qif", read, importer->chooser(), true);
    QCOMPARE(decisions(planned), QStringLiteral("IIIIIII"));
    QStringList items;
    for (const PlannedRow& row : planned.rows) items << row.xiangmu + QLatin1Char(' ') + itemBasisText(row);
    QCOMPARE(items, (QStringList{"宠物 新项目：账单分类“宠物”", "宠物 新项目：账单分类“宠物”", "宠物 新项目：账单分类“宠物”",
                                 "书报 账单分类“书报”", "其他 其余支出归入", "奖金 新项目：账单分类“奖金”", "存入 "}));
    QCOMPARE(planned.rows.at(2).amount, -5.0);  // money back in an expense category: a refund
    const MissingNames missing = findMissingNames(connection.get(), planned);
    // The counts say how many rows need each name. 李小满 and 书报 are absent because the lists have
    // them, and the overlong category is absent because its row went to the rest.
    QCOMPARE(missingNamesText(missing), QStringLiteral("支出项目“宠物”（3 笔）、收入项目“奖金”（1 笔）、家庭成员“小明”（4 笔）、"
                                                       "家庭成员“小红”（1 笔）、银行账户“工行-工行”（1 笔）"));

    QVERIFY_THROWS_EXCEPTION(EDatabaseError, importer->store(planned, QString()));
    QCOMPARE(count("payout") + count("income") + count("bank") + count("import_log"), 0);
    // The 1 is the family member added at the start of the test. Neither the new item nor a person
    // or bank account was left behind by the refused store.
    QCOMPARE(count("Payout_Option WHERE xiangmu = '宠物'") + count("family_Option") + count("Bank_Option"), 1);

    importer->store(planned, QString(), true);
    QCOMPARE(count("Payout_Option WHERE xiangmu = '宠物' AND display = 1"), 1);
    QCOMPARE(count("Income_Option WHERE xiangmu = '奖金' AND display = 1"), 1);
    QCOMPARE(count("Payout_Option WHERE xiangmu = '书报'"), 1);
    QCOMPARE(db->scalar("SELECT group_concat(xm, ' ') FROM family_Option").toString(), QStringLiteral("李小满 小明 小红"));
    QCOMPARE(db->scalar("SELECT yhmc || ' ' || zh FROM Bank_Option").toString(), QStringLiteral("工行 工行"));
    QCOMPARE(db->scalar("SELECT total(jine) FROM payout WHERE renyuan = '小明'").toDouble(), 37.0);
    // Planned once more, the same file finds all its names in the lists, the hidden item included.
    QVERIFY(findMissingNames(connection.get(), importer->plan("newnames.qif", read, importer->chooser(), true)).isEmpty());
}

// A row that cannot be stored takes the names created for the import back with it.
void TestBillImport::creatingNamesIsAllOrNothingWithTheRows() {
    const BillReadResult read = readImportFile(BillFiles::fixturePath("newnames.qif"), {}, {});
    ImportPlan planned = importer->plan("newnames.qif", read, importer->chooser(), true);
    // The last row is a bank movement, and its amount is beyond what the ledger accepts. Its
    // failure has to undo the rows before it and also the items, people and account created for
    // them.
    planned.rows.last().amount = 1e16;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, importer->store(planned, QString(), true));
    QCOMPARE(count("payout") + count("income") + count("bank") + count("import_log"), 0);
    // No family member is added beforehand in this test, so all four lists must show 0.
    QCOMPARE(count("Payout_Option WHERE xiangmu = '宠物'") + count("Income_Option WHERE xiangmu = '奖金'") + count("family_Option") +
                 count("Bank_Option"),
             0);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBillImport)
#include "tst_billimport.moc"
