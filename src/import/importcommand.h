#pragma once

#include <QString>
#include <QStringList>
#include "bills/billreader.h"

class QTextStream;

// `kestrava --import FILE [--person NAME] [--payout-rest ITEM] [--income-rest ITEM]
// [--date-order mdy|dmy] [--with-suspects] [--dry-run] [--limit N] [--total-only]`: reads a
// bill, or another program's file, with the same rules as the import window, prints one
// tab-separated line per data row (line, decision, ledger, date, amount, order number) and
// stores what it would import unless --dry-run is given. --limit N lists the first N rows,
// --total-only none; either ends the list with a line `total` (rows, the count of each
// decision, the sums to be stored). The rows no rule places go under the items named (else
// those of the last import); rows that look typed by hand are named on stderr and stored
// only with --with-suspects.
namespace ImportCommand {

enum ExitCode { Success = 0, UsageError = 1, UnreadableFile = 2, LedgerHeld = 3, DatabaseFailed = 4 };


bool isRequested(const QStringList& arguments);

// Runs the command on the ledger at databasePath; returns the process's exit code.
int run(const QStringList& arguments, const QString& databasePath, QTextStream& out, QTextStream& err,
        const PasswordPrompt& askPassword);

// The prompt of a terminal: the question on stderr, the answer read from stdin, not echoed.
QString askOnTerminal(const QString& message);

}  // namespace ImportCommand
