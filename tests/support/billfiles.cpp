/*
 * Makes the bytes that bill-reading tests feed in, starting from fixtures kept as plain UTF-8 text
 * or as folders of xlsx parts. Text fixtures are read whole and then either re-encoded or
 * rewritten the way a spreadsheet saves them. The rewritten text can go on into a one-sheet
 * workbook. Workbooks and sealed zips share one path: a callback adds entries to an archive in a
 * temporary folder, and the finished archive is read back as bytes. A text fixture that cannot be
 * opened ends the process, so a wrong name cannot pass for an empty bill.
 */
#include "support/billfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <zip.h>

#include "bills/csvtable.h"

namespace BillFiles {

QString fixturePath(const QString& name) {
    return QStringLiteral(KESTRAVA_BILL_FIXTURES "/") + name;
}

// Line ends are changed while the text is still a QString, so in UTF-16 each added CR gets its
// full two bytes. The fixture must use bare LF: a CRLF already there would become CR CR LF. For
// encodings other than UTF-8 and UTF-16LE, bom has no effect.
QByteArray fixture(const QString& name, TextEncoding encoding, bool crlf, bool bom) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    QString text = QString::fromUtf8(file.readAll());
    if (crlf) text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray bytes = encodeText(text, encoding);
    if (bom && encoding == TextEncoding::Utf8) bytes.prepend("\xEF\xBB\xBF");
    if (bom && encoding == TextEncoding::Utf16LE) bytes.prepend("\xFF\xFE");
    return bytes;
}

