/*
 * Shows a dataset's buffered records as a table and edits them in place. TDataSetModel answers the
 * view from the dataset's buffer, turns the data source's signals into model signals and writes
 * cell texts in setData. TDBGrid keeps the view's current row and the dataset's current record
 * equal in both directions, with syncing_ stopping the echo. When the dataset collects its
 * controls' values, updateRecord has the grid commit its open editor into pending_ and then writes
 * those texts to the fields. A new grid can take the model and row header of a hidden grid on the
 * same source instead of listing the rows again.
 */
#include "kit/dbgrid.h"

#include "data/engine/datasource.h"
#include "kit/guard.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Pick-list columns are edited with a fixed list; choosing an item commits it at once.
class TDBGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const QStringList items = pickList(index);
        if (items.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(items);
        // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
        // loading the editor commits nothing. The cast is needed because commitData is a non-const
        // signal and createEditor is const.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<TDBGridDelegate*>(this)->commitData(combo);
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !pickList(index).isEmpty()) {
            // A cell text missing from the list gives -1 and leaves the combo without a selection;
            // setModelData then writes nothing, so the stored text survives opening and closing
            // the editor.
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !pickList(index).isEmpty()) {
            if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // The grid's model can change hands (see TDBGrid::takeOverHiddenList); the index names it.
    static QStringList pickList(const QModelIndex& index) {
        const auto* model = qobject_cast<const TDataSetModel*>(index.model());
        if (!model) return {};
        const auto& columns = model->columns();
        // A column beyond the model's list has no pick list and gets the standard editor.
        return index.column() < columns.size() ? columns[index.column()].pickList : QStringList();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSetModel::~TDataSetModel() {
    // The source was given this object's address by addLink, so the link has to be withdrawn
    // before the model goes.
    if (source_) source_->removeLink(this);
}

TDataSet* TDataSetModel::dataSet() const { return source_ ? source_->DataSet() : nullptr; }

void TDataSetModel::setDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) {
        disconnect(source_, nullptr, this, nullptr);
        source_->removeLink(this);
    }
    source_ = source;
    if (source_) {
        // Asked directly by the dataset's UpdateRecord: a refused text leaves Post through
        // its caller.
        source_->addLink(this);
        connect(source_, &TDataSource::dataSetChanged, this, &TDataSetModel::resetAll);
        connect(source_, &TDataSource::dataChanged, this, &TDataSetModel::recordsChanged);
        // A row moved by itself keeps the others' state: a reset over a million rows would
        // rebuild the row header each time a record is added.
        connect(source_, &TDataSource::rowAboutToBeInserted, this, [this](int position) {
            // movingRows_ makes TDBGrid::currentChanged ignore the current row that the view
            // shifts by itself until the row change is complete.
            movingRows_ = true;
            beginInsertRows({}, position, position);
            // The mark stays with its record: with the indicator on row 5, an insertion at 3 or at
            // 5 makes it 6, while one at 6 leaves it.
            if (indicatorRow_ >= position) ++indicatorRow_;
        });
        connect(source_, &TDataSource::rowInserted, this, [this] {
            endInsertRows();
            rowsMoved();
        });
        connect(source_, &TDataSource::rowAboutToBeRemoved, this, [this](int position) {
            movingRows_ = true;
            beginRemoveRows({}, position, position);
            // Removing row 3 moves an indicator on 5 to 4; removing row 5 itself gives -1, no
            // marked row, until currentMoved or resetAll sets it again.
            if (indicatorRow_ == position) indicatorRow_ = -1;
            else if (indicatorRow_ > position) --indicatorRow_;
        });
        connect(source_, &TDataSource::rowRemoved, this, [this] {
            endRemoveRows();
            rowsMoved();
        });
        connect(source_, &TDataSource::recordsAppended, this, &TDataSetModel::resetAll);
        connect(source_, &TDataSource::scrolled, this, &TDataSetModel::currentMoved);
        connect(source_, &TDataSource::recordChanged, this, &TDataSetModel::fieldChanged);
        connect(source_, &TDataSource::stateChanged, this, &TDataSetModel::stateChanged);
        connect(source_, &QObject::destroyed, this, &TDataSetModel::resetAll);
    }
    resetAll();
}

