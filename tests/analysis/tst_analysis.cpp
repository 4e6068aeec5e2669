/*
 * Checks the period analysis against sums computed a second way. A generated ledger of three years
 * feeds compare(), whose rows are held against plainSum(), a separate query on its own connection.
 * The window tests activate table cells and click bars and slices, then require the find view that
 * opens to add up to the figure chosen. They read the globals dataFm and FindFm, so a
 * LedgerSession is set up before the analysis window, and FindFm is inspected right after each
 * click.
 */
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <random>

#include "analysis/frmanalysis.h"
#include "app/frmmain.h"
#include "data/analysis/periodsums.h"
#include "data/engine/numbers.h"
#include "data/ledger/exactsum.h"
#include "data/ledger/frmdata.h"
#include "find/frmfind.h"
#include "kit/charts.h"
#include "kit/stringgrid.h"
#include "support/chartclicks.h"
#include "support/ledgersession.h"
#include "support/pdftext.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

using namespace Analysis;

namespace {

// The tests count on these lists: three items give the 3 * 3 bars opened in
// chartsOpenTheirRecords(), two members the 1 + 2 + 1 rows in window().
const QStringList kMembers{"张三", "李四"};
const QStringList kItems{"餐饮", "交通", "房租"};

// Three years of records with six-figure amounts and cents such as 0.07, some with no item.
void generatedLedger(TestDatabase& db) {
    for (const QString& member : kMembers) db.addFamily(member);
    for (const QString& item : kItems) db.addPayoutItem(item);
    // The fixed seed repeats the same ledger on each run, which the count of bars opened relies
    // on.
    std::mt19937 random(5);
    const QList<double> amounts{0.07, 0.1, 0.2, 123456.78, 654321.09, 0.01, 1999.99};
    for (const char* table : {"payout", "income"}) {
        QStringList rows;
        QVariantList values;
        for (int i = 0; i < 600; ++i) {
            // Offsets of 0 to 1094 days from the start of 2024, a leap year, reach 2026-12-30, so
            // 2025 has records on both sides.
            const QDate date = QDate(2024, 1, 1).addDays(random() % (3 * 365));
            // Every 43rd record, 14 of the 600 in each table, has a null item.
            const QString item = i % 43 == 0 ? QString() : kItems[random() % kItems.size()];
            rows << "(?, ?, ?, ?)";
            values << date.toString(Qt::ISODate) << kMembers[random() % kMembers.size()] << item
                   << amounts[random() % amounts.size()] + double(random() % 1000) / 100;
        }
        db.exec(QStringLiteral("INSERT INTO %1 (riqi, renyuan, xiangmu, jine) VALUES ")
                        .arg(QLatin1String(table)) +
                    rows.join(", "),
                values);
    }
}

// The oracle: one plain pass over the records of a period ('' name: every record).
double plainSum(const TestDatabase& db, Breakdown breakdown, const Period& period,
                const QString& name) {
    const bool payouts = breakdown == Breakdown::PayoutItems;
    TExactSum sum;
    {
        // The handle and the query must be destroyed before removeDatabase(), hence the inner
        // block; the sum is declared outside to outlive it.
        QSqlDatabase handle = QSqlDatabase::addDatabase("QSQLITE", "oracle");
        handle.setDatabaseName(db.path());
        handle.open();
        QSqlQuery query(handle);
        query.prepare(
            QStringLiteral(
                "SELECT jine FROM %1 WHERE riqi BETWEEN ? AND ? AND (? OR ifnull(%2, '') = ?)")
                .arg(payouts ? "payout" : "income", payouts ? "xiangmu" : "renyuan"));
        // ISO date texts sort as dates do, so BETWEEN takes in both end days.
        query.addBindValue(period.firstMonth.toString(Qt::ISODate));
        query.addBindValue(period.lastDay().toString(Qt::ISODate));
        // A null name takes every record of the period; an empty but non-null one takes only the
        // records whose item or person is null or empty.
        query.addBindValue(name.isNull());
        query.addBindValue(name.isNull() ? QString("") : name);
        query.exec();
        while (query.next()) sum.add(query.value(0).toDouble());
    }
    QSqlDatabase::removeDatabase("oracle");
    return sum.value();
}

// Whether a bar stands a few pixels above the axis, to be aimed at: a hundredth of the tallest.
bool tallEnough(const Charts::Bars& bars, double value) {
    // With a tallest bar of 500000, a value must exceed 5000. In a chart of zeros no bar
    // qualifies, as the comparison is strict.
    double tallest = 0;
    for (const Charts::Series& series : bars.series)
        for (double v : series.values) tallest = std::max(tallest, v);
    return value > tallest / 100;
}

// What the find view lists: its ledger's exact sum, the item or person, the date range.
QString listedSum() {
    // Needs an open find view whose criteria name a ledger. The result is text, to be compared
    // with a figure put through the same FloatToStr().
    const TFindCriteria shown = FindFm->criteria();
    return FloatToStr(TFinder(TScanSource(dataFm->Connect_Data)).totals(shown).sum(*shown.ledger));
}

}  // namespace

