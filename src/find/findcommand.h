#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// `kestrava --find WORD… [--ledger income|payout|bank] [--from yyyy-MM-dd] [--to yyyy-MM-dd]
// [--card BANK-ACCOUNT] [--limit N] [--total-only]`: prints the records that the find view would show, newest first,
// one tab-separated line each (ledger, Id, date, person, item, amount, note), as they are read,
// so the memory it takes does not grow with the matches; then a line `total` with the count and,
// per ledger, its count and the exact sum of its amounts, always of every match. The words
// after --find are the text, as typed in the find view; --card keeps the bank movements of that
// account alone, as the view's 账户 does. --limit N lists at most N records,
// --total-only none. Only reads the database, so it may run beside the program.

// Whether the program was started for this command (its arguments hold --find).
bool IsFindCommand(const QStringList& arguments);

// Runs the command on the database at databasePath; arguments as the program got them, its
// own name first. Returns the exit status: 0 also when nothing matches; 2 with a message on
// err for a bad argument, 1 for a database that cannot be read.
int RunFindCommand(const QStringList& arguments, const QString& databasePath, QTextStream& out, QTextStream& err);
