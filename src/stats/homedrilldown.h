#pragma once

#include <QString>
#include <optional>

#include "data/find/search.h"

class TStringGrid;

// The home page's figures that open their records (a double click or Enter on the cell): a
// month's income of a member or payout of an item, a member's or item's 共计 for the year, an
// account's balance, and the year's income and payout in the summary. Each opens exactly the records
// its figure adds up.
namespace HomeDrillDown {

// The month rows of a matrix are 1 to 12, its 共计 row the 13th; its 共计 column the last.
constexpr int kTotalRow = 13;

// A month matrix (members or items across, months down, 共计 last) of the year yearText.
std::optional<TFindCriteria> matrixCell(TLedgerKind ledger, const TStringGrid* grid,
                                        const QString& yearText, int col, int row);
// The bank table (accounts down, their balances beside): an account's balance, over all dates.
std::optional<TFindCriteria> bankCell(const TStringGrid* grid, int col, int row);
// The summary's rows of the year's income and payout.
std::optional<TFindCriteria> summaryCell(const QString& yearText, int col, int row);

// Opens, on activation of a cell of grid, the records that criteriaOf names for it.
void attach(TStringGrid* grid,
            std::function<std::optional<TFindCriteria>(int col, int row)> criteriaOf);

}  // namespace HomeDrillDown
