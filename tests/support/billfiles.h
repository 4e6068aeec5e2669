#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "bills/billrow.h"
#include "bills/billtext.h"

// The synthetic bills under tests/bills/fixtures, written in UTF-8 with LF so a diff shows
// them, and turned into what a wallet or bank delivers when a test reads them.
namespace BillFiles {

QString fixturePath(const QString& name);
// The fixture's text in the encoding given, with CRLF line ends where asked and a BOM
// where the encoding is a UTF with bomb true.
QByteArray fixture(const QString& name, TextEncoding encoding = TextEncoding::Utf8, bool crlf = false,
                   bool bom = false);
// The fixture's text as a spreadsheet program saves it again: dates as yyyy/M/d H:mm (the
// seconds gone), long numbers such as order numbers as 2.02403E+27, amounts without currency
// signs or trailing zeros, the exports' quotes and tabs gone.
QString resaved(const QString& name);
// Comma-separated text as the one sheet of a workbook. With numbers, a cell a spreadsheet
// takes for a number is one, a date a day number; else every cell is text, as the wallets
// write their workbooks.
QByteArray workbookOf(const QString& csvText, bool numbers);
// A fixture folder of xlsx parts zipped into a workbook.
QByteArray workbook(const QString& folder);
// One file in a zip sealed with AES-256 under password; empty where this libzip cannot
// write AES.
QByteArray aesZip(const QString& innerName, const QByteArray& content, const QString& password);
// Writes bytes to a new file in folder and returns its path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);

// Rows read from a file, one line each: "date|nature|amount|counterpart|category|note", the
// nature as its number and the amount as its shortest text.
QStringList rowsText(const QList<BillRow>& rows);

}  // namespace BillFiles
