/*
 * Adds up the amounts of one ledger by month and name, from the kept totals where they are exact
 * and from the ledger's own table where not. monthSums does the reading; compare and trend each
 * call it once for their whole range and pick from its result in memory. Amounts are gathered in
 * TExactSum and turned into doubles when a sum is finished. Months are keyed by their first day,
 * and the lookups depend on that.
 */
#include "data/analysis/periodsums.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "data/engine/connection.h"
#include "data/ledger/exactsum.h"

namespace Analysis {

namespace {

// Where a breakdown's records and kept totals are: the ledger's number in the totals, its
// table, and the column of the name in each. Fixed texts, never input.
struct Source {
    int ledger;
    const char* table;
    const char* keptColumn;
    const char* tableColumn;
};

// Any value other than PayoutItems is taken as incomes by person, so a new breakdown needs its own
// branch here.
Source sourceOf(Breakdown breakdown) {
    return breakdown == Breakdown::PayoutItems ? Source{2, "payout", "item", "xiangmu"}
                                               : Source{1, "income", "person", "renyuan"};
}

QString monthText(QDate month) {
    return month.toString(QStringLiteral("yyyy-MM"));
}

QDate firstOfMonth(QDate date) {
    return QDate(date.year(), date.month(), 1);
}

TExactSum readSum(TConnection* connection, const Source& source, QDate month, const QString& name) {
    TExactSum sum;
    // month must be a first day: 2024-05-01 covers the dates from there up to, but without,
    // 2024-06-01. ifnull counts records with a NULL name under the empty one.
    QSqlQuery query =
        ExecuteStatement(connection,
                         QStringLiteral("SELECT jine FROM %1 WHERE riqi >= ? AND riqi < ? AND "
                                        "ifnull(%2, '') = ? AND jine IS NOT NULL")
                             .arg(QLatin1String(source.table), QLatin1String(source.tableColumn)),
                         {month.toString(QStringLiteral("yyyy-MM-dd")),
                          month.addMonths(1).toString(QStringLiteral("yyyy-MM-dd")), name});
    while (query.next()) sum.add(query.value(0).toDouble());
    return sum;
}

}  // namespace

QMap<QDate, QMap<QString, double>> monthSums(TConnection* connection, Breakdown breakdown,
                                             QDate firstMonth, QDate lastMonth) {
    const Source source = sourceOf(breakdown);
    struct Group {
        QDate month;
        QString name;
        bool exact;
        qint64 units;
    };
    QList<Group> groups;
    {
        // The query ends with its block, before readSum runs statements of its own on the
        // connection.
        QSqlQuery query =
            ExecuteStatement(connection,
                             QStringLiteral("SELECT month, %1, others = 0 AND typeof(units) = "
                                            "'integer', units FROM find_totals "
                                            "WHERE ledger = ? AND month BETWEEN ? AND ?")
                                 .arg(QLatin1String(source.keptColumn)),
                             {source.ledger, monthText(firstOfMonth(firstMonth)),
                              monthText(firstOfMonth(lastMonth))});
        while (query.next())
            groups.append({QDate::fromString(query.value(0).toString() + QStringLiteral("-01"),
                                             QStringLiteral("yyyy-MM-dd")),
                           query.value(1).toString(), query.value(2).toBool(),
                           query.value(3).toLongLong()});
    }
    // A group of the totals is a month, person and item: a name whose groups cannot all give
    // their sum is read whole for the month.
    QSet<QPair<QDate, QString>> unkept;
    // One inexact group marks its name for the whole month. If an item has groups for two persons
    // in 2024-05 and one is inexact, both are left out and the table is summed instead; adding the
    // exact one as well would count its records twice.
    for (const Group& group : groups)
        if (!group.exact) unkept.insert({group.month, group.name});
    QMap<QDate, QMap<QString, TExactSum>> sums;
    for (const Group& group : groups)
        if (!unkept.contains({group.month, group.name}))
            sums[group.month][group.name].addScaled(group.units);
    for (const auto& [month, name] : unkept)
        sums[month][name] = readSum(connection, source, month, name);

    QMap<QDate, QMap<QString, double>> result;
    for (auto month = sums.cbegin(); month != sums.cend(); ++month)
        for (auto name = month->cbegin(); name != month->cend(); ++name)
            result[month.key()][name.key()] = name->value();
    return result;
}

Comparison compare(TConnection* connection, Breakdown breakdown, const Period& period) {
    const Period periods[] = {period, period.before(), period.yearEarlier()};
    // Which period starts first depends on the length: for one month it is the year earlier, for
    // 24 months the period before.
    QDate first = periods[0].firstMonth, last = periods[0].lastMonth();
    for (const Period& p : periods) {
        first = std::min(first, p.firstMonth);
        last = std::max(last, p.lastMonth());
    }
    const QMap<QDate, QMap<QString, double>> sums = monthSums(connection, breakdown, first, last);
    QMap<QString, std::array<TExactSum, 3>> byName;
    std::array<TExactSum, 3> total;
    // Indexes 0, 1 and 2 follow the order of Row's sums. Periods can overlap, as they do at 24
    // months, so each is walked on its own and a shared month counts in both.
    for (int i = 0; i < 3; ++i) {
        // The keys are first days, so a period starting on 2024-05-15 would skip May: firstMonth
        // has to be the first of its month.
        for (auto month = sums.lowerBound(periods[i].firstMonth);
             month != sums.cend() && month.key() <= periods[i].lastMonth(); ++month)
            for (auto name = month->cbegin(); name != month->cend(); ++name) {
                byName[name.key()][i].add(name.value());
                total[i].add(name.value());
            }
    }
    Comparison comparison;
    for (auto name = byName.cbegin(); name != byName.cend(); ++name)
        comparison.rows.append({name.key(), name.value()[0].value(), name.value()[1].value(),
                                name.value()[2].value()});
    // byName runs in name order, and the stable sort keeps that order among equal sums.
    std::stable_sort(comparison.rows.begin(), comparison.rows.end(),
                     [](const Row& a, const Row& b) { return a.now > b.now; });
    comparison.total = {QString(), total[0].value(), total[1].value(), total[2].value()};
    return comparison;
}

QList<double> trend(TConnection* connection, Breakdown breakdown, const QString& name,
                    QDate firstMonth, QDate lastMonth) {
    const QMap<QDate, QMap<QString, double>> sums =
        monthSums(connection, breakdown, firstMonth, lastMonth);
    QList<double> values;
    // Starting from the first day matches the keys, while lastMonth may be any day of its month. A
    // month without the name adds 0, so positions in the list stay in step with the months.
    for (QDate month = firstOfMonth(firstMonth); month <= lastMonth; month = month.addMonths(1))
        values << sums.value(month).value(name);
    return values;
}

std::optional<double> percentChange(double from, double to) {
    if (from == 0) return std::nullopt;
    // Dividing by the absolute value keeps the sign of the change when from is negative: -200 to
    // -100 gives 50. Rounding at 1000 and dividing by 10 leaves one decimal: 3 to 4 gives 33.3.
    return std::round((to - from) / std::abs(from) * 1000) / 10;
}

}  // namespace Analysis
