/*
 * Copies a cell grid's texts out into row lists and writes such lists back, sizing the grid first;
 * the grid's calls take the column before the row.
 */
#include "kit/gridtexts.h"

#include "kit/stringgrid.h"

QList<QStringList> GridTexts(const TStringGrid* grid) {
    QList<QStringList> rows;
    for (int r = 0; r < grid->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->ColCount(); ++c) row << grid->Cells(c, r);
        rows << row;
    }
    return rows;
}

void SetGridTexts(TStringGrid* grid, const QList<QStringList>& rows) {
    // Without rows there is no first one to measure, so one column is set.
    grid->setColCount(rows.isEmpty() ? 1 : int(rows.first().size()));
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) grid->setCells(c, r, rows.at(r).at(c));
}
