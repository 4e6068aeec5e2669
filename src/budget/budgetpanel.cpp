/*
 * Shows a year's budgets in one grid, either a single month by item or the whole year by month.
 * showYear loads the months into months_, rebuilds the month choice and calls
 * Cmb_BudgetMonthChange, which fills the grid and then fits its size. The grid holds no link back
 * to the data: Grd_BudgetActivated finds the record from the row number and the chosen month, so
 * the row order of fillMonth and fillYear must match what it expects. The connection, year and day
 * given to showYear are kept for the report dialog.
 */
#include "budget/budgetpanel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "budget/frmbudgetreport.h"
#include "common/common.h"
#include "common/drilldown.h"
#include "data/engine/numbers.h"
#include "data/ledger/exactsum.h"
#include "kit/guard.h"
#include "ui_budgetpanel.h"

using namespace Budgets;

namespace {

// Columns of the month view, in the order of the header labels in fillMonth. The year view has
// four columns of its own and uses plain numbers.
enum MonthColumn {
    ItemColumn,
    BudgetColumn,
    SpentColumn,
    RemainingColumn,
    ForecastColumn,
    BarColumn
};
// Further rows are reached by scrolling; the year view with its 13 rows always needs it.
constexpr int kMostRowsShown = 8;
// The share of the budget spent, and the colour of the bar that shows it.
constexpr int kShareRole = Qt::UserRole;
constexpr int kColourRole = Qt::UserRole + 1;

// Draws a cell's share of its budget as a bar across it, full at the budget.
class BarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paints first, so the selection and background lie under the bar. A cell
    // without a share gets no bar.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant share = index.data(kShareRole);
        if (!share.isValid()) return;
        const QRectF frame = QRectF(option.rect).adjusted(3, 4, -3, -4);
        painter->save();
        painter->setPen(QColor(160, 160, 160));
        painter->setBrush(Qt::white);
        painter->drawRect(frame);
        QRectF filled = frame;
        // Spending 150 of 100 gives a share of 1.5, drawn as a full bar; a negative share is drawn
        // as an empty one.
        filled.setWidth(frame.width() * std::clamp(share.toDouble(), 0.0, 1.0));
        painter->fillRect(filled.adjusted(1, 1, 0, 0), index.data(kColourRole).value<QColor>());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The bar's cell has no text to measure, so without this minimum resizeColumnsToContents
        // would make the column too narrow to read.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(120, 0));
    }
};

QTableWidgetItem* cell(const QString& text,
                       Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    return item;
}

QString monthTitle(int year, int month) {
    return QCoreApplication::translate("TBudgetPanel", "%1年%2月").arg(year).arg(TwoDigits(month));
}

}  // namespace

TBudgetPanel::TBudgetPanel(QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::TBudgetPanel>()) {
    ui->setupUi(this);
    ui->Grd_Budget->verticalHeader()->setVisible(false);
    ui->Grd_Budget->verticalHeader()->setDefaultSectionSize(ui->Grd_Budget->fontMetrics().height() +
                                                            6);
    // The view does not take ownership of a delegate, so the grid is made its parent to have it
    // deleted. It stays set when fillYear cuts the grid to four columns, ready for the next month
    // view.
    ui->Grd_Budget->setItemDelegateForColumn(BarColumn, new BarDelegate(ui->Grd_Budget));
    // Hidden until showYear finds a budget to show.
    setVisible(false);
    // activated is emitted when the user chooses, not when code sets the index, so showYear has to
    // call the handler itself.
    connect(ui->Cmb_BudgetMonth, &QComboBox::activated, this,
            guarded([this] { Cmb_BudgetMonthChange(); }));
    connect(ui->Btn_BudgetReport, &QPushButton::clicked, this,
            guarded([this] { Btn_BudgetReportClick(); }));
    connect(ui->Grd_Budget, &QAbstractItemView::activated, this,
            guarded([this](const QModelIndex& index) { Grd_BudgetActivated(index.row()); }));
}

TBudgetPanel::~TBudgetPanel() = default;

QColor TBudgetPanel::stateColour(State state) {
    switch (state) {
        case State::Under:
            return QColor(60, 150, 70);
        case State::Near:
            return QColor(225, 150, 0);
        case State::Over:
            return QColor(210, 40, 40);
    }
    return {};
}

