// 手机记账 on a ledger of a million payouts, the page served on loopback:
//  BM_PhoneBurst      100 entries sent at once from 4 devices (25 each, every device on its
//                     own connections), then the same 100 again: each stored exactly once.
//  BM_PhoneSave       one entry sent and stored through the ledger's save, the round trip,
//                     while another device reads the page's lists, its entries and the note
//                     suggestions between the saves.
//  BM_PhoneRecord     the save alone (checks, the ledger record and its phone entry in one
//                     transaction), without the HTTP round trip.
#include <QApplication>
#include <QJsonArray>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "data/ledger/frmdata.h"
#include "data/phone/phonebook.h"
#include "ledgergenerator.h"
#include "phone/phoneservice.h"
#include "phoneclient.h"

namespace {

// One ledger, data module and phone service, shared by the three benchmarks. The service is built
// on the data module's raw pointer, so data is declared before it: members are destroyed in
// reverse order, and the service goes first.
struct Served {
    GeneratedLedger& ledger;
    std::unique_ptr<TdataFm> data;
    std::unique_ptr<TPhoneService> service;
    // Starts at the real time and then stands still until a benchmark adds seconds to it.
    QDateTime clock = QDateTime::currentDateTime();
    // Counts the entries made across all benchmarks, so that people, items and amounts keep
    // changing from one to the next.
    int made = 0;

    Served() : ledger(generatedOnce([] {
                   LedgerShape shape;
                   shape.payouts = 1000000;
                   return shape;
               }())) {
        data = std::make_unique<TdataFm>(ledger.database, [](const QString& text) { qFatal("%s", qPrintable(text)); });
        data->DataModuleCreate();
        dataFm = data.get();
        // Limits are per minute; the clock moves on between runs, so the runs are never slowed by them.
        Phone::setClock([this] { return clock; });
        service = std::make_unique<TPhoneService>(data.get(), ledger.dir.filePath(QStringLiteral("kestrava.ini")));
        service->setAddresses({QHostAddress(QHostAddress::LocalHost)});
        // Port 0 lets the system pick a free port, which is why the clients ask for
        // listeningPort() after the start.
        service->setPort(0);
        if (!service->start()) qFatal("%s", qPrintable(service->lastError()));
    }

    // The returned text is the token a PhoneClient is made with, and deviceOfToken finds the
    // device by it.
    QString pairDevice(const QString& name) const { return Phone::TPhoneBook(data.get()).pair(name); }

    // Braced initialisers run from left to right, so the person uses made before its increment and
    // the amount uses it after. The first call gives person 0, item 0 and 2.50; amounts run from
    // 1.50 to 500.50. The caller must keep the id unique, as a repeated one is not stored again.
    QJsonObject entry(const QString& id) {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("ledger"), QStringLiteral("payout")},
                {QStringLiteral("date"), QStringLiteral("2026-05-04")},
                {QStringLiteral("person"), memberName(made % 5)},
                {QStringLiteral("item"), payoutItemName(made++ % 30)},
                {QStringLiteral("amount"), QStringLiteral("%1.50").arg(made % 500 + 1)},
                {QStringLiteral("note"), QStringLiteral("手机")}};
    }

    // Returns the first column of the first row, or -1 if the query gives no row.
    int count(const char* sql) const {
        QSqlQuery query = ExecuteStatement(data->Connect_Data, QString::fromLatin1(sql));
        return query.next() ? query.value(0).toInt() : -1;
    }
};

// Built on the first call, which comes from a running benchmark, so the QApplication made in main
// already exists. Records stored by one benchmark stay in the ledger for the next.
Served& served() {
    static Served s;
    return s;
}

