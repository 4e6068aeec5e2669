/*
 * Drives the real home page over small generated ledgers and checks that its charts, its PDF and
 * its print preview show the same figures as its tables. A test fills a TestDatabase, opens the
 * data module and only then creates the page, since the page reads the ledger in FirstRun.
 * Expected chart values are taken from the grids' cells, so these tests prove agreement between
 * views and not the sums themselves. Dialogs are answered by a script prepared before the action
 * that opens them. The page, the scripted dialogs and the temporary folder are renewed around each
 * test, while the main form and the date hook are set up once.
 */
#include "app/frmmain.h"
#include "common/reportoutput.h"
#include "data/ledger/frmdata.h"
#include "kit/charts.h"
#include "kit/printreport.h"
#include "kit/spinedit.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/pdftext.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Read through THomepageFm::Today at the time of the call, so assigning a new date here affects
// the next reading without installing the hook again.
QDate fixedToday = QDate(2026, 12, 14);
QDate todayForTest() { return fixedToday; }

// Valid only after openDashboard() has set HomepageFm. findChild gives null for a name the page
// does not have, and the callers use the result without a check, so a renamed widget ends in a
// crash and not in a failed comparison.
TStringGrid* grid(const char* name) { return HomepageFm->findChild<TStringGrid*>(name); }
TChartView* chart(const char* name) { return HomepageFm->findChild<TChartView*>(name); }

// Call once per test, after openDataModule(). The page is owned through the global HomepageFm and
// deleted in cleanup(); a second call in the same test would lose the first page.
THomepageFm* openDashboard() {
    HomepageFm = new THomepageFm;
    HomepageFm->FirstRun();
    return HomepageFm;
}

void showCharts() { HomepageFm->findChild<QToolButton*>("Btn_ShowCharts")->click(); }

QAction* action(const char* name) { return HomepageFm->findChild<QAction*>(name); }

// qFatal ends the whole run, because QVERIFY returns without a value and so cannot be used in a
// function that returns one. An empty cell counts as not a number too, so callers first check that
// the table has the expected shape.
double number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) qFatal("not a number: %s", qPrintable(text));
    return value;
}

// Every cell text of the grid that the PDF's text lacks.
QStringList missingCells(const TStringGrid* g, const QString& text) {
    QStringList missing;
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c)
            if (!g->Cells(c, r).isEmpty() && !text.contains(g->Cells(c, r))) missing << g->Cells(c, r);
    return missing;
}

using Filler = std::function<void(TestDatabase&)>;

// For 2026 the item totals are 餐饮 35.5 + 12 = 47.5, 退款 -80, 交通 0.3 and 旅游 0, which covers
// positive, negative and unused items. 工行-001 ends at 1000 - 250.75 = 749.25, 建行-002 has a
// deduction and no deposit, and 农行-003 has no movement at all.
void mixedLedger(TestDatabase& db) {
    db.addFamily("张三");
    db.addFamily("李四");
    for (const char* item : {"餐饮", "退款", "交通", "旅游"}) db.addPayoutItem(item);
    db.addBankAccount("工行", "001");
    db.addBankAccount("建行", "002");
    db.addBankAccount("农行", "003");
    db.addIncome("2026-01-15", "张三", "工资", 5000.5);
    db.addIncome("2026-01-20", "李四", "工资", 0.1);
    // Falls in the same month and on the same member as the 0.1 above: added as plain doubles the
    // two give 0.30000000000000004, not 0.3.
    db.addIncome("2026-01-21", "李四", "工资", 0.2);
    db.addIncome("2026-07-01", "王五", "工资", 999);  // not in the member list
    db.addIncome("2026-12-31", "李四", "奖金", -20);
    // The one record of 2025, so that stepping the year back leaves a table that is not all zero.
    db.addIncome("2025-03-01", "张三", "工资", 77);
    db.addPayout("2026-01-02", "张三", "餐饮", 35.5);
    db.addPayout("2026-05-09", "张三", "餐饮", 12);
    db.addPayout("2026-05-10", "李四", "退款", -80);
    db.addPayout("2026-11-11", "李四", "交通", 0.3);
    db.addBank("2026-01-01", "张三", "工行-001", "存入", 1000);
    db.addBank("2026-02-01", "张三", "工行-001", "取出", 250.75);
    db.addBank("2026-02-01", "李四", "建行-002", "贷款扣除", 400);
}

