#include <QtTest>

#include "data/bills/billimport.h"
#include "data/engine/connection.h"
#include "data/ledger/schema.h"
#include "data/trash/trash.h"
#include "support/billfiles.h"
#include "support/testdatabase.h"

using BillFiles::fixture;

namespace {

// One letter per row: I import, D duplicate, S suspect, - skip.
QString decisions(const ImportPlan& plan) {
    QString letters;
    for (const PlannedRow& row : plan.rows)
        letters += row.decision == ImportDecision::Import      ? QLatin1Char('I')
                   : row.decision == ImportDecision::Duplicate ? QLatin1Char('D')
                   : row.decision == ImportDecision::Suspect   ? QLatin1Char('S')
                                                               : QLatin1Char('-');
    return letters;
}

BillReadResult readFixture(const QString& name) {
    const bool gbk = name.startsWith(QLatin1String("alipay"));
    return readBill(fixture(name, gbk ? TextEncoding::Gb18030 : TextEncoding::Utf8));
}

}  // namespace

class TestBillImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void decidesEveryRow_data();
    void decidesEveryRow();
    void importingTheSameFileTwiceAddsNothing();
    void overlappingFilesAddOnlyTheNewRows();
    void refundOfAnEarlierImportIsBookedAgainstIt();
    void handTypedRecordMakesASuspect_data();
    void handTypedRecordMakesASuspect();
    void undoRemovesExactlyTheUnchangedRecords();
    void undoneImportComesBackFromTheTrash_data();
    void undoneImportComesBackFromTheTrash();
    void storingIsAllOrNothing();
    void itemsComeFromRulesThenChoicesThenCategories_data();
    void itemsComeFromRulesThenChoicesThenCategories();
    void upgradesAVersion2File();

private:
    ImportPlan plan(const QString& name) { return importer->plan(name, readFixture(name), importer->chooser()); }
    int count(const QString& table) { return db->scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TConnection> connection;
    std::unique_ptr<BillImporter> importer;
};

void TestBillImport::init() {
    db = std::make_unique<TestDatabase>();
    for (const char* item : {"餐饮", "日用品", "服装", "交通", "其他"}) db->addPayoutItem(QString::fromUtf8(item));
    db->addIncomeItem(QStringLiteral("工资"));
    db->addIncomeItem(QStringLiteral("红包"));
    connection = std::make_unique<TConnection>();
    connection->setDatabasePath(db->path());
    connection->Open();
    importer = std::make_unique<BillImporter>(connection.get());
}

void TestBillImport::cleanup() {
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
    QTest::newRow("wechat") << "wechat-2024.csv" << "I--II--I" << 81.16 << 66.0 << "其他 其他 其他 红包";
    QTest::newRow("alipay web, refunds inside the row") << "alipay-web.csv" << "I-I-" << 50.0 << 100.0 << "其他 工资";
}

void TestBillImport::decidesEveryRow() {
    QFETCH(QString, file);
    QFETCH(QString, decisions);
    QFETCH(double, payouts);
    QFETCH(double, incomes);
    QFETCH(QString, items);
    const ImportPlan planned = plan(file);
    QCOMPARE(::decisions(planned), decisions);
    QCOMPARE(planned.total(ImportLedger::Payout), payouts);
    QCOMPARE(planned.total(ImportLedger::Income), incomes);
    QStringList chosen;
    for (const PlannedRow& row : planned.rows)
        if (row.willImport()) chosen << row.xiangmu;
    QCOMPARE(chosen.join(QLatin1Char(' ')), items);

    importer->store(planned, QStringLiteral("李小满"));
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
    purchases.rows = {bill.rows.at(1), bill.rows.at(3)};  // 洗衣液 59.90 and 春季外套 299
    BillReadResult refunds = bill;
    refunds.rows = {bill.rows.at(2), bill.rows.at(4)};    // refunded in full and in part
    // The first bill was exported before the full refund: its payment was still a payment.
    purchases.rows[0].status = QStringLiteral("交易成功");
    importer->store(importer->plan("purchases", purchases, importer->chooser()), QStringLiteral("李小满"));
    const ImportPlan later = importer->plan("refunds", refunds, importer->chooser());
    QCOMPARE(decisions(later), QStringLiteral("II"));
    QCOMPARE(later.rows.at(0).xiangmu, QStringLiteral("日用品"));
    QCOMPARE(later.rows.at(1).amount, -50.0);
    importer->store(later, QStringLiteral("李小满"));
    QCOMPARE(db->scalar("SELECT total(jine) FROM payout").toDouble(), 249.0);

    BillReadResult orphan = bill;
    orphan.rows = {bill.rows.at(2)};
    orphan.rows[0].orderNo += QStringLiteral("X");
    orphan.rows[0].refundOf = QStringLiteral("2024010100000000000000000000");
    QCOMPARE(decisions(importer->plan("orphan", orphan, importer->chooser())), QStringLiteral("-"));
}

