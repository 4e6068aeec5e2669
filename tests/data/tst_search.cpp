// The search index against the ledgers: a table of queries on a small ledger, and after every
// kind of write the index finds exactly what a pass over every record finds, and the kept
// totals (findtotals.sql) hold what counting the ledgers gives.
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <array>
#include <random>

#include "data/files/databasefiles.h"
#include "data/ledger/frmdata.h"
#include "data/engine/table.h"
#include "data/trash/trash.h"
#include "data/ledger/schema.h"
#include "data/find/search.h"
#include "support/decimalsums.h"
#include "support/testdatabase.h"

namespace {

// Made-up records; each has a short name in the expectations: i1, p3, b2 …
void fillLedger(const TestDatabase& db) {
    // One statement a ledger: each write of its own would wait for the disk.
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) VALUES "
            "('2024-01-05', '张三', '工资', 8000.5, '一月 工资'), ('2024-02-05', '李四', '奖金', 1200, '年终奖'), "
            "('2023-12-20', '张三', '理财', 0.1, '利息 ABC')");
    // The ids follow the order of the VALUES lists, so the third payout row is p3 in the
    // expectations; a row put in between would shift the names after it. The note of p5 is bound
    // because it holds both kinds of quote, and p6 has no note at all.
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES "
            "('2024-03-01', '张三', '餐饮', 35.2, '午餐 外卖'), ('2024-03-02', '李四', '水电', 210.3, '水电费 三月'), "
            "('2023-06-10', '王五', '教育', 3000, '补习班 数学'), ('2024-03-03', '李四', '餐饮', 0.2, '聚餐 100% 返现'), "
            "('2024-01-15', '张三', '其他', 12, ?), ('2022-11-11', '王五', '餐饮', 66, NULL)",
            {QStringLiteral("it's \"quoted\" a_b")});
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES "
            "('2024-02-10', '张三', '6222-0001', '存入', 5000), ('2024-03-10', '李四', '6222-0002', '取出', 300)");
}

// The ledger's enum value picks the letter: income is 1, payout 2, bank 3, so payout record 3
// becomes "p3". The "?" stands at 0, which is no ledger. A further ledger kind needs a letter of
// its own here, or the index runs past the string.
QString shortName(const TFindHit& hit) {
    static const char* letters = "?ipb";
    return QLatin1Char(letters[int(hit.ledger)]) + QString::number(hit.id);
}

// Keeps the order of the hits, so comparing two of these strings checks the sorting as well as
// which records were found. No hits give an empty string, which is what an empty expectation
// compares with.
QString names(const QList<TFindHit>& hits) {
    QStringList list;
    for (const TFindHit& hit : hits) list << shortName(hit);
    return list.join(QLatin1Char(' '));
}

// Prints the sums with 17 significant digits, enough to tell any two different doubles apart, so
// comparing the texts is stricter than a comparison of doubles with a tolerance.
QString totalsText(const TFindTotals& totals) {
    QStringList parts;
    for (TLedgerKind ledger : {TLedgerKind::Income, TLedgerKind::Payout, TLedgerKind::Bank})
        parts << QStringLiteral("%1:%2").arg(totals.count(ledger)).arg(totals.sum(ledger), 0, 'g', 17);
    parts << QStringLiteral("存入:%1 其他:%2").arg(totals.bankDeposits.value(), 0, 'g', 17).arg(totals.bankOthers.value(), 0, 'g', 17);
    return parts.join(QLatin1Char(' '));
}

// Every part of one to three characters of every text the ledgers have held, a few words together, and
// texts found nowhere: what the index must answer as a pass over the records does.
QStringList probesOf(const QString& path) {
    QSet<QString> probes{QStringLiteral("不存在"), QStringLiteral("zz"), QStringLiteral("张三 餐"),
                         QStringLiteral("李四 三月 水"), QStringLiteral("%"), QStringLiteral("\"")};
    // The words of both lists come back as one value joined by line feeds and are split again
    // here; UNION drops words that stand in both. With both lists empty the value is NULL and the
    // split yields one empty text, which adds no probes.
    const QStringList texts =
        TestDatabase::scalarOn(path, "SELECT group_concat(word, char(10)) FROM (SELECT word FROM search_names UNION SELECT word FROM search_notes)").toString().split('\n');
    // A text of three characters such as 水电费 gives six probes: three single characters, two pairs
    // and the whole. A text shorter than the length gives none for it, and the set drops parts
    // shared by several texts.
    for (const QString& text : texts)
        for (int length = 1; length <= 3; ++length)
            for (int at = 0; at + length <= text.size(); ++at) probes.insert(text.mid(at, length));
    // The order of a set is not fixed, which does no harm because the probes are checked
    // independently of one another.
    return QStringList(probes.begin(), probes.end());
}

// The kept totals, one line per group, and the same counted from the ledgers as they are.
QString keptTotals(const QString& path) {
    // Joining with || makes the whole line NULL when one part is NULL, and group_concat skips NULL
    // lines. The "-" keeps a group without a sum visible instead of letting it vanish from the
    // comparison. With no groups the result is an empty string.
    return TestDatabase::scalarOn(path, "SELECT group_concat(line, ';') FROM (SELECT ledger || '|' || month || '|' || person || '|' "
                                        "|| item || '|' || card || '|' || records || '|' || ifnull(units, '-') || '|' || others AS line "
                                        "FROM find_totals ORDER BY ledger, month, person, item, card)")
        .toString();
}

