#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <string_view>

#include "data/engine/errors.h"

class QSqlQuery;
class TConnection;
class TRecordStore;
enum class TFieldType;
struct sqlite3;
struct sqlite3_stmt;

// A read-only handle of its own on a connection's database file, for passes on a thread
// that is not the connection's. A handle opened without the engine's locks serves one thread,
// so each thread that reads opens, uses and closes its own. Only targetOf asks the connection
// (on its thread); opening and every pass on the handle then touch nothing of the connection's,
// and their failures are EEngineFault.
class TReadHandle {
public:
    // The file and the busy timeout a handle opens with, as the connection has them.
    struct Target {
        QByteArray path;
        int busyTimeoutMs = 0;
        // URI parameters the file is opened with ("immutable=1" on read-only media); none when empty.
        QByteArray parameters = {};
    };
    // Raises EDatabaseError while the connection is closed.
    static Target targetOf(const TConnection* connection);

    explicit TReadHandle(const Target& target);
    ~TReadHandle();
    TReadHandle(const TReadHandle&) = delete;
    TReadHandle& operator=(const TReadHandle&) = delete;

    sqlite3* get() const { return db_; }
    // Reads the file through a memory map from then on: a pass that looks up many scattered
    // records then costs no system call per page. Not on a network file system, where a
    // failed read of mapped memory would end the program instead of raising an error.
    void mapFile();

private:
    sqlite3* db_ = nullptr;
    QByteArray path_;
};

// An engine failure in a pass on a handle of its own: the engine's text and code. The pass may
// run on a thread where the connection must not be asked, so the connection's thread words it
// for the user (wordedBy) once the failure has been carried back there.
class EEngineFault : public EDatabaseError {
public:
    EEngineFault(const QString& engineText, int engineCode) : EDatabaseError(engineText), engineCode_(engineCode) {}
    int engineCode() const { return engineCode_; }
    // The read met a hot journal that a read-only handle cannot roll back
    // (TConnection::rollBackHotJournal).
    bool leftByDeadWriter() const;
    EDatabaseError wordedBy(const TConnection* connection) const;

private:
    int engineCode_;
};

// Where a pass reads: through a connection, on the connection's thread, or on a handle of
// its own, on the one thread that holds the handle.
class TScanSource {
public:
    TScanSource(TConnection* connection) : connection_(connection) {}
    TScanSource(TReadHandle& handle) : handle_(&handle) {}

    TConnection* connection() const { return connection_; }
    TReadHandle* handle() const { return handle_; }

private:
    TConnection* connection_ = nullptr;
    TReadHandle* handle_ = nullptr;
};

// One read transaction on the connection's read-only handle while it lives, so that the
// passes made meanwhile describe one moment of the file, whatever another writer commits.
// While a transaction is open on Qt's connection, passes read through that one, which is
// one moment already, and nothing is begun.
class TReadSnapshot {
public:
    explicit TReadSnapshot(TConnection* connection);
    ~TReadSnapshot();
    TReadSnapshot(const TReadSnapshot&) = delete;
    TReadSnapshot& operator=(const TReadSnapshot&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// A forward-only pass over the rows of a select, read straight from the engine: texts as
// UTF-8 bytes and numbers in place, without a variant per value. For passes over whole
// ledgers, where a row through a dataset or QSqlQuery costs far more than its arithmetic.
// Values are bound by position.
// Through a connection the pass runs on the connection's read-only handle of our own. While
// a transaction is open on Qt's connection, whose writes that handle cannot see yet, it reads
// through Qt's connection instead, so a pass always sees what the program has written.
// On a handle of its own it touches nothing of the connection's and raises EEngineFault.
class TRowScan {
public:
    TRowScan(const TScanSource& source, const char* sql, const QVariantList& values = {});
    ~TRowScan();
    TRowScan(const TRowScan&) = delete;
    TRowScan& operator=(const TRowScan&) = delete;

    // Moves to the next row; false after the last. Raises EDatabaseError on failure.
    bool next();
    bool isNull(int column) const;
    // A null reads 0.
    double real(int column) const;
    qint64 integer(int column) const;
    // The text as UTF-8, valid until the next call of next(). A null reads as a view without
    // data (data() == nullptr), which tells it from every text, the empty one included, at
    // no extra call into the engine.
    std::string_view text(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    // Reads through Qt's connection, inside a transaction.
    struct QtRows;

    void prepareOnEngine(const char* sql, const QVariantList& values);
    // Through the connection, a journal that a dead writer left is rolled back once by the
    // connection and the step made again (TConnection::rollBackHotJournal).
    bool recoverFromHotJournal();
    [[noreturn]] void fail() const;

    // Null on a handle of its own.
    TConnection* connection_;
    sqlite3* db_ = nullptr;
    // Owned from the moment it is prepared, so it is finalised on every path, a failing
    // constructor included.
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    std::unique_ptr<QtRows> qtRows_;
    bool rowsRead_ = false;
    bool recovered_ = false;
};

// Appends the scan's row to records as one record: column 0 holds its rowid, the columns after
// it its values, one per field type.
void AppendScannedRecord(const TRowScan& scan, TRecordStore& records, const QVector<TFieldType>& types);
