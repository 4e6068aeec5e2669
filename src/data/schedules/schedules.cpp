/*
 * Works out on which dates recurring ledger entries fall and keeps what became of each.
 * occurrences turns a rule into dates; due leaves out the dates that have a row in schedule_mark
 * and adds postponed ones on their new day. confirm, skip and postpone check a listed item again
 * with stillDue and then write its mark, all in one transaction, so an item confirmed or skipped
 * since the list was read is refused. In a Due, due is the rule's own date and the key of the
 * mark, while date is the day it is listed and posted on.
 */
#include "data/schedules/schedules.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>

#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "data/engine/steppoints.h"
#include "data/engine/table.h"

namespace Schedules {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Gives an empty text for an invalid date; dateValue gives null instead, for columns that may have
// no date. dateOf turns both back into an invalid date.
QString dateText(QDate date) { return date.isValid() ? date.toString(kDateFormat) : QString(); }
QVariant dateValue(QDate date) { return date.isValid() ? QVariant(date.toString(kDateFormat)) : QVariant(); }
QDate dateOf(const QVariant& value) { return QDate::fromString(value.toString(), kDateFormat); }

// Day `day` of the month, or the month's last day when the month is shorter.
QDate clampedDate(int year, int month, int day) {
    // Day 31 gives 30 April, and 28 February in 2023. The month must be 1 to 12.
    return QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
}

// Counts months in one running number so that steps can cross years: March 2024 is 2024 * 12 + 2 =
// 24290. Back again, 24290 / 12 is 2024 and 24290 % 12 + 1 is 3.
int monthIndex(QDate date) { return date.year() * 12 + date.month() - 1; }

// The dates of a rule that counts in months (a year being twelve of them), from lo to hi.
QList<QDate> monthlyDates(const Rule& rule, int monthsPerStep, int firstMonthIndex, QDate lo, QDate hi) {
    QList<QDate> dates;
    // In months: every 3 months gives 3, every 2 years gives 24. It is a divisor below, so step
    // must be at least 1, as requireValidRule demands.
    const int stride = rule.step * monthsPerStep;
    // Steps before lo's month cannot fall within the range: start at the last one before it.
    int k = std::max(0, (monthIndex(lo) - firstMonthIndex) / stride - 1);
    // Example: first month January 2024, stride 3, lo in August 2024. The months are 7 apart, 7 /
    // 3 - 1 = 1, so the walk starts in April; April and July fall before lo and October is the
    // first date kept. Each date is computed from k and rule.day, so a short month does not pull
    // later dates forward.
    for (;; ++k) {
        const int index = firstMonthIndex + k * stride;
        // Ends by month, not by date: a date later than hi within hi's month is dropped by the
        // test below.
        if (index > monthIndex(hi)) break;
        const QDate date = clampedDate(index / 12, index % 12 + 1, rule.day);
        if (date >= lo && date <= hi) dates << date;
    }
    return dates;
}

QList<QDate> weeklyDates(const Rule& rule, QDate lo, QDate hi) {
    QList<QDate> dates;
    // The first wanted weekday on or after the start. A start on Wednesday (3) with day Monday (1)
    // gives (1 - 3 + 7) % 7 = 5 days later; the same weekday gives 0.
    const QDate first = rule.start.addDays((rule.day - rule.start.dayOfWeek() + 7) % 7);
    const qint64 stride = 7LL * rule.step;
    // Rounds up to the first step that reaches lo. With 10 days to go and a stride of 14, (10 +
    // 13) / 14 = 1, so the first date is 14 days after first. A lo before first gives 0.
    qint64 k = std::max<qint64>(0, (first.daysTo(lo) + stride - 1) / stride);
    for (QDate date = first.addDays(k * stride); date <= hi; date = date.addDays(stride))
        if (date >= lo) dates << date;
    return dates;
}

// Weekday names for the rule texts, Monday first as the rules count them.
const char* const kWeekdays[] = {
    QT_TRANSLATE_NOOP("Schedules", "星期一"), QT_TRANSLATE_NOOP("Schedules", "星期二"),
    QT_TRANSLATE_NOOP("Schedules", "星期三"), QT_TRANSLATE_NOOP("Schedules", "星期四"),
    QT_TRANSLATE_NOOP("Schedules", "星期五"), QT_TRANSLATE_NOOP("Schedules", "星期六"),
    QT_TRANSLATE_NOOP("Schedules", "星期日")};

// The enum's value is the index, so the order of the codes must follow the order of the enum. The
// codes are stored in the file, so changing one orphans existing rows.
const QString& ledgerCode(Ledger ledger) {
    static const QString codes[] = {QStringLiteral("income"), QStringLiteral("payout"), QStringLiteral("bank")};
    return codes[int(ledger)];
}

// Any code not known here reads as a payout.
Ledger ledgerFromCode(const QString& code) {
    return code == QLatin1String("income") ? Ledger::Income : code == QLatin1String("bank") ? Ledger::Bank : Ledger::Payout;
}

// Indexed by the enum's value like ledgerCode; everyFromCode is its reverse and reads any unknown
// code as monthly.
const QString& everyCode(Every every) {
    static const QString codes[] = {QStringLiteral("month"), QStringLiteral("year"), QStringLiteral("week")};
    return codes[int(every)];
}

Every everyFromCode(const QString& code) {
    return code == QLatin1String("year") ? Every::Year : code == QLatin1String("week") ? Every::Week : Every::Month;
}

// scheduleOf reads these by position, 0 to 14. The statements in save name the same columns in the
// same order, without Id.
const QString kColumns = QStringLiteral(
    "Id, ledger, renyuan, kahao, xiangmu, jine, beizhu, every, step, day, month, start, until, paused, resumed");

Schedule scheduleOf(const QSqlQuery& query) {
    Schedule s;
    s.id = query.value(0).toLongLong();
    s.ledger = ledgerFromCode(query.value(1).toString());
    s.person = query.value(2).toString();
    s.card = query.value(3).toString();
    s.item = query.value(4).toString();
    // A null amount stays unset, which means it has to be given when confirming.
    if (!query.value(5).isNull()) s.amount = query.value(5).toDouble();
    s.note = query.value(6).toString();
    s.rule.every = everyFromCode(query.value(7).toString());
    s.rule.step = query.value(8).toInt();
    s.rule.day = query.value(9).toInt();
    // save writes a month only for yearly rules. Others read as 1, which keeps month valid and the
    // same on each read, as the comparison in stillDue needs.
    s.rule.month = query.isNull(10) ? 1 : query.value(10).toInt();
    s.rule.start = dateOf(query.value(11));
    s.rule.end = dateOf(query.value(12));
    s.paused = query.value(13).toInt() != 0;
    s.resumed = dateOf(query.value(14));
    return s;
}

// Counts code points: a character that takes two UTF-16 units counts as one.
qsizetype characters(const QString& text) { return text.toUcs4().size(); }

void requireText(const QString& text, const QString& what, qsizetype size) {
    // Blanks alone count as missing, but the text is otherwise neither trimmed nor changed, and
    // blanks around it count towards the size.
    if (text.trimmed().isEmpty())
        throw EConvertError(
            QCoreApplication::translate("Schedules", "数据信息不全：请填写%1").arg(what));
    if (characters(text) > size)
        throw EConvertError(QCoreApplication::translate("Schedules", "%1“%2”超过 %3 个字")
                                .arg(what, text)
                                .arg(size));
}

void requireValidRule(const Rule& rule) {
    if (!rule.start.isValid())
        throw EConvertError(QCoreApplication::translate("Schedules", "请填写开始日期"));
    if (rule.end.isValid() && rule.end < rule.start)
        throw EConvertError(QCoreApplication::translate("Schedules", "结束日期早于开始日期"));
    // The date functions divide by the step and move on by it, so 0 must not get into a stored
    // rule.
    if (rule.step < 1 || rule.step > 99)
        throw EConvertError(QCoreApplication::translate("Schedules", "间隔须在 1 到 99 之间"));
    // The year 2000 is a leap year, so 29 February is allowed for a yearly rule; clampedDate makes
    // it the 28th in other years. A month out of range gives 0 days here, but the month check
    // below throws before lastDay is used.
    const int lastDay = rule.every == Every::Week ? 7 : rule.every == Every::Year ? QDate(2000, rule.month, 1).daysInMonth() : 31;
    if (rule.every == Every::Year && (rule.month < 1 || rule.month > 12))
        throw EConvertError(QCoreApplication::translate("Schedules", "月份须在 1 到 12 之间"));
    if (rule.day < 1 || rule.day > lastDay)
        throw EConvertError(
            QCoreApplication::translate("Schedules", "日期须在 1 到 %1 之间").arg(lastDay));
}

}  // namespace

