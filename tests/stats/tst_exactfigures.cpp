// Every figure the home page and the per-day table show is the exact decimal sum of the
// amounts, checked against the same sums taken in whole numbers of 1/10000, on a generated
// ledger of six- and seven-figure amounts beside small ones, positive and negative.
#include "data/ledger/frmdata.h"
#include "data/ledger/ledgerstats.h"
#include "data/engine/numbers.h"
#include "editors/frmPayout.h"
#include "kit/spinedit.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/decimalsums.h"
#include "support/ledgersession.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <map>
#include <random>

namespace {

// Amounts in units of 1/10000: sums stay within 15 significant digits, so each shown cell is
// its exact sum and the totals added from the cells are exact too.
using Units = qint64;

QString shownUnits(Units units) {
    const bool negative = units < 0;
    const QByteArray digits = QByteArray::number(negative ? -units : units);
    return FloatToStr(std::strtod(((negative ? "-" : "") + digits + "e-4").constData(), nullptr));
}

double amountOf(Units units) { return std::strtod((QByteArray::number(units) + "e-4").constData(), nullptr); }

const QStringList kMembers = {"张三", "李四"};
const QStringList kItems = {"餐饮", "房租"};
const QStringList kAccounts = {"工行-1", "建行-2"};

struct Expected {
    std::map<std::pair<int, int>, Units> income;  // (member, month) in 2026
    std::map<std::pair<int, int>, Units> payout;  // (item, month) in 2026
    std::map<std::pair<int, int>, Units> daily;   // (item, day) in 2026-03
    Units yearIncome = 0, yearPayout = 0, allIncome = 0, allPayout = 0;
    std::map<int, Units> balance;
};

Expected fillLedger(TestDatabase& db) {
    for (const QString& m : kMembers) db.addFamily(m);
    for (const QString& i : kItems) db.addPayoutItem(i);
    db.addBankAccount("工行", "1");
    db.addBankAccount("建行", "2");
    std::mt19937_64 random(2026);
    // Seven-figure amounts with up to four decimals, and small ones: 0.07, 0.1, -0.0003 …
    const auto units = [&]() -> Units {
        const Units magnitude = random() % 3 == 0 ? Units(random() % 10000) : Units(random() % 99999999999);
        return random() % 4 == 0 ? -magnitude : magnitude;
    };
    Expected expected;
    // Written in one statement per table: a statement per record would take a commit each.
    QVariantList incomes, payouts, movements;
    for (int i = 0; i < 600; ++i) {
        const int year = random() % 2 ? 2026 : 2025;
        const int month = int(random() % 12) + 1;
        const int day = int(random() % 28) + 1;
        const QString date = QDate(year, month, day).toString("yyyy-MM-dd");
        const int who = int(random() % 2);
        const Units in = units();
        incomes << date << kMembers.at(who) << amountOf(in);
        expected.allIncome += in;
        if (year == 2026) {
            expected.yearIncome += in;
            expected.income[{who, month}] += in;
        }
        const Units out = units();
        payouts << date << kItems.at(who) << amountOf(out);
        expected.allPayout += out;
        if (year == 2026) {
            expected.yearPayout += out;
            expected.payout[{who, month}] += out;
            if (month == 3) expected.daily[{who, day}] += out;
        }
        const Units moved = units();
        const bool deposit = random() % 2;
        movements << date << kAccounts.at(who) << (deposit ? "存入" : "取出") << amountOf(moved);
        expected.balance[who] += deposit ? moved : -moved;
    }
    const auto rows = [](const QString& row, int count) { return QStringList(count, row).join(','); };
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES " + rows("(?, ?, '工资', ?)", 600), incomes);
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES " + rows("(?, '张三', ?, ?)", 600), payouts);
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES " + rows("(?, '张三', ?, ?, ?)", 600),
            movements);
    return expected;
}

// A month matrix or the per-day table against its expected cells: names across, periods
// down, a 共计 row and column.
void compareMatrix(TStringGrid* grid, const std::map<std::pair<int, int>, Units>& cells, int names, int periods) {
    QCOMPARE(grid->ColCount(), names + 2);
    QCOMPARE(grid->RowCount(), periods + 2);
    Units grand = 0;
    std::map<int, Units> periodTotals;
    for (int c = 1; c <= names; ++c) {
        Units column = 0;
        for (int r = 1; r <= periods; ++r) {
            const auto found = cells.find({c - 1, r});
            const Units cell = found == cells.end() ? 0 : found->second;
            QCOMPARE(grid->Cells(c, r), shownUnits(cell));
            column += cell;
            periodTotals[r] += cell;
        }
        QCOMPARE(grid->Cells(c, periods + 1), shownUnits(column));
        grand += column;
    }
    for (int r = 1; r <= periods; ++r) QCOMPARE(grid->Cells(names + 1, r), shownUnits(periodTotals[r]));
    QCOMPARE(grid->Cells(names + 1, periods + 1), shownUnits(grand));
}

}  // namespace

