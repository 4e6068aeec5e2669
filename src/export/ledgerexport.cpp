/*
 * Reads the income, payout and bank tables and writes them as one QIF file, three CSV files or one
 * HomeBank file. ExportLedger opens each target through SaveFileSafely and passes the device to
 * the format's writer, which pulls its records through forEachRecord. QIF and HomeBank share the
 * item, person, card and sign helpers: payouts are negated, bank movements become transfers with
 * the cash account, and undated records are counted but left out. CSV keeps every record with its
 * amount as stored. The counts travel back in an ExportResult, to which ExportLedger adds the file
 * names.
 */
#include "export/ledgerexport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamWriter>
#include <charconv>

#include "common/gridexport.h"
#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "kit/savedfile.h"

namespace {

// One ledger record as the export reads it.
struct Record {
    QString date;  // yyyy-MM-dd, empty for an undated record
    QString person;
    QString item;
    QString card;  // bank movements only
    // A NULL amount reads as 0, and hasAmount tells the two apart. CSV leaves the cell empty for
    // NULL; QIF and HomeBank write 0.
    double amount = 0;
    bool hasAmount = false;
    QString note;
};

enum class Ledger { Income, Payout, Bank };

// Forward-only queries need not keep the rows already passed, which lets a large ledger be read
// without holding it in memory. The result can't be stepped back or read twice.
QSqlQuery run(TConnection* connection, const QString& sql) {
    QSqlQuery query(connection->database());
    query.setForwardOnly(true);
    if (!query.exec(sql)) throw EDatabaseError(query.lastError().text());
    return query;
}

// The three queries return the same six columns in the same order, because forEachRecord reads
// them by position; income and payout fill the card's place with ''. Bank sorts by card first, so
// that writeQif meets each card's movements in one run. Id settles the order within a day.
QString selectOf(Ledger ledger) {
    switch (ledger) {
        case Ledger::Income: return QStringLiteral("SELECT riqi, renyuan, xiangmu, '', jine, beizhu FROM income ORDER BY riqi, Id");
        case Ledger::Payout: return QStringLiteral("SELECT riqi, renyuan, xiangmu, '', jine, beizhu FROM payout ORDER BY riqi, Id");
        case Ledger::Bank:
            return QStringLiteral("SELECT riqi, renyuan, xiangmu, kahao, jine, beizhu FROM bank ORDER BY kahao, riqi, Id");
    }
    return {};
}

// Visits the records of a ledger one at a time.
template <typename Visit>
void forEachRecord(TConnection* connection, Ledger ledger, Visit visit) {
    QSqlQuery query = run(connection, selectOf(ledger));
    // One Record is refilled for every row, so a visitor must copy whatever it wants to keep after
    // it returns.
    Record record;
    while (query.next()) {
        record.date = query.value(0).toString();
        record.person = query.value(1).toString();
        record.item = query.value(2).toString();
        record.card = query.value(3).toString();
        record.hasAmount = !query.value(4).isNull();
        record.amount = query.value(4).toDouble();
        record.note = query.value(5).toString();
        visit(record);
    }
}

QStringList column(TConnection* connection, const QString& sql) {
    QSqlQuery query = run(connection, sql);
    QStringList values;
    while (query.next()) values << query.value(0).toString();
    return values;
}

// The items of a ledger: those of its list first, in the list's order, then any that only
// records still hold.
QStringList itemsOf(TConnection* connection, Ledger ledger) {
    // Any ledger but Income is taken as Payout, so this is not to be called for Bank.
    const bool income = ledger == Ledger::Income;
    QStringList items = column(connection, income ? QStringLiteral("SELECT xiangmu FROM Income_Option ORDER BY rowid")
                                                  : QStringLiteral("SELECT xiangmu FROM Payout_Option ORDER BY rowid"));
    for (const QString& item : column(connection, income ? QStringLiteral("SELECT DISTINCT xiangmu FROM income WHERE xiangmu <> ''")
                                                         : QStringLiteral("SELECT DISTINCT xiangmu FROM payout WHERE xiangmu <> ''")))
        if (!items.contains(item)) items << item;
    // An empty item means no category, so it gets no entry. removeDuplicates keeps the first
    // occurrence and with it the list's order.
    items.removeAll(QString());
    items.removeDuplicates();
    return items;
}

// The empty card number is kept, unlike empty items and persons: movements without a card still
// need an account, which cardAccountName names.
QStringList cardsOf(TConnection* connection) {
    return column(connection, QStringLiteral("SELECT DISTINCT kahao FROM bank ORDER BY kahao"));
}

QStringList personsOf(TConnection* connection) {
    QStringList persons = column(connection, QStringLiteral("SELECT xm FROM family_Option ORDER BY rowid"));
    // UNION already drops names repeated between the ledgers; removeDuplicates below drops those
    // also in the family list, whose entries come first and keep their order.
    persons += column(connection, QStringLiteral("SELECT renyuan FROM income UNION SELECT renyuan FROM payout "
                                                 "UNION SELECT renyuan FROM bank"));
    persons.removeAll(QString());
    persons.removeDuplicates();
    return persons;
}

// The amount as the shortest decimal that reads back as the same double, never in
// scientific notation, which few readers take.
QString plainAmount(double value) {
    // Fixed notation of a double can run to more than 300 characters, for very large and very
    // small values alike, and 400 holds the longest. For example, 12.5 gives "12.5" and 1e21 gives
    // a 1 with 21 zeros. to_chars ignores the locale, so the decimal sign is a point, and it
    // writes no terminating zero, hence the explicit length.
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return QString::fromLatin1(text, end - text);
}

// What a bank movement does to its account's balance: a deposit ("存入") adds, any other
// movement takes away.
double balanceEffect(const Record& record) {
    return record.item == QStringLiteral("存入") ? record.amount : -record.amount;
}

// Accounts are declared and later looked up by this name, so both sides must go through this
// function.
QString cardAccountName(const QString& card) { return card.isEmpty() ? QCoreApplication::translate("LedgerExport", "（无卡号）") : card; }
QString cashAccountName() { return QCoreApplication::translate("LedgerExport", "现金"); }

// ---- QIF ----

void writeLine(QIODevice* out, QChar code, const QString& value) {
    // A line break inside a note would start a new field: the memo keeps one line.
    QString text = value;
    // Names and items pass through here as well as notes. A CR LF pair becomes two spaces.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out->write((QString(code) + text + QLatin1Char('\n')).toUtf8());
}

// Names the account that the records after it belong to. The caller follows it with the matching
// !Type line before the first record.
void writeQifAccount(QIODevice* out, const QString& name, const char* type) {
    out->write("!Account\n");
    writeLine(out, QLatin1Char('N'), name);
    writeLine(out, QLatin1Char('T'), QString::fromLatin1(type));
    out->write("^\n");
}

// The amount comes in with its sign already set for the account, so record.amount is not read
// here. The category may also be a transfer target in brackets. Empty person, category and note
// get no line; "^" closes the record.
void writeQifRecord(QIODevice* out, const Record& record, double amount, const QString& category) {
    writeLine(out, QLatin1Char('D'), record.date);
    writeLine(out, QLatin1Char('T'), plainAmount(amount));
    if (!record.person.isEmpty()) writeLine(out, QLatin1Char('P'), record.person);
    if (!category.isEmpty()) writeLine(out, QLatin1Char('L'), category);
    if (!record.note.isEmpty()) writeLine(out, QLatin1Char('M'), record.note);
    out->write("^\n");
}

ExportResult writeQif(TConnection* connection, QIODevice* out) {
    ExportResult result;
    const QStringList incomeItems = itemsOf(connection, Ledger::Income);
    const QStringList payoutItems = itemsOf(connection, Ledger::Payout);
    // Categories come before the records that name them. An item found in both lists is written
    // once, as income.
    out->write("!Type:Cat\n");
    for (const QString& item : incomeItems) {
        writeLine(out, QLatin1Char('N'), item);
        out->write("I\n^\n");
    }
    for (const QString& item : payoutItems) {
        if (incomeItems.contains(item)) continue;  // one category of that name; the sign tells
        writeLine(out, QLatin1Char('N'), item);
        out->write("E\n^\n");
    }
    // Tests and counts in one step, so it must be called exactly once per record.
    const auto countedRecord = [&result](const Record& record) {
        if (record.date.isEmpty()) {
            ++result.undated;
            return false;
        }
        ++result.records;
        return true;
    };
    writeQifAccount(out, cashAccountName(), "Cash");
    out->write("!Type:Cash\n");
    forEachRecord(connection, Ledger::Income, [&](const Record& record) {
        if (countedRecord(record)) writeQifRecord(out, record, record.amount, record.item);
    });
    forEachRecord(connection, Ledger::Payout, [&](const Record& record) {
        // Payouts leave the cash account: a payout of 30 is written as T-30.
        if (countedRecord(record)) writeQifRecord(out, record, -record.amount, record.item);
    });
    QString account;
    // Needed because account starts out empty and movements without a card sort first: compared by
    // card alone, they would seem to continue an open account and land under cash.
    bool first = true;
    // Brackets in the L field mark a transfer to the account they name, so the name must equal the
    // one declared for cash above.
    const QString transfer = QLatin1Char('[') + cashAccountName() + QLatin1Char(']');
    forEachRecord(connection, Ledger::Bank, [&](const Record& record) {
        if (first || record.card != account) {
            account = record.card;
            first = false;
            // The account is opened before the date is tested, so a card whose movements are all
            // undated still appears. Only the card's side is written: a deposit of 500 becomes
            // T500 with the cash account as its L line.
            writeQifAccount(out, cardAccountName(account), "Bank");
            out->write("!Type:Bank\n");
        }
        if (countedRecord(record)) writeQifRecord(out, record, balanceEffect(record), transfer);
    });
    return result;
}

// ---- CSV ----

void writeCsvRow(QIODevice* out, const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields) quoted << CsvField(field);
    out->write((quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
}

QStringList headingsOf(Ledger ledger) {
    // The headings must keep the order in which writeCsv adds its fields; bank alone has the card,
    // in third place.
    if (ledger == Ledger::Bank)
        return {QCoreApplication::translate("LedgerExport", "日期"), QCoreApplication::translate("LedgerExport", "人员"), QCoreApplication::translate("LedgerExport", "卡号"), QCoreApplication::translate("LedgerExport", "项目"), QCoreApplication::translate("LedgerExport", "金额"), QCoreApplication::translate("LedgerExport", "备注")};
    return {QCoreApplication::translate("LedgerExport", "日期"), QCoreApplication::translate("LedgerExport", "人员"), QCoreApplication::translate("LedgerExport", "项目"), QCoreApplication::translate("LedgerExport", "金额"), QCoreApplication::translate("LedgerExport", "备注")};
}

void writeCsv(TConnection* connection, Ledger ledger, QIODevice* out, ExportResult& result) {
    // The UTF-8 byte order mark, by which spreadsheets recognise the encoding of the Chinese text.
    // It must be the first thing in the file.
    out->write("\xEF\xBB\xBF");
    writeCsvRow(out, headingsOf(ledger));
    forEachRecord(connection, ledger, [&](const Record& record) {
        const QString amount = record.hasAmount ? plainAmount(record.amount) : QString();
        QStringList fields{record.date, record.person};
        if (ledger == Ledger::Bank) fields << record.card;
        fields << record.item << amount << record.note;
        writeCsvRow(out, fields);
        // Adds to the caller's result, so the counts of the three ledgers run together. Undated
        // records count as written here.
        ++result.records;
    });
}

// ---- HomeBank XML ----

// The day number the file format counts dates in: 1 is 0001-01-01.
qint64 dayNumber(const QString& date) {
    // The date must be a valid yyyy-MM-dd; counted() holds back the empty ones. 2024-01-01 is
    // Julian day 2460311 and 0001-01-01 is 1721426, which gives 738886.
    return QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
}

// Writes one HomeBank document and is good for a single write(). Accounts, payees and categories
// are written first and their numeric keys noted in hashes; the operations then refer to them by
// key. Keys start at 1, which leaves 0 to mean none.
class XhbWriter {
public:
    XhbWriter(TConnection* connection, QIODevice* out) : connection_(connection), xml_(out) {}

    ExportResult write() {
        xml_.setAutoFormatting(true);
        xml_.writeStartDocument();
        xml_.writeStartElement(QStringLiteral("homebank"));
        xml_.writeAttribute(QStringLiteral("v"), QStringLiteral("1.3"));
        xml_.writeAttribute(QStringLiteral("d"), QStringLiteral("050206"));
        // The currency key "1" here and in each account points to the cur element that follows.
        element(QStringLiteral("properties"), {{"title", QStringLiteral("Kestrava")}, {"curr", QStringLiteral("1")}});
        element(QStringLiteral("cur"), {{"key", QStringLiteral("1")}, {"flags", QStringLiteral("0")}, {"iso", QStringLiteral("CNY")},
                                        {"name", QStringLiteral("Yuan Renminbi")}, {"symb", QStringLiteral("¥")},
                                        {"syprf", QStringLiteral("1")}, {"dchar", QStringLiteral(".")}, {"gchar", QStringLiteral(",")},
                                        {"frac", QStringLiteral("2")}, {"rate", QStringLiteral("0")}, {"mdate", QStringLiteral("0")}});
        // The first three calls fill the hashes that writeOperations looks keys up in. Run after
        // it, they would leave the operations with account 0 and no payee or category.
        writeAccounts();
        writePayees();
        writeCategories();
        writeOperations();
        xml_.writeEndElement();
        xml_.writeEndDocument();
        return result_;
    }

private:
    using Attributes = QList<std::pair<const char*, QString>>;

    void element(const QString& name, const Attributes& attributes) {
        xml_.writeEmptyElement(name);
        for (const auto& [key, value] : attributes) xml_.writeAttribute(QLatin1String(key), value);
    }

    int addAccount(const QString& name, const char* type) {
        // The key is one more than the number of accounts so far, so it must be taken before the
        // insert. Cash comes first and gets 1, the first card 2.
        const int key = int(accounts_.size()) + 1;
        accounts_.insert(name, key);
        element(QStringLiteral("account"), {{"key", QString::number(key)}, {"pos", QString::number(key)},
                                            {"type", QString::fromLatin1(type)}, {"curr", QStringLiteral("1")},
                                            {"name", name}, {"initial", QStringLiteral("0")}, {"minimum", QStringLiteral("0")}});
        return key;
    }

    void writeAccounts() {
        cashKey_ = addAccount(cashAccountName(), "2");  // cash
        for (const QString& card : cardsOf(connection_)) addAccount(cardAccountName(card), "1");  // bank
    }

    void writePayees() {
        for (const QString& person : personsOf(connection_)) {
            const int key = int(payees_.size()) + 1;
            payees_.insert(person, key);
            element(QStringLiteral("pay"), {{"key", QString::number(key)}, {"name", person}});
        }
    }

    void writeCategories() {
        // One counter runs through both ledgers, so keys stay unique in the file: with three
        // income items the payout items start at 4. Unlike in QIF, an item in both ledgers becomes
        // two categories, which is why there are two hashes.
        int key = 0;
        for (const QString& item : itemsOf(connection_, Ledger::Income)) {
            incomeCategories_.insert(item, ++key);
            element(QStringLiteral("cat"), {{"key", QString::number(key)}, {"flags", QStringLiteral("2")}, {"name", item}});
        }
        for (const QString& item : itemsOf(connection_, Ledger::Payout)) {
            payoutCategories_.insert(item, ++key);
            element(QStringLiteral("cat"), {{"key", QString::number(key)}, {"flags", QStringLiteral("0")}, {"name", item}});
        }
    }

    // The amount carries the sign for the given account, and flags follows it: "2" above zero,
    // otherwise "0". Category 0, an unlisted person and an empty note each leave their attribute
    // out.
    void operation(const Record& record, double amount, int account, int category, const Attributes& more = {}) {
        Attributes attributes{{"date", QString::number(dayNumber(record.date))}, {"amount", plainAmount(amount)},
                              {"account", QString::number(account)}, {"flags", amount > 0 ? QStringLiteral("2") : QStringLiteral("0")}};
        attributes += more;
        if (payees_.contains(record.person)) attributes.append({"payee", QString::number(payees_.value(record.person))});
        if (category) attributes.append({"category", QString::number(category)});
        if (!record.note.isEmpty()) attributes.append({"wording", record.note});
        element(QStringLiteral("ope"), attributes);
    }

    // Like countedRecord in writeQif, this changes the counts and must be called once per record.
    bool counted(const Record& record) {
        if (record.date.isEmpty()) {
            ++result_.undated;
            return false;
        }
        ++result_.records;
        return true;
    }

    void writeOperations() {
        forEachRecord(connection_, Ledger::Income, [this](const Record& record) {
            // For an empty item value() returns 0, which operation takes as no category.
            if (counted(record)) operation(record, record.amount, cashKey_, incomeCategories_.value(record.item));
        });
        forEachRecord(connection_, Ledger::Payout, [this](const Record& record) {
            if (counted(record)) operation(record, -record.amount, cashKey_, payoutCategories_.value(record.item));
        });
        // A bank movement moves money between the card's account and cash: both sides are
        // written, tied by one transfer key.
        int transfer = 0;
        forEachRecord(connection_, Ledger::Bank, [&](const Record& record) {
            // Called once for the movement although two operations follow, so the count is of
            // ledger records and not of operations.
            if (!counted(record)) return;
            const int card = accounts_.value(cardAccountName(record.card));
            const QString key = QString::number(++transfer);
            const double effect = balanceEffect(record);
            // A deposit of 500 on account 2 gives +500 there with dst_account 1, and -500 on cash,
            // account 1, with dst_account 2. Both share kxfer, and together they come to zero.
            operation(record, effect, card, 0, {{"paymode", QStringLiteral("5")}, {"dst_account", QString::number(cashKey_)}, {"kxfer", key}});
            operation(record, -effect, cashKey_, 0, {{"paymode", QStringLiteral("5")}, {"dst_account", QString::number(card)}, {"kxfer", key}});
        });
    }

    TConnection* connection_;
    QXmlStreamWriter xml_;
    ExportResult result_;
    QHash<QString, int> accounts_, payees_, incomeCategories_, payoutCategories_;
    int cashKey_ = 0;
};

// The suffix is translated, so the names of the CSV files depend on the program's language.
QString ledgerSuffix(Ledger ledger) {
    switch (ledger) {
        case Ledger::Income: return QCoreApplication::translate("LedgerExport", "收入");
        case Ledger::Payout: return QCoreApplication::translate("LedgerExport", "支出");
        case Ledger::Bank: return QCoreApplication::translate("LedgerExport", "银行");
    }
    return {};
}

}  // namespace

// "book.csv" gives book-收入.csv, book-支出.csv and book-银行.csv in the same folder. Another ending
// stays part of the name: "book.txt" gives book.txt-收入.csv. The order of the ledgers must match
// the array in ExportLedger, which pairs the two by index.
QStringList CsvExportFiles(const QString& fileName) {
    const QFileInfo info(fileName);
    QString stem = info.fileName();
    if (stem.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) stem.chop(4);
    QStringList files;
    for (Ledger ledger : {Ledger::Income, Ledger::Payout, Ledger::Bank})
        files << info.dir().filePath(stem + QLatin1Char('-') + ledgerSuffix(ledger) + QStringLiteral(".csv"));
    return files;
}

ExportResult ExportLedger(TConnection* connection, ExportFormat format, const QString& fileName) {
    ExportResult result;
    switch (format) {
        case ExportFormat::Qif:
            SaveFileSafely(fileName, [&](QIODevice* out) { result = writeQif(connection, out); });
            // Added after the save because the assignment inside it replaces the whole result,
            // files included.
            result.files << fileName;
            break;
        case ExportFormat::HomeBankXml:
            SaveFileSafely(fileName, [&](QIODevice* out) { result = XhbWriter(connection, out).write(); });
            result.files << fileName;
            break;
        case ExportFormat::Csv: {
            const QStringList files = CsvExportFiles(fileName);
            const Ledger ledgers[] = {Ledger::Income, Ledger::Payout, Ledger::Bank};
            for (int i = 0; i < 3; ++i) {
                SaveFileSafely(files.at(i), [&](QIODevice* out) { writeCsv(connection, ledgers[i], out, result); });
                result.files << files.at(i);
            }
            break;
        }
    }
    return result;
}