// Gives the dates of the rule in order, with from and to both included. An invalid bound or start
// gives an empty list.
QList<QDate> occurrences(const Rule& rule, QDate from, QDate to) {
    if (!rule.start.isValid() || !from.isValid() || !to.isValid()) return {};
    // lo is never before the start. The helpers count from a first month or weekday near the start
    // and rely on lo to drop what lies before it.
    const QDate lo = std::max(from, rule.start);
    const QDate hi = rule.end.isValid() ? std::min(to, rule.end) : to;
    if (lo > hi) return {};
    switch (rule.every) {
        case Every::Month: return monthlyDates(rule, 1, monthIndex(rule.start), lo, hi);
        // Counting begins with the rule's month in the start's year, even if that is already over.
        // A start on 2024-06-10 with 5 March begins at March 2024, which lo drops, and every year
        // then gives 2025-03-05 first.
        case Every::Year: return monthlyDates(rule, 12, rule.start.year() * 12 + rule.month - 1, lo, hi);
        case Every::Week: return weeklyDates(rule, lo, hi);
    }
    return {};
}

// Strictly later than after, and invalid when the rule has ended. The search covers a limited
// window, so after should not lie far before the start; callers here begin one day before it at
// the earliest.
QDate nextOccurrence(const Rule& rule, QDate after) {
    // The longest gap a rule can leave is below step + 1 years.
    const QList<QDate> dates = occurrences(rule, after.addDays(1), after.addYears(rule.step + 1));
    return dates.isEmpty() ? QDate() : dates.first();
}

