/*
 * Steps through a select directly on the SQLite handle inside Qt's connection. The constructor
 * prepares the statement and binds the values in order; next() must have returned true before a
 * column is read.
 */
#include "data/rowscan.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/errors.h"

namespace {

sqlite3* handleOf(TConnection* connection) {
    const QSqlDatabase db = connection->database();
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked first because the cast below is valid only for a sqlite3* in the
    // variant.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

TRowScan::TRowScan(TConnection* connection, const char* sql, const QVariantList& values)
    : db_(handleOf(connection)) {
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) fail();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        int rc = SQLITE_OK;
        if (value.isNull()) {
            // SQLite numbers parameters from 1, the list from 0.
            rc = sqlite3_bind_null(statement_, i + 1);
        } else if (value.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(statement_, i + 1, value.toDouble());
        } else {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since text dies at the end of this
            // block.
            rc = sqlite3_bind_text(statement_, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail();
    }
}

TRowScan::~TRowScan() { sqlite3_finalize(statement_); }

bool TRowScan::next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail();
}

bool TRowScan::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

double TRowScan::real(int column) const { return sqlite3_column_double(statement_, column); }

qint64 TRowScan::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view TRowScan::text(int column) const {
    // The text is fetched before its length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then counts the converted form.
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (!bytes) return {};
    return {reinterpret_cast<const char*>(bytes), size_t(sqlite3_column_bytes(statement_, column))};
}

void TRowScan::fail() const { throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db_))); }
