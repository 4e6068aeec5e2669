/*
 * Reads QIF text into transactions and turns those into bill rows. readQif decodes the bytes and
 * goes line by line: a header line sets the section, a letter opens each field, and "^" ends a
 * record. Dates stay as bare numbers until the whole file has shown whether day or month comes
 * first. qifBillRows takes a finished result, makes rows for each transaction or split, and passes
 * them to a sink in order. A transfer may show in the sections of both its accounts, and
 * MirrorFinder links the second sighting to the first.
 */
#include "bills/qif.h"

#include "bills/rowkeys.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringTokenizer>

namespace {

bool isTransactionSection(const QString& type) {
    static const QStringList types = {QStringLiteral("bank"), QStringLiteral("cash"), QStringLiteral("ccard"),
                                      QStringLiteral("oth a"), QStringLiteral("oth l")};
    return types.contains(type.toLower());
}

// A high byte followed by an ASCII one is an accented letter of a Western text; GB18030
// writes two high bytes for every Chinese character.
bool looksLikeLatin1(const QByteArray& bytes) {
    // E9 before a space, as in "Café au", counts as western; the pair D6 D0 counts as one Chinese
    // character, and its second byte is skipped so that it is not counted again. A tie, or no high
    // byte, is not Latin-1.
    int western = 0, chinese = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (uchar(bytes.at(i)) < 0x80) continue;
        if (i + 1 < bytes.size() && uchar(bytes.at(i + 1)) >= 0x80) {
            ++chinese;
            ++i;
        } else {
            ++western;
        }
    }
    return western > chinese;
}

QString decode(const QByteArray& bytes, TextEncoding& encoding) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        encoding = TextEncoding::Utf8;
        // A mark left in front would hide the "!" of the first header from readQif.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    // Asked before GB18030 is tried, since Western bytes can also happen to form valid GB18030.
    // Latin-1 comes last because it accepts every byte.
    if (!looksLikeLatin1(bytes)) {
        const DecodedText decoded = decodeText(bytes, TextEncoding::Gb18030);
        if (decoded.valid) {
            encoding = TextEncoding::Gb18030;
            return decoded.text;
        }
    }
    encoding = TextEncoding::Automatic;  // Latin-1: not one of the bill encodings
    return QString::fromLatin1(bytes);
}

// "1,234.56", "-1.234,56", "1 234,56": the last '.' or ',' followed by one or two digits is
// the decimal point; every other separator groups thousands.
bool readAmount(QString text, double& value) {
    text.remove(QLatin1Char(' ')).remove(QChar(0xA0));
    if (text.isEmpty()) return false;
    const qsizetype point = std::max(text.lastIndexOf(QLatin1Char('.')), text.lastIndexOf(QLatin1Char(',')));
    // "1,234.56" has two digits after the later separator, so the comma goes and 1234.56 is left;
    // "1.234,56" gives the same. "1,234" has three, so its comma is dropped and it is 1234.
    if (point >= 0 && text.size() - point - 1 <= 2) {
        QString whole = text.left(point);
        whole.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        text = whole + QLatin1Char('.') + text.mid(point + 1);
    } else {
        text.remove(QLatin1Char(','));
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(text).hasMatch()) return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// A date as its three numbers: "03/04/2024", "3/4'24", " 3/ 4' 4", "2024-03-04", "03.04.2024".
struct DateFields {
    // As written, the order still open; with yearFirst they are month and day.
    int first = 0, second = 0, year = 0;
    bool yearFirst = false;
};

// Splits the text only; whether the numbers form a real date is found out in readQif, once the
// order is known.
bool readDateFields(const QString& text, DateFields& fields) {
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})\\s*$"));
    static const QRegularExpression other(QStringLiteral("^\\s*(\\d{1,2})\\s*[-/.]\\s*(\\d{1,2})\\s*(?:[-/.]|')\\s*(\\d{1,4})\\s*$"));
    if (const auto match = iso.match(text); match.hasMatch()) {
        fields = {match.captured(2).toInt(), match.captured(3).toInt(), match.captured(1).toInt(), true};
        return true;
    }
    const auto match = other.match(text);
    if (!match.hasMatch()) return false;
    fields = {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), false};
    const bool apostrophe = text.contains(QLatin1Char('\''));
    // "3/4/30" is 2030 and "3/4/31" is 1931, but "3/4'31" is 2031. A year of three or four digits
    // stays as written.
    if (match.captured(3).size() <= 2) {
        // '24 is 2024; a year written after a slash in two digits is of this century up to
        // 30 and of the last one after, as spreadsheets read it.
        if (apostrophe) fields.year += 2000;
        else fields.year += fields.year <= 30 ? 2000 : 1900;
    }
    return true;
}