QString describe(const Rule& rule) {
    // Whole phrases, not pieces, so that each language can order its words.
    switch (rule.every) {
        case Every::Month:
            return rule.step == 1
                       ? QCoreApplication::translate("Schedules", "每月 %1 日").arg(rule.day)
                       : QCoreApplication::translate("Schedules", "每 %1 个月 %2 日")
                             .arg(rule.step)
                             .arg(rule.day);
        case Every::Year:
            return rule.step == 1 ? QCoreApplication::translate("Schedules", "每年 %1 月 %2 日")
                                        .arg(rule.month)
                                        .arg(rule.day)
                                  : QCoreApplication::translate("Schedules", "每 %1 年 %2 月 %3 日")
                                        .arg(rule.step)
                                        .arg(rule.month)
                                        .arg(rule.day);
        case Every::Week: {
            // The clamp keeps the index within 0 to 6 for a rule that was never validated.
            const QString weekday =
                QCoreApplication::translate("Schedules", kWeekdays[std::clamp(rule.day, 1, 7) - 1]);
            return rule.step == 1 ? QCoreApplication::translate("Schedules", "每周%1").arg(weekday)
                                  : QCoreApplication::translate("Schedules", "每 %1 周%2")
                                        .arg(rule.step)
                                        .arg(weekday);
        }
    }
    return {};
}

QString ledgerText(Ledger ledger) {
    switch (ledger) {
        case Ledger::Income: return QCoreApplication::translate("Schedules", "收入");
        case Ledger::Payout: return QCoreApplication::translate("Schedules", "支出");
        case Ledger::Bank: return QCoreApplication::translate("Schedules", "银行");
    }
    return {};
}

