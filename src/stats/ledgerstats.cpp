#include "stats/ledgerstats.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "data/errors.h"

namespace LedgerStats {

namespace {

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) throw EDatabaseError(query.lastError().text());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw EDatabaseError(query.lastError().text());
    return query;
}

void checkEnd(const QSqlQuery& query) {
    if (query.lastError().isValid()) throw EDatabaseError(query.lastError().text());
}

// A null amount reads 0, as a dataset field's float value does.
inline double amountOf(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

// Index of each distinct name; duplicates of the list share one slot.
QHash<QString, int> slotIndex(const QStringList& names, std::vector<int>& slotOfName) {
    QHash<QString, int> slotByName;
    slotOfName.clear();
    for (const QString& name : names) {
        auto it = slotByName.constFind(name);
        if (it == slotByName.constEnd()) it = slotByName.insert(name, int(slotByName.size()));
        slotOfName.push_back(*it);
    }
    return slotByName;
}

}  // namespace

unsigned monthsMatched(const QString& dateText, const QString& yearDash) {
    // Usually one hit at the start of a yyyy-MM-dd text; the loop keeps the rule of a text
    // match ("contains") for any text a record might hold.
    unsigned months = 0;
    const qsizetype last = dateText.size() - yearDash.size() - 2;
    for (qsizetype at = dateText.indexOf(yearDash); at >= 0 && at <= last;
         at = dateText.indexOf(yearDash, at + 1)) {
        const QChar tens = dateText.at(at + yearDash.size());
        const QChar ones = dateText.at(at + yearDash.size() + 1);
        if (!tens.isDigit() || !ones.isDigit() || tens.unicode() > '1') continue;
        const int month = (tens.unicode() - '0') * 10 + (ones.unicode() - '0');
        if (month >= 1 && month <= 12) months |= 1u << month;
    }
    return months;
}

LedgerScan scanLedger(const QSqlDatabase& db, Ledger ledger, const QStringList& names,
                      const QString& yearText) {
    std::vector<int> slotOfName;
    const QHash<QString, int> slotByName = slotIndex(names, slotOfName);
    std::vector<MonthSums> sums(slotByName.size(), MonthSums{});
    LedgerTotals totals;

    // Every record passes for the all-time total, but only those of the year bring their name
    // and date along: texts are what makes a row expensive. The year text is digits, so
    // LIKE's case folding and wildcards play no part in the month match made below.
    const bool matrix = !slotByName.isEmpty();
    QString sql;
    if (ledger == Ledger::Income)
        sql = matrix ? QStringLiteral("select jine, riqi like ?, iif(riqi like ?, renyuan, null), "
                                      "iif(riqi like ?, riqi, null) from income order by rowid")
                     : QStringLiteral("select jine, riqi like ? from income order by rowid");
    else
        sql = matrix ? QStringLiteral("select jine, riqi like ?, iif(riqi like ?, xiangmu, null), "
                                      "iif(riqi like ?, riqi, null) from payout order by rowid")
                     : QStringLiteral("select jine, riqi like ? from payout order by rowid");
    const QString yearPattern = QStringLiteral("%") + yearText + QStringLiteral("%");
    const QString monthsPattern = QStringLiteral("%") + yearText + QStringLiteral("-%");
    QVariantList values{yearPattern};
    if (matrix) values << monthsPattern << monthsPattern;
    QSqlQuery query = run(db, sql, values);
    const QString yearDash = yearText + QLatin1Char('-');
    while (query.next()) {
        const double amount = amountOf(query.value(0));
        totals.all += amount;
        if (query.value(1).toInt() != 1) continue;
        totals.year += amount;
        if (!matrix) continue;
        const QVariant name = query.value(2);
        if (name.isNull()) continue;
        const auto slot = slotByName.constFind(name.toString());
        if (slot == slotByName.constEnd()) continue;
        const unsigned months = monthsMatched(query.value(3).toString(), yearDash);
        for (int m = 1; m <= 12; ++m)
            if (months & (1u << m)) sums[*slot][m - 1] += amount;
    }
    checkEnd(query);

    LedgerScan scan;
    scan.totals = totals;
    scan.columns.reserve(names.size());
    for (int slot : slotOfName) scan.columns.push_back(sums[slot]);
    return scan;
}

std::vector<AccountSums> sumsByAccount(const QSqlDatabase& db, const QStringList& accounts) {
    std::vector<int> slotOfName;
    const QHash<QString, int> slotByName = slotIndex(accounts, slotOfName);
    std::vector<AccountSums> sums(slotByName.size());

    if (!slotByName.isEmpty()) {
        QSqlQuery query = run(db, QStringLiteral("select kahao, xiangmu, jine from bank order by rowid"), {});
        const QString deposit = QStringLiteral("存入");
        while (query.next()) {
            const QVariant card = query.value(0);
            const QVariant kind = query.value(1);
            // A null kind is neither equal nor unequal to "存入" in SQL: it counts nowhere.
            if (card.isNull() || kind.isNull()) continue;
            const auto slot = slotByName.constFind(card.toString());
            if (slot == slotByName.constEnd()) continue;
            const double amount = amountOf(query.value(2));
            if (kind.toString() == deposit)
                sums[*slot].deposits += amount;
            else
                sums[*slot].others += amount;
        }
        checkEnd(query);
    }

    std::vector<AccountSums> rows;
    rows.reserve(accounts.size());
    for (int slot : slotOfName) rows.push_back(sums[slot]);
    return rows;
}

}  // namespace LedgerStats
