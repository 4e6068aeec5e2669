/*
 * Reads the period and the breakdown from the controls, has the sums compared over three periods,
 * and shows the result as a table, a chart and a trend. Nearly every change of a control ends in
 * fill(), which stores comparison_ and builds rows_ from it; the chart, the printout and the CSV
 * export then work from these two without asking the ledger again, while the trend runs its own
 * query. Clicks go the other way: a position in the table or chart is turned back into a name of
 * comparison_ and a period, and the records behind it are opened. Positions therefore have to keep
 * the order in which fill() and showChart() laid them out.
 */
#include "analysis/frmanalysis.h"

#include <QPushButton>
#include <cmath>
#include <optional>

#include "common/common.h"
#include "common/drilldown.h"
#include "common/gridexport.h"
#include "common/reportoutput.h"
#include "data/engine/numbers.h"
#include "data/ledger/exactsum.h"
#include "kit/busycursor.h"
#include "kit/charts.h"
#include "kit/gridtexts.h"
#include "kit/guard.h"
#include "kit/printreport.h"
#include "ui_frmanalysis.h"

using namespace Analysis;

namespace {

// The table's columns: the name, this period and its share, then the period before and the
// one a year earlier, each with the difference from it and the change in percent.
enum Column {
    // The order has to match the texts of rowTexts() and the headings in fill();
    // Grd_AnalysisActivated() tells by these values which period was clicked.
    NameColumn,
    NowColumn,
    ShareColumn,
    BeforeColumn,
    BeforeDiffColumn,
    BeforePctColumn,
    YearColumn,
    YearDiffColumn,
    YearPctColumn
};
constexpr int kTrendYears = 5;

// No percentage is shown as a dash, so it cannot be mistaken for a change of 0%.
QString percentText(std::optional<double> percent) {
    return percent ? FloatToStr(*percent) + QLatin1Char('%') : QStringLiteral("—");
}

QStringList rowTexts(const QString& name, const Row& row, double total) {
    // The share is rounded to a tenth of a percent: 1 of 3 gives 333.3, rounded to 333, shown as
    // 33.3%. A total of zero has no shares, which also avoids dividing by it.
    const auto share =
        total != 0 ? std::optional<double>(std::round(row.now / total * 1000) / 10) : std::nullopt;
    return {name,
            FloatToStr(row.now),
            share ? FloatToStr(*share) + QLatin1Char('%') : QStringLiteral("—"),
            FloatToStr(row.before),
            FloatToStr(ExactDifference(row.now, row.before)),
            percentText(percentChange(row.before, row.now)),
            FloatToStr(row.yearEarlier),
            FloatToStr(ExactDifference(row.now, row.yearEarlier)),
            percentText(percentChange(row.yearEarlier, row.now))};
}

}  // namespace

TAnalysisFm::TAnalysisFm(TConnection* connection, QDate today, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TAnalysisFm>()),
      connection_(connection),
      today_(today) {
    ui->setupUi(this);
    ui->Grd_Analysis->setDefaultColWidth(70);
    ui->Grd_Analysis->setDefaultRowHeight(18);
    ui->Grd_Analysis->setEditing(false);
    ui->Grd_Analysis->setColSizing(true);
    AttachCsvExport(ui->Grd_Analysis);
    // The order matters: the choices are set before any handler is connected, and
    // periodKindChanged() then builds the list of months and does the first fill().
    createChoices();
    connectHandlers();
    periodKindChanged();
}

// Defined here because unique_ptr can delete the Ui class only where its full definition is known;
// the header merely declares it.
TAnalysisFm::~TAnalysisFm() = default;

void TAnalysisFm::createChoices() {
    // The two date fields are not blocked, so setting them stays silent only because this runs
    // before connectHandlers().
    const QSignalBlocker kind(ui->Cmb_AnalysisKind), period(ui->Cmb_PeriodKind),
        year(ui->Spn_AnalysisYear), chart(ui->Cmb_ChartKind);
    // Positions carry meaning here: breakdown() takes index 1 as incomes, PeriodKind is cast
    // straight from the index of the period list, and showChart() takes index 1 as the ring. New
    // or moved entries need the same change there.
    ui->Cmb_AnalysisKind->addItems({tr("支出（按项目）"), tr("收入（按人员）")});
    ui->Cmb_PeriodKind->addItems({tr("月"), tr("季度"), tr("年"), tr("自定义")});
    ui->Spn_AnalysisYear->setValue(today_.year());
    ui->Cmb_ChartKind->addItems({tr("柱状图"), tr("饼图")});
    // Months and quarters take turns in it: as wide as the longer of them.
    ui->Cmb_PeriodPart->setMinimumContentsLength(
        std::max(tr("第%1季度").arg(4).size(), tr("%1月").arg(12).size()) + 1);
    // The range starts out as three months: on 4 May 2026 it runs from March to May.
    const QDate thisMonth(today_.year(), today_.month(), 1);
    ui->Dte_AnalysisFrom->setDate(thisMonth.addMonths(-2));
    ui->Dte_AnalysisTo->setDate(thisMonth);
    AttachPrintMenu(ui->Btn_AnalysisPrint, QStringLiteral("Analysis"),
                    [this] { return printedReport(); });
}

