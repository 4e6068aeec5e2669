/*
 * Runs forward-only selects and hands out each row's columns as plain numbers and UTF-8 views. The
 * constructor settles once where a pass reads: on a handle the caller holds, through Qt's
 * connection while a transaction is open there, or else on the connection's read-only handle.
 * next() and the column readers follow that choice, and qtRows_ is set only for the Qt route. A
 * column may be read only after next() has returned true. Failures on an engine handle end in
 * fail(), which throws the connection's wording where there is a connection and a bare
 * EEngineFault where there is none.
 */
#include "data/engine/rowscan.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>

#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/files/instancelock.h"
#include "data/engine/recordstore.h"

// One row copied out of the query. text() returns a view, so the UTF-8 bytes need an owner that
// outlives the call: texts keeps them, one entry per column, until next() clears them.
struct TRowScan::QtRows {
    explicit QtRows(const QSqlDatabase& db) : query(db) { query.setForwardOnly(true); }
    QSqlQuery query;
    QVector<QVariant> values;
    mutable QVector<QByteArray> texts;
};

TReadHandle::Target TReadHandle::targetOf(const TConnection* connection) {
    if (!connection->readHandle()) throw EDatabaseError(QStringLiteral("The database is not open"));
    return {QFileInfo(connection->DatabasePath()).absoluteFilePath().toUtf8(), connection->BusyTimeoutMs(),
            connection->readParameters()};
}

TReadHandle::TReadHandle(const Target& target) : path_(target.path) {
    const QByteArray name = target.parameters.isEmpty()
        ? target.path
        : QUrl::fromLocalFile(QString::fromUtf8(target.path)).toEncoded() + '?' + target.parameters;
    const int rc = sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    // A failed open usually still leaves a handle, which holds the message and has to be closed;
    // without one, only the result code can be worded. The destructor does not run for a
    // constructor that throws, so the handle is closed here, after its text and code have been
    // copied.
    if (rc != SQLITE_OK) {
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EEngineFault(message, code);
    }
    sqlite3_busy_timeout(db_, target.busyTimeoutMs);
    // Only the handle that writes ever copies the log into the file: one that closes last never
    // does, so that a log left beside a file put there since is never played into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The codes that tell a hot journal from other refusals to write.
    sqlite3_extended_result_codes(db_, 1);
}

TReadHandle::~TReadHandle() { sqlite3_close_v2(db_); }

void TReadHandle::mapFile() {
    if (!TInstanceLock::networkFileSystem(QFile::decodeName(path_)).isEmpty()) return;
    // The engine maps at most this much, and never more than the file holds.
    char* failure = nullptr;
    // 4294967296 bytes are 4 GiB; what lies beyond the mapped part is read in the ordinary way.
    if (sqlite3_exec(db_, "PRAGMA mmap_size = 4294967296", nullptr, nullptr, &failure) != SQLITE_OK) {
        // The engine allocated this text and leaves it to the caller, so it is copied and then
        // freed before the throw.
        const QString message = QString::fromUtf8(failure);
        sqlite3_free(failure);
        throw EEngineFault(message, sqlite3_extended_errcode(db_));
    }
}

// This works only with the extended code, 776 here. The plain SQLITE_READONLY, 8, is shared by
// several refusals and would not match.
bool EEngineFault::leftByDeadWriter() const { return engineCode_ == SQLITE_READONLY_ROLLBACK; }

EDatabaseError EEngineFault::wordedBy(const TConnection* connection) const {
    return connection->engineError(message(), engineCode_);
}

TReadSnapshot::TReadSnapshot(TConnection* connection) {
    if (connection->InTransaction() || !connection->readHandle()) return;
    db_ = connection->readHandle();
    // BEGIN takes no lock yet: the moment is fixed by the first select that follows. Where BEGIN
    // fails, as it does when a transaction is already open on this handle, db_ is cleared so that
    // the destructor does not end a transaction it did not begin.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) db_ = nullptr;
}

