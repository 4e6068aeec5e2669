/*
 * Checks the home page's statistics grids end to end. A typical test writes a ledger into a
 * TestDatabase, opens the data module on it, creates the page for a chosen "today" and reads the
 * grids back, comparing them with literal texts, with the per-cell oracle, with an earlier
 * snapshot or with a second page computed anew. Year changes go through the spin edit, whose steps
 * make the page recompute before the call returns. The date, the page, the main window and the
 * dialog script are shared between the helpers and the tests, so the date must be set before
 * FirstRun, and the page is deleted after every test.
 */
#include "app/frmmain.h"
#include "data/engine/connection.h"
#include "data/files/databasefiles.h"
#include "data/engine/field.h"
#include "data/ledger/frmdata.h"
#include "data/engine/table.h"
#include "kit/busycursor.h"
#include "kit/leddisplay.h"
#include "kit/spinedit.h"
#include "kit/statusbar.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include "../../bench/percelloracle.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace {

// A variable, since openDashboard moves it for each test. todayForTest reads it at the time of the
// call, so a page built later in the same test starts in the same year.
QDate fixedToday = QDate(2026, 12, 14);
QDate todayForTest() { return fixedToday; }

// The dashboard as the main window hosts it: a fresh view, FirstRun on "today".
THomepageFm* openDashboard(const QDate& today) {
    // The date comes first because FirstRun takes the starting year and the ticker's date from it.
    // The page is held by the global HomepageFm and deleted in cleanup, so a test calls this once;
    // a second call would lose the pointer to the first page.
    fixedToday = today;
    HomepageFm = new THomepageFm;
    HomepageFm->FirstRun();
    return HomepageFm;
}

// Looks the grid up by object name and type. The result is null when either does not match, and
// the callers other than designState use it unchecked, so a renamed grid shows up as a crash in
// them and as a clear failure in designState.
TStringGrid* grid(THomepageFm* view, const char* name) { return view->findChild<TStringGrid*>(name); }
TSpinEdit* yearSpin(THomepageFm* view) { return view->findChild<TSpinEdit*>("SpEdit_Year"); }

