// Recurring entries: the dates a rule gives, the list of due dates, and confirming, skipping
// and postponing them, each date settled once whatever is repeated.
#include <QtTest>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "data/schedules/schedules.h"
#include "data/ledger/schema.h"
#include "support/testdatabase.h"

using namespace Schedules;

// Lets a Rule travel through a test data column: datesOfARule_data() adds it and datesOfARule()
// fetches it. The macro has to stand outside every namespace, so it comes before the anonymous
// one.
Q_DECLARE_METATYPE(Schedules::Rule)

namespace {

// Text that is not an ISO date gives an invalid QDate, not an error. The rule helpers below use
// that same value for "no end", so a mistyped end date would quietly make an open-ended rule.
QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

// Fills Rule by position: unit, step, day, month, start, end. The helper takes day before step
// while Rule wants step first; both are int, so swapping them would still compile. The month slot
// is a filler 1 here.
Rule monthly(int day, const char* start, int step = 1, const char* end = nullptr) {
    return {Every::Month, step, day, 1, d(start), end ? d(end) : QDate()};
}
// Takes month before day, as a date is read, and hands them to Rule as day, then month. The end
// stays open; a test that needs one sets rule.end afterwards.
Rule yearly(int month, int day, const char* start, int step = 1) { return {Every::Year, step, day, month, d(start), {}}; }
// The weekday goes into the slot that holds the day of the month in the other rules: 1 is Monday,
// 5 Friday, 7 Sunday.
Rule weekly(int weekday, const char* start, int step = 1, const char* end = nullptr) {
    return {Every::Week, step, weekday, 1, d(start), end ? d(end) : QDate()};
}

// Keeps order and duplicates, so comparing the result also catches a date that is given twice or
// out of turn.
QStringList texts(const QList<QDate>& dates) {
    QStringList list;
    for (const QDate& date : dates) list << date.toString(Qt::ISODate);
    return list;
}

// An unsaved schedule, due on each month's last day from January 2026. Passing std::nullopt makes
// it one that asks for the amount at each confirmation. The quotes in the note check that such
// text survives both saving and posting.
Schedule rent(std::optional<double> amount = 2500) {
    Schedule s;
    s.ledger = Ledger::Payout;
    s.person = QStringLiteral("张三");
    s.item = QStringLiteral("房租");
    s.amount = amount;
    s.note = QStringLiteral("朝阳路 \"8\" 号");
    s.rule = monthly(31, "2026-01-01");
    return s;
}

// The order of the members matters: the data module is opened from db and the book works on the
// data module. They are built in this order and destroyed in reverse, so the book goes before the
// database it uses.
struct Fixture {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    TScheduleBook book{dm};