// Done has no text. The others tell the user that the list has been refreshed, so whoever shows
// them has to reload it.
QString outcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Done: break;
        case Outcome::AlreadySettled:
            return QCoreApplication::translate("Schedules", "这一笔已在别处确认、跳过或推迟，没有再记账。列表已刷新。");
        case Outcome::ScheduleGone:
            return QCoreApplication::translate(
                "Schedules", "账本文件里已没有这条定期收支（文件可能已恢复或被替换），这一笔没有记账。列表已刷新。");
        case Outcome::ScheduleChanged:
            return QCoreApplication::translate(
                "Schedules", "这条定期收支已被修改，不再是列表上的内容，这一笔没有记账。列表已刷新，请核对后再确认。");
    }
    return {};
}

TScheduleBook::TScheduleBook(TdataFm* data) : data_(data) {}

TTable* TScheduleBook::ledgerTable(Ledger ledger) const {
    switch (ledger) {
        case Ledger::Income: return data_->Tbl_Income;
        case Ledger::Bank: return data_->Tbl_Bank;
        case Ledger::Payout: break;
    }
    // Payout leaves the switch by break, so the function returns a table for a value outside the
    // enum as well.
    return data_->Tbl_Payout;
}

QList<Schedule> TScheduleBook::all() const {
    QSqlQuery query = ExecuteStatement(data_->Connect_Data, QStringLiteral("SELECT %1 FROM schedule ORDER BY Id").arg(kColumns));
    QList<Schedule> schedules;
    while (query.next()) schedules << scheduleOf(query);
    return schedules;
}

std::optional<Schedule> TScheduleBook::find(qint64 id) const {
    QSqlQuery query = ExecuteStatement(data_->Connect_Data, QStringLiteral("SELECT %1 FROM schedule WHERE Id = ?").arg(kColumns), {id});
    if (!query.next()) return std::nullopt;
    return scheduleOf(query);
}