// Flattens a grid to text, one line per row with the cells joined by a bar. A 2 by 2 grid holding
// just "a" at the top left gives "a|", a line break and "|", so the size of the grid shows in the
// text as well as its cells.
QString describe(TStringGrid* g) {
    QStringList rows;
    for (int r = 0; r < g->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, r);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// Every cell, the sizes and the fixed row and column of the dashboard's grid against the
// grid the per-cell algorithm filled.
void compareGrids(TStringGrid* actual, TStringGrid* expected, const char* name) {
    const QByteArray what = QByteArray(name);
    // The size is compared first because the loops below index the actual grid by the expected
    // grid's counts. A failing check returns from this helper alone: the caller goes on with the
    // next grid.
    QVERIFY2(actual->ColCount() == expected->ColCount() && actual->RowCount() == expected->RowCount(),
             (what + ": size\n" + describe(actual).toUtf8() + "\nexpected\n" + describe(expected).toUtf8()).constData());
    QCOMPARE(actual->FixedCols(), expected->FixedCols());
    QCOMPARE(actual->FixedRows(), expected->FixedRows());
    for (int c = 0; c < expected->ColCount(); ++c) {
        // ColWidths is the width set for the column, which can differ from the width it is shown
        // with; everyNumberShownWhole checks the shown one.
        QCOMPARE(actual->ColWidths(c), expected->ColWidths(c));
        for (int r = 0; r < expected->RowCount(); ++r) {
            // A plain comparison with QFAIL, so that the message can name the grid, the column and
            // the row. Both cell texts go into one arg call, which replaces them in a single pass;
            // a percent sign and digit inside the first text is then not taken for a place marker.
            if (actual->Cells(c, r) != expected->Cells(c, r))
                QFAIL(qPrintable(QStringLiteral("%1 [%2, %3]: %4, expected %5")
                                     .arg(name).arg(c).arg(r).arg(actual->Cells(c, r), expected->Cells(c, r))));
        }
    }
    for (int r = 0; r < expected->RowCount(); ++r) QCOMPARE(actual->RowHeights(r), expected->RowHeights(r));
}

// The oracle fills empty grids made here, so nothing from an earlier year is left in the expected
// side. Balances run over the records of every year, which is why bankStat takes no year.
void compareWithOracle(THomepageFm* view, const QString& year) {
    TStringGrid income, payout, bank, summary;
    PerCellOracle::incomeStat(&income, year);
    PerCellOracle::payoutStat(&payout, year);
    PerCellOracle::bankStat(&bank);
    PerCellOracle::sumStat(&summary, year);
    compareGrids(grid(view, "Strgrd_Income"), &income, "Strgrd_Income");
    compareGrids(grid(view, "Strgrd_Payout"), &payout, "Strgrd_Payout");
    compareGrids(grid(view, "Strgrd_Bank"), &bank, "Strgrd_Bank");
    compareGrids(grid(view, "StrGrd_stat"), &summary, "StrGrd_stat");
}

// A ledger built to trip a careless one-pass sum: names with quotes, percent signs and
// underscores (wildcards in a LIKE pattern), names differing only in case, duplicates in
// the member list, amounts whose sums round (0.1 + 0.2), negatives, records of other years,
// names missing from the lists, hidden items and accounts without movements.
void fillTrickyLedger(TestDatabase& db) {
    const QStringList members = {"O'Brien", "50%", "a_b", "张三", "Abc", "张三"};
    for (const QString& m : members) db.addFamily(m);
    // As a LIKE pattern a_b would also match aXb, and SQLite's LIKE would match abc for Abc. 李四
    // has income but is no member, so it belongs to the year's totals and to no column.
    const QStringList persons = {"O'Brien", "50%", "a_b", "张三", "Abc", "abc", "aXb", "5", "李四"};
    const QStringList items = {"餐饮", "it's", "100%", "x_y", "旧项", "Food"};
    for (const QString& i : items) db.addPayoutItem(i, i != "旧项");
    // food differs from the item Food in case alone, xzy would match x_y as a pattern, and 未列出 is
    // in no list. 旧项 gets payouts although it was added with false above.
    const QStringList spent = {"餐饮", "it's", "100%", "x_y", "旧项", "Food", "food", "xzy", "未列出"};
    db.addBankAccount("工行", "6222'01");
    db.addBankAccount("建行", "50%");
    db.addBankAccount("农行", "a_b");  // no movements
    db.addBankAccount("招行", "777");  // withdrawals only
    // Movements name an account as bank name, hyphen and number. 建行-5 is a prefix of the listed
    // 建行-50% and is itself no account, so its amounts must not reach any balance.
    const QStringList cards = {"工行-6222'01", "建行-50%", "建行-5", "招行-777"};
    // 0.1 + 0.2 is 0.30000000000000004 in binary floating point, so the sums show whether the
    // rounding for display agrees with the oracle. 0.000001 has more decimals than the four that
    // the kept totals hold.
    const QList<double> amounts = {0.1, 0.2, 0.3, -0.1, -0.2, 12.34, -5, 1000000.01, 0.000001, 7};
    const QStringList years = {"2019", "2024", "2025", "2026"};
    // The fixed seed makes a run repeatable. The order in which a compiler evaluates the arguments
    // of the add calls is open, though, so the ledger can differ between compilers; tests on it
    // compare with the oracle or a snapshot and not with literal sums.
    std::mt19937 random(7);
    // The remainder by the list's size keeps the index in range; the list must not be empty.
    const auto pick = [&](const auto& list) { return list.at(int(random() % list.size())); };
    // Days stop at 28, so that any month picked gives a valid date. Month and day are padded to
    // two digits: month 3, day 7 of 2024 becomes 2024-03-07.
    const auto date = [&] {
        return QStringLiteral("%1-%2-%3")
            .arg(pick(years))
            .arg(int(random() % 12) + 1, 2, 10, QLatin1Char('0'))
            .arg(int(random() % 28) + 1, 2, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < 250; ++i) {
        db.addIncome(date(), pick(persons), "工资", pick(amounts));
        db.addPayout(date(), "张三", pick(spent), pick(amounts));
    }
    for (int i = 0; i < 60; ++i) {
        // The card is drawn before the kind because the kind depends on it: 招行-777 gets
        // withdrawals alone. For the other cards 存入 stands twice in the list of four, so about
        // half of their movements are deposits.
        const QString card = pick(cards);
        const QString kind = card == "招行-777" ? QStringLiteral("取出")
                                                : pick(QStringList{"存入", "存入", "取出", "贷款扣除"});
        db.addBank(date(), "张三", card, kind, pick(amounts));
    }
    // Nulls count as 0 (amount) or nowhere (kind, person, date).
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ('2026-03-03', '张三', '工资', NULL)");
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ('2026-03-03', NULL, '工资', 4)");
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES (NULL, '张三', '工资', 4)");
    // The doubled quote is SQL's way to write one quote inside a text, so the card stored is
    // 工行-6222'01, a listed account. Without a kind the 9 must leave its balance as it is.
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES ('2026-03-03', '张三', '工行-6222''01', NULL, 9)");
}

}  // namespace

// Qt Test calls the private slots by itself. A slot whose name ends in _data supplies the rows for
// the slot named before that ending, and init and cleanup run around every such row, so each row
// starts without a page and with a new dialog script.
class TstHomepage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void designState();

    void everyCellAsPerCell_data();
    void everyCellAsPerCell();
    void listCursorsStayPut();

    void noDataStates();
    void recordsOnlyInOtherYearsGiveZeros();
    void oneMemberGivesThreeColumns();
    void emptyListsKeepHeadings();
    void bankBalances();

    void yearChangeRecomputes();
    void yearSpinStopsAtRange();
    void yearChangeErrorRestoresCursor();
    void passFailureLeavesTablesAsTheyWere_data();
    void passFailureLeavesTablesAsTheyWere();
    void passesReadAlikeInAndOutOfTransaction_data();
    void passesReadAlikeInAndOutOfTransaction();
    void keptFiguresFollowEveryWrite_data();
    void keptFiguresFollowEveryWrite();
    void bankGridStaysWithoutFixedCells();
    void everyNumberShownWhole();

    void ticker_data();
    void ticker();
    void progressResetByTimer();

    void screenshot();

private:
    // Made anew by init, so the count a test reads covers the dialogs of its own row and starts
    // from 0.
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

void TstHomepage::initTestCase() {
    // Set before any page exists, so no test depends on the real date. MainFm is made once and
    // kept for the whole run; the page reports its progress there.
    THomepageFm::Today = &todayForTest;
    MainFm = new TMainFm;
}

void TstHomepage::init() { dialogs_ = std::make_unique<ScriptedDialogs>(); }

// The page is deleted here and not at the end of each test because a failing check returns early.
// The TestDatabase is local to the test and is gone by now, so the page outlives it. Setting the
// pointer to null makes the delete harmless after a test that opened no dashboard.
void TstHomepage::cleanup() {
    delete HomepageFm;
    HomepageFm = nullptr;
    dialogs_.reset();
}

// The page is constructed without FirstRun and without a database, so what is checked is the state
// before any computation, including the designed year 2006. It stays on the stack and leaves
// HomepageFm null.
void TstHomepage::designState() {
    THomepageFm view;
    TSpinEdit* spin = yearSpin(&view);
    QCOMPARE(spin->text(), QString("2006"));
    QCOMPARE(spin->Min(), 1900);
    QCOMPARE(spin->Max(), 2100);
    for (const char* name : {"Strgrd_Income", "Strgrd_Payout", "Strgrd_Bank", "StrGrd_stat"}) {
        TStringGrid* g = grid(&view, name);
        QVERIFY2(g, name);
        QCOMPARE(g->ColCount(), 2);
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(g->DefaultColWidth(), 60);
        QCOMPARE(g->DefaultRowHeight(), 18);
        QVERIFY(!g->editing());
        // The summary is the one grid of the four whose columns the user may not size.
        QCOMPARE(g->colSizing(), QByteArray(name) != "StrGrd_stat");
    }
    QVERIFY(view.findChild<TLEDDisplay*>("DisplayEdit")->Scrolling());
    auto* button = view.findChild<QWidget*>("BtnDisplay");
    QVERIFY(!button->isEnabled());
    // isHidden tells whether the button itself was hidden. The page is not shown in this test, so
    // isVisible would be false for a button that was not hidden, too.
    QVERIFY(button->isHidden());
    QCOMPARE(view.findChild<QSplitter*>("Splt_Main")->orientation(), Qt::Horizontal);
    QCOMPARE(view.findChild<QSplitter*>("Splt_Child")->orientation(), Qt::Vertical);
    QVERIFY(!view.Timer1->Enabled());
}

// With the step down in the test the rows cover 2026, 2025, 2024 and 2019, which have records, and
// 2023, 2022 and 2018, which have none while other years do.
void TstHomepage::everyCellAsPerCell_data() {
    QTest::addColumn<QDate>("today");
    QTest::newRow("2026") << QDate(2026, 12, 14);
    QTest::newRow("2025") << QDate(2025, 1, 1);
    QTest::newRow("2019") << QDate(2019, 6, 30);
    QTest::newRow("2023, no records") << QDate(2023, 5, 5);
}

void TstHomepage::everyCellAsPerCell() {
    QFETCH(QDate, today);
    TestDatabase db;
    fillTrickyLedger(db);
    db.openDataModule();
    THomepageFm* view = openDashboard(today);
    compareWithOracle(view, today.toString("yyyy"));
    // One year down by the spin: every table recomputed for it.
    yearSpin(view)->stepBy(-1);
    compareWithOracle(view, QString::number(today.year() - 1));
}

// The member, item and account lists are tables of the data module that other users may have
// positioned. The computation has to read them without moving their current record. Positions
// other than 1 are chosen, so that a rewind to the first record would be noticed.
void TstHomepage::listCursorsStayPut() {
    TestDatabase db;
    fillTrickyLedger(db);
    TdataFm* dm = db.openDataModule();
    dm->Tbl_family_option->setRecNo(3);
    dm->Tbl_Payout_option->setRecNo(2);
    dm->Tbl_Bank_Option->setRecNo(4);
    openDashboard(QDate(2026, 1, 1));
    QCOMPARE(dm->Tbl_family_option->RecNo(), 3);
    QCOMPARE(dm->Tbl_Payout_option->RecNo(), 2);
    QCOMPARE(dm->Tbl_Bank_Option->RecNo(), 4);
}

// The lists are filled and the ledgers are empty. Income and payout then shrink to 2 by 2 with the
// message in the corner, the bank grid to a single cell without fixed ones, while the summary
// keeps its full shape with zeros.
void TstHomepage::noDataStates() {
    TestDatabase db;
    db.addFamily("张三");
    db.addPayoutItem("餐饮");
    db.addBankAccount("工行", "1");
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 12, 14));
    for (const char* name : {"Strgrd_Income", "Strgrd_Payout"}) {
        TStringGrid* g = grid(view, name);
        QCOMPARE(g->ColCount(), 2);
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(g->Cells(0, 0), QString("无统计数据"));
        // Joined, the three texts are empty exactly when each of them is.
        QCOMPARE(g->Cells(1, 0) + g->Cells(0, 1) + g->Cells(1, 1), QString());
    }
    TStringGrid* bank = grid(view, "Strgrd_Bank");
    QCOMPARE(bank->ColCount(), 1);
    QCOMPARE(bank->RowCount(), 1);
    QCOMPARE(bank->FixedCols(), 0);
    QCOMPARE(bank->FixedRows(), 0);
    QCOMPARE(bank->Cells(0, 0), QString("无统计数据"));

    TStringGrid* summary = grid(view, "StrGrd_stat");
    QCOMPARE(summary->ColCount(), 2);
    QCOMPARE(summary->RowCount(), 8);
    // Row 4 is a thin gap between the figures of the year in rows 1 to 3 and those of all years in
    // rows 5 to 7.
    QCOMPARE(summary->RowHeights(4), 5);
    QCOMPARE(summary->ColWidths(0), 100);
    QCOMPARE(summary->ColWidths(1), 60);
    const QStringList labels = {"统计项目", "2026年收入", "2026年支出", "2026年余额", "", "总收入", "总支出", "总余额"};
    for (int r = 0; r < 8; ++r) {
        QCOMPARE(summary->Cells(0, r), labels.at(r));
        // Row 0 carries the column heading, row 4 is blank, and the six rows left show 0.
        QCOMPARE(summary->Cells(1, r), r == 0 ? QString("金额") : r == 4 ? QString() : QString("0"));
    }
}