void TAnalysisFm::connectHandlers() {
    // For the lists, activated comes only from the user's choice, so refilling them in code does
    // not come back here. The year's valueChanged and the dates' dateChanged fire for changes made
    // in code too.
    const auto refill = guarded([this] { fill(); });
    connect(ui->Cmb_AnalysisKind, &QComboBox::activated, this, refill);
    connect(ui->Cmb_PeriodKind, &QComboBox::activated, this,
            guarded([this] { periodKindChanged(); }));
    connect(ui->Cmb_PeriodPart, &QComboBox::activated, this, refill);
    connect(ui->Spn_AnalysisYear, &QSpinBox::valueChanged, this, refill);
    connect(ui->Dte_AnalysisFrom, &QDateEdit::dateChanged, this, refill);
    connect(ui->Dte_AnalysisTo, &QDateEdit::dateChanged, this, refill);
    connect(ui->Cmb_ChartKind, &QComboBox::activated, this, guarded([this] { showChart(); }));
    connect(ui->Cmb_TrendName, &QComboBox::activated, this, guarded([this] { showTrend(); }));
    connect(ui->Btn_AnalysisCsv, &QPushButton::clicked, this,
            guarded([this] { Btn_AnalysisCsvClick(); }));
    connect(ui->Btn_AnalysisClose, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->Chart_Analysis, &TChartView::barClicked, this,
            guarded([this](int series, int category) { Chart_AnalysisBarClicked(series, category); }));
    connect(ui->Chart_Analysis, &TChartView::sliceClicked, this,
            guarded([this](int index) { showNameRecords(index, period()); }));
    connect(ui->Chart_Trend, &TChartView::barClicked, this,
            guarded([this](int series, int category) { Chart_TrendBarClicked(series, category); }));
    // Model indexes leave out the fixed rows and columns; adding them gives grid positions, in
    // which row 0 is the heading, as in rows_.
    connect(ui->Grd_Analysis, &QAbstractItemView::activated, this,
            guarded([this](const QModelIndex& index) {
                Grd_AnalysisActivated(index.column() + ui->Grd_Analysis->FixedCols(),
                                      index.row() + ui->Grd_Analysis->FixedRows());
            }));
}

void TAnalysisFm::periodKindChanged() {
    const auto kind = PeriodKind(ui->Cmb_PeriodKind->currentIndex());
    {
        // Changing the kind rebuilds this list and selects today's month or quarter again,
        // whatever year is set.
        const QSignalBlocker quiet(ui->Cmb_PeriodPart);
        ui->Cmb_PeriodPart->clear();
        if (kind == PeriodKind::Month) {
            for (int month = 1; month <= 12; ++month)
                ui->Cmb_PeriodPart->addItem(tr("%1月").arg(month));
            ui->Cmb_PeriodPart->setCurrentIndex(today_.month() - 1);
        } else if (kind == PeriodKind::Quarter) {
            for (int quarter = 1; quarter <= 4; ++quarter)
                ui->Cmb_PeriodPart->addItem(tr("第%1季度").arg(quarter));
            // Whole-number division: May gives (5 - 1) / 3 = 1, the second entry.
            ui->Cmb_PeriodPart->setCurrentIndex((today_.month() - 1) / 3);
        }
    }
    const bool months = kind == PeriodKind::Months;
    ui->Spn_AnalysisYear->setVisible(!months);
    ui->Cmb_PeriodPart->setVisible(kind == PeriodKind::Month || kind == PeriodKind::Quarter);
    for (QWidget* range :
         {static_cast<QWidget*>(ui->Dte_AnalysisFrom), static_cast<QWidget*>(ui->lbl_AnalysisTo),
          static_cast<QWidget*>(ui->Dte_AnalysisTo)})
        range->setVisible(months);
    // Last, because period() reads the list just rebuilt.
    fill();
}

