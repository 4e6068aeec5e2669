// Opening the data module (the eight tables read) on a large ledger.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "data/ledger/frmdata.h"
#include "ledgergenerator.h"

// Generates one ledger before the timed loop, then measures building, opening and destroying a
// data module on that same file, since the module's destructor runs inside each iteration.
static void BM_OpenDataModule(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Kestrava.db");
    LedgerShape shape;
    shape.incomes = shape.payouts = static_cast<int>(state.range(0));
    // A fifth as many bank movements: 100000 gives 100000 incomes, 100000 payouts and 20000
    // movements.
    shape.bankMovements = static_cast<int>(state.range(0) / 5);
    generateLedger(path, shape);
    for (auto _ : state) {
        TdataFm dm(path, [](const QString&) {});
        dm.DataModuleCreate();
        benchmark::DoNotOptimize(dm.Tbl_Income->RecordCount());
    }
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(BM_OpenDataModule)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
