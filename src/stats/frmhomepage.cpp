/*
 * Fills four grids for the chosen year: income by member and month, payouts by item and month,
 * bank balances, and a summary. The charts and the printed report are then made from those grids.
 * A year change, a posted due entry or a reload leads to computeAll, which builds one request,
 * runs the ledger passes and holds their result in computed_ while the four fill methods take
 * their shares from it. Outside that span the same fill methods read the ledgers themselves. The
 * charts are drawn from the cell texts, so the grids must be filled first, and chartsStale_
 * records when a redraw is due. Drill-down turns a clicked cell, bar or slice back into search
 * criteria by its position in the grid.
 */
#include "stats/frmhomepage.h"

#include <QCoreApplication>
#include <QFrame>
#include <algorithm>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QSignalBlocker>

#include "common/common.h"
#include "common/reportoutput.h"
#include "data/ledger/exactsum.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "kit/busycursor.h"
#include "kit/charts.h"
#include "kit/guard.h"
#include "kit/leddisplay.h"
#include "kit/printreport.h"
#include "kit/spinedit.h"
#include "kit/stringgrid.h"
#include "data/ledger/ledgerstats.h"
#include "schedules/frmduelist.h"
#include "budget/budgetpanel.h"
#include "common/drilldown.h"
#include "stats/homedrilldown.h"
#include "ui_frmhomepage.h"

THomepageFm* HomepageFm = nullptr;

// A replaceable function pointer, called afresh at each use, so the ticker, the due list, the
// budgets and the report all take the day from one source.
QDate (*THomepageFm::Today)() = &QDate::currentDate;

namespace {

// A function, not a constant, so the text is looked up at each call and follows the translation
// installed at that moment.
QString dateHeading() { return QCoreApplication::translate("THomepageFm", "统计日期"); }
QString totalHeading() { return QCoreApplication::translate("THomepageFm", "共计"); }

// A small desk calendar: the group box's decoration.
QPixmap calendarPicture() {
    QPixmap picture(36, 34);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 5.5, 31, 27), 3, 3);
    p.setBrush(QColor(0xc0, 0x30, 0x30));
    p.drawRect(QRectF(2.5, 5.5, 31, 8));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRect(QRectF(9, 2, 3, 6));
    p.drawRect(QRectF(24, 2, 3, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x70, 0x70, 0x70));
    // Five day squares across and three down. The last column starts at 6 + 4 * 5.4 = 27.6 and
    // ends at 30.6, inside the sheet's right edge at 33.5.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col) p.drawRect(QRectF(6 + col * 5.4, 16.5 + row * 5, 3, 3));
    return picture;
}

// Gives a grid its shape before anything is computed; the fill methods set their own row and
// column counts later.
void setUpGrid(TStringGrid* grid, bool colSizing) {
    grid->setDefaultColWidth(60);
    grid->setDefaultRowHeight(18);
    grid->setColCount(2);
    grid->setRowCount(2);
    grid->setEditing(false);
    grid->setColSizing(colSizing);
}

// Writes a month matrix: names across, the year's months down, a total row and column.
// Each amount cell holds the number text of its sum; the totals are worked out from those
// texts, as every matrix of the program does.
void fillMonthMatrix(TStringGrid* grid, const QStringList& names,
                     const std::vector<LedgerStats::MonthSums>& sums, const QString& yearText) {
    // sums must hold one entry per name, in the order of names, since column c takes sums[c - 1].
    // Three names give five columns: the month labels in 0, the names in 1 to 3 and the total in
    // 4. The 14 rows are the heading, the months in 1 to 12 and the total in 13; isFilledMatrix
    // and the drill-down rely on this layout.
    const int m = int(names.size());
    grid->setRowCount(14);
    grid->setColCount(m + 2);
    for (int r = 1; r <= 12; ++r)
        grid->setCells(
            0, r,
            QCoreApplication::translate("THomepageFm", "%1年%2月").arg(yearText, TwoDigits(r)));
    for (int c = 1; c <= m; ++c) {
        grid->setCells(c, 0, names.at(c - 1));
        for (int r = 1; r <= 12; ++r) grid->setCells(c, r, FloatToStr(sums[c - 1][r - 1].value()));
    }
    grid->setCells(m + 1, 0, totalHeading());
    grid->setCells(0, 13, totalHeading());
    // Has to come after every amount cell is written, because the totals are made from the cells.
    FillGridTotals(grid);
}

