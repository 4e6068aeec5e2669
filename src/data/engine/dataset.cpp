/*
 * Keeps a buffer of records with a current position and moves between four states: inactive,
 * browse, edit and insert. Opening and rereading fill records_ through openCursor; moves then work
 * on that buffer, and most first call CheckBrowseMode, which posts or cancels a pending record.
 * Edit and beginInsert fill editOriginal_, which Post, Cancel and Delete later rely on. Database
 * writes go through insertRow, updateRow and deleteRow, which refuse here and are meant to be
 * overridden. When updateRow or deleteRow returns false, the record is no longer as it was read,
 * so the list is read again and ERecordChanged is raised.
 */
#include "data/engine/dataset.h"

#include "data/engine/connection.h"
#include "data/engine/datasource.h"
#include "data/engine/errors.h"

namespace {

// What the user reads when another copy of the program changed or deleted a record
// between reading it and saving or deleting it.
const char* const kChangedBeforeSave = QT_TRANSLATE_NOOP("TDataSet",
    "这条记录在读取之后已被另一个正在运行的 Kestrava 修改，您的修改没有保存。列表已重新读取："
    "您改动的内容仍在，其余各项显示对方修改后的值；可以再次保存或撤销");
// The texts in this group are only marked for extraction here; tr() looks them up when the error
// is raised, so the context given must stay the class name. This one is raised with the dataset
// already back in dsInsert, which is why it can promise that saving again adds a new record.
const char* const kDeletedBeforeSave = QT_TRANSLATE_NOOP("TDataSet",
    "这条记录在读取之后已被另一个正在运行的 Kestrava 删除，您的修改没有保存。列表已重新读取；"
    "您的输入仍在，再次保存将把它作为新记录添加，也可以撤销");
const char* const kChangedBeforeDelete = QT_TRANSLATE_NOOP("TDataSet",
    "这条记录在读取之后已被另一个正在运行的 Kestrava 修改，没有删除。列表已重新读取，"
    "请查看后再决定是否删除");
const char* const kDeletedBeforeDelete = QT_TRANSLATE_NOOP("TDataSet",
    "这条记录在读取之后已被另一个正在运行的 Kestrava 删除。列表已重新读取");

}  // namespace