void TBudgetPanel::showYear(TConnection* connection, int year, QDate today) {
    connection_ = connection;
    // year_ and months_ keep their old values here, so typing from 2024 through an invalid year
    // back to 2024 still finds the same month chosen.
    if (year < 1) {  // a year being typed
        setVisible(false);
        return;
    }
    const bool sameYear = year_ == year;
    // Read before the list is cleared, which would lose the choice. May is kept as 5 and goes back
    // to index 4; the whole year is kept as 0 and goes back to index 12.
    const int keptMonth = shownMonth();
    year_ = year;
    today_ = today;
    // The rest of the class relies on twelve entries here, January first.
    months_ = TBudgetBook(connection).year(year, today);
    {
        const QSignalBlocker quiet(ui->Cmb_BudgetMonth);
        ui->Cmb_BudgetMonth->clear();
        for (int month = 1; month <= 12; ++month)
            ui->Cmb_BudgetMonth->addItem(monthTitle(year, month));
        ui->Cmb_BudgetMonth->addItem(tr("全年"));
        // The month chosen stays while the year does; a new year opens on this month.
        ui->Cmb_BudgetMonth->setCurrentIndex(
            sameYear && keptMonth >= 0 ? (keptMonth == 0 ? 12 : keptMonth - 1) : today.month() - 1);
    }
    // A total may also be the items' budgets added up (totalIsOwn is false then), so a year with
    // budgets for single items only is shown too.
    const bool anyBudget = std::any_of(months_.cbegin(), months_.cend(),
                                       [](const MonthStatus& m) { return bool(m.total); });
    setVisible(anyBudget);
    if (anyBudget) Cmb_BudgetMonthChange();
}

// Turns the list index into a month: 0 to 11 become 1 to 12, the last entry becomes 0 for the
// whole year, and -1 means that nothing is chosen.
int TBudgetPanel::shownMonth() const {
    const int index = ui->Cmb_BudgetMonth->currentIndex();
    return index < 0 ? -1 : index == 12 ? 0 : index + 1;
}

void TBudgetPanel::Cmb_BudgetMonthChange() {
    const int month = shownMonth();
    if (month < 0 || months_.isEmpty()) return;
    if (month == 0)
        fillYear();
    else
        fillMonth(months_.at(month - 1));
    // Comes last because it measures the rows and column widths just filled in.
    fitHeight();
}

void TBudgetPanel::fillMonth(const MonthStatus& status) {
    QTableWidget* grid = ui->Grd_Budget;
    // clear() removes cells and headers but keeps the row and column counts, so both are set anew
    // for the view being filled.
    grid->clear();
    grid->setColumnCount(6);
    grid->setHorizontalHeaderLabels(
        {tr("项目"), tr("预算"), tr("已用"), tr("剩余"), tr("按进度预计"), tr("进度")});
    QList<Line> lines = status.items;
    // The total goes after the items, at row items.size(); Grd_BudgetActivated recognises it by
    // that position.
    if (status.total) lines.append(*status.total);
    grid->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const Line& line = lines.at(row);
        const QColor colour = stateColour(line.state);
        auto* name = cell(line.item == MonthTotal ? tr("合计") : line.item,
                          Qt::AlignLeft | Qt::AlignVCenter);
        // The name takes the warning colour for Near and Over, the remaining amount only for Over.
        if (line.state != State::Under) name->setForeground(colour);
        grid->setItem(row, ItemColumn, name);
        grid->setItem(row, BudgetColumn, cell(FloatToStr(line.budget)));
        grid->setItem(row, SpentColumn, cell(FloatToStr(line.spent)));
        auto* remaining = cell(FloatToStr(line.remaining));
        if (line.state == State::Over) remaining->setForeground(colour);
        grid->setItem(row, RemainingColumn, remaining);
        grid->setItem(row, ForecastColumn, cell(FloatToStr(line.forecast)));
        auto* bar = new QTableWidgetItem;
        // Spending 30 of 40 gives 0.75. A budget of 0 cannot be divided by, so spending against it
        // fills the bar and no spending leaves it empty.
        bar->setData(kShareRole,
                     line.budget > 0 ? line.spent / line.budget : (line.spent > 0 ? 1.0 : 0.0));
        bar->setData(kColourRole, colour);
        bar->setToolTip(line.state == State::Over   ? tr("已超出预算")
                        : line.state == State::Near ? tr("按目前的进度，本月将超出预算")
                                                    : tr("在预算之内"));
        grid->setItem(row, BarColumn, bar);
    }
    grid->resizeColumnsToContents();
}

