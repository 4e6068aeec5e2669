#pragma once

#include <QList>
#include <QStringList>

class TStringGrid;

// Every cell text of a cell grid, one list per row from row 0, each as wide as the grid.
QList<QStringList> GridTexts(const TStringGrid* grid);
// The grid sized to the rows (as many columns as the first) and every cell written from them.
void SetGridTexts(TStringGrid* grid, const QList<QStringList>& rows);