void TDataSetModel::setColumns(const QList<TDBGridColumn>& columns) {
    configured_ = columns;
    resetAll();
}

void TDataSetModel::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    // The editable flag of the cells has changed, so the view is told about the whole table; an
    // empty table has no valid corner indexes to name.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Rebuilds columns and rows from scratch. The grid answers the modelReset signal at the end with
// applyLayout and followDataSet, so column bindings and indicator must be right before
// endResetModel.
void TDataSetModel::resetAll() {
    // The reset already covers an earlier row move, so the next dataChanged must not be taken for
    // that move's follow-up.
    rowsMoved_ = false;
    beginResetModel();
    pending_.clear();
    rebind();
    TDataSet* ds = dataSet();
    indicatorRow_ = ds && ds->Active() ? ds->bufferIndex() : -1;
    endResetModel();
}

// Ends a single-row insertion or removal. Pending texts are keyed by column alone and belong to
// the current row, which the move may have changed, so they are dropped.
void TDataSetModel::rowsMoved() {
    movingRows_ = false;
    rowsMoved_ = true;
    pending_.clear();
}

void TDataSetModel::recordsChanged() {
    // A dataChanged after a single-row move needs no reset, since the rows were already announced.
    // Adding one record thus ends in currentMoved; a second dataChanged without a new move resets
    // everything.
    if (!rowsMoved_) {
        resetAll();
        return;
    }
    rowsMoved_ = false;
    currentMoved();
}

// Works out the columns to show and the field behind each one. Without configured columns there is
// one per field of the dataset. fieldIndex_ runs parallel to shown_, with -1 where the dataset has
// no field of that name, so such a column stays visible but empty.
void TDataSetModel::rebind() {
    TDataSet* ds = dataSet();
    shown_ = configured_;
    if (shown_.isEmpty() && ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TDBGridColumn column;
            column.fieldName = ds->Fields(i)->FieldName();
            shown_ << column;
        }
    }
    fieldIndex_.clear();
    for (const TDBGridColumn& column : shown_) {
        const TField* field = ds ? ds->FindField(column.fieldName) : nullptr;
        fieldIndex_ << (field ? field->Index() : -1);
    }
}