TDataSet::TDataSet(TConnection* connection, QObject* parent)
    : QObject(parent), connection_(connection), records_(std::make_unique<TRecordStore>()) {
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

// The field's index is its position in the vector, so the order of calls decides which column
// value it reads. The caller passes the vector, so that a new set can be built beside fields_ and
// compared in readAll. The returned pointer stays valid while the vector grows, because the vector
// holds owners and not the fields themselves.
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

// On opening, the state changes only after readAll has succeeded, so an error from connecting or
// reading leaves the dataset closed. On closing, a pending record is dropped without being posted,
// and an empty store takes the place of the old one so that records_ is never null.
void TDataSet::setActive(bool active) {
    if (active == Active()) return;
    if (active) {
        if (connection_ && !connection_->Connected()) connection_->Open();
        readAll();
        setState(TDataSetState::dsBrowse);
        emit opened();
    } else {
        records_ = std::make_unique<TRecordStore>();
        placeCurrent(-1);
        eof_ = bof_ = true;
        modified_ = false;
        setState(TDataSetState::dsInactive);
        emit closed();
    }
    emit dataChanged();
    emit scrolled();
}

// openCursor runs before any member is touched, so a read that raises keeps the old records and
// position. The existing TField objects are kept when names and types match in order, since others
// may hold pointers to them; when they differ, the old fields are destroyed. An empty newFields
// leaves fields_ as it is.
void TDataSet::readAll() {
    std::vector<std::unique_ptr<TField>> newFields;
    std::unique_ptr<TRecordList> records = openCursor(newFields);
    if (!newFields.empty()) {
        bool same = newFields.size() == fields_.size();
        for (size_t i = 0; same && i < fields_.size(); ++i)
            same = fields_[i]->FieldName() == newFields[i]->FieldName() &&
                   fields_[i]->DataType() == newFields[i]->DataType();
        if (!same) fields_ = std::move(newFields);
    }
    records_ = std::move(records);
    placeCurrent(records_->empty() ? -1 : 0);
    bof_ = true;
    eof_ = records_->empty();
    modified_ = false;
}

void TDataSet::Refresh() {
    checkActive("Refresh");
    if (pendingHeld()) return;
    CheckBrowseMode();
    reread();
}

// The old index is the fallback and the rowid the preference. At index 7, with 5 records left
// after reading, the position is first clamped to 4, then moved to wherever the remembered rowid
// is found. If nothing is left, the position of -1 and the flags set by readAll stand.
void TDataSet::reread() {
    const qint64 currentRowid = current_ >= 0 ? records_->rowid(current_) : -1;
    const int oldIndex = current_;
    readAll();
    if (!records_->empty()) {
        placeCurrent(std::clamp(oldIndex, 0, records_->count() - 1));
        if (const int at = records_->indexOf(currentRowid, current_); at >= 0) placeCurrent(at);
        bof_ = eof_ = false;
    }
    emit dataChanged();
    emit scrolled();
}

// Leaves current_ unchanged, so it now denotes the following record or lies one past the end. The
// caller must place it again before using it.
void TDataSet::removeCurrentRow() {
    emit rowAboutToBeRemoved(current_);
    records_->remove(current_);
    emit rowRemoved();
}

// Sets the position without a signal, for callers that emit their own once the other members
// agree. Changes of position go through here so that the record store learns which record to keep
// in memory.
void TDataSet::placeCurrent(int index) {
    current_ = index;
    records_->keepInMemory(index);
}

void TDataSet::setCurrent(int index) {
    const bool moved = index != current_;
    placeCurrent(index);
    if (moved) emit scrolled();
}

// While pendingHeld() is true, the navigation methods return without moving, whereas Append and
// Insert raise an error. The target is worked out after CheckBrowseMode, because cancelling a
// blank record changes the count.
void TDataSet::First() {
    checkActive("First");
    if (pendingHeld()) return;
    CheckBrowseMode();
    setCurrent(records_->empty() ? -1 : 0);
    bof_ = true;
    eof_ = records_->empty();
}

void TDataSet::Last() {
    checkActive("Last");
    if (pendingHeld()) return;
    CheckBrowseMode();
    setCurrent(records_->count() - 1);
    bof_ = records_->empty();
    eof_ = true;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// A flag is set only when the move falls short of the distance asked for. With 10 records, Next
// from index 8 moves 1 and leaves eof_ false on the last record; the following Next moves 0 and
// sets it, so a loop until eof_ visits the last record too. From index 1, a distance of -3 moves
// -1 and sets bof_. A distance of 0 changes neither flag.
int TDataSet::MoveBy(int distance) {
    checkActive("MoveBy");
    if (pendingHeld()) return 0;
    CheckBrowseMode();
    if (records_->empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    const int last = records_->count() - 1;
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

// The blank record of an insert is already in the buffer but not yet stored, so it is left out of
// the count.
int TDataSet::RecordCount() const {
    checkActive("RecordCount");
    const int pending = state_ == TDataSetState::dsInsert ? 1 : 0;
    return records_->count() - pending;
}

int TDataSet::RecNo() const {
    if (!Active() || current_ < 0) return -1;
    return current_ + 1;
}

// Counts from 1, and a number past the end means the last record: 50 among 20 records, from index
// 4, gives a distance of 15 and lands on index 19. The distance is cut to what exists, so this
// does not set eof_.
void TDataSet::setRecNo(int recNo) {
    checkActive("RecNo");
    if (pendingHeld()) return;
    if (records_->empty() || recNo < 1) return;
    MoveBy(std::min(recNo, records_->count()) - 1 - current_);
}

qint64 TDataSet::CurrentRowid() const {
    if (!Active() || current_ < 0 || current_ >= records_->count()) return 0;
    return records_->rowid(current_);
}

bool TDataSet::LocateRowid(qint64 rowid) {
    checkActive("Locate");
    if (rowid <= 0) return false;
    const int at = records_->indexOf(rowid, current_);
    if (at < 0) return false;
    moveToBufferIndex(at);
    // The move may not have happened: it is skipped while a pending record is held, and the wanted
    // record may be gone once that record is ended. Hence the result is read from the position
    // reached.
    return CurrentRowid() == rowid;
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

void TDataSet::beginInsert(int position) {
    editOriginal_ = Row{};
    editOriginal_.rowid = current_;  // where Cancel returns to
    emit rowAboutToBeInserted(position);
    records_->insertBlank(position);
    emit rowInserted();
    placeCurrent(position);
    bof_ = eof_ = false;
    modified_ = false;
    setState(TDataSetState::dsInsert);
    emit dataChanged();
    emit scrolled();
}

void TDataSet::Append() {
    checkActive("Append");
    checkWritable();
    if (pendingHeld())
        throw EDatabaseError(QStringLiteral("%1: A record is being edited; save or cancel it first").arg(objectName()));
    CheckBrowseMode();
    beginInsert(records_->count());
}

void TDataSet::Insert() {
    checkActive("Insert");
    checkWritable();
    if (pendingHeld())
        throw EDatabaseError(QStringLiteral("%1: A record is being edited; save or cancel it first").arg(objectName()));
    CheckBrowseMode();
    beginInsert(current_ < 0 ? 0 : current_);
}

// The copy in editOriginal_ is what updateRow compares against and what Cancel restores. A second
// call while editing returns early, so the copy is not overwritten with half-edited values.
void TDataSet::Edit() {
    checkActive("Edit");
    if (Editing()) return;
    checkWritable();
    if (records_->empty()) {
        Insert();
        return;
    }
    editOriginal_ = records_->record(current_);
    modified_ = false;
    setState(TDataSetState::dsEdit);
}

void TDataSet::UpdateRecord() {
    if (!Editing()) return;
    // Called directly, not through a signal: a refused text leaves through our own frames.
    const QList<TDataSource*> sources = sources_;
    // Walks a copy of the list, because UpdateData may register or unregister sources; the check
    // against sources_ skips one that has left meanwhile.
    for (TDataSource* source : sources)
        if (sources_.contains(source)) source->UpdateData();
}

void TDataSet::registerSource(TDataSource* source) {
    if (!sources_.contains(source)) sources_.append(source);
}

void TDataSet::unregisterSource(TDataSource* source) { sources_.removeAll(source); }

// The state and modified_ change only after the write succeeded, so an error from insertRow or
// updateRow leaves the record pending with its input. The row that insertRow returns replaces the
// one in the buffer.
void TDataSet::Post() {
    checkActive("Post");
    if (!Editing())
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    UpdateRecord();
    if (state_ == TDataSetState::dsInsert) {
        records_->setRecord(current_, insertRow(records_->record(current_)));
    } else if (!updateRow(editOriginal_, records_->record(current_))) {
        const bool gone = rereadKeepingEdit();
        throw ERecordChanged(tr(gone ? kDeletedBeforeSave : kChangedBeforeSave));
    }
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    emit recordChanged(nullptr);
}

void TDataSet::Cancel() {
    if (state_ == TDataSetState::dsInsert) {
        const int returnTo = static_cast<int>(editOriginal_.rowid);
        removeCurrentRow();
        placeCurrent(records_->empty() ? -1 : std::clamp(returnTo, 0, records_->count() - 1));
        bof_ = eof_ = records_->empty();
        modified_ = false;
        setState(TDataSetState::dsBrowse);
        emit dataChanged();
        emit scrolled();
    } else if (state_ == TDataSetState::dsEdit) {
        records_->setRecord(current_, editOriginal_);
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
    if (records_->empty())
        throw EDatabaseError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    // During an edit the record as read is passed on, since the user's unsaved changes would never
    // match what is stored.
    const Row target = state_ == TDataSetState::dsEdit ? editOriginal_ : records_->record(current_);
    if (!deleteRow(target)) {
        modified_ = false;
        setState(TDataSetState::dsBrowse);
        reread();
        // reread has already looked for the same rowid, so finding it under the cursor means the
        // record was changed, and anything else that it was deleted.
        const bool stillThere = current_ >= 0 && records_->rowid(current_) == target.rowid;
        throw ERecordChanged(tr(stillThere ? kChangedBeforeDelete : kDeletedBeforeDelete));
    }
    removeCurrentRow();
    // The next record moves up into the removed one's index. Removing index 4 of 5 gives min(4, 3)
    // = 3, and removing the sole record gives -1.
    placeCurrent(std::min(current_, records_->count() - 1));
    eof_ = bof_ = records_->empty();
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    emit dataChanged();
    emit scrolled();
}

// Controls hand over their input first, since that may be what sets modified_. An untouched insert
// is cancelled and its blank disappears, so indexes taken before this call may no longer fit.
void TDataSet::CheckBrowseMode() {
    checkActive("CheckBrowseMode");
    if (!Editing() || pendingHeld()) return;
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

bool TDataSet::rereadKeepingEdit() {
    // Copied out first, because readAll replaces the store that holds the user's input.
    Row mine = records_->record(current_);
    const qint64 rowid = editOriginal_.rowid;
    const int oldIndex = current_;
    readAll();
    int at = records_->indexOf(rowid, std::clamp(oldIndex, 0, std::max(0, records_->count() - 1)));
    const bool gone = at < 0;
    if (gone) {
        // Saved again, the input becomes a new record; the engine gives it its own key.
        at = records_->count();
        records_->insertBlank(at);
        mine.rowid = 0;
        for (int i = 0; i < FieldCount(); ++i)
            if (Fields(i)->ReadOnly() && i < mine.values.size()) mine.values[i] = QVariant();
        editOriginal_ = Row{};
        editOriginal_.rowid = std::clamp(oldIndex, 0, std::max(0, at - 1));  // where Cancel returns to
    } else {
        // The user's changes are laid over the record as it is now: saved again, they are
        // stored and the other copy's changes to the other fields are kept.
        const Row now = records_->record(at);
        // For example, a field read as 10, changed here to 12 and elsewhere to 11, stays 12; one
        // read as 10 and untouched here becomes 11. Nullness is compared as well as value, so a
        // change between null and an empty value counts as the user's.
        for (int i = 0; i < FieldCount() && i < mine.values.size(); ++i) {
            const QVariant& read = editOriginal_.values.value(i);
            const bool untouched = read.isNull() == mine.values[i].isNull() && read == mine.values[i];
            if (untouched) mine.values[i] = now.values.value(i);
        }
        // The next save is compared with the record as it is now; with the old copy it would be
        // refused again.
        editOriginal_ = now;
    }
    records_->setRecord(at, mine);
    placeCurrent(at);
    bof_ = eof_ = false;
    modified_ = true;
    setState(gone ? TDataSetState::dsInsert : TDataSetState::dsEdit);
    emit dataChanged();
    emit scrolled();
    return gone;
}

QVariant TDataSet::bufferValue(int row, int fieldIndex) const {
    if (row < 0 || row >= records_->count() || fieldIndex < 0 || fieldIndex >= FieldCount()) return {};
    return records_->value(row, fieldIndex);
}

qint64 TDataSet::bufferRowid(int row) const {
    return row >= 0 && row < records_->count() ? records_->rowid(row) : 0;
}

// Rowid 0 stands for no record, as bufferRowid returns it for a row out of range, so it is not
// searched for.
int TDataSet::bufferIndexOf(qint64 rowid) const { return rowid == 0 ? -1 : records_->indexOf(rowid, current_); }

void TDataSet::moveToBufferIndex(int row) {
    checkActive("MoveTo");
    if (pendingHeld()) return;
    if (row == current_ || row < 0 || row >= records_->count()) return;
    if (state_ != TDataSetState::dsBrowse) {
        // Ending the pending record may remove it, so find the wanted one again by rowid.
        const qint64 wanted = records_->rowid(row);
        CheckBrowseMode();
        row = records_->indexOf(wanted, row);
        if (row < 0) return;
    }
    bof_ = eof_ = false;
    setCurrent(row);
}

QVariant TDataSet::currentValue(int fieldIndex) const {
    if (current_ < 0 || current_ >= records_->count() || fieldIndex < 0 || fieldIndex >= FieldCount()) return {};
    return records_->value(current_, fieldIndex);
}

// Setting an equal value leaves modified_ alone, so a record entered but not really changed is
// cancelled by CheckBrowseMode instead of written.
void TDataSet::setCurrentValue(int fieldIndex, const QVariant& value) {
    if (!Editing())
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    const QVariant old = records_->value(current_, fieldIndex);
    const bool same = old.isNull() == value.isNull() && old == value;
    if (same) return;
    records_->setValue(current_, fieldIndex, value);
    modified_ = true;
    emit recordChanged(Fields(fieldIndex));
}

void TDataSet::prepareToAddRecords() { records_->prepareAppend(); }

// Only the buffer is extended; insertRow is not called and nothing is stored here. The cursor goes
// to the last added record in browse state, but stays on a pending record.
void TDataSet::addWrittenRecords(const std::vector<Row>& rows) {
    if (rows.empty()) return;
    for (const Row& row : rows) records_->appendRecord(row);
    emit recordsAppended();
    if (state_ == TDataSetState::dsBrowse) {
        bof_ = eof_ = false;
        setCurrent(records_->count() - 1);
    }
}

// These three defaults raise instead of returning false, because Post and Delete take false to
// mean that the record was changed or deleted elsewhere.
TDataSet::Row TDataSet::insertRow(const Row&) {
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

bool TDataSet::updateRow(const Row&, const Row&) {
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

bool TDataSet::deleteRow(const Row&) {
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}