// The records lie one day before and one day after 2026, so a year limit that is off by a day
// would show in January or December. Income exists, so the grid gets its full matrix instead of
// the message: dates, two members and the total make 4 columns; heading, twelve months and the
// total make 14 rows.
void TstHomepage::recordsOnlyInOtherYearsGiveZeros() {
    TestDatabase db;
    db.addFamily("张三");
    db.addFamily("李四");
    db.addIncome("2025-12-31", "张三", "工资", 10);
    db.addIncome("2027-01-01", "李四", "工资", 10);
    db.openDataModule();
    TStringGrid* g = grid(openDashboard(QDate(2026, 6, 1)), "Strgrd_Income");
    QCOMPARE(g->ColCount(), 4);
    QCOMPARE(g->RowCount(), 14);
    QCOMPARE(g->Cells(1, 0), QString("张三"));
    QCOMPARE(g->Cells(2, 0), QString("李四"));
    QCOMPARE(g->Cells(3, 0), QString("共计"));
    QCOMPARE(g->Cells(0, 1), QString("2026年01月"));
    QCOMPARE(g->Cells(0, 12), QString("2026年12月"));
    QCOMPARE(g->Cells(0, 13), QString("共计"));
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 13; ++r) QCOMPARE(g->Cells(c, r), QString("0"));
}

