#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// `kestrava --budget ...` for scripts that close a month, with the exit codes of --import:
//   --budget ITEM AMOUNT --from yyyy-MM   sets the item's budget from that month on;
//   --budget ITEM --end yyyy-MM           ends it from that month on;
//   --budget yyyy-MM                      prints one tab-separated line per budgeted item (item,
//                                         budget, spent, remaining, forecast at today's pace)
//                                         and a `total` line for the month's.
// ITEM `total` is the budget for the whole month. Setting and ending write the ledger, so they
// refuse a ledger a running program holds; printing only reads.
namespace BudgetCommand {

enum ExitCode { Success = 0, UsageError = 1, LedgerHeld = 3, DatabaseFailed = 4 };

bool isRequested(const QStringList& arguments);

// Runs the command on the ledger at databasePath; arguments as the program got them, its own
// name first. Returns the process's exit code.
int run(const QStringList& arguments, const QString& databasePath, QTextStream& out,
        QTextStream& err);

}  // namespace BudgetCommand
