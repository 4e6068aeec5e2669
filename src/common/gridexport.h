#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;
class TDBGrid;
class TStringGrid;

// Tables saved as CSV files for spreadsheets: UTF-8, a heading row, fields quoted by
// RFC 4180, amounts as plain numbers with '.', dates as yyyy-MM-dd. A text a spreadsheet
// would run as a formula is written so that it stays text.

using TextRows = QList<QStringList>;

// Every cell of a cell grid, row by row; row 0 holds the headings.
TextRows GridRows(const TStringGrid* grid);
// The column titles of a data grid, then one row per record of its source as listed now
// (a filtered list stays filtered), in the columns it shows. A new record not yet saved
// is left out.
TextRows GridRows(const TDBGrid* grid);

// One field as written to the file.
QString CsvField(const QString& text);
// The whole file: a byte-order mark, so spreadsheets take the text as UTF-8, then one line
// per row, each ended by CR LF.
QByteArray CsvText(const TextRows& rows);
// Raises EFileWriteError; an existing file is replaced only by a complete new one.
void WriteCsvFile(const QString& fileName, const TextRows& rows);

// The command behind the grids' context menu: asks for a file name and writes the grid's
// rows there. Cancelling writes nothing.
void ExportGridAsCsv(QAbstractItemView* grid);
// The same command for rows of another list; caption names the proposed file.
void ExportRowsAsCsv(const QString& caption, const TextRows& rows);
// Gives every cell grid and data grid inside root the context menu command "导出为 CSV…".
void AttachCsvExport(QWidget* root);
// The name the save dialog proposes for a grid's file: the name its view gives it (list and
// period), else its caption, or "表格".
QString GridCaption(const QWidget* grid);