// February adds 0.1 and 0.2 and must read 0.3 without the binary remainder; with -3 in May the
// year comes to -2.7. Month m stands in row m, the total in row 13.
void TstHomepage::oneMemberGivesThreeColumns() {
    TestDatabase db;
    db.addFamily("张三");
    db.addIncome("2026-02-01", "张三", "工资", 0.1);
    db.addIncome("2026-02-11", "张三", "奖金", 0.2);
    db.addIncome("2026-05-01", "张三", "工资", -3);
    db.openDataModule();
    TStringGrid* g = grid(openDashboard(QDate(2026, 6, 1)), "Strgrd_Income");
    QCOMPARE(g->ColCount(), 3);
    QCOMPARE(g->Cells(1, 2), QString("0.3"));
    QCOMPARE(g->Cells(1, 5), QString("-3"));
    QCOMPARE(g->Cells(1, 13), QString("-2.7"));
    // With one member the total column repeats that member's column in every row.
    for (int r = 1; r <= 13; ++r) QCOMPARE(g->Cells(2, r), g->Cells(1, r));
}

// The reverse of noDataStates: there are records, but no member, item or account to sort them by.
void TstHomepage::emptyListsKeepHeadings() {
    TestDatabase db;
    db.addIncome("2026-02-01", "张三", "工资", 5);
    db.addPayout("2026-02-01", "张三", "餐饮", 5);
    db.addBank("2026-02-01", "张三", "工行-1", "存入", 5);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));

    TStringGrid* income = grid(view, "Strgrd_Income");
    QCOMPARE(income->ColCount(), 2);
    QCOMPARE(income->RowCount(), 2);
    // Without members the income grid falls back to 2 by 2 and keeps its first heading alone.
    QCOMPARE(describe(income), QString("统计日期|\n|"));

    TStringGrid* payout = grid(view, "Strgrd_Payout");
    QCOMPARE(payout->ColCount(), 2);
    QCOMPARE(payout->RowCount(), 14);
    // Without items the payout grid, unlike the income grid, keeps all 14 rows. It has its heading
    // and the total label, but the month labels stay blank.
    for (int r = 0; r < 14; ++r) {
        QCOMPARE(payout->Cells(0, r), r == 0 ? QString("统计日期") : r == 13 ? QString("共计") : QString());
        QCOMPARE(payout->Cells(1, r), QString());
    }

    TStringGrid* bank = grid(view, "Strgrd_Bank");
    // The deposit of 5 belongs to no listed account, so the total is 0 and not 5.
    QCOMPARE(describe(bank), QString("银行帐户名称|帐户余额\n共计|0"));
    QCOMPARE(bank->FixedRows(), 1);

    // The year's totals count the records the matrices leave out.
    TStringGrid* summary = grid(view, "StrGrd_stat");
    // Income of 5 less payouts of 5 leaves a balance of 0 in row 3.
    QCOMPARE(summary->Cells(1, 1), QString("5"));
    QCOMPARE(summary->Cells(1, 3), QString("0"));
}

// 工行-1 holds 100.1 - 0.1 = 100 and 建行-2 holds -30 - 0.5 = -30.5, since 贷款扣除 is subtracted like a
// withdrawal. 农行-3 has no movements and shows 0. The total is 69.5: it adds up the listed
// accounts, and the 1000 on 其他-9 is left out.
void TstHomepage::bankBalances() {
    TestDatabase db;
    db.addBankAccount("工行", "1");
    db.addBankAccount("建行", "2");
    db.addBankAccount("农行", "3");
    db.addBank("2020-01-01", "张三", "工行-1", "存入", 100.1);
    db.addBank("2026-01-01", "张三", "工行-1", "取出", 0.1);
    db.addBank("2026-01-01", "张三", "建行-2", "取出", 30);
    db.addBank("2026-01-01", "张三", "建行-2", "贷款扣除", 0.5);
    db.addBank("2026-01-01", "张三", "其他-9", "存入", 1000);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    TStringGrid* bank = grid(view, "Strgrd_Bank");
    QCOMPARE(describe(bank), QString("银行帐户名称|帐户余额\n工行-1|100\n建行-2|-30.5\n农行-3|0\n共计|69.5"));
    QCOMPARE(bank->ColWidths(0), 100);
    QCOMPARE(bank->ColWidths(1), 60);
    // The same for any year.
    yearSpin(view)->stepBy(-5);
    // The page now shows 2021, after the deposit of 2020 and before the movements of 2026.
    // Unchanged balances prove that the year does not limit them.
    QCOMPARE(describe(bank), QString("银行帐户名称|帐户余额\n工行-1|100\n建行-2|-30.5\n农行-3|0\n共计|69.5"));
}

