/*
 * Prepares, binds and runs one SQL statement, throwing if preparing or running fails, so callers
 * only ever receive an executed query.
 */
#include "data/boundstatement.h"

#include <QSqlError>

#include "data/connection.h"

QSqlQuery ExecuteBound(TConnection* connection, const QString& sql, const QVariantList& values) {
    QSqlQuery query(connection->database());
    if (!query.prepare(sql)) throw connection->engineError(query.lastError());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw connection->engineError(query.lastError());
    // Still positioned before the first row: the caller must call next() before reading a value.
    return query;
}