// Lists an item but no member and no account, so the income and bank sides have no names to show.
// 张三 appears in the payout without being a listed member.
void payoutsOnly(TestDatabase& db) {
    db.addPayoutItem("餐饮");
    db.addPayout("2026-03-03", "张三", "餐饮", 8);
}

void emptyLedger(TestDatabase&) {}

// Many items with long amounts: the payout table is far wider than a page.
void wideLedger(TestDatabase& db) {
    db.addFamily("张三");
    db.addIncome("2026-06-01", "张三", "工资", 123456789.25);
    db.addBankAccount("工行", "001");
    db.addBank("2026-01-01", "张三", "工行-001", "存入", 7654321.5);
    for (int i = 1; i <= 24; ++i) {
        const QString item = QStringLiteral("项目%1").arg(i);
        db.addPayoutItem(item);
        // The month is i % 12 + 1, so item 1 falls in February, items 12 and 24 in January, and
        // each month gets two items. With the small negative payout of the next day, item 1 comes
        // to 98766432.11 - 0.37 = 98766431.74, a long figure with decimals that widens its column.
        db.addPayout(QStringLiteral("2026-%1-05").arg((i % 12) + 1, 2, 10, QLatin1Char('0')), "张三", item,
                     98765432.1 + i * 1000.01);
        db.addPayout(QStringLiteral("2026-%1-06").arg((i % 12) + 1, 2, 10, QLatin1Char('0')), "张三", item, -0.37 * i);
    }
}

// The charts against the tables' cells, read independently of how the view fills them.
void compareChartsWithTables(const QString& year) {
    // The checks below return only from this helper when they fail. The calling test is marked as
    // failed but runs on.
    TStringGrid* income = grid("Strgrd_Income");
    TStringGrid* payout = grid("Strgrd_Payout");
    TStringGrid* bank = grid("Strgrd_Bank");

    // Reads the total column, the last one, for the twelve months. A filled table has 14 rows
    // (headings, months, totals) and at least 3 columns (labels, one name, totals); with any other
    // shape the chart is still expected to hold twelve zeros.
    const auto monthColumn = [](TStringGrid* g) {
        QList<double> values(12, 0.0);
        if (g->RowCount() == 14 && g->ColCount() >= 3)
            for (int r = 1; r <= 12; ++r) values[r - 1] = number(g->Cells(g->ColCount() - 1, r));
        return values;
    };
    const Charts::Bars months = chart("Chart_Month")->shownBars();
    QCOMPARE(months.categories.size(), 12);
    QCOMPARE(months.categories.first(), QStringLiteral("1月"));
    QCOMPARE(months.series.size(), 2);
    QCOMPARE(months.series.at(0).name, QStringLiteral("收入"));
    QCOMPARE(months.series.at(1).name, QStringLiteral("支出"));
    QCOMPARE(months.series.at(0).values, monthColumn(income));
    QCOMPARE(months.series.at(1).values, monthColumn(payout));
    QVERIFY(months.title.startsWith(year + QStringLiteral("年")));

    QStringList labels;
    QList<double> shares;
    // Only items with a positive year total belong in the ring, in table order, since a share of
    // nothing or less cannot be drawn. In mixedLedger for 2026 that leaves 餐饮 47.5 and 交通 0.3,
    // without 退款 at -80 and 旅游 at 0.
    if (payout->RowCount() == 14 && payout->ColCount() >= 3)
        for (int c = 1; c < payout->ColCount() - 1; ++c)
            if (number(payout->Cells(c, 13)) > 0) {
                labels << payout->Cells(c, 0);
                shares << number(payout->Cells(c, 13));
            }
    const Charts::Shares ring = chart("Chart_PayoutShare")->shownShares();
    QCOMPARE(ring.labels, labels);
    QCOMPARE(ring.values, shares);
    QVERIFY(ring.title.startsWith(year + QStringLiteral("年")));

    QStringList accounts;
    QList<double> balances;
    // One fixed row marks a bank table with accounts in it; otherwise the chart must have no
    // categories. The last row is the overall balance and is left out, while negative balances
    // stay in, unlike in the ring.
    if (bank->FixedRows() == 1)
        for (int k = 1; k < bank->RowCount() - 1; ++k) {
            accounts << bank->Cells(0, k);
            balances << number(bank->Cells(1, k));
        }
    const Charts::Bars bankBars = chart("Chart_Bank")->shownBars();
    QCOMPARE(bankBars.categories, accounts);
    QCOMPARE(bankBars.series.size(), 1);
    QCOMPARE(bankBars.series.at(0).values, balances);
}

}  // namespace