QString recountedTotals(const QString& path) {
    // Uses the same columns, separators and order as keptTotals, so the two strings can be
    // compared directly; a change to one query has to be made in the other. SQLite's sum() over
    // integers fails on overflow, so groups past 64 bits cannot be recounted this way, and
    // totalsPastTheEngineIntegers compares with the pass instead.
    return TestDatabase::scalarOn(path, "SELECT group_concat(line, ';') FROM (SELECT ledger || '|' || month || '|' || person || '|' "
                                        "|| item || '|' || card || '|' || count(*) || '|' || sum(units) || '|' || sum(others) AS line "
                                        "FROM find_totals_source GROUP BY ledger, month, person, item, card "
                                        "ORDER BY ledger, month, person, item, card)")
        .toString();
}

// Filters alone and with words, whose totals come from the kept counts, the months at a date
// range's edges, the records matched through their notes, or a pass.
QList<TFindCriteria> filteredCriteria() {
    const auto day = [](const char* text) { return QDate::fromString(QString::fromLatin1(text), "yyyy-MM-dd"); };
    QList<TFindCriteria> list;
    // One criteria object is changed step by step and copied into the list after each step, so a
    // step has to clear the filter of the step before unless it is meant to stay. Nine texts with
    // eleven variants each give 99 criteria. The first has neither text nor filter.
    for (const char* text : {"", "张三", "餐", "三月", "张三 餐", "1", "李四 水", "6222", "\""}) {
        TFindCriteria criteria;
        criteria.text = QString::fromUtf8(text);
        list << criteria;
        criteria.ledger = TLedgerKind::Payout;
        list << criteria;
        // The ledger has to go here, or the date ranges below would cover payouts alone.
        criteria.ledger.reset();
        criteria.from = day("2024-01-01"), criteria.to = day("2024-03-31");  // whole months
        list << criteria;
        // February lies wholly inside this range, January and March only in part, so counts kept
        // by month can serve February but not the other two.
        criteria.from = day("2024-01-10"), criteria.to = day("2024-03-02");  // cut at both ends
        list << criteria;
        criteria.from = day("2024-03-02"), criteria.to = day("2024-03-02");  // one day
        list << criteria;
        // Clearing the start leaves the end at 2024-03-02 from the step before.
        criteria.from = QDate();  // up to a day, records without a date left out
        list << criteria;
        criteria.to = QDate(), criteria.from = day("2024-02-01");
        list << criteria;
        criteria.from = QDate(), criteria.person = QStringLiteral("张三");
        list << criteria;
        criteria.person.clear(), criteria.item = QStringLiteral("餐饮");
        list << criteria;
        // The limits are optional values, so a minimum of 0 is a real limit and not the lack of
        // one; reset() is what removes it.
        criteria.item.clear(), criteria.minAmount = 0, criteria.maxAmount = 100;
        list << criteria;
        criteria.minAmount.reset(), criteria.maxAmount.reset(), criteria.card = QStringLiteral("6222-0001");
        list << criteria;
    }
    return list;
}

// Checks the kept totals first, then compares list and totals with the pass for each probe, and
// last the totals for the filtered criteria. It reads the file through a handle of its own, so
// whatever is to be seen must be committed before the call. A failed check returns from this
// function only; the test is marked as failed, but its caller goes on.
void expectIndexAsPass(const QString& path) {
    QCOMPARE(keptTotals(path), recountedTotals(path));
    TReadHandle handle({QFile::encodeName(path), 1000});
    const TFinder finder(handle);
    const QStringList probes = probesOf(path);
    // Six probes are fixed, so without this a failed reading of the word lists would leave next to
    // nothing to compare. It also has to hold after the ledgers are cleared, so the test relies on
    // the lists keeping the words of deleted records.
    QVERIFY(probes.size() > 50);
    for (const QString& probe : probes) {
        TFindCriteria criteria;
        criteria.text = probe;
        const QList<TFindHit> every = finder.everyByPass(criteria);
        // The limit of 1000 must stay above the number of matches, since the list from the pass is
        // not cut. The ledgers checked here hold a few dozen records at most.
        QCOMPARE(names(finder.first(criteria, 1000)), names(every));
        QCOMPARE(totalsText(finder.totals(criteria)), totalsText(finder.totalsByPass(criteria)));
        // A short limit must give the two newest matches in order, not just any two. With fewer
        // than two matches, mid() returns what there is.
        QCOMPARE(names(finder.first(criteria, 2)), names(every.mid(0, 2)));
    }
    for (const TFindCriteria& criteria : filteredCriteria())
        QCOMPARE(totalsText(finder.totals(criteria)), totalsText(finder.totalsByPass(criteria)));
}

// The file as schema version 2 left it: no index, no word lists, no triggers.
void makeVersion2(const QString& path) { TestDatabase::makeVersionTwo(path); }

// What the program does on opening a file of an earlier version.
void upgrade(const QString& path) {
    {
        // The inner block makes the connection object go out of scope before removeDatabase; Qt
        // warns that a connection is still in use when a copy of it is alive at that moment.
        QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE", "upgrade");
        connection.setDatabaseName(path);
        QVERIFY(connection.open());
        UpgradeDatabase(connection);
        connection.close();
    }
    QSqlDatabase::removeDatabase("upgrade");
}

}  // namespace

