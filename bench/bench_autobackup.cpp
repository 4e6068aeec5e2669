// An automatic backup of a large ledger while the user goes on saving records, and the wait
// at exit. The backup runs on a thread of its own; what the GUI thread feels is the time of
// each save made meanwhile (max_save_ms) and the longest gap between two turns of its event
// loop (max_gap_ms), both to stay far under 50 ms. exit_wait_ms is what exit waits when it
// finds a backup just started: at most one backup (backup_ms, the same backup left alone).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "data/files/autobackup.h"
#include "data/ledger/frmdata.h"
#include "ledgergenerator.h"

namespace {

LedgerShape shapeOf(int records) {
    LedgerShape shape;
    shape.incomes = shape.payouts = records / 2;
    return shape;
}

// Between two saves: about as often as a quick typist stores a payout.
constexpr int kSaveEveryMs = 500;

void savePayout(TdataFm& dm, int n) {
    TTable* payout = dm.Tbl_Payout;
    payout->Append();
    payout->FieldByName("riqi")->setAsString("2026-12-14");
    payout->FieldByName("renyuan")->setAsString(memberName(1));
    payout->FieldByName("xiangmu")->setAsString(payoutItemName(1));
    payout->FieldByName("jine")->setAsFloat(n + 0.5);
    payout->Post();
}

}  // namespace

static void BM_AutoBackupWhileSaving(benchmark::State& state) {
    GeneratedLedger& ledger = generatedOnce(shapeOf(int(state.range(0))));
    TdataFm dm(ledger.database, {});
    dm.DataModuleCreate();
    dm.Connect_Data->requireIntactFile();  // the start-up check, done before the clock
    const QString folder = ledger.dir.filePath("Data/Backups");
    double maxSave = 0, maxGap = 0, backupMs = 0;
    int saves = 0;
    // The same saves without a backup running, for comparison.
    {
        double quiet = 0;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer save;
            save.start();
            savePayout(dm, ++saves);
            quiet = std::max(quiet, save.nsecsElapsed() / 1e6);
            QThread::msleep(100);
        }
        state.counters["quiet_max_save_ms"] = quiet;
        saves = 0;
    }
    for (auto _ : state) {
        AutoBackup::TBackupRunner runner;
        QElapsedTimer whole, sinceTurn, sinceSave;
        whole.start();
        runner.start(ledger.database, folder, {.keepAll = true});
        sinceTurn.start();
        sinceSave.start();
        while (runner.running()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            maxGap = std::max(maxGap, sinceTurn.nsecsElapsed() / 1e6);
            if (sinceSave.elapsed() >= kSaveEveryMs) {
                QElapsedTimer save;
                save.start();
                savePayout(dm, ++saves);
                maxSave = std::max(maxSave, save.nsecsElapsed() / 1e6);
                sinceSave.restart();
            }
            sinceTurn.restart();
        }
        runner.wait();
        backupMs += whole.nsecsElapsed() / 1e6;
        state.SetIterationTime(whole.nsecsElapsed() / 1e9);
    }
    state.counters["backup_ms"] = backupMs / state.iterations();
    state.counters["max_save_ms"] = maxSave;
    state.counters["max_gap_ms"] = maxGap;
    state.counters["saves"] = saves;
}
BENCHMARK(BM_AutoBackupWhileSaving)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ExitWaitsForOneBackup(benchmark::State& state) {
    GeneratedLedger& ledger = generatedOnce(shapeOf(int(state.range(0))));
    const QString folder = ledger.dir.filePath("Data/Backups");
    double alone = 0, waited = 0;
    for (auto _ : state) {
        AutoBackup::TBackupRunner runner;
        QElapsedTimer clock;
        clock.start();
        runner.start(ledger.database, folder, {.keepAll = true});
        runner.wait();
        alone += clock.nsecsElapsed() / 1e6;
        AutoBackup::TBackupRunner atExit;
        atExit.start(ledger.database, folder, {.keepAll = true});
        clock.restart();
        atExit.wait();  // what exit does when it finds a backup running
        waited += clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["backup_ms"] = alone / state.iterations();
    state.counters["exit_wait_ms"] = waited / state.iterations();
}
BENCHMARK(BM_ExitWaitsForOneBackup)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