// Lets QTest::addColumn and QFETCH carry a Filler inside a QVariant. The macro has to stand at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Filler)

class TstHomeCharts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these by name: initTestCase runs once before the tests, init and cleanup
    // around each test function and each data row.
    void initTestCase();
    void init();
    void cleanup();

    void chartsMatchTables_data();
    void chartsMatchTables();
    void switchingKeepsTheYear();

    void pdfHoldsEveryNumber();
    void previewShowsTheReport();
    void gridReportContinuesAcrossPages();
    void pdfFailureReported();

    void screenshots();

private:
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TstHomeCharts::initTestCase() {
    THomepageFm::Today = &todayForTest;
    MainFm = new TMainFm;
}

void TstHomeCharts::init() {
    dialogs_ = std::make_unique<ScriptedDialogs>();
    dir_ = std::make_unique<QTemporaryDir>();
    fixedToday = QDate(2026, 12, 14);
}

// Runs also when a check has made the test return early, so the page is never left for the next
// test. By then the test's local TestDatabase is already gone. Deleting a null HomepageFm is
// harmless, as when screenshots() is skipped before opening a page.
void TstHomeCharts::cleanup() {
    delete HomepageFm;
    HomepageFm = nullptr;
    dialogs_.reset();
    dir_.reset();
}

void TstHomeCharts::chartsMatchTables_data() {
    QTest::addColumn<Filler>("fill");
    // The explicit Filler is needed because the type of the value must match the column's type
    // exactly; a bare function name would be passed as a function pointer.
    QTest::newRow("mixed, refund item, negative balance") << Filler(mixedLedger);
    QTest::newRow("payouts only") << Filler(payoutsOnly);
    QTest::newRow("empty ledger") << Filler(emptyLedger);
    QTest::newRow("many items") << Filler(wideLedger);
}

// Shown from the start or only after the year changed, the charts draw the tables' cells.
void TstHomeCharts::chartsMatchTables() {
    QFETCH(Filler, fill);
    TestDatabase db;
    fill(db);
    db.openDataModule();
    openDashboard();
    showCharts();
    QCOMPARE(HomepageFm->findChild<QStackedWidget*>("Stk_Payout")->currentWidget()->objectName(),
             QStringLiteral("Pnl_Charts"));
    compareChartsWithTables("2026");
    // No event loop runs between the step and the comparison, so the page has to refill tables and
    // charts before stepBy returns.
    HomepageFm->findChild<TSpinEdit*>("SpEdit_Year")->stepBy(-1);
    compareChartsWithTables("2025");
}

