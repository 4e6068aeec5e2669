/*
 * Reads another program's SQLite book into bill rows. readImportFile is the entry: a file without
 * the SQLite header goes to readBillFile, and one with it goes to readOtherLedger, which opens a
 * read-only handle, tells the program by its tables and runs that program's reader. The GnuCash
 * reader rebuilds accounts, transactions and splits in memory and leaves the booking to
 * gnuCashRows, while the Money Manager Ex reader makes the rows itself. A failing query raises
 * EDatabaseError, which readOtherLedger turns into a refusal with a message, so callers get a
 * result with ok false.
 */
#include "data/bills/otherledgers.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>
#include <cmath>

#include "bills/gnucashbook.h"
#include "bills/otherprograms.h"
#include "data/engine/errors.h"

namespace {

// Runs fn on a read-only handle of the file; the handle is gone when it returns.
template <typename Fn>
auto withReadOnlyFile(const QString& path, Fn fn) {
    // Qt keeps connections in one register for the whole process, by name, so a fresh UUID keeps
    // two reads from taking each other's handle.
    const QString name = QStringLiteral("kestrava-other-") + QUuid::createUuid().toString();
    // The order of these declarations matters, since locals go in reverse: the file is closed
    // first, then db is destroyed, and the name is removed last. Removing it while db still lived
    // would make Qt warn that the connection is in use.
    const auto removeConnection = qScopeGuard([&name] { QSqlDatabase::removeDatabase(name); });
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    const auto closeConnection = qScopeGuard([&db] { db.close(); });
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=ro"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    // The result of opening is not looked at here: fn is called either way and has to ask
    // db.isOpen() itself.
    db.open();
    return fn(db);
}

bool hasTables(const QSqlDatabase& db, const QStringList& tables) {
    if (!db.isOpen()) return false;
    const QStringList present = db.tables();
    // SQLite matches table names without regard to case, so the comparison does the same.
    for (const QString& table : tables)
        if (!present.contains(table, Qt::CaseInsensitive)) return false;
    return true;
}

OtherLedgerKind kindOf(const QSqlDatabase& db) {
    // The whole set has to be present, because a name such as "accounts" alone could belong to
    // many databases. A file holding both sets is taken as GnuCash, as that is asked first.
    if (hasTables(db, {QStringLiteral("accounts"), QStringLiteral("transactions"), QStringLiteral("splits"), QStringLiteral("versions")}))
        return OtherLedgerKind::GnuCashSqlite;
    if (hasTables(db, {QStringLiteral("ACCOUNTLIST_V1"), QStringLiteral("CHECKINGACCOUNT_V1"), QStringLiteral("CATEGORY_V1")}))
        return OtherLedgerKind::MoneyManagerEx;
    return OtherLedgerKind::None;
}

QSqlQuery select(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    // Has to be set before exec; Qt then need not keep rows already passed, so the callers can
    // only walk forward with next().
    query.setForwardOnly(true);
    if (!query.exec(sql)) throw EDatabaseError(query.lastError().text());
    return query;
}

// "2024-03-31 10:59:00", "2024-03-31T10:59:00" or, in older books, "20240331105900".
QDate dateOf(const QString& text) {
    // The length is tested first so that at(4) stays inside the text. "2024-03-31T10:59:00" is cut
    // to "2024-03-31" and "20240331105900" to "20240331"; text that fits neither form gives an
    // invalid date.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-')) return QDate::fromString(text.left(10), Qt::ISODate);
    return QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
}

OtherLedgerReadResult readGnuCash(const QSqlDatabase& db) {
    GnuCashBook book;
    QSqlQuery accounts = select(db, QStringLiteral("SELECT guid, name, account_type, parent_guid FROM accounts"));
    while (accounts.next())
        book.accounts.insert(accounts.value(0).toString(),
                             {accounts.value(1).toString(), accounts.value(2).toString(), accounts.value(3).toString()});
    // Finds a transaction's index in book.transactions by its guid, so that the splits, read
    // afterwards in one pass, can be hung on their transactions without a query for each.
    QHash<QString, qsizetype> placeOf;
    QSqlQuery transactions = select(db, QStringLiteral("SELECT guid, post_date, description FROM transactions ORDER BY post_date, rowid"));
    while (transactions.next()) {
        GnuCashTransaction transaction;
        transaction.date = dateOf(transactions.value(1).toString());
        transaction.description = transactions.value(2).toString();
        transaction.line = book.transactions.size() + 1;
        placeOf.insert(transactions.value(0).toString(), book.transactions.size());
        book.transactions << transaction;
    }
    QSqlQuery splits = select(db, QStringLiteral("SELECT tx_guid, account_guid, memo, value_num, value_denom FROM splits ORDER BY rowid"));
    while (splits.next()) {
        const auto place = placeOf.constFind(splits.value(0).toString());
        if (place == placeOf.cend()) continue;  // a split of no transaction: nothing to book
        GnuCashSplit split;
        split.account = splits.value(1).toString();
        split.memo = splits.value(2).toString();
        const qint64 denominator = splits.value(4).toLongLong();
        // GnuCash keeps values as fractions: 12345 over 100 is 123.45. A zero denominator is not
        // divided by; the split is still added, marked by valueOk, for gnuCashRows to deal with.
        split.valueOk = denominator != 0;
        if (split.valueOk) split.value = double(splits.value(3).toLongLong()) / double(denominator);
        book.transactions[*place].splits << split;
    }
    const RowsRead rows = gnuCashRows(book);
    return {rows.ok, OtherLedgerKind::GnuCashSqlite, rows.message, rows.rows};
}

// Category names with their parent's before them: older files keep subcategories in a table
// of their own, newer ones give each category its parent.
QHash<QString, QString> mmexCategories(const QSqlDatabase& db) {
    QHash<QString, QString> names;
    QHash<QString, QString> parents;
    // Asking the table for its columns first lets one loop read both layouts. Where PARENTID is
    // lacking, -1 stands in for it, and a parent that is no category's id ends the climb below.
    const bool hasParent = db.record(QStringLiteral("CATEGORY_V1")).contains(QStringLiteral("PARENTID"));
    QSqlQuery categories = select(db, hasParent ? QStringLiteral("SELECT CATEGID, CATEGNAME, PARENTID FROM CATEGORY_V1")
                                                : QStringLiteral("SELECT CATEGID, CATEGNAME, -1 FROM CATEGORY_V1"));
    while (categories.next()) {
        names.insert(categories.value(0).toString(), categories.value(1).toString());
        parents.insert(categories.value(0).toString(), categories.value(2).toString());
    }
    QHash<QString, QString> full;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        QString name = it.value();
        QString parent = parents.value(it.key());
        // Climbs from the category to its topmost parent, putting each name in front: 午餐 under 餐饮
        // becomes "餐饮:午餐". The limit of ten steps ends the loop even where categories name each
        // other as parents.
        for (int depth = 0; depth < 10 && names.contains(parent); ++depth) {
            name = names.value(parent) + QLatin1Char(':') + name;
            parent = parents.value(parent);
        }
        full.insert(it.key(), name);
    }
    if (db.tables().contains(QStringLiteral("SUBCATEGORY_V1"), Qt::CaseInsensitive)) {
        // Subcategories are keyed "category/subcategory", for example "3/7", so they share the map
        // with plain category ids such as "3" without clashing. mmexCategory builds the same key
        // and must change together with this one.
        QSqlQuery subcategories = select(db, QStringLiteral("SELECT SUBCATEGID, SUBCATEGNAME, CATEGID FROM SUBCATEGORY_V1"));
        while (subcategories.next())
            full.insert(subcategories.value(2).toString() + QLatin1Char('/') + subcategories.value(0).toString(),
                        names.value(subcategories.value(2).toString()) + QLatin1Char(':') + subcategories.value(1).toString());
    }
    return full;
}

