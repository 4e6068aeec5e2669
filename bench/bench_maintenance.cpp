// Backing up and compacting a large ledger, each against a plain copy of the same file timed
// in the same iteration: the counter x_copy is command time / copy time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "data/files/databasefiles.h"
#include "ledgergenerator.h"

namespace {

LedgerShape shapeOf(int records) {
    LedgerShape shape;
    shape.incomes = shape.payouts = records;
    shape.bankMovements = 0;
    return shape;
}

double secondsOf(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The yardstick: the file copied as a file manager would copy it, and the same made durable.
struct CopyTimes {
    double plain = 0;
    double synced = 0;
};
CopyTimes timeCopy(const QString& from) {
    const QString to = from + ".copy";
    CopyTimes times;
    QFile::remove(to);
    times.plain = secondsOf([&] { QFile::copy(from, to); });
    QFile::remove(to);
    times.synced = secondsOf([&] {
        QFile::copy(from, to);
        syncFile(to);
    });
    QFile::remove(to);
    return times;
}

void runAgainstCopy(benchmark::State& state, const std::function<void(const QString& database)>& command) {
    GeneratedLedger& ledger = generatedOnce(shapeOf(int(state.range(0))));
    double commandSeconds = 0, copySeconds = 0, syncedCopySeconds = 0;
    for (auto _ : state) {
        const CopyTimes copy = timeCopy(ledger.database);
        const double seconds = secondsOf([&] { command(ledger.database); });
        state.SetIterationTime(seconds);
        commandSeconds += seconds;
        copySeconds += copy.plain;
        syncedCopySeconds += copy.synced;
    }
    state.counters["copy_ms"] = copySeconds * 1000 / state.iterations();
    state.counters["synced_copy_ms"] = syncedCopySeconds * 1000 / state.iterations();
    state.counters["x_copy"] = commandSeconds / copySeconds;
    state.counters["x_synced_copy"] = commandSeconds / syncedCopySeconds;
    state.counters["file_MB"] = QFileInfo(ledger.database).size() / 1e6;
}

}  // namespace

static void BM_Backup(benchmark::State& state) {
    runAgainstCopy(state, [](const QString& database) {
        DatabaseFiles::BackupDatabase(database, QFileInfo(database).absolutePath() + "/Kestrava.bak");
    });
}
BENCHMARK(BM_Backup)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Compact(benchmark::State& state) {
    runAgainstCopy(state, [](const QString& database) { DatabaseFiles::CompactDatabase(database); });
}
BENCHMARK(BM_Compact)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of both commands that reads the written file back: every page and tree.
static void BM_CheckStructure(benchmark::State& state) {
    runAgainstCopy(state, [](const QString& database) {
        DatabaseFiles::CheckDatabaseFile(database, DatabaseFiles::Depth::Structure);
    });
}
BENCHMARK(BM_CheckStructure)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
