#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class TConnection;

// Sums of whole months, per month and name, taken from the totals the database keeps per
// ledger, month, person and item (every write keeps them); a group whose sum they cannot give
// exactly (an amount of more than four decimals, say) is read record by record. Every sum is
// exact. Months are named by their first day.
namespace Analysis {

enum class Breakdown {
    PayoutItems,    // payouts by item
    IncomePersons,  // incomes by person
};

// For each month from firstMonth to lastMonth that has records, each name's exact sum.
QMap<QDate, QMap<QString, double>> monthSums(TConnection* connection, Breakdown breakdown,
                                             QDate firstMonth, QDate lastMonth);

// A run of whole months.
struct Period {
    QDate firstMonth;
    int months = 1;
    QDate lastMonth() const { return firstMonth.addMonths(months - 1); }
    QDate lastDay() const { return firstMonth.addMonths(months).addDays(-1); }
    // The same number of months just before, and the same months a year earlier.
    Period before() const { return {firstMonth.addMonths(-months), months}; }
    Period yearEarlier() const { return {firstMonth.addYears(-1), months}; }
};

// One name's sums in a period, the one before and the one a year earlier.
struct Row {
    QString name;
    double now = 0;
    double before = 0;
    double yearEarlier = 0;
};

struct Comparison {
    // Every name with records in any of the three periods, the largest now first.
    QList<Row> rows;
    // Every record of the ledger in each period, names in no list and records without one included.
    Row total;
};

Comparison compare(TConnection* connection, Breakdown breakdown, const Period& period);

// One name's sum in each month from firstMonth to lastMonth (0 where it has none).
QList<double> trend(TConnection* connection, Breakdown breakdown, const QString& name,
                    QDate firstMonth, QDate lastMonth);

// The change from `from` to `to` in percent; none where `from` is 0.
std::optional<double> percentChange(double from, double to);

}  // namespace Analysis
