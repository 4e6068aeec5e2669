#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "data/ledger/exactsum.h"
#include "data/engine/rowscan.h"

// The dashboard's sums, each computed in one forward pass over a ledger table.
//
// Every sum is the exact decimal sum of the amounts of the records a per-cell query would
// select, so it is the same whatever order the records arrive in. SQL only selects; the
// additions happen here, exactly (SQLite's sum() rounds as it goes).

namespace LedgerStats {

using MonthSums = std::array<TExactSum, 12>;

enum class Ledger { Income, Payout };

struct LedgerTotals {
    TExactSum year;
    TExactSum all;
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

// With names empty the pass only adds up the totals. A pass reads through a connection or on
// a handle of its own (rowscan.h), and touches nothing else, so it may run on any thread
// that holds its handle.
LedgerScan scanLedger(const TScanSource& source, Ledger ledger, const QStringList& names,
                      const QString& yearText);

// Every year's figures of a ledger, from one pass over all its records, so that any year's
// matrix is at hand without reading again. A book holds the figures of the years written
// as four digits at the start of a stored yyyy-MM-dd date; for such a year text and such
// dates "contains the year" is "begins with it", so they are the figures scanLedger gives.
// A ledger with any other date text (the schema admits none) is booked as irregular, and
// its years are left to scanLedger.
class YearBook {
public:
    // What scanLedger(names, yearText) gives, totals.all included; nothing for a year text
    // of other than four digits or an irregular ledger.
    std::optional<LedgerScan> scanOf(const QString& yearText) const;

private:
    friend std::shared_ptr<const YearBook> bookLedger(const TScanSource&, Ledger, const QStringList&,
                                                      const std::atomic<bool>*);
    // A year's cells: 13 rows (the months, then dates of no month) of one column per
    // distinct name and one for the records of no listed name, so that a record adds to
    // one cell and a year's total is the sum of its block.
    size_t columnCount() const { return slotCount_ + 1; }
    size_t blockSize() const { return 13 * columnCount(); }
    // The block of a year (0000 to 9999) in cells_, or -1 for a year without records.
    std::vector<int> blockOfYear_;
    TExactSumTable cells_;
    std::vector<TExactSum> yearTotals_;
    // The slot of each name, duplicates included, and the number of distinct names.
    std::vector<int> slotOfName_;
    size_t slotCount_ = 0;
    TExactSum all_;
    bool irregular_ = false;
};

// One pass over every record of the ledger, with the names of scanLedger. A pass told to stop
// ends early and gives nothing.
std::shared_ptr<const YearBook> bookLedger(const TScanSource& source, Ledger ledger, const QStringList& names,
                                           const std::atomic<bool>* stop = nullptr);

struct AccountSums {
    TExactSum deposits;
    TExactSum others;
};

// For each account text: the sum of its deposits ("存入") and of its other movements (any
// other non-null kind), over all dates.
std::vector<AccountSums> sumsByAccount(const TScanSource& source, const QStringList& accounts);

// The home page's figures of a year: scanLedger for each ledger and sumsByAccount.
struct YearFigures {
    LedgerScan income;
    LedgerScan payout;
    std::vector<AccountSums> accounts;
};

// The same figures from the kept totals of find_totals, in one statement (one moment of the
// file): a few thousand groups of month, person, item and card instead of every record. The
// groups are kept by triggers in the transaction of every write, whoever writes, so they are
// never behind the ledgers. Nothing where the groups cannot tell the figures exactly: a year
// text of other than four digits, an empty name, account or kind (the groups do not tell it
// from a missing one), a month not of the stored form, or a group whose amounts are not all
// held as scaled integers.
std::optional<YearFigures> yearFiguresFromTotals(const TScanSource& source, const QStringList& members,
                                                 const QStringList& items, const QStringList& accounts,
                                                 const QString& yearText);

// A sum as the home page's grids show it, read back as a number: differences and totals
// are taken between the shown amounts, not between the raw sums.
double shown(const TExactSum& sum);
// An account's balance as the home page shows it: its shown deposits less its shown other
// movements.
double balanceShown(const AccountSums& sums);

// The home page's figures for the whole ledger: 总收入, 总支出 and the total of the bank
// table's balances (its accounts as the bank list names them, "<bank>-<account number>").
// Read through any source, e.g. a backup opened read-only.
struct WholeLedgerFigures {
    double income = 0;
    double payout = 0;
    double bank = 0;
};
WholeLedgerFigures wholeLedgerFigures(const TScanSource& source);

// The months (1 to 12) whose text "<year>-<MM>" the date text contains, as bits 1 << month.
unsigned monthsMatched(std::string_view date, std::string_view yearDash);

// Sums per day of one month, index 0 for day 1.
using DaySums = std::array<TExactSum, 31>;

// For each item name of items (duplicates get their own copy), the sum of jine per day
// 1 .. days over the payout records whose item equals the name exactly and whose date text
// contains "<year>-<month>-<DD>". The year and month texts are
// digits, as the payout editor's year spin and month list give them; a four-digit year and
// a two-digit month read only that month's records through the date index.
std::vector<DaySums> scanPayoutDays(const TScanSource& source, const QStringList& items,
                                    const QString& yearText, const QString& monthText, int days);

// The days (1 to days) whose text "<year>-<month>-<DD>" the date text contains, as bits
// 1 << day; yearMonthDash is "<year>-<month>-".
quint64 daysMatched(std::string_view date, std::string_view yearMonthDash, int days);

}  // namespace LedgerStats
