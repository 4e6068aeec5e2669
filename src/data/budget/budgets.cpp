/*
 * Keeps budgets as a list of dated changes and works out from them how a month stands. A change
 * holds from its month until a later one for the same item, so no row is written for the months
 * between, and a row with a NULL amount ends the budget. TBudgetBook writes and reads these rows;
 * budgetIn picks the one in force, payoutSums gives what was spent, and statusOf joins the two
 * through lineOf. Months are compared as dates, so they are brought to their first day before use.
 */
#include "data/budget/budgets.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "data/analysis/periodsums.h"
#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/engine/numbers.h"
#include "data/ledger/exactsum.h"

namespace Budgets {

namespace {

QDate firstOfMonth(QDate date) {
    return QDate(date.year(), date.month(), 1);
}

// The item as the table keeps it: a null text is the empty one, the month's total.
QString stored(const QString& item) {
    return item.isNull() ? MonthTotal : item;
}

QString monthName(QDate month, QDate today) {
    return firstOfMonth(today) == month
               ? QCoreApplication::translate("Budgets", "本月")
               : month.toString(QCoreApplication::translate("Budgets", "yyyy年MM月"));
}

}  // namespace

QString monthText(QDate month) {
    return month.isValid() ? month.toString(QStringLiteral("yyyy-MM")) : QString();
}

QDate monthFromText(const QString& text) {
    if (text.size() != 7) return {};
    return QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

std::optional<double> budgetIn(const QList<Change>& changes, const QString& item, QDate month) {
    const Change* latest = nullptr;
    // The latest change not after the month wins, whatever the order of the list. With 2000 from
    // January and an end from April, March gives 2000 and May gives none. An ended budget and one
    // never set look the same to the caller.
    for (const Change& change : changes)
        if (change.item == item && change.month <= month &&
            (!latest || change.month > latest->month))
            latest = &change;
    return latest ? latest->amount : std::nullopt;
}

double forecast(double spent, QDate month, QDate today) {
    month = firstOfMonth(month);
    if (firstOfMonth(today) != month) return spent;
    // 600 spent by the 10th of a 30-day month gives 600 / 10 * 30 = 1800. Today counts as a full
    // day, so the divisor is at least 1.
    const double pace = spent / today.day() * month.daysInMonth();
    return std::round(pace * 100) / 100;
}

State stateOf(double budget, double spent, double forecast) {
    // The order matters, as a month already over is not merely near. Spending exactly the budget
    // is not over: 2000 of 2000 with a forecast of 3000 is Near. Outside the current month the
    // forecast equals the spending, so Near cannot occur there.
    if (spent > budget) return State::Over;
    if (forecast > budget) return State::Near;
    return State::Under;
}

Line lineOf(const QString& item, double budget, double spent, QDate month, QDate today) {
    Line line{
        item,        budget, spent, ExactDifference(budget, spent), forecast(spent, month, today),
        State::Under};
    // Filled in last because it is judged from the line's own figures. The remaining amount goes
    // below zero once the budget is passed, and overruns turns its sign to tell by how much.
    line.state = stateOf(line.budget, line.spent, line.forecast);
    return line;
}

QMap<QDate, MonthSums> payoutSums(TConnection* connection, QDate firstMonth, QDate lastMonth) {
    const auto sums = Analysis::monthSums(connection, Analysis::Breakdown::PayoutItems, firstOfMonth(firstMonth),
                                          firstOfMonth(lastMonth));
    QMap<QDate, MonthSums> result;
    for (auto month = sums.cbegin(); month != sums.cend(); ++month) {
        MonthSums& out = result[month.key()];
        TExactSum all;
        // The month's total covers every item, with or without a budget; statusOf sets it against
        // a budget for the whole month.
        for (auto item = month->cbegin(); item != month->cend(); ++item) all.add(item.value());
        out.byItem = month.value();
        out.all = all.value();
    }
    return result;
}

TBudgetBook::TBudgetBook(TConnection* connection) : connection_(connection) {}

QList<Change> TBudgetBook::changes() const {
    QList<Change> changes;
    QSqlQuery query = ExecuteStatement(
        connection_,
        QStringLiteral("SELECT xiangmu, month, jine FROM budget ORDER BY xiangmu, month"));
    while (query.next()) {
        Change change{query.value(0).toString(), monthFromText(query.value(1).toString()),
                      std::nullopt};
        // NULL and 0 differ: 0 is a budget that any spending exceeds, while NULL leaves amount
        // empty and so ends the budget.
        if (!query.value(2).isNull()) change.amount = query.value(2).toDouble();
        changes.append(change);
    }
    return changes;
}

QMap<QString, double> TBudgetBook::budgetsIn(QDate month) const {
    const QList<Change> all = changes();
    QMap<QString, double> budgets;
    QSet<QString> items;
    for (const Change& change : all) items.insert(change.item);
    // Items whose latest change is an end are left out, so a missing key means no budget, not a
    // budget of 0.
    for (const QString& item : items)
        if (const auto amount = budgetIn(all, item, firstOfMonth(month)))
            budgets.insert(item, *amount);
    return budgets;
}

void TBudgetBook::set(const QString& item, QDate from, double amount) const {
    if (item.size() > 50)
        throw EConvertError(
            QCoreApplication::translate("Budgets", "项目“%1”超过 50 个字").arg(item));
    if (!IsStorableAmount(amount)) throw EConvertError(AmountOutOfRangeText(FloatToStr(amount)));
    if (amount < 0) throw EConvertError(QCoreApplication::translate("Budgets", "预算不能小于 0"));
    // Writes the one change and leaves later ones alone: with a change already stored for June, an
    // amount set from March holds through May.
    ExecuteStatement(
        connection_,
        QStringLiteral("INSERT OR REPLACE INTO budget (xiangmu, month, jine) VALUES (?, ?, ?)"),
        {stored(item), monthText(firstOfMonth(from)), amount});
}

void TBudgetBook::end(const QString& item, QDate from) const {
    // The end is stored as a row of its own. Merely deleting a row would let an earlier amount run
    // on: 2000 from January would still hold in April.
    ExecuteStatement(
        connection_,
        QStringLiteral("INSERT OR REPLACE INTO budget (xiangmu, month, jine) VALUES (?, ?, NULL)"),
        {stored(item), monthText(firstOfMonth(from))});
}

void TBudgetBook::sameAsMonthBefore(QDate month) const {
    // With the month's own rows gone, budgetIn falls back to the latest earlier change. This also
    // takes away an end set in that month, and the months after it follow until their next change.
    ExecuteStatement(connection_, QStringLiteral("DELETE FROM budget WHERE month = ?"),
                     {monthText(firstOfMonth(month))});
}

void TBudgetBook::fromYearBefore(QDate month, const QStringList& items) const {
    month = firstOfMonth(month);
    const QDate yearBefore = month.addYears(-1);
    const MonthSums sums = payoutSums(connection_, yearBefore, yearBefore).value(yearBefore);
    // The amounts are written together: if set raises for one item, commit is not reached and the
    // earlier items are not kept either.
    TTransaction transaction(connection_);
    for (const QString& item : items) {
        const double spent = sums.byItem.value(item);
        if (spent > 0) set(item, month, spent);
    }
    transaction.commit();
}

MonthStatus TBudgetBook::statusOf(QDate month, const QList<Change>& changes, const MonthSums& sums,
                                  QDate today) const {
    MonthStatus status{month, {}, std::nullopt};
    QStringList items;
    // The month's own budget is kept among the same changes, so it is taken out here and handled
    // after the items.
    for (const Change& change : changes)
        if (change.item != MonthTotal) items << change.item;
    items.removeDuplicates();
    items.sort();
    TExactSum budgets, spent;
    for (const QString& item : items) {
        const auto budget = budgetIn(changes, item, month);
        if (!budget) continue;
        status.items.append(lineOf(item, *budget, sums.byItem.value(item), month, today));
        budgets.add(*budget);
        spent.add(status.items.last().spent);
    }
    // A budget for the whole month is measured against all payouts. Without one, budgets of 2000
    // and 300 with 1800 and 350 spent give a total of 2150 out of 2300, and payouts of items
    // without a budget do not count. With neither, total stays empty.
    if (const auto whole = budgetIn(changes, MonthTotal, month)) {
        status.total = lineOf(MonthTotal, *whole, sums.all, month, today);
        status.totalIsOwn = true;
    }
    else if (!status.items.isEmpty())
        status.total = lineOf(MonthTotal, budgets.value(), spent.value(), month, today);
    return status;
}

MonthStatus TBudgetBook::status(QDate month, QDate today) const {
    month = firstOfMonth(month);
    return statusOf(month, changes(), payoutSums(connection_, month, month).value(month), today);
}

QList<MonthStatus> TBudgetBook::year(int year, QDate today) const {
    // The changes and the year's sums are read once and shared by all twelve months. A month
    // without payouts has no entry in sums, and value() then gives zero sums.
    const QList<Change> all = changes();
    const QMap<QDate, MonthSums> sums =
        payoutSums(connection_, QDate(year, 1, 1), QDate(year, 12, 1));
    QList<MonthStatus> months;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        months.append(statusOf(first, all, sums.value(first), today));
    }
    return months;
}

QStringList TBudgetBook::overruns(const QList<QPair<QDate, QString>>& written, QDate today) const {
    QList<QDate> months;
    // Several payouts in one month must give one set of messages, so each month is kept once;
    // invalid dates are passed over.
    for (const auto& [date, item] : written)
        if (date.isValid() && !months.contains(firstOfMonth(date))) months << firstOfMonth(date);
    std::sort(months.begin(), months.end());
    const QList<Change> all = changes();
    if (all.isEmpty()) return {};
    QStringList messages;
    for (const QDate month : months) {
        QSet<QString> items;
        for (const auto& [date, item] : written)
            if (date.isValid() && firstOfMonth(date) == month) items.insert(item);
        const MonthStatus status =
            statusOf(month, all, payoutSums(connection_, month, month).value(month), today);
        const QString when = monthName(month, today);
        // Items are named only if something was just written under them; others that were over
        // before stay unmentioned. The whole month's budget is checked for any item, since every
        // payout counts towards it.
        for (const Line& line : status.items)
            if (line.state == State::Over && items.contains(line.item))
                messages << QCoreApplication::translate("Budgets", "%1 %2已超出预算 %3（预算 %4）")
                                .arg(line.item, when, FloatToStr(-line.remaining),
                                     FloatToStr(line.budget));
        // Without a budget of its own the month's line is over only where an item is.
        if (status.totalIsOwn && status.total->state == State::Over)
            messages << QCoreApplication::translate("Budgets", "%1支出合计已超出预算 %2（预算 %3）")
                            .arg(when, FloatToStr(-status.total->remaining),
                                 FloatToStr(status.total->budget));
    }
    return messages;
}

void TBudgetBook::emptyAll(TConnection* connection) {
    ExecuteStatement(connection, QStringLiteral("DELETE FROM budget"));
}

}  // namespace Budgets
