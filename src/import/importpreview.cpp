/*
 * Shows an import plan as an editable table and writes the user's choices straight into the plan's
 * rows. An edit comes in through setData, which checks it against the choices on offer, changes
 * the row and notes the choice by row number in edits_. In files that bring their own categories
 * an item choice also spreads to rows of the same category, and followers_ notes whose choice each
 * took. setPlan relies on both notes: when edits are kept, it replays them on the new plan. Since
 * they are keyed by row number, a kept edit fits only a plan with the same rows in the same order.
 */
#include "import/importpreview.h"

#include <QBrush>
#include <QComboBox>
#include <QGuiApplication>
#include <QPalette>
#include <QSet>

#include "data/engine/numbers.h"

namespace {

// The old detail belonged to the basis just replaced, so it is cleared with it.
void setByHand(PlannedRow& row, const QString& xiangmu) {
    row.xiangmu = xiangmu;
    row.basis = ItemBasis::Hand;
    row.basisDetail.clear();
}

// Whether a row takes the hand choice made for its category: a rule's item stays, as the next
// file of the program gets it too, and a refund keeps its payment's.
bool followsCategory(const PlannedRow& row) {
    // Basis Hand passes, so a follower can take a second choice of its origin. Rows the user set
    // themselves are held back in spreadByCategory through edits_, not here.
    return row.canImport() && row.basis != ItemBasis::Rule && row.basis != ItemBasis::Payment;
}

// The category is written after setByHand, which clears the detail. It marks a row that followed,
// where one set directly has an empty detail.
void followByHand(PlannedRow& row, const QString& xiangmu) {
    setByHand(row, xiangmu);
    row.basisDetail = row.bill.category;
}

}  // namespace

ImportPreviewModel::ImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImportPreviewModel::setPlan(ImportPlan* plan, const ItemChooser* chooser, bool keepEdits) {
    beginResetModel();
    plan_ = plan;
    chooser_ = chooser;
    planned_.clear();
    // A null plan drops the edits as well. applyEdits relies on this: with both hashes empty its
    // loops never touch plan_.
    if (!keepEdits || !plan_) {
        edits_.clear();
        followers_.clear();
    }
    // The rules' decisions must be noted before applyEdits, because include overwrites them in the
    // rows.
    if (plan_)
        for (const PlannedRow& row : plan_->rows) planned_ << row.decision;
    // Runs before applyEdits, which asks offersItem about the new items and then replaces items in
    // the rows they were gathered from.
    collectNewItems();
    applyEdits();
    endResetModel();
}

// Only the display changes: the name is filled in by text() and the plan's rows keep their empty
// person. Without the check an empty table would announce row -1.
void ImportPreviewModel::setDefaultPerson(const QString& renyuan) {
    defaultPerson_ = renyuan;
    if (rowCount() > 0) emit dataChanged(index(0, Person), index(rowCount() - 1, Person));
}

// Another program's categories that name no item become items of their own when imported: a
// ledger new to the household has no others, so a row may be moved to one of them by hand.
void ImportPreviewModel::collectNewItems() {
    newItems_.clear();
    if (!plan_ || !chooser_) return;
    QHash<ImportLedger, QSet<QString>> seen;  // each name looked up once, however many rows take it
    for (const PlannedRow& row : plan_->rows) {
        if (!row.canImport() || row.ledger == ImportLedger::Bank || row.xiangmu.isEmpty()) continue;
        QSet<QString>& names = seen[row.ledger];
        if (names.contains(row.xiangmu)) continue;
        names.insert(row.xiangmu);
        // With neither name known to the chooser, rows naming A, B, A add A and B once each.
        if (!chooser_->hasItem(row.ledger, row.xiangmu)) newItems_[row.ledger] << row.xiangmu;
    }
}

QStringList ImportPreviewModel::itemChoices(ImportLedger ledger) const {
    QStringList items = chooser_ ? chooser_->items(ledger) : QStringList();
    return items + newItems_.value(ledger);
}