void TestBillImport::handTypedRecordMakesASuspect_data() {
    QTest::addColumn<QString>("riqi");
    QTest::addColumn<double>("jine");
    QTest::addColumn<QString>("decisions");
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
    QVERIFY(!planned.rows.first().willImport() || decisions.startsWith(QLatin1Char('I')));
    // Ticked by the user, the suspect goes in like any other row.
    ImportPlan ticked = planned;
    ticked.rows.first().decision = ImportDecision::Import;
    importer->store(ticked, QStringLiteral("李小满"));
    QCOMPARE(count("payout"), 5);
}

void TestBillImport::undoRemovesExactlyTheUnchangedRecords() {
    db->addPayout("2024-02-28", QStringLiteral("李小满"), QStringLiteral("餐饮"), 20.0);
    const qint64 id = importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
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
    const auto ledgers = [this] {
        return db->scalar("SELECT group_concat(line, ',') FROM (SELECT 'p' || Id || ' ' || jine AS line FROM payout "
                          "UNION ALL SELECT 'i' || Id || ' ' || jine FROM income)").toString();
    };
    const QString imported = ledgers();
    const int rows = count("import_row");
    QCOMPARE(importer->undo(id).removed, rows);
    QCOMPARE(db->scalar("SELECT count(DISTINCT deletion) FROM trash").toInt(), 1);
    if (importedAgain) importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    const QString before = ledgers();

    const TRestoreOutcome outcome = Trash::restoreLastDeletion(connection.get());
    if (importedAgain) {
        // Each would be there twice: every one stays in the trash, the ledgers as they were.
        QCOMPARE(outcome.restored, 0);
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
    QCOMPARE(importer->undo(id).removed, rows);
}

void TestBillImport::storingIsAllOrNothing() {
    ImportPlan planned = plan("alipay-2024.csv");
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
    const QList<ItemRule> rules = {
        {2, ItemRule::Field::Counterpart, QStringLiteral("加油"), ImportLedger::Payout, QStringLiteral("交通")},
        {1, ItemRule::Field::Product, QStringLiteral("汽油"), ImportLedger::Payout, QStringLiteral("汽车")},
        {3, ItemRule::Field::Product, QStringLiteral("奶粉"), ImportLedger::Payout, QStringLiteral("孩子")},
        {0, ItemRule::Field::Product, QStringLiteral("汽油"), ImportLedger::Income, QStringLiteral("工资")},
    };
    const QHash<QString, QString> choices = {
        {ItemChooser::choiceKey(ImportLedger::Payout, QStringLiteral("张记面馆")), QStringLiteral("外出就餐")}};
    const QStringList items = {QStringLiteral("交通"), QStringLiteral("汽车"), QStringLiteral("孩子"), QStringLiteral("外出就餐"),
                               QStringLiteral("餐饮"), QStringLiteral("日用品"), QStringLiteral("服装"), QStringLiteral("医疗费"),
                               QStringLiteral("杂项")};
    ItemChooser chooser(rules, choices, items, {QStringLiteral("工资")});
    chooser.setFallback(ImportLedger::Payout, QStringLiteral("杂项"));
    BillRow row;
    row.counterpart = counterpart;
    row.product = product;
    row.category = category;
    QCOMPARE(chooser.choose(row, ImportLedger::Payout), item);
}

void TestBillImport::upgradesAVersion2File() {
    connection->Close();
    db->addPayout("2024-01-01", QStringLiteral("李小满"), QStringLiteral("餐饮"), 12.5);
    TestDatabase::makeVersionTwo(db->path());
    connection->Open();
    QCOMPARE(db->scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    QCOMPARE(db->scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('import_row_merchant', 'income_riqi')").toInt(), 2);
    importer->store(plan("alipay-2024.csv"), QStringLiteral("李小满"));
    QCOMPARE(count("payout"), 5);
}

QTEST_GUILESS_MAIN(TestBillImport)
#include "tst_billimport.moc"