void TstHomepage::yearChangeRecomputes() {
    TestDatabase db;
    db.addFamily("张三");
    db.addIncome("2025-03-01", "张三", "工资", 8);
    db.addIncome("2026-03-01", "张三", "工资", 5);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    TStringGrid* income = grid(view, "Strgrd_Income");
    TStringGrid* summary = grid(view, "StrGrd_stat");
    QCOMPARE(income->Cells(1, 3), QString("5"));

    // A real key press, so the spin edit's own key handling is covered too; the steps below call
    // stepBy directly. The grids are refilled in place, so the pointers taken above stay valid.
    QTest::keyClick(yearSpin(view), Qt::Key_Down);
    QCOMPARE(yearSpin(view)->text(), QString("2025"));
    QCOMPARE(income->Cells(0, 3), QString("2025年03月"));
    QCOMPARE(income->Cells(1, 3), QString("8"));
    QCOMPARE(summary->Cells(0, 1), QString("2025年收入"));
    QCOMPARE(summary->Cells(1, 1), QString("8"));
    // Row 5 is the income of all years, 8 + 5 = 13, and does not depend on the year shown.
    QCOMPARE(summary->Cells(1, 5), QString("13"));
    // The computation has ended when the key click returns: the busy cursor is gone, the progress
    // stands at 100, and the timer that will reset it is running.
    QVERIFY(!BusyCursor::showing());
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 100);
    QVERIFY(view->Timer1->Enabled());

    yearSpin(view)->stepBy(1);
    QCOMPARE(income->Cells(1, 3), QString("5"));
    QCOMPARE(summary->Cells(0, 3), QString("2026年余额"));
}