using LedgerStats::shown;

// A table cell as a chart value; a cell without a number counts 0.
double cellNumber(const TStringGrid* grid, int col, int row) {
    bool ok = false;
    const double value = grid->Cells(col, row).toDouble(&ok);
    return ok ? value : 0;
}

// A month matrix holds data when it has its twelve month rows and at least one name column.
bool isFilledMatrix(const TStringGrid* grid) { return grid->RowCount() == 14 && grid->ColCount() >= 3; }

// The total column of a month matrix, month by month; zeros while the matrix has no data.
QList<double> monthTotals(const TStringGrid* grid) {
    // Starts with twelve zeros so that the series has a value for each month category even when
    // the grid shows no data.
    QList<double> values(12, 0.0);
    if (isFilledMatrix(grid))
        for (int r = 1; r <= 12; ++r) values[r - 1] = cellNumber(grid, grid->ColCount() - 1, r);
    return values;
}

// Both series have twelve values in calendar order, matching the categories, so an empty ledger
// still draws beside a filled one.
Charts::Bars monthBars(const TStringGrid* income, const TStringGrid* payout, const QString& yearText) {
    Charts::Bars bars;
    bars.title = QCoreApplication::translate("THomepageFm", "%1年每月收入与支出").arg(yearText);
    for (int month = 1; month <= 12; ++month)
        bars.categories << QCoreApplication::translate("THomepageFm", "%1月").arg(month);
    bars.series << Charts::Series{QCoreApplication::translate("THomepageFm", "收入"),
                                  monthTotals(income), QColor(0x3a, 0x9a, 0x4c)}
                << Charts::Series{QCoreApplication::translate("THomepageFm", "支出"),
                                  monthTotals(payout), QColor(0xd0, 0x45, 0x3a)};
    return bars;
}

// The year's total of each payout item, from the matrix's total row.
Charts::Shares payoutShares(const TStringGrid* payout, const QString& yearText) {
    Charts::Shares shares;
    shares.title = QCoreApplication::translate("THomepageFm", "%1年支出构成").arg(yearText);
    if (!isFilledMatrix(payout)) return shares;
    // Column 0 holds the month labels and the last column the row totals, so both are left out.
    // Slice i therefore stands for column i + 1, which the slice's click handler counts on. A grid
    // without data returns above with a title and no slices.
    for (int c = 1; c < payout->ColCount() - 1; ++c) {
        shares.labels << payout->Cells(c, 0);
        shares.values << cellNumber(payout, c, 13);
    }
    return shares;
}

Charts::Bars bankBars(const TStringGrid* bank) {
    Charts::Bars bars;
    bars.title = QCoreApplication::translate("THomepageFm", "银行账户余额");
    Charts::Series balances{
        QCoreApplication::translate("THomepageFm", "帐户余额"), {}, QColor(0x3a, 0x6e, 0xb5)};
    // The account rows lie between the heading and the total; the no-data grid has neither.
    if (bank->ColCount() == 2 && bank->FixedRows() == 1) {
        // Bar k - 1 is drawn from row k, and the bar's click handler adds the one back. With three
        // accounts the grid has five rows, and k runs over 1 to 3, leaving out the total in row 4.
        for (int k = 1; k < bank->RowCount() - 1; ++k) {
            bars.categories << bank->Cells(0, k);
            balances.values << cellNumber(bank, 1, k);
        }
    }
    bars.series << balances;
    return bars;
}

}  // namespace

