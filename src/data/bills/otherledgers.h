#pragma once

#include <QList>
#include <QString>

#include "bills/billreader.h"

// Household books that other programs keep in SQLite files: a GnuCash book saved as SQLite,
// and a Money Manager Ex database (.mmb). Each is told by the tables it holds, never by the
// file's name, and read through a read-only handle of its own, so the other program's file
// is never changed. Rows come out as bill rows, as every other reader gives them.
enum class OtherLedgerKind { None, GnuCashSqlite, MoneyManagerEx };

struct OtherLedgerReadResult {
    bool ok = false;
    OtherLedgerKind kind = OtherLedgerKind::None;
    QString message;  // why it was refused, in the user's words
    QList<BillRow> rows;
};

// Whether the file begins as an SQLite database does.
bool isSqliteFile(const QString& path);
OtherLedgerReadResult readOtherLedger(const QString& path);

// Any file the import takes: another program's SQLite book, else a bill or another program's
// file read by its content (readBillFile, asking for a password where it needs one).
BillReadResult readImportFile(const QString& path, const BillReadOptions& options, const PasswordPrompt& askPassword);
