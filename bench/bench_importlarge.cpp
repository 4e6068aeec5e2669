// A large bill through `kestrava --import`: a wallet's CSV bill and a QIF file of 100,000 and
// 1,000,000 rows, stored into an empty ledger or only listed (--dry-run). Each run starts the
// build's program on a copy of the ledger, its listing sent to /dev/null, and reports the rows
// per second and the program's peak resident memory (what `/usr/bin/time -v` calls the maximum
// resident set size), so memory is measured from outside, as a user meets it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "billgenerator.h"
#include "ledgergenerator.h"

namespace {

const QString kFolder = QDir::tempPath() + QStringLiteral("/kestrava-bench-importlarge");

enum BillKind { WalletCsv = 0, Qif = 1 };

QString billFile(BillKind kind, int rows) {
    const QString path = kFolder + (kind == WalletCsv ? QStringLiteral("/wallet-%1.csv") : QStringLiteral("/qif-%1.qif")).arg(rows);
    if (!QFile::exists(path)) {
        const QString work = path + QStringLiteral(".writing");
        QFile file(work);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(work));
        if (kind == WalletCsv) writeWalletBill(file, rows);
        else writeQifFile(file, rows);
        file.close();
        QFile::rename(work, path);
    }
    return path;
}

// Members, items and accounts, no records: what the imported rows meet in a new household.
QString emptyLedger() {
    const QString path = kFolder + QStringLiteral("/ledger-empty.db");
    if (!QFile::exists(path)) {
        LedgerShape shape;
        shape.incomes = shape.payouts = shape.bankMovements = 0;
        generateLedger(path, shape);
    }
    return path;
}

struct Run {
    int status = -1;
    double seconds = 0;
    double peakMB = 0;
};

// Starts the program with the arguments, KESTRAVA_HOME on home, stdout to /dev/null.
Run runProgram(const QString& program, const QStringList& arguments, const QString& home) {
    QList<QByteArray> args = {QFile::encodeName(program)};
    for (const QString& argument : arguments) args << argument.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray homeVariable = QFile::encodeName(home);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("KESTRAVA_HOME", homeVariable.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMB = usage.ru_maxrss / 1024.0;
    return run;
}

// Arguments: the bill's kind, its rows, and 1 to store (0: --dry-run).
void BM_ImportCommand(benchmark::State& state) {
    const auto kind = BillKind(state.range(0));
    const int rows = int(state.range(1));
    const bool store = state.range(2) != 0;
    const QString bill = billFile(kind, rows);
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../kestrava"));
    QStringList arguments = {QStringLiteral("--import"), bill, QStringLiteral("--person"), memberName(0)};
    if (!store) arguments << QStringLiteral("--dry-run");
    Run run;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral("Data"));
        if (!QFile::copy(emptyLedger(), QDir(home.path()).filePath(QStringLiteral("Data/Kestrava.db")))) qFatal("cannot copy the ledger");
        state.ResumeTiming();
        run = runProgram(program, arguments, home.path());
        state.PauseTiming();
        if (run.status != 0) state.SkipWithError("the import failed");
        state.SetIterationTime(run.seconds);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["rows_per_s"] = rows / run.seconds;
    state.counters["peak_MB"] = run.peakMB;
    state.counters["file_MB"] = QFileInfo(bill).size() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDir().mkpath(kFolder);
    auto* benchmark = benchmark::RegisterBenchmark("BM_ImportCommand", BM_ImportCommand);
    benchmark->ArgNames({"csv0_qif1", "rows", "store"});
    for (int kind : {WalletCsv, Qif})
        for (int rows : {100000, 1000000})
            for (int store : {0, 1}) benchmark->Args({kind, rows, store});
    benchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
