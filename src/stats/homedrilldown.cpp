#include "stats/homedrilldown.h"

#include "common/drilldown.h"
#include "kit/stringgrid.h"

namespace HomeDrillDown {

std::optional<TFindCriteria> matrixCell(TLedgerKind ledger, const TStringGrid* grid,
                                        const QString& yearText, int col, int row) {
    const int year = yearText.toInt();
    // The 共计 column adds the listed names only, which no filter of the find view names.
    if (year < 1 || col < 1 || col >= grid->ColCount() - 1 || row < 1 || row > kTotalRow)
        return std::nullopt;
    const QString name = grid->Cells(col, 0);
    const QString item = ledger == TLedgerKind::Payout ? name : QString();
    const QString person = ledger == TLedgerKind::Income ? name : QString();
    if (row == kTotalRow)
        return DrillDown::ledgerBetween(ledger, QDate(year, 1, 1), QDate(year, 12, 31), item,
                                        person);
    return DrillDown::ledgerInMonth(ledger, QDate(year, row, 1), item, person);
}

std::optional<TFindCriteria> bankCell(const TStringGrid* grid, int col, int row) {
    // Its 共计 adds the listed accounts only, which no filter of the find view names.
    if (grid->FixedRows() != 1 || col != 1 || row < 1 || row >= grid->RowCount() - 1) return std::nullopt;
    TFindCriteria criteria;
    criteria.ledger = TLedgerKind::Bank;
    criteria.card = grid->Cells(0, row);
    return criteria;
}

std::optional<TFindCriteria> summaryCell(const QString& yearText, int col, int row) {
    const int year = yearText.toInt();
    if (col != 1) return std::nullopt;
    // All time's figures have no filter of their own: a ledger alone lists nothing in the find
    // view.
    switch (row) {
        case 1:
            return DrillDown::ledgerBetween(TLedgerKind::Income, QDate(year, 1, 1),
                                            QDate(year, 12, 31));
        case 2:
            return DrillDown::ledgerBetween(TLedgerKind::Payout, QDate(year, 1, 1),
                                            QDate(year, 12, 31));
        default:
            return std::nullopt;
    }
}

}  // namespace HomeDrillDown
