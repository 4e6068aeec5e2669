#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class TConnection;
class TdataFm;
class TTable;

// Recurring entries: records the household makes again and again (rent, the salary, the
// power bill), each with the rule of its dates. Nothing is ever posted by itself: every date
// the rule gives is due until the user confirms it (which posts the record through the
// ledger's own save), skips it or postpones it, and each date is settled once.
namespace Schedules {

enum class Ledger { Income, Payout, Bank };
enum class Every { Month, Year, Week };

// The dates of a schedule.
//  Month: day `day` of every `step`-th month from the start's month; the month's last day
//         where the month is shorter (day 31 falls on 30 April, 28 or 29 February).
//  Year:  day `day` of month `month` every `step` years from the start's year, clamped
//         the same way (29 February falls on the 28th in other years).
//  Week:  weekday `day` (1 Monday to 7 Sunday) every `step` weeks from the start's week.
// Nothing before start, nothing after end (when end is set).
struct Rule {
    Every every = Every::Month;
    int step = 1;
    int day = 1;
    int month = 1;
    QDate start;
    QDate end;
    friend bool operator==(const Rule&, const Rule&) = default;
};

// The dates on which the rule falls from `from` to `to`, both included, earliest first.
QList<QDate> occurrences(const Rule& rule, QDate from, QDate to);
// The first date on which the rule falls after `after`; invalid when none (past its end).
QDate nextOccurrence(const Rule& rule, QDate after);
// The rule in words, as the lists show it: 每月 15 日, 每 3 个月 31 日, 每年 2 月 29 日, 每周星期一.
QString describe(const Rule& rule);

struct Schedule {
    qint64 id = 0;
    Ledger ledger = Ledger::Payout;
    QString person;  // renyuan
    QString card;    // kahao, bank only
    QString item;    // xiangmu
    std::optional<double> amount;  // none: asked for each time
    QString note;    // beizhu
    Rule rule;
    bool paused = false;
    // Set when a paused schedule goes on again: dates before it are not listed.
    QDate resumed;
    friend bool operator==(const Schedule&, const Schedule&) = default;
};

// One date of a schedule waiting for the user.
struct Due {
    Schedule schedule;
    QDate due;   // the date the rule gave: the key it is settled under
    QDate date;  // the date the record takes: the due date, or the one it was postponed to
};

enum class Outcome {
    Done,
    // Another window or copy of the program settled the date first: nothing was written.
    AlreadySettled,
    // The file holds no such schedule any more (deleted, or the file restored or replaced
    // since the date was listed): nothing was written.
    ScheduleGone,
    // The stored schedule differs from the one listed (changed since), or no longer gives
    // the date: nothing was written.
    ScheduleChanged,
};

// What the user is told of an outcome other than Done, ending with the list read again.
QString outcomeText(Outcome outcome);

// The ledger's name as the lists show it: 收入, 支出, 银行.
QString ledgerText(Ledger ledger);

// The schedules of one database. Reads and writes go through the data module's connection;
// a confirmed date is posted through its ledger table, as the editors post.
class TScheduleBook {
public:
    explicit TScheduleBook(TdataFm* data);

    // Every schedule, paused ones included, in the order they were made.
    QList<Schedule> all() const;
    std::optional<Schedule> find(qint64 id) const;

    // Checks the schedule as the editors check a record (every name filled, within its
    // size; a fixed amount storable; a valid rule) and stores it: a new one when its id is
    // 0 (the id is then set), otherwise in place of the stored one. Raises EConvertError
    // naming what is wrong, or EDatabaseError.
    void save(Schedule& schedule) const;
    // The schedule goes, with what it knew of its dates; the records it made stay.
    void remove(qint64 id) const;
    // A paused schedule lists nothing. Going on again, it lists dates from `today` on:
    // what fell in the pause is not asked for.
    void setPaused(qint64 id, bool paused, QDate today) const;

    // Every date due up to today of the schedules not paused, earliest first: each date the
    // rules gave and nobody settled, missed ones included, and each postponed one whose new
    // date has come.
    QList<Due> due(QDate today) const;
    // Each schedule's earliest date not yet settled, by its Id: a missed date, a postponed
    // one's new date, or else the rule's first date that nobody settled. A schedule past its
    // end with every date settled has none (an invalid date).
    QHash<qint64, QDate> nextDates() const;

    // Posts the record of a due date and marks the date confirmed, in one transaction: both
    // or neither. amount is used for a schedule that asks for it (and ignored otherwise).
    // A date already settled posts nothing and gives AlreadySettled; a schedule no longer
    // stored as listed, or no longer giving the date, posts nothing and gives ScheduleGone
    // or ScheduleChanged (checked in the posting transaction). Raises EConvertError
    // for a missing or unstorable amount, EDatabaseError when the ledger refuses the record.
    Outcome confirm(const Due& due, std::optional<double> amount = std::nullopt) const;
    // Checked as confirm checks, in the same transaction as the mark.
    Outcome skip(const Due& due) const;
    // The date is asked for again on `to`, which must come after `today`.
    Outcome postpone(const Due& due, QDate to, QDate today) const;

    // Deletes every schedule and mark, inside the caller's transaction (clearing all data).
    static void emptyAll(TConnection* connection);

private:
    struct Mark {
        QString state;
        QDate movedTo;
    };
    using Marks = QHash<qint64, QHash<QDate, Mark>>;
    Marks marks() const;
    // Done while the schedule is stored as listed and still gives the date (a postponed
    // date: still postponed to it); else why not.
    Outcome stillDue(const Due& due) const;
    TTable* ledgerTable(Ledger ledger) const;
    // Writes the date's mark: new, or over a postponement; false when the date is settled.
    bool mark(const Due& due, const QString& state, qint64 recordId, QDate movedTo) const;

    TdataFm* data_;
};

}  // namespace Schedules