QDate dateOf(const DateFields& fields, bool monthFirst) {
    if (fields.yearFirst) return QDate(fields.year, fields.first, fields.second);
    return monthFirst ? QDate(fields.year, fields.first, fields.second) : QDate(fields.year, fields.second, fields.first);
}

// Refers to the transaction by its index in result.transactions, which stays right while the list
// grows.
struct PendingDate {
    qsizetype transaction;
    DateFields fields;
};

// Sets either category or transferAccount and leaves the other as it was. The category lists hold
// only what stood earlier in the file, so a list counts for the lines after it.
void takeCategory(const QString& value, const QifReadResult& read, QString& category, QString& transferAccount) {
    const QString text = value.trimmed();
    // "[Account]" or "[Account]/Class": a transfer; "Category/Class": the class is dropped.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype end = text.indexOf(QLatin1Char(']'));
        transferAccount = text.mid(1, end < 0 ? -1 : end - 1).trimmed();
        return;
    }
    // A category whose own name holds a slash ("水/电") is one the file's list names whole.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const bool listed = read.incomeCategories.contains(text) || read.expenseCategories.contains(text);
    category = (slash < 0 || listed ? text : text.left(slash)).trimmed();
}

}  // namespace

bool looksLikeQif(const QByteArray& bytes) {
    QByteArray start = bytes.left(200);
    if (start.startsWith("\xEF\xBB\xBF")) start.remove(0, 3);
    start = start.trimmed();
    return start.startsWith("!Type:") || start.startsWith("!type:") || start.startsWith("!Account") ||
           start.startsWith("!Option:") || start.startsWith("!Clear:");
}