// Charts hidden while the year changes are redrawn for that year when shown; back to the
// tables, the grids are where they were.
void TstHomeCharts::switchingKeepsTheYear() {
    TestDatabase db;
    mixedLedger(db);
    db.openDataModule();
    openDashboard();
    auto* stack = HomepageFm->findChild<QStackedWidget*>("Stk_Payout");
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Pg_Tables"));
    HomepageFm->findChild<TSpinEdit*>("SpEdit_Year")->stepBy(-1);
    showCharts();
    compareChartsWithTables("2025");
    HomepageFm->findChild<QToolButton*>("Btn_ShowTables")->click();
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Pg_Tables"));
    // isVisibleTo asks whether the grid would show if the stack did. The page itself is never
    // shown in this test, so isVisible would be false.
    QVERIFY(grid("Strgrd_Income")->isVisibleTo(stack));
}

void TstHomeCharts::pdfHoldsEveryNumber() {
    TestDatabase db;
    wideLedger(db);
    db.openDataModule();
    openDashboard();
    const QString file = dir_->filePath("report.pdf");
    // The answer is set before the trigger, because the dialog is asked for and answered while
    // trigger() runs.
    dialogs_->saveFileAnswer(file);
    action("Act_SavePdf")->trigger();
    QCOMPARE(dialogs_->count(), 1);
    QCOMPARE(dialogs_->last().kind, Dialogs::Request::Kind::SaveFile);
    QVERIFY(QFileInfo(dialogs_->last().fileName).fileName().endsWith(".pdf"));

    const QString text = pdfText(file);
    QVERIFY(text.contains(QStringLiteral("家庭收支年度统计")));
    QVERIFY(text.contains(QStringLiteral("2026年")));
    QVERIFY(text.contains(QStringLiteral("打印日期：2026-12-14")));
    for (const char* name : {"Strgrd_Income", "Strgrd_Payout", "Strgrd_Bank", "StrGrd_stat"})
        QVERIFY2(missingCells(grid(name), text).isEmpty(),
                 qPrintable(QStringLiteral("%1 lacks %2").arg(name, missingCells(grid(name), text).join(' '))));
    // The 26 columns of the payout table do not fit one page's width: it goes on in parts.
    QVERIFY(text.contains(QStringLiteral("支出统计表（1/")));
    QVERIFY(text.contains(QStringLiteral("支出统计表（2/")));
    QVERIFY(pdfPages(file) >= 3);
    QVERIFY(text.contains(QStringLiteral("2026年每月收入与支出")));
}

void TstHomeCharts::previewShowsTheReport() {
    TestDatabase db;
    mixedLedger(db);
    db.openDataModule();
    openDashboard();
    const QString file = dir_->filePath("preview.pdf");
    dialogs_->previewInto(file);
    action("Act_PrintPreview")->trigger();
    QCOMPARE(dialogs_->count(), 1);
    QCOMPARE(dialogs_->last().kind, Dialogs::Request::Kind::PrintPreview);
    QCOMPARE(dialogs_->last().caption, QStringLiteral("家庭收支年度统计-2026年"));
    const QString text = pdfText(file);
    for (const char* name : {"Strgrd_Income", "Strgrd_Payout", "Strgrd_Bank", "StrGrd_stat"})
        QVERIFY2(missingCells(grid(name), text).isEmpty(), name);
}

