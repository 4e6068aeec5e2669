/*
 * Shows and edits the budgets of one month. fillList() is the centre: it reads the book's changes
 * and two months of payout sums, rebuilds the grid and chooses a row again. The button handlers
 * take the item from that row and the month from the date edit, write through a temporary
 * TBudgetBook, then call fillList() so that the grid shows what was stored. Loading waits until
 * the page is shown and needs a connection.
 */
#include "budget/frmbudgetpage.h"

#include <QHeaderView>
#include <optional>

#include "common/common.h"
#include "data/budget/budgets.h"
#include "data/engine/errors.h"
#include "data/engine/numbers.h"
#include "data/ledger/frmdata.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmbudgetpage.h"

using namespace Budgets;

namespace {

// Used directly as the grid's column indexes, so the order has to match the columns of the form.
enum Column { ItemColumn, BudgetColumn, SinceColumn, LastMonthColumn, YearBeforeColumn };
// Holds the item's own name beside the shown text, because the total's row displays a translated
// label that cannot be used as a key.
constexpr int kItemRole = Qt::UserRole;

// The caller passes the item on to setItem(), and the grid owns it from then on.
QTableWidgetItem* cell(const QString& text,
                       Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    return item;
}

QDate firstOfMonth(QDate date) {
    return QDate(date.year(), date.month(), 1);
}

}  // namespace

TBudgetPage::TBudgetPage(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TBudgetPage>()) {
    ui->setupUi(this);
    ui->Grd_Budgets->verticalHeader()->setVisible(false);
    ui->Grd_Budgets->verticalHeader()->setDefaultSectionSize(
        ui->Grd_Budgets->fontMetrics().height() + 6);
    // Set before dateChanged is connected, so constructing the page reads no data; the first fill
    // comes from showEvent().
    ui->Dte_BudgetMonth->setDate(firstOfMonth(QDate::currentDate()));
    connect(ui->Dte_BudgetMonth, &QDateEdit::dateChanged, this, guarded([this] { fillList(); }));
    // Copies the chosen row's budget into the edit as a starting point. Without a current row, or
    // where the cell has no item yet, the edit is emptied.
    connect(ui->Grd_Budgets, &QTableWidget::currentCellChanged, this, guarded([this] {
                const int row = ui->Grd_Budgets->currentRow();
                const QTableWidgetItem* budget =
                    row >= 0 ? ui->Grd_Budgets->item(row, BudgetColumn) : nullptr;
                ui->Edit_BudgetAmount->setText(budget ? budget->text() : QString());
            }));
    connect(ui->Btn_SetBudget, &QPushButton::clicked, this,
            guarded([this] { Btn_SetBudgetClick(); }));
    connect(ui->Btn_EndBudget, &QPushButton::clicked, this,
            guarded([this] { Btn_EndBudgetClick(); }));
    connect(ui->Btn_SameAsLastMonth, &QPushButton::clicked, this,
            guarded([this] { Btn_SameAsLastMonthClick(); }));
    connect(ui->Btn_FromLastYear, &QPushButton::clicked, this,
            guarded([this] { Btn_FromLastYearClick(); }));
}

TBudgetPage::~TBudgetPage() = default;

void TBudgetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt calls this override directly, not through a guarded connection, so the guard is applied
    // here.
    guardedCall([this] { fillList(); });
}

TConnection* TBudgetPage::connection() const {
    return dataFm ? dataFm->Connect_Data : nullptr;
}

// Any day may be picked in the date edit; 2024-03-17 becomes 2024-03-01. Month comparisons and
// addMonths() below rely on the first, which exists in every month.
QDate TBudgetPage::month() const {
    return firstOfMonth(ui->Dte_BudgetMonth->date());
}

QStringList TBudgetPage::listedItems() const {
    // The option table's order comes first, then budgeted items it no longer holds. With 餐饮 and 交通
    // in the table and changes for 交通 and 旅游, the result is 餐饮, 交通, 旅游.
    QStringList items = TableColumnToList(dataFm->Tbl_Payout_option, QStringLiteral("xiangmu"));
    // An item that has left the list keeps its budget, and stays here to be ended.
    for (const Change& change : TBudgetBook(connection()).changes())
        if (change.item != MonthTotal && !items.contains(change.item)) items << change.item;
    // A blank name would be taken for the month's total, which is keyed by an empty text and which
    // fillList() adds itself.
    items.removeAll(QString());
    items.removeDuplicates();
    return items;
}