THomepageFm::THomepageFm(QWidget* parent) : THostedView(parent), ui(std::make_unique<Ui::THomepageFm>()) {
    ui->setupUi(this);
    // The word after the year is longer in English than its designed width.
    ui->lbl_Year->resize(std::max(ui->lbl_Year->width(), ui->lbl_Year->sizeHint().width()), ui->lbl_Year->height());
    setupView(ui->panChild, ui->cmdClose);

    ui->Splt_Main->setHandleWidth(5);
    // Stretch 0 for the left panel and 1 for the right: when the window is resized, the month
    // tables take up the change.
    ui->Splt_Main->setStretchFactor(0, 0);
    ui->Splt_Main->setStretchFactor(1, 1);
    ui->Splt_Main->setSizes({238, 517});
    ui->Splt_Child->setHandleWidth(7);
    ui->Splt_Child->setStretchFactor(0, 0);
    ui->Splt_Child->setStretchFactor(1, 1);
    ui->Splt_Child->setSizes({210, 245});

    ui->Image1->setPixmap(calendarPicture());

    ui->SpEdit_Year->setMin(1900);
    ui->SpEdit_Year->setMax(2100);
    ui->SpEdit_Year->Increment = 1;
    ui->SpEdit_Year->PageSize = 10;
    // Set before the changed signal is connected further down, so this starting value starts no
    // computation. FirstRun puts the current year in its place.
    ui->SpEdit_Year->setValue(2006);

    setUpGrid(ui->Strgrd_Income, true);
    setUpGrid(ui->Strgrd_Payout, true);
    setUpGrid(ui->Strgrd_Bank, true);
    setUpGrid(ui->StrGrd_stat, false);

    ui->DisplayEdit->setScrolling(true);

    // Inserted at index 0, with the budget panel at 1, so the due list stands above the budgets
    // and both above whatever the layout already held. Both must exist before computeAll or
    // FirstRun runs, as these use them without a check.
    dueList_ = new TDueListPanel(ui->panChild);
    ui->panChildLayout->insertWidget(0, dueList_);
    // A confirmed entry is an ordinary record: the figures count it at once.
    connect(dueList_, &TDueListPanel::posted, this, guarded([this] { computeAll(); }));
    budgets_ = new TBudgetPanel(ui->panChild);
    ui->panChildLayout->insertWidget(1, budgets_);
    attachDrillDown();

    connect(ui->SpEdit_Year, &TSpinEdit::changed, this, guarded([this] { SpEdit_YearChange(); }));
    connect(ui->Btn_ShowCharts, &QToolButton::toggled, this, guarded([this](bool on) { showCharts(on); }));
    createPrintMenu();
}

void THomepageFm::createPrintMenu() {
    auto* menu = new QMenu(ui->Btn_Print);
    QAction* preview = menu->addAction(tr("打印预览…"));
    // The object name stays the same in every language, unlike the action's text, so the action
    // can be found by it.
    preview->setObjectName(QStringLiteral("Act_PrintPreview"));
    QAction* pdf = menu->addAction(tr("保存为 PDF…"));
    pdf->setObjectName(QStringLiteral("Act_SavePdf"));
    connect(preview, &QAction::triggered, this, guarded([this] { Act_PrintPreviewClick(); }));
    connect(pdf, &QAction::triggered, this, guarded([this] { Act_SavePdfClick(); }));
    ui->Btn_Print->setMenu(menu);
}

// Defined here, where the Ui class is complete: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
THomepageFm::~THomepageFm() = default;