TReadSnapshot::~TReadSnapshot() {
    // Only read: ending it lets go of the read lock.
    if (db_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

void TRowScan::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

TRowScan::TRowScan(const TScanSource& source, const char* sql, const QVariantList& values)
    : connection_(source.connection()) {
    if (source.handle()) {
        db_ = source.handle()->get();
        prepareOnEngine(sql, values);
        return;
    }
    // Asked once, at construction: a transaction begun later on Qt's connection does not move a
    // pass that is already running.
    if (connection_->InTransaction()) {
        qtRows_ = std::make_unique<QtRows>(connection_->database());
        QSqlQuery& query = qtRows_->query;
        if (!query.prepare(QString::fromUtf8(sql))) throw connection_->engineError(query.lastError());
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec()) throw connection_->engineError(query.lastError());
        return;
    }
    db_ = connection_->readHandle();
    if (!db_) throw EDatabaseError(QStringLiteral("The database is not open"));
    prepareOnEngine(sql, values);
}

TRowScan::~TRowScan() = default;

void TRowScan::prepareOnEngine(const char* sql, const QVariantList& values) {
    sqlite3_stmt* prepared = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &prepared, nullptr);
    // Preparing reads the schema from the file, so a hot journal can already be met here, before
    // the first step.
    if (rc != SQLITE_OK && recoverFromHotJournal()) rc = sqlite3_prepare_v2(db_, sql, -1, &prepared, nullptr);
    statement_.reset(prepared);
    if (rc != SQLITE_OK) fail();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        int bound = SQLITE_OK;
        if (value.isNull()) {
            bound = sqlite3_bind_null(statement_.get(), i + 1);
        } else if (value.typeId() == QMetaType::Double) {
            bound = sqlite3_bind_double(statement_.get(), i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            bound = sqlite3_bind_int64(statement_.get(), i + 1, value.toLongLong());
        } else {
            // Types other than double, int and qlonglong are bound as their text. The byte array
            // dies with this block, so SQLITE_TRANSIENT makes the engine take its own copy.
            const QByteArray text = value.toString().toUtf8();
            bound = sqlite3_bind_text(statement_.get(), i + 1, text.constData(), int(text.size()),
                                      SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK) fail();
    }
}

bool TRowScan::next() {
    if (qtRows_) {
        QSqlQuery& query = qtRows_->query;
        // Qt answers false both at the end and on an error; only lastError tells them apart.
        if (!query.next()) {
            if (query.lastError().isValid()) throw connection_->engineError(query.lastError());
            return false;
        }
        const int count = query.record().count();
        qtRows_->values.resize(count);
        qtRows_->texts.resize(count);
        for (int i = 0; i < count; ++i) {
            qtRows_->values[i] = query.value(i);
            // An emptied entry tells text() to encode the new row's value, so columns nobody asks
            // for as text are never converted.
            qtRows_->texts[i].clear();
        }
        return true;
    }
    int rc = sqlite3_step(statement_.get());
    // Starting again is possible only while no row has been handed out: after the reset the
    // statement begins at its first row, and a caller who had already read some would get them
    // twice.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && !rowsRead_ && recoverFromHotJournal()) {
        sqlite3_reset(statement_.get());
        rc = sqlite3_step(statement_.get());
    }
    if (rc == SQLITE_ROW) {
        rowsRead_ = true;
        return true;
    }
    // Reset at the end, so the pass holds no read lock while the program goes on to write.
    sqlite3_reset(statement_.get());
    if (rc == SQLITE_DONE) return false;
    // The reset above leaves the step's error on the handle, so fail() can still read it.
    fail();
}

// Ask this before reading the column as another type: once the engine has converted a value, the
// type it reports for the column is undefined.
bool TRowScan::isNull(int column) const {
    if (qtRows_) return qtRows_->values.value(column).isNull();
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

double TRowScan::real(int column) const {
    if (qtRows_) return qtRows_->values.value(column).toDouble();
    return sqlite3_column_double(statement_.get(), column);
}

qint64 TRowScan::integer(int column) const {
    if (qtRows_) return qtRows_->values.value(column).toLongLong();
    return sqlite3_column_int64(statement_.get(), column);
}

std::string_view TRowScan::text(int column) const {
    if (qtRows_) {
        const QVariant value = qtRows_->values.value(column);
        // value() gives an invalid variant for a column out of range, so such a column reads as
        // null, as it does in the other readers.
        if (value.isNull() || column < 0 || column >= qtRows_->texts.size()) return {};
        QByteArray& text = qtRows_->texts[column];
        if (text.isEmpty()) text = value.toString().toUtf8();
        // An empty text has data too: only a null reads as a view without.
        return {text.isEmpty() ? "" : text.constData(), size_t(text.size())};
    }
    // The text is fetched before its length: this call may convert the value to UTF-8, and the
    // byte count has to describe the converted form.
    const auto* bytes = sqlite3_column_text(statement_.get(), column);
    if (!bytes) return {};
    return {reinterpret_cast<const char*>(bytes), size_t(sqlite3_column_bytes(statement_.get(), column))};
}

bool TRowScan::recoverFromHotJournal() {
    // Without a connection nothing is rolled back here: the failure goes out as an EEngineFault
    // whose leftByDeadWriter() is true, for the connection's thread to deal with.
    if (!connection_ || recovered_ || sqlite3_extended_errcode(db_) != SQLITE_READONLY_ROLLBACK) return false;
    // Set before the attempt, so that a pass tries once at most, even if the rollback throws.
    recovered_ = true;
    connection_->rollBackHotJournal();
    return true;
}

void TRowScan::fail() const {
    const QString engineText = QString::fromUtf8(sqlite3_errmsg(db_));
    const int engineCode = sqlite3_extended_errcode(db_);
    if (!connection_) throw EEngineFault(engineText, engineCode);
    throw connection_->engineError(engineText, engineCode);
}

void AppendScannedRecord(const TRowScan& scan, TRecordStore& records, const QVector<TFieldType>& types) {
    // The new record's cells start null, which is why null columns are simply skipped below. Field
    // i is read from column i + 1: with types {ftString, ftFloat}, column 1 is stored as text in
    // field 0 and column 2 as a real in field 1.
    const int row = records.append(scan.integer(0));
    for (int i = 0; i < int(types.size()); ++i) {
        const int column = i + 1;
        if (scan.isNull(column)) continue;
        switch (types[i]) {
            case TFieldType::ftFloat:
                records.setReal(row, i, scan.real(column));
                break;
            case TFieldType::ftInteger:
            case TFieldType::ftAutoInc:
            case TFieldType::ftBoolean:
                records.setInteger(row, i, scan.integer(column));
                break;
            case TFieldType::ftString:
            case TFieldType::ftDate:
                records.setText(row, i, scan.text(column));
                break;
        }
    }
}
