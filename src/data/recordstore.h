#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <string_view>
#include <vector>

#include "data/field.h"

// One record as values: what is posted, compared and restored.
struct TRecord {
    qint64 rowid = 0;
    QVector<QVariant> values;
};

// The records a dataset holds, kept small: one 8-byte cell per value and a null bit, with
// every distinct text stored once. A ledger of a million records fits in a fraction of
// what a variant per value would take.
class TRecordStore {
public:
    void reset(const QVector<TFieldType>& types);
    void reserve(int rows);
    void clear();

    int count() const { return static_cast<int>(rowids_.size()); }
    bool empty() const { return rowids_.empty(); }
    qint64 rowid(int row) const { return rowids_[row]; }

    // Values in the form TField keeps them: double, qlonglong, bool or QString; invalid for null.
    QVariant value(int row, int field) const;
    void setValue(int row, int field, const QVariant& value);
    TRecord record(int row) const;
    void setRecord(int row, const TRecord& record);

    // A record with every value null at position at.
    void insertBlank(int at, qint64 rowid = 0);
    void remove(int at);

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
