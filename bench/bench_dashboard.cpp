// The dashboard's four tables (FirstRun) against the per-cell algorithm, on one ledger per
// size: N incomes, N payouts and N / 5 bank movements; 5 members, 30 payout items, 10 accounts.
// Beside them, on the same ledger, what else reads a year's or a month's records: the payout
// editor's per-day table and a month listed in the payout editor.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

#include "data/ledger/frmdata.h"
#include "data/ledger/ledgerstats.h"
#include "editors/frmPayout.h"
#include "kit/stringgrid.h"
#include "kit/spinedit.h"
#include "ledgergenerator.h"
#include "percelloracle.h"
#include "stats/frmhomepage.h"

namespace {

// One ledger at a time: generating the big one takes a while, so each size is built once
// and shared by the dashboard and the per-cell runs; the previous size is dropped first.
struct Ledger {
    QTemporaryDir dir;
    std::unique_ptr<TdataFm> dataModule;
    double dataModuleMB = 0;
};

std::unique_ptr<Ledger> current;
int currentSize = 0;
std::map<int, double> dashboardSeconds;

Ledger& ledgerOf(int records) {
    if (currentSize != records) {
        current.reset();
        dataFm = nullptr;
        current = std::make_unique<Ledger>();
        const QString path = current->dir.filePath("Kestrava.db");
        // Generating a million records takes many minutes: KESTRAVA_BENCH_LEDGER names one
        // generated before (see ledgergenerator.h), copied in for the largest size.
        const QString generatedBefore = qEnvironmentVariable("KESTRAVA_BENCH_LEDGER");
        if (records >= 1000000 && !generatedBefore.isEmpty()) {
            if (!QFile::copy(generatedBefore, path)) qFatal("cannot copy %s", qPrintable(generatedBefore));
        } else {
            LedgerShape shape;
            shape.incomes = shape.payouts = records;
            shape.bankMovements = records / 5;
            generateLedger(path, shape);
        }
        const double before = currentMemoryMB();
        current->dataModule = std::make_unique<TdataFm>(path, [](const QString&) {});
        current->dataModule->DataModuleCreate();
        current->dataModuleMB = currentMemoryMB() - before;
        currentSize = records;
    }
    dataFm = current->dataModule.get();
    return *current;
}

void BM_Dashboard(benchmark::State& state) {
    const int records = int(state.range(0));
    Ledger& ledger = ledgerOf(records);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        THomepageFm view;
        view.FirstRun();
        // The page as shown; closing it (which ends any reading it left running) is not timed.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        benchmark::DoNotOptimize(view.findChild<TStringGrid*>("Strgrd_Payout")->Cells(1, 1));
    }
    dashboardSeconds[records] = seconds / double(state.iterations());
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["datamodule_MB"] = ledger.dataModuleMB;
}

// A change of the year on a dashboard already open: all four tables computed again, and with
// the charts in view also the three charts redrawn from the tables' cells. The first change
// after opening may wait for the rest of the books read in the background; it is made before
// the timing (see BM_FirstYearChange for it).
void BM_YearChange(benchmark::State& state, bool charts) {
    ledgerOf(int(state.range(0)));
    THomepageFm view;
    view.FirstRun();
    if (charts) view.findChild<QToolButton*>("Btn_ShowCharts")->click();
    auto* year = view.findChild<TSpinEdit*>("SpEdit_Year");
    year->stepBy(1);
    int step = -1;
    for (auto _ : state) {
        year->stepBy(step);
        step = -step;
    }
}