QString mmexCategory(const QHash<QString, QString>& categories, const QVariant& category, const QVariant& subcategory) {
    const QString sub = category.toString() + QLatin1Char('/') + subcategory.toString();
    // A subcategory that is absent, not positive or not listed falls back to the category alone;
    // an unknown category gives an empty name.
    if (subcategory.toLongLong() > 0 && categories.contains(sub)) return categories.value(sub);
    return categories.value(category.toString());
}

OtherLedgerReadResult readMoneyManagerEx(const QSqlDatabase& db) {
    OtherLedgerReadResult result;
    // Set before anything is read, so that a refusal over a bad date still says which program the
    // file belongs to.
    result.kind = OtherLedgerKind::MoneyManagerEx;
    const QHash<QString, QString> categories = mmexCategories(db);
    const bool hasSubcategory = db.record(QStringLiteral("CHECKINGACCOUNT_V1")).contains(QStringLiteral("SUBCATEGID"));
    // Where the column exists, rows with a filled DELETEDTIME are left out; NULL counts as not
    // deleted.
    const bool hasDeleted = db.record(QStringLiteral("CHECKINGACCOUNT_V1")).contains(QStringLiteral("DELETEDTIME"));
    const QString subcategory = hasSubcategory ? QStringLiteral("SUBCATEGID") : QStringLiteral("-1");

    QHash<qint64, QList<std::pair<double, QString>>> splits;  // by transaction: amount, category
    QHash<qint64, QStringList> splitNotes;
    if (db.tables().contains(QStringLiteral("SPLITTRANSACTIONS_V1"), Qt::CaseInsensitive)) {
        const bool splitSub = db.record(QStringLiteral("SPLITTRANSACTIONS_V1")).contains(QStringLiteral("SUBCATEGID"));
        const bool splitNote = db.record(QStringLiteral("SPLITTRANSACTIONS_V1")).contains(QStringLiteral("NOTES"));
        QSqlQuery query = select(db, QStringLiteral("SELECT TRANSID, SPLITTRANSAMOUNT, CATEGID, %1, %2 FROM SPLITTRANSACTIONS_V1 "
                                                    "ORDER BY SPLITTRANSID")
                                         .arg(splitSub ? QStringLiteral("SUBCATEGID") : QStringLiteral("-1"),
                                              splitNote ? QStringLiteral("NOTES") : QStringLiteral("''")));
        while (query.next()) {
            // Amounts and notes are appended in step, so index i in one list belongs to index i in
            // the other. The loop over the parts relies on that.
            splits[query.value(0).toLongLong()].append({query.value(1).toDouble(), mmexCategory(categories, query.value(2), query.value(3))});
            splitNotes[query.value(0).toLongLong()] << query.value(4).toString();
        }
    }
    QSqlQuery transactions = select(
        db, QStringLiteral("SELECT t.TRANSID, t.TRANSDATE, t.TRANSCODE, t.TRANSAMOUNT, t.NOTES, p.PAYEENAME, t.CATEGID, %1 "
                           "FROM CHECKINGACCOUNT_V1 t LEFT JOIN PAYEE_V1 p ON p.PAYEEID = t.PAYEEID %2 "
                           "ORDER BY t.TRANSDATE, t.TRANSID")
                .arg(QStringLiteral("t.") + subcategory,
                     hasDeleted ? QStringLiteral("WHERE ifnull(t.DELETEDTIME, '') = ''") : QString()));
    while (transactions.next()) {
        const qint64 id = transactions.value(0).toLongLong();
        const QDate date = dateOf(transactions.value(1).toString());
        const QString code = transactions.value(2).toString();
        // One unreadable date refuses the whole file, and the rows gathered so far are dropped, so
        // no part of a book is handed on as if it were all of it.
        if (!date.isValid()) {
            result.message = QCoreApplication::translate("OtherLedgers", "第 %1 笔交易的日期“%2”无法读取。").arg(id).arg(transactions.value(1).toString());
            result.rows.clear();
            return result;
        }
        const bool transfer = code == QLatin1String("Transfer");
        const bool deposit = code == QLatin1String("Deposit");
        QList<std::pair<double, QString>> parts = splits.value(id);
        QStringList notes = splitNotes.value(id);
        // A transaction without splits is treated as having one part: its own amount and category.
        // The empty note added with it keeps both lists the same length and makes the row take the
        // transaction's note.
        if (parts.isEmpty()) {
            parts << std::pair{transactions.value(3).toDouble(), mmexCategory(categories, transactions.value(6), transactions.value(7))};
            notes << QString();
        }
        for (qsizetype i = 0; i < parts.size(); ++i) {
            BillRow row;
            row.line = int(id);
            row.date = date;
            const double amount = parts.at(i).first;
            if (!std::isfinite(amount)) continue;
            row.amount = std::abs(amount);
            // A part of the other sign than its transaction goes the other way: a refund
            // inside a purchase, a charge inside a deposit.
            const bool intoHousehold = deposit == (amount >= 0);
            // The amount is stored without its sign, so the nature alone carries the direction. In
            // a withdrawal, 50 is a payout and -20 an income; in a deposit, 50 is an income and -5
            // a payout. A transfer is neutral whatever its sign.
            row.nature = transfer ? BillRow::Nature::Neutral : (intoHousehold ? BillRow::Nature::Income : BillRow::Nature::Payout);
            row.counterpart = transactions.value(5).toString();
            row.category = parts.at(i).second;
            row.note = notes.at(i).isEmpty() ? transactions.value(4).toString() : notes.at(i);
            // Numbered by the part's place, so the second part of transaction 12 is "mmex-12-2". A
            // skipped part leaves a gap and the others keep their numbers, which makes the number
            // the same each time an unchanged file is read.
            row.orderNo = QStringLiteral("mmex-%1-%2").arg(id).arg(i + 1);
            result.rows << row;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace

bool isSqliteFile(const QString& path) {
    QFile file(path);
    // The header is 15 characters and a closing zero byte. The explicit length keeps that zero in
    // the comparison. A file that is shorter or cannot be opened gives false.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

OtherLedgerReadResult readOtherLedger(const QString& path) {
    if (!isSqliteFile(path)) return {false, OtherLedgerKind::None, QCoreApplication::translate("OtherLedgers", "这不是 SQLite 数据库文件。"), {}};
    return withReadOnlyFile(path, [&path](const QSqlDatabase& db) -> OtherLedgerReadResult {
        if (!db.isOpen()) return {false, OtherLedgerKind::None, QCoreApplication::translate("OtherLedgers", "无法打开“%1”：%2").arg(path, db.lastError().text()), {}};
        const OtherLedgerKind kind = kindOf(db);
        try {
            // Both readers finish with their queries before they return, so nothing still reads
            // from the handle when withReadOnlyFile closes it.
            switch (kind) {
                case OtherLedgerKind::GnuCashSqlite: return readGnuCash(db);
                case OtherLedgerKind::MoneyManagerEx: return readMoneyManagerEx(db);
                case OtherLedgerKind::None: break;
            }
        } catch (const EDatabaseError& error) {
            // A foreign file that the engine cannot read is the file's fault, told as a
            // refusal like every other reader's.
            return {false, kind, QCoreApplication::translate("OtherLedgers", "文件已损坏或不是能读的版本：%1").arg(error.message()), {}};
        }
        return {false, OtherLedgerKind::None, QCoreApplication::translate("OtherLedgers", "这个数据库不是 GnuCash 账簿，也不是 Money Manager Ex 的数据库。"), {}};
    });
}

BillReadResult readImportFile(const QString& path, const BillReadOptions& options, const PasswordPrompt& askPassword) {
    // No bill is a database: an SQLite file is read, or refused with the reason, as a book.
    if (!isSqliteFile(path)) return readBillFile(path, options, askPassword);
    const OtherLedgerReadResult book = readOtherLedger(path);
    // The kind is kept on refusals too, so a damaged GnuCash book is reported under its own
    // format; Unknown is left for a database that could not be opened or recognised.
    const BillFormat format = book.kind == OtherLedgerKind::MoneyManagerEx  ? BillFormat::MoneyManagerEx
                              : book.kind == OtherLedgerKind::GnuCashSqlite ? BillFormat::GnuCashSqlite
                                                                            : BillFormat::Unknown;
    BillReadResult result = billResultOf(format, {book.ok, book.message, book.rows});
    passRowsOn(result, options);
    return result;
}
