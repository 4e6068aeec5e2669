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

QTableWidgetItem* cell(const QString& text, bool editable = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QString settledElsewhereText() {
    return QCoreApplication::translate("TDueListPanel",
                                       "这一笔已在别处确认、跳过或推迟，没有再记账。列表已刷新。");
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
    setVisible(false);
}

TDueListPanel::~TDueListPanel() = default;

int TDueListPanel::rowCount() const { return ui->Grd_Due->rowCount(); }

void TDueListPanel::fill(QDate today) {
    today_ = today;
    due_ = dataFm && dataFm->Connect_Data->Connected() ? TScheduleBook(dataFm).due(today) : QList<Due>();
    QTableWidget* grid = ui->Grd_Due;
    grid->setRowCount(0);
    grid->setRowCount(int(due_.size()));
    for (int row = 0; row < due_.size(); ++row) {
        const Due& due = due_.at(row);
        const Schedule& s = due.schedule;
        QString date = due.date.toString(QStringLiteral("yyyy-MM-dd"));
        if (due.date != due.due) date += tr("（原 %1）").arg(due.due.toString(QStringLiteral("yyyy-MM-dd")));
        grid->setItem(row, DateColumn, cell(date));
        grid->setItem(row, LedgerColumn, cell(ledgerText(s.ledger)));
        grid->setItem(row, PersonColumn, cell(s.person));
        grid->setItem(row, ItemColumn, cell(s.ledger == Ledger::Bank ? s.item + QStringLiteral(" ") + s.card : s.item));
        QTableWidgetItem* amount = cell(s.amount ? FloatToStr(*s.amount) : QString(), !s.amount);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!s.amount) amount->setToolTip(tr("每次询问金额：请填写本次金额"));
        grid->setItem(row, AmountColumn, amount);
        grid->setItem(row, NoteColumn, cell(s.note));
    }
    if (!due_.isEmpty()) grid->setCurrentCell(0, DateColumn);
    ui->Date_Postpone->setDate(today.addDays(7));
    setTitle(tr("待确认的定期收支（%1 笔）").arg(due_.size()));
    fitHeight();
    setVisible(!due_.isEmpty());
}

void TDueListPanel::fitHeight() {
    QTableWidget* grid = ui->Grd_Due;
    const int rows = std::min<int>(std::max<int>(int(due_.size()), 1), kMostRowsShown);
    const int height = grid->horizontalHeader()->sizeHint().height() + rows * grid->verticalHeader()->defaultSectionSize() +
                       2 * grid->frameWidth() + (grid->horizontalScrollBar()->isVisible() ? grid->horizontalScrollBar()->height() : 0);
    grid->setFixedHeight(std::max(height, ui->lay_DueButtons->sizeHint().height()));
}

int TDueListPanel::currentRow() const {
    const int row = ui->Grd_Due->currentRow();
    return row >= 0 && row < due_.size() ? row : -1;
}

std::optional<double> TDueListPanel::typedAmount(int row) const {
    const QTableWidgetItem* item = ui->Grd_Due->item(row, AmountColumn);
    const QString text = item ? item->text().trimmed() : QString();
    if (text.isEmpty()) return std::nullopt;
    return StrToFloat(text);
}

bool TDueListPanel::confirmRow(int row, BudgetNotice::Written& written) {
    const Due& due = due_.at(row);
    const bool done =
        TScheduleBook(dataFm).confirm(due, due.schedule.amount ? std::nullopt : typedAmount(row)) == Outcome::Done;
    if (done && due.schedule.ledger == Ledger::Payout) written.append({due.date, due.schedule.item});
    return done;
}

void TDueListPanel::settledElsewhere() {
    Dialogs::showMessage(settledElsewhereText());
    fill(today_);
}

void TDueListPanel::Btn_ConfirmClick() {
    const int row = currentRow();
    if (row < 0) return;
    ui->Grd_Due->setCurrentCell(row, DateColumn);  // ends the editing of the amount cell
    BudgetNotice::Written written;
    const bool done = confirmRow(row, written);
    fill(today_);
    BudgetNotice::report(dataFm->Connect_Data, written);
    if (done)
        emit posted();
    else
        settledElsewhere();
}

void TDueListPanel::Btn_ConfirmAllClick() {
    ui->Grd_Due->setCurrentCell(currentRow(), DateColumn);
    // Every amount asked for is checked before anything is posted.
    for (int row = 0; row < due_.size(); ++row) {
        if (due_.at(row).schedule.amount) continue;
        if (!typedAmount(row))
            throw EConvertError(
                tr("第 %1 行（%2）的金额还没有填写").arg(row + 1).arg(due_.at(row).schedule.item));
    }
    int posted = 0, elsewhere = 0;
    BudgetNotice::Written written;
    // Each row is its own transaction: a row that fails stops the rest, the ones before stay.
    const auto finish = [&] {
        fill(today_);
        BudgetNotice::report(dataFm->Connect_Data, written);
        if (posted > 0) emit this->posted();
    };
    try {
        for (int row = 0; row < due_.size(); ++row) ++(confirmRow(row, written) ? posted : elsewhere);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (elsewhere > 0) Dialogs::showMessage(settledElsewhereText());
}

void TDueListPanel::Btn_SkipClick() {
    const int row = currentRow();
    if (row < 0) return;
    if (TScheduleBook(dataFm).skip(due_.at(row)) == Outcome::Done)
        fill(today_);
    else
        settledElsewhere();
}

void TDueListPanel::Btn_PostponeClick() {
    const int row = currentRow();
    if (row < 0) return;
    if (TScheduleBook(dataFm).postpone(due_.at(row), ui->Date_Postpone->date(), today_) == Outcome::Done)
        fill(today_);
    else
        settledElsewhere();
}
