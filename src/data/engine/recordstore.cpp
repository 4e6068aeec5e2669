/*
 * Keeps records in flat arrays instead of one object per row: a rowid, width_ cells and nullWords_
 * words of null bits for each. reset fixes the kind of every field and so has to come before rows
 * are added; value and setValue use that kind to pick the member of a cell. Text cells hold an
 * index into texts_, where intern keeps equal texts once. Whatever adds, removes or moves a row
 * has to do so in all three arrays, or later rows would read each other's data.
 */
#include "data/engine/recordstore.h"

#include <algorithm>

void TRecordStore::reset(const QVector<TFieldType>& types) {
    clear();
    kinds_.clear();
    for (TFieldType type : types) {
        switch (type) {
            case TFieldType::ftFloat:
                kinds_ << Kind::Real;
                break;
            case TFieldType::ftInteger:
            case TFieldType::ftAutoInc:
                kinds_ << Kind::Integer;
                break;
            case TFieldType::ftBoolean:
                kinds_ << Kind::Boolean;
                break;
            case TFieldType::ftString:
            case TFieldType::ftDate:
                kinds_ << Kind::Text;
                break;
        }
    }
    width_ = static_cast<int>(kinds_.size());
    // One bit per field, rounded up to whole words: 64 fields take 1 word, 65 take 2. A store
    // without fields still gets one.
    nullWords_ = std::max(1, (width_ + 63) / 64);
}

// Gives the memory of the arrays back but keeps the field kinds, so rows can be added again
// without reset. texts_ and textIndex_ go together, or intern would return indexes of texts that
// are gone.
void TRecordStore::clear() {
    rowids_.clear();
    cells_.clear();
    nulls_.clear();
    texts_.clear();
    textIndex_.clear();
    rowids_.shrink_to_fit();
    cells_.shrink_to_fit();
    nulls_.shrink_to_fit();
}

void TRecordStore::reserve(int rows) {
    rowids_.reserve(rows);
    cells_.reserve(size_t(rows) * width_);
    nulls_.reserve(size_t(rows) * nullWords_);
}

bool TRecordStore::isNull(int row, int field) const {
    // Field 70 is bit 6 of the row's second word.
    return nulls_[size_t(row) * nullWords_ + field / 64] >> (field % 64) & 1;
}

void TRecordStore::setNull(int row, int field, bool null) {
    quint64& word = nulls_[size_t(row) * nullWords_ + field / 64];
    // Must be 64 bits wide, as the shift goes up to 63.
    const quint64 bit = quint64(1) << (field % 64);
    word = null ? word | bit : word & ~bit;
}

// Texts stay until clear, even when no cell uses them any more, so an index held by a cell remains
// valid when other cells change or rows are removed.
quint32 TRecordStore::intern(const QString& text) {
    auto it = textIndex_.constFind(text);
    if (it != textIndex_.constEnd()) return it.value();
    const auto index = static_cast<quint32>(texts_.size());
    texts_.append(text);
    textIndex_.insert(texts_.constLast(), index);
    return index;
}

QVariant TRecordStore::value(int row, int field) const {
    // Checked first, because the cell of a null field holds no value: in a text field its 0 would
    // be read as the index of the first text.
    if (isNull(row, field)) return {};
    const Cell& c = cell(row, field);
    switch (kinds_[field]) {
        case Kind::Real:
            return c.real;
        case Kind::Integer:
            return c.integer;
        case Kind::Boolean:
            return c.integer != 0;
        case Kind::Text:
            return texts_[c.text];
    }
    return {};
}

// Converts to the field's kind the way QVariant does, so a text that is no number becomes 0 in a
// numeric field. A null sets the bit and clears the cell.
void TRecordStore::setValue(int row, int field, const QVariant& value) {
    const bool null = !value.isValid() || value.isNull();
    setNull(row, field, null);
    Cell& c = cell(row, field);
    if (null) {
        c.integer = 0;
        return;
    }
    switch (kinds_[field]) {
        case Kind::Real:
            c.real = value.toDouble();
            break;
        case Kind::Integer:
        case Kind::Boolean:
            c.integer = value.typeId() == QMetaType::Bool ? value.toBool() : value.toLongLong();
            break;
        case Kind::Text:
            c.text = intern(value.toString());
            break;
    }
}

TRecord TRecordStore::record(int row) const {
    TRecord record;
    record.rowid = rowids_[row];
    record.values.resize(width_);
    for (int field = 0; field < width_; ++field) record.values[field] = value(row, field);
    return record;
}

// A record with fewer values than the store has fields leaves the remaining fields null, since
// values.value(field) gives an invalid QVariant past the end.
void TRecordStore::setRecord(int row, const TRecord& record) {
    rowids_[row] = record.rowid;
    for (int field = 0; field < width_; ++field) setValue(row, field, record.values.value(field));
}

// All null bits are set, so the new row is null in every field until something is written. at may
// equal count(), which adds the row at the end.
void TRecordStore::insertBlank(int at, qint64 rowid) {
    rowids_.insert(rowids_.begin() + at, rowid);
    cells_.insert(cells_.begin() + size_t(at) * width_, size_t(width_), Cell{});
    nulls_.insert(nulls_.begin() + size_t(at) * nullWords_, size_t(nullWords_), ~quint64(0));
}

void TRecordStore::remove(int at) {
    rowids_.erase(rowids_.begin() + at);
    cells_.erase(cells_.begin() + size_t(at) * width_, cells_.begin() + size_t(at + 1) * width_);
    nulls_.erase(nulls_.begin() + size_t(at) * nullWords_, nulls_.begin() + size_t(at + 1) * nullWords_);
}

int TRecordStore::append(qint64 rowid) {
    rowids_.push_back(rowid);
    cells_.resize(cells_.size() + width_, Cell{});
    nulls_.resize(nulls_.size() + nullWords_, ~quint64(0));
    return count() - 1;
}

// Like setInteger and setText, writes without looking at the field's kind: the caller must pick
// the setter that matches it, since value() reads the cell by kind.
void TRecordStore::setReal(int row, int field, double value) {
    setNull(row, field, false);
    cell(row, field).real = value;
}

void TRecordStore::setInteger(int row, int field, qint64 value) {
    setNull(row, field, false);
    cell(row, field).integer = value;
}

void TRecordStore::setText(int row, int field, std::string_view utf8) {
    setNull(row, field, false);
    cell(row, field).text = intern(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// Tries the expected row, then searches from the start. Where a rowid occurs more than once, as 0
// does with several blanks, a hit at near wins over the first one.
int TRecordStore::indexOf(qint64 rowid, int near) const {
    if (near >= 0 && near < count() && rowids_[size_t(near)] == rowid) return near;
    const auto found = std::find(rowids_.begin(), rowids_.end(), rowid);
    return found == rowids_.end() ? -1 : int(found - rowids_.begin());
}

// Swaps whole rows from both ends inwards; with an odd count the middle one stays. Texts need no
// move, because the cells carry their indexes along.
void TRecordStore::reverse() {
    const int rows = count();
    for (int low = 0, high = rows - 1; low < high; ++low, --high) {
        std::swap(rowids_[size_t(low)], rowids_[size_t(high)]);
        std::swap_ranges(cells_.begin() + size_t(low) * width_, cells_.begin() + size_t(low + 1) * width_,
                         cells_.begin() + size_t(high) * width_);
        std::swap_ranges(nulls_.begin() + size_t(low) * nullWords_, nulls_.begin() + size_t(low + 1) * nullWords_,
                         nulls_.begin() + size_t(high) * nullWords_);
    }
}