// Qt Test runs the slots in the order declared and calls a slot once per row of the slot with the
// same name and "_data". Each test builds its own TestDatabase, so no test sees the writes of
// another, and the ids start afresh.
class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void queries_data();
    void queries();
    void accountFilter_data();
    void accountFilter();
    void exactSums();
    void largeAmountsAgainstDecimals();
    void shortWordsInNotesOfManyShapes();
    void rareFiltersListTheNewestMatches();
    void indexFollowsEveryWrite_data();
    void indexFollowsEveryWrite();
    void upgradeBuildsTheIndex();
    void upgradeFromVersionSevenCountsTheTotals();
    void totalsPastTheEngineIntegers_data();
    void totalsPastTheEngineIntegers();
    void totalsFollowEveryWriter();
    void compactedAndRestoredFilesKeepTheIndex();
};

// Expected names are listed newest date first across the ledgers. An empty column means that the
// filter is not set. Changing a record in fillLedger means going through these rows again, as they
// depend on its dates, amounts and words.
void TestSearch::queries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("amounts");  // "min max", either may be "-"
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    const QString any;
    // p4 and p1 hold the character in both item and note, p6 in the item alone; each is listed
    // once. Their dates, 2024-03-03, 2024-03-01 and 2022-11-11, give the order.
    QTest::newRow("one Chinese character inside words") << "餐" << any << any << any << any << any << any << "p4 p1 p6";
    QTest::newRow("two characters") << "水电" << any << any << any << any << any << any << "p2";
    QTest::newRow("three characters") << "补习班" << any << any << any << any << any << any << "p3";
    QTest::newRow("longer than the field's part") << "补习班 数学" << any << any << any << any << any << any << "p3";
    QTest::newRow("Latin in either case") << "abc" << any << any << any << any << any << any << "i3";
    // The capital letter finds the small b of "a_b" in p5 and the capital one of "ABC" in i3.
    QTest::newRow("one Latin letter") << "B" << any << any << any << any << any << any << "p5 i3";
    QTest::newRow("digits in card numbers") << "6222" << any << any << any << any << any << any << "b2 b1";
    // Found in the note "100%" of p4 and the card number of b1. Amounts and dates are not
    // searched: p5 has the amount 12 and i1 the date 2024-01-05, yet neither is listed for this
    // reason or any other.
    QTest::newRow("one digit") << "1" << any << any << any << any << any << any << "p4 b1";
    QTest::newRow("percent taken literally") << "%" << any << any << any << any << any << any << "p4";
    QTest::newRow("100%") << "100%" << any << any << any << any << any << any << "p4";
    QTest::newRow("underscore taken literally") << "_" << any << any << any << any << any << any << "p5";
    QTest::newRow("quote") << "'" << any << any << any << any << any << any << "p5";
    QTest::newRow("double quotes") << "\"quoted\"" << any << any << any << any << any << any << "p5";
    // Split at the blanks, this is four words that must all be found, and no record holds "1=1".
    QTest::newRow("SQL-looking text") << "' OR 1=1 --" << any << any << any << any << any << any << "";
    // OR counts as a word to be found, and no record has it. Taken as an operator it would bring
    // up p4, p2, p1 and p6.
    QTest::newRow("index query syntax") << "餐 OR 水" << any << any << any << any << any << any << "";
    QTest::newRow("person's name") << "张三" << any << any << any << any << any << any << "p1 b1 p5 i1 i3";
    QTest::newRow("words all must match") << "张三 餐" << any << any << any << any << any << any << "p1";
    QTest::newRow("words in different fields") << "李四 三月" << any << any << any << any << any << any << "p2";
    // The leading, trailing and ideographic blanks only separate words, so the result is that of
    // the row before.
    QTest::newRow("blanks of every kind") << "  李四\u3000三月 " << any << any << any << any << any << any << "p2";
    QTest::newRow("nowhere") << "不存在" << any << any << any << any << any << any << "";
    QTest::newRow("one word nowhere") << "餐 不存在" << any << any << any << any << any << any << "";
    QTest::newRow("ledger") << "餐" << "payout" << any << any << any << any << any << "p4 p1 p6";
    QTest::newRow("other ledger") << "餐" << "income" << any << any << any << any << any << "";
    QTest::newRow("bank ledger") << "张三" << "bank" << any << any << any << any << any << "b1";
    QTest::newRow("date range") << "餐" << any << "2024-01-01" << "2024-12-31" << any << any << any << "p4 p1";
    // p5 is dated exactly 2024-01-15, so this row shows that the first day belongs to the range;
    // i1 and i3 are older and drop out.
    QTest::newRow("from only") << "张三" << any << "2024-01-15" << any << any << any << any << "p1 b1 p5";
    QTest::newRow("to only, inclusive") << "张三" << any << any << "2024-01-05" << any << any << any << "i1 i3";
    // b1 with exactly 5000 shows that the upper limit is included, and the next row shows the same
    // for the lower one. i1 with 8000.5 lies above the range.
    QTest::newRow("amount range") << "" << any << any << any << "1000 5000" << any << any << "b1 i2 p3";
    QTest::newRow("amount at least") << "张三" << any << any << any << "5000 -" << any << any << "b1 i1";
    QTest::newRow("person alone") << "" << any << any << any << any << "李四" << any << "b2 p4 p2 i2";
    QTest::newRow("item and text") << "外卖" << any << any << any << any << any << "餐饮" << "p1";
    QTest::newRow("every filter") << "张" << "payout" << "2024-01-01" << "2024-12-31" << "- 100" << "张三" << any
                                  << "p1 p5";
    // Blank criteria find nothing rather than the whole ledger, in the list, the pass and the
    // totals alike.
    QTest::newRow("nothing asked") << "" << any << any << any << any << any << any << "";
}

