#pragma once

#include <QStringList>

class QComboBox;
class QWidget;
class TDataSet;
class TQuery;
class TStringGrid;
class TTable;

// Routines the views share. They keep no state; errors reach the calling handler.

// One text per record of field F, in the dataset's order; the current record stays where
// it was. A null value raises EDatabaseError.
QStringList TableColumnToList(TTable* table, const QString& fieldName);
QStringList QueryColumnToList(TQuery* query, const QString& fieldName);
// One text per record: F1, "-", F2 (account texts). A null in either raises.
QStringList TablePairToList(TTable* table, const QString& firstField, const QString& secondField);
// Fills the combo's items with the family members' names (the displayed text is left alone).
void FillFamilyCombo(QComboBox* combo);
// Characters of S from position P (1-based; below 1 counts as 1), at most N of them.
QString CopyText(const QString& text, int position, int count);
// 07 for 7, 10 for 10; a negative number also gets the "0".
QString TwoDigits(int number);
// Number text of the exact sum of field F over an open query; "" when closed.
QString SumQueryField(TDataSet* query, const QString& fieldName);
// Writes column totals into the last row, row totals into the last column, grand total:
// each the exact sum of the number texts it adds up.
void FillGridTotals(TStringGrid* grid);
// 0 for month 0 or above 12.
int DaysInMonth(int year, unsigned short month);
// 0 for the empty text; raises EConvertError for another non-number.
double TextToFloat(const QString& text);
// Whether column 1's amounts (every row but the heading) add up to something other than 0.
bool GridHasAmounts(TStringGrid* grid);
// Blanks every cell, then leaves the grid 2 x 2.
void ResetGrid(TStringGrid* grid);
// The grid of a table without records: only "无统计数据" in its first cell, in a grid of
// cols x rows; nothing of an earlier table stays behind.
void ShowNoData(TStringGrid* grid, int cols, int rows);
// Hands back the view shown in host (clicking its cmdClose) and moves panel into host.
void HostView(QWidget* panel, QWidget* host);
// Clicks cmdClose in each control of host named panChild; other controls are passed over.
// The main window's close handler uses it too.
void HandBackHostedView(QWidget* host);
