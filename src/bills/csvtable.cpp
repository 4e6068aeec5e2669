/*
 * Splits comma-separated text into records in one pass over the characters. Two flags steer it:
 * one while inside quotes, one between a closing quote and the end of the cell. Finished cells are
 * trimmed and gathered into a record, and finished records go into the table unless they are
 * blank.
 */
#include "bills/csvtable.h"

namespace {

// 0x3000 is the full-width ideographic space. Line breaks are not padding, so those inside quoted
// cells survive trimming.
bool isPadding(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0) || c == QChar(0x3000);
}

bool isBlank(const QString& text) {
    for (QChar c : text)
        if (!isPadding(c)) return false;
    return true;
}

}  // namespace

QString trimmedCell(const QString& cell) {
    qsizetype begin = 0;
    qsizetype end = cell.size();
    while (begin < end && isPadding(cell.at(begin))) ++begin;
    while (end > begin && isPadding(cell.at(end - 1))) --end;
    return cell.mid(begin, end - begin);
}

CsvTable readCsv(const QString& text) {
    CsvTable table;
    TableRecord record;
    QString cell;
    int line = 1;
    record.line = 1;
    bool quoted = false;     // inside a quoted cell
    bool wasQuoted = false;  // the cell's quote has closed: what follows up to the comma is padding

    const auto endCell = [&] {
        record.cells << trimmedCell(cell);
        cell.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endCell();
        // endCell() has just added a cell, so first() is valid. A blank line gives one empty cell
        // and is dropped; a line holding only "," gives two and is kept.
        if (record.cells.size() > 1 || !record.cells.first().isEmpty()) table.records << record;
        record = TableRecord();
        record.line = line;
    };

    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "a""b" in the file becomes a"b, and ++i skips
                // the second.
                if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == QLatin1Char('\n')) ++line;
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endCell();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) ++i;
            // Counted before endRecord(), which stamps the next record with this number.
            ++line;
            endRecord();
        } else if (c == QLatin1Char('"') && !wasQuoted && isBlank(cell)) {
            cell.clear();
            quoted = true;
        } else if (!(wasQuoted && isPadding(c))) {
            cell += c;
        }
    }
    table.unterminatedQuote = quoted;
    // Takes in a last line without a line break; after a final break both are empty and no record
    // is added.
    if (!cell.isEmpty() || !record.cells.isEmpty()) endRecord();
    return table;
}