void TBudgetPanel::fillYear() {
    QTableWidget* grid = ui->Grd_Budget;
    grid->clear();
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({tr("月份"), tr("预算"), tr("实际"), tr("差额")});
    grid->setRowCount(13);
    // Plain addition of doubles drifts: ten times 0.1 gives 0.9999999999999999.
    TExactSum budgets, spent;
    for (int row = 0; row < 12; ++row) {
        const MonthStatus& month = months_.at(row);
        grid->setItem(row, 0, cell(monthTitle(year_, row + 1), Qt::AlignLeft | Qt::AlignVCenter));
        // A month without a budget shows only its name, and its spending stays out of the last
        // row, which therefore compares budgeted months only. With 1000 budgeted in January and
        // March, and 900 and 1200 spent, the sums are 2000 and 2100 whatever February cost.
        if (!month.total) continue;
        grid->setItem(row, 1, cell(FloatToStr(month.total->budget)));
        auto* actual = cell(FloatToStr(month.total->spent));
        if (month.total->state == State::Over) actual->setForeground(stateColour(State::Over));
        grid->setItem(row, 2, actual);
        grid->setItem(row, 3, cell(FloatToStr(month.total->remaining)));
        budgets.add(month.total->budget);
        spent.add(month.total->spent);
    }
    grid->setItem(12, 0, cell(tr("共计"), Qt::AlignLeft | Qt::AlignVCenter));
    grid->setItem(12, 1, cell(FloatToStr(budgets.value())));
    grid->setItem(12, 2, cell(FloatToStr(spent.value())));
    grid->setItem(12, 3, cell(FloatToStr(ExactDifference(budgets.value(), spent.value()))));
    grid->resizeColumnsToContents();
}

void TBudgetPanel::fitHeight() {
    QTableWidget* grid = ui->Grd_Budget;
    // Even an empty grid keeps the height of one row.
    const int rows = std::min(std::max(grid->rowCount(), 1), kMostRowsShown);
    const int height =
        grid->horizontalHeader()->sizeHint().height() +
        rows * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth() +
        (grid->horizontalScrollBar()->isVisible() ? grid->horizontalScrollBar()->height() : 0);
    // Never lower than the column of buttons beside it needs.
    grid->setFixedHeight(std::max(height, ui->lay_BudgetButtons->sizeHint().height()));
    // As wide as its columns, the month choice beside it.
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    // The starting width includes the vertical scroll bar whether or not it shows, so it takes no
    // room from the columns once there are more than eight rows.
    for (int col = 0; col < grid->columnCount(); ++col) width += grid->columnWidth(col);
    grid->setFixedWidth(width);
}

void TBudgetPanel::Grd_BudgetActivated(int row) {
    const int month = shownMonth();
    if (month < 0 || months_.isEmpty()) return;
    // The whole year's rows are months; its 共计 adds months that no one filter names.
    if (month == 0 && row >= 12) return;
    // In the year view row 4 is May. With March chosen it is always months_.at(2), and the row
    // picks the item: with two items, rows 0 and 1 are those and row 2 is the total.
    const MonthStatus& status = months_.at(month == 0 ? row : month - 1);
    // A row of the year view stands for a whole month, so it opens that month's payouts with no
    // item named.
    const bool total = month == 0 || row >= status.items.size();
    if (total && !status.totalIsOwn) return;  // the items' budgets together: no one filter either
    DrillDown::showRecords(DrillDown::ledgerInMonth(TLedgerKind::Payout, status.month,
                                                    total ? QString() : status.items.at(row).item));
}

void TBudgetPanel::Btn_BudgetReportClick() {
    // Uses what the last showYear stored, so the connection passed there must still be alive when
    // the button is pressed. exec() returns once the dialog is closed, so the report can live on
    // the stack.
    TBudgetReportFm report(connection_, year_, today_, window());
    report.exec();
}
