/*
 * Lists the deleted records and restores the selected ones or empties the bin through the Trash
 * functions. Each action changes the database first, then reads the whole list again instead of
 * removing single rows. showEntries() has to come before showSummary(), because the summary counts
 * the rows of the list. ledgersChanged_ keeps for the caller whether any record came back.
 */
#include "trash/frmtrash.h"

#include <QCoreApplication>
#include <QHeaderView>

#include "data/engine/numbers.h"
#include "kit/busycursor.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmtrash.h"

namespace {

QString caption() { return QCoreApplication::translate("TTrashFm", "回收站"); }

// Same order as the texts in cellsOf(): a column added to one must be added to the other at the
// same place.
enum Column { LedgerColumn, DateColumn, PersonColumn, CardColumn, ItemColumn, AmountColumn, NoteColumn, DeletedColumn };

// A null amount becomes an empty cell, which keeps it apart from a recorded 0.
QStringList cellsOf(const TTrashEntry& entry) {
    return {Trash::ledgerText(entry.ledger),
            entry.riqi.toString(),
            entry.renyuan.toString(),
            entry.kahao.toString(),
            entry.xiangmu.toString(),
            entry.jine.isNull() ? QString() : FloatToStr(entry.jine.toDouble()),
            entry.beizhu.toString(),
            entry.deletedAt};
}

}  // namespace

TTrashFm::TTrashFm(TConnection* connection, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTrashFm>()), connection_(connection) {
    ui->setupUi(this);
    ui->Lst_Trash->header()->setStretchLastSection(false);
    ui->Lst_Trash->header()->setSectionResizeMode(NoteColumn, QHeaderView::Stretch);
    connect(ui->Btn_Restore, &QPushButton::clicked, this, guarded([this] { Btn_RestoreClick(); }));
    connect(ui->Btn_EmptyTrash, &QPushButton::clicked, this, guarded([this] { Btn_EmptyTrashClick(); }));
    connect(ui->Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    showEntries();
    showSummary();
}

// Defined here, where ui_frmtrash.h makes Ui::TTrashFm a complete type: the unique_ptr of the
// header needs that to delete it.
TTrashFm::~TTrashFm() = default;

void TTrashFm::showEntries() {
    QTreeWidget* list = ui->Lst_Trash;
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (const TTrashEntry& entry : Trash::entries(connection_)) {
        auto* item = new QTreeWidgetItem(cellsOf(entry));
        // The entry's id travels with its row; Btn_RestoreClick() reads it back from the same
        // column and role.
        item->setData(LedgerColumn, Qt::UserRole, entry.id);
        item->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(DateColumn, Qt::AlignCenter);
        items << item;
    }
    list->addTopLevelItems(items);
    // Every text whole: a column is as wide as its widest text, the note takes the rest.
    for (int column = 0; column < list->columnCount(); ++column)
        if (column != NoteColumn) list->resizeColumnToContents(column);
    if (!items.isEmpty()) list->setCurrentItem(items.first());
    ui->Btn_Restore->setEnabled(!items.isEmpty());
    ui->Btn_EmptyTrash->setEnabled(!items.isEmpty());
}

// Above 0, keepDays() is named as the limit; at 0 or below the text says that records stay until
// the bin is emptied. lastAction goes in front, so an action's result and the new count share one
// label.
void TTrashFm::showSummary(const QString& lastAction) {
    const int days = Trash::keepDays();
    QString text = ui->Lst_Trash->topLevelItemCount() == 0
                       ? tr("回收站是空的。")
                       : tr("回收站中有 %1 条删除的记录。").arg(ui->Lst_Trash->topLevelItemCount());
    text += days > 0 ? tr("删除满 %1 天的记录会被永久清除。").arg(days)
                     : tr("记录一直保留，直到清空回收站。");
    if (!lastAction.isEmpty()) text = lastAction + text;
    ui->Lbl_Summary->setText(text);
}

QString TTrashFm::outcomeText(const TRestoreOutcome& outcome) {
    QString text = tr("已还原 %1 条记录。").arg(outcome.restored);
    if (outcome.gone > 0)
        text += tr("\n%1 条记录已不在回收站中（可能已被另一个正在运行的 Kestrava 还原或清除）。")
                    .arg(outcome.gone);
    if (!outcome.refused.isEmpty())
        text += tr("\n以下 %1 条记录不能还原，仍留在回收站中：\n").arg(outcome.refused.size()) +
                outcome.refused.join(QLatin1Char('\n'));
    return text;
}

void TTrashFm::Btn_RestoreClick() {
    QList<qint64> chosen;
    for (const QTreeWidgetItem* item : ui->Lst_Trash->selectedItems())
        chosen << item->data(LedgerColumn, Qt::UserRole).toLongLong();
    if (chosen.isEmpty()) {
        Dialogs::information(caption(), tr("请先在列表中选择要还原的记录。"));
        return;
    }
    TRestoreOutcome outcome;
    {
        BusyCursor busy;
        outcome = Trash::restore(connection_, chosen);
    }
    // Set but never cleared: a later restore that brings nothing back does not undo an earlier
    // one.
    if (outcome.restored > 0) ledgersChanged_ = true;
    // Needed even if nothing was restored, since records counted as gone must leave the list.
    showEntries();
    showSummary(tr("已还原 %1 条记录。").arg(outcome.restored));
    if (!outcome.refused.isEmpty() || outcome.gone > 0) Dialogs::information(caption(), outcomeText(outcome));
}

void TTrashFm::Btn_EmptyTrashClick() {
    const int count = ui->Lst_Trash->topLevelItemCount();
    if (count == 0) return;
    const QString question =
        tr("确认要清空回收站么?\n\n回收站中的 %1 条记录将被永久删除，不能再还原。").arg(count);
    if (Dialogs::question(caption(), question, Dialogs::Answer::No) != Dialogs::Answer::Yes) return;
    // The count reported is what Trash::empty() returns; the one in the question dates from when
    // the list was read.
    int removed = 0;
    {
        BusyCursor busy;
        removed = Trash::empty(connection_);
    }
    showEntries();
    showSummary(tr("已永久删除 %1 条记录。").arg(removed));
}