// Any cell grid prints with one call: a month of days by forty items runs over several
// pages across and down, each part with its headings and row labels.
void TstHomeCharts::gridReportContinuesAcrossPages() {
    TStringGrid table;
    // 42 columns are the day labels, 40 items and the totals; 33 rows are the headings, 31 days
    // and the totals.
    table.setColCount(42);
    table.setRowCount(33);
    table.setCells(0, 0, QStringLiteral("统计日期"));
    for (int c = 1; c <= 40; ++c) table.setCells(c, 0, QStringLiteral("项目%1").arg(c));
    table.setCells(41, 0, QStringLiteral("共计"));
    for (int d = 1; d <= 31; ++d) {
        table.setCells(0, d, QStringLiteral("2026年12月%1日").arg(d, 2, 10, QLatin1Char('0')));
        // As d stays below 100, no two day cells are equal: column 1 on day 1 holds -1000101.25,
        // column 41 on day 31 holds -1004131.25. A dropped cell therefore cannot be hidden by an
        // equal one elsewhere.
        for (int c = 1; c <= 41; ++c) table.setCells(c, d, QString::number(-1000000 - c * 100 - d - 0.25, 'f', 2));
    }
    table.setCells(0, 32, QStringLiteral("共计"));
    // Not the sums of the days above, just distinct texts from 31.5 to 1291.5; the report is
    // checked for printing cells, not for adding them.
    for (int c = 1; c <= 41; ++c) table.setCells(c, 32, QString::number(c * 31.5, 'f', 1));

    const QString file = dir_->filePath("days.pdf");
    dialogs_->previewInto(file);
    PreviewGrid(&table, QStringLiteral("按天显示支出列表"), QStringLiteral("2026年12月"));
    const QString text = pdfText(file);
    QVERIFY2(missingCells(&table, text).isEmpty(), qPrintable(missingCells(&table, text).join(' ')));
    // Counts the parts across. A heading marked （续） continues a part on a further page and is
    // taken off again: 6 headings of which 3 are continued give 3 parts.
    const int parts = int(text.count(QStringLiteral("按天显示支出列表（")) - text.count(QStringLiteral("（续）")));
    QVERIFY2(parts >= 3, qPrintable(QString::number(parts)));
    // Every part repeats the day labels.
    QCOMPARE(int(text.count(QStringLiteral("2026年12月31日"))), parts);
    QVERIFY(text.contains(QStringLiteral("2026年12月")));
    QVERIFY2(pdfPages(file) >= parts, qPrintable(QStringLiteral("%1 pages, %2 parts").arg(pdfPages(file)).arg(parts)));
}

void TstHomeCharts::pdfFailureReported() {
    TestDatabase db;
    db.openDataModule();
    openDashboard();
    // The folder is never created, so the file cannot be opened for writing. Two dialogs are
    // expected: the question for the file name, then the error that names the file.
    const QString file = dir_->filePath("missing folder/report.pdf");
    dialogs_->saveFileAnswer(file);
    action("Act_SavePdf")->trigger();
    QCOMPARE(dialogs_->count(), 2);
    QCOMPARE(dialogs_->last().icon, Dialogs::Icon::Error);
    QVERIFY(dialogs_->last().text.contains(QStringLiteral("report.pdf")));
    QVERIFY(!QFileInfo::exists(file));
}

// Pictures for a person to look at: KESTRAVA_CHARTS_SHOT names a folder.
void TstHomeCharts::screenshots() {
    const QString folder = qEnvironmentVariable("KESTRAVA_CHARTS_SHOT");
    if (folder.isEmpty()) QSKIP("set KESTRAVA_CHARTS_SHOT to a folder to render the charts and a report");
    TestDatabase db;
    mixedLedger(db);
    // Spreads payouts of 300 to 1350 over February to September and incomes of 2500 to 3200 over
    // March to October, so that the pictures have bars in most months.
    for (int i = 0; i < 8; ++i) {
        db.addPayoutItem(QStringLiteral("项目%1").arg(i));
        db.addPayout(QStringLiteral("2026-%1-08").arg(i + 2, 2, 10, QLatin1Char('0')), "张三",
                     QStringLiteral("项目%1").arg(i), 300 + 150 * i);
        db.addIncome(QStringLiteral("2026-%1-10").arg(i + 3, 2, 10, QLatin1Char('0')), "李四", "工资", 2500 + 100 * i);
    }
    db.openDataModule();
    openDashboard();
    showCharts();
    HomepageFm->resize(1100, 700);
    HomepageFm->show();
    // Lets the event loop lay out and paint the window before it is grabbed.
    QTest::qWait(300);
    QVERIFY(HomepageFm->panChild()->grab().save(folder + "/extras-charts.png"));
    dialogs_->saveFileAnswer(folder + "/extras-report.pdf");
    action("Act_SavePdf")->trigger();
    QCOMPARE(dialogs_->count(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstHomeCharts)
#include "tst_homecharts.moc"