void TestSearch::queries() {
    QFETCH(QString, text);
    QFETCH(QString, ledger);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, amounts);
    QFETCH(QString, person);
    QFETCH(QString, item);
    QFETCH(QString, expected);
    TestDatabase db;
    fillLedger(db);
    TFindCriteria criteria;
    criteria.text = text;
    if (!ledger.isEmpty()) criteria.ledger = LedgerFromName(ledger);
    // An empty text gives an invalid date, which stands for an open end of the range.
    criteria.from = QDate::fromString(from, "yyyy-MM-dd");
    criteria.to = QDate::fromString(to, "yyyy-MM-dd");
    // The text must have exactly two parts: "- 100" sets the maximum alone, "5000 -" the minimum
    // alone. An empty text leaves both unset.
    if (!amounts.isEmpty()) {
        const QStringList range = amounts.split(' ');
        if (range[0] != "-") criteria.minAmount = range[0].toDouble();
        if (range[1] != "-") criteria.maxAmount = range[1].toDouble();
    }
    criteria.person = person;
    criteria.item = item;

    TReadHandle handle({QFile::encodeName(db.path()), 1000});
    const TFinder finder(handle);
    QCOMPARE(names(finder.first(criteria, 100)), expected);
    QCOMPARE(names(finder.everyByPass(criteria)), expected);
    // Splitting an empty string gives one empty part, so without the case apart a query that finds
    // nothing would expect a count of 1.
    const qsizetype count = expected.isEmpty() ? 0 : expected.split(' ').size();
    QCOMPARE(finder.totals(criteria).count(), count);
    QCOMPARE(totalsText(finder.totals(criteria)), totalsText(finder.totalsByPass(criteria)));
    // With a limit of one, the newest match has to come first. For one match or none this would
    // repeat the check above.
    if (count > 1) QCOMPARE(names(finder.first(criteria, 1)), expected.section(' ', 0, 0));
}

// An account names bank movements of exactly that card number, in the list and the totals alike,
// with the deposits and the other movements apart.
void TestSearch::accountFilter_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("amounts");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("bank");
    // The last column holds the sum of the deposits and the sum of the other movements: b1 is a
    // deposit of 5000, hence "5000 0".
    QTest::newRow("alone") << "6222-0001" << "" << "" << "" << "b1" << "5000 0";
    // b3 is a deposit of 200 added by the test itself, b2 a withdrawal of 300. b3 is dated
    // 2024-04-01 and so comes before b2.
    QTest::newRow("the other account") << "6222-0002" << "" << "" << "" << "b3 b2" << "200 300";
    QTest::newRow("with a word") << "6222-0002" << "取出" << "" << "" << "b2" << "0 300";
    QTest::newRow("with a word of its own") << "6222-0002" << "6222" << "" << "" << "b3 b2" << "200 300";
    QTest::newRow("a word it lacks") << "6222-0001" << "李四" << "" << "" << "" << "0 0";
    QTest::newRow("amounts") << "6222-0002" << "" << "" << "250 -" << "b2" << "0 300";
    QTest::newRow("bank ledger") << "6222-0001" << "" << "bank" << "" << "b1" << "5000 0";
    QTest::newRow("another ledger") << "6222-0001" << "" << "payout" << "" << "" << "0 0";
    // Unlike the search text, where "6222" finds both accounts, the card filter takes no part of a
    // number.
    QTest::newRow("part of it: none") << "6222" << "" << "" << "" << "" << "0 0";
    QTest::newRow("unknown") << "9999-0001" << "" << "" << "" << "" << "0 0";
}

void TestSearch::accountFilter() {
    QFETCH(QString, card);
    QFETCH(QString, text);
    QFETCH(QString, ledger);
    QFETCH(QString, amounts);
    QFETCH(QString, expected);
    QFETCH(QString, bank);
    TestDatabase db;
    fillLedger(db);
    db.addBank("2024-04-01", "李四", "6222-0002", "存入", 200);  // b3
    TFindCriteria criteria;
    criteria.card = card;
    criteria.text = text;
    if (!ledger.isEmpty()) criteria.ledger = LedgerFromName(ledger);
    // Only the first part is read, so a row here can set a minimum but no maximum.
    if (!amounts.isEmpty()) criteria.minAmount = amounts.section(' ', 0, 0).toDouble();
    // A card number alone must count as a question, since blank criteria would find nothing.
    QVERIFY(!criteria.isBlank());
    TReadHandle handle({QFile::encodeName(db.path()), 1000});
    const TFinder finder(handle);
    QCOMPARE(names(finder.first(criteria, 100)), expected);
    QCOMPARE(names(finder.everyByPass(criteria)), expected);
    const TFindTotals totals = finder.totals(criteria);
    QCOMPARE(totals.count(), expected.isEmpty() ? 0 : expected.split(' ').size());
    QCOMPARE(totalsText(totals), totalsText(finder.totalsByPass(criteria)));
    QCOMPARE(QStringLiteral("%1 %2").arg(totals.bankDeposits.value()).arg(totals.bankOthers.value()), bank);
}

void TestSearch::exactSums() {
    TestDatabase db;
    // Neighbouring doubles near 1e14 lie 1/64 apart. A running double sum that met 1e14 first
    // would take each 0.1 as 6/64 = 0.09375 and end at 0.9375 once the -1e14 was added. The 0.7
    // has another note, so it must stay out.
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) "
            "SELECT '2024-03-01', '张三', '餐饮', 0.1, '午餐' FROM json_each('[1,2,3,4,5,6,7,8,9,10]') "
            "UNION ALL VALUES ('2024-03-02', '张三', '餐饮', 1e14, '午餐'), ('2024-03-02', '张三', '餐饮', -1e14, '午餐'), "
            "('2024-03-02', '张三', '餐饮', 0.7, '晚餐')");
    TReadHandle handle({QFile::encodeName(db.path()), 1000});
    TFindCriteria criteria;
    criteria.text = "午餐";
    const TFindTotals totals = TFinder(handle).totals(criteria);
    QCOMPARE(totals.count(TLedgerKind::Payout), 12);
    QCOMPARE(totals.sum(TLedgerKind::Payout), 1.0);  // added as doubles: 0.9999999999999999 or worse
    QCOMPARE(totals.sum(TLedgerKind::Income), 0.0);
}