TField* TDataSetModel::columnField(int column) const {
    TDataSet* ds = dataSet();
    if (!ds || column < 0 || column >= fieldIndex_.size() || fieldIndex_[column] < 0) return nullptr;
    // The positions were stored by the last rebind; the dataset may have fewer fields by now.
    if (fieldIndex_[column] >= ds->FieldCount()) return nullptr;
    return ds->Fields(fieldIndex_[column]);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    TDataSet* ds = dataSet();
    if (parent.isValid() || !ds || !ds->Active()) return 0;
    // Rows are positions in the dataset's buffer, the same numbers that bufferIndex and
    // moveToBufferIndex use.
    return ds->bufferCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QString TDataSetModel::fieldText(int row, int column) const {
    const TField* field = columnField(column);
    if (!field) return {};
    TDataSet* ds = dataSet();
    // A text not yet accepted by its field hides the stored value, but just on the current row,
    // since pending_ does not record a row.
    if (row == ds->bufferIndex()) {
        auto it = pending_.constFind(column);
        if (it != pending_.constEnd()) return *it;
    }
    // The value is read from the buffer by row and formatted by the field, so painting other rows
    // does not move the dataset's current record.
    return field->TextOf(ds->bufferValue(row, field->Index()));
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return fieldText(index.row(), index.column());
        case Qt::TextAlignmentRole: {
            const Qt::Alignment own = shown_[index.column()].alignment;
            // An alignment without any flag set means the column leaves the choice to its field.
            if (own) return QVariant::fromValue(own);
            if (const TField* field = columnField(index.column()))
                return QVariant::fromValue(field->Alignment());
            return {};
        }
        case Qt::ForegroundRole:
            if (shown_[index.column()].foreground.isValid()) return shown_[index.column()].foreground;
            return {};
        default:
            return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= shown_.size()) return {};
        if (role == Qt::DisplayRole) {
            const TDBGridColumn& column = shown_[section];
            return column.title.isEmpty() ? column.fieldName : column.title;
        }
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (role == Qt::DisplayRole) {
        TDataSet* ds = dataSet();
        // Rows other than the current one get an empty string, so their headers stay blank instead
        // of showing row numbers.
        if (!ds || section != ds->bufferIndex()) return QString();
        switch (ds->State()) {
            case TDataSetState::dsInsert: return QStringLiteral("*");
            case TDataSetState::dsEdit: return QStringLiteral("I");
            default: return QStringLiteral("▶");
        }
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    TDataSet* ds = dataSet();
    const TField* field = columnField(index.column());
    // A cell is editable when the model, the dataset and the field all allow writing and the
    // column is bound to a field. setData and the grid's Enter key rely on this same flag.
    if (!readOnly_ && ds && !ds->ReadOnly() && field && !field->ReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Takes a cell text on one of two paths. During updateRecord it is just noted in pending_;
// otherwise it is written to the field at once, moving to the row and starting an edit as needed,
// with errors going through guardedCall. The result tells whether the text was accepted.
bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    TDataSet* ds = dataSet();
    TField* field = columnField(index.column());
    const int column = index.column();
    const QString text = value.toString();
    if (collecting_) {
        // Inside UpdateRecord: the write happens right after, and its error leaves Post.
        if (index.row() == ds->bufferIndex() && text != fieldText(index.row(), column))
            pending_[column] = text;
        return true;
    }
    bool written = false;
    guardedCall([&] {
        if (index.row() != ds->bufferIndex()) ds->moveToBufferIndex(index.row());
        // The move can leave the dataset on another record; stopping here keeps the text out of
        // that record, and the attempt counts as failed.
        if (index.row() != ds->bufferIndex()) return;
        // Unchanged text must not put the dataset into edit. A pending text rules this shortcut
        // out: if the field holds "5" and "abc" was refused, typing "5" again has to go on and
        // replace the pending "abc".
        if (!pending_.contains(column) && text == field->AsString()) {
            written = true;
            return;
        }
        if (ds->State() == TDataSetState::dsBrowse) ds->Edit();
        // Noted before the write and removed after it, so a text the field refuses by throwing
        // stays in the cell and is tried again by updateRecord.
        pending_[column] = text;
        field->setAsString(text);
        pending_.remove(column);
        written = true;
    });
    // TDBGrid::currentChanged compares this count before and after a commit to learn whether the
    // cell being left was refused.
    if (!written) ++failures_;
    // The row is asked for again because the write may have moved the current record. The whole
    // row is repainted, whether the text was accepted or refused.
    const int row = ds->bufferIndex();
    if (row >= 0 && row < rowCount()) emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return written;
}

void TDataSetModel::currentMoved() {
    // Pending texts belong to the record being left and must not appear on the new one.
    pending_.clear();
    TDataSet* ds = dataSet();
    const int row = ds && ds->Active() ? ds->bufferIndex() : -1;
    const int old = indicatorRow_;
    indicatorRow_ = row;
    // Both the old and the new row header are redrawn: going from row 4 to 5 takes the mark off 4
    // and puts it on 5. The old row is checked against the count, as it may no longer exist.
    if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

void TDataSetModel::fieldChanged(TField*) {
    TDataSet* ds = dataSet();
    const int row = ds ? ds->bufferIndex() : -1;
    if (row < 0 || row >= rowCount() || columnCount() == 0) return;
    // The whole row is announced whichever field changed, so other columns bound to the same field
    // are redrawn too.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TDataSetModel::stateChanged() {
    TDataSet* ds = dataSet();
    // Once the dataset is no longer editing, refused texts are given up and the cells show the
    // stored values again.
    if (!ds || !ds->Editing()) pending_.clear();
    const int row = ds ? ds->bufferIndex() : -1;
    if (row >= 0 && row < rowCount()) {
        emit headerDataChanged(Qt::Vertical, row, row);
        if (columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

// Runs when the dataset collects its controls' values. The grid's callback first commits an open
// cell editor, which lands in pending_ because collecting_ is set; then the pending texts go to
// their fields. No guardedCall here: an error has to reach the caller so that it stops Post.
void TDataSetModel::updateRecord() {
    if (beforeUpdateRecord) {
        const bool old = collecting_;
        collecting_ = true;
        try {
            beforeUpdateRecord();
        } catch (...) {
            // The old value is put back on the error path as well; with collecting_ left on, later
            // cell edits would be noted in pending_ but not written.
            collecting_ = old;
            throw;
        }
        collecting_ = old;
    }
    // The map is read afresh in each round, because the signals a write sets off may clear it.
    // With columns 1 and 3 pending and 3 refused, 1 is written and removed, 3 stays pending and
    // its exception leaves the loop.
    while (!pending_.isEmpty()) {
        const int column = pending_.firstKey();
        TField* field = columnField(column);
        if (field) field->setAsString(pending_.first());
        pending_.remove(column);
    }
}

// ---------------------------------------------------------------------------------------

namespace {

// Every grid in existence, for a new grid to find the hidden one whose list it can take.
QList<TDBGrid*>& allGrids() {
    // Being local to the function, the list is built on first use and so exists before the first
    // grid registers.
    static QList<TDBGrid*> grids;
    return grids;
}

}  // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataSetModel(this)) {
    setModel(model_);
    setItemDelegate(new TDBGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setReadOnly(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    configureRowHeader(verticalHeader());
    connectModel();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TDBGrid::fitColumnsToText);
    // A drag may widen a column but not cut the texts in view.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // layingOut_ marks the grid's own resizing; what remains is taken as the user's drag and
        // remembered.
        if (layingOut_ || section >= model_->columns().size()) return;
        // Kept by lower-case field name and not by position, so the width survives model resets
        // and a changed column order.
        userWidths_[model_->columns()[section].fieldName.toLower()] = size;
        fitColumnsToText();
    });
    allGrids().append(this);
}

TDBGrid::~TDBGrid() { allGrids().removeOne(this); }

void TDBGrid::configureRowHeader(QHeaderView* header) {
    // Fixed row heights and no per-row sizing: a large dataset must not be measured.
    const int rowHeight = fontMetrics().height() + 6;
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultSectionSize(rowHeight);
    header->setMinimumSectionSize(rowHeight);
    header->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 12);
    header->setHighlightSections(false);
}

void TDBGrid::connectModel() {
    // Assigning the callback replaces the one set by a model's former grid, so a model taken over
    // commits this grid's editor.
    model_->beforeUpdateRecord = [this] { commitOpenEditor(); };
    // A reset drops the view's current cell and selection, so both layout and position are
    // restored from the dataset.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyLayout();
        followDataSet();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                fitRowsToText(topLeft.row(), bottomRight.row());
            });
}

// The row header keeps an entry per row, and making those entries for a million records is
// most of what opening such a list costs. Each opening of an editor makes a new grid over
// the same data source while the grid of the editor's previous instance, no longer shown,
// still lists those rows: the new grid takes its model and row header over, entries and all.
bool TDBGrid::takeOverHiddenList(TDataSource* source) {
    const auto donor = std::find_if(allGrids().cbegin(), allGrids().cend(),
                                    [&](const TDBGrid* grid) { return grid->canHandOverListTo(this, source); });
    if (donor == allGrids().cend()) return false;
    // Model and header are fetched before releaseList, which gives the donor new ones.
    TDataSetModel* taken = (*donor)->model_;
    QHeaderView* rowHeader = (*donor)->verticalHeader();
    (*donor)->releaseList();

    TDataSetModel* own = model_;
    disconnect(own, nullptr, this, nullptr);
    model_ = taken;
    taken->setParent(this);
    // The header is bound to the taken model already, so neither call below lists the
    // rows again; the grid's own empty header goes.
    setVerticalHeader(rowHeader);
    setModel(taken);
    // Deleted after setModel, when the view no longer refers to it.
    delete own;
    connectModel();
    // Taking over a filled model emits no modelReset, so the layout is applied by hand.
    applyLayout();
    return true;
}

bool TDBGrid::canHandOverListTo(const TDBGrid* other, TDataSource* source) const {
    // The list fits when source, configured columns and read-only setting agree, as the model
    // carries all three. A grid that is visible, holds a refused text or has an editor open keeps
    // its list, since that work would go with it.
    return other != this && source && !isVisible() && model_->dataSource() == source &&
           model_->configuredColumns() == other->model_->configuredColumns() &&
           model_->isReadOnly() == other->model_->isReadOnly() && !model_->hasPendingText() &&
           state() != QAbstractItemView::EditingState;
}

// Strips this grid of its model and row header and leaves it usable, with an empty model of the
// same columns and read-only setting but no data source.
void TDBGrid::releaseList() {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    // Cleared so that a later setDataSource with the same source is not skipped as unchanged.
    source_ = nullptr;
    disconnect(model_, nullptr, this, nullptr);
    QHeaderView* handedOver = verticalHeader();
    disconnect(handedOver, nullptr, this, nullptr);
    // setVerticalHeader deletes a previous header that is still the view's child, so it is
    // detached first to survive for the new grid.
    handedOver->setParent(nullptr);

    auto* fresh = new TDataSetModel(this);
    fresh->setColumns(model_->configuredColumns());
    fresh->setReadOnly(model_->isReadOnly());
    auto* rowHeader = new QHeaderView(Qt::Vertical, this);
    configureRowHeader(rowHeader);
    // Bound before it is set, so that the view does not bind it to the handed-over rows.
    rowHeader->setModel(fresh);
    setVerticalHeader(rowHeader);
    model_ = fresh;
    setModel(fresh);
    connectModel();
}

void TDBGrid::setDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    // The editor belongs to a record of the former source; it is closed without committing its
    // text.
    closeOpenEditor();
    // A model taken over is already linked to this source. With a null source no donor qualifies,
    // and the model is simply unlinked.
    if (!takeOverHiddenList(source)) model_->setDataSource(source);
    if (source_) {
        // Connected after the model's own handlers, so the rows are already up to date.
        connect(source_, &TDataSource::scrolled, this, &TDBGrid::followDataSet);
        connect(source_, &TDataSource::stateChanged, this, &TDBGrid::stateChanged);
    }
    followDataSet();
}