Period TAnalysisFm::period() const {
    const int year = ui->Spn_AnalysisYear->value();
    switch (PeriodKind(ui->Cmb_PeriodKind->currentIndex())) {
        case PeriodKind::Month:
            return {QDate(year, ui->Cmb_PeriodPart->currentIndex() + 1, 1), 1};
        case PeriodKind::Quarter:
            // The index counts from 0: the second quarter is 1 * 3 + 1 = 4, so April and three
            // months.
            return {QDate(year, ui->Cmb_PeriodPart->currentIndex() * 3 + 1, 1), 3};
        case PeriodKind::Year:
            return {QDate(year, 1, 1), 12};
        case PeriodKind::Months:
            break;
    }
    const QDate from = ui->Dte_AnalysisFrom->date(), to = ui->Dte_AnalysisTo->date();
    // Only the year and month of the two dates count; their days are dropped.
    const QDate first(from.year(), from.month(), 1), last(to.year(), to.month(), 1);
    // Both end months are included: November 2025 to February 2026 is 12 + 2 - 11 + 1 = 4. If the
    // end lies before the start, the count falls below 1 and the end month alone is taken.
    const int months = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
    return months >= 1 ? Period{first, months} : Period{last, 1};
}

Breakdown TAnalysisFm::breakdown() const {
    return ui->Cmb_AnalysisKind->currentIndex() == 1 ? Breakdown::IncomePersons
                                                     : Breakdown::PayoutItems;
}

QString TAnalysisFm::periodText(const Period& p) const {
    const QString first =
        tr("%1年%2月").arg(p.firstMonth.year()).arg(TwoDigits(p.firstMonth.month()));
    if (p.months == 1) return first;
    return tr("%1至%2").arg(
        first, tr("%1年%2月").arg(p.lastMonth().year()).arg(TwoDigits(p.lastMonth().month())));
}

void TAnalysisFm::fill() {
    BusyCursor busy;
    const Period shown = period();
    comparison_ = compare(connection_, breakdown(), shown);
    const bool payouts = breakdown() == Breakdown::PayoutItems;
    rows_ = {{payouts ? tr("项目") : tr("人员"), tr("本期"), tr("占比"), tr("上期"), tr("比上期"),
              tr("变化"), tr("去年同期"), tr("比去年同期"), tr("变化")}};
    // The substitute label goes only into the table's text; comparison_ keeps the empty name, by
    // which showNameRecords() recognises such a row.
    for (const Row& row : comparison_.rows)
        rows_ << rowTexts(row.name.isEmpty() ? tr("（未填）") : row.name, row,
                          comparison_.total.now);
    // The total is always the last row, which Grd_AnalysisActivated() relies on. Measured against
    // itself, its share is 100%, or a dash when it is zero.
    rows_ << rowTexts(tr("合计"), comparison_.total, comparison_.total.now);
    SetGridTexts(ui->Grd_Analysis, rows_);
    setWindowTitle(
        tr("收支分析 - %1（上期 %2，去年同期 %3）")
            .arg(periodText(shown), periodText(shown.before()), periodText(shown.yearEarlier())));
    {
        // The name chosen for the trend survives a refill if it still occurs; otherwise findText()
        // gives -1 and the first name is taken. Nameless rows are left out, since the trend is
        // asked for by name.
        const QSignalBlocker quiet(ui->Cmb_TrendName);
        const QString kept = ui->Cmb_TrendName->currentText();
        ui->Cmb_TrendName->clear();
        for (const Row& row : comparison_.rows)
            if (!row.name.isEmpty()) ui->Cmb_TrendName->addItem(row.name);
        ui->Cmb_TrendName->setCurrentIndex(std::max(0, ui->Cmb_TrendName->findText(kept)));
    }
    // Both come after comparison_ and the list of names are renewed, as they read them.
    showChart();
    showTrend();
}

void TAnalysisFm::showChart() {
    if (ui->Cmb_ChartKind->currentIndex() == 1) {
        Charts::Shares shares{tr("%1 本期").arg(periodText(period())), {}, {}};
        // One slice per row in the order of comparison_.rows, so a clicked slice's index can serve
        // as the row's index. The ring shows this period only.
        for (const Row& row : comparison_.rows) {
            shares.labels << (row.name.isEmpty() ? tr("（未填）") : row.name);
            shares.values << row.now;
        }
        ui->Chart_Analysis->showShares(shares);
        return;
    }
    // The three series stand in the order of the periods array in Chart_AnalysisBarClicked().
    Charts::Bars bars{periodText(period()),
                      {},
                      {{tr("本期"), {}, {}}, {tr("上期"), {}, {}}, {tr("去年同期"), {}, {}}}};
    for (const Row& row : comparison_.rows) {
        bars.categories << (row.name.isEmpty() ? tr("（未填）") : row.name);
        bars.series[0].values << row.now;
        bars.series[1].values << row.before;
        bars.series[2].values << row.yearEarlier;
    }
    ui->Chart_Analysis->showBars(bars);
}

