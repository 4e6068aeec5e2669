/*
 * Checks budgets from single changes up to yearly summaries, overrun messages and the database
 * file that carries them. The rules for which budget holds in a month and how a line is coloured
 * are called directly on plain values, without a database. The rest writes payouts through a test
 * database and budgets through a budget book, then reads the result back through the book or by
 * SQL. Sums are also compared with a separate pass over the payout rows, made on a connection of
 * its own.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <random>

#include "data/budget/budgets.h"
#include "data/engine/errors.h"
#include "data/engine/numbers.h"
#include "data/files/databasefiles.h"
#include "data/ledger/exactsum.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/schema.h"
#include "support/testdatabase.h"

using namespace Budgets;

namespace {

QDate m(const char* text) {
    return monthFromText(QString::fromLatin1(text));
}
QDate d(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Members are initialised in the order declared: the data module needs the test database, and the
// book needs the module's connection. Reordering them would use a member before it exists.
struct Fixture {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    TBudgetBook book{dm->Connect_Data};
};

// The oracle: one plain pass over the month's payouts of an item ('' for every item).
double plainSum(const TestDatabase& db, QDate month, const QString& item) {
    // Added up row by row from the payout table itself, so the figure does not come from the
    // budget book it is compared with.
    TExactSum sum;
    const QString path = db.path();
    // A named connection, apart from the data module's. The name is freed again at the end, since
    // one test calls this many times in a row.
    QSqlDatabase handle = QSqlDatabase::addDatabase("QSQLITE", "oracle");
    {
        handle.setDatabaseName(path);
        handle.open();
        QSqlQuery query(handle);
        // The first seven characters of an ISO date are its year and month: 2026-03-15 gives
        // 2026-03. The item fills two placeholders, one to switch the filter off when empty and
        // one to match by.
        query.prepare(
            "SELECT jine FROM payout WHERE substr(riqi, 1, 7) = ? AND (? = '' OR xiangmu = ?)");
        query.addBindValue(monthText(month));
        query.addBindValue(item);
        query.addBindValue(item);
        query.exec();
        while (query.next())
            if (!query.value(0).isNull()) sum.add(query.value(0).toDouble());
        handle.close();
    }
    // The query went with the block above and the last handle goes here. Qt complains of a
    // connection still in use if it is removed while either is alive.
    handle = QSqlDatabase();
    QSqlDatabase::removeDatabase("oracle");
    return sum.value();
}

}  // namespace

// Qt Test runs the private slots as tests. A slot with a partner ending in _data runs once per row
// of that table.
class TstBudgets : public QObject {
    Q_OBJECT

private slots:
    // A change holds from its month on until the next change of the same item; an end stops it.
    void budgetOverMonths_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("expected");  // "" for no budget
        QTest::newRow("before the first change") << "2025-12"
                                                 << "";
        QTest::newRow("the month it starts") << "2026-01"
                                             << "2000";
        QTest::newRow("held into later months") << "2026-02"
                                                << "2000";
        QTest::newRow("across a year's end") << "2026-12"
                                             << "2000";
        QTest::newRow("the month it changes") << "2027-01"
                                              << "2500";
        QTest::newRow("held after the change") << "2027-03"
                                               << "2500";
        QTest::newRow("the month it ends") << "2027-04"
                                           << "";
        QTest::newRow("after its end") << "2028-01"
                                       << "";
        QTest::newRow("set again") << "2028-06"
                                   << "0.07";
        QTest::newRow("held ever after") << "2100-12"
                                         << "0.07";
    }
    void budgetOverMonths() {
        QFETCH(QString, month);
        QFETCH(QString, expected);
        // Given out of order, with another item's change between them.
        const QList<Change> changes{{"餐饮", m("2027-04"), std::nullopt},
                                    {"交通", m("2026-06"), 300.0},
                                    {"餐饮", m("2026-01"), 2000.0},
                                    {"餐饮", m("2028-06"), 0.07},
                                    {"餐饮", m("2027-01"), 2500.0}};
        // For 2027-03 the latest 餐饮 change not after it is 2027-01, so 2500 holds. From 2027-04
        // the latest is the end, which gives nullopt until 2028-06 sets 0.07.
        const auto budget = budgetIn(changes, "餐饮", monthFromText(month));
        // No budget becomes a null QString, which compares equal to the "" in the table. A budget
        // of zero would read "0" and not match.
        QCOMPARE(budget ? FloatToStr(*budget) : QString(), expected);
    }

    // Stored and read back, a change of the same month replaces the one before.
    void setChangeAndEndAreStored() {
        Fixture f;
        // A day inside the month is accepted and stored as the month: 15 January comes back below
        // as 2026-01.
        f.book.set("餐饮", d("2026-01-15"), 2000);
        f.book.set("餐饮", m("2026-03"), 1800);
        f.book.set("餐饮", m("2026-03"), 1900);
        f.book.end("餐饮", m("2026-05"));
        f.book.set(MonthTotal, m("2026-01"), 5000);
        // The list is compared in order: the month's own budget first, then the item's changes by
        // month. The 1800 is gone because 1900 was set for the same month, while the end is kept
        // as a change without an amount.
        QCOMPARE(f.book.changes(), (QList<Change>{{"", m("2026-01"), 5000.0},
                                                  {"餐饮", m("2026-01"), 2000.0},
                                                  {"餐饮", m("2026-03"), 1900.0},
                                                  {"餐饮", m("2026-05"), std::nullopt}}));
        QCOMPARE(f.book.budgetsIn(m("2026-04")),
                 (QMap<QString, double>{{"", 5000}, {"餐饮", 1900}}));
        // An ended item is missing from the map, not present with 0.
        QCOMPARE(f.book.budgetsIn(m("2026-05")), (QMap<QString, double>{{"", 5000}}));
        // 与上月相同: the month's own changes go, the month before's budgets hold again.
        f.book.sameAsMonthBefore(m("2026-03"));
        // With March's 1900 removed, January's 2000 reaches March again.
        QCOMPARE(f.book.budgetsIn(m("2026-03")).value("餐饮"), 2000.0);
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.book.set("餐饮", m("2026-01"), -1));
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.book.set("餐饮", m("2026-01"), 1e15));
        // Three of the four changes listed above remain, as March's own was removed.
        QCOMPARE(f.book.changes().size(), 3);
    }

    // The pace: spent / days elapsed × days in the month; amber when that passes the budget,
    // red once the budget is passed.
    void paceRule_data() {
        QTest::addColumn<QString>("today");
        QTest::addColumn<double>("spent");
        QTest::addColumn<double>("forecast");
        QTest::addColumn<int>("state");
        const int under = int(State::Under), near = int(State::Near), over = int(State::Over);
        // Budget 3100 for March 2026 (31 days).
        QTest::newRow("first day, on pace") << "2026-03-01" << 100.0 << 3100.0 << under;
        // On day 1 the forecast is spent × 31: 100.01 gives 3100.31, just past 3100. The row
        // before gives exactly 3100 and stays under, so reaching the budget is not passing it.
        QTest::newRow("first day, over pace") << "2026-03-01" << 100.01 << 3100.31 << near;
        QTest::newRow("first day, over") << "2026-03-01" << 3100.01 << 96100.31 << over;
        // 1600 / 15 × 31 = 3306.666…, expected rounded to cents.
        QTest::newRow("mid month, over pace") << "2026-03-15" << 1600.0 << 3306.67 << near;
        QTest::newRow("last day, no pace left") << "2026-03-31" << 3100.0 << 3100.0 << under;
        QTest::newRow("last day, over") << "2026-03-31" << 3100.07 << 3100.07 << over;
        QTest::newRow("month over: what was spent") << "2026-04-01" << 3000.0 << 3000.0 << under;
        // No day has elapsed, so there is no pace to divide by and the forecast is what was
        // already spent.
        QTest::newRow("month not begun") << "2026-02-28" << 200.0 << 200.0 << under;
    }
    void paceRule() {
        QFETCH(QString, today);
        QFETCH(double, spent);
        QFETCH(double, forecast);
        QFETCH(int, state);
        const Line line =
            lineOf("餐饮", 3100, spent, m("2026-03"), QDate::fromString(today, Qt::ISODate));
        // QCOMPARE allows doubles only a tiny relative difference, so an unrounded 3306.666… would
        // not pass for 3306.67.
        QCOMPARE(line.forecast, forecast);
        QCOMPARE(int(line.state), state);
        QCOMPARE(line.remaining, ExactDifference(3100, spent));
    }

    // The month's lines: each budgeted item, then the month's total (its own budget against
    // every payout, or the items' budgets against what they spent).
    void monthStatus() {
        Fixture f;
        f.db.addPayout("2026-03-02", "张三", "餐饮", 0.1);
        f.db.addPayout("2026-03-03", "张三", "餐饮", 0.2);
        f.db.addPayout("2026-03-03", "李四", "餐饮", 1999.8);
        f.db.addPayout("2026-03-04", "张三", "交通", 50);
        f.db.addPayout("2026-03-05", "张三", "房租", 2500);
        // Outside March, so it must not count there; it is looked for in April's line at the end.
        f.db.addPayout("2026-04-01", "张三", "餐饮", 99);
        f.book.set("餐饮", m("2026-01"), 2000);
        f.book.set("交通", m("2026-03"), 40);
        MonthStatus status = f.book.status(m("2026-03"), d("2026-03-10"));
        QCOMPARE(status.items.size(), 2);
        // 交通 comes first although its budget was set second, so the lines do not follow the order
        // of setting.
        QCOMPARE(status.items[0].item, QString("交通"));
        QCOMPARE(int(status.items[0].state), int(State::Over));
        QCOMPARE(status.items[1].spent, 2000.1);
        // Overspending leaves a negative remainder: 2000 − 2000.1.
        QCOMPARE(status.items[1].remaining, -0.1);
        QVERIFY(status.total);
        // Without a budget of its own the month takes the items' budgets, 2000 + 40, and their
        // spending, 2000.1 + 50.
        QCOMPARE(status.total->budget, 2040.0);
        QCOMPARE(status.total->spent, 2050.1);  // 房租 has no budget and no share in it
        f.book.set(MonthTotal, m("2026-03"), 5000);
        // On the last day the forecast equals the 4550.1 spent, so the total is under 5000. On 10
        // March the same spending would forecast 14105.31 and turn it amber.
        status = f.book.status(m("2026-03"), d("2026-03-31"));
        QCOMPARE(status.total->budget, 5000.0);
        QCOMPARE(status.total->spent, 4550.1);
        QCOMPARE(int(status.total->state), int(State::Under));
        // A month with no budget has no lines.
        const MonthStatus before = f.book.status(m("2025-12"), d("2026-03-10"));
        QVERIFY(before.items.isEmpty() && !before.total);
        const QList<MonthStatus> year = f.book.year(2026, d("2026-03-10"));
        QCOMPARE(year.size(), 12);
        // Index 0 is January. 交通 only has a budget from March, so February has one line, while
        // April (index 3) has both, with 餐饮 second.
        QVERIFY(year[1].total && year[1].items.size() == 1);
        QCOMPARE(year[0].items.size(), 1);
        QCOMPARE(year[3].items[1].spent, 99.0);
    }

    // Spent equals a plain pass over the records exactly, with six-figure sums, amounts such as
    // 0.07 and amounts the kept totals cannot hold (more than four decimals).
    void spentEqualsPlainPass_data() {
        QTest::addColumn<bool>("oddAmounts");
        QTest::newRow("cents") << false;
        QTest::newRow("with amounts of many decimals") << true;
    }
    void spentEqualsPlainPass() {
        QFETCH(bool, oddAmounts);
        Fixture f;
        const QStringList items{"餐饮", "交通", "房租"};
        // A fixed seed, so a failure comes back with the same rows on the next run.
        std::mt19937 random(7);
        const QList<double> cents{0.07, 0.1, 0.2, 123456.78, 99999.99, 250000.01, 0.01};
        QStringList rows;
        QVariantList values;
        for (int i = 0; i < 600; ++i) {
            // A listed amount plus 0 to 999.99, in cents.
            double amount = cents[random() % cents.size()] + double(random() % 100000) / 100;
            // Rows 0, 50, … 550: twelve of the 600.
            if (oddAmounts && i % 50 == 0) amount = 0.123456789;
            // Months 1 to 3 and days 1 to 28, so the date is valid in February too. Both are
            // padded to two digits, as the month is compared as text.
            const QString date = QStringLiteral("2026-%1-%2")
                                     .arg(1 + random() % 3, 2, 10, QLatin1Char('0'))
                                     .arg(1 + random() % 28, 2, 10, QLatin1Char('0'));
            rows << "(?, ?, ?, ?)";
            values << date << (i % 2 ? "张三" : "李四") << items[random() % items.size()] << amount;
        }
        // One statement: the kept totals follow through their triggers as for any write.
        f.db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES " + rows.join(", "),
                  values);
        // With no budget for the month itself, its total adds up the budgeted items only. All
        // three need a budget for that to equal the pass over every payout below.
        for (const QString& item : items) f.book.set(item, m("2026-01"), 100000);
        for (const QList<MonthStatus> year = f.book.year(2026, d("2026-12-31"));
             const MonthStatus& month : year) {
            // No payouts are made after March, and the last check in the loop would fail on an
            // empty month.
            if (month.month > m("2026-03")) break;
            for (const Line& line : month.items)
                QCOMPARE(line.spent, plainSum(f.db, month.month, line.item));
            QCOMPARE(month.total->spent, plainSum(f.db, month.month, ""));
            // Keeps the comparisons from passing on sums of zero.
            QVERIFY(month.total->spent > 100000);
        }
    }

    // After payouts are written, one message per item now over its budget, and one for the
    // month's own budget.
    void overrunMessages() {
        Fixture f;
        f.book.set("餐饮", m("2026-01"), 2000);
        f.book.set("交通", m("2026-01"), 300);
        f.db.addPayout("2026-03-02", "张三", "餐饮", 2123.45);
        f.db.addPayout("2026-03-02", "张三", "交通", 100);
        f.db.addPayout("2026-02-02", "张三", "交通", 300.07);
        // 餐饮 is listed twice for March but must give one message. 交通 in March spent 100 of 300 and
        // gives none.
        const QList<QPair<QDate, QString>> written{{d("2026-03-02"), "餐饮"},
                                                   {d("2026-03-02"), "餐饮"},
                                                   {d("2026-03-02"), "交通"},
                                                   {d("2026-02-02"), "交通"}};
        // February comes first although it was written last, and is named by year and month; the
        // month of the given day is called 本月.
        QCOMPARE(f.book.overruns(written, d("2026-03-20")),
                 (QStringList{"交通 2026年02月已超出预算 0.07（预算 300）",
                              "餐饮 本月已超出预算 123.45（预算 2000）"}));
        f.book.set(MonthTotal, m("2026-03"), 2000);
        // March spent 2123.45 + 100 = 2223.45 against 2000. 餐饮 is still over its own budget but
        // was not among the records written, so it is not reported.
        QCOMPARE(f.book.overruns({{d("2026-03-02"), "交通"}}, d("2026-03-20")),
                 (QStringList{"本月支出合计已超出预算 223.45（预算 2000）"}));
        // The budgets hold in April too, but nothing was spent in it.
        QVERIFY(f.book.overruns({{d("2026-04-02"), "餐饮"}}, d("2026-03-20")).isEmpty());
    }

    // 按去年同月实际: each item's budget set to what it spent in that month a year before.
    void budgetsFromTheYearBefore() {
        Fixture f;
        f.db.addPayout("2025-03-02", "张三", "餐饮", 1234.5);
        f.db.addPayout("2025-03-22", "张三", "餐饮", 0.07);
        // In April, so 交通 spent nothing in March 2025. Its budget then stays at the 300 held since
        // January instead of dropping to 0.
        f.db.addPayout("2025-04-02", "张三", "交通", 10);
        f.book.set("交通", m("2026-01"), 300);
        f.book.fromYearBefore(m("2026-03"), {"餐饮", "交通"});
        QCOMPARE(f.book.budgetsIn(m("2026-03")),
                 (QMap<QString, double>{{"交通", 300}, {"餐饮", 1234.57}}));
    }

    // A file of version 12, the last without budgets, opens with none; backup and restore carry them.
    void upgradeAndBackupCarryBudgets() {
        TestDatabase db;
        db.addPayout("2026-03-02", "张三", "餐饮", 10);
        // Takes the budget parts out of a new database and marks it as version 12, which makes an
        // older file to upgrade.
        for (const QString& statement : RemovalStatements(BudgetStatements())) db.exec(statement);
        db.exec("PRAGMA user_version = 12");
        QCOMPARE(CheckDatabaseFile(db.path()), 12);
        {
            TdataFm* dm = db.openDataModule();
            // Opening the data module has upgraded the file, so a budget can be stored in it at
            // once.
            QCOMPARE(db.scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
            TBudgetBook(dm->Connect_Data).set("餐饮", m("2026-01"), 2000);
            // Closed before the backup, restore and compaction work on the file by its path.
            dm->closeconnect();
        }
        const QString backup = db.folder() + "/budgets.bak";
        DatabaseFiles::BackupDatabase(db.path(), backup);
        // Deleted after the backup, so the 2000 found below can only have come back through the
        // restore.
        db.exec("DELETE FROM budget");
        DatabaseFiles::RestoreDatabase(backup, db.path());
        QCOMPARE(db.scalar("SELECT jine FROM budget WHERE xiangmu = '餐饮' AND month = '2026-01'")
                     .toDouble(),
                 2000.0);
        DatabaseFiles::CompactDatabase(db.path());
        QCOMPARE(db.scalar("SELECT count(*) FROM budget").toInt(), 1);
    }
};

// Runs without a GUI application. The moc file is included because the class with Q_OBJECT is
// declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TstBudgets)
#include "tst_budgets.moc"
