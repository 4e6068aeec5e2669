#include "data/suggestions/suggestions.h"

#include <QSqlQuery>

#include "data/engine/connection.h"

namespace {

// Of the notes starting with a text, whatever their item, this many are ranked at most: a
// text of one common character may start tens of thousands of them.
constexpr int kPrefixRowsRanked = 2000;

// The first text above every text that starts with prefix: prefix followed by the last
// code point, which no note holds.
QString pastPrefix(const QString& prefix) { return prefix + QString::fromUcs4(U"\U0010FFFF", 1); }

QStringList column(QSqlQuery query) {
    QStringList values;
    while (query.next()) values << query.value(0).toString();
    return values;
}

}  // namespace

namespace Suggestions {

QStringList notes(TConnection* connection, TLedgerKind ledger, const QString& item, const QString& typedText, int limit) {
    const QString ledgerName = LedgerTableName(ledger);
    // A null text would bind as NULL, which contains nothing.
    const QString typed = typedText.isNull() ? QStringLiteral("") : typedText;
    if (!item.isEmpty())
        return column(ExecuteStatement(
            connection,
            QStringLiteral("SELECT note FROM note_use WHERE ledger = ? AND item = ? AND instr(note, ?) > 0 "
                           "ORDER BY substr(note, 1, length(?)) = ? DESC, uses DESC, last_used DESC, note LIMIT ?"),
            {ledgerName, item, typed, typed, typed, limit}));
    if (typed.isEmpty()) return {};
    return column(ExecuteStatement(
        connection,
        QStringLiteral("SELECT note FROM (SELECT note, uses, last_used FROM note_use "
                       "WHERE ledger = ? AND note >= ? AND note < ? ORDER BY ledger, note LIMIT ?) "
                       "GROUP BY note ORDER BY sum(uses) DESC, max(last_used) DESC, note LIMIT ?"),
        {ledgerName, typed, pastPrefix(typed), kPrefixRowsRanked, limit}));
}

QString onlyItemOf(TConnection* connection, TLedgerKind ledger, const QString& note) {
    if (note.isEmpty()) return {};
    const QStringList items = column(ExecuteStatement(
        connection, QStringLiteral("SELECT item FROM note_use WHERE ledger = ? AND note = ? LIMIT 2"),
        {LedgerTableName(ledger), note}));
    return items.size() == 1 ? items.first() : QString();
}

}  // namespace Suggestions
