/*
 * Builds a year's budget report once as text rows and uses those rows for the grid, the printout
 * and the CSV. fill() reads the year, keeps the month statuses in months_ and the texts in rows_,
 * and draws the chart from the same statuses. A change of year runs fill() again. Activating a
 * cell maps its position back to a month and an item, so rows_ and months_ must be replaced
 * together and keep their layout.
 */
#include "budget/frmbudgetreport.h"

#include <QPushButton>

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
#include "ui_frmbudgetreport.h"

using namespace Budgets;

namespace {

// The item's line in a month; none where the item has no budget that month.
std::optional<Line> lineIn(const MonthStatus& month, const QString& item) {
    // The total is held apart from the items, so searching the items would not find it.
    if (item == MonthTotal) return month.total;
    for (const Line& line : month.items)
        if (line.item == item) return line;
    return std::nullopt;
}

}  // namespace

TBudgetReportFm::TBudgetReportFm(TConnection* connection, int year, QDate today, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TBudgetReportFm>()),
      connection_(connection),
      today_(today) {
    ui->setupUi(this);
    ui->Grd_BudgetReport->setDefaultColWidth(60);
    ui->Grd_BudgetReport->setDefaultRowHeight(18);
    ui->Grd_BudgetReport->setEditing(false);
    ui->Grd_BudgetReport->setColSizing(true);
    AttachCsvExport(ui->Grd_BudgetReport);
    // The report is built when the callback runs, so it prints the year shown then and not the one
    // the dialog opened with.
    AttachPrintMenu(ui->Btn_ReportPrint, QStringLiteral("Report"),
                    [this] { return printedReport(); });
    {
        const QSignalBlocker quiet(ui->Spn_ReportYear);
        ui->Spn_ReportYear->setValue(year);
    }
    connect(ui->Spn_ReportYear, &QSpinBox::valueChanged, this,
            guarded([this] { Spn_ReportYearChange(); }));
    connect(ui->Grd_BudgetReport, &QAbstractItemView::activated, this,
            guarded([this](const QModelIndex& index) {
                // The model index leaves out the fixed cells, while the handler expects positions
                // in rows_. With two fixed columns and one fixed row, index (0, 0) becomes column
                // 2, row 1: January of the first item.
                TStringGrid* grid = ui->Grd_BudgetReport;
                Grd_BudgetReportActivated(index.column() + grid->FixedCols(),
                                          index.row() + grid->FixedRows());
            }));
    connect(ui->Btn_ExportCsv, &QPushButton::clicked, this,
            guarded([this] { Btn_ExportCsvClick(); }));
    connect(ui->Btn_ReportClose, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The year was set with signals blocked and before the connection, so the first fill has to be
    // called explicitly.
    fill();
}

TBudgetReportFm::~TBudgetReportFm() = default;

QList<QStringList> TBudgetReportFm::reportRows(const QList<MonthStatus>& months, int year) {
    QStringList heading{tr("项目"), tr("类别")};
    for (int month = 1; month <= 12; ++month)
        heading << tr("%1年%2月").arg(year).arg(TwoDigits(month));
    heading << tr("共计");
    // Collects the items budgeted in at least one month, so an item whose budget began in June
    // still gets rows, with blanks before June.
    QStringList items;
    for (const MonthStatus& month : months)
        for (const Line& line : month.items)
            if (!items.contains(line.item)) items << line.item;
    items.sort();
    // Appended after sorting so that the total takes the last three rows, which
    // Grd_BudgetReportActivated() relies on.
    items << MonthTotal;
    QList<QStringList> rows{heading};
    for (const QString& item : items) {
        const QString name = item == MonthTotal ? tr("合计") : item;
        QStringList budget{name, tr("预算")}, actual{name, tr("实际")},
            difference{name, tr("差额")};
        TExactSum budgets, spent;
        // Adds one cell per month status, so months must hold the twelve months in order to line
        // up with the heading.
        for (const MonthStatus& month : months) {
            const auto line = lineIn(month, item);
            budget << (line ? FloatToStr(line->budget) : QString());
            actual << (line ? FloatToStr(line->spent) : QString());
            difference << (line ? FloatToStr(line->remaining) : QString());
            // A month without a budget stays blank and adds nothing to 共计, not even to the actual.
            // Budgets of 100 in January and February with 80 and 130 spent give 200, 210 and -10.
            if (!line) continue;
            budgets.add(line->budget);
            spent.add(line->spent);
        }
        budget << FloatToStr(budgets.value());
        actual << FloatToStr(spent.value());
        difference << FloatToStr(ExactDifference(budgets.value(), spent.value()));
        rows << budget << actual << difference;
    }
    return rows;
}

void TBudgetReportFm::fill() {
    BusyCursor busy;
    const int year = ui->Spn_ReportYear->value();
    months_ = TBudgetBook(connection_).year(year, today_);
    const QList<MonthStatus>& months = months_;
    rows_ = reportRows(months, year);
    SetGridTexts(ui->Grd_BudgetReport, rows_);

    Charts::Bars bars{
        tr("%1年预算与实际").arg(year),
        {},
        {{tr("预算"), {}, QColor(90, 140, 210)}, {tr("实际"), {}, QColor(225, 120, 60)}}};
    for (int month = 1; month <= 12; ++month) {
        // Indexing by position needs twelve statuses, January first.
        const MonthStatus& status = months.at(month - 1);
        bars.categories << tr("%1月").arg(month);
        // A month without a total line gets zero for both bars, which keeps the values aligned
        // with the twelve categories.
        bars.series[0].values << (status.total ? status.total->budget : 0);
        bars.series[1].values << (status.total ? status.total->spent : 0);
    }
    ui->Chart_Budget->showBars(bars);
}

void TBudgetReportFm::Spn_ReportYearChange() {
    fill();
}

void TBudgetReportFm::Grd_BudgetReportActivated(int col, int row) {
    // Two label columns, then the twelve months, then 共计; three rows per item, 合计's last.
    if (col < 2 || col > 13 || row < 1 || row >= rows_.size()) return;
    // Column 2 is January at index 0 and column 13 is December at index 11; the labels and 共计 were
    // turned away above.
    const MonthStatus& month = months_.at(col - 2);
    // Two items make 1 + 3 × 3 = 10 rows, so rows 7 to 9 belong to the total.
    const bool total = row >= rows_.size() - 3;
    if (total && !month.totalIsOwn) return;
    // The total's rows carry the translated label, so MonthTotal is used as the key; other rows
    // hold the item's name in their first cell.
    const QString item = total ? MonthTotal : rows_.at(row).first();
    if (!lineIn(month, item)) return;  // an empty cell: no budget that month
    DrillDown::showRecords(DrillDown::ledgerInMonth(TLedgerKind::Payout, month.month, item));
}

TPrintReport TBudgetReportFm::printedReport() const {
    const QString yearText = QString::number(ui->Spn_ReportYear->value());
    TPrintReport report(tr("预算报告"), tr("%1年").arg(yearText), today_);
    report.addTable(tr("预算执行表"), rows_, 1, 2);
    AddChart(report, ui->Chart_Budget);
    return report;
}

void TBudgetReportFm::Btn_ExportCsvClick() {
    // Writes the stored rows, headings included, rather than reading the grid back.
    ExportRowsAsCsv(tr("预算报告-%1").arg(ui->Spn_ReportYear->value()), rows_);
}
