// The payout editor on ledgers of N payouts (N = 10,000, 100,000, 1,000,000; 30 payout
// items, records spread over seven years): the per-day table against the per-cell
// algorithm, opening the view, and saving a batch of 30 rows.
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

#include "common/common.h"
#include "data/ledger/frmdata.h"
#include "editors/frmPayout.h"
#include "kit/dateedit.h"
#include "kit/dbedit.h"
#include "kit/spinedit.h"
#include "kit/stringgrid.h"
#include "ledgergenerator.h"
#include "percelloracle.h"

namespace {

// A month in the middle of the generated years.
const QString kYear = QStringLiteral("2023");
const QString kMonth = QStringLiteral("05");

struct Ledger {
    QTemporaryDir dir;
    std::unique_ptr<TdataFm> dataModule;
};

std::unique_ptr<Ledger> current;
int currentSize = 0;
std::map<int, double> perDaySeconds;

// One ledger at a time, built once per size and shared by the runs of that size.
void useLedger(int payouts) {
    if (currentSize != payouts) {
        current.reset();
        dataFm = nullptr;
        current = std::make_unique<Ledger>();
        const QString path = current->dir.filePath("Kestrava.db");
        LedgerShape shape;
        shape.payouts = payouts;
        shape.incomes = 1000;
        shape.bankMovements = 200;
        generateLedger(path, shape);
        current->dataModule = std::make_unique<TdataFm>(path, [](const QString&) {});
        current->dataModule->DataModuleCreate();
        currentSize = payouts;
    }
    dataFm = current->dataModule.get();
}

std::unique_ptr<TPayoutFm> preparedView() {
    auto view = std::make_unique<TPayoutFm>();
    view->FirstRun();
    view->findChild<TSpinEdit*>("SpEdit_Year_lst")->setText(kYear);
    view->findChild<QComboBox*>("CmbBx_Month_lst")->setCurrentText(kMonth);
    return view;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PerDayTable(benchmark::State& state) {
    const int payouts = int(state.range(0));
    useLedger(payouts);
    auto view = preparedView();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view->Payout_stat();
        seconds += secondsSince(start);
    }
    benchmark::DoNotOptimize(view->findChild<TStringGrid*>("StrGrd_PayoutDispaly")->Cells(1, 1));
    perDaySeconds[payouts] = seconds / double(state.iterations());
    state.counters["peak_MB"] = peakMemoryMB();
}

void BM_PerDayPerCell(benchmark::State& state) {
    const int payouts = int(state.range(0));
    useLedger(payouts);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TStringGrid grid;
        PerCellOracle::dailyPayout(&grid, kYear, kMonth);
        seconds += secondsSince(start);
        benchmark::DoNotOptimize(grid.Cells(1, 1));
    }
    seconds /= double(state.iterations());
    if (perDaySeconds.count(payouts) && perDaySeconds[payouts] > 0)
        state.counters["times_per_day_table"] = seconds / perDaySeconds[payouts];
}

// What the main window does to open the view: a new instance, FirstRun, hosted.
void BM_OpenView(benchmark::State& state) {
    useLedger(int(state.range(0)));
    QWidget workArea;
    workArea.resize(760, 540);
    workArea.show();
    for (auto _ : state) {
        auto view = std::make_unique<TPayoutFm>();
        view->FirstRun();
        HostView(view->panChild(), &workArea);
        QCoreApplication::processEvents();  // lays out and paints the hosted view
        state.PauseTiming();
        view->cmdCloseClick();
        view.reset();
        state.ResumeTiming();
    }
}

// 保存全部 on a batch with an amount in each of the 30 rows, the view hosted and shown, so
// the list's update is part of it. Each run adds its 30 records to the ledger.
void BM_BatchSave(benchmark::State& state) {
    useLedger(int(state.range(0)));
    QWidget workArea;
    workArea.resize(760, 540);
    workArea.show();
    auto view = preparedView();
    auto* grid = view->findChild<TStringGrid*>("StrGrd_AddMuch");
    auto* date = view->findChild<TDateEdit*>("Cmb_Date");
    auto* person = view->findChild<TDBComboBox*>("Cmb_Renyuan");
    HostView(view->panChild(), &workArea);
    QCoreApplication::processEvents();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->Btn_AddMuchClick();
        date->setText(QStringLiteral("2026-12-14"));
        person->setText(memberName(0));
        rows = grid->RowCount() - 1;
        for (int row = 1; row <= rows; ++row) grid->setCells(1, row, QString::number(row * 1.25));
        state.ResumeTiming();
        view->Btn_SaveMuchClick();
        QCoreApplication::processEvents();
    }
    view->cmdCloseClick();
    state.counters["rows"] = rows;
    state.counters["payouts_after"] = dataFm->Tbl_Payout->RecordCount();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sizes in rising order, each per-day run right before its per-cell run.
    const struct {
        int payouts;
        int perDayIterations;
        int perCellIterations;
    } sizes[] = {{10000, 50, 3}, {100000, 20, 1}, {1000000, 10, 1}};
    for (const auto& size : sizes) {
        benchmark::RegisterBenchmark("BM_PerDayTable", BM_PerDayTable)
            ->Arg(size.payouts)
            ->Iterations(size.perDayIterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PerDayPerCell", BM_PerDayPerCell)
            ->Arg(size.payouts)
            ->Iterations(size.perCellIterations)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_OpenView", BM_OpenView)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BatchSave", BM_BatchSave)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    current.reset();
    return 0;
}