namespace {

// Builds a zip file in a temporary folder through add, then returns its bytes.
template <class Add>
QByteArray buildZip(Add add) {
    // Removes the folder and the archive in it on return, by when the bytes have been read into
    // memory.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("out.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) qFatal("cannot create a zip");
    // When add returns false the archive is dropped unwritten and the caller gets an empty array,
    // which stands for "no zip could be made".
    if (!add(archive)) {
        zip_discard(archive);
        return {};
    }
    // The archive is written out only here, so the file can't be read back any earlier.
    if (zip_close(archive) != 0) qFatal("cannot write a zip");
    QFile file(dir.filePath(QStringLiteral("out.zip")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Returns the entry's index in the archive, which aesZip needs to set encryption on that entry.
zip_int64_t addBytes(zip_t* archive, const QString& name, const QByteArray& bytes) {
    // libzip reads the buffer at zip_close; it keeps its own copy so the caller's may go.
    void* copy = malloc(size_t(bytes.size()));
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The last argument, 1, hands the copy to libzip, which releases it with free(); hence malloc
    // and not new.
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    return zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
}

}  // namespace

// The order of the steps matters. Quotes and tabs go first because longNumber accepts only digits
// that fill the whole cell between commas or line ends. Trailing zeros go last, when the mantissas
// already have none.
QString resaved(const QString& name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    QString text = QString::fromUtf8(file.readAll());
    // A comma between the quotes rules out a match: such a field still needs its quotes, or the
    // comma would split it into two cells.
    static const QRegularExpression quoted(QStringLiteral("\"([^\",]*)\""));
    static const QRegularExpression currency(QStringLiteral("[\\x{00A5}\\x{FFE5}]"));
    static const QRegularExpression dateTime(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):\\d{2}"));
    // Matches a cell of 15 digits or more. The first digit is captured apart from the rest, since
    // it alone stands before the point in the short form.
    static const QRegularExpression longNumber(QStringLiteral("(?<=^|,)(\\d)(\\d{14,})(?=,|$)"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression trailingZeros(QStringLiteral("(\\d+\\.\\d*?[1-9])0+(?=\\D|$)"));
    static const QRegularExpression noFraction(QStringLiteral("(\\d+)\\.0+(?=\\D|$)"));
    text.replace(quoted, QStringLiteral("\\1")).remove(QLatin1Char('\t')).remove(currency);
    // "2024-03-05 08:09:10" becomes "2024/3/5 8:09": toInt drops the leading zeros of month, day
    // and hour, while the minutes stay as text. The replacement changes the length, so the search
    // starts again at the same place, where the slashes no longer match.
    for (auto match = dateTime.match(text); match.hasMatch(); match = dateTime.match(text, match.capturedStart())) {
        const QString shown = QStringLiteral("%1/%2/%3 %4:%5").arg(match.captured(1)).arg(match.captured(2).toInt())
                                  .arg(match.captured(3).toInt()).arg(match.captured(4).toInt()).arg(match.captured(5));
        text.replace(match.capturedStart(), match.capturedLength(), shown);
    }
    for (auto match = longNumber.match(text); match.hasMatch(); match = longNumber.match(text, match.capturedStart())) {
        // Cuts off after five decimals without rounding. 2024030512345678901234567890 has 27
        // digits after the first, which begin 02403, so it becomes 2.02403E+27. If those five are
        // all zeros the point goes too, as in 1E+14.
        QString mantissa = match.captured(2).left(5);
        while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
        const QString shown = match.captured(1) + (mantissa.isEmpty() ? QString() : QLatin1Char('.') + mantissa) +
                              QStringLiteral("E+%1").arg(match.captured(2).size());
        text.replace(match.capturedStart(), match.capturedLength(), shown);
    }
    // 12.50 becomes 12.5 by the first pattern and 12.00 becomes 12 by the second. Both need a
    // decimal point, so a whole 100 keeps its zeros.
    text.replace(trailingZeros, QStringLiteral("\\1")).replace(noFraction, QStringLiteral("\\1"));
    return text;
}

namespace {

QString escaped(QString text) {
    // The ampersand must go first, or the one in a fresh &lt; would be escaped again.
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

// One cell of a sheet: a number or a day number where a spreadsheet would see one.
QString sheetCell(const QString& text, bool numbers) {
    // Takes up to 12 whole digits, or the E+ form that resaved writes. A longer run of digits
    // stays text.
    static const QRegularExpression number(QStringLiteral("^-?\\d{1,12}(\\.\\d+)?$|^\\d(\\.\\d+)?E\\+\\d+$"));
    if (numbers) {
        const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy/M/d H:mm"));
        if (when.isValid()) {
            // Days since 1899-12-30 plus the part of the day gone by: 2024/3/5 12:00 gives
            // 45356.50000000. Eight decimals keep the time to about a millisecond.
            const double day = double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
            return QStringLiteral("<c><v>%1</v></c>").arg(day, 0, 'f', 8);
        }
        if (number.match(text).hasMatch()) return QStringLiteral("<c><v>%1</v></c>").arg(text);
    }
    // An inline string holds its text in the cell itself, so the workbook needs no shared strings
    // part.
    return QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(escaped(text));
}

}  // namespace

// Cells carry no reference of their own, so their order in the row gives their column. Row numbers
// are taken from the parsed records.
QByteArray workbookOf(const QString& csvText, bool numbers) {
    QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>\n");
    for (const TableRecord& record : readCsv(csvText).records) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(record.line);
        for (const QString& cell : record.cells) sheet += sheetCell(cell, numbers);
        sheet += QStringLiteral("</row>\n");
    }
    sheet += QStringLiteral("</sheetData></worksheet>\n");
    const QDir parts(fixturePath(QStringLiteral("wechat-xlsx-new")));
    return buildZip([&](zip_t* archive) {
        for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml"}) {
            QFile file(parts.filePath(QString::fromLatin1(part)));
            file.open(QIODevice::ReadOnly);
            addBytes(archive, QString::fromLatin1(part), file.readAll());
        }
        // This part leads from the workbook to its sheet: rId1 has to be the id the borrowed
        // workbook.xml uses, and Target is the path, relative to xl/, of the entry added next.
        addBytes(archive, QStringLiteral("xl/_rels/workbook.xml.rels"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                 "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                 "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>\n");
        addBytes(archive, QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8());
        return true;
    });
}

QByteArray workbook(const QString& folder) {
    const QDir root(fixturePath(folder));
    return buildZip([&](zip_t* archive) {
        // Hidden files are asked for because _rels/.rels begins with a dot and would otherwise be
        // skipped.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // Entry names are relative to the fixture folder, as a reader looks parts up from the
            // root of the package.
            addBytes(archive, root.relativeFilePath(path), file.readAll());
        }
        return true;
    });
}

QByteArray aesZip(const QString& innerName, const QByteArray& content, const QString& password) {
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) return {};
    return buildZip([&](zip_t* archive) {
        // Setting the encryption only marks the entry; the sealing happens when buildZip closes
        // the archive. A failure here makes the callback return false and the result empty.
        const zip_int64_t index = addBytes(archive, innerName, content);
        return zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, password.toUtf8().constData()) == 0;
    });
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // An existing file of that name is overwritten. A short write counts as a failure too, so no
    // test goes on with half a file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The nature is written as its enum value, so renumbering that enum changes the expected lines. A
// '|' inside a text field is not escaped.
QStringList rowsText(const QList<BillRow>& rows) {
    QStringList lines;
    for (const BillRow& row : rows)
        lines << QStringList{row.date.toString(Qt::ISODate), QString::number(int(row.nature)),
                             QString::number(row.amount, 'g', QLocale::FloatingPointShortest), row.counterpart,
                             row.category, row.note}
                     .join(QLatin1Char('|'));
    return lines;
}

}  // namespace BillFiles