// Everything is checked before the transaction starts, so a refused schedule writes nothing. Takes
// s by reference because a new schedule gets its id here.
void TScheduleBook::save(Schedule& s) const {
    requireText(s.person, QCoreApplication::translate("Schedules", "人员"), 10);
    requireText(s.item, QCoreApplication::translate("Schedules", "项目"), 50);
    if (s.ledger == Ledger::Bank) requireText(s.card, QCoreApplication::translate("Schedules", "卡号"), 50);
    if (characters(s.note) > 200)
        throw EConvertError(QCoreApplication::translate("Schedules", "备注超过 200 个字"));
    if (s.amount && !IsStorableAmount(*s.amount)) throw EConvertError(AmountOutOfRangeText(FloatToStr(*s.amount)));
    requireValidRule(s.rule);

    // In the order of the columns in both statements below. Fields that do not apply are written
    // as null: the card outside the bank ledger, the month of a rule that is not yearly, an amount
    // left open.
    const QVariantList values{ledgerCode(s.ledger),
                              s.person,
                              s.ledger == Ledger::Bank ? QVariant(s.card) : QVariant(),
                              s.item,
                              s.amount ? QVariant(*s.amount) : QVariant(),
                              s.note,
                              everyCode(s.rule.every),
                              s.rule.step,
                              s.rule.day,
                              s.rule.every == Every::Year ? QVariant(s.rule.month) : QVariant(),
                              dateValue(s.rule.start),
                              dateValue(s.rule.end),
                              s.paused ? 1 : 0,
                              dateValue(s.resumed)};
    TConnection* connection = data_->Connect_Data;
    TTransaction transaction(connection);
    // An id of 0 stands for a schedule not stored yet.
    if (s.id == 0) {
        QSqlQuery query = ExecuteStatement(connection,
                                  QStringLiteral("INSERT INTO schedule (ledger, renyuan, kahao, xiangmu, jine, beizhu, every, step, "
                                                 "day, month, start, until, paused, resumed) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                  values);
        const qint64 id = query.lastInsertId().toLongLong();
        // Marks left under this number by a schedule of a file restored since (written before
        // confirming checked the schedule) are not this schedule's.
        ExecuteStatement(connection, QStringLiteral("DELETE FROM schedule_mark WHERE schedule_id = ?"), {id});
        transaction.commit();
        // Set only after the commit, so a failed insert leaves s as new and it can be saved again.
        s.id = id;
        return;
    }
    QSqlQuery query = ExecuteStatement(connection,
                              QStringLiteral("UPDATE schedule SET ledger = ?, renyuan = ?, kahao = ?, xiangmu = ?, jine = ?, beizhu = ?, "
                                             "every = ?, step = ?, day = ?, month = ?, start = ?, until = ?, paused = ?, resumed = ? "
                                             "WHERE Id = ?"),
                              values + QVariantList{s.id});
    // SQLite counts matched rows even when no value differs, so anything but 1 means that the Id
    // is no longer there.
    if (query.numRowsAffected() != 1)
        throw EDatabaseError(QCoreApplication::translate("Schedules", "这条定期收支已被删除"));
    transaction.commit();
}

void TScheduleBook::remove(qint64 id) const {
    TConnection* connection = data_->Connect_Data;
    TTransaction transaction(connection);
    // The marks go in the same transaction, so none stays behind for an id without a schedule.
    ExecuteStatement(connection, QStringLiteral("DELETE FROM schedule_mark WHERE schedule_id = ?"), {id});
    ExecuteStatement(connection, QStringLiteral("DELETE FROM schedule WHERE Id = ?"), {id});
    transaction.commit();
}

void TScheduleBook::setPaused(qint64 id, bool paused, QDate today) const {
    TConnection* connection = data_->Connect_Data;
    TTransaction transaction(connection);
    // Going on again stores today in resumed, and listedFrom then leaves out the dates that passed
    // during the pause. The condition paused = 1 keeps a second call from moving that day for a
    // schedule already running.
    if (paused)
        ExecuteStatement(connection, QStringLiteral("UPDATE schedule SET paused = 1 WHERE Id = ?"), {id});
    else
        ExecuteStatement(connection, QStringLiteral("UPDATE schedule SET paused = 0, resumed = ? WHERE Id = ? AND paused = 1"),
                {dateText(today), id});
    transaction.commit();
}

TScheduleBook::Marks TScheduleBook::marks() const {
    // Keyed by schedule id and then by the rule's own date. moved_to gives a valid date only for
    // postponed marks, since mark is called without one for the other states.
    Marks marks;
    QSqlQuery query = ExecuteStatement(data_->Connect_Data, QStringLiteral("SELECT schedule_id, due, state, moved_to FROM schedule_mark"));
    while (query.next())
        marks[query.value(0).toLongLong()].insert(dateOf(query.value(1)), {query.value(2).toString(), dateOf(query.value(3))});
    return marks;
}

namespace {

// The first date of a schedule's listing: its start, or the day it went on again.
QDate listedFrom(const Schedule& s) { return s.resumed.isValid() ? std::max(s.rule.start, s.resumed) : s.rule.start; }

}  // namespace

QList<Due> TScheduleBook::due(QDate today) const {
    const Marks allMarks = marks();
    QList<Due> list;
    for (const Schedule& s : all()) {
        // A paused schedule lists nothing, its postponed dates included.
        if (s.paused) continue;
        // value gives an empty hash for a schedule without marks and adds nothing to allMarks.
        const QHash<QDate, Mark> settled = allMarks.value(s.id);
        // A mark of any state takes the date off its own day. Example: the 5th of each month,
        // resumed 2024-03-10, today 2024-05-20, with 04-05 postponed to 05-25. Only 05-05 is
        // listed; from 05-25 on the postponed one joins it with date 05-25 and due 04-05.
        for (const QDate& date : occurrences(s.rule, listedFrom(s), today))
            if (!settled.contains(date)) list << Due{s, date, date};
        // A postponed date comes back on its new date, whatever the rule says since.
        for (auto it = settled.constBegin(); it != settled.constEnd(); ++it)
            if (it->state == QLatin1String("postponed") && it->movedTo <= today) list << Due{s, it.key(), it->movedTo};
    }
    // Two dates of one schedule may be postponed to the same day, so due is the last key; with it
    // the order does not change from one read to the next.
    std::sort(list.begin(), list.end(), [](const Due& a, const Due& b) {
        return a.date != b.date ? a.date < b.date : a.schedule.id != b.schedule.id ? a.schedule.id < b.schedule.id : a.due < b.due;
    });
    return list;
}

// Paused schedules are included. A date nobody has settled yet counts even when it lies in the
// past.
QHash<qint64, QDate> TScheduleBook::nextDates() const {
    const Marks allMarks = marks();
    QHash<qint64, QDate> next;
    for (const Schedule& s : all()) {
        // The search below starts one day early because nextOccurrence looks strictly after its
        // argument, and listedFrom itself may be a date of the rule.
        const QHash<QDate, Mark> settled = allMarks.value(s.id);
        // The rule's first date nobody settled: the dates marked so far are passed over.
        QDate earliest = nextOccurrence(s.rule, listedFrom(s).addDays(-1));
        while (earliest.isValid() && settled.contains(earliest)) earliest = nextOccurrence(s.rule, earliest);
        // A postponed date may come before the rule's next one, or be all that is left once the
        // rule has ended.
        for (const Mark& mark : settled)
            if (mark.state == QLatin1String("postponed") && (!earliest.isValid() || mark.movedTo < earliest))
                earliest = mark.movedTo;
        // Stays invalid when nothing is left to come; the schedule still gets its entry.
        next.insert(s.id, earliest);
    }
    return next;
}

// Must run in the transaction that writes the mark, as its callers do, so that the answer still
// holds when the mark is written.
Outcome TScheduleBook::stillDue(const Due& due) const {
    const std::optional<Schedule> stored = find(due.schedule.id);
    if (!stored) return Outcome::ScheduleGone;
    // Compares the whole schedule as listed with the one stored, so the user never confirms values
    // other than those shown.
    if (!(*stored == due.schedule) || stored->paused) return Outcome::ScheduleChanged;
    // Equal dates mean an item on its own day. Here only the rule is asked whether it still gives
    // that day; whether it was already confirmed or skipped is left to mark.
    if (due.date == due.due) {
        const bool given = due.due >= listedFrom(*stored) && !occurrences(stored->rule, due.due, due.due).isEmpty();
        return given ? Outcome::Done : Outcome::ScheduleChanged;
    }
    // A postponed date is due on the date it was last postponed to, and on no other.
    QSqlQuery query = ExecuteStatement(data_->Connect_Data,
                                       QStringLiteral("SELECT state, moved_to FROM schedule_mark WHERE schedule_id = ? AND due = ?"),
                                       {due.schedule.id, dateText(due.due)});
    if (!query.next()) return Outcome::ScheduleChanged;
    // Example: 04-05 was listed on 05-25. If it has since been postponed to 06-01, or confirmed,
    // the state or the date no longer fits and the listed item counts as settled.
    return query.value(0).toString() == QLatin1String("postponed") && dateOf(query.value(1)) == due.date
               ? Outcome::Done
               : Outcome::AlreadySettled;
}

// A recordId of 0 and an invalid movedTo are stored as null, so settling a postponed date also
// clears its moved_to.
bool TScheduleBook::mark(const Due& due, const QString& state, qint64 recordId, QDate movedTo) const {
    // A postponed date may be settled or postponed again; a settled one never changes.
    QSqlQuery query = ExecuteStatement(data_->Connect_Data,
                              QStringLiteral("INSERT INTO schedule_mark (schedule_id, due, state, record_id, moved_to) "
                                             "VALUES (?, ?, ?, ?, ?) ON CONFLICT (schedule_id, due) DO UPDATE SET "
                                             "state = excluded.state, record_id = excluded.record_id, "
                                             "moved_to = excluded.moved_to WHERE state = 'postponed'"),
                              {due.schedule.id, dateText(due.due), state, recordId ? QVariant(recordId) : QVariant(), dateValue(movedTo)});
    // A new mark and a changed postponed one both count as 1 row. A confirmed or skipped one fails
    // the WHERE, changes 0 rows and gives false.
    return query.numRowsAffected() == 1;
}

namespace {

// Raised inside the posting transaction when the date is no longer to be posted: undoes the post.
struct NotPosted {
    Outcome outcome;
};

}  // namespace

Outcome TScheduleBook::confirm(const Due& due, std::optional<double> amount) const {
    const Schedule& s = due.schedule;
    // The schedule's own amount wins; the one passed in is used only when the schedule leaves it
    // open.
    const std::optional<double> posted = s.amount ? s.amount : amount;
    if (!posted) throw EConvertError(QCoreApplication::translate("Schedules", "数据信息不全：请填写金额"));
    if (!IsStorableAmount(*posted)) throw EConvertError(AmountOutOfRangeText(FloatToStr(*posted)));
    // Posted under due.date, so a postponed item enters the ledger on its new day and not on the
    // rule's.
    QVariantHash record{{QStringLiteral("riqi"), dateText(due.date)},
                        {QStringLiteral("renyuan"), s.person},
                        {QStringLiteral("xiangmu"), s.item},
                        {QStringLiteral("jine"), *posted}};
    if (!s.note.isEmpty()) record.insert(QStringLiteral("beizhu"), s.note);
    if (s.ledger == Ledger::Bank) record.insert(QStringLiteral("kahao"), s.card);
    try {
        // The record is appended first because the mark needs its id. The checks therefore come
        // after the write, and a refusal has to throw rather than return, so that the record is
        // undone with it.
        ledgerTable(s.ledger)->AppendRecords({record}, [&](const QList<qint64>& ids) {
            StepReached("schedule record posted");
            if (const Outcome outcome = stillDue(due); outcome != Outcome::Done) throw NotPosted{outcome};
            if (!mark(due, QStringLiteral("confirmed"), ids.value(0), {})) throw NotPosted{Outcome::AlreadySettled};
        });
    } catch (const NotPosted& refused) {
        return refused.outcome;
    }
    return Outcome::Done;
}

Outcome TScheduleBook::skip(const Due& due) const {
    TTransaction transaction(data_->Connect_Data);
    // Unlike confirm, this can simply return: nothing has been written when stillDue refuses, and
    // a refused mark changes no row.
    if (const Outcome outcome = stillDue(due); outcome != Outcome::Done) return outcome;
    if (!mark(due, QStringLiteral("skipped"), 0, {})) return Outcome::AlreadySettled;
    transaction.commit();
    return Outcome::Done;
}

Outcome TScheduleBook::postpone(const Due& due, QDate to, QDate today) const {
    // A day up to today would be listed again at once. Items from due lie on or before today, so a
    // later day also differs from the rule's own date, which is how stillDue recognises a
    // postponed item.
    if (!to.isValid() || to <= today)
        throw EConvertError(QCoreApplication::translate("Schedules", "推迟到的日期须在今天之后"));
    TTransaction transaction(data_->Connect_Data);
    if (const Outcome outcome = stillDue(due); outcome != Outcome::Done) return outcome;
    // The key stays the rule's own date, so postponing again overwrites the same mark instead of
    // adding one.
    if (!mark(due, QStringLiteral("postponed"), 0, to)) return Outcome::AlreadySettled;
    transaction.commit();
    return Outcome::Done;
}

// Opens no transaction of its own: the two deletes stand or fall together only within one the
// caller has open.
void TScheduleBook::emptyAll(TConnection* connection) {
    ExecuteStatement(connection, QStringLiteral("DELETE FROM schedule_mark"));
    ExecuteStatement(connection, QStringLiteral("DELETE FROM schedule"));
}

}  // namespace Schedules