void TstHomepage::yearSpinStopsAtRange() {
    TestDatabase db;
    db.addFamily("张三");
    db.addIncome("2100-01-01", "张三", "工资", 1);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2100, 1, 1));
    TSpinEdit* spin = yearSpin(view);
    // The spy is attached after FirstRun, so changes made while the page was set up are not
    // counted.
    QSignalSpy changes(spin, &TSpinEdit::changed);
    // At the upper limit a step changes no text and emits nothing, so the page is not recomputed.
    spin->stepBy(1);
    QCOMPARE(spin->text(), QString("2100"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(grid(view, "Strgrd_Income")->Cells(1, 1), QString("1"));
    // Setting the text emits changed once and the page computes 1900. The step below the lower
    // limit adds nothing, which leaves the count at 1.
    spin->setText("1900");
    spin->stepBy(-1);
    QCOMPARE(spin->text(), QString("1900"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(grid(view, "StrGrd_stat")->Cells(0, 1), QString("1900年收入"));
}

void TstHomepage::yearChangeErrorRestoresCursor() {
    TestDatabase db;
    db.addFamily("张三");
    db.addIncome("2026-01-01", "张三", "工资", 1);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    // Whichever way the figures are read, the kept totals or the records.
    db.exec("DROP TABLE income");
    db.exec("DROP TABLE find_totals");
    // The error ends in one dialog instead of leaving the spin's step, and the busy cursor must be
    // released on this path as well as on the normal one.
    yearSpin(view)->stepBy(-1);
    QCOMPARE(dialogs_->count(), 1);
    QVERIFY(!BusyCursor::showing());
}

// The passes run side by side, each on a handle of its own. One that fails is reported once,
// in the connection's words, after the others have ended, and no table is filled from a
// computation that failed: the home page shows the last year it computed, and stays usable.
void TstHomepage::passFailureLeavesTablesAsTheyWere_data() {
    QTest::addColumn<QString>("sabotage");
    // Matched as a part of the dialog's text, so the wording around it may change.
    QTest::addColumn<QString>("reported");
    QTest::newRow("income pass") << "DROP TABLE income" << "no such table: income";
    QTest::newRow("payout pass") << "DROP TABLE payout" << "no such table: payout";
    QTest::newRow("bank pass") << "DROP TABLE bank" << "no such table: bank";
    QTest::newRow("file deleted") << "" << "在程序运行时被删除或移走了";
}

void TstHomepage::passFailureLeavesTablesAsTheyWere() {
    QFETCH(QString, sabotage);
    QFETCH(QString, reported);
    TestDatabase db;
    fillTrickyLedger(db);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    const char* const names[] = {"Strgrd_Income", "Strgrd_Payout", "Strgrd_Bank", "StrGrd_stat"};
    // Taken before anything is damaged, with the figures of 2026 on the page.
    QStringList shown;
    for (const char* name : names) shown << describe(grid(view, name));

    if (sabotage.isEmpty())
        QVERIFY(QFile::remove(db.path()));
    else
        db.exec(sabotage);
    yearSpin(view)->stepBy(-1);
    QCOMPARE(dialogs_->count(), 1);
    QVERIFY2(dialogs_->last().text.contains(reported), qPrintable(dialogs_->last().text));
    QVERIFY(!BusyCursor::showing());
    // All four grids must be unchanged, including those whose own pass succeeded. Otherwise the
    // page could show one year in one table and another year in the next.
    for (int i = 0; i < 4; ++i) QCOMPARE(describe(grid(view, names[i])), shown.at(i));

    // The cause is still there, so the step back fails as well and reports once more, which makes
    // 2. It shows that the page still reacts after the first failure.
    yearSpin(view)->stepBy(1);
    QCOMPARE(dialogs_->count(), 2);
}

// Inside a transaction the passes read through Qt's connection, outside it each on a handle
// of its own; both read alike. A record written in the open transaction counts until it is
// rolled back; a movement of an empty kind is a withdrawal, one without a kind counts nowhere.
void TstHomepage::passesReadAlikeInAndOutOfTransaction_data() {
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("own handles") << false;
    QTest::newRow("open transaction") << true;
}

void TstHomepage::passesReadAlikeInAndOutOfTransaction() {
    QFETCH(bool, inTransaction);
    TestDatabase db;
    db.addFamily("张三");
    db.addBankAccount("工行", "1");
    db.addIncome("2026-01-05", "张三", "工资", 10);
    db.addBank("2026-01-01", "张三", "工行-1", "存入", 100);
    db.addBank("2026-01-02", "张三", "工行-1", "", 7);
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES ('2026-01-03', '张三', '工行-1', NULL, 5)");
    TdataFm* dm = db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    TStringGrid* income = grid(view, "Strgrd_Income");
    TStringGrid* bank = grid(view, "Strgrd_Bank");

    // Optional, so that one row can run without a transaction and the other can end it in the
    // middle of the test. Destroying a TTransaction that was not committed rolls it back.
    std::optional<TTransaction> transaction;
    if (inTransaction) transaction.emplace(dm->Connect_Data);
    TTable* incomes = dm->Tbl_Income;
    // Written through the data module's table, so on the connection that holds the open
    // transaction. In the other row the same Post is stored at once.
    incomes->Append();
    incomes->FieldByName("riqi")->setAsString("2026-01-20");
    incomes->FieldByName("renyuan")->setAsString("张三");
    incomes->FieldByName("xiangmu")->setAsString("工资");
    incomes->FieldByName("jine")->setAsFloat(5);
    incomes->Post();
    // The page recomputes when the year changes, so it takes a step away and a step back to get
    // 2026 again.
    const auto recompute = [&] {
        yearSpin(view)->stepBy(-1);
        yearSpin(view)->stepBy(1);
    };
    recompute();
    QCOMPARE(dialogs_->count(), 0);
    // January holds the 10 from before and the 5 just posted.
    QCOMPARE(income->Cells(1, 1), QString("15"));
    QCOMPARE(grid(view, "StrGrd_stat")->Cells(1, 5), QString("15"));
    // 100 less 7 is 93. Taking the movement without a kind for a withdrawal would give 88, for a
    // deposit 98.
    QCOMPARE(describe(bank), QString("银行帐户名称|帐户余额\n工行-1|93\n共计|93"));
    compareWithOracle(view, "2026");
    if (!transaction) return;

    transaction.reset();  // rolled back
    // Back at 10, which also shows that nothing computed during the transaction was kept as if it
    // had been stored.
    recompute();
    QCOMPARE(income->Cells(1, 1), QString("10"));
    QCOMPARE(grid(view, "StrGrd_stat")->Cells(1, 5), QString("10"));
}

// The figures follow every way the data can change: both years match a home page computed
// afresh and, where Qt's connection reads the same file, the per-cell algorithm. They come
// from the file's kept totals, which its triggers keep; with an amount of more than four
// decimals in each ledger they come from the records instead, and a year change takes each
// ledger's figures of every year and the bank balances kept from the last computation, as
// long as the file's data is unchanged.
void TstHomepage::keptFiguresFollowEveryWrite_data() {
    QTest::addColumn<QString>("write");
    // Tells whether the summary and the balances of 2026 must differ from those before the write.
    // It is false for the rollback and the compaction, which leave the records as they were.
    QTest::addColumn<bool>("changesFigures");
    QTest::addColumn<bool>("recordsRead");
    const struct {
        const char* tag;
        const char* write;
        bool changesFigures;
    } writes[] = {
        {"editor", "editor", true},
        {"batch", "batch", true},
        {"rolled back", "rolled back", false},
        {"other connection", "other connection", true},
        {"clear", "clear", true},
        {"restore", "restore", true},
        {"rewritten in place while closed", "rewritten in place", true},
        {"compaction", "compaction", false},
        {"replaced by another program", "replaced underneath", true},
    };
    // Each way of writing runs twice, once with figures from the kept totals and once from the
    // records, because the two have to notice a change by different means.
    for (const bool recordsRead : {false, true})
        for (const auto& row : writes)
            QTest::addRow("%s%s", row.tag, recordsRead ? ", records read" : "")
                << QString::fromLatin1(row.write) << row.changesFigures << recordsRead;
}

void TstHomepage::keptFiguresFollowEveryWrite() {
    QFETCH(QString, write);
    QFETCH(bool, changesFigures);
    QFETCH(bool, recordsRead);
    TestDatabase db;
    db.addFamily("张三");
    db.addFamily("李四");
    db.addPayoutItem("餐饮");
    db.addPayoutItem("交通");
    db.addBankAccount("工行", "6222'01");
    db.addBankAccount("建行", "50%");
    db.addIncome("2019-03-01", "张三", "工资", 5);
    db.addIncome("2025-03-01", "张三", "工资", 0.1);
    db.addIncome("2026-03-01", "李四", "工资", 0.2);
    db.addPayout("2025-05-01", "张三", "餐饮", 0.3);
    db.addPayout("2026-05-01", "李四", "交通", 7);
    db.addBank("2025-01-01", "张三", "工行-6222'01", "存入", 10);
    db.addBank("2026-01-01", "张三", "建行-50%", "取出", 1);
    // Another ledger for the paths that put a whole file in place: same lists, other records.
    TestDatabase other;
    other.addFamily("张三");
    other.addPayoutItem("餐饮");
    other.addBankAccount("工行", "6222'01");
    other.addIncome("2025-04-01", "张三", "工资", 0.7);
    other.addPayout("2026-05-02", "张三", "餐饮", 1.1);
    other.addBank("2025-01-01", "张三", "工行-6222'01", "存入", 3);
    if (recordsRead) {
        // Amounts the kept totals do not hold as scaled integers, in every ledger of both files.
        for (const TestDatabase* file : {&db, &other}) {
            // 0.00001 is a tenth of 0.0001 and so no whole number at four decimals. The records
            // are dated 2024: they stay out of the months of 2025 and 2026, but count in the
            // totals of all years and in the balance.
            file->addIncome("2024-03-01", "张三", "工资", 0.00001);
            file->addPayout("2024-05-01", "张三", "餐饮", 0.00002);
            file->addBank("2024-01-01", "张三", "工行-6222'01", "存入", 0.00003);
        }
    }
    TdataFm* dm = db.openDataModule();
    // Makes sure that the row takes the path it is named for. The kept totals give no result when
    // they cannot serve; without this check both halves could run the same path unnoticed.
    QCOMPARE(LedgerStats::yearFiguresFromTotals(dm->Connect_Data, {"张三"}, {"餐饮"}, {"工行-6222'01"}, "2026")
                 .has_value(),
             !recordsRead);
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    // Both years computed once: from here a year change may take what was kept.
    yearSpin(view)->stepBy(-1);
    yearSpin(view)->stepBy(1);
    // The summary also holds the totals of all years, so a write dated 2025 or 2019 changes this
    // text although the page shows 2026.
    const QString before = describe(grid(view, "StrGrd_stat")) + describe(grid(view, "Strgrd_Bank"));

    // Adds a record the way an editor does, through a table of the data module. It fits income and
    // payout; a bank record would also need its card.
    const auto post = [&](TTable* table, const QString& date, const char* name, double amount) {
        table->Append();
        table->FieldByName("riqi")->setAsString(date);
        table->FieldByName("renyuan")->setAsString(QString::fromUtf8(name));
        table->FieldByName("xiangmu")->setAsString(table == dm->Tbl_Payout ? QStringLiteral("餐饮") : QStringLiteral("工资"));
        table->FieldByName("jine")->setAsFloat(amount);
        table->Post();
    };
    const auto copyOtherOnto = [&](const QString& target) {
        QFile source(other.path());
        QFile file(target);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The same file, its bytes replaced: no new inode tells it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Emptied first, so that a longer old file leaves no tail behind the new bytes.
        QVERIFY(file.resize(0));
        QVERIFY(file.write(source.readAll()) > 0);
    };
    if (write == "editor") {
        // One write in each of the two years compared below, in different ledgers.
        post(dm->Tbl_Income, "2025-02-03", "张三", 0.1);
        post(dm->Tbl_Payout, "2026-02-03", "张三", 0.2);
    } else if (write == "batch") {
        TTransaction batch(dm->Connect_Data);
        post(dm->Tbl_Payout, "2025-07-08", "张三", 0.3);
        post(dm->Tbl_Payout, "2026-07-08", "张三", -0.1);
        batch.commit();
    } else if (write == "rolled back") {
        // std::in_place builds the transaction inside the optional, so that reset can roll it back
        // before the comparison below.
        std::optional<TTransaction> batch(std::in_place, dm->Connect_Data);
        post(dm->Tbl_Income, "2026-02-03", "张三", 1000);
        // Counted while the transaction is open, and kept nowhere.
        yearSpin(view)->stepBy(-1);
        yearSpin(view)->stepBy(1);
        QVERIFY(describe(grid(view, "StrGrd_stat")) + describe(grid(view, "Strgrd_Bank")) != before);
        batch.reset();
    } else if (write == "other connection") {
        // These go past the data module and its tables, so the page has no event to learn from and
        // must find the change in the file itself.
        db.exec("UPDATE payout SET jine = jine + 1 WHERE riqi LIKE '2025%'");
        db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES ('2019-01-01', '张三', '建行-50%', '存入', 2)");
    } else if (write == "clear") {
        dm->DeleteTableTable();
    } else if (write == "restore") {
        DatabaseFiles::WithConnectionClosed(
            dm, [&] { DatabaseFiles::RestoreDatabase(other.path(), db.path()); }, DatabaseFiles::OpenDatabase::MayBeDamaged);
    } else if (write == "rewritten in place") {
        DatabaseFiles::WithConnectionClosed(dm, [&] { copyOtherOnto(db.path()); });
    } else if (write == "compaction") {
        DatabaseFiles::WithConnectionClosed(dm, [&] { DatabaseFiles::CompactDatabase(db.path()); });
    } else if (write == "replaced underneath") {
        // Another program puts a new file under the name; the passes open the name anew.
        const QString replacement = db.path() + QStringLiteral(".new");
        QVERIFY(QFile::copy(other.path(), replacement));
        // std::rename, because QFile::rename refuses to replace an existing file. The data
        // module's connection stays open throughout and keeps the old file.
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(db.path()).constData()), 0);
    }
    // The checks in copyOtherOnto return from the lambda alone. Without this line the test would
    // go on comparing after a copy that failed.
    if (QTest::currentTestFailed()) return;

    // 2025, then 2026 again.
    for (const int step : {-1, 1}) {
        yearSpin(view)->stepBy(step);
        QCOMPARE(dialogs_->count(), 0);
        // A second page beside the one under test. It starts in the year of fixedToday, 2026, and
        // needs one step down to match 2025; the texts of both spins are compared before the
        // grids.
        THomepageFm fresh;
        fresh.FirstRun();
        if (step < 0) yearSpin(&fresh)->stepBy(-1);
        QCOMPARE(yearSpin(&fresh)->text(), yearSpin(view)->text());
        for (const char* name : {"Strgrd_Income", "Strgrd_Payout", "Strgrd_Bank", "StrGrd_stat"})
            QCOMPARE(describe(grid(view, name)), describe(grid(&fresh, name)));
        // Qt's connection still reads the file it opened, which is no longer under the name;
        // a grid emptied by 清空 keeps the column widths it had, as it always did.
        if (write != "replaced underneath" && write != "clear") compareWithOracle(view, yearSpin(view)->text());
    }
    // The loop has ended on 2026 again, the year of the first snapshot, so the two texts can be
    // compared.
    QCOMPARE(describe(grid(view, "StrGrd_stat")) + describe(grid(view, "Strgrd_Bank")) != before, changesFigures);
}

// The first computation finds no movements and takes the fixed cells away. Later data brings back
// the headings and rows but not the fixed row, unlike on a page that had something to show from
// the start.
void TstHomepage::bankGridStaysWithoutFixedCells() {
    TestDatabase db;
    db.addBankAccount("工行", "1");
    TdataFm* dm = db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    TStringGrid* bank = grid(view, "Strgrd_Bank");
    QCOMPARE(bank->RowCount(), 1);

    db.addBank("2026-01-01", "张三", "工行-1", "存入", 5);
    // The deposit was written past the data module, so its table is read again before the page
    // recomputes. The step leads to 2027, which makes no difference to balances.
    dm->Tbl_Bank->Refresh();
    yearSpin(view)->stepBy(1);
    QCOMPARE(describe(bank), QString("银行帐户名称|帐户余额\n工行-1|5\n共计|5"));
    QCOMPARE(bank->FixedRows(), 0);
    QCOMPARE(bank->FixedCols(), 0);
}

// Sunday is where numberings of the week part: QDate counts it as 7, others as the first day.
// Saturday and Monday are its neighbours, and 2027-01-02 also checks the padded month and day.
void TstHomepage::ticker_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Sunday") << QDate(2026, 12, 13) << "今天：2026-12-13  星期日";
    QTest::newRow("Saturday") << QDate(2027, 1, 2) << "今天：2027-01-02  星期六";
    QTest::newRow("Monday") << QDate(2026, 12, 14) << "今天：2026-12-14  星期一";
}