class TstExactFigures : public QObject {
    Q_OBJECT

private slots:
    void homePage();
    void homePageOfLargeAmounts_data();
    void homePageOfLargeAmounts();
    void dailyTable();
    void yearBookGivesEachYearsPass_data();
    void yearBookGivesEachYearsPass();
};

void TstExactFigures::homePage() {
    ScriptedDialogs dialogs;
    TestDatabase db;
    const Expected expected = fillLedger(db);
    db.openDataModule();
    THomepageFm view;
    THomepageFm::Today = [] { return QDate(2026, 12, 14); };
    view.FirstRun();
    QCOMPARE(dialogs.count(), 0);
    compareMatrix(view.findChild<TStringGrid*>("Strgrd_Income"), expected.income, 2, 12);
    compareMatrix(view.findChild<TStringGrid*>("Strgrd_Payout"), expected.payout, 2, 12);

    TStringGrid* summary = view.findChild<TStringGrid*>("StrGrd_stat");
    QCOMPARE(summary->Cells(1, 1), shownUnits(expected.yearIncome));
    QCOMPARE(summary->Cells(1, 2), shownUnits(expected.yearPayout));
    QCOMPARE(summary->Cells(1, 3), shownUnits(expected.yearIncome - expected.yearPayout));
    QCOMPARE(summary->Cells(1, 5), shownUnits(expected.allIncome));
    QCOMPARE(summary->Cells(1, 6), shownUnits(expected.allPayout));
    QCOMPARE(summary->Cells(1, 7), shownUnits(expected.allIncome - expected.allPayout));

    TStringGrid* bank = view.findChild<TStringGrid*>("Strgrd_Bank");
    QCOMPARE(bank->Cells(1, 1), shownUnits(expected.balance.at(0)));
    QCOMPARE(bank->Cells(1, 2), shownUnits(expected.balance.at(1)));
    QCOMPARE(bank->Cells(1, 3), shownUnits(expected.balance.at(0) + expected.balance.at(1)));
}

// Thousands of amounts near the largest the ledger stores: every figure of the summary and the
// bank table against the decimal sums of the amounts (a balance and the 总余额 against the
// decimal difference of the figures shown for their parts, as the page reckons them).
void TstExactFigures::homePageOfLargeAmounts_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("fixedAmount");  // 0: random amounts near 1e15 of both signs
    QTest::newRow("9,400 incomes of 991234567890123.4") << 9400 << 991234567890123.4;
    QTest::newRow("3,000 near 1e15 of both signs") << 3000 << 0.0;
}

