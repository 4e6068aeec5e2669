#pragma once

#include <QString>
#include <QVariantList>
#include <string_view>

class TConnection;
struct sqlite3;
struct sqlite3_stmt;

// A forward-only pass over the rows of a select, read straight from the engine: texts as
// UTF-8 bytes and numbers in place, without a variant per value. For passes over whole
// ledgers, where a row through a dataset or QSqlQuery costs far more than its arithmetic.
// Values are bound by position.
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
    [[noreturn]] void fail() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};
