// The note suggestions on a ledger of 1,000,000 records: the notes offered for an item (nothing
// typed, one and two characters typed), the notes of every item starting with a character, the
// one item of a note; what keeping the counts adds to each record written; and the upgrade
// that counts the notes of an existing file. The target for a suggestion is under 30 ms.
//
// The generated ledgers hold one note only, so the counts are given 200,000 notes of their own
// beside what the records hold, as a household would gather over decades of notes written by
// hand. KESTRAVA_BENCH_LEDGER names a ledger generated before (see ledgergenerator.h).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

#include "data/engine/connection.h"
#include "data/ledger/schema.h"
#include "data/suggestions/suggestions.h"
#include "ledgergenerator.h"

namespace {

constexpr int kBenchNotes = 200000;

// Characters that notes are made of: common ones, so that one typed matches many notes.
const QString kNoteCharacters = QStringLiteral(
    "午饭晚早餐买菜超市水电燃气房租物业话费网费地铁公交打车加油停车医药看病挂号学费书本文具衣服鞋子"
    "礼物红包聚会外卖零食水果牛奶面包米面油盐酱醋茶烟酒维修家电家具保险理财");

void exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {}) {
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

struct SuggestionLedger {
    GeneratedLedger& ledger;
    double upgradeMs = 0;
    QString sampleNote;
    std::unique_ptr<TConnection> connection;

    SuggestionLedger() : ledger(generatedOnce(millionRecords())) {
        const QString name = QStringLiteral("bench-suggestions");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(ledger.database);
            if (!db.open()) qFatal("cannot open the ledger");
            UpgradeDatabase(db);
            // Back to the version before the counts, to time the upgrade that makes them.
            QSqlQuery query(db);
            for (const QString& statement : RemovalStatements(SuggestionStatements())) exec(query, statement);
            exec(query, QStringLiteral("PRAGMA user_version = 6"));
            QElapsedTimer timer;
            timer.start();
            UpgradeDatabase(db);
            upgradeMs = double(timer.nsecsElapsed()) / 1e6;
            addNotes(db);
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        connection = std::make_unique<TConnection>();
        connection->setDatabasePath(ledger.database);
        connection->setVerifyOnOpen(false);
        connection->Open();
    }

    static LedgerShape millionRecords() {
        LedgerShape shape;
        shape.payouts = 1000000;
        shape.incomes = 1000;
        shape.bankMovements = 1000;
        return shape;
    }

    void addNotes(const QSqlDatabase& db) {
        std::mt19937 random(7);
        QSqlQuery query(db);
        exec(query, QStringLiteral("BEGIN"));
        query.prepare(QStringLiteral("INSERT OR IGNORE INTO note_use (ledger, item, note, uses, last_used) "
                                     "VALUES ('payout', ?, ?, ?, ?)"));
        const QDate start(2000, 1, 1);
        for (int i = 0; i < kBenchNotes; ++i) {
            QString note;
            for (int length = 2 + int(random() % 6); length > 0; --length)
                note += kNoteCharacters.at(int(random() % kNoteCharacters.size()));
            if (i == kBenchNotes / 2) sampleNote = note;
            query.addBindValue(payoutItemName(int(random() % 30)));
            query.addBindValue(note);
            query.addBindValue(1 + int(random() % 20));
            query.addBindValue(start.addDays(int(random() % 9000)).toString(QStringLiteral("yyyy-MM-dd")));
            if (!query.exec()) qFatal("%s", qPrintable(query.lastError().text()));
        }
        exec(query, QStringLiteral("COMMIT"));
        exec(query, QStringLiteral("ANALYZE"));
    }
};

SuggestionLedger& suggestionLedger() {
    static SuggestionLedger ledger;
    return ledger;
}

void BM_NotesOfItem(benchmark::State& state, QString typed) {
    SuggestionLedger& ledger = suggestionLedger();
    int offered = 0;
    for (auto _ : state)
        offered = int(Suggestions::notes(ledger.connection.get(), TLedgerKind::Payout, payoutItemName(7), typed).size());
    state.counters["offered"] = offered;
    state.counters["upgrade_ms"] = ledger.upgradeMs;
}

void BM_NotesOfEveryItem(benchmark::State& state, QString typed) {
    SuggestionLedger& ledger = suggestionLedger();
    int offered = 0;
    for (auto _ : state)
        offered = int(Suggestions::notes(ledger.connection.get(), TLedgerKind::Payout, QString(), typed).size());
    state.counters["offered"] = offered;
}

void BM_OnlyItemOfNote(benchmark::State& state) {
    SuggestionLedger& ledger = suggestionLedger();
    for (auto _ : state)
        benchmark::DoNotOptimize(Suggestions::onlyItemOf(ledger.connection.get(), TLedgerKind::Payout, ledger.sampleNote));
}

// One payout with a note written in its own transaction, as a save writes it, with the counts
// kept (1) and with their triggers taken away (0): the difference is what keeping them costs.
void BM_SaveWithNote(benchmark::State& state) {
    SuggestionLedger& ledger = suggestionLedger();
    TConnection* connection = ledger.connection.get();
    const bool counted = state.range(0) != 0;
    if (!counted)
        for (const QString& statement : RemovalStatements(SuggestionStatements()))
            if (statement.startsWith(QLatin1String("DROP TRIGGER"))) ExecuteStatement(connection, statement);
    int saved = 0;
    for (auto _ : state) {
        TTransaction transaction(connection);
        ExecuteStatement(connection,
                         QStringLiteral("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?, ?, ?, ?, ?)"),
                         {QStringLiteral("2026-12-14"), memberName(1), payoutItemName(saved % 30), 12.5 + saved,
                          QStringLiteral("午饭%1").arg(saved % 50)});
        transaction.commit();
        ++saved;
    }
    if (!counted)
        for (const QString& statement : SuggestionStatements())
            if (statement.startsWith(QLatin1String("CREATE TRIGGER"))) ExecuteStatement(connection, statement);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_NotesOfItem/nothing_typed", BM_NotesOfItem, QString())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_NotesOfItem/one_character", BM_NotesOfItem, QStringLiteral("饭"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_NotesOfItem/two_characters", BM_NotesOfItem, QStringLiteral("外卖"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_NotesOfEveryItem/one_character", BM_NotesOfEveryItem, QStringLiteral("饭"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OnlyItemOfNote", BM_OnlyItemOfNote)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SaveWithNote", BM_SaveWithNote)->Arg(1)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
