/*
 * Turns a GnuCash XML book, gzipped or plain, into bill rows. readGnuCashBook unpacks the bytes,
 * walks the XML once and fills a GnuCashBook, remembering which element it is inside; gnuCashRows
 * then makes the rows from that book alone and needs nothing of the XML. Accounts are looked up
 * only after the walk, so their place in the file does not matter. One unreadable date or amount
 * refuses the whole book instead of leaving out a row.
 */
#include "bills/gnucashbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <zlib.h>

#include "bills/rowkeys.h"

namespace {

bool isGzip(const QByteArray& bytes) { return bytes.size() > 2 && uchar(bytes.at(0)) == 0x1f && uchar(bytes.at(1)) == 0x8b; }

// "-1250/100" as GnuCash writes amounts: a numerator over a denominator.
bool readFraction(const QString& text, double& value) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    bool numeratorOk = false, denominatorOk = true;
    // left(-1) gives the whole text, so a number without a slash is read over 1: "-1250/100" gives
    // -12.5 and "7" gives 7.
    const qint64 numerator = text.left(slash < 0 ? -1 : slash).trimmed().toLongLong(&numeratorOk);
    const qint64 denominator = slash < 0 ? 1 : text.mid(slash + 1).trimmed().toLongLong(&denominatorOk);
    if (!numeratorOk || !denominatorOk || denominator == 0) return false;
    value = double(numerator) / double(denominator);
    return std::isfinite(value);
}

QString localName(const QXmlStreamReader& xml) { return xml.qualifiedName().toString(); }

// The text of the element the reader stands on, its children's text left out.
QString elementText(QXmlStreamReader& xml) { return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed(); }

}  // namespace

QByteArray gunzip(const QByteArray& bytes, qsizetype atMost) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Tested after a whole piece, so out may hold up to 64 KiB when 600 bytes were asked for;
        // left cuts the rest. This way out must free the zlib state too.
        if (atMost >= 0 && out.size() >= atMost) {
            inflateEnd(&stream);
            return out.left(atMost);
        }
    }
    inflateEnd(&stream);
    // zlib reports Z_STREAM_END only after the trailer's checksum and length have matched, so a
    // cut or altered stream gives nothing rather than a part.
    return status == Z_STREAM_END ? out : QByteArray();
}

bool looksLikeGnuCashBook(const QByteArray& bytes) {
    // Only the beginning is unpacked: a book of years is read whole once, by readGnuCashBook.
    const QByteArray start = isGzip(bytes) ? gunzip(bytes, 600) : bytes.left(600);
    return start.contains("<gnc-v2");
}

RowsRead readGnuCashBook(const QByteArray& bytes) {
    const QByteArray xmlBytes = isGzip(bytes) ? gunzip(bytes) : bytes;
    if (xmlBytes.isEmpty())
        return RowsRead::refused(QCoreApplication::translate("GnuCashBook", "压缩的 GnuCash 文件已损坏或不完整，无法解开。"));
    if (!xmlBytes.left(600).contains("<gnc-v2"))
        return RowsRead::refused(QCoreApplication::translate("GnuCashBook", "这不是 GnuCash 的 XML 账簿。"));

    GnuCashBook book;
    QXmlStreamReader xml(xmlBytes);
    GnuCashAccount account;
    QString accountId;
    GnuCashTransaction transaction;
    GnuCashSplit split;
    // The container the reader is inside. A split is entered only from a transaction and leads
    // back to it, so its fields cannot land in another record.
    enum class In { Nothing, Account, Transaction, Split } in = In::Nothing;
    // ts:date also stands in dates other than the posted one, such as the date of entry; only
    // inside trn:date-posted is it taken.
    bool readingPosted = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QString name = localName(xml);
        if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("gnc:account") && in == In::Account) {
                book.accounts.insert(accountId, account);
                in = In::Nothing;
            } else if (name == QLatin1String("trn:split") && in == In::Split) {
                transaction.splits << split;
                in = In::Transaction;
            } else if (name == QLatin1String("gnc:transaction") && in == In::Transaction) {
                book.transactions << transaction;
                in = In::Nothing;
            } else if (name == QLatin1String("trn:date-posted")) {
                readingPosted = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (name == QLatin1String("gnc:account")) {
            in = In::Account;
            account = {};
            accountId.clear();
        } else if (name == QLatin1String("gnc:transaction")) {
            in = In::Transaction;
            transaction = {};
            // Counts transactions from 1, not lines of the XML; the refusals in gnuCashRows name
            // the transaction by it.
            transaction.line = book.transactions.size() + 1;
        } else if (name == QLatin1String("trn:split") && in == In::Transaction) {
            in = In::Split;
            split = {};
        } else if (in == In::Account) {
            if (name == QLatin1String("act:name")) account.name = elementText(xml);
            else if (name == QLatin1String("act:id")) accountId = elementText(xml);
            else if (name == QLatin1String("act:type")) account.type = elementText(xml);
            else if (name == QLatin1String("act:parent")) account.parent = elementText(xml);
        } else if (in == In::Transaction) {
            // Of "2024-01-05 10:59:00 +0000" the first ten characters are kept, so time and offset
            // are dropped and the day stays as written.
            if (name == QLatin1String("trn:description")) transaction.description = elementText(xml);
            else if (name == QLatin1String("trn:date-posted")) readingPosted = true;
            else if (name == QLatin1String("ts:date") && readingPosted)
                transaction.date = QDate::fromString(elementText(xml).left(10), QStringLiteral("yyyy-MM-dd"));
            else if (name == QLatin1String("gdate") && readingPosted)
                transaction.date = QDate::fromString(elementText(xml), QStringLiteral("yyyy-MM-dd"));
        } else if (in == In::Split) {
            if (name == QLatin1String("split:account")) split.account = elementText(xml);
            else if (name == QLatin1String("split:memo")) split.memo = elementText(xml);
            else if (name == QLatin1String("split:value")) split.valueOk = readFraction(elementText(xml), split.value);
        }
    }
    // Tested before any row is made: a broken file also ends the loop, with only part of the book
    // filled in.
    if (xml.hasError())
        return RowsRead::refused(QCoreApplication::translate("GnuCashBook", "文件不完整或已损坏（第 %1 行）：%2")
                          .arg(xml.lineNumber())
                          .arg(xml.errorString()));
    return gnuCashRows(book);
}

