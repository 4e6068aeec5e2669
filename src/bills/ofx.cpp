/*
 * Reads OFX statements by searching the text for tags rather than with an XML parser, so SGML
 * without end tags and XML take the same path. readOfx decodes the bytes, cuts out the bank and
 * card statements, cuts each into transactions and reads their leaf values. With no parser to
 * report a broken file, it looks for the closing tag itself, and a transaction without a readable
 * date, amount or FITID refuses the whole file.
 */
#include "bills/ofx.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>

#include "bills/billtext.h"

namespace {

// Version 1 names its character set in the header (CHARSET:1252, ENCODING:UTF-8); version 2
// is XML, UTF-8 unless it says otherwise. Text that is valid UTF-8 is read as UTF-8 in any case.
QString decode(const QByteArray& bytes) {
    // Stateless makes an incomplete sequence at the end an error too, instead of holding it back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    const QByteArray head = bytes.left(400).toUpper();
    if (head.contains("CHARSET:1252") || head.contains("CHARSET:ISO-8859-1") || head.contains("CHARSET:8859-1")) {
        // Where Qt offers no windows-1252 decoder, Latin-1 stands in; the two differ only in bytes
        // 0x80 to 0x9F.
        QStringDecoder western("windows-1252");
        return western.isValid() ? western.decode(bytes) : QString::fromLatin1(bytes);
    }
    const DecodedText decoded = decodeText(bytes, TextEncoding::Gb18030);
    return decoded.valid ? decoded.text : QString::fromLatin1(bytes);
}

QString unescaped(QString text) {
    // The ampersand goes last: "&amp;lt;" has to end as the text "&lt;", but with the ampersand
    // replaced first it would go on to become "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.trimmed();
}

// The value of a leaf element inside a block: the text after <NAME> up to the next tag,
// which in SGML is the next element and in XML the end tag.
QString leaf(const QString& block, const QString& name) {
    // With the closing bracket in the search, NAME does not match a longer tag that begins with
    // it. "<TRNAMT>-12.50" followed by "<FITID>" gives "-12.50"; an absent element gives an empty
    // text.
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype start = block.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0) return {};
    const qsizetype from = start + open.size();
    const qsizetype end = block.indexOf(QLatin1Char('<'), from);
    return unescaped(block.mid(from, end < 0 ? -1 : end - from));
}

