#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <string_view>

class QSqlQuery;
class TConnection;
struct sqlite3;
struct sqlite3_stmt;

// A forward-only pass over the rows of a select, read straight from the engine: texts as
// UTF-8 bytes and numbers in place, without a variant per value. For passes over whole
// ledgers, where a row through a dataset or QSqlQuery costs far more than its arithmetic.
// Values are bound by position.
// The pass runs on the connection's read-only handle of our own. While a transaction is
// open on Qt's connection, whose writes that handle cannot see yet, it reads through Qt's
// connection instead, so a pass always sees what the program has written.
class TRowScan {
public:
    TRowScan(TConnection* connection, const char* sql, const QVariantList& values = {});
    ~TRowScan();
    TRowScan(const TRowScan&) = delete;
    TRowScan& operator=(const TRowScan&) = delete;

    // Moves to the next row; false after the last. Raises EDatabaseError on failure.
    bool next();
    bool isNull(int column) const;
    // A null reads 0.
    double real(int column) const;
    qint64 integer(int column) const;
    // The text as UTF-8, valid until the next call of next(); empty for a null.
    std::string_view text(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    // Reads through Qt's connection, inside a transaction.
    struct QtRows;

    void prepareOnEngine(const char* sql, const QVariantList& values);
    [[noreturn]] void fail(int code) const;

    TConnection* connection_;
    sqlite3* db_ = nullptr;
    // Owned from the moment it is prepared, so it is finalised on every path, a failing
    // constructor included.
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    std::unique_ptr<QtRows> qtRows_;
};