void THomepageFm::attachDrillDown() {
    // Read at the time of the click, not when the handlers are attached, so the handlers follow
    // later year changes.
    const auto year = [this] { return ui->SpEdit_Year->text(); };
    DrillDown::attach(ui->Strgrd_Income, [this, year](int col, int row) {
        return HomeDrillDown::matrixCell(TLedgerKind::Income, ui->Strgrd_Income, year(), col, row);
    });
    DrillDown::attach(ui->Strgrd_Payout, [this, year](int col, int row) {
        return HomeDrillDown::matrixCell(TLedgerKind::Payout, ui->Strgrd_Payout, year(), col, row);
    });
    // Needs no grid: sum_stat puts the year's income in row 1 and its payout in row 2, and
    // summaryCell goes by those row numbers. Moving rows there means changing them in summaryCell
    // too.
    DrillDown::attach(ui->StrGrd_stat, [year](int col, int row) { return HomeDrillDown::summaryCell(year(), col, row); });
    DrillDown::attach(ui->Strgrd_Bank, [this](int col, int row) { return HomeDrillDown::bankCell(ui->Strgrd_Bank, col, row); });
    // A chart's bar or slice opens the records of the cell it is drawn from: an account's bar
    // its row of the bank table, an item's slice its 共计 for the year. The month chart draws
    // the 共计 columns, which add the listed names only and so open nothing, as those cells do.
    const auto showRecordsOf = [](const std::optional<TFindCriteria>& criteria) {
        if (criteria) DrillDown::showRecords(*criteria);
    };
    connect(ui->Chart_Bank, &TChartView::barClicked, this, guarded([this, showRecordsOf](int, int account) {
                // Bars count from 0 while account rows start below the heading: bar 0 is row 1.
                // Column 1 is the balance column, the one bankCell accepts.
                showRecordsOf(HomeDrillDown::bankCell(ui->Strgrd_Bank, 1, account + 1));
            }));
    connect(ui->Chart_PayoutShare, &TChartView::sliceClicked, this, guarded([this, year, showRecordsOf](int item) {
                // Slice 0 is column 1, the first item. The total row makes matrixCell span 1
                // January to 31 December instead of one month.
                showRecordsOf(HomeDrillDown::matrixCell(TLedgerKind::Payout, ui->Strgrd_Payout, year(), item + 1,
                                                        HomeDrillDown::kTotalRow));
            }));
}

void THomepageFm::FirstRun() {
    setProgress(10);
    const QDate today = Today();
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    {
        // The tables are computed just below; the change event would only compute them twice.
        const QSignalBlocker quiet(ui->SpEdit_Year);
        // The first four characters of the ISO date are the year: 2026-12-13 gives 2026.
        ui->SpEdit_Year->setText(CopyText(todayText, 1, 4));
    }
    // In the language shown: 今天：2026-12-13  星期日, or Today:2026-12-13  Sun.
    static const char* const weekdays[] = {QT_TR_NOOP("星期日"), QT_TR_NOOP("星期一"), QT_TR_NOOP("星期二"),
                                           QT_TR_NOOP("星期三"), QT_TR_NOOP("星期四"), QT_TR_NOOP("星期五"),
                                           QT_TR_NOOP("星期六")};
    // QDate counts Monday as 1 up to Sunday as 7, while the array starts with Sunday. The
    // remainder by 7 turns Sunday into 0 and leaves the other days as they are.
    ui->DisplayEdit->setCaption(tr("今天：%1  %2").arg(todayText, tr(weekdays[today.dayOfWeek() % 7])));
    dueList_->fill(today);
    computeAll();
}

// Unlike FirstRun it leaves the year field alone, so a year the user has chosen stays. The due
// list still goes by today's date, whatever year is shown.
void THomepageFm::readAgain() {
    BusyCursor busy;
    dueList_->fill(Today());
    computeAll();
}

void THomepageFm::SpEdit_YearChange() {
    BusyCursor busy;
    computeAll();
}

// A list stays empty when its ledger table has no records, and the matching fill method then shows
// no data without asking for columns. The lists must be read from the same tables and fields as in
// Income_stat, Payout_stat and bank_stat: scan and accountSums compare them, and a difference
// costs another reading of the ledger.
DashboardPasses::Request THomepageFm::dashboardRequest(const QString& yearText) const {
    DashboardPasses::Request request;
    request.yearText = yearText;
    if (!dataFm->Tbl_Income->IsEmpty())
        request.members = TableColumnToList(dataFm->Tbl_family_option, QStringLiteral("xm"));
    if (!dataFm->Tbl_Payout->IsEmpty())
        request.items = TableColumnToList(dataFm->Tbl_Payout_option, QStringLiteral("xiangmu"));
    if (!dataFm->Tbl_Bank->IsEmpty())
        request.accounts = TablePairToList(dataFm->Tbl_Bank_Option, QStringLiteral("yhmc"), QStringLiteral("zh"));
    return request;
}

