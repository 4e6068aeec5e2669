#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <string_view>
#include <vector>

#include "data/engine/field.h"

// One record as values: what is posted, compared and restored.
struct TRecord {
    qint64 rowid = 0;
    QVector<QVariant> values;
};

// The records a dataset's cursor moves over, by position (0 to count() - 1). Values are in
// the form TField keeps them: double, qlonglong, bool or QString; invalid for null.
class TRecordList {
public:
    virtual ~TRecordList() = default;

    virtual int count() const = 0;
    bool empty() const { return count() == 0; }
    virtual qint64 rowid(int row) const = 0;
    virtual QVariant value(int row, int field) const = 0;
    virtual void setValue(int row, int field, const QVariant& value) = 0;
    virtual TRecord record(int row) const = 0;
    virtual void setRecord(int row, const TRecord& record) = 0;
    // A record with every value null, and rowid 0, at position at (0 to count()).
    virtual void insertBlank(int at) = 0;
    virtual void remove(int at) = 0;
    virtual void appendRecord(const TRecord& record) = 0;
    // Brings into memory what appendRecord changes, so that appending then reads nothing
    // and cannot fail; raises EDatabaseError when that cannot be read.
    virtual void prepareAppend() {}
    // The position of the record with this rowid, looked for at near first; -1 when none.
    virtual int indexOf(qint64 rowid, int near) const = 0;
    // The record at row is the current one: a list that holds only part of its records
    // keeps it (its values, its place) in memory until another one is current.
    virtual void keepInMemory(int row) { Q_UNUSED(row); }
};

// The records a dataset holds, kept small: one 8-byte cell per value and a null bit, with
// every distinct text stored once.
class TRecordStore final : public TRecordList {
public:
    void reset(const QVector<TFieldType>& types);
    void reserve(int rows);
    void clear();

    int count() const override { return static_cast<int>(rowids_.size()); }
    qint64 rowid(int row) const override { return rowids_[row]; }

    QVariant value(int row, int field) const override;
    void setValue(int row, int field, const QVariant& value) override;
    TRecord record(int row) const override;
    void setRecord(int row, const TRecord& record) override;

    void insertBlank(int at) override { insertBlank(at, 0); }
    void insertBlank(int at, qint64 rowid);
    void remove(int at) override;
    void appendRecord(const TRecord& record) override { setRecord(append(record.rowid), record); }
    int indexOf(qint64 rowid, int near) const override;
    // The records in the opposite order.
    void reverse();

    // Loading: append a record, then set its cells (they start null).
    int append(qint64 rowid);
    void setReal(int row, int field, double value);
    void setInteger(int row, int field, qint64 value);
    void setText(int row, int field, std::string_view utf8);

private:
    enum class Kind : quint8 { Real, Integer, Boolean, Text };
    union Cell {
        double real;
        qint64 integer;
        quint32 text;
    };

    Cell& cell(int row, int field) { return cells_[size_t(row) * width_ + field]; }
    const Cell& cell(int row, int field) const { return cells_[size_t(row) * width_ + field]; }
    bool isNull(int row, int field) const;
    void setNull(int row, int field, bool null);
    quint32 intern(const QString& text);

    QVector<Kind> kinds_;
    int width_ = 0;
    int nullWords_ = 1;
    std::vector<qint64> rowids_;
    std::vector<Cell> cells_;
    std::vector<quint64> nulls_;
    QVector<QString> texts_;
    QHash<QString, quint32> textIndex_;
};