    // The table name is pasted into the statement because SQL cannot bind an identifier; pass
    // table names written in the test only.
    int count(const char* table) const {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Lists the day each entry is now asked for, not the day the rule gave. The two differ after a
    // postponement: an entry due on 2026-02-28 and moved to 2026-03-10 shows here as 2026-03-10.
    QStringList dueDates(const char* today) const {
        QStringList list;
        for (const Due& due : book.due(d(today))) list << due.date.toString(Qt::ISODate);
        return list;
    }
};

}  // namespace

// Each test that needs a database builds its own, so no test depends on what another one stored or
// on the order they run in.
class TestSchedules : public QObject {
    Q_OBJECT

private slots:
    void datesOfARule_data() {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char* name, Rule rule, const char* from, const char* to, QStringList expected) {
            QTest::newRow(name) << rule << d(from) << d(to) << expected;
        };
        // March returns to the 31st after February's 28th: the clamping starts from the rule's day
        // each month, not from the previous date.
        row("day 31 falls on each month's last day", monthly(31, "2026-01-01"), "2026-01-01", "2026-05-31",
            {"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31"});
        row("day 30 in a leap February", monthly(30, "2028-01-15"), "2028-01-01", "2028-03-31",
            {"2028-01-30", "2028-02-29", "2028-03-30"});
        // 10 March lies before the start on 15 March, so the first date is 10 April, although the
        // range begins in January.
        row("a day before the start waits for the next month", monthly(10, "2026-03-15"), "2026-01-01", "2026-05-31",
            {"2026-04-10", "2026-05-10"});
        // The months are counted from November 2025, not from the range's first month: November
        // plus 3 is February, then May, August and November.
        row("every 3 months from the start's month", monthly(15, "2025-11-01", 3), "2026-01-01", "2026-12-31",
            {"2026-02-15", "2026-05-15", "2026-08-15", "2026-11-15"});
        row("every 3 months across a year end, short months clamped", monthly(31, "2026-08-31", 3), "2026-01-01", "2027-06-30",
            {"2026-08-31", "2026-11-30", "2027-02-28", "2027-05-31"});
        row("the end date is the last one", monthly(1, "2026-01-01", 1, "2026-03-01"), "2025-01-01", "2027-01-01",
            {"2026-01-01", "2026-02-01", "2026-03-01"});
        row("an end before the range gives nothing", monthly(1, "2020-01-01", 1, "2020-06-30"), "2021-01-01", "2021-12-31", {});
        row("29 February every year", yearly(2, 29, "2027-01-01"), "2027-01-01", "2029-12-31",
            {"2027-02-28", "2028-02-29", "2029-02-28"});
        // 5 March 2026 is before the start on 1 June 2026, so the first date falls in 2027.
        row("a yearly date already passed in the start's year", yearly(3, 5, "2026-06-01"), "2026-01-01", "2028-12-31",
            {"2027-03-05", "2028-03-05"});
        row("every second year", yearly(9, 1, "2026-01-01", 2), "2026-01-01", "2031-12-31",
            {"2026-09-01", "2028-09-01", "2030-09-01"});
        row("Fridays across a year end", weekly(5, "2026-12-20"), "2026-12-01", "2027-01-10",
            {"2026-12-25", "2027-01-01", "2027-01-08"});
        // The start, 2026-12-01, is a Tuesday. The expected dates go in steps of two weeks from
        // the first Monday after it, 2026-12-07: then 12-21, 01-04 and 01-18.
        row("every second Monday counts from the start's week", weekly(1, "2026-12-01", 2), "2026-12-20", "2027-01-31",
            {"2026-12-21", "2027-01-04", "2027-01-18"});
        // The Wednesdays are 7, 14 and 21 January; the end on the 20th cuts off the third.
        row("a weekly end date inside a week", weekly(3, "2026-01-01", 1, "2026-01-20"), "2026-01-01", "2026-12-31",
            {"2026-01-07", "2026-01-14"});
        // January 1990 to January 2026 is 432 months. The next multiples of 7 are 434 and 441,
        // which land on March and October 2026.
        row("a range far from the start", monthly(5, "1990-01-01", 7), "2026-01-01", "2026-12-31",
            {"2026-03-05", "2026-10-05"});
    }
    // Checks each rule two ways: as a list within a range, and by stepping from each expected date
    // to the next. nextOccurrence() takes no range, so the last expected date is not stepped from;
    // an empty or one-date list skips the loop.
    void datesOfARule() {
        QFETCH(Rule, rule);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(occurrences(rule, from, to)), expected);
        // The next date after each one is the one that follows it.
        for (qsizetype i = 0; i + 1 < expected.size(); ++i)
            QCOMPARE(nextOccurrence(rule, d(qPrintable(expected[i]))).toString(Qt::ISODate), expected[i + 1]);
    }

    // A step of 1 drops the number from the text, and a larger step puts it in. Weekday 7 has to
    // read as Sunday.
    void rulesInWords() {
        QCOMPARE(describe(monthly(15, "2026-01-01")), QString("每月 15 日"));
        QCOMPARE(describe(monthly(31, "2026-01-01", 3)), QString("每 3 个月 31 日"));
        QCOMPARE(describe(yearly(2, 29, "2026-01-01")), QString("每年 2 月 29 日"));
        QCOMPARE(describe(weekly(7, "2026-01-01", 2)), QString("每 2 周星期日"));
    }

    // The fault number selects a case of the switch in the test that follows, so a new row needs a
    // case with the same number.
    void savingChecksTheScheduleAsTheEditorsCheckARecord_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no person") << 0 << "数据信息不全：请填写人员";
        // The name has eleven characters, one more than the limit.
        QTest::newRow("person too long") << 1 << "人员“一二三四五六七八九十甲”超过 10 个字";
        QTest::newRow("bank without card") << 2 << "数据信息不全：请填写卡号";
        QTest::newRow("amount out of range") << 3 << AmountOutOfRangeText("1E15");
        QTest::newRow("end before start") << 4 << "结束日期早于开始日期";
        QTest::newRow("weekday 8") << 5 << "日期须在 1 到 7 之间";
        // The limit named is 29, not 28: 29 February is a valid yearly date and is moved to the
        // 28th in common years.
        QTest::newRow("30 February") << 6 << "日期须在 1 到 29 之间";
    }
    void savingChecksTheScheduleAsTheEditorsCheckARecord() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        Fixture f;
        Schedule s = rent();
        switch (fault) {
            case 0: s.person.clear(); break;
            case 1: s.person = QStringLiteral("一二三四五六七八九十甲"); break;
            // rent() sets no card, so changing the ledger to Bank is enough to make the schedule
            // incomplete.
            case 2: s.ledger = Ledger::Bank; break;
            case 3: s.amount = 1e15; break;
            case 4: s.rule.end = d("2025-12-31"); break;
            case 5: s.rule = weekly(8, "2026-01-01"); break;
            case 6: s.rule = yearly(2, 30, "2026-01-01"); break;
        }
        try {
            f.book.save(s);
            QFAIL("saved");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), message);
        }
        // A refused schedule must leave no row behind, besides giving the right message.
        QCOMPARE(f.count("schedule"), 0);
    }

    // save() writes the new id back into the schedule it is given. That id makes the second save()
    // change the stored row, so all() still has one entry. A missing amount must read back as
    // missing, not as zero.
    void storedAsGivenAndChangedInPlace() {
        Fixture f;
        Schedule s = rent(std::nullopt);
        s.ledger = Ledger::Bank;
        s.card = QStringLiteral("6222-0001");
        s.rule = yearly(2, 29, "2026-01-01", 2);
        s.rule.end = d("2040-12-31");
        f.book.save(s);
        QVERIFY(s.id > 0);
        std::optional<Schedule> read = f.book.find(s.id);
        QVERIFY(read);
        QCOMPARE(read->card, s.card);
        QCOMPARE(read->note, s.note);
        QVERIFY(!read->amount);
        QVERIFY(read->rule == s.rule);
        s.amount = 99.9;
        s.item = QStringLiteral("存入");
        f.book.save(s);
        QCOMPARE(f.book.all().size(), 1);
        QCOMPARE(*f.book.find(s.id)->amount, 99.9);
        QCOMPARE(f.book.find(s.id)->item, QString("存入"));
    }

    // Away from 2026-01 to 2026-06: every month-end since the start is listed, once each;
    // another look lists the same, and nothing is posted by looking.
    void missedDatesOverALongAbsenceListedOnce() {
        Fixture f;
        Schedule s = rent();
        f.book.save(s);
        Schedule weekly = rent();
        weekly.item = QStringLiteral("菜金");
        // The leading :: is needed because the local variable weekly hides the helper function of
        // the same name.
        weekly.rule = ::weekly(1, "2026-06-01");
        f.book.save(weekly);
        // The month-end of June is after 2026-06-20 and so is absent; the weekly schedule adds the
        // Mondays 1, 8 and 15 June.
        const QStringList expected{"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31",
                                   "2026-06-01", "2026-06-08", "2026-06-15"};
        QCOMPARE(f.dueDates("2026-06-20"), expected);
        QCOMPARE(f.dueDates("2026-06-20"), expected);
        QCOMPARE(f.count("payout"), 0);
        // Ten years away: each of 120 month-ends once.
        const QList<Due> decade = f.book.due(d("2035-12-31"));
        // The key is the schedule with the date its rule gave. A set drops repeats, so equal sizes
        // mean that no date of a schedule is listed twice.
        QSet<QPair<qint64, QDate>> keys;
        for (const Due& due : decade) keys.insert({due.schedule.id, due.due});
        QCOMPARE(keys.size(), decade.size());
    }

    void confirmPostsTheRecordAndSettlesTheDate() {
        Fixture f;
        Schedule s = rent();
        f.book.save(s);
        const QList<Due> due = f.book.due(d("2026-02-10"));
        QCOMPARE(due.size(), 1);
        QCOMPARE(f.book.confirm(due[0]), Outcome::Done);
        QCOMPARE(f.count("payout"), 1);
        QCOMPARE(f.db.scalar("SELECT riqi || '|' || renyuan || '|' || xiangmu || '|' || jine || '|' || beizhu FROM payout").toString(),
                 QString("2026-01-31|张三|房租|2500.0|朝阳路 \"8\" 号"));
        // The mark keeps the Id of the record it posted, which ties the settled date to its
        // payout.
        QCOMPARE(f.db.scalar("SELECT record_id FROM schedule_mark WHERE state = 'confirmed'").toLongLong(),
                 f.db.scalar("SELECT Id FROM payout").toLongLong());
        // The ledger's own dataset shows it at once, as after a batch.
        QCOMPARE(f.dm->Tbl_Payout->RecordCount(), 1);
        QVERIFY(f.dueDates("2026-02-10").isEmpty());
        QCOMPARE(f.dueDates("2026-03-01"), QStringList{"2026-02-28"});
    }

    // A double click, a second window or another copy of the program confirming the same
    // date: the first posts, every later one posts nothing.
    void aRepeatedConfirmPostsOnce() {
        Fixture f;
        Schedule s = rent();
        f.book.save(s);
        // The same Due is reused for every call below, so it is out of date after the first. The
        // refusals must therefore come from the mark in the database, not from anything in the
        // Due.
        const Due due = f.book.due(d("2026-02-10")).value(0);
        QCOMPARE(f.book.confirm(due), Outcome::Done);
        QCOMPARE(f.book.confirm(due), Outcome::AlreadySettled);
        QCOMPARE(f.book.skip(due), Outcome::AlreadySettled);
        // The new date is later than today and would be accepted for an open entry, so only the
        // settled mark can explain this answer.
        QCOMPARE(f.book.postpone(due, d("2026-03-01"), d("2026-02-10")), Outcome::AlreadySettled);

        // A second data module on the same file, with a book of its own, plays the other copy of
        // the program.
        TdataFm other(f.db.path(), {});
        other.DataModuleCreate();
        QCOMPARE(TScheduleBook(&other).confirm(due), Outcome::AlreadySettled);
        QCOMPARE(f.count("payout"), 1);
        QCOMPARE(f.dm->Tbl_Payout->RecordCount(), 1);
        QCOMPARE(f.count("schedule_mark"), 1);
    }

    // A record the ledger refuses leaves the date due: post and mark stand or fall together.
    void aRefusedRecordLeavesTheDateDue() {
        Fixture f;
        Schedule s = rent();
        f.book.save(s);
        // In SQLite, ABORT undoes only the failing statement and keeps earlier changes of the
        // transaction. A mark written before the payout would remain unless confirm() rolled it
        // back, which the count of marks checks.
        f.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON payout BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const Due due = f.book.due(d("2026-02-10")).value(0);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.book.confirm(due));
        QCOMPARE(f.count("schedule_mark"), 0);
        QCOMPARE(f.dueDates("2026-02-10"), QStringList{"2026-01-31"});
        f.db.exec("DROP TRIGGER refuse");
        QCOMPARE(f.book.confirm(due), Outcome::Done);
        QCOMPARE(f.count("payout"), 1);
    }

    void askEachTimeTakesTheAmountGiven() {
        Fixture f;
        Schedule power = rent(std::nullopt);
        power.item = QStringLiteral("电费");
        power.rule = monthly(20, "2026-01-01");
        f.book.save(power);
        Schedule fixed = rent(1000);
        f.book.save(fixed);
        const QList<Due> due = f.book.due(d("2026-01-31"));
        QCOMPARE(due.size(), 2);
        // due[0] is the electricity of 20 January, which has no amount of its own. Confirming it
        // with none, or with one out of range, throws and posts nothing, and the date can still be
        // confirmed afterwards.
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.book.confirm(due[0]));
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.book.confirm(due[0], 1e15));
        QCOMPARE(f.count("payout"), 0);
        QCOMPARE(f.book.confirm(due[0], 318.45), Outcome::Done);
        // A fixed amount is the schedule's, whatever is passed.
        QCOMPARE(f.book.confirm(due[1], 5), Outcome::Done);
        // The inner query orders the rows before they are joined. The second amount is the
        // schedule's 1000, not the 5 that was passed.
        QCOMPARE(f.db.scalar("SELECT group_concat(jine, ',') FROM (SELECT jine FROM payout ORDER BY Id)").toString(),
                 QString("318.45,1000.0"));
    }

    void skipAndPostpone() {
        Fixture f;
        Schedule s = rent();
        f.book.save(s);
        QList<Due> due = f.book.due(d("2026-03-05"));
        QCOMPARE(due.size(), 2);
        QCOMPARE(f.book.skip(due[0]), Outcome::Done);
        // The new date must be later than today; today itself is refused, and the entry stays open
        // for the next call.
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.book.postpone(due[1], d("2026-03-05"), d("2026-03-05")));
        QCOMPARE(f.book.postpone(due[1], d("2026-03-10"), d("2026-03-05")), Outcome::Done);
        QVERIFY(f.dueDates("2026-03-09").isEmpty());
        // Back on its new date, and posted on it, under the date it was due.
        due = f.book.due(d("2026-03-10"));
        QCOMPARE(due.size(), 1);
        QCOMPARE(due[0].due, d("2026-02-28"));
        QCOMPARE(due[0].date, d("2026-03-10"));
        // A postponed entry can be postponed again. The record is later dated 2026-03-12, the last
        // date chosen, not 2026-02-28.
        QCOMPARE(f.book.postpone(due[0], d("2026-03-12"), d("2026-03-10")), Outcome::Done);
        due = f.book.due(d("2026-03-12"));
        QCOMPARE(f.book.confirm(due.value(0)), Outcome::Done);
        QCOMPARE(f.db.scalar("SELECT riqi FROM payout").toString(), QString("2026-03-12"));
        QVERIFY(f.dueDates("2026-03-20").isEmpty());
        QCOMPARE(f.count("payout"), 1);
    }

    // Paused, nothing is listed; going on again, what fell in the pause is not asked for.
    // Neither pausing nor deleting touches the records the schedule made.
    void pauseAndDeleteKeepTheRecordsMade() {
        Fixture f;
        Schedule s = rent();
        f.book.save(s);
        f.book.confirm(f.book.due(d("2026-02-01")).value(0));
        f.book.setPaused(s.id, true, d("2026-02-01"));
        QVERIFY(f.book.due(d("2026-06-30")).isEmpty());
        f.book.setPaused(s.id, false, d("2026-06-15"));
        // Resuming on 15 June drops the month-ends from February to May; asking starts again with
        // 30 June.
        QCOMPARE(f.dueDates("2026-07-31"), (QStringList{"2026-06-30", "2026-07-31"}));
        f.book.remove(s.id);
        QVERIFY(f.book.all().isEmpty());
        // Removing a schedule takes its marks with it, while the payout it posted stays.
        QCOMPARE(f.count("schedule_mark"), 0);
        QCOMPARE(f.count("payout"), 1);
    }

    // A file of the release before opens with empty recurring entries, its records kept.
    void aVersionFourFileIsUpgraded() {
        // Fixture is not used here because it opens the data module at once; the file has to be
        // taken back to version 4 before that.
        TestDatabase db;
        db.addPayout("2026-01-31", "张三", "房租", 2500);
        // As version 4 left it: without the recurring entries, the trash (version 6) and the
        // note suggestions (version 7).
        for (const char* table : {"trash", "schedule_mark", "schedule"})
            db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
        for (const QString& statement : RemovalStatements(SuggestionStatements())) db.exec(statement);
        db.exec("PRAGMA user_version = 4");
        // Opening the data module performs the upgrade, so the tables must be dropped and the
        // version set before this call.
        TdataFm* dm = db.openDataModule();
        QCOMPARE(db.scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
        TScheduleBook book(dm);
        Schedule s = rent();
        book.save(s);
        // The payout added at the start has the same date, person, item and amount as this entry,
        // yet the entry is still due: only a mark settles a date, not a matching record.
        QCOMPARE(book.due(d("2026-02-01")).size(), 1);
        QCOMPARE(db.scalar("SELECT count(*) FROM payout").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