LedgerStats::LedgerScan THomepageFm::scan(LedgerStats::Ledger ledger, const QStringList& names,
                                          const QString& yearText) {
    const bool income = ledger == LedgerStats::Ledger::Income;
    // The result of the passes fits only for the same year and the same names in the same order,
    // since its columns are matched to names by position. Otherwise the ledger is scanned for
    // exactly what was asked.
    if (computed_ && computed_->request.yearText == yearText &&
        (income ? computed_->request.members : computed_->request.items) == names)
        return income ? computed_->figures.income : computed_->figures.payout;
    return LedgerStats::scanLedger(dataFm->Connect_Data, ledger, names, yearText);
}

LedgerStats::LedgerTotals THomepageFm::totals(LedgerStats::Ledger ledger, const QString& yearText) {
    // Only the year is compared: the totals do not depend on the list of names, which is why the
    // scan below can pass an empty one.
    if (computed_ && computed_->request.yearText == yearText)
        return (ledger == LedgerStats::Ledger::Income ? computed_->figures.income : computed_->figures.payout).totals;
    return LedgerStats::scanLedger(dataFm->Connect_Data, ledger, {}, yearText).totals;
}

std::vector<LedgerStats::AccountSums> THomepageFm::accountSums(const QStringList& accounts) {
    // The year plays no part here, as account balances run over all time; only the list and its
    // order must agree.
    if (computed_ && computed_->request.accounts == accounts) return computed_->figures.accounts;
    return LedgerStats::sumsByAccount(dataFm->Connect_Data, accounts);
}

// Computes everything shown for the year in the edit field. The order matters: the passes first,
// then the tables, then the panel width and the charts, which both depend on the filled cells.
void THomepageFm::computeAll() {
    // From here the tables change; the charts follow once all four are done.
    chartsStale_ = true;
    setProgress(20);
    // Set up before computed_ is filled, so it is cleared on every way out, an exception included.
    // A fill method called on its own later then reads current data and not figures left from this
    // run.
    const auto endComputed = qScopeGuard([this] { computed_.reset(); });
    const DashboardPasses::Request request = dashboardRequest(ui->SpEdit_Year->text());
    // The passes finish before any grid is touched, so if they raise a failure the tables keep
    // their former contents. kept_ lets a mere year change reuse what was read before, while the
    // data is unchanged.
    computed_ = Computed{request, DashboardPasses::run(dataFm->Connect_Data, request, &kept_)};
    Income_stat();
    setProgress(40);
    Payout_stat();
    setProgress(60);
    bank_stat();
    setProgress(80);
    sum_stat();
    budgets_->showYear(dataFm->Connect_Data, ui->SpEdit_Year->text().toInt(), Today());
    // Comes after the tables are filled, because the width needed depends on the numbers now in
    // them.
    fitLeftPanel();
    // Charts out of view are not redrawn here; they stay marked stale until showCharts or
    // dashboardReport asks for them.
    if (ui->Stk_Payout->currentWidget() == ui->Pnl_Charts) updateCharts();
    setProgress(100);
    Timer1->setEnabled(true);
}

void THomepageFm::fitLeftPanel() {
    // The summary and the bank table show every balance whole: the splitter gives the left
    // panel what they need and the rest to the month tables. A minimum width would instead
    // hold the whole window above the size the user chose.
    int needed = std::max(ui->Strgrd_Bank->wholeWidth(), ui->StrGrd_stat->wholeWidth());
    // Climbs from the bank table to the splitter, adding the side margins and frame widths of each
    // container between them, since these take room from the table too.
    for (QWidget* w = ui->Strgrd_Bank->parentWidget(); w && w != ui->Splt_Main; w = w->parentWidget()) {
        if (QLayout* layout = w->layout()) needed += layout->contentsMargins().left() + layout->contentsMargins().right();
        if (auto* frame = qobject_cast<QFrame*>(w)) needed += 2 * frame->frameWidth();
    }
    const QList<int> sizes = ui->Splt_Main->sizes();
    // Only ever widens, so a panel the user has dragged wider is kept. The sum of both sizes is
    // preserved: with sizes 238 and 517 and 260 needed, they become 260 and 495. The right side is
    // held at 0 or above when the need exceeds the whole width.
    if (sizes.size() == 2 && sizes[0] < needed) ui->Splt_Main->setSizes({needed, std::max(sizes[0] + sizes[1] - needed, 0)});
}

