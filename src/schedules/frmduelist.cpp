/*
 * Shows the recurring entries that wait for a decision and carries out what the user decides.
 * fill() reads them into due_ and draws one grid row for each in the same order, so a row number
 * serves as index into both. The buttons take such a row, hand its Due to a TScheduleBook and then
 * call fill() again, because the row numbers may no longer match once an entry is settled.
 * Confirmed payouts are collected on the way and handed to BudgetNotice after the list has been
 * refilled.
 */
#include "schedules/frmduelist.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>

#include "common/budgetnotice.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmduelist.h"

using namespace Schedules;

namespace {

enum Column { DateColumn, LedgerColumn, PersonColumn, ItemColumn, AmountColumn, NoteColumn };
// The list shows this many rows at most before it scrolls, so the figures keep their room.
constexpr int kMostRowsShown = 6;

// The item has no owner until setItem() hands it to the grid, which then deletes it.
QTableWidgetItem* cell(const QString& text, bool editable = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

TDueListPanel::TDueListPanel(QWidget* parent) : QGroupBox(parent), ui(std::make_unique<Ui::TDueListPanel>()) {
    ui->setupUi(this);
    QHeaderView* header = ui->Grd_Due->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    ui->Grd_Due->verticalHeader()->setVisible(false);
    // Rows as tight as the figures' grids below, so the list takes little of the page.
    ui->Grd_Due->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(ui->Btn_Confirm, &QPushButton::clicked, this, guarded([this] { Btn_ConfirmClick(); }));
    connect(ui->Btn_ConfirmAll, &QPushButton::clicked, this, guarded([this] { Btn_ConfirmAllClick(); }));
    connect(ui->Btn_Skip, &QPushButton::clicked, this, guarded([this] { Btn_SkipClick(); }));
    connect(ui->Btn_Postpone, &QPushButton::clicked, this, guarded([this] { Btn_PostponeClick(); }));
    connect(ui->Grd_Due, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    updateButtons();
    setVisible(false);
}

// Defined here because unique_ptr can delete the Ui class only where its full type is known.
TDueListPanel::~TDueListPanel() = default;

int TDueListPanel::rowCount() const { return ui->Grd_Due->rowCount(); }

void TDueListPanel::fill(QDate today) {
    // Kept so that the refill after an action lists as of the same day, even when midnight has
    // passed since.
    today_ = today;
    // Without an open connection the list is simply empty, which hides the panel further down.
    due_ = dataFm && dataFm->Connect_Data->Connected() ? TScheduleBook(dataFm).due(today) : QList<Due>();
    QTableWidget* grid = ui->Grd_Due;
    grid->setRowCount(0);
    grid->setRowCount(int(due_.size()));
    for (int row = 0; row < due_.size(); ++row) {
        const Due& due = due_.at(row);
        const Schedule& s = due.schedule;
        QString date = due.date.toString(QStringLiteral("yyyy-MM-dd"));
        // Where the two dates differ, both are shown: date 2024-03-08 with due 2024-03-01 reads
        // "2024-03-08（原 2024-03-01）".
        if (due.date != due.due) date += tr("（原 %1）").arg(due.due.toString(QStringLiteral("yyyy-MM-dd")));
        grid->setItem(row, DateColumn, cell(date));
        grid->setItem(row, LedgerColumn, cell(ledgerText(s.ledger)));
        grid->setItem(row, PersonColumn, cell(s.person));
        grid->setItem(row, ItemColumn, cell(s.ledger == Ledger::Bank ? s.item + QStringLiteral(" ") + s.card : s.item));
        // Only a schedule without a fixed amount gets an editable cell; typedAmount() reads its
        // text back when the row is confirmed.
        QTableWidgetItem* amount = cell(s.amount ? FloatToStr(*s.amount) : QString(), !s.amount);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!s.amount) amount->setToolTip(tr("每次询问金额：请填写本次金额"));
        grid->setItem(row, AmountColumn, amount);
        grid->setItem(row, NoteColumn, cell(s.note));
    }
    // No row is chosen for the user: a click that comes after a post (the second of a double
    // click) finds the buttons disabled instead of acting on whatever row came first.
    grid->clearSelection();
    grid->setCurrentItem(nullptr);
    updateButtons();
    ui->Date_Postpone->setDate(today.addDays(7));
    setTitle(tr("待确认的定期收支（%1 笔）").arg(due_.size()));
    fitHeight();
    setVisible(!due_.isEmpty());
}

void TDueListPanel::fitHeight() {
    QTableWidget* grid = ui->Grd_Due;
    // Clamped to between 1 and 6 rows: 0 entries count as 1, 4 as 4 and 9 as 6.
    const int rows = std::min<int>(std::max<int>(int(due_.size()), 1), kMostRowsShown);
    const int height = grid->horizontalHeader()->sizeHint().height() + rows * grid->verticalHeader()->defaultSectionSize() +
                       2 * grid->frameWidth() + (grid->horizontalScrollBar()->isVisible() ? grid->horizontalScrollBar()->height() : 0);
    // The button column sets a lower bound, so a short list does not squeeze the buttons beside
    // it.
    grid->setFixedHeight(std::max(height, ui->lay_DueButtons->sizeHint().height()));
}

int TDueListPanel::currentRow() const {
    // selectedRows() reports a row only when all its columns are selected; a single selected cell
    // would count as no choice.
    const QModelIndexList chosen = ui->Grd_Due->selectionModel()->selectedRows();
    const int row = chosen.isEmpty() ? -1 : chosen.first().row();
    // fill() replaces due_ before it empties the grid, so a selection signal in between can still
    // name a row that the new list lacks.
    return row >= 0 && row < due_.size() ? row : -1;
}

void TDueListPanel::updateButtons() {
    const bool chosen = currentRow() >= 0;
    ui->Btn_Confirm->setEnabled(chosen);
    ui->Btn_Skip->setEnabled(chosen);
    ui->Btn_Postpone->setEnabled(chosen);
}

std::optional<double> TDueListPanel::typedAmount(int row) const {
    const QTableWidgetItem* item = ui->Grd_Due->item(row, AmountColumn);
    const QString text = item ? item->text().trimmed() : QString();
    // Only an empty cell means "not filled in"; any other text goes to StrToFloat, so text that is
    // no number raises there.
    if (text.isEmpty()) return std::nullopt;
    return StrToFloat(text);
}

Outcome TDueListPanel::confirmRow(int row, BudgetNotice::Written& written) {
    const Due& due = due_.at(row);
    // A fixed amount is left to the schedule and no amount is passed; otherwise the typed one goes
    // along, or none when the cell is empty.
    const Outcome outcome = TScheduleBook(dataFm).confirm(due, due.schedule.amount ? std::nullopt : typedAmount(row));
    if (outcome == Outcome::Done && due.schedule.ledger == Ledger::Payout) written.append({due.date, due.schedule.item});
    return outcome;
}

void TDueListPanel::actedOn(Outcome outcome, bool posts) {
    fill(today_);
    if (outcome != Outcome::Done)
        Dialogs::showMessage(outcomeText(outcome));
    else if (posts)
        emit posted();
}

void TDueListPanel::Btn_ConfirmClick() {
    const int row = currentRow();
    if (row < 0) return;
    // typedAmount() reads the item's text, which an open editor has not written back yet.
    ui->Grd_Due->setCurrentCell(row, DateColumn);  // ends the editing of the amount cell
    BudgetNotice::Written written;
    actedOn(confirmRow(row, written), true);
    BudgetNotice::report(dataFm->Connect_Data, written);
}

void TDueListPanel::Btn_ConfirmAllClick() {
    // Ends the editing of an amount cell.
    if (QTableWidgetItem* current = ui->Grd_Due->currentItem()) ui->Grd_Due->setCurrentCell(current->row(), DateColumn);
    // Every amount asked for is checked before anything is posted.
    for (int row = 0; row < due_.size(); ++row) {
        if (due_.at(row).schedule.amount) continue;
        if (!typedAmount(row))
            throw EConvertError(
                tr("第 %1 行（%2）的金额还没有填写。").arg(row + 1).arg(due_.at(row).schedule.item));
    }
    // Hides the signal of the same name within this method, hence this->posted() in finish.
    int posted = 0;
    Outcome refused = Outcome::Done;
    BudgetNotice::Written written;
    // Each row is its own transaction: a row that fails stops the rest, the ones before stay.
    const auto finish = [&] {
        // Also runs after a failure: rows posted before it must leave the list, reach the budget
        // notice and be signalled. The signal goes out once for the whole batch.
        fill(today_);
        BudgetNotice::report(dataFm->Connect_Data, written);
        if (posted > 0) emit this->posted();
    };
    try {
        for (int row = 0; row < due_.size(); ++row) {
            const Outcome outcome = confirmRow(row, written);
            if (outcome == Outcome::Done)
                ++posted;
            else if (refused == Outcome::Done)
                refused = outcome;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (refused != Outcome::Done) Dialogs::showMessage(outcomeText(refused));
}

void TDueListPanel::Btn_SkipClick() {
    const int row = currentRow();
    if (row < 0) return;
    // Passing false keeps posted() from being emitted, as skipping adds no record to the figures;
    // postponing does the same.
    actedOn(TScheduleBook(dataFm).skip(due_.at(row)), false);
}

void TDueListPanel::Btn_PostponeClick() {
    const int row = currentRow();
    if (row < 0) return;
    actedOn(TScheduleBook(dataFm).postpone(due_.at(row), ui->Date_Postpone->date(), today_), false);
}