// Returns the position of the new column. The configured list is extended, not the shown one, so
// the first call replaces the automatic columns: a grid showing 8 fields by itself has 1 column
// afterwards.
int TDBGrid::addColumn(const QString& fieldName, const QString& title, int width,
                       const QStringList& pickList) {
    QList<TDBGridColumn> columns = model_->configuredColumns();
    TDBGridColumn column;
    column.fieldName = fieldName;
    column.title = title;
    column.width = width;
    column.pickList = pickList;
    columns << column;
    model_->setColumns(columns);
    return static_cast<int>(columns.size()) - 1;
}

// With no configured columns, rebind goes back to one column per field.
void TDBGrid::clearColumns() { model_->setColumns({}); }

void TDBGrid::setColumnAlignment(int column, Qt::Alignment alignment) {
    QList<TDBGridColumn> columns = model_->configuredColumns();
    // Positions count configured columns, so on a grid with automatic columns this does nothing.
    if (column < 0 || column >= columns.size()) return;
    columns[column].alignment = alignment;
    model_->setColumns(columns);
}

void TDBGrid::setColumnForeground(int column, const QColor& colour) {
    QList<TDBGridColumn> columns = model_->configuredColumns();
    if (column < 0 || column >= columns.size()) return;
    columns[column].foreground = colour;
    model_->setColumns(columns);
}

