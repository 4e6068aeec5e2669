/*
 * Runs a select and copies its whole result into memory for the dataset. The text and the
 * parameters gather in sql_ and parameters_; openCursor then prepares, binds, runs, describes the
 * columns and reads the rows. Set the text before the parameters, because setSQL and SQL_Clear
 * drop them.
 */
#include "data/query.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/connection.h"
#include "data/errors.h"

TQuery::TQuery(TConnection* connection, QObject* parent) : TDataSet(connection, parent) {}

void TQuery::SQL_Clear() {
    Close();
    sql_.clear();
    parameters_.clear();
}

void TQuery::SQL_Add(const QString& line) {
    Close();
    sql_ << line;
}

void TQuery::setSQL(const QString& text) {
    SQL_Clear();
    sql_ << text;
}

void TQuery::setParameter(const QString& name, const QVariant& value) { parameters_[name] = value; }

namespace {

TFieldType typeOf(const QSqlField& field) {
    switch (field.metaType().id()) {
        case QMetaType::Double:
            return TFieldType::ftFloat;
        case QMetaType::Bool:
            return TFieldType::ftBoolean;
        case QMetaType::Int:
        case QMetaType::LongLong:
            // Only an integer column called Id, in any case, counts as the automatic key.
            return field.name().compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0
                       ? TFieldType::ftAutoInc
                       : TFieldType::ftInteger;
        default:
            return TFieldType::ftString;
    }
}

}  // namespace

std::unique_ptr<TRecordList> TQuery::openCursor(std::vector<std::unique_ptr<TField>>& fields) {
    QSqlQuery query(Connection()->database());
    // The rows are copied once in order, so the driver need not cache them for moving back.
    query.setForwardOnly(true);
    if (!query.prepare(sql_.join(QLatin1Char('\n')))) throw Connection()->engineError(query.lastError());
    for (auto it = parameters_.constBegin(); it != parameters_.constEnd(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec()) throw Connection()->engineError(query.lastError());

    const QSqlRecord record = query.record();
    QVector<TFieldType> types;
    for (int i = 0; i < record.count(); ++i) {
        addField(fields, record.fieldName(i), typeOf(record.field(i)));
        types << fields.back()->DataType();
    }
    auto store = std::make_unique<TRecordStore>();
    TRecordStore& records = *store;
    records.reset(types);
    const int count = record.count();
    qint64 ordinal = 0;
    while (query.next()) {
        // A select has no rowid of its own to offer, so rows are numbered 1, 2, 3 in result order.
        const int row = records.append(++ordinal);
        for (int i = 0; i < count; ++i) records.setValue(row, i, fields[i]->fromStorage(query.value(i)));
    }
    // next() returns false at the end and on an error alike; this tells a full result from a
    // broken one.
    if (query.lastError().isValid()) throw Connection()->engineError(query.lastError());
    return store;
}
