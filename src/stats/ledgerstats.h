#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <string_view>
#include <vector>

// The dashboard's sums, each computed in one forward pass over a ledger table.
//
// Every sum must be the very double that summing a per-cell query would give: the same
// records, added one by one in record (rowid) order. So nothing here lets SQL add up
// amounts (SQLite's sum() compensates rounding and may differ in the last bit); SQL only
// selects and orders, and the additions happen here in the order the rows arrive.
class TConnection;

namespace LedgerStats {

using MonthSums = std::array<double, 12>;

enum class Ledger { Income, Payout };

struct LedgerTotals {
    double year = 0;
    double all = 0;
};

// What one pass over the income or payout table yields.
struct LedgerScan {
    // For each name of names (duplicates allowed, each gets its own copy), the sum of jine
    // per month of the year over the records whose person (income) or item (payout) equals
    // the name exactly and whose date text contains "<year>-<MM>". Other names count nowhere.
    std::vector<MonthSums> columns;
    // The sum over the records whose date text contains the year text, and over all records.
    LedgerTotals totals;
};

// With names empty the pass only adds up the totals.
LedgerScan scanLedger(TConnection* connection, Ledger ledger, const QStringList& names,
                      const QString& yearText);

struct AccountSums {
    double deposits = 0;
    double others = 0;
};

// For each account text: the sum of its deposits ("存入") and of its other movements (any
// other non-null kind), over all dates.
std::vector<AccountSums> sumsByAccount(TConnection* connection, const QStringList& accounts);

// The months (1 to 12) whose text "<year>-<MM>" the date text contains, as bits 1 << month.
unsigned monthsMatched(std::string_view date, std::string_view yearDash);

}  // namespace LedgerStats