void TDBGrid::setReadOnly(bool readOnly) {
    model_->setReadOnly(readOnly);
    // Tab steps through the cells of a grid being edited, and past a list.
    setTabKeyNavigation(!readOnly);
    if (readOnly) {
        // What the open editor holds is dropped, not committed.
        closeOpenEditor();
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionBehavior(QAbstractItemView::SelectRows);
    } else {
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        setSelectionBehavior(QAbstractItemView::SelectItems);
    }
}

QString TDBGrid::cellText(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

// Sets each column's width by precedence: the user's dragged width, then the configured one, then
// the header's default. A column configured at 80 and dragged to 120 comes back at 120 after each
// reset. A configured width of 0 counts as given; a negative one means none.
void TDBGrid::applyLayout() {
    {
        // Keeps sectionResized from storing these widths as the user's. The block ends before
        // fitColumnsToText, which returns at once while the flag is set.
        const QScopedValueRollback guard(layingOut_, true);
        const auto& columns = model_->columns();
        for (int i = 0; i < columns.size(); ++i) {
            const auto it = userWidths_.constFind(columns[i].fieldName.toLower());
            if (it != userWidths_.constEnd())
                setColumnWidth(i, *it);
            else if (columns[i].width >= 0)
                setColumnWidth(i, columns[i].width);
            else
                setColumnWidth(i, horizontalHeader()->defaultSectionSize());
        }
    }
    fitColumnsToText();
}

int TDBGrid::textWidth(const QString& text) const {
    if (text.isEmpty()) return 0;
    if (const auto it = textWidths_.constFind(text); it != textWidths_.constEnd()) return *it;
    constexpr qsizetype kRememberedTexts = 20000;
    // Emptying the whole cache bounds its memory; texts still in use are simply measured again.
    if (textWidths_.size() >= kRememberedTexts) textWidths_.clear();
    return *textWidths_.insert(text, fontMetrics().horizontalAdvance(text) + 10);
}

int TDBGrid::cellTextWidth(int row, int column) const { return textWidth(cellText(row, column)); }

// Gives the first and last row worth measuring, both inclusive. A viewport 400 high with rows of
// 20 holds 400 / 20 + 1 = 21, raised to 40; starting at row 100 the result ends at 139 at the
// latest, or earlier if the bottom edge shows row 119. An empty model gives 0 and -1, which the
// measuring loop passes over.
std::pair<int, int> TDBGrid::rowsInView() const {
    const int rows = model_->rowCount();
    // Before the grid is laid out no row is in view; the first rows stand in for them.
    constexpr int kRowsBeforeLayout = 40;
    const int first = std::max(rowAt(0), 0);
    int last = rowAt(viewport()->height() - 1);
    // rowAt gives -1 when the rows end above the bottom edge, so the last row of the model is
    // taken.
    if (last < 0) last = rows - 1;
    // Never more rows than the grid's height holds: a grid never shown, scrolled to the end
    // of a large list, finds rows all the way down to its first one.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const int fitting = std::max(viewport()->height() / rowHeight + 1, kRowsBeforeLayout);
    return {first, std::min(last, first + fitting - 1)};
}

// Widens columns whose title or visible texts do not fit; it does not narrow any. The flag also
// stops it from calling itself through sectionResized.
void TDBGrid::fitColumnsToText() {
    if (layingOut_) return;
    const QScopedValueRollback guard(layingOut_, true);
    const QFontMetrics headerMetrics = horizontalHeader()->fontMetrics();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString title = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int needed = headerMetrics.horizontalAdvance(title) + 12;
        if (needed > columnWidth(c)) setColumnWidth(c, needed);
    }
    const auto [first, last] = rowsInView();
    widenForRows(first, last);
}