QifReadResult readQif(const QByteArray& bytes, QifDateOrder order) {
    QifReadResult result;
    if (!looksLikeQif(bytes)) {
        result.message = QCoreApplication::translate("Qif", "这不是 QIF 文件：开头没有 !Type: 或 !Account。");
        return result;
    }
    // Read a line at a time from the text, never split into a list of all its lines; room for
    // the transactions is kept at once, by the lines that end records, not grown step by step.
    const QString text = decode(bytes, result.encoding);
    result.transactions.reserve(text.count(QStringLiteral("\n^")));

    QString section;         // the !Type of the lines read now, lower case
    bool inAccount = false;  // inside an !Account block
    // account and accountType outlast their !Account block and apply to the sections after it;
    // blockName and blockType gather the entry being read.
    QString account, accountType, blockName, blockType;
    QifTransaction current;
    bool open = false;  // fields read since the last "^"
    QList<PendingDate> dates;
    DateFields currentDate;
    bool hasDate = false;
    int skippedInvestments = 0;
    SharedTexts texts;  // payees, memos and categories repeat from record to record: one copy each
    QString categoryName;  // of the !Type:Cat entry read now
    bool incomeCategory = false;

    // Clears the transactions, so a caller never gets the part read before the trouble.
    const auto refuse = [&result](const QString& message) {
        result.status = QifReadResult::Status::Refused;
        result.message = message;
        result.transactions.clear();
        return result;
    };

    qsizetype index = -1;
    for (const QStringView piece : QStringTokenizer(text, u'\n')) {
        // Counted before blank lines are skipped, so the numbers in the messages match the file's
        // own lines.
        ++index;
        QString line = piece.toString();
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const int lineNumber = int(index) + 1;
        if (line.startsWith(QLatin1Char('!'))) {
            if (open) return refuse(QCoreApplication::translate("Qif", "第 %1 行之前的一笔记录没有以 ^ 结束，文件可能不完整。").arg(lineNumber));
            const QString header = line.trimmed();
            if (header.compare(QLatin1String("!Account"), Qt::CaseInsensitive) == 0) {
                inAccount = true;
                blockName.clear();
                blockType.clear();
            } else if (header.startsWith(QLatin1String("!Type:"), Qt::CaseInsensitive)) {
                inAccount = false;
                section = header.mid(6).trimmed().toLower();
                if (!isTransactionSection(section)) continue;
                accountType = header.mid(6).trimmed();
                // Without an !Account block the section's type serves as the account's name, such
                // as "Bank".
                if (account.isEmpty()) account = accountType;
                result.accountTypes.insert(account, accountType);
            }
            continue;  // !Option:, !Clear: and the like change nothing read here
        }
        const QChar code = line.at(0).toUpper();
        const QString value = line.mid(1);
        if (inAccount) {
            if (code == QLatin1Char('N')) blockName = value.trimmed();
            else if (code == QLatin1Char('T')) blockType = value.trimmed();
            else if (code == QLatin1Char('^')) {
                // A block may list several accounts; the last one closed is the account of the
                // section that follows.
                account = blockName;
                accountType = blockType;
                if (!blockName.isEmpty()) result.accountTypes.insert(blockName, blockType);
            }
            continue;
        }
        if (section == QLatin1String("cat")) {
            if (code == QLatin1Char('N')) categoryName = value.trimmed();
            else if (code == QLatin1Char('I')) incomeCategory = true;
            else if (code == QLatin1Char('E')) incomeCategory = false;
            else if (code == QLatin1Char('^')) {
                if (!categoryName.isEmpty())
                    (incomeCategory ? result.incomeCategories : result.expenseCategories).insert(categoryName);
                categoryName.clear();
                incomeCategory = false;
            }
            continue;
        }
        if (!isTransactionSection(section)) {
            if (section.startsWith(QLatin1String("invst")) && code == QLatin1Char('^')) ++skippedInvestments;
            continue;
        }
        if (code == QLatin1Char('^')) {
            if (!open) continue;
            if (!hasDate) return refuse(QCoreApplication::translate("Qif", "第 %1 行的记录没有日期。").arg(current.line));
            // The size before the append is the index the transaction gets, so this line must stay
            // above the next.
            dates.append({result.transactions.size(), currentDate});
            result.transactions.append(current);
            current = {};
            open = hasDate = false;
            continue;
        }
        if (!open) {
            current = {};
            current.line = lineNumber;
            current.account = account;
            current.accountType = accountType;
            open = true;
        }
        switch (code.unicode()) {
            case 'D':
                if (!readDateFields(value, currentDate))
                    return refuse(QCoreApplication::translate("Qif", "第 %1 行的日期“%2”无法读取。").arg(lineNumber).arg(value));
                hasDate = true;
                break;
            case 'T':
            case 'U':
                // T and U both set the amount; when a record has both, the later line stands.
                if (!readAmount(value, current.amount))
                    return refuse(QCoreApplication::translate("Qif", "第 %1 行的金额“%2”无法读取。").arg(lineNumber).arg(value));
                break;
            case 'P': current.payee = texts.shared(value.trimmed()); break;
            case 'M': current.memo = texts.shared(value.trimmed()); break;
            case 'N': current.number = value.trimmed(); break;
            case 'L':
                takeCategory(value, result, current.category, current.transferAccount);
                current.category = texts.shared(current.category);
                break;
            // S starts a split, and the E and $ lines after it fill the last one started. A memo
            // with no split is passed over, but an amount with none refuses the file. The parts'
            // sum is not compared with the record's amount.
            case 'S': {
                QifSplit split;
                takeCategory(value, result, split.category, split.transferAccount);
                current.splits.append(split);
                break;
            }
            case 'E':
                if (!current.splits.isEmpty()) current.splits.last().memo = value.trimmed();
                break;
            case '$':
                if (current.splits.isEmpty() || !readAmount(value, current.splits.last().amount))
                    return refuse(QCoreApplication::translate("Qif", "第 %1 行的拆分金额“%2”无法读取。").arg(lineNumber).arg(value));
                break;
            default: break;  // cleared state, address lines, class: nothing the ledger keeps
        }
    }
    if (open) return refuse(QCoreApplication::translate("Qif", "最后一笔记录没有以 ^ 结束，文件可能不完整。"));

    // The date order: a first field above 12 says day first, a second above 12 month first.
    bool dayFirstSeen = false, monthFirstSeen = false;
    // All dates vote together: one 25/03/2024 makes 03/04/2024 in the same file the 3rd of April.
    // Year-first dates say nothing about the order.
    for (const PendingDate& date : dates) {
        if (date.fields.yearFirst) continue;
        dayFirstSeen |= date.fields.first > 12;
        monthFirstSeen |= date.fields.second > 12;
    }
    if (dayFirstSeen && monthFirstSeen) return refuse(QCoreApplication::translate("Qif", "文件中的日期既有“月/日”又有“日/月”的写法，无法读取。"));
    bool monthFirst = order != QifDateOrder::DayFirst;
    if (order == QifDateOrder::Automatic) {
        // Only when some date depends on the order and none settles it is the caller asked; a file
        // of year-first dates alone goes through.
        const bool someNeedOrder = std::any_of(dates.cbegin(), dates.cend(), [](const PendingDate& d) { return !d.fields.yearFirst; });
        if (someNeedOrder && !dayFirstSeen && !monthFirstSeen) {
            result.status = QifReadResult::Status::NeedsDateOrder;
            result.message = QCoreApplication::translate("Qif", "文件中的日期可以理解为“月/日/年”，也可以理解为“日/月/年”，请选择日期的写法。");
            result.transactions.clear();
            return result;
        }
        // At most one of the two was seen by now, as both together have been refused above.
        monthFirst = !dayFirstSeen;
    } else if ((order == QifDateOrder::MonthFirst && dayFirstSeen) || (order == QifDateOrder::DayFirst && monthFirstSeen)) {
        return refuse(QCoreApplication::translate("Qif", "按所选的日期写法，文件中有的日期不存在，请换一种写法。"));
    }
    for (const PendingDate& date : dates) {
        // Finds what the vote cannot, such as 31/02/2024, which is plainly day first but no real
        // day.
        const QDate read = dateOf(date.fields, monthFirst);
        if (!read.isValid())
            return refuse(QCoreApplication::translate("Qif", "第 %1 行的日期不存在。").arg(result.transactions.at(date.transaction).line));
        result.transactions[date.transaction].date = read;
    }
    if (skippedInvestments > 0)
        result.warnings << QCoreApplication::translate("Qif", "文件中的 %1 笔投资记录没有读入：账本不记投资。").arg(skippedInvestments);
    result.status = QifReadResult::Status::Ok;
    return result;
}

