#pragma once

#include <QByteArray>
#include <QString>

#include "bills/billtext.h"

// The synthetic bills under tests/bills/fixtures, written in UTF-8 with LF so a diff shows
// them, and turned into what a wallet or bank delivers when a test reads them.
namespace BillFiles {

QString fixturePath(const QString& name);
// The fixture's text in the encoding given, with CRLF line ends where asked and a BOM
// where the encoding is a UTF with bomb true.
QByteArray fixture(const QString& name, TextEncoding encoding = TextEncoding::Utf8, bool crlf = false,
                   bool bom = false);
// A fixture folder of xlsx parts zipped into a workbook.
QByteArray workbook(const QString& folder);
// One file in a zip sealed with AES-256 under password; empty where this libzip cannot
// write AES.
QByteArray aesZip(const QString& innerName, const QByteArray& content, const QString& password);
// Writes bytes to a new file in folder and returns its path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);

}  // namespace BillFiles