void TAnalysisFm::showTrend() {
    const QString name = ui->Cmb_TrendName->currentText();
    // The year in which the period ends is the last one shown: a range from November 2025 to
    // February 2026 gives the years 2022 to 2026.
    const int lastYear = period().lastMonth().year();
    Charts::Bars bars{tr("%1 每月").arg(name), {}, {}};
    for (int month = 1; month <= 12; ++month) bars.categories << tr("%1月").arg(month);
    if (!name.isEmpty()) {
        const QList<double> values =
            trend(connection_, breakdown(), name, QDate(lastYear - kTrendYears + 1, 1, 1),
                  QDate(lastYear, 12, 1));
        // The values are one run of months from January of the first year, cut into twelves: year
        // 1 takes positions 12 to 23. Without a name there are no series, only the month labels.
        for (int year = 0; year < kTrendYears; ++year)
            bars.series.append(
                {tr("%1年").arg(lastYear - kTrendYears + 1 + year), values.mid(year * 12, 12), {}});
    }
    ui->Chart_Trend->showBars(bars);
}

void TAnalysisFm::Grd_AnalysisActivated(int col, int row) {
    // A sum of a name, or of 合计, in one of the three periods.
    if (row < 1 || row >= rows_.size()) return;
    const Period shown = period();
    // Stays empty for the share, difference and percent columns, which open nothing.
    std::optional<Period> chosen;
    if (col == NowColumn) chosen = shown;
    if (col == BeforeColumn) chosen = shown.before();
    if (col == YearColumn) chosen = shown.yearEarlier();
    if (!chosen) return;
    // With three names rows_ has five rows: row 4 is the total and row 2 belongs to
    // comparison_.rows[1], hence the minus one below.
    const bool total = row == rows_.size() - 1;
    if (total)
        showRecords(QString(), chosen->firstMonth, chosen->lastDay());
    else
        showNameRecords(row - 1, *chosen);
}

void TAnalysisFm::Chart_AnalysisBarClicked(int series, int category) {
    // The bars of a name: this period, the one before, the same a year earlier.
    const Period shown = period();
    const Period periods[] = {shown, shown.before(), shown.yearEarlier()};
    // The series is checked before it indexes the array; the category is checked in
    // showNameRecords().
    if (series >= 0 && series < 3) showNameRecords(category, periods[series]);
}

void TAnalysisFm::Chart_TrendBarClicked(int series, int category) {
    // One series per year, the earliest first; one bar per month.
    const QString name = ui->Cmb_TrendName->currentText();
    if (name.isEmpty()) return;
    // Reverses the layout of showTrend(): with 2026 as the last year, series 0 is 2022 and series
    // 4 is 2026.
    const QDate month(period().lastMonth().year() - kTrendYears + 1 + series, category + 1, 1);
    showRecords(name, month, month.addMonths(1).addDays(-1));
}

void TAnalysisFm::showNameRecords(int index, const Period& chosen) {
    if (index < 0 || index >= comparison_.rows.size()) return;
    const QString name = comparison_.rows.at(index).name;
    // Passed on, an empty name would open the records of every name, as it does for the total.
    if (name.isEmpty()) return;  // records without a name: no filter names them
    showRecords(name, chosen.firstMonth, chosen.lastDay());
}

void TAnalysisFm::showRecords(const QString& name, QDate from, QDate to) const {
    const bool payouts = breakdown() == Breakdown::PayoutItems;
    // The name fills the filter that fits the breakdown, the item for payouts or the person for
    // incomes; the other stays empty.
    DrillDown::showRecords(DrillDown::ledgerBetween(payouts ? TLedgerKind::Payout : TLedgerKind::Income, from, to,
                                                    payouts ? name : QString(), payouts ? QString() : name));
}

TPrintReport TAnalysisFm::printedReport() const {
    TPrintReport report(tr("收支分析"), periodText(period()), today_);
    // The window title heads the table because it spells out all three periods, while the report's
    // own heading has only the current one.
    report.addTable(windowTitle(), rows_);
    for (const TChartView* chart : {ui->Chart_Analysis, ui->Chart_Trend}) AddChart(report, chart);
    return report;
}

void TAnalysisFm::Btn_AnalysisCsvClick() {
    // Exports the texts as displayed, rounded shares, headings and total row included.
    ExportRowsAsCsv(tr("收支分析-%1").arg(periodText(period())), rows_);
}