namespace {

bool isBankType(const QString& type) {
    return type.compare(QLatin1String("Bank"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("CCard"), Qt::CaseInsensitive) == 0;
}

BillRow billRowOf(const QifTransaction& t, double amount, const QString& category, const QString& memo,
                  const QifReadResult& read) {
    BillRow row;
    row.line = t.line;
    row.date = t.date;
    row.amount = std::abs(amount);
    row.counterpart = t.payee;
    row.category = category;
    row.note = memo;
    // The sign decides; at 0 only a category listed as income makes it one. Money in under a
    // category listed only as expense is a refund: 20 back under 餐饮 gives a Refund of 20.
    const bool income = amount > 0 || (amount == 0 && read.incomeCategories.contains(category));
    if (income && amount > 0 && read.expenseCategories.contains(category) && !read.incomeCategories.contains(category))
        row.nature = BillRow::Nature::Refund;
    else
        row.nature = income ? BillRow::Nature::Income : BillRow::Nature::Payout;
    return row;
}

// A transfer between the account of t and another: a movement of each side that is a bank or
// credit-card account, else one neutral row.
QList<BillRow> transferRows(const QifTransaction& t, double amount, const QString& other, const QString& memo,
                            const QifReadResult& read) {
    // The nature set by billRowOf is overwritten on every path below; only the other fields are
    // kept.
    BillRow row = billRowOf(t, amount, {}, memo, read);
    row.category = QLatin1Char('[') + other + QLatin1Char(']');
    QList<BillRow> rows;
    if (amount != 0) {
        row.nature = BillRow::Nature::BankMovement;
        // -100 from a Bank account to a CCard account gives two movements: 100 out of the first
        // and, below, 100 into the second.
        if (isBankType(t.accountType) && !t.account.isEmpty()) {
            row.bankAccount = t.account;
            row.intoBank = amount > 0;
            rows << row;
        }
        // The type of the other account is known only if the file names it; a transfer of an
        // account to itself gives one movement, not two.
        if (isBankType(read.accountTypes.value(other)) && other != t.account) {
            row.bankAccount = other;
            row.intoBank = amount < 0;
            rows << row;
        }
    }
    if (rows.isEmpty()) {
        row.nature = BillRow::Nature::Neutral;
        rows << row;
    }
    return rows;
}

// The same transfer shows in the sections of both its accounts: a movement read from one side
// is the mirror of an equal movement read earlier from the other.
class MirrorFinder {
public:
    // side is the account whose section the row came from. -100 to [B] in A's section and 100 from
    // [A] in B's section yield the same two movements, so their keys match and the later row gets
    // the line of the earlier one as mirrorOf.
    void mark(BillRow& row, const QString& side, const QString& other) {
        const QString pair = side < other ? side + QLatin1Char('\n') + other : other + QLatin1Char('\n') + side;
        // The amount goes in as whole cents, so rounding noise in a double does not part two equal
        // amounts.
        const QString key = QStringList{row.date.toString(Qt::ISODate), row.bankAccount, row.intoBank ? QStringLiteral("+") : QStringLiteral("-"),
                                        QString::number(qRound64(row.amount * 100.0)), pair}
                                .join(QLatin1Char('\n'));
        QList<Seen>& seen = seen_[key];
        // A movement from the same side is a second real transfer, not a mirror. A match is
        // removed, so two equal transfers on one day pair off one to one.
        for (qsizetype i = 0; i < seen.size(); ++i)
            if (seen.at(i).side != side) {
                row.mirrorOf = seen.at(i).line;
                seen.removeAt(i);
                return;
            }
        seen.append({side, row.line});
    }

private:
    struct Seen {
        QString side;
        int line;
    };
    // Movements still waiting for their mirror, by key.
    QHash<QString, QList<Seen>> seen_;
};

}  // namespace

void qifBillRows(const QifReadResult& read, const BillRowSink& sink) {
    if (sink.expect) {
        qsizetype rows = 0;
        // Every part gives at least one row and a transfer between two bank accounts gives two, so
        // this is the least number, not the exact one.
        for (const QifTransaction& t : read.transactions) rows += qMax<qsizetype>(1, t.splits.size());
        sink.expect(rows);
    }
    // Both live for the whole read: a mirror may stand in a section far from its first sighting.
    ContentKeys keys(QStringLiteral("qif"));
    MirrorFinder mirrors;
    for (const QifTransaction& t : read.transactions) {
        QList<BillRow> parts;
        const auto add = [&](double amount, const QString& category, const QString& transfer, const QString& memo) {
            if (transfer.isEmpty()) {
                parts << billRowOf(t, amount, category, memo, read);
                return;
            }
            for (BillRow& row : transferRows(t, amount, transfer, memo, read)) {
                if (row.nature == BillRow::Nature::BankMovement) mirrors.mark(row, t.account, transfer);
                parts << row;
            }
        };
        // Once there are splits, the record's own amount and category are not used; its memo still
        // serves the parts that have none.
        if (t.splits.isEmpty()) {
            add(t.amount, t.category, t.transferAccount, t.memo);
        } else {
            for (const QifSplit& split : t.splits)
                add(split.amount, split.category, split.transferAccount, split.memo.isEmpty() ? t.memo : split.memo);
        }
        for (BillRow& row : parts) {
            QStringList fields{t.account, row.date.toString(Qt::ISODate), QString::number(row.amount, 'g', 17),
                               QString::number(int(row.nature)), row.counterpart, row.category, row.note};
            // The two movements of one transfer agree in every field above; the bank account tells
            // them apart.
            if (row.nature == BillRow::Nature::BankMovement) fields << row.bankAccount;
            // Must come before take, as the row is moved away there.
            row.orderNo = keys.next(fields);
            sink.take(std::move(row));
        }
    }
}

QList<BillRow> qifBillRows(const QifReadResult& read) {
    QList<BillRow> rows;
    qifBillRows(read, {[&rows](qsizetype count) { rows.reserve(count); }, [&rows](BillRow&& row) { rows << std::move(row); }});
    return rows;
}
