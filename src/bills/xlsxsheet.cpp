/*
 * Reads the first worksheet of an xlsx workbook, a zip of XML parts, into the same records the CSV
 * reader produces. It finds the sheet's part, loads the shared strings, then streams through the
 * rows, resolving each cell as it is met. The strings must be loaded first because cells refer to
 * them by index. Columns the file leaves out are filled with empty cells, so a cell's position in
 * its record matches its column.
 */
#include "bills/xlsxsheet.h"

#include <QXmlStreamReader>

#include "bills/ziparchive.h"

namespace {

// Cells refer to these strings by position, so every si element adds one entry, even an empty one.
// A workbook without this part gives an empty list.
QStringList readSharedStrings(const ZipArchive& workbook) {
    QStringList strings;
    QByteArray bytes;
    if (workbook.read(QStringLiteral("xl/sharedStrings.xml"), bytes) != ZipArchive::Status::Ok) return strings;
    QXmlStreamReader xml(bytes);
    QString current;
    bool inString = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inString = true;
            current.clear();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings << current;
            inString = false;
        } else if (inString && xml.isStartElement() && xml.name() == QLatin1String("t")) {
            // Rich text splits one string into several t elements, so the pieces are joined until
            // si closes.
            current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (inString && xml.isStartElement() && xml.name() == QLatin1String("rPh")) {
            xml.skipCurrentElement();  // phonetic hints are not part of the text
        }
    }
    return strings;
}

// "xl/worksheets/sheet1.xml" where the workbook names its first sheet through its
// relationships, else the first worksheet part found.
QString firstSheetPart(const ZipArchive& workbook) {
    QByteArray bytes;
    QString firstId;
    if (workbook.read(QStringLiteral("xl/workbook.xml"), bytes) == ZipArchive::Status::Ok) {
        QXmlStreamReader xml(bytes);
        // The loop stops at the first sheet with an id. name() leaves out the namespace prefix, so
        // r:id matches "id" while sheetId does not.
        while (!xml.atEnd() && firstId.isEmpty())
            if (xml.readNextStartElement() && xml.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& attribute : xml.attributes())
                    if (attribute.name() == QLatin1String("id")) firstId = attribute.value().toString();
    }
    if (!firstId.isEmpty() && workbook.read(QStringLiteral("xl/_rels/workbook.xml.rels"), bytes) == ZipArchive::Status::Ok) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            if (xml.readNextStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == firstId) {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // A target with a leading slash counts from the root of the package, others from
                // xl/: both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" become
                // "xl/worksheets/sheet1.xml".
                if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
    }
    for (const QString& name : workbook.names())
        if (name.startsWith(QLatin1String("xl/worksheets/")) && name.endsWith(QLatin1String(".xml"))) return name;
    return {};
}

// "AB12" -> 27 (0-based column); -1 for a reference without letters.
int columnOf(QStringView reference) {
    // Letters are base-26 digits running from 1 to 26, with no zero: for "AB", A gives 1, then 1 *
    // 26 + 2 = 28, less one is 27.
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) break;
        column = column * 26 + (c.unicode() - 'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : -1;
}

}  // namespace

XlsxTable readFirstSheet(const ZipArchive& workbook) {
    XlsxTable table;
    const QString part = firstSheetPart(workbook);
    QByteArray bytes;
    if (part.isEmpty() || workbook.read(part, bytes) != ZipArchive::Status::Ok) return table;
    const QStringList shared = readSharedStrings(workbook);

    QXmlStreamReader xml(bytes);
    TableRecord row;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            row = TableRecord();
            row.line = xml.attributes().value(QLatin1String("r")).toInt();
            // toInt() gives 0 when the r attribute is missing; the row then follows the last
            // record kept.
            if (row.line == 0) row.line = table.records.isEmpty() ? 1 : table.records.last().line + 1;
            nextColumn = 0;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            while (!row.cells.isEmpty() && row.cells.last().isEmpty()) row.cells.removeLast();
            // Rows without content are dropped, but the others keep their own sheet row numbers.
            if (!row.cells.isEmpty()) table.records << row;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            int column = columnOf(xml.attributes().value(QLatin1String("r")));
            // A cell without a usable reference sits right after the one before it.
            if (column < 0) column = nextColumn;
            nextColumn = column + 1;
            QString value;
            // This inner loop reads up to the closing c tag, so each branch must consume its whole
            // child element; otherwise the loop would end at the child's closing tag.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    // Inline strings keep their text in nested t elements, hence
                    // IncludeChildElements.
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    xml.skipCurrentElement();
                }
            }
            // Type "s" means the value is an index into the shared strings; a bad index gives an
            // empty cell. Other types keep their stored text, so a number stays as the file writes
            // it.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                value = ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
            }
            while (row.cells.size() < column) row.cells << QString();
            // Empty cells may be missing from the file: with A1 followed by D1, the padding above
            // adds B and C so that D lands at index 3.
            row.cells << trimmedCell(value);
        }
    }
    // Broken or cut-off XML ends the loop early; rows completed before that stay in the table.
    table.readable = !xml.hasError();
    return table;
}
