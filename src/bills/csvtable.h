#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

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

// The same, a block of text at a time, each record handed on as it ends: a large file's
// records are so never held together.
class CsvReader {
public:
    // Takes a record; false stops the reading.
    using Take = std::function<bool(TableRecord&&)>;
    explicit CsvReader(Take take);
    // False once a record was refused; nothing more is read then.
    bool feed(QStringView text);
    // Ends the text: its last record, where no line break ends it.
    bool finish();
    // After finish: the text ended inside a quoted cell, as a cut-off file does.
    bool unterminatedQuote() const { return quoted_; }

private:
    void endCell();
    bool endRecord();

    Take take_;
    TableRecord record_;
    QString cell_;
    int line_ = 1;
    bool quoted_ = false;        // inside a quoted cell
    bool wasQuoted_ = false;     // the cell's quote has closed: what follows up to the comma is padding
    bool quoteInQuoted_ = false; // a quote inside a quoted cell: the next character tells a doubled one
    bool afterCr_ = false;       // a CR ended the record: an LF right after it belongs to it
    bool stopped_ = false;
};

// The cell trimmed of blanks, tabs and the no-break space some exports pad with.
QString trimmedCell(const QString& cell);
