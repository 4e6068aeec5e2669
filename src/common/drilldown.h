#pragma once

#include <QDate>
#include <functional>
#include <optional>

#include "data/find/search.h"

class TStringGrid;

// A figure opens the records that make it: the find view shows them with its filters set, so
// the user sees, and may change, what was looked for, and opens a record in its editor from there.
namespace DrillDown {

// How the records of a figure are shown; the main window sets it to open its find view.
extern std::function<void(const TFindCriteria&)> ShowRecords;

// Shows the records the criteria name; nothing without a main window.
void showRecords(const TFindCriteria& criteria);

// The records of a ledger from `from` to `to` (both included), of one item or person where given.
TFindCriteria ledgerBetween(TLedgerKind ledger, QDate from, QDate to, const QString& item = {},
                            const QString& person = {});
// The same for one month (named by any of its days).
TFindCriteria ledgerInMonth(TLedgerKind ledger, QDate month, const QString& item = {},
                            const QString& person = {});

// Opens, on activation of a cell of grid (a double click, or Enter), the records that
// criteriaOf names for the cell; a cell it names none for does nothing.
void attach(TStringGrid* grid,
            std::function<std::optional<TFindCriteria>(int col, int row)> criteriaOf);

}  // namespace DrillDown
