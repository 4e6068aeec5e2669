/*
 * Turns a figure on screen into search criteria and hands them to whichever callback is installed,
 * with the activation of a grid cell as one way in.
 */
#include "common/drilldown.h"

#include "kit/guard.h"
#include "kit/stringgrid.h"

namespace DrillDown {

std::function<void(const TFindCriteria&)> ShowRecords;

void showRecords(const TFindCriteria& criteria) {
    if (ShowRecords) ShowRecords(criteria);
}

TFindCriteria ledgerBetween(TLedgerKind ledger, QDate from, QDate to, const QString& item,
                            const QString& person) {
    TFindCriteria criteria;
    criteria.ledger = ledger;
    criteria.from = from;
    criteria.to = to;
    criteria.item = item;
    criteria.person = person;
    return criteria;
}

TFindCriteria ledgerInMonth(TLedgerKind ledger, QDate month, const QString& item,
                            const QString& person) {
    // Any day of the month gives the same range: 2024-02-15 becomes 2024-02-01, and a month on,
    // less one day, gives 2024-02-29.
    const QDate first(month.year(), month.month(), 1);
    return ledgerBetween(ledger, first, first.addMonths(1).addDays(-1), item, person);
}

void attach(TStringGrid* grid,
            std::function<std::optional<TFindCriteria>(int col, int row)> criteriaOf) {
    QObject::connect(grid, &QAbstractItemView::activated, grid,
                     guarded([grid, criteriaOf = std::move(criteriaOf)](const QModelIndex& index) {
                         // The index counts from the first cell past the fixed ones, criteriaOf
                         // from the grid's corner: with one fixed row and column, index (0, 0) is
                         // asked for as cell (1, 1).
                         const auto criteria = criteriaOf(index.column() + grid->FixedCols(),
                                                          index.row() + grid->FixedRows());
                         if (criteria) showRecords(*criteria);
                     }));
}

}  // namespace DrillDown
