#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One record of a table read from a bill: its cells as written (quotes removed, surrounding
// blanks and tabs trimmed) and the line of the file it starts on.
struct TableRecord {
    int line = 0;
    QStringList cells;
};

struct CsvTable {
    QList<TableRecord> records;
    bool unterminatedQuote = false;  // the text ended inside a quoted cell: a cut-off file
};

// Reads comma-separated text as the wallets and banks write it, which is not always RFC
// 4180: a tab or blank after a closing quote, a tab before an opening one, CRLF or LF,
// cells padded with blanks. Empty lines are left out.
CsvTable readCsv(const QString& text);

// The cell trimmed of blanks, tabs and the no-break space some exports pad with.
QString trimmedCell(const QString& cell);
