/*
 * Moves ledger records into the table trash and back by copying the row first and then deleting
 * its source. A deletion needs the caller's transaction and two steps: beginDeletion hands out a
 * number and time, and moveRecord takes both for each record of that user action. A restore goes
 * the other way: each entry is read, checked for an obstacle and, if there is none, written to its
 * ledger and dropped from the trash. The days kept and the clock are shared by the whole process,
 * not held per connection.
 */
#include "data/trash/trash.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include "data/engine/connection.h"
#include "data/engine/numbers.h"

namespace {

int keptDays = 30;

// Returned by reference, so that setClock assigns to the very object that clockNow reads; being a
// local static, it is built on first use.
std::function<QDateTime()>& testClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime clockNow() { return testClock() ? testClock()() : QDateTime::currentDateTime(); }

// Fixed width with the largest unit first, so comparing two such texts also compares their times;
// removeExpired depends on this in its SQL.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Runs work inside the caller's transaction where one is open, else in one of its own.
template <class Work>
auto inTransaction(TConnection* connection, Work work) {
    // Nothing is committed on this path: the writes last only if the caller commits.
    if (connection->InTransaction()) return work();
    TTransaction transaction(connection);
    auto result = work();
    transaction.commit();
    return result;
}

// Income and payout records have no card; the trash holds a null for it.
QString cardColumn(TLedgerKind ledger) {
    return ledger == TLedgerKind::Bank ? QStringLiteral("kahao") : QStringLiteral("NULL");
}

// A null QVariant binds as SQL NULL, so a missing number is stored as NULL and not as an empty
// text.
QVariant nullWhenEmpty(const QVariant& value) { return value.toString().isEmpty() ? QVariant() : value; }

// entryOf reads these columns by position, 0 to 14; a column added or moved here must change there
// too.
const QString kEntryColumns = QStringLiteral(
    "Id, deletion, ledger, record_id, riqi, renyuan, kahao, xiangmu, jine, beizhu, deleted_at, "
    "import_id, import_source, import_order_no, import_merchant_no");

// The query must already stand on a row selected with kEntryColumns.
TTrashEntry entryOf(const QSqlQuery& query, TImportOrigin* origin = nullptr) {
    TTrashEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.deletion = query.value(1).toLongLong();
    entry.ledger = LedgerFromName(query.value(2).toString()).value_or(TLedgerKind::Income);
    entry.recordId = query.value(3).toLongLong();
    entry.riqi = query.value(4);
    entry.renyuan = query.value(5);
    entry.kahao = query.value(6);
    entry.xiangmu = query.value(7);
    entry.jine = query.value(8);
    entry.beizhu = query.value(9);
    entry.deletedAt = query.value(10).toString();
    // A NULL import_id reads as 0, the mark of a record that was not imported.
    if (origin) *origin = {query.value(11).toLongLong(), query.value(12), query.value(13), query.value(14)};
    return entry;
}

// How a refused entry is named to the user: its ledger and what the list shows of it.
QString describe(const TTrashEntry& entry) {
    QStringList parts{Trash::ledgerText(entry.ledger), entry.riqi.toString(), entry.renyuan.toString()};
    if (entry.ledger == TLedgerKind::Bank) parts << entry.kahao.toString();
    // A null amount gives an empty text and not a zero; the next line then drops it with the other
    // empty parts, so that no double spaces appear.
    parts << entry.xiangmu.toString() << (entry.jine.isNull() ? QString() : FloatToStr(entry.jine.toDouble()));
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

// Why an entry cannot go back, or empty when it can.
QString obstacle(TConnection* connection, const TTrashEntry& entry, const TImportOrigin& origin) {
    const QString table = LedgerTableName(entry.ledger);
    if (ExecuteStatement(connection, QStringLiteral("SELECT 1 FROM %1 WHERE Id = ?").arg(table), {entry.recordId}).next())
        return QCoreApplication::translate("Trash", "账本中已有另一条记录使用它的编号 %1")
            .arg(entry.recordId);
    // Source and order number together identify a bill row. moveRecord sends no statement to
    // import_row, so a row still standing there under this pair also blocks the restore.
    if (origin.importId != 0 &&
        ExecuteStatement(connection, QStringLiteral("SELECT 1 FROM import_row WHERE source = ? AND order_no = ?"),
                {origin.source, origin.orderNo})
            .next())
        return QCoreApplication::translate("Trash", "这笔账单记录后来又导入过一次");
    return {};
}

void putBack(TConnection* connection, const TTrashEntry& entry, const TImportOrigin& origin) {
    const QString table = LedgerTableName(entry.ledger);
    const QString card = entry.ledger == TLedgerKind::Bank ? QStringLiteral("kahao, ") : QString();
    QVariantList values{entry.recordId, entry.riqi, entry.renyuan};
    if (entry.ledger == TLedgerKind::Bank) values << entry.kahao;
    values << entry.xiangmu << entry.jine << entry.beizhu;
    // One mark for each value: a bank record has 7, giving six "?, " and a last "?"; the other
    // ledgers have 6. The values must keep the order of the columns named below.
    const QString marks = QStringLiteral("?, ").repeated(values.size() - 1) + QLatin1Char('?');
    ExecuteStatement(connection, QStringLiteral("INSERT INTO %1 (Id, riqi, renyuan, %2xiangmu, jine, beizhu) VALUES (%3)")
                            .arg(table, card, marks),
            values);
    if (origin.importId != 0) {
        // Known as imported again, and its import can be undone again.
        ExecuteStatement(connection,
                QStringLiteral("INSERT INTO import_row (source, order_no, merchant_no, import_id, ledger, record_id, "
                               "riqi, renyuan, xiangmu, jine, beizhu, kahao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {origin.source, origin.orderNo, origin.merchantNo, origin.importId, table, entry.recordId, entry.riqi,
                 entry.renyuan, entry.xiangmu, entry.jine, entry.beizhu,
                 entry.ledger == TLedgerKind::Bank ? entry.kahao : QVariant()});
        ExecuteStatement(connection, QStringLiteral("UPDATE import_log SET undone_at = NULL WHERE Id = ?"), {origin.importId});
    }
    // In the same transaction as the insert, so that a commit never leaves the record in both
    // places.
    ExecuteStatement(connection, QStringLiteral("DELETE FROM trash WHERE Id = ?"), {entry.id});
}

// Inside the caller's transaction.
TRestoreOutcome restoreEntries(TConnection* connection, const QList<qint64>& entryIds) {
    TRestoreOutcome outcome;
    // Each entry is checked just before it is put back, so it sees what earlier ones did: with the
    // ids 5, 5 the first restores the entry and the second counts as gone.
    for (qint64 entryId : entryIds) {
        QSqlQuery query =
            ExecuteStatement(connection, QStringLiteral("SELECT %1 FROM trash WHERE Id = ?").arg(kEntryColumns), {entryId});
        if (!query.next()) {
            ++outcome.gone;
            continue;
        }
        TImportOrigin origin;
        const TTrashEntry entry = entryOf(query, &origin);
        // The row's values are copied by now; the read is ended before the same table is written.
        query.finish();
        const QString why = obstacle(connection, entry, origin);
        if (!why.isEmpty()) {
            // Both texts go in through one arg call, so a "%2" inside the record's own text is not
            // taken for a placeholder.
            outcome.refused << QCoreApplication::translate("Trash", "%1：%2").arg(describe(entry), why);
            continue;
        }
        putBack(connection, entry, origin);
        ++outcome.restored;
    }
    return outcome;
}

}  // namespace

namespace Trash {

// A negative number counts as 0, which turns expiry off.
void setKeepDays(int days) { keptDays = std::max(0, days); }
int keepDays() { return keptDays; }

QString ledgerText(TLedgerKind ledger) {
    switch (ledger) {
    case TLedgerKind::Income: return QCoreApplication::translate("Trash", "收入");
    case TLedgerKind::Payout: return QCoreApplication::translate("Trash", "支出");
    case TLedgerKind::Bank: return QCoreApplication::translate("Trash", "银行");
    }
    return {};
}

void setClock(std::function<QDateTime()> clock) { testClock() = std::move(clock); }

// One reading of the clock serves both the expiry and the stamp.
TDeletion beginDeletion(TConnection* connection) {
    const QDateTime now = clockNow();
    removeExpired(connection, now);
    // With the trash empty, max gives NULL and the number is 1; with 7 as the highest, it is 8.
    // Numbers are unique only among the entries still held, and can come up again once those are
    // gone.
    QSqlQuery query = ExecuteStatement(connection, QStringLiteral("SELECT ifnull(max(deletion), 0) + 1 FROM trash"));
    query.next();
    return {query.value(0).toLongLong(), now.toString(kTimeFormat)};
}

bool moveRecord(TConnection* connection, TLedgerKind ledger, qint64 id, const QString& condition,
                const QVariantList& values, const TDeletion& deletion, const TImportOrigin& origin) {
    const QString table = LedgerTableName(ledger);
    // The order follows the question marks of the statement: number, ledger, time, four import
    // values, then those of the condition, which stands last.
    QVariantList bound{deletion.number, table, deletion.at};
    if (origin.importId != 0)
        bound << origin.importId << origin.source << origin.orderNo << nullWhenEmpty(origin.merchantNo);
    else
        bound << QVariant() << QVariant() << QVariant() << QVariant();
    bound << values;
    // The table's and the column's names are the program's own constants.
    QSqlQuery copy = ExecuteStatement(
        connection,
        QStringLiteral("INSERT INTO trash (deletion, ledger, record_id, riqi, renyuan, kahao, xiangmu, jine, beizhu, "
                       "deleted_at, import_id, import_source, import_order_no, import_merchant_no) "
                       "SELECT ?, ?, Id, riqi, renyuan, %1, xiangmu, jine, beizhu, ?, ?, ?, ?, ? FROM %2 WHERE %3")
            .arg(cardColumn(ledger), table, condition),
        bound);
    // The condition must match no more than one record: with two, both copies would already be in
    // the trash when this returns false.
    if (copy.numRowsAffected() != 1) return false;
    // Deletes by id alone, so the condition has to select the record with this same id.
    ExecuteStatement(connection, QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(table), {id});
    return true;
}

QList<TTrashEntry> entries(TConnection* connection) {
    QList<TTrashEntry> list;
    QSqlQuery query = ExecuteStatement(connection, QStringLiteral("SELECT %1 FROM trash ORDER BY deletion DESC, Id").arg(kEntryColumns));
    while (query.next()) list << entryOf(query);
    return list;
}

int count(TConnection* connection) {
    QSqlQuery query = ExecuteStatement(connection, QStringLiteral("SELECT count(*) FROM trash"));
    return query.next() ? query.value(0).toInt() : 0;
}

TRestoreOutcome restore(TConnection* connection, const QList<qint64>& entryIds) {
    return inTransaction(connection, [&] { return restoreEntries(connection, entryIds); });
}

TRestoreOutcome restoreLastDeletion(TConnection* connection) {
    return inTransaction(connection, [&] {
        // Expired entries go first, so that an undo cannot bring them back.
        removeExpired(connection);
        QList<qint64> ids;
        // The ids are collected before any restore, which deletes from this table. Refused entries
        // keep their number, so the next call tries them again while no later deletion exists.
        QSqlQuery query = ExecuteStatement(connection, QStringLiteral("SELECT Id FROM trash WHERE deletion = "
                                                             "(SELECT max(deletion) FROM trash) ORDER BY Id"));
        while (query.next()) ids << query.value(0).toLongLong();
        return restoreEntries(connection, ids);
    });
}

int empty(TConnection* connection) {
    return inTransaction(connection, [&] { return ExecuteStatement(connection, QStringLiteral("DELETE FROM trash")).numRowsAffected(); });
}

int removeExpired(TConnection* connection) { return removeExpired(connection, clockNow()); }

int removeExpired(TConnection* connection, const QDateTime& now) {
    if (keptDays == 0) return 0;
    // With 30 days and now at 2024-03-31 10:00:00 the cutoff is 2024-03-01 10:00:00; an entry
    // stamped at exactly that second stays, one a second older goes.
    const QString cutoff = now.addDays(-keptDays).toString(kTimeFormat);
    return inTransaction(connection, [&] {
        return ExecuteStatement(connection, QStringLiteral("DELETE FROM trash WHERE deleted_at < ?"), {cutoff}).numRowsAffected();
    });
}

}  // namespace Trash