// The one test for an item choice, used for fresh edits and replayed ones alike. Without a chooser
// nothing is offered, since collectNewItems then leaves newItems_ empty.
bool ImportPreviewModel::offersItem(ImportLedger ledger, const QString& item) const {
    return (chooser_ && chooser_->hasItem(ledger, item)) || newItems_.value(ledger).contains(item);
}

void ImportPreviewModel::applyEdits() {
    for (auto edit = edits_.cbegin(); edit != edits_.cend(); ++edit) {
        if (edit.key() >= plan_->rows.size()) continue;
        PlannedRow& row = plan_->rows[edit.key()];
        if (!row.canImport()) continue;  // stored meanwhile, or no longer a ledger's
        if (edit->included) include(edit.key(), *edit->included);
        // An item no longer on offer leaves the plan's own item in place. The edit stays in edits_
        // and may fit again in a later plan.
        if (edit->item && offersItem(row.ledger, *edit->item)) setByHand(row, *edit->item);
    }
    for (auto follower = followers_.cbegin(); follower != followers_.cend(); ++follower) {
        if (follower.key() >= plan_->rows.size()) continue;
        PlannedRow& row = plan_->rows[follower.key()];
        // The item comes from the origin's edit, not from its row, so followers keep it even when
        // the origin itself can no longer be imported.
        const std::optional<QString> item = edits_.value(follower.value()).item;
        if (item && followsCategory(row) && offersItem(row.ledger, *item)) followByHand(row, *item);
    }
}

// The rows of the origin's category that follow no other row's hand choice take the origin's; a
// row that follows one already and is then set by hand is corrected alone. Returns whether any
// other row changed.
bool ImportPreviewModel::spreadByCategory(int origin) {
    // The origin's row must already hold the new item, as setData sees to, because it is copied
    // from there to the others.
    followers_.remove(origin);
    const PlannedRow chosen = plan_->rows.at(origin);
    if (!bringsOwnCategories(plan_->format) || chosen.bill.category.isEmpty()) return false;
    bool spread = false;
    for (int i = 0; i < plan_->rows.size(); ++i) {
        // A row that follows nobody defaults to the origin and passes. Say rows 2, 5 and 7 share a
        // category: a choice on 2 takes 5 and 7 along. A later choice on 5 changes 5 alone, since
        // 2 has its own edit and 7 still follows 2. Another choice on 2 then reaches 7 but not 5.
        if (i == origin || edits_.value(i).item || followers_.value(i, origin) != origin) continue;
        PlannedRow& row = plan_->rows[i];
        if (row.ledger != chosen.ledger || row.bill.category != chosen.bill.category || !followsCategory(row)) continue;
        followers_.insert(i, origin);
        followByHand(row, chosen.xiangmu);
        spread = true;
    }
    return spread;
}