class TstAnalysis : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after each test function and each data row, even when a failed check has
    // returned early.
    void cleanup() { closeMainWindowAndViews(); }

    // Each name's sum in the period, the one before and a year earlier, and the total, equal a
    // plain pass over the records of each period.
    void comparisonAgainstAPlainPass_data() {
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("months");
        QTest::newRow("a month") << int(Breakdown::PayoutItems) << QDate(2025, 3, 1) << 1;
        QTest::newRow("January: the month before is December")
            << int(Breakdown::PayoutItems) << QDate(2026, 1, 1) << 1;
        QTest::newRow("a quarter") << int(Breakdown::PayoutItems) << QDate(2025, 10, 1) << 3;
        QTest::newRow("a year") << int(Breakdown::PayoutItems) << QDate(2025, 1, 1) << 12;
        QTest::newRow("months across a year's end")
            << int(Breakdown::PayoutItems) << QDate(2025, 11, 1) << 4;
        QTest::newRow("incomes by person")
            << int(Breakdown::IncomePersons) << QDate(2025, 4, 1) << 3;
        // Both earlier periods end before 2024 begins, so their sums must come out as 0.
        QTest::newRow("before the first record")
            << int(Breakdown::PayoutItems) << QDate(2024, 1, 1) << 2;
    }
    void comparisonAgainstAPlainPass() {
        QFETCH(int, breakdown);
        QFETCH(QDate, first);
        QFETCH(int, months);
        TestDatabase db;
        generatedLedger(db);
        TdataFm* dm = db.openDataModule();
        const Period period{first, months};
        const Breakdown by = Breakdown(breakdown);
        const Comparison comparison = compare(dm->Connect_Data, by, period);
        QVERIFY(!comparison.rows.isEmpty());
        // The largest sum of the period comes first; equal sums may stand in either order.
        for (int i = 1; i < comparison.rows.size(); ++i)
            QVERIFY(comparison.rows[i - 1].now >= comparison.rows[i].now);
        for (const Row& row : comparison.rows) {
            // The row of records without an item needs an empty, non-null name: with a null one
            // plainSum() would add up the whole period.
            QCOMPARE(row.now, plainSum(db, by, period, row.name));
            QCOMPARE(row.before, plainSum(db, by, period.before(), row.name));
            QCOMPARE(row.yearEarlier, plainSum(db, by, period.yearEarlier(), row.name));
        }
        QCOMPARE(comparison.total.now, plainSum(db, by, period, QString()));
        QCOMPARE(comparison.total.before, plainSum(db, by, period.before(), QString()));
        QCOMPARE(comparison.total.yearEarlier, plainSum(db, by, period.yearEarlier(), QString()));
    }

    void percentsAndTrend() {
        // (250 - 200) / 200 is 25 percent; (200 - 300) / 300 is -33.33..., expected to one
        // decimal. A base of 0 gives no percentage.
        QCOMPARE(percentChange(200, 250), std::optional<double>(25));
        QCOMPARE(percentChange(300, 200), std::optional<double>(-33.3));
        QCOMPARE(percentChange(0, 10), std::nullopt);
        TestDatabase db;
        db.addPayout("2025-01-05", "张三", "餐饮", 0.07);
        db.addPayout("2025-01-25", "张三", "餐饮", 0.1);
        db.addPayout("2025-03-05", "张三", "餐饮", 123456.78);
        TdataFm* dm = db.openDataModule();
        // The end month is included, so January to April makes four values. January adds 0.07 and
        // 0.1; months without records stay in the list as 0.
        QCOMPARE(trend(dm->Connect_Data, Breakdown::PayoutItems, "餐饮", QDate(2025, 1, 1),
                       QDate(2025, 4, 1)),
                 (QList<double>{0.17, 0, 123456.78, 0}));
    }

    // The window: the table of a quarter, its shares and changes; a sum opens its records in the
    // find view, their total the sum; printed and saved as CSV.
    void window() {
        TestDatabase db;
        generatedLedger(db);
        LedgerSession session(db, LedgerSession::Editor::Income);
        ScriptedDialogs dialogs;
        TAnalysisFm analysis(dataFm->Connect_Data, QDate(2025, 11, 20));
        analysis.findChild<QComboBox*>("Cmb_PeriodKind")->setCurrentIndex(1);  // 季度
        analysis.periodKindChanged();
        // 20 November falls in the quarter that starts on 1 October; the period does not start at
        // the given day.
        QCOMPARE(analysis.period().firstMonth, QDate(2025, 10, 1));
        QCOMPARE(analysis.period().months, 3);
        const QList<QStringList>& rows = analysis.rows();
        QCOMPARE(rows.first(), (QStringList{"项目", "本期", "占比", "上期", "比上期", "变化",
                                            "去年同期", "比去年同期", "变化"}));
        QCOMPARE(rows.last().first(), QString("合计"));
        QCOMPARE(rows.last().at(2), QString("100%"));
        auto* grid = analysis.findChild<TStringGrid*>("Grd_Analysis");
        const TFinder finder{TScanSource(dataFm->Connect_Data)};
        for (int row = 1; row < grid->RowCount(); ++row) {
            // The columns that hold sums: this period, the one before and a year earlier.
            for (int col : {1, 3, 6}) {
                // Cleared first, so that a find view from the previous cell cannot pass for one
                // opened by this activation.
                FindFm = nullptr;
                // Grid coordinates count the fixed headings and model coordinates do not, hence
                // the subtraction.
                emit grid->activated(
                    grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols()));
                if (grid->Cells(0, row) == "（未填）") {
                    QVERIFY(!FindFm);
                    continue;
                }
                QVERIFY(FindFm);
                QCOMPARE(FloatToStr(finder.totals(FindFm->criteria()).sum(TLedgerKind::Payout)),
                         grid->Cells(col, row));
            }
        }
        // Incomes by person, a year.
        analysis.findChild<QComboBox*>("Cmb_AnalysisKind")->setCurrentIndex(1);
        analysis.findChild<QComboBox*>("Cmb_PeriodKind")->setCurrentIndex(2);
        analysis.periodKindChanged();
        QCOMPARE(analysis.rows().first().first(), QString("人员"));
        // The heading, a row for each of the two members, and the total. There is no unnamed row,
        // as every generated income has a person.
        QCOMPARE(analysis.rows().size(), 1 + 2 + 1);
        QTemporaryDir dir;
        dialogs.saveFileAnswer(dir.filePath("analysis.pdf"));
        analysis.findChild<QAction*>("Act_AnalysisPdf")->trigger();
        QVERIFY(pdfText(dir.filePath("analysis.pdf")).contains("收支分析"));
        dialogs.saveFileAnswer(dir.filePath("analysis.csv"));
        analysis.Btn_AnalysisCsvClick();
        QVERIFY(QFile::exists(dir.filePath("analysis.csv")));
    }

    // A click on each bar of the three periods, each slice of the ring and each bar of the trend
    // opens the records of its name and period, whose sum is the bar's (slice's) value.
    void chartsOpenTheirRecords() {
        TestDatabase db;
        generatedLedger(db);
        LedgerSession session(db, LedgerSession::Editor::Income);
        TAnalysisFm analysis(dataFm->Connect_Data, QDate(2025, 11, 20));
        analysis.findChild<QComboBox*>("Cmb_PeriodKind")->setCurrentIndex(1);  // 季度: 2025-10 to 12
        analysis.periodKindChanged();
        analysis.resize(1200, 800);
        analysis.show();
        // The click positions come from the chart as laid out, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&analysis));
        auto* tabs = analysis.findChild<QTabWidget*>("Tab_Analysis");
        tabs->setCurrentIndex(1);
        auto* chart = analysis.findChild<TChartView*>("Chart_Analysis");
        const Charts::Bars bars = chart->shownBars();
        QCOMPARE(bars.series.size(), 3);
        // In the order of the chart's series: this quarter, the one before, the same quarter a
        // year earlier.
        const QDate firstDays[] = {QDate(2025, 10, 1), QDate(2025, 7, 1), QDate(2024, 10, 1)};
        int opened = 0;
        for (int series = 0; series < 3; ++series) {
            for (int category = 0; category < bars.categories.size(); ++category) {
                if (!tallEnough(bars, bars.series[series].values[category])) continue;
                const bool opens = clickOpensRecords(chart, chart->barPosition(series, category));
                QCOMPARE(opens, bars.categories[category] != "（未填）");
                if (!opens) continue;
                ++opened;
                QCOMPARE(FindFm->criteria().item, bars.categories[category]);
                QCOMPARE(FindFm->criteria().from, firstDays[series]);
                QCOMPARE(FindFm->criteria().to, firstDays[series].addMonths(3).addDays(-1));
                QCOMPARE(listedSum(), FloatToStr(bars.series[series].values[category]));
            }
        }
        // Each of the three items must have opened in each period; without this count the loop
        // could skip every bar as too low and still pass.
        QCOMPARE(opened, 3 * 3);
        analysis.findChild<QComboBox*>("Cmb_ChartKind")->setCurrentIndex(1);  // 饼图
        analysis.showChart();
        const Charts::Shares shares = chart->shownShares();
        // The ring shows this quarter alone, so firstDays[0] holds for every slice, and no slice
        // is skipped for its size.
        for (int slice = 0; slice < shares.labels.size(); ++slice) {
            const bool opens = clickOpensRecords(chart, chart->slicePosition(slice));
            QCOMPARE(opens, shares.labels[slice] != "（未填）");
            if (!opens) continue;
            QCOMPARE(FindFm->criteria().item, shares.labels[slice]);
            QCOMPARE(FindFm->criteria().from, firstDays[0]);
            QCOMPARE(listedSum(), FloatToStr(shares.values[slice]));
        }
        // The trend of an item: a year per series, a month per bar.
        tabs->setCurrentIndex(2);
        auto* trend = analysis.findChild<TChartView*>("Chart_Trend");
        const Charts::Bars months = trend->shownBars();
        const QString name = analysis.findChild<QComboBox*>("Cmb_TrendName")->currentText();
        int trendOpened = 0;
        for (int series = 0; series < months.series.size(); ++series) {
            for (int month = 0; month < 12; ++month) {
                if (!tallEnough(months, months.series[series].values[month])) continue;
                QVERIFY(clickOpensRecords(trend, trend->barPosition(series, month)));
                ++trendOpened;
                QCOMPARE(FindFm->criteria().item, name);
                // Series 0 is 2021 and series 4 is 2025; month 0 is January. Years before 2024
                // have no records, so tallEnough() skips their bars.
                QCOMPARE(FindFm->criteria().from, QDate(2021 + series, month + 1, 1));
                QCOMPARE(listedSum(), FloatToStr(months.series[series].values[month]));
            }
        }
        QVERIFY(trendOpened >= 12);  // of 2024 and 2025, the months with a bar to aim at
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source, not in a header.
QTEST_MAIN(TstAnalysis)
#include "tst_analysis.moc"