// Thousands of amounts near the largest stored and near the scaled form's limit, of both signs, in
// every ledger: the totals from the kept groups, from the months read, from the notes and from a
// pass, each against the decimal sums of the amounts.
void TestSearch::largeAmountsAgainstDecimals() {
    TestDatabase db;
    // The fixed seed gives the same amounts on each run, so a failure can be repeated.
    std::mt19937_64 random(15);
    struct Expected {
        TDecimalSum person, note, range;
        qint64 personCount = 0, noteCount = 0, rangeCount = 0;
    };
    std::array<Expected, 3> expected;
    const char* const ledgers[] = {"income", "payout", "bank"};
    for (int ledger = 0; ledger < 3; ++ledger) {
        QVariantList values;
        for (int i = 0; i < 3000; ++i) {
            // Up to 999999999999999.99 in cents, or up to the scaled form's limit in 10^-4.
            const bool scaled = random() % 3 == 0;
            // 4503599627370496 is 2^52, so the scaled amounts reach at most 450359962737.0495. The
            // others start at 900000000000000 and end at 999999999999999.98.
            const qint64 digits = scaled ? qint64(random() % 4503599627370496) : 90000000000000000 + qint64(random() % 9999999999999999);
            // Reading the decimal text rounds once, to the nearest double. Converting the digits
            // first and dividing afterwards could round twice, as numbers of this size lie beyond
            // 2^53.
            double amount = std::strtod((QByteArray::number(digits) + (scaled ? "e-4" : "e-2")).constData(), nullptr);
            if (random() % 3 == 0) amount = -amount;
            const bool zhang = random() % 2, lunch = random() % 2;
            // Days stop at 28, so the date exists in each of the six months.
            const QString date = QDate(2024, int(random() % 6) + 1, int(random() % 28) + 1).toString("yyyy-MM-dd");
            values << date << (zhang ? "张三" : "李四") << amount << (lunch ? "午餐" : "晚餐");
            Expected& e = expected[size_t(ledger)];
            if (zhang) e.person.add(amount), ++e.personCount;
            if (lunch) e.note.add(amount), ++e.noteCount;
            // Dates written as year, month and day sort as text just as they do in time. The range
            // cuts February and takes March and April whole, so it needs both kept months and
            // records read one by one.
            if (zhang && date >= "2024-02-10" && date <= "2024-04-30") e.range.add(amount), ++e.rangeCount;
        }
        // Four values make a record, so a step of 4000 values is 1000 records, and 3000 records
        // take three statements. The step must stay a multiple of four, or a record would be split
        // between two statements.
        for (qsizetype at = 0; at < values.size(); at += 4000)
            db.exec(QStringLiteral("INSERT INTO %1 (riqi, renyuan, xiangmu, jine, beizhu) VALUES ").arg(ledgers[ledger]) +
                        QStringList(int(std::min<qsizetype>(4000, values.size() - at) / 4), "(?, ?, '大额', ?, ?)").join(','),
                    values.mid(at, 4000));
    }
    TReadHandle handle({QFile::encodeName(db.path()), 1000});
    const TFinder finder(handle);
    TFindCriteria person, note, range;
    person.text = "张三";
    note.text = "午餐";
    range.text = "张三";
    range.from = QDate(2024, 2, 10), range.to = QDate(2024, 4, 30);
    for (const TFindCriteria* criteria : {&person, &note, &range})
        for (const TFindTotals& totals : {finder.totals(*criteria), finder.totalsByPass(*criteria)})
            for (int ledger = 0; ledger < 3; ++ledger) {
                const Expected& e = expected[size_t(ledger)];
                // The arrays count from 0, the ledger kinds from 1.
                const auto kind = TLedgerKind(ledger + 1);
                const bool byPerson = criteria == &person;
                QCOMPARE(totals.count(kind), byPerson ? e.personCount : criteria == &note ? e.noteCount : e.rangeCount);
                QCOMPARE(totals.sum(kind), (byPerson ? e.person : criteria == &note ? e.note : e.range).value());
            }
}