void TstExactFigures::homePageOfLargeAmounts() {
    QFETCH(int, count);
    QFETCH(double, fixedAmount);
    ScriptedDialogs dialogs;
    TestDatabase db;
    for (const QString& m : kMembers) db.addFamily(m);
    db.addBankAccount("工行", "1");
    db.addBankAccount("建行", "2");
    std::mt19937_64 random(count);
    const auto amount = [&] {
        if (fixedAmount != 0) return fixedAmount;
        // 9e14 to just below 1e15, in cents.
        const qint64 cents = 90000000000000000 + qint64(random() % 9999999999999999);
        const double magnitude = std::strtod((QByteArray::number(cents) + "e-2").constData(), nullptr);
        return random() % 3 == 0 ? -magnitude : magnitude;
    };
    TDecimalSum yearIncome, yearPayout, allIncome, allPayout;
    std::map<int, TDecimalSum> deposits, withdrawals;
    QVariantList incomes, payouts, movements;
    // Written a slice of rows per statement, within the engine's limit of bound values.
    const auto write = [&db](const QString& head, const QString& row, int columns, QVariantList& values) {
        for (qsizetype at = 0; at < values.size(); at += 2000 * columns) {
            const QVariantList slice = values.mid(at, 2000 * columns);
            db.exec(head + QStringList(int(slice.size() / columns), row).join(','), slice);
        }
    };
    for (int i = 0; i < count; ++i) {
        const bool thisYear = i % 5 != 0;
        const QString date = QDate(thisYear ? 2026 : 2025, int(i % 12) + 1, 10).toString("yyyy-MM-dd");
        const double in = amount();
        incomes << date << kMembers.at(i % 2) << in;
        allIncome.add(in);
        if (thisYear) yearIncome.add(in);
        if (fixedAmount != 0) continue;  // the incomes alone
        const double out = amount(), moved = amount();
        payouts << date << kItems.at(i % 2) << out;
        allPayout.add(out);
        if (thisYear) yearPayout.add(out);
        const bool deposit = random() % 2;
        movements << date << kAccounts.at(i % 2) << (deposit ? "存入" : "取出") << moved;
        (deposit ? deposits : withdrawals)[i % 2].add(moved);
    }
    write("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ", "(?, ?, '工资', ?)", 3, incomes);
    write("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES ", "(?, '张三', ?, ?)", 3, payouts);
    write("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES ", "(?, '张三', ?, ?, ?)", 4, movements);
    db.openDataModule();
    THomepageFm view;
    THomepageFm::Today = [] { return QDate(2026, 12, 14); };
    view.FirstRun();
    QCOMPARE(dialogs.count(), 0);

    // The difference of two figures as shown, taken exactly.
    const auto differenceShown = [](const TDecimalSum& plus, const TDecimalSum& minus) {
        TDecimalSum difference;
        difference.add(plus.shownValue());
        difference.subtract(minus.shownValue());
        return difference;
    };
    TStringGrid* summary = view.findChild<TStringGrid*>("StrGrd_stat");
    QCOMPARE(summary->Cells(1, 1), yearIncome.shown());
    QCOMPARE(summary->Cells(1, 2), yearPayout.shown());
    QCOMPARE(summary->Cells(1, 3), differenceShown(yearIncome, yearPayout).shown());
    QCOMPARE(summary->Cells(1, 5), allIncome.shown());
    QCOMPARE(summary->Cells(1, 6), allPayout.shown());
    QCOMPARE(summary->Cells(1, 7), differenceShown(allIncome, allPayout).shown());

    if (movements.isEmpty()) return;
    TStringGrid* bank = view.findChild<TStringGrid*>("Strgrd_Bank");
    TDecimalSum allAccounts;
    for (int account = 0; account < 2; ++account) {
        const TDecimalSum balance = differenceShown(deposits[account], withdrawals[account]);
        QCOMPARE(bank->Cells(1, account + 1), balance.shown());
        allAccounts.add(balance.shownValue());
    }
    QCOMPARE(bank->Cells(1, 3), allAccounts.shown());
}

void TstExactFigures::dailyTable() {
    TestDatabase db;
    const Expected expected = fillLedger(db);
    LedgerSession session(db, LedgerSession::Editor::Payout);
    static_cast<TSpinEdit*>(session.control("SpEdit_Year_lst"))->setText("2026");
    static_cast<QComboBox*>(session.control("CmbBx_Month_lst"))->setCurrentText("03");
    session.button("Btn_Display")->click();
    QCOMPARE(session.dialogs.count(), 0);
    compareMatrix(static_cast<TStringGrid*>(session.control("StrGrd_PayoutDispaly")), expected.daily, 2, 31);
}

// What the home page keeps for every year, read in one pass, and what it reads from the
// kept totals of the groups, against one pass per year: the same exact sums, cell for cell,
// whatever the amounts' form and with records of no date, no listed name or no amount; a name
// listed twice gets the same column twice. Where the groups cannot tell the sums exactly
// (amounts beyond four decimals or too large to add as scaled integers, an empty kind that
// the groups would not tell from a missing one), they give nothing and the passes read.
void TstExactFigures::yearBookGivesEachYearsPass_data() {
    QTest::addColumn<QVariantList>("records");  // date, person, amount, in turns
    QTest::addColumn<int>("generated");           // records made besides, over both years
    QTest::addColumn<bool>("fromGroups");         // the kept totals tell the figures
    const QVariant none;
    QTest::newRow("ordinary amounts") << QVariantList{"2024-01-05", "张三", 12.5,   "2024-12-31", "李四", 0.07,
                                                      "2025-03-01", "张三", -3.25,  "2024-01-20", "王五", 100.0,
                                                      "2024-01-05", "张三", 0.1} << 0 << true;
    // The book reads the ledger a slice of records at a time. The generated amounts are sums
    // of doubles, many of them a little off their four decimals.
    QTest::newRow("records of several slices") << QVariantList{"2024-01-05", "张三", 0.07} << 45001 << false;
    QTest::newRow("amounts beyond four decimals")
        << QVariantList{"2024-02-01", "张三", 0.00001, "2024-02-02", "张三", 123.456789, "2025-02-01", "李四", 1e-9,
                        "2024-02-03", "李四", 0.1,     "2024-02-03", "王五", 2.5e-7} << 0 << false;
    QTest::newRow("large and cancelling") << QVariantList{"2024-07-07", "张三", 999999999999.99, "2024-07-08", "张三", 0.01,
                                                          "2024-07-09", "张三", -999999999999.99, "2025-07-09", "李四", 1e14}
                                          << 0 << false;
    QTest::newRow("no date, name or amount") << QVariantList{none, "张三", 5.0,        "2024-05-05", none, 7.0,
                                                             "2024-05-06", "张三", none, "2024-05-06", "张三", 1.5,
                                                             "2024-05-07", "", 2.25} << 0 << true;
    QTest::newRow("empty kind") << QVariantList{"2024-05-07", "张三", 2.25} << 0 << false;
}