void TDBGrid::fitRowsToText(int first, int last) {
    if (layingOut_) return;
    const QScopedValueRollback guard(layingOut_, true);
    const auto [firstInView, lastInView] = rowsInView();
    // Just the changed rows in view are measured: a change of rows 0 to 999999 with 100 to 120 in
    // view measures those 21, and a change of row 5 alone gives 100 to 5, an empty range.
    widenForRows(std::max(first, firstInView), std::min(last, lastInView));
}

void TDBGrid::widenForRows(int first, int last) {
    for (int c = 0; c < model_->columnCount(); ++c) {
        int needed = 0;
        for (int r = first; r <= last; ++r) needed = std::max(needed, cellTextWidth(r, c));
        if (needed > columnWidth(c)) setColumnWidth(c, needed);
    }
}

void TDBGrid::changeEvent(QEvent* event) {
    // The remembered widths were measured with the old font.
    if (event->type() == QEvent::FontChange) textWidths_.clear();
    QTableView::changeEvent(event);
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumnsToText();
}

void TDBGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // The viewport may have got its real size just now, so the rows in view can differ from those
    // measured while hidden.
    fitColumnsToText();
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, which is therefore ignored. Enter with
    // another modifier, or in a read-only grid, goes to the standard handling.
    if (!enter || isReadOnly() ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Enter that an open cell editor passes on has already had the editor commit and close;
    // on a closed cell it opens the editor. Either way it stays in the grid.
    if (state() != QAbstractItemView::EditingState && currentIndex().isValid() &&
        (model_->flags(currentIndex()) & Qt::ItemIsEditable))
        edit(currentIndex());
    // An accepted key does not travel on to the parent, where a dialog could take Enter for its
    // default button.
    event->accept();
}