// The database is empty, so the caption and the year can come from the date alone.
void TstHomepage::ticker() {
    QFETCH(QDate, today);
    QFETCH(QString, caption);
    TestDatabase db;
    db.openDataModule();
    THomepageFm* view = openDashboard(today);
    QCOMPARE(view->findChild<TLEDDisplay*>("DisplayEdit")->Caption(), caption);
    QCOMPARE(yearSpin(view)->text(), today.toString("yyyy"));
}

void TstHomepage::progressResetByTimer() {
    TestDatabase db;
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 6, 1));
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 100);
    QVERIFY(view->Timer1->Enabled());
    // The timer fires only while events are processed, which this macro does as it polls, for 3
    // seconds at most. Afterwards the timer has switched itself off.
    QTRY_COMPARE_WITH_TIMEOUT(MainFm->RzProgressStatus1->Percent(), 0, 3000);
    QVERIFY(!view->Timer1->Enabled());
    QCOMPARE(view->Timer1->Tag, 0);
}

// Renders the dashboard with data to a picture, for a look by eye:
// KESTRAVA_DASHBOARD_SHOT=/path/to/file.png
// With six- and seven-figure sums every cell of the four tables is shown whole, and a
// column whose texts fit keeps the designed width.
void TstHomepage::everyNumberShownWhole() {
    TestDatabase db;
    for (const char* member : {"张三", "李四", "王五"}) db.addFamily(QString::fromUtf8(member));
    for (const char* item : {"房贷", "伙食", "零用"}) db.addPayoutItem(QString::fromUtf8(item));
    db.addBankAccount("工商银行", "6222020200112233445");
    // Twelve equal months push the totals past the single amounts: 106621.84 becomes 1279462.08
    // for the year, and -1234567.89 becomes -14814814.68. The widest text is therefore often in
    // the total row.
    for (int month = 1; month <= 12; ++month) {
        const QString date = QStringLiteral("2026-%1-15").arg(month, 2, 10, QLatin1Char('0'));
        db.addIncome(date, "张三", "工资", 106621.84);
        db.addIncome(date, "李四", "工资", 8888.88);
        db.addPayout(date, "张三", "房贷", 99999.99);
        db.addPayout(date, "张三", "伙食", -1234567.89);
    }
    db.addBank("2026-01-01", "张三", "工商银行-6222020200112233445", "存入", 123456789.12);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 12, 14));
    for (const char* name : {"Strgrd_Income", "Strgrd_Payout", "Strgrd_Bank", "StrGrd_stat"}) {
        TStringGrid* g = grid(view, name);
        for (int c = 0; c < g->ColCount(); ++c) {
            // Fixed columns are drawn by the vertical header, and the view counts its columns
            // after them. With one fixed column, grid column 3 is view column 2.
            const int shownWidth = c < g->FixedCols() ? g->verticalHeader()->width()
                                                      : g->columnWidth(c - g->FixedCols());
            int widest = 0;
            for (int r = 0; r < g->RowCount(); ++r) {
                // Fixed rows are drawn by the horizontal header, which may use another font, so
                // each text is measured with the font it is shown in.
                const QFontMetrics metrics =
                    r < g->FixedRows() ? g->horizontalHeader()->fontMetrics() : g->fontMetrics();
                widest = std::max(widest, metrics.horizontalAdvance(g->Cells(c, r)));
            }
            QVERIFY2(shownWidth > widest, qPrintable(QStringLiteral("%1 column %2").arg(name).arg(c)));
            // With a set width of 60, a widest text of 45 px must leave the column at 60, while
            // one of 55 px needs 65 with the margin and may widen it.
            if (widest + 10 <= g->ColWidths(c)) QCOMPARE(shownWidth, g->ColWidths(c));
        }
    }
    // The third member earned nothing: a column of zeros keeps its 60 px.
    QCOMPARE(grid(view, "Strgrd_Income")->columnWidth(2), 60);
    // The first member's sums do not fit into 60 px, so this column must have grown.
    QVERIFY(grid(view, "Strgrd_Income")->columnWidth(0) > 60);
}

void TstHomepage::screenshot() {
    // Skipped unless the variable is set, so a normal run writes no picture.
    const QString target = qEnvironmentVariable("KESTRAVA_DASHBOARD_SHOT");
    if (target.isEmpty()) QSKIP("set KESTRAVA_DASHBOARD_SHOT to a file name to render the dashboard");
    TestDatabase db;
    fillTrickyLedger(db);
    db.openDataModule();
    THomepageFm* view = openDashboard(QDate(2026, 12, 13));
    view->resize(760, 544);
    view->show();
    // Keeps events running, so that the page is laid out and painted before it is grabbed.
    QTest::qWait(400);
    QVERIFY(view->panChild()->grab().save(target));
}

// The class with Q_OBJECT is declared in a .cpp file, so its meta-object code has to be included
// here, after the declaration.
QTEST_MAIN(TstHomepage)
#include "tst_homepage.moc"