void TstExactFigures::yearBookGivesEachYearsPass() {
    QFETCH(QVariantList, records);
    QFETCH(int, generated);
    QFETCH(bool, fromGroups);
    TestDatabase db;
    // The same records in each ledger: a payout's item and a movement's account are the person,
    // the movements alternate between deposits and withdrawals.
    const bool emptyKind = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("empty kind");
    for (qsizetype at = 0; at + 2 < records.size(); at += 3) {
        const QVariantList values{records.at(at), records.at(at + 1), records.at(at + 2)};
        db.exec(QStringLiteral("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES (?, ?, '工资', ?)"), values);
        db.exec(QStringLiteral("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES (?, '张三', ?, ?)"), values);
        const QString kind = emptyKind ? QString("") : at % 2 ? QString("存入") : QString("取出");
        db.exec(QStringLiteral("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES (?, '张三', ?, ?, ?)"),
                {values.at(0), values.at(1), kind, values.at(2)});
    }
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO income (riqi, renyuan, xiangmu, jine) "
                           "SELECT date('2024-01-01', '+' || (i % 700) || ' days'), "
                           "CASE i % 3 WHEN 0 THEN '张三' WHEN 1 THEN '李四' ELSE '王五' END, '工资', "
                           "(i * 37 % 100000) / 100.0 + 0.07 FROM n"),
            {generated});
    TdataFm* dm = db.openDataModule();
    const QStringList names = {"张三", "李四", "张三"};
    const auto book = LedgerStats::bookLedger(dm->Connect_Data, LedgerStats::Ledger::Income, names);
    QVERIFY(book);
    const auto compareScan = [](const LedgerStats::LedgerScan& kept, const LedgerStats::LedgerScan& pass) {
        QCOMPARE(kept.totals.year.value(), pass.totals.year.value());
        QCOMPARE(kept.totals.all.value(), pass.totals.all.value());
        QCOMPARE(kept.columns.size(), pass.columns.size());
        for (size_t name = 0; name < pass.columns.size(); ++name)
            for (int month = 0; month < 12; ++month)
                QCOMPARE(kept.columns[name][size_t(month)].value(), pass.columns[name][size_t(month)].value());
    };
    for (const QString& year : {QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("1999")}) {
        const LedgerStats::LedgerScan pass = LedgerStats::scanLedger(dm->Connect_Data, LedgerStats::Ledger::Income, names, year);
        const std::optional<LedgerStats::LedgerScan> kept = book->scanOf(year);
        QVERIFY(kept);
        compareScan(*kept, pass);
        if (QTest::currentTestFailed()) return;

        const std::optional<LedgerStats::YearFigures> grouped =
            LedgerStats::yearFiguresFromTotals(dm->Connect_Data, names, names, names, year);
        QCOMPARE(grouped.has_value(), fromGroups);
        if (!grouped) continue;
        compareScan(grouped->income, pass);
        compareScan(grouped->payout,
                    LedgerStats::scanLedger(dm->Connect_Data, LedgerStats::Ledger::Payout, names, year));
        if (QTest::currentTestFailed()) return;
        const std::vector<LedgerStats::AccountSums> accounts = LedgerStats::sumsByAccount(dm->Connect_Data, names);
        QCOMPARE(grouped->accounts.size(), accounts.size());
        for (size_t k = 0; k < accounts.size(); ++k) {
            QCOMPARE(grouped->accounts[k].deposits.value(), accounts[k].deposits.value());
            QCOMPARE(grouped->accounts[k].others.value(), accounts[k].others.value());
        }
    }
    // A year written otherwise than in four digits is the passes' to read.
    QVERIFY(!LedgerStats::yearFiguresFromTotals(dm->Connect_Data, names, names, names, "24"));
}

QTEST_MAIN(TstExactFigures)
#include "tst_exactfigures.moc"
