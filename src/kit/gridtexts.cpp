/*
 * Copies the texts through Cells(column, row), fixed cells included; a grid without rows gives an
 * empty list.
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