// More notes hold a short word, each around other characters, than the index is asked terms
// for at once: those sharing a second place with others are named through it, the rest through
// their own. Also a word that is a whole note, and Latin in either case at both ends.
void TestSearch::shortWordsInNotesOfManyShapes() {
    TestDatabase db;
    // Each of the 900 generated notes puts 费 between two characters of its own, taken from two
    // ranges that do not overlap. By i % 3, 300 of them also end in 电费, 300 in xAb, and 300 in
    // neither. With the three records at the end, 费 is found 902 times, still under the limit of
    // 1000 used below.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 899) "
            "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) "
            "SELECT date('2024-01-01', '+' || (i % 300) || ' days'), '张三', '杂项', i / 4.0, "
            "char(19968 + i) || '费' || char(20968 + i) || CASE i % 3 WHEN 0 THEN ' 电费' WHEN 1 THEN ' xAb' ELSE '' END FROM n "
            "UNION ALL VALUES ('2024-06-01', '李四', '杂项', 1, '费'), ('2024-06-02', '李四', '杂项', 2, 'AB'), "
            "('2024-06-03', '李四', '杂项', 3, 'ab费')");
    TReadHandle handle({QFile::encodeName(db.path()), 1000});
    const TFinder finder(handle);
    for (const char* word : {"费", "电费", "b", "Ab", "ab费", "x", "费 b"}) {
        TFindCriteria criteria;
        criteria.text = QString::fromUtf8(word);
        const QList<TFindHit> every = finder.everyByPass(criteria);
        // Without this, an index and a pass that both found nothing would count as agreeing.
        QVERIFY2(!every.isEmpty(), word);
        QCOMPARE(names(finder.first(criteria, 1000)), names(every));
        QCOMPARE(totalsText(finder.totals(criteria)), totalsText(finder.totalsByPass(criteria)));
        // The range starts and ends inside a month. Its end takes in the notes 费 and AB and leaves
        // out ab费, dated a day later.
        criteria.from = QDate(2024, 3, 15), criteria.to = QDate(2024, 6, 2);
        QCOMPARE(totalsText(finder.totals(criteria)), totalsText(finder.totalsByPass(criteria)));
    }
}

// Filters that hold few of many records: the list goes on from the index's walk to a pass,
// and must come out the same, newest first, within the date range.
void TestSearch::rareFiltersListTheNewestMatches() {
    TestDatabase db;
    // 7919 shares no factor with 2000, so the records scatter over all 2000 days and insertion
    // order differs from date order. 30 of the 30,000 amounts are 0.5, at the multiples of 997 up
    // to 29910; the others lie between 10 and 59.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
            "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) "
            "SELECT date('2020-01-01', '+' || (i * 7919 % 2000) || ' days'), '张三', '杂项', "
            "CASE WHEN i % 997 = 0 THEN 0.5 ELSE 10 + i % 50 END, '午餐' FROM n");
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ('2020-03-01', '张三', '工资', 0.5), "
            "('2021-05-05', '李四', '工资', 0.5), (NULL, '张三', '工资', 0.5)");
    TReadHandle handle({QFile::encodeName(db.path()), 1000});
    const TFinder finder(handle);
    TFindCriteria criteria;
    criteria.maxAmount = 1;
    // With the maximum of 1, the empty text finds 33 records, the 30 payouts and three incomes; 午餐
    // finds the 30 payouts; 张三 finds 32, among them an income without a date.
    for (const char* text : {"", "午餐", "张三"}) {
        criteria.text = QString::fromUtf8(text);
        const QList<TFindHit> every = finder.everyByPass(criteria);
        QVERIFY(every.size() >= 30);
        // The three limits stop early, stop just one short of the end, and go past the last match.
        for (const qsizetype limit : {qsizetype(7), every.size() - 1, qsizetype(1000)})
            QCOMPARE(names(finder.first(criteria, int(limit))), names(every.mid(0, limit)));
    }
    criteria.text.clear();
    criteria.from = QDate(2021, 1, 1), criteria.to = QDate(2022, 6, 30);
    QCOMPARE(names(finder.first(criteria, 5)), names(finder.everyByPass(criteria).mid(0, 5)));
    // The payouts all belong to 张三, so i2 of 2021-05-05 is the one match in the range, and the
    // search must go through to its end without filling the limit of 5.
    criteria.person = QStringLiteral("李四");
    QCOMPARE(names(finder.first(criteria, 5)), QStringLiteral("i2"));
}

// Each row is a list of plain SQL statements run in turn on a filled ledger. The ids in them are
// those of fillLedger.
void TestSearch::indexFollowsEveryWrite_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("a record added") << QStringList{
        "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2024-04-01', '赵六', '交通', 5, '地铁 月票')"};
    QTest::newRow("a note changed") << QStringList{"UPDATE payout SET beizhu = '早餐 豆浆' WHERE Id = 1"};
    QTest::newRow("a note emptied") << QStringList{"UPDATE payout SET beizhu = NULL WHERE Id = 2"};
    QTest::newRow("a date changed") << QStringList{"UPDATE income SET riqi = '2021-01-01' WHERE Id = 2"};
    QTest::newRow("a date emptied") << QStringList{"UPDATE income SET riqi = NULL WHERE Id = 2"};
    QTest::newRow("person and item changed") << QStringList{"UPDATE payout SET renyuan = '钱七', xiangmu = '服装' WHERE Id = 4"};
    QTest::newRow("a card number changed") << QStringList{"UPDATE bank SET kahao = '9555-7777' WHERE Id = 1"};
    // The words stay as they are here, but the sum of the group has to move.
    QTest::newRow("only the amount changed") << QStringList{"UPDATE payout SET jine = 99 WHERE Id = 1"};
    QTest::newRow("amounts of more decimals or out of the scaled range")
        << QStringList{"UPDATE payout SET jine = 0.00005 WHERE Id = 1", "UPDATE income SET jine = 1e14 WHERE Id = 1",
                       "UPDATE bank SET jine = -123456789012.5 WHERE Id = 2"};
    // The group must drop whatever it kept for 0.12345 once 7.1 takes its place, or the kept line
    // would differ from the recounted one.
    QTest::newRow("such an amount made ordinary again")
        << QStringList{"UPDATE payout SET jine = 0.12345 WHERE Id = 4", "UPDATE payout SET jine = 7.1 WHERE Id = 4"};
    QTest::newRow("amounts emptied") << QStringList{"UPDATE payout SET jine = NULL WHERE Id IN (1, 4)",
                                                    "UPDATE bank SET jine = NULL WHERE Id = 1"};
    QTest::newRow("records without a date, name or card") << QStringList{
        "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES (NULL, '张三', '餐饮', 4.5, '夜宵'), (NULL, NULL, NULL, 2, NULL)",
        "INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES ('2024-03-20', '李四', NULL, '存入', 10)"};
    // p3 is the only record of its month, person and item, so its group has to go as well: a row
    // left with zero records would be a line that the recount does not have.
    QTest::newRow("a record deleted") << QStringList{"DELETE FROM payout WHERE Id = 3"};
    QTest::newRow("a batch") << QStringList{
        "BEGIN", "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2024-05-01', '张三', '餐饮', 1, '宵夜')",
        "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2024-05-01', '张三', '餐饮', 2, '夜宵')",
        "COMMIT"};
    // What triggers write belongs to the transaction that set them off, so the rollback must take
    // back the changes to index and totals along with the records.
    QTest::newRow("a batch rolled back") << QStringList{
        "BEGIN", "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2024-05-01', '张三', '餐饮', 1, '宵夜')",
        "DELETE FROM income", "ROLLBACK"};
    QTest::newRow("an import of many") << QStringList{
        "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) "
        "SELECT date('2020-01-01', '+' || Id || ' days'), renyuan, xiangmu, jine + 1, '导入 ' || ifnull(beizhu, '') FROM payout"};
    QTest::newRow("the ledgers cleared") << QStringList{"DELETE FROM income", "DELETE FROM payout", "DELETE FROM bank"};
}