void TBudgetPage::fillList() {
    if (!connection()) return;
    // Remembered by name, not by row number, since the rebuilt list may put the item on another
    // row.
    const std::optional<QString> kept = chosenItem();
    const TBudgetBook book(connection());
    const QList<Change> changes = book.changes();
    const QDate shown = month();
    // Start and end are the same month, so the result covers just that one; value() gives a
    // default MonthSums if the month is absent. For 2024-03 these two reads cover 2024-02 and
    // 2023-03.
    const MonthSums lastMonth = payoutSums(connection(), shown.addMonths(-1), shown.addMonths(-1))
                                    .value(shown.addMonths(-1));
    const MonthSums yearBefore =
        payoutSums(connection(), shown.addYears(-1), shown.addYears(-1)).value(shown.addYears(-1));
    const QStringList items = QStringList{MonthTotal} + listedItems();
    QTableWidget* grid = ui->Grd_Budgets;
    grid->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        const QString& item = items.at(row);
        const bool whole = item == MonthTotal;
        auto* name = cell(whole ? tr("合计（整月）") : item, Qt::AlignLeft | Qt::AlignVCenter);
        name->setData(kItemRole, item);
        grid->setItem(row, ItemColumn, name);
        const auto budget = budgetIn(changes, item, shown);
        // Finds the latest change with an amount up to the shown month: with amounts from January,
        // March and June, April gives March. It starts as an invalid date, which sorts before
        // valid ones.
        QDate since;
        for (const Change& change : changes)
            if (change.item == item && change.month <= shown && change.amount)
                since = std::max(since, change.month);
        grid->setItem(row, BudgetColumn, cell(budget ? FloatToStr(*budget) : QString()));
        // An earlier amount can leave a month in since even when no budget holds now, so the
        // budget decides whether it is shown.
        grid->setItem(row, SinceColumn,
                      cell(budget ? monthText(since) : QString(), Qt::AlignCenter));
        grid->setItem(row, LastMonthColumn,
                      cell(FloatToStr(whole ? lastMonth.all : lastMonth.byItem.value(item))));
        grid->setItem(row, YearBeforeColumn,
                      cell(FloatToStr(whole ? yearBefore.all : yearBefore.byItem.value(item))));
    }
    grid->resizeColumnsToContents();
    // Row 0 is the total, so index 1 prefers the first real item at the first fill; with no items
    // the total is chosen.
    choose(kept.value_or(items.value(1, MonthTotal)));
}

std::optional<QString> TBudgetPage::chosenItem() const {
    const int row = ui->Grd_Budgets->currentRow();
    if (row < 0 || !ui->Grd_Budgets->item(row, ItemColumn)) return std::nullopt;
    return ui->Grd_Budgets->item(row, ItemColumn)->data(kItemRole).toString();
}

// Needs the name cell of the rows it passes to exist, so call it after the grid is filled. An item
// that is no longer listed leaves the current cell as it is.
void TBudgetPage::choose(const QString& item) {
    for (int row = 0; row < ui->Grd_Budgets->rowCount(); ++row)
        if (ui->Grd_Budgets->item(row, ItemColumn)->data(kItemRole).toString() == item) {
            ui->Grd_Budgets->setCurrentCell(row, BudgetColumn);
            return;
        }
}

void TBudgetPage::Btn_SetBudgetClick() {
    const auto item = chosenItem();
    if (!item) return;
    const QString text = ui->Edit_BudgetAmount->text().trimmed();
    if (text.isEmpty()) {
        Dialogs::showMessage(tr("请填写预算金额"));
        return;
    }
    // The text is converted before set() is entered, so a conversion error leaves the budget
    // unchanged.
    TBudgetBook(connection()).set(*item, month(), StrToFloat(text));
    fillList();
}

void TBudgetPage::Btn_EndBudgetClick() {
    const auto item = chosenItem();
    if (!item) return;
    TBudgetBook(connection()).end(*item, month());
    fillList();
}

void TBudgetPage::Btn_SameAsLastMonthClick() {
    const QString question =
        tr("%1 的预算改为与上个月相同吗？这个月做过的改动会取消。").arg(monthText(month()));
    // No is the preset answer, and anything but Yes leaves the month's changes in place.
    if (Dialogs::question(tr("预算"), question, Dialogs::Answer::No) != Dialogs::Answer::Yes)
        return;
    TBudgetBook(connection()).sameAsMonthBefore(month());
    fillList();
}

void TBudgetPage::Btn_FromLastYearClick() {
    const QString question =
        tr("把 %1 每个项目的预算设为去年同月的实际支出吗？去年同月没有支出的项目不变。")
            .arg(monthText(month()));
    if (Dialogs::question(tr("预算"), question, Dialogs::Answer::No) != Dialogs::Answer::Yes)
        return;
    // The list passed holds item names without MonthTotal, which listedItems() leaves out.
    TBudgetBook(connection()).fromYearBefore(month(), listedItems());
    fillList();
}