void BM_PhoneBurst(benchmark::State& state) {
    Served& s = served();
    std::vector<std::unique_ptr<PhoneClient>> devices;
    for (int d = 0; d < 4; ++d)
        devices.push_back(std::make_unique<PhoneClient>(s.service->listeningPort(), s.pairDevice(QStringLiteral("手机%1").arg(d))));
    int run = 0;
    int stored = 0, repeats = 0, failed = 0;
    for (auto _ : state) {
        // The clock does not move during a run, so all 200 requests of the two passes fall at the
        // same instant for the limits.
        s.clock = s.clock.addSecs(120);
        const int before = s.count("SELECT count(*) FROM payout");
        QList<QJsonObject> entries;
        // The run number keeps ids new in each iteration: run 2, entry 7 is burst-2-007.
        for (int i = 0; i < 100; ++i) entries << s.entry(QStringLiteral("burst-%1-%2").arg(run).arg(i, 3, 10, QLatin1Char('0')));
        for (int pass = 0; pass < 2; ++pass) {
            // All 100 requests are started before the first reply is finished, so that they
            // overlap. Entry i goes to device i % 4 in both passes, so a repeat comes from the
            // device that sent it first.
            QList<QNetworkReply*> replies;
            for (int i = 0; i < 100; ++i)
                replies << devices[i % 4]->start("POST", QStringLiteral("/api/entries"), QJsonDocument(entries[i]).toJson());
            for (QNetworkReply* reply : replies) {
                const int status = PhoneClient::finish(reply).status;
                // 201 means newly stored and 200 already there, so a good run counts 100 of each.
                stored += status == 201;
                repeats += status == 200;
                failed += status != 200 && status != 201;
            }
        }
        // Checks the table itself, whatever the statuses said.
        if (s.count("SELECT count(*) FROM payout") - before != 100) state.SkipWithError("not stored exactly once");
        ++run;
    }
    state.counters["stored"] = benchmark::Counter(stored, benchmark::Counter::kAvgIterations);
    state.counters["repeats"] = benchmark::Counter(repeats, benchmark::Counter::kAvgIterations);
    state.counters["failed"] = benchmark::Counter(failed, benchmark::Counter::kAvgIterations);
    state.counters["payouts"] = s.count("SELECT count(*) FROM payout");
}

void BM_PhoneSave(benchmark::State& state) {
    Served& s = served();
    PhoneClient phone(s.service->listeningPort(), s.pairDevice(QStringLiteral("记账手机")));
    PhoneClient reader(s.service->listeningPort(), s.pairDevice(QStringLiteral("看账手机")));
    int run = 0;
    for (auto _ : state) {
        s.clock = s.clock.addSecs(60);
        // The page as another phone uses it, served between the saves.
        state.PauseTiming();
        // A failed read skips the reads after it, and the run is marked as an error below.
        const bool read = reader.send("GET", QStringLiteral("/api/lists")).status == 200 &&
                          reader.send("GET", QStringLiteral("/api/entries")).status == 200 &&
                          reader.send("GET", QStringLiteral("/api/notes?ledger=payout&item=x&typed=y")).status == 200;
        const QByteArray body = QJsonDocument(s.entry(QStringLiteral("save-%1").arg(run++, 6, 10, QLatin1Char('0')))).toJson();
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        const int status = phone.send("POST", QStringLiteral("/api/entries"), body).status;
        // Only the POST is timed by hand; this needs the UseManualTime set in main.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (status != 201 || !read) state.SkipWithError("a request failed");
    }
    state.counters["payouts"] = s.count("SELECT count(*) FROM payout");
}

void BM_PhoneRecord(benchmark::State& state) {
    Served& s = served();
    const Phone::TPhoneBook book(s.data.get());
    const qint64 device = book.deviceOfToken(s.pairDevice(QStringLiteral("直存手机")))->id;
    int run = 0;
    for (auto _ : state) {
        const QJsonObject e = s.entry(QStringLiteral("record-%1").arg(run++, 6, 10, QLatin1Char('0')));
        // Filled by position, and nearly all fields are strings, so a swapped pair would still
        // compile. Building the entry is inside the timed loop.
        const Phone::EntryInput input{e.value(QStringLiteral("id")).toString(),     TLedgerKind::Payout,
                                      e.value(QStringLiteral("date")).toString(),   e.value(QStringLiteral("person")).toString(),
                                      e.value(QStringLiteral("item")).toString(),   e.value(QStringLiteral("amount")).toString(),
                                      e.value(QStringLiteral("note")).toString()};
        benchmark::DoNotOptimize(book.record(device, input));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Wall time, because waiting for replies uses little CPU time. The fixed iterations add 500
    // payouts here and 50 in each of the other two.
    benchmark::RegisterBenchmark("BM_PhoneBurst", BM_PhoneBurst)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_PhoneSave", BM_PhoneSave)->Iterations(50)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("BM_PhoneRecord", BM_PhoneRecord)->Iterations(50)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
