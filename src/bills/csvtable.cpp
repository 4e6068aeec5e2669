/*
 * Splits comma-separated text into trimmed cells and records with a state machine that reads one
 * character at a time. Its state lives in members, so a quoted cell, a doubled quote or a CRLF may
 * straddle two calls of feed. Call finish after the last block, and only then ask for
 * unterminatedQuote; readCsv does this for a text held whole.
 */
#include "bills/csvtable.h"

namespace {

bool isPadding(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0) || c == QChar(0x3000);
}

bool isBlank(const QString& text) {
    for (QChar c : text)
        if (!isPadding(c)) return false;
    return true;
}

}  // namespace

// A cell of nothing but padding ends with begin equal to end and gives an empty text.
QString trimmedCell(const QString& cell) {
    qsizetype begin = 0;
    qsizetype end = cell.size();
    while (begin < end && isPadding(cell.at(begin))) ++begin;
    while (end > begin && isPadding(cell.at(end - 1))) --end;
    return cell.mid(begin, end - begin);
}

CsvReader::CsvReader(Take take) : take_(std::move(take)) { record_.line = 1; }

void CsvReader::endCell() {
    record_.cells << trimmedCell(cell_);
    cell_.clear();
    wasQuoted_ = false;
}

bool CsvReader::endRecord() {
    endCell();
    // A line with a single empty cell is skipped, but "," makes two empty cells and is handed on.
    if ((record_.cells.size() > 1 || !record_.cells.first().isEmpty()) && !take_(std::move(record_))) stopped_ = true;
    record_ = TableRecord();
    // feed has already counted the line break, so this is the line the next record starts on.
    record_.line = line_;
    return !stopped_;
}

bool CsvReader::feed(QStringView text) {
    for (const QChar c : text) {
        if (stopped_) return false;
        if (afterCr_) {
            afterCr_ = false;
            if (c == QLatin1Char('\n')) continue;
        }
        // The character after a quote decides its meaning: "a""b" gives a"b, while anything but a
        // second quote closes the cell and is then handled below as ordinary text.
        if (quoteInQuoted_) {
            quoteInQuoted_ = false;
            if (c == QLatin1Char('"')) {
                cell_ += c;
                continue;
            }
            quoted_ = false;
            wasQuoted_ = true;
        }
        if (quoted_) {
            if (c == QLatin1Char('"')) {
                quoteInQuoted_ = true;
            } else {
                if (c == QLatin1Char('\n')) ++line_;
                cell_ += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endCell();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            afterCr_ = c == QLatin1Char('\r');
            ++line_;
            // A quote opens a cell only where nothing but padding came before it; in ab"c it stays
            // a plain character.
            endRecord();
        } else if (c == QLatin1Char('"') && !wasQuoted_ && isBlank(cell_)) {
            cell_.clear();
            quoted_ = true;
        } else if (!(wasQuoted_ && isPadding(c))) {
            cell_ += c;
        }
    }
    return !stopped_;
}

bool CsvReader::finish() {
    if (stopped_) return false;
    // A quote still pending at the end of the text is a closing one. Without this, a file ending
    // in "a" would be reported as unterminated.
    if (quoteInQuoted_) {
        quoteInQuoted_ = false;
        quoted_ = false;
        wasQuoted_ = true;
    }
    // Both are empty after a final line break, so no extra record arises.
    if (!cell_.isEmpty() || !record_.cells.isEmpty()) endRecord();
    return !stopped_;
}

CsvTable readCsv(const QString& text) {
    CsvTable table;
    CsvReader reader([&table](TableRecord&& record) {
        table.records << std::move(record);
        return true;
    });
    reader.feed(text);
    reader.finish();
    table.unterminatedQuote = reader.unterminatedQuote();
    return table;
}
