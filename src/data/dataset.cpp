/*
 * Holds a dataset's rows in memory with a cursor over them, and runs the browse, edit and insert
 * states on that buffer. Opening and refreshing fill it through openCursor; Post and Delete hand
 * the row to insertRow, updateRow or deleteRow and change the state only once that call has
 * returned. Moving, refreshing or starting an insert first ends a pending record through
 * CheckBrowseMode, which posts a modified one and drops an untouched one. current_ is an index
 * into rows_, -1 when there are none, and a record being inserted already has its place there.
 */
#include "data/dataset.h"

#include "data/connection.h"
#include "data/errors.h"

TDataSet::TDataSet(TConnection* connection, QObject* parent)
    : QObject(parent), connection_(connection) {
    if (connection_) connection_->registerDataSet(this);
}

TDataSet::~TDataSet() {
    if (connection_) connection_->unregisterDataSet(this);
}

void TDataSet::checkActive(const char* operation) const {
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform %2 on a closed dataset")
                                 .arg(objectName(), QLatin1String(operation)));
}

void TDataSet::checkWritable() const {
    if (ReadOnly())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

// Each field has its own unique_ptr, so the returned pointer stays good while the vector grows.
// The index is the count of fields before it: the third one added gets 2.
TField* TDataSet::addField(std::vector<std::unique_ptr<TField>>& fields, const QString& name,
                           TFieldType type, int size) {
    fields.push_back(std::make_unique<TField>(this, static_cast<int>(fields.size()), name, type, size));
    return fields.back().get();
}

void TDataSet::setState(TDataSetState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged();
}

// Closing drops a pending record without posting it; fields_ is kept for the next opening.
void TDataSet::setActive(bool active) {
    if (active == Active()) return;
    if (active) {
        if (connection_ && !connection_->Connected()) connection_->Open();
        // Before the state changes, so that a read that throws leaves the dataset closed.
        readAll();
        setState(TDataSetState::dsBrowse);
        emit opened();
    } else {
        rows_.clear();
        current_ = -1;
        eof_ = bof_ = true;
        modified_ = false;
        setState(TDataSetState::dsInactive);
        emit closed();
    }
    emit dataChanged();
    emit scrolled();
}

void TDataSet::readAll() {
    std::vector<std::unique_ptr<TField>> newFields;
    std::vector<Row> rows;
    // Filled into locals, so an openCursor that throws leaves the old rows and cursor in place.
    openCursor(newFields, rows);
    if (!newFields.empty()) {
        bool same = newFields.size() == fields_.size();
        for (size_t i = 0; same && i < fields_.size(); ++i)
            same = fields_[i]->FieldName() == newFields[i]->FieldName() &&
                   fields_[i]->DataType() == newFields[i]->DataType();
        // Fields of the same names and types in the same order are kept, so TField pointers held
        // elsewhere outlive a Refresh.
        if (!same) fields_ = std::move(newFields);
    }
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
}

void TDataSet::Refresh() {
    checkActive("Refresh");
    CheckBrowseMode();
    // Taken after CheckBrowseMode, which may have replaced or removed the current row.
    const qint64 currentRowid = current_ >= 0 ? rows_[current_].rowid : -1;
    const int oldIndex = current_;
    readAll();
    if (!rows_.empty()) {
        // Used when the row is gone after reading: old index 6 with 4 rows left gives 3.
        current_ = std::clamp(oldIndex, 0, static_cast<int>(rows_.size()) - 1);
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
            if (rows_[i].rowid == currentRowid) {
                current_ = i;
                break;
            }
        bof_ = eof_ = false;
    }
    emit dataChanged();
    emit scrolled();
}

void TDataSet::setCurrent(int index) {
    const bool moved = index != current_;
    current_ = index;
    if (moved) emit scrolled();
}

void TDataSet::First() {
    checkActive("First");
    CheckBrowseMode();
    setCurrent(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
}

void TDataSet::Last() {
    checkActive("Last");
    CheckBrowseMode();
    setCurrent(static_cast<int>(rows_.size()) - 1);
    bof_ = rows_.empty();
    eof_ = true;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Returns the distance really moved. An end flag is set only by a move that is cut short: with 5
// rows, from index 3, MoveBy(1) reaches the last row with eof_ false, while MoveBy(4) moves 1 and
// sets it. A loop of Next until the end thus still visits the last row. A distance of 0 leaves
// both flags alone.
int TDataSet::MoveBy(int distance) {
    checkActive("MoveBy");
    CheckBrowseMode();
    if (rows_.empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    const int last = static_cast<int>(rows_.size()) - 1;
    const int target = std::clamp(current_ + distance, 0, last);
    const int moved = target - current_;
    if (distance > 0) {
        bof_ = false;
        eof_ = moved < distance;
    } else if (distance < 0) {
        eof_ = false;
        bof_ = moved > distance;
    }
    setCurrent(target);
    return moved;
}

int TDataSet::RecordCount() const {
    checkActive("RecordCount");
    // The row being inserted is in rows_ but not stored yet.
    const int pending = state_ == TDataSetState::dsInsert ? 1 : 0;
    return static_cast<int>(rows_.size()) - pending;
}

int TDataSet::RecNo() const {
    if (!Active() || current_ < 0) return -1;
    return current_ + 1;
}

// Counts from 1; a number past the end goes to the last row: 10 with 4 rows, from index 1, becomes
// MoveBy(2).
void TDataSet::setRecNo(int recNo) {
    checkActive("RecNo");
    if (rows_.empty() || recNo < 1) return;
    MoveBy(std::min(recNo, static_cast<int>(rows_.size())) - 1 - current_);
}

TField* TDataSet::FindField(const QString& fieldName) const {
    for (const auto& field : fields_)
        if (field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& fieldName) const {
    if (TField* field = FindField(fieldName)) return field;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), fieldName));
}

// Callers end any pending record first, since editOriginal_ is overwritten here. For an insert its
// rowid holds a row index, not a rowid.
void TDataSet::beginInsert(int position) {
    Row row;
    row.values.resize(FieldCount());
    editOriginal_ = Row{};
    editOriginal_.rowid = current_;  // where Cancel returns to
    rows_.insert(rows_.begin() + position, row);
    current_ = position;
    bof_ = eof_ = false;
    modified_ = false;
    setState(TDataSetState::dsInsert);
    emit dataChanged();
    emit scrolled();
}

void TDataSet::Append() {
    checkActive("Append");
    checkWritable();
    CheckBrowseMode();
    beginInsert(static_cast<int>(rows_.size()));
}

void TDataSet::Insert() {
    checkActive("Insert");
    checkWritable();
    CheckBrowseMode();
    beginInsert(current_ < 0 ? 0 : current_);
}

void TDataSet::Edit() {
    checkActive("Edit");
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    checkWritable();
    if (rows_.empty()) {
        Insert();
        return;
    }
    // Cancel puts this copy back, and updateRow gets it beside the new values.
    editOriginal_ = rows_[current_];
    modified_ = false;
    setState(TDataSetState::dsEdit);
}

void TDataSet::UpdateRecord() {
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        emit updateRecordRequested();
}

void TDataSet::Post() {
    checkActive("Post");
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    // Listeners may still write values into the record here, so it comes before the row is handed
    // on.
    UpdateRecord();
    // If the write throws, state and buffer stay as they are and the record can be corrected or
    // cancelled. An inserted row is replaced by what insertRow returns.
    if (state_ == TDataSetState::dsInsert)
        rows_[current_] = insertRow(rows_[current_]);
    else
        updateRow(editOriginal_, rows_[current_]);
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    emit recordChanged(nullptr);
}

// After Append from index 2 of 5 rows, the pending row at 5 is erased and index 2 is current
// again. In browse state nothing happens.
void TDataSet::Cancel() {
    if (state_ == TDataSetState::dsInsert) {
        const int returnTo = static_cast<int>(editOriginal_.rowid);
        rows_.erase(rows_.begin() + current_);
        current_ = rows_.empty() ? -1 : std::clamp(returnTo, 0, static_cast<int>(rows_.size()) - 1);
        bof_ = eof_ = rows_.empty();
        modified_ = false;
        setState(TDataSetState::dsBrowse);
        emit dataChanged();
        emit scrolled();
    } else if (state_ == TDataSetState::dsEdit) {
        rows_[current_] = editOriginal_;
        modified_ = false;
        setState(TDataSetState::dsBrowse);
        emit recordChanged(nullptr);
    }
}

void TDataSet::Delete() {
    checkActive("Delete");
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    checkWritable();
    if (rows_.empty())
        throw EDatabaseError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    // An edited row is deleted by its values from before the edit.
    deleteRow(state_ == TDataSetState::dsEdit ? editOriginal_ : rows_[current_]);
    rows_.erase(rows_.begin() + current_);
    // The following row moves up into the same index; deleting the last of 3 steps back to 1,
    // deleting the only one gives -1.
    current_ = std::min(current_, static_cast<int>(rows_.size()) - 1);
    eof_ = bof_ = rows_.empty();
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    emit dataChanged();
    emit scrolled();
}

void TDataSet::CheckBrowseMode() {
    checkActive("CheckBrowseMode");
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    // Must precede the test of modified_, which values written by listeners set.
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

QVariant TDataSet::bufferValue(int row, int fieldIndex) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return rows_[row].values.value(fieldIndex);
}

// With an untouched insert pending at index 2, a request for index 5 ends on 4. If the wanted row
// is gone, the cursor stays where ending the record left it.
void TDataSet::moveToBufferIndex(int row) {
    checkActive("MoveTo");
    if (row == current_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    if (state_ != TDataSetState::dsBrowse) {
        // Ending the pending record may remove it, so find the wanted one again by rowid.
        const qint64 wanted = rows_[row].rowid;
        CheckBrowseMode();
        row = -1;
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
            if (rows_[i].rowid == wanted) row = i;
        if (row < 0) return;
    }
    bof_ = eof_ = false;
    setCurrent(row);
}

QVariant TDataSet::currentValue(int fieldIndex) const {
    if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return {};
    return rows_[current_].values.value(fieldIndex);
}

void TDataSet::setCurrentValue(int fieldIndex, const QVariant& value) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    QVariant& slot = rows_[current_].values[fieldIndex];
    // Null is compared apart from the value, so a change to or from null counts even where ==
    // finds both equal. An unchanged value leaves modified_ alone, and CheckBrowseMode can then
    // cancel instead of posting.
    const bool same = slot.isNull() == value.isNull() && slot == value;
    if (same) return;
    slot = value;
    modified_ = true;
    emit recordChanged(Fields(fieldIndex));
}

// These three defaults refuse the write; a dataset that can be written overrides them.
TDataSet::Row TDataSet::insertRow(const Row&) {
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

void TDataSet::updateRow(const Row&, const Row&) {
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

void TDataSet::deleteRow(const Row&) {
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}
