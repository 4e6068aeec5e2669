#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class TConnection;

// Budgets: an amount per payout item per month, held from a chosen month on until it is
// changed or ended, and optionally one budget for the whole month. A month is named by its
// first day.
namespace Budgets {

// The item under which the budget for the whole month is kept.
inline const QString MonthTotal = QStringLiteral("");

// One row of the budgets' table: from month on, the item's budget is amount; no amount ends it.
struct Change {
    QString item;
    QDate month;
    std::optional<double> amount;
    friend bool operator==(const Change&, const Change&) = default;
};

// The budget in force for the item in the month, given every change (in any order).
std::optional<double> budgetIn(const QList<Change>& changes, const QString& item, QDate month);

enum class State {
    Under,  // within the budget, and the pace says it stays so
    Near,   // within it so far, but the month's pace says it will go over (amber)
    Over,   // over it (red)
};

// The month's forecast at today's pace: spent so far divided by the days elapsed, times the
// days in the month, in cents. A past month is elapsed whole (the forecast is what was spent);
// a month not yet begun has no pace either.
double forecast(double spent, QDate month, QDate today);
State stateOf(double budget, double spent, double forecast);

// One budgeted item of a month, or the month's total.
struct Line {
    QString item;  // MonthTotal for the month's line
    double budget = 0;
    double spent = 0;
    double remaining = 0;  // budget - spent, exactly
    double forecast = 0;
    State state = State::Under;
};
Line lineOf(const QString& item, double budget, double spent, QDate month, QDate today);

struct MonthStatus {
    QDate month;
    // Each item with a budget this month, in the order of the item names.
    QList<Line> items;
    // The month's line: the budget set for the whole month against every payout of the month,
    // or, with none set, the items' budgets together against what those items spent. None when
    // the month has no budget at all.
    std::optional<Line> total;
    // The total's budget is one set for the whole month (and its spent every payout of it).
    bool totalIsOwn = false;
};

// The exact sums of a range of months' payouts, per month and item, read from the totals that
// the database keeps per month, person and item; a group they cannot give exactly (an amount
// with more than four decimals, say) is read record by record.
struct MonthSums {
    QMap<QString, double> byItem;
    double all = 0;
};
QMap<QDate, MonthSums> payoutSums(TConnection* connection, QDate firstMonth, QDate lastMonth);

class TBudgetBook {
public:
    explicit TBudgetBook(TConnection* connection);

    // Every change, by item and month.
    QList<Change> changes() const;
    // The budgets in force in a month, by item; the month's own one under MonthTotal.
    QMap<QString, double> budgetsIn(QDate month) const;

    // From `from` on, the item's budget is amount (an item of MonthTotal: the month's). Raises
    // EConvertError for an amount below 0 or not storable, or an item name too long.
    void set(const QString& item, QDate from, double amount) const;
    // From `from` on, the item has no budget.
    void end(const QString& item, QDate from) const;
    // Every budget of the month as in the month before it; the month's own changes go.
    void sameAsMonthBefore(QDate month) const;
    // Each of the given items' budgets for the month set to what it spent in that month a year
    // before (items that spent nothing then keep theirs).
    void fromYearBefore(QDate month, const QStringList& items) const;

    MonthStatus status(QDate month, QDate today) const;
    // The twelve months of a year, January first.
    QList<MonthStatus> year(int year, QDate today) const;

    // The messages for the status bar after payouts were written on these dates under these
    // items: one per item (and one for the month's total) now over its budget, e.g.
    // "餐饮 本月已超出预算 123.45（预算 2000）".
    QStringList overruns(const QList<QPair<QDate, QString>>& written, QDate today) const;

    // Deletes every budget, inside the caller's transaction (clearing all data).
    static void emptyAll(TConnection* connection);

private:
    MonthStatus statusOf(QDate month, const QList<Change>& changes, const MonthSums& sums,
                         QDate today) const;

    TConnection* connection_;
};

// A month as the budgets' table writes it: yyyy-MM.
QString monthText(QDate month);
// yyyy-MM read back; an invalid date for any other text.
QDate monthFromText(const QString& text);

}  // namespace Budgets