void THomepageFm::showCharts(bool on) {
    // Redrawn before the page is switched, so outdated charts do not come into view. Switching
    // back and forth with unchanged tables draws nothing anew.
    if (on && chartsStale_) updateCharts();
    ui->Stk_Payout->setCurrentWidget(on ? ui->Pnl_Charts : ui->Pg_Tables);
}

// Reads the grids as they stand and clears the stale mark last, so a failure on the way leaves the
// charts due for redrawing.
void THomepageFm::updateCharts() {
    const QString yearText = ui->SpEdit_Year->text();
    ui->Chart_Month->showBars(monthBars(ui->Strgrd_Income, ui->Strgrd_Payout, yearText));
    ui->Chart_PayoutShare->showShares(payoutShares(ui->Strgrd_Payout, yearText));
    ui->Chart_Bank->showBars(bankBars(ui->Strgrd_Bank));
    chartsStale_ = false;
}

TPrintReport THomepageFm::dashboardReport() {
    // The charts may never have been in view since the last computation; without this the report
    // would pair current tables with old charts.
    if (chartsStale_) updateCharts();
    TPrintReport report(tr("家庭收支年度统计"), tr("%1年").arg(ui->SpEdit_Year->text()), Today());
    report.addGrid(ui->lbl_stat->text(), ui->StrGrd_stat);
    report.addGrid(ui->lbl_Bank->text(), ui->Strgrd_Bank);
    report.addGrid(ui->lbl_Income->text(), ui->Strgrd_Income);
    report.addGrid(ui->lbl_Payout->text(), ui->Strgrd_Payout);
    // Sizes at which the charts are laid out before they are scaled to the page's width.
    const std::pair<TChartView*, QSizeF> charts[] = {
        {ui->Chart_Month, QSizeF(720, 340)},
        {ui->Chart_PayoutShare, QSizeF(720, 360)},
        {ui->Chart_Bank, QSizeF(720, 300)},
    };
    for (const auto& [chart, size] : charts) {
        // Captures the chart pointer and the size by value, because the array they come from is
        // local to this method. The charts themselves must still exist whenever the report is
        // painted.
        report.addDrawing(chart->chartTitle(), size, [chart, size](QPainter* painter, const QRectF& target) {
            chart->paintChart(painter, target, size.toSize());
        });
    }
    return report;
}

void THomepageFm::Act_PrintPreviewClick() { PreviewReport(dashboardReport()); }

void THomepageFm::Act_SavePdfClick() { SaveReportAsPdf(dashboardReport()); }

void THomepageFm::Income_stat() {
    TStringGrid* grid = ui->Strgrd_Income;
    // A ledger without records and an empty member list are separate cases: the first shows the
    // no-data grid, the second leaves the reset grid with just its date heading.
    if (dataFm->Tbl_Income->IsEmpty()) {
        ShowNoData(grid, 2, 2);
        return;
    }
    ResetGrid(grid);
    grid->setCells(0, 0, dateHeading());
    const QStringList members = TableColumnToList(dataFm->Tbl_family_option, QStringLiteral("xm"));
    if (members.isEmpty()) return;
    const QString yearText = ui->SpEdit_Year->text();
    fillMonthMatrix(grid, members, scan(LedgerStats::Ledger::Income, members, yearText).columns, yearText);
}

void THomepageFm::Payout_stat() {
    TStringGrid* grid = ui->Strgrd_Payout;
    if (dataFm->Tbl_Payout->IsEmpty()) {
        ShowNoData(grid, 2, 2);
        return;
    }
    ResetGrid(grid);
    // The frame with its total row is laid out before the items are read, so it stands even when
    // no items are defined. It then has 14 rows but only two columns, which isFilledMatrix
    // rejects, so the charts treat it as holding no data.
    grid->setRowCount(14);
    grid->setColCount(2);
    grid->setCells(0, 0, dateHeading());
    grid->setCells(0, 13, totalHeading());
    const QStringList items = TableColumnToList(dataFm->Tbl_Payout_option, QStringLiteral("xiangmu"));
    if (items.isEmpty()) return;
    const QString yearText = ui->SpEdit_Year->text();
    fillMonthMatrix(grid, items, scan(LedgerStats::Ledger::Payout, items, yearText).columns, yearText);
}