RowsRead gnuCashRows(const GnuCashBook& book) {
    RowsRead result;
    const QHash<QString, GnuCashAccount>& accounts = book.accounts;
    // The path of an account below its top-level expense or income account. A damaged file
    // may make its tree a loop: the path ends where it would come back to an account.
    const auto itemOf = [&accounts](QString id) {
        // Climbs while the parent has the same type. From 午饭 under 餐饮 under a top-level 支出, the
        // first two names are prepended and the climb stops at 支出, whose parent is the root:
        // "餐饮:午饭".
        QStringList path;
        QSet<QString> visited;
        while (accounts.contains(id) && !visited.contains(id)) {
            visited.insert(id);
            const GnuCashAccount a = accounts.value(id);
            const auto parent = accounts.constFind(a.parent);
            if (parent == accounts.cend() || parent->type == QLatin1String("ROOT") || parent->type != a.type) break;
            path.prepend(a.name);
            id = a.parent;
        }
        // A split placed directly on a top-level account has climbed nothing and takes that
        // account's own name; an unknown id gives an empty item.
        if (path.isEmpty() && accounts.contains(id)) path << accounts.value(id).name;
        return path.join(QLatin1Char(':'));
    };
    ContentKeys keys(QStringLiteral("gnucash"));
    for (const GnuCashTransaction& t : book.transactions) {
        if (!t.date.isValid())
            return RowsRead::refused(QCoreApplication::translate("GnuCashBook", "第 %1 笔交易没有可读的日期。").arg(t.line));
        bool touchesLedger = false;
        double moved = 0;
        for (const GnuCashSplit& s : t.splits) {
            if (!s.valueOk)
                return RowsRead::refused(QCoreApplication::translate("GnuCashBook", "第 %1 笔交易有无法读取的金额。").arg(t.line));
            // An account that is not in the book has an empty type and so counts as one of the
            // household's own.
            const QString type = accounts.value(s.account).type;
            const bool expense = type == QLatin1String("EXPENSE");
            if (!expense && type != QLatin1String("INCOME")) {
                // Only the receiving side is summed: a transfer of 500 has splits of -500 and 500,
                // which together would give 0.
                if (s.value > 0) moved += s.value;
                continue;
            }
            touchesLedger = true;
            BillRow row;
            row.line = int(t.line);
            row.date = t.date;
            // An expense split debits its account with what was paid; an income split
            // credits its account with what came in. The other sign is a refund or a correction.
            const double amount = expense ? s.value : -s.value;
            // An expense of 30 is a payout of 30, and one of -30 an income of 30. An income split
            // of -5000 is an income of 5000, and one of 100 a payout of 100.
            row.nature = (amount >= 0) == expense ? BillRow::Nature::Payout : BillRow::Nature::Income;
            row.amount = std::abs(amount);
            row.counterpart = t.description;
            row.category = itemOf(s.account);
            row.note = s.memo;
            // The signed value goes in, so a payment and its refund differ; 17 significant digits
            // keep any two different doubles apart.
            row.orderNo = keys.next({row.date.toString(Qt::ISODate), QString::number(s.value, 'g', 17), row.counterpart, row.category, row.note});
            result.rows << row;
        }
        if (!touchesLedger) {
            BillRow row;
            row.line = int(t.line);
            row.date = t.date;
            row.nature = BillRow::Nature::Neutral;
            row.amount = moved;
            row.counterpart = t.description;
            row.orderNo = keys.next({row.date.toString(Qt::ISODate), QString::number(moved, 'g', 17), row.counterpart});
            result.rows << row;
        }
    }
    result.ok = true;
    return result;
}