// The statements go through a bare connection and not through the program's own classes, so the
// index and totals can follow only by what the database file itself holds. One connection serves
// the whole list, as BEGIN and COMMIT have to meet on the same one.
void TestSearch::indexFollowsEveryWrite() {
    QFETCH(QStringList, statements);
    TestDatabase db;
    fillLedger(db);
    QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE", "writer");
    {
        connection.setDatabaseName(db.path());
        QVERIFY(connection.open());
        QSqlQuery query(connection);
        for (const QString& statement : statements) QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        connection.close();
    }
    // This variable outlives the block, so it is emptied by hand to give up its hold on the
    // connection before the name is removed. The query has already gone with the block.
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase("writer");
    expectIndexAsPass(db.path());
}

void TestSearch::upgradeBuildsTheIndex() {
    TestDatabase db;
    fillLedger(db);
    makeVersion2(db.path());
    // Makes sure that the file really went back, since an upgrade of a current file would prove
    // nothing.
    QCOMPARE(CheckDatabaseFile(db.path()), 2);
    upgrade(db.path());
    QCOMPARE(CheckDatabaseFile(db.path()), KestravaSchemaVersion);
    expectIndexAsPass(db.path());
    // The triggers came with it.
    db.addPayout("2024-06-01", "赵六", "交通", 3, "高铁");
    expectIndexAsPass(db.path());
}

// A file of the release before has no totals: the upgrade counts them from the records.
void TestSearch::upgradeFromVersionSevenCountsTheTotals() {
    TestDatabase db;
    fillLedger(db);
    // These two writes come before the totals are removed, so the upgrade has to count an amount
    // of five decimals and a record with neither date nor amount.
    db.exec("UPDATE payout SET jine = 0.00001 WHERE Id = 2");
    db.exec("UPDATE payout SET riqi = NULL, jine = NULL WHERE Id = 3");
    for (const QString& statement : RemovalStatements(FindTotalsStatements())) db.exec(statement);
    db.exec("DROP INDEX bank_riqi");
    db.exec("PRAGMA user_version = 7");
    QCOMPARE(CheckDatabaseFile(db.path()), 7);
    upgrade(db.path());
    QCOMPARE(CheckDatabaseFile(db.path()), KestravaSchemaVersion);
    // If neither the totals nor their source could be read, both texts would be empty and the
    // comparison in expectIndexAsPass would pass; this rules that out.
    QVERIFY(!keptTotals(db.path()).isEmpty());
    expectIndexAsPass(db.path());
    db.addPayout("2024-03-09", "李四", "餐饮", 3, "早餐");
    expectIndexAsPass(db.path());
}

// Groups whose scaled sum outgrows 64-bit integers, added by the triggers or counted at the
// upgrade: left without a sum, for good, so their records are read. Deletions that bring the sum
// back within the engine's integers do not make a sum that passed them look exact again.
void TestSearch::totalsPastTheEngineIntegers_data() {
    QTest::addColumn<bool>("countedAtUpgrade");
    QTest::addColumn<int>("deleted");
    // 2,100 times 4,503,599,627,370,001 units is about 9.46e18, above 2^63, which is about
    // 9.22e18. With 100 deleted it is about 9.01e18, back below the limit, and the group must
    // still have no sum.
    QTest::newRow("kept by the triggers") << false << 0;
    QTest::newRow("kept by the triggers, then 100 deleted") << false << 100;
    QTest::newRow("counted at the upgrade") << true << 0;
}