void THomepageFm::bank_stat() {
    TStringGrid* grid = ui->Strgrd_Bank;
    if (dataFm->Tbl_Bank->IsEmpty()) {
        // A single cell leaves the grid without fixed row and column for good.
        ShowNoData(grid, 1, 1);
        return;
    }
    ResetGrid(grid);
    grid->setColCount(2);
    grid->setRowCount(2);
    grid->setColWidths(0, 100);
    grid->setColWidths(1, 60);
    grid->setCells(0, 0, tr("银行帐户名称"));
    grid->setCells(1, 0, tr("帐户余额"));

    // Each text joins the two fields of an account. The same text is the key for the sums, the row
    // label and, through bankCell, the card searched for in the find view, so its form has to stay
    // the same in all of them.
    const QStringList accounts =
        TablePairToList(dataFm->Tbl_Bank_Option, QStringLiteral("yhmc"), QStringLiteral("zh"));
    const std::vector<LedgerStats::AccountSums> sums = accountSums(accounts);
    const int n = int(accounts.size());
    // One row for the heading, one per account and one for the total: three accounts give five
    // rows, with the total in row 4. With no accounts the total row directly follows the heading.
    grid->setRowCount(n + 2);
    for (int k = 1; k <= n; ++k) {
        grid->setCells(0, k, accounts.at(k - 1));
        grid->setCells(1, k, FloatToStr(LedgerStats::balanceShown(sums[k - 1])));
    }
    grid->setCells(0, n + 1, totalHeading());
    // Adds the balances as written in the cells, not the underlying sums, so the total agrees with
    // the rows a reader can add up.
    TExactSum total;
    for (int k = 1; k <= n; ++k) total.add(StrToFloat(grid->Cells(1, k)));
    grid->setCells(1, n + 1, FloatToStr(total.value()));
}

// Has no no-data case: all rows are written even when a ledger is empty.
void THomepageFm::sum_stat() {
    TStringGrid* grid = ui->StrGrd_stat;
    ResetGrid(grid);
    grid->setColCount(2);
    grid->setRowCount(8);
    grid->setColWidths(0, 100);
    grid->setColWidths(1, 60);
    // Row 4 gets no text and is only 5 high: it serves as a gap between the year's figures in rows
    // 1 to 3 and the all-time ones in rows 5 to 7.
    grid->setRowHeights(4, 5);

    const QString yearText = ui->SpEdit_Year->text();
    grid->setCells(0, 0, tr("统计项目"));
    grid->setCells(1, 0, tr("金额"));
    grid->setCells(0, 1, tr("%1年收入").arg(yearText));
    grid->setCells(0, 2, tr("%1年支出").arg(yearText));
    grid->setCells(0, 3, tr("%1年余额").arg(yearText));
    grid->setCells(0, 5, tr("总收入"));
    grid->setCells(0, 6, tr("总支出"));
    grid->setCells(0, 7, tr("总余额"));

    // These totals cover the ledger regardless of the listed names, while a matrix total adds its
    // own columns only. The two can differ when records carry a name that is not in the list.
    const LedgerStats::LedgerTotals income = totals(LedgerStats::Ledger::Income, yearText);
    const LedgerStats::LedgerTotals payout = totals(LedgerStats::Ledger::Payout, yearText);
    const double yearIncome = shown(income.year);
    const double yearPayout = shown(payout.year);
    const double allIncome = shown(income.all);
    const double allPayout = shown(payout.all);
    grid->setCells(1, 1, FloatToStr(yearIncome));
    grid->setCells(1, 2, FloatToStr(yearPayout));
    // The balance is taken from the two amounts as shown, so the column adds up: 1200.5 in and
    // 1000.25 out give 200.25. The all-time balance below follows the same rule.
    grid->setCells(1, 3, FloatToStr(ExactDifference(yearIncome, yearPayout)));
    grid->setCells(1, 5, FloatToStr(allIncome));
    grid->setCells(1, 6, FloatToStr(allPayout));
    grid->setCells(1, 7, FloatToStr(ExactDifference(allIncome, allPayout)));
}