// The blocks between <NAME> and </NAME>, in order; version 1 closes aggregates too.
QStringList blocks(const QString& text, const QString& name) {
    QStringList found;
    // The opening bracket keeps STMTRS from matching inside CCSTMTRS.
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    qsizetype at = 0;
    while ((at = text.indexOf(open, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype from = at + open.size();
        const qsizetype end = text.indexOf(close, from, Qt::CaseInsensitive);
        // A cut transaction becomes an empty block, whose missing date makes readOfx refuse the
        // file.
        if (end < 0) {
            found << QString();  // an open block: the file was cut
            break;
        }
        found << text.mid(from, end - from);
        at = end + close.size();
    }
    return found;
}

// "20240105", "20240105120000", "20240105120000.000[-5:EST]": the date is the first eight digits.
QDate dateOf(const QString& text) {
    if (text.size() < 8) return {};
    return QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
}

QString timeOf(const QString& text) {
    static const QRegularExpression clock(QStringLiteral("^\\d{8}(\\d{2})(\\d{2})(\\d{2})"));
    const auto match = clock.match(text);
    // Six zeros are taken as no time given, so a posting at exact midnight has an empty time too.
    // "20240105120000" gives "12:00:00"; any zone after it is left out.
    if (!match.hasMatch() || text.mid(8, 6) == QLatin1String("000000")) return {};
    return match.captured(1) + QLatin1Char(':') + match.captured(2) + QLatin1Char(':') + match.captured(3);
}

bool readAmount(QString text, double& value) {
    text.remove(QLatin1Char(' '));
    // "-12,50" becomes "-12.50", while "1,234.56" becomes "1.234.56", fails the pattern and is
    // refused rather than guessed.
    text.replace(QLatin1Char(','), QLatin1Char('.'));  // some banks write a decimal comma
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(text).hasMatch()) return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

QString accountOf(const QString& statement) {
    for (const char* aggregate : {"BANKACCTFROM", "CCACCTFROM"}) {
        const QStringList from = blocks(statement, QString::fromLatin1(aggregate));
        if (!from.isEmpty()) return leaf(from.first(), QStringLiteral("ACCTID"));
    }
    return {};
}

}  // namespace

bool looksLikeOfx(const QByteArray& bytes) {
    QByteArray start = bytes.left(1000);
    if (start.startsWith("\xEF\xBB\xBF")) start.remove(0, 3);
    start = start.trimmed().toUpper();
    return start.startsWith("OFXHEADER:") || (start.startsWith("<?XML") && start.contains("<?OFX")) || start.startsWith("<OFX>");
}

RowsRead readOfx(const QByteArray& bytes) {
    if (!looksLikeOfx(bytes)) return RowsRead::refused(QCoreApplication::translate("Ofx", "这不是 OFX 文件。"));
    RowsRead result;
    const QString text = decode(bytes);
    if (text.indexOf(QLatin1String("</OFX>"), 0, Qt::CaseInsensitive) < 0)
        return RowsRead::refused(QCoreApplication::translate("Ofx", "文件不完整：没有读到结尾的 </OFX>。文件可能在下载时被截断，请重新下载。"));
    // Bank statements come first, then card statements, whatever their order in the file.
    QStringList statements = blocks(text, QStringLiteral("STMTRS")) + blocks(text, QStringLiteral("CCSTMTRS"));
    for (const QString& statement : statements) {
        const QString account = accountOf(statement);
        for (const QString& transaction : blocks(statement, QStringLiteral("STMTTRN"))) {
            BillRow row;
            const QString posted = leaf(transaction, QStringLiteral("DTPOSTED"));
            row.date = dateOf(posted);
            row.time = timeOf(posted);
            // Read before the checks, as their messages name the transaction by it. Its own
            // absence is tested last, when the date is known to be valid and can name the
            // transaction instead.
            const QString fitid = leaf(transaction, QStringLiteral("FITID"));
            if (!row.date.isValid()) return RowsRead::refused(QCoreApplication::translate("Ofx", "一笔交易（%1）的日期“%2”无法读取。").arg(fitid, posted));
            double amount = 0;
            const QString amountText = leaf(transaction, QStringLiteral("TRNAMT"));
            if (!readAmount(amountText, amount)) return RowsRead::refused(QCoreApplication::translate("Ofx", "一笔交易（%1）的金额“%2”无法读取。").arg(fitid, amountText));
            if (fitid.isEmpty()) return RowsRead::refused(QCoreApplication::translate("Ofx", "%1 的一笔交易没有交易编号（FITID），无法核对重复。").arg(row.date.toString(Qt::ISODate)));
            // An amount of 0 counts as a payout.
            row.nature = amount > 0 ? BillRow::Nature::Income : BillRow::Nature::Payout;
            row.amount = std::abs(amount);
            row.counterpart = leaf(transaction, QStringLiteral("NAME"));
            if (row.counterpart.isEmpty()) row.counterpart = leaf(transaction, QStringLiteral("PAYEE"));
            row.note = leaf(transaction, QStringLiteral("MEMO"));
            row.category = leaf(transaction, QStringLiteral("TRNTYPE"));
            // Placed after the sign has been judged, so a transfer is neutral in either direction.
            if (row.category.compare(QLatin1String("XFER"), Qt::CaseInsensitive) == 0) row.nature = BillRow::Nature::Neutral;
            // The account keeps equal FITIDs of two accounts apart.
            row.orderNo = account + QLatin1Char('/') + fitid;
            result.rows << row;
        }
    }
    // A statement without transactions passes and gives no rows; only a file without any statement
    // is refused.
    if (statements.isEmpty()) return RowsRead::refused(QCoreApplication::translate("Ofx", "文件中没有银行或信用卡的对账单（STMTRS）。"));
    result.ok = true;
    return result;
}