void ImportPreviewModel::include(int index, bool included) {
    // A suspect the user leaves out stays a suspect, so the list still says why.
    const ImportDecision left = planned_.at(index) == ImportDecision::Suspect ? ImportDecision::Suspect : ImportDecision::Skip;
    // The way back comes from planned_, as the row itself may say Import by now: a suspect taken
    // in and left out again returns to Suspect, a row planned as Import becomes Skip.
    plan_->rows[index].decision = included ? ImportDecision::Import : left;
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !plan_ ? 0 : int(plan_->rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The titles are looked up by column number, so their order must match the Column enum.
    static const QStringList titles = {tr("行"),   tr("决定"), tr("账目"),
                                       tr("日期"), tr("金额"), tr("人员"), tr("项目"), tr("项目依据"),
                                       tr("分类"), tr("交易对方和商品"), tr("说明")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return titles.value(section);
    return {};
}

QString ImportPreviewModel::text(const PlannedRow& row, int column) const {
    switch (column) {
    case Line: return QString::number(row.bill.line);
    // setData and the combo box recognise a decision by this same text, so all of them must go
    // through importDecisionText.
    case Decision: return importDecisionText(row.decision);
    case Ledger: return importLedgerText(row.ledger);
    case Date: return row.bill.date.toString(Qt::ISODate);
    case Amount: return FloatToStr(row.amount);
    case Person:
        if (row.ledger == ImportLedger::None) return {};
        return row.renyuan.isEmpty() ? defaultPerson_ : row.renyuan;
    case Item: return row.ledger == ImportLedger::None ? QString() : row.xiangmu;
    case Basis: return row.ledger == ImportLedger::None ? QString() : itemBasisText(row);
    case Category: return row.bill.category;
    case Note: return row.kahao.isEmpty() ? row.beizhu : QStringLiteral("%1 %2").arg(row.kahao, row.beizhu).trimmed();
    case Reason: return row.reason;
    }
    return {};
}

// The second choice must name the decision that include would write, or the cell would show a text
// its own list lacks.
QStringList ImportPreviewModel::decisionChoices(int row) const {
    // A suspect the user leaves out stays a suspect, so the list still says why.
    const QString out = importDecisionText(planned_.at(row) == ImportDecision::Suspect ? ImportDecision::Suspect
                                                                                       : ImportDecision::Skip);
    return {importDecisionText(ImportDecision::Import), out};
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!plan_ || !index.isValid()) return {};
    const PlannedRow& row = plan_->rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return text(row, index.column());
    case Qt::TextAlignmentRole:
        return index.column() == Amount || index.column() == Line ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        // A suspect stays readable: it waits for the user's decision.
        if (!row.willImport() && row.decision != ImportDecision::Suspect)
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        // Tested after the greying, so a negative amount in a row left out is grey, not red.
        if (index.column() == Amount && row.amount < 0) return QBrush(Qt::red);
        return {};
    case Qt::BackgroundRole:
        if (row.decision == ImportDecision::Suspect) return QBrush(QColor(255, 236, 179));
        return {};
    // An empty answer makes the delegate fall back to the standard editor. Whether the cell can be
    // edited at all is decided in flags.
    case ChoicesRole:
        if (index.column() == Decision) return decisionChoices(index.row());
        if (index.column() == Item && row.ledger != ImportLedger::Bank) return itemChoices(row.ledger);
        return {};
    }
    return {};
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!plan_ || !index.isValid()) return flags;
    const PlannedRow& row = plan_->rows.at(index.row());
    // A bank movement's item says which way the money went: the file decides it.
    const bool itemChosen = index.column() == Item && row.ledger != ImportLedger::Bank;
    if ((index.column() == Decision || itemChosen) && row.canImport()) flags |= Qt::ItemIsEditable;
    return flags;
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // An invalid index has no editable flag, so it is refused here before any row is read.
    if (!plan_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    PlannedRow& row = plan_->rows[index.row()];
    const QString text = value.toString();
    int first = index.row();  // the rows that changed
    int last = index.row();
    if (index.column() == Decision) {
        if (!decisionChoices(index.row()).contains(text)) return false;
        const bool included = text == importDecisionText(ImportDecision::Import);
        include(index.row(), included);
        // Noted beside the change to the row, since a new plan brings fresh rows and only edits_
        // can restore the choice.
        edits_[index.row()].included = included;
    } else {
        if (!offersItem(row.ledger, text)) return false;
        setByHand(row, text);
        edits_[index.row()].item = text;
        if (spreadByCategory(index.row())) {
            // Followers may lie anywhere in the table, so all rows are announced.
            first = 0;
            last = rowCount() - 1;
        }
    }
    // Whole rows are announced, because a decision recolours every cell and an item changes the
    // basis too.
    emit dataChanged(this->index(first, 0), this->index(last, ColumnCount - 1));
    emit planEdited();
    return true;
}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStringList choices = index.data(ImportPreviewModel::ChoicesRole).toStringList();
    if (choices.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->addItems(choices);
    return combo;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // findText gives -1 for a text missing from the list, such as an empty item; the first choice
    // is then selected instead of none.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(qMax(0, combo->findText(index.data(Qt::EditRole).toString())));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // setData checks the text once more, and a refused one leaves the plan as it was.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}