// Brings the view's current cell and selection to the dataset's current record, keeping the
// column. Does nothing if they already agree, so it can be called after any event that might have
// parted them.
void TDBGrid::followDataSet() {
    TDataSet* ds = model_->dataSet();
    const int row = ds && ds->Active() ? ds->bufferIndex() : -1;
    if (row == currentIndex().row() && (row < 0 || selectionModel()->isSelected(currentIndex())))
        return;
    const bool old = syncing_;
    // Setting the current index calls currentChanged, which would otherwise ask the dataset to
    // move in turn. The old value is restored for nested calls.
    syncing_ = true;
    if (row < 0 || model_->columnCount() == 0) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        // Without a current cell the column is -1, and the first column is used.
        const QModelIndex target = model_->index(row, std::max(currentIndex().column(), 0));
        selectionModel()->setCurrentIndex(
            target, selectionBehavior() == SelectRows
                        ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                        : QItemSelectionModel::ClearAndSelect);
        scrollTo(target);
    }
    syncing_ = old;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Read before the base call, because the commit in it runs setData, which raises the count on
    // a refusal.
    const int failures = model_->failureCount();
    // Commits and closes a cell editor left open on the previous cell.
    QTableView::currentChanged(current, previous);
    // A row being added or removed moves the view's current row; the dataset has placed
    // its own and is followed once it has.
    if (syncing_ || model_->isMovingRows() || !current.isValid()) return;
    TDataSet* ds = model_->dataSet();
    if (!ds || !ds->Active() || current.row() == ds->bufferIndex()) return;
    // The cell just left refused its text: it was reported, and the row is kept.
    if (model_->failureCount() == failures)
        guardedCall([&] { ds->moveToBufferIndex(current.row()); });
    // Also needed after a refused cell or a failed move: the dataset is still on its old record,
    // and the view goes back to it.
    followDataSet();
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    // A refused move has already put the current cell back; the press selected anyway.
    followDataSet();
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    // Moving with a button held extends the selection over other rows; without one, nothing has
    // changed.
    if (event->buttons() != Qt::NoButton) followDataSet();
}

// Passes the open editor's text through the delegate to setData and leaves the editor open. Called
// from updateRecord, so the text is only noted there.
void TDBGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
}

void TDBGrid::closeOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::stateChanged() {
    // Cancel or Post has ended the edit: what a cell editor still holds is no longer wanted.
    const TDataSet* ds = model_->dataSet();
    // While the dataset is editing the editor stays, so the Edit that setData starts does not
    // close the cell being committed.
    if (!ds || !ds->Editing()) closeOpenEditor();
    followDataSet();
}