// The year changed at once after the dashboard opened: the worst case, which waits for the
// background reading of every year's figures to end.
void BM_FirstYearChange(benchmark::State& state) {
    ledgerOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<THomepageFm>();
        view->FirstRun();
        auto* year = view->findChild<TSpinEdit*>("SpEdit_Year");
        state.ResumeTiming();
        year->stepBy(-1);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

// Each table on its own, on a view already set up, to see where the time goes.
void BM_Table(benchmark::State& state, void (THomepageFm::*table)()) {
    ledgerOf(int(state.range(0)));
    THomepageFm view;
    view.FirstRun();
    for (auto _ : state) (view.*table)();
}

// The payout editor's 每日 table of a month of the generated years.
void BM_PerDayTable(benchmark::State& state) {
    ledgerOf(int(state.range(0)));
    TPayoutFm view;
    view.FirstRun();
    view.findChild<TSpinEdit*>("SpEdit_Year_lst")->setText(QStringLiteral("2023"));
    view.findChild<QComboBox*>("CmbBx_Month_lst")->setCurrentText(QStringLiteral("05"));
    for (auto _ : state) view.Payout_stat();
}

// The payout editor's list filtered to a month, the user choosing another month in turn.
void BM_MonthListed(benchmark::State& state) {
    ledgerOf(int(state.range(0)));
    TPayoutFm view;
    view.FirstRun();
    view.findChild<QRadioButton*>("Radio_Btn_Month")->click();
    view.findChild<TSpinEdit*>("SpEdit_Year")->setText(QStringLiteral("2023"));
    auto* month = view.findChild<QComboBox*>("CmbBx_Month");
    int index = 4;
    for (auto _ : state) {
        month->setCurrentIndex(index);
        emit month->activated(index);
        index = index == 4 ? 5 : 4;
    }
}

// One ledger's pass on its own: the payout matrix of one year, against every year's book.
void BM_PayoutPass(benchmark::State& state, bool everyYear) {
    ledgerOf(int(state.range(0)));
    QStringList items;
    for (int i = 0; i < LedgerShape().payoutItems; ++i) items << payoutItemName(i);
    for (auto _ : state) {
        if (everyYear)
            benchmark::DoNotOptimize(LedgerStats::bookLedger(dataFm->Connect_Data, LedgerStats::Ledger::Payout, items));
        else
            benchmark::DoNotOptimize(
                LedgerStats::scanLedger(dataFm->Connect_Data, LedgerStats::Ledger::Payout, items, QStringLiteral("2023")));
    }
}

void BM_PerCell(benchmark::State& state) {
    const int records = int(state.range(0));
    ledgerOf(records);
    const QString year = QDate::currentDate().toString("yyyy");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TStringGrid income, payout, bank, summary;
        PerCellOracle::incomeStat(&income, year);
        PerCellOracle::payoutStat(&payout, year);
        PerCellOracle::bankStat(&bank);
        PerCellOracle::sumStat(&summary, year);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(payout.Cells(1, 1));
    }
    seconds /= double(state.iterations());
    if (dashboardSeconds.count(records) && dashboardSeconds[records] > 0)
        state.counters["times_dashboard"] = seconds / dashboardSeconds[records];
    state.counters["peak_MB"] = peakMemoryMB();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sizes in rising order, each dashboard run right before its per-cell run.
    const struct {
        int records;
        int dashboardIterations;
        int perCellIterations;
    } sizes[] = {{10000, 20, 3}, {100000, 10, 1}, {1000000, 5, 1}};
    for (const auto& size : sizes) {
        benchmark::RegisterBenchmark("BM_Dashboard", BM_Dashboard)
            ->Arg(size.records)
            ->UseManualTime()
            ->Iterations(size.dashboardIterations)
            ->Unit(benchmark::kMillisecond);
        for (const bool charts : {false, true})
            benchmark::RegisterBenchmark(charts ? "BM_YearChange/charts" : "BM_YearChange/tables", BM_YearChange, charts)
                ->Arg(size.records)
                ->Iterations(size.dashboardIterations)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FirstYearChange", BM_FirstYearChange)
            ->Arg(size.records)
            ->Iterations(size.dashboardIterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PerDayTable", BM_PerDayTable)
            ->Arg(size.records)
            ->Iterations(size.dashboardIterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MonthListed", BM_MonthListed)
            ->Arg(size.records)
            ->Iterations(size.dashboardIterations)
            ->Unit(benchmark::kMillisecond);
        for (const bool everyYear : {false, true})
            benchmark::RegisterBenchmark(everyYear ? "BM_PayoutPass/everyYear" : "BM_PayoutPass/oneYear", BM_PayoutPass,
                                         everyYear)
                ->Arg(size.records)
                ->Iterations(size.dashboardIterations)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PerCell", BM_PerCell)
            ->Arg(size.records)
            ->Iterations(size.perCellIterations)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& [name, table] : {std::pair{"BM_Income_stat", &THomepageFm::Income_stat},
                                      std::pair{"BM_Payout_stat", &THomepageFm::Payout_stat},
                                      std::pair{"BM_bank_stat", &THomepageFm::bank_stat},
                                      std::pair{"BM_sum_stat", &THomepageFm::sum_stat}})
        benchmark::RegisterBenchmark(name, BM_Table, table)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    current.reset();
    return 0;
}