void TestSearch::totalsPastTheEngineIntegers() {
    QFETCH(bool, countedAtUpgrade);
    QFETCH(int, deleted);
    TestDatabase db;
    fillLedger(db);
    // 2,100 amounts near the scaled form's limit: together past 2^63 units of 10^-4.
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) SELECT '2024-03-05', '张三', '大额', 450359962737.0001, '转账' "
            "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) SELECT i FROM n)");
    if (countedAtUpgrade) {
        // Only the version number goes back; the totals kept by the triggers are still in the file
        // when the upgrade runs.
        db.exec("PRAGMA user_version = 7");
        upgrade(db.path());
    }
    // With LIMIT 0 nothing is deleted, so the same statement serves the rows that keep all the
    // records.
    db.exec("DELETE FROM payout WHERE Id IN (SELECT Id FROM payout WHERE xiangmu = '大额' LIMIT ?)", {deleted});
    // typeof() turns a missing sum into the text "null", which cannot be mistaken for a sum of 0.
    // The large records share month, person and item, so there is one such group to ask for.
    QCOMPARE(db.scalar("SELECT typeof(units) FROM find_totals WHERE item = '大额'").toString(), "null");
    TReadHandle handle({QFile::encodeName(db.path()), 1000});
    const TFinder finder(handle);
    // 大额 meets the group without a sum alone, 张三 mixes it with groups that have one, and 3 stands
    // in no searched text, though the amounts and dates are full of it.
    for (const char* text : {"大额", "张三", "3"}) {
        TFindCriteria criteria;
        criteria.text = QString::fromUtf8(text);
        QCOMPARE(totalsText(finder.totals(criteria)), totalsText(finder.totalsByPass(criteria)));
    }
    TFindCriteria criteria;
    criteria.text = QStringLiteral("大额");
    QCOMPARE(finder.totals(criteria).count(TLedgerKind::Payout), 2100 - deleted);
    // Built from the amounts themselves, so the result is not just checked against another reading
    // by the finder.
    TDecimalSum expected;
    for (int i = deleted; i < 2100; ++i) expected.add(450359962737.0001);
    QCOMPARE(finder.totals(criteria).sum(TLedgerKind::Payout), expected.value());
}

// The program's own writers in turn, the totals checked against the ledgers after each.
void TestSearch::totalsFollowEveryWriter() {
    TestDatabase db;
    fillLedger(db);
    TdataFm* dm = db.openDataModule();
    TTable* payouts = dm->Tbl_Payout;
    // The editor's save.
    payouts->Append();
    payouts->FieldByName("riqi")->setAsString("2024-03-05");
    payouts->FieldByName("renyuan")->setAsString(QStringLiteral("李四"));
    payouts->FieldByName("xiangmu")->setAsString(QStringLiteral("餐饮"));
    payouts->FieldByName("jine")->setAsString("20.05");
    payouts->FieldByName("beizhu")->setAsString(QStringLiteral("午饭"));
    payouts->Post();
    expectIndexAsPass(db.path());
    // The batch.
    const QVariantHash dinner{{"riqi", "2024-02-06"}, {"renyuan", QStringLiteral("张三")}, {"xiangmu", QStringLiteral("餐饮")},
                              {"jine", 0.3}, {"beizhu", QStringLiteral("晚饭")}};
    // The same record twice in one call must raise the count of its group by two.
    payouts->AppendRecords({dinner, dinner});
    expectIndexAsPass(db.path());
    // A record modified: into another month, person and amount.
    QVERIFY(payouts->LocateRowid(1));
    payouts->Edit();
    payouts->FieldByName("riqi")->setAsString("2023-12-31");
    payouts->FieldByName("renyuan")->setAsString(QStringLiteral("王五"));
    // Five decimals, on top of the new month and person. Record 1 was the only one in its old
    // group, so that group has to disappear while a new one is made.
    payouts->FieldByName("jine")->setAsString("1.23456");
    payouts->Post();
    expectIndexAsPass(db.path());
    // Into the trash and back.
    QVERIFY(payouts->LocateRowid(2));
    payouts->Delete();
    expectIndexAsPass(db.path());
    // The number restored is checked first, as totals that match the ledgers would not show that
    // the record failed to come back.
    QCOMPARE(Trash::restoreLastDeletion(dm->Connect_Data).restored, 1);
    expectIndexAsPass(db.path());
    // 清空 (maintenance) empties the ledgers, and with them every group.
    dm->DeleteTableTable();
    // With no groups left, group_concat gives NULL, which reads as an empty string.
    QCOMPARE(keptTotals(db.path()), QString());
}

void TestSearch::compactedAndRestoredFilesKeepTheIndex() {
    TestDatabase db;
    fillLedger(db);
    // Leaves gaps in the ids, so an index that no longer pointed at the right records after
    // compacting would show.
    db.exec("DELETE FROM payout WHERE Id IN (2, 4)");
    DatabaseFiles::CompactDatabase(db.path());
    expectIndexAsPass(db.path());

    const QString backup = db.folder() + "/backup.db";
    DatabaseFiles::BackupDatabase(db.path(), backup);
    // Written after the backup, so the restore must lose it: four payouts remain from the six less
    // two, where five would mean that the old file was still in place.
    db.addPayout("2024-06-01", "赵六", "交通", 3, "高铁");
    DatabaseFiles::PutRestoreInPlace(DatabaseFiles::PrepareRestore(backup, db.path()), db.path());
    QCOMPARE(db.scalar("SELECT count(*) FROM payout").toInt(), 4);
    expectIndexAsPass(db.path());

    // A backup made before the index existed is brought up to it when it is opened.
    makeVersion2(backup);
    DatabaseFiles::PutRestoreInPlace(DatabaseFiles::PrepareRestore(backup, db.path()), db.path());
    // No call to upgrade() comes before this, so the restoring itself has to bring the file to the
    // current version.
    QCOMPARE(CheckDatabaseFile(db.path()), KestravaSchemaVersion);
    expectIndexAsPass(db.path());
}

// Runs without a display, on a core application alone. The generated file included after it holds
// the code that Q_OBJECT needs for a class declared in a source file.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
