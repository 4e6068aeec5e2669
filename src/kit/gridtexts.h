#pragma once

#include <QList>
#include <QStringList>

class TStringGrid;

// Every cell text of a cell grid, one list per row from row 0, each as wide as the grid.
QList<QStringList> GridTexts(const TStringGrid* grid);
