// The find view's searches on a ledger of 1,000,000 incomes, 1,000,000 payouts and 200,000 bank
// movements (pass another size as the first argument, in records per ledger): the first 100
// matches and the count and sums of queries of one to eight characters, the comparison of the
// kept tables with the ledgers made at start, a save with and without the search index, and the
// file's growth by the index.
//
// The ledger is built without the search tables (the index, its word lists, the kept totals
// and the bank's date index), measured, then given them as the upgrade gives them, and measured
// again. Dates fall at random over seven years, so
// records are not entered in date order (the index's worst case); notes come from a pool of
// everyday phrases, some with an order number, so that many notes differ.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>
#include <cstdio>

#include "data/ledger/schema.h"
#include "data/find/search.h"
#include "data/ledger/keptcheck.h"

namespace {

QString path;
int records = 1000000;

const char* kNotes =
    "['午餐','晚餐 外卖','超市买菜','水电费','补习班学费','加油','话费充值','孩子 补习 数学','物业费','房租',"
    "'给妈妈的生活费','网购 衣服','看病 挂号','ATM取现','停车费','早餐 包子','聚餐 同事','地铁 月票','高铁票 出差',"
    "'买书','电影票','理发','宠物粮','家电维修','保险费','燃气费','宽带续费','礼金 婚礼','水果','药店 感冒药',"
    "'咖啡','打车','装修材料','学杂费','体检','健身卡','旅游 门票','快递费','日用品','零食']";

void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

template <typename Work>
double seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double megabytes(const QString& file) { return QFileInfo(file).size() / 1048576.0; }

void withDatabase(const std::function<void(QSqlDatabase&)>& work) {
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (!db.open()) qFatal("cannot open");
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The statements that take the search tables away, and those that build them as the upgrade does.
QStringList searchTablesRemoval() {
    return RemovalStatements(SearchIndexStatements()) + RemovalStatements(FindTotalsStatements()) +
           QStringList{"DROP INDEX bank_riqi"};
}

void addSearchTables(QSqlDatabase& db) {
    exec(db, "BEGIN");
    for (const QString& statement : SearchIndexStatements()) exec(db, statement);
    RebuildSearchIndex(db);
    for (const QString& statement : FindTotalsStatements()) exec(db, statement);
    RebuildFindTotals(db);
    exec(db, "COMMIT");
}

// The ledger without the search tables, then the records.
void buildLedgerWithoutSearch() {
    CreateDatabaseFile(path);
    withDatabase([](QSqlDatabase& db) {
        for (const QString& statement : searchTablesRemoval()) exec(db, statement);
        exec(db, "BEGIN");
        const QString notes = QString::fromUtf8(kNotes).replace('\'', '"');
        const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        const QString date = QStringLiteral("date('2020-01-01', '+' || (abs(random()) % 2555) || ' days')");
        const QString person = QStringLiteral("CASE WHEN i % 100000 = 7 THEN '成员9' WHEN i % 6 = 5 THEN '未列出' ELSE '成员' || (abs(random()) % 5) END");
        const QString note = QStringLiteral(
            "CASE WHEN i % 3 = 0 THEN json_extract('%1', '$[' || (abs(random()) % 40) || ']') || "
            "CASE WHEN i % 21 = 0 THEN ' 单号' || (100000 + abs(random()) % 900000) ELSE '' END END").arg(notes);
        const QString amount = QStringLiteral("(abs(random()) % 100000) / 100.0");
        exec(db, series.arg(records) + "INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) SELECT " + date + ", " +
                     person + ", CASE WHEN i % 4 = 0 THEN '奖金' ELSE '工资' END, " + amount +
                     ", CASE WHEN i % 10 = 0 THEN '备注' END FROM n");
        exec(db, series.arg(records) + "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) SELECT " + date + ", " +
                     person + ", '支出项' || (abs(random()) % 30), " + amount + ", " + note + " FROM n");
        exec(db, series.arg(records / 5) + "INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine, beizhu) SELECT " + date +
                     ", " + person + ", '银行' || (i % 10) || '-62220' || (i % 10), " +
                     "CASE i % 3 WHEN 0 THEN '存入' WHEN 1 THEN '取出' ELSE '贷款扣除' END, " + amount +
                     ", CASE WHEN i % 5 = 0 THEN '工资 转入' END FROM n");
        exec(db, "COMMIT");
        exec(db, "VACUUM");
    });
}

// A record saved as the editors save it: one insert, committed on its own. The median of
// many, in milliseconds. Unsynced, the engine's own work shows without the disk's waits.
double saveMilliseconds(bool synced) {
    std::vector<double> times;
    withDatabase([&](QSqlDatabase& db) {
        if (!synced) exec(db, "PRAGMA synchronous = OFF");
        QSqlQuery query(db);
        query.prepare("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?, ?, ?, ?, ?)");
        for (int i = 0; i < 101; ++i) {
            query.addBindValue(QStringLiteral("2024-05-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            query.addBindValue(QStringLiteral("成员1"));
            query.addBindValue(QStringLiteral("支出项3"));
            query.addBindValue(12.5);
            query.addBindValue(QStringLiteral("午餐 测试 %1").arg(i));
            times.push_back(1000 * seconds([&] {
                                if (!query.exec()) qFatal("%s", qPrintable(query.lastError().text()));
                            }));
        }
        exec(db, "DELETE FROM payout WHERE beizhu LIKE '午餐 测试 %'");
    });
    std::nth_element(times.begin(), times.begin() + 50, times.end());
    return times[50];
}

TFindCriteria textCriteria(const char* text) {
    TFindCriteria criteria;
    criteria.text = QString::fromUtf8(text);
    return criteria;
}

// Filters with and without words: whole months, months cut at the range's edges, one person,
// one item, an amount range (which the kept totals cannot answer).
struct NamedCriteria {
    const char* name;
    TFindCriteria criteria;
};

std::vector<NamedCriteria> filterCriteria() {
    const auto day = [](const char* text) { return QDate::fromString(QString::fromLatin1(text), "yyyy-MM-dd"); };
    std::vector<NamedCriteria> list;
    TFindCriteria year;
    year.from = day("2023-01-01"), year.to = day("2023-12-31");
    list.push_back({"year 2023", year});
    TFindCriteria cut;
    cut.from = day("2023-03-15"), cut.to = day("2023-09-10");
    list.push_back({"2023-03-15..2023-09-10", cut});
    TFindCriteria broadInRange = cut;
    broadInRange.text = QStringLiteral("成员");
    list.push_back({"成员 2023-03-15..2023-09-10", broadInRange});
    TFindCriteria person;
    person.person = QStringLiteral("成员3");
    list.push_back({"person 成员3", person});
    TFindCriteria item;
    item.ledger = TLedgerKind::Payout, item.item = QStringLiteral("支出项7");
    list.push_back({"payout item 支出项7", item});
    TFindCriteria noteAndName;
    noteAndName.text = QStringLiteral("成员1 午餐");
    list.push_back({"成员1 午餐", noteAndName});
    TFindCriteria amounts;
    amounts.minAmount = 100, amounts.maxAmount = 200;
    list.push_back({"amount 100..200", amounts});
    TFindCriteria rareAmounts;
    rareAmounts.minAmount = 999.9, rareAmounts.maxAmount = 999.99;
    list.push_back({"amount 999.90..999.99", rareAmounts});
    TFindCriteria rarePerson;
    rarePerson.person = QStringLiteral("成员9");
    list.push_back({"person 成员9 (22 records)", rarePerson});
    return list;
}

// The list reads through an unmapped handle, as the find view's connection does; the totals
// through a mapped one, as the view's and the command's totals threads do.
void BM_First100(benchmark::State& state, const TFindCriteria& criteria) {
    TReadHandle handle({QFile::encodeName(path), 10000});
    const TFinder finder(handle);
    qsizetype found = 0;
    for (auto _ : state) found = finder.first(criteria, 100).size();
    state.counters["listed"] = double(found);
}

void BM_Totals(benchmark::State& state, const TFindCriteria& criteria) {
    TReadHandle handle({QFile::encodeName(path), 10000});
    handle.mapFile();
    const TFinder finder(handle);
    qint64 count = 0;
    for (auto _ : state) count = finder.totals(criteria).count();
    state.counters["matches"] = double(count);
}

// The comparison of the kept tables with the ledgers that the program makes in the background at
// start, through a handle of its own as there.
void BM_CompareKeptTables(benchmark::State& state) {
    TReadHandle handle({QFile::encodeName(path), 10000});
    bool drifted = false;
    for (auto _ : state) drifted = CompareKeptTables(handle).any();
    state.counters["drifted"] = drifted ? 1 : 0;
}

// One to eight characters: every record, one in five, a few thousand, a few, none.
const char* const kQueries[] = {"员", "1", "餐", "水电", "成员3", "补习班", "支出项17", "ATM取现", "单号1234",
                                "高铁票 出差", "宠物粮", "不存在的文字", "x"};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0) {
        records = QByteArray(argv[1]).toInt();
        --argc, ++argv;
    }
    QTemporaryDir dir;
    path = dir.filePath("Kestrava.db");
    std::printf("building %d + %d + %d records...\n", records, records, records / 5);
    std::fflush(stdout);
    buildLedgerWithoutSearch();
    const double before = megabytes(path);
    const double saveBefore = saveMilliseconds(true), unsyncedBefore = saveMilliseconds(false);
    const double upgrade = seconds([] { withDatabase(addSearchTables); });
    withDatabase([](QSqlDatabase& db) { exec(db, "VACUUM"); });
    const double after = megabytes(path);
    const double saveAfter = saveMilliseconds(true), unsyncedAfter = saveMilliseconds(false);
    std::printf("file: %.1f MB without the index, %.1f MB with it: %+.1f %%\n", before, after,
                100 * (after - before) / before);
    std::printf("upgrade (index and totals built): %.1f s\n", upgrade);
    std::printf("save (median of 101): %.3f ms without the index, %.3f ms with it: %+.3f ms\n", saveBefore,
                saveAfter, saveAfter - saveBefore);
    std::printf("save unsynced (median of 101): %.3f ms without the index, %.3f ms with it: %+.3f ms\n",
                unsyncedBefore, unsyncedAfter, unsyncedAfter - unsyncedBefore);
    std::fflush(stdout);

    for (const char* query : kQueries) {
        benchmark::RegisterBenchmark((std::string("BM_First100/") + query).c_str(), BM_First100, textCriteria(query))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Totals/") + query).c_str(), BM_Totals, textCriteria(query))
            ->Unit(benchmark::kMillisecond);
    }
    for (const NamedCriteria& named : filterCriteria()) {
        benchmark::RegisterBenchmark((std::string("BM_First100/") + named.name).c_str(), BM_First100, named.criteria)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Totals/") + named.name).c_str(), BM_Totals, named.criteria)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_CompareKeptTables", BM_CompareKeptTables)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
