// Budgets on a ledger of 1,000,000 payouts (30 items over seven years, each with a budget, and
// a budget for the whole month): the home page's budget lines of a year (read and shown), a
// year's budget report (its rows alone, and the window filled with its table and chart), and
// the overrun check after a save; the first page of a figure's records; and 收支分析's periods.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <memory>

#include "analysis/frmanalysis.h"
#include "budget/budgetpanel.h"
#include "budget/frmbudgetreport.h"
#include "common/drilldown.h"
#include "data/analysis/periodsums.h"
#include "data/budget/budgets.h"
#include "data/ledger/frmdata.h"
#include "find/frmfind.h"
#include "kit/printreport.h"
#include "ledgergenerator.h"

namespace {

const QDate kToday(2023, 5, 17);

struct Ledger {
    std::unique_ptr<GeneratedLedger> file;
    std::unique_ptr<TdataFm> dataModule;
};

Ledger& ledger() {
    static Ledger ledger = [] {
        Ledger made;
        LedgerShape shape;
        shape.payouts = 1000000;
        shape.incomes = 1000;
        shape.bankMovements = 200;
        made.file = std::make_unique<GeneratedLedger>(shape);
        made.dataModule = std::make_unique<TdataFm>(made.file->database, [](const QString&) {});
        made.dataModule->DataModuleCreate();
        const Budgets::TBudgetBook book(made.dataModule->Connect_Data);
        for (int i = 0; i < shape.payoutItems; ++i) {
            book.set(payoutItemName(i), QDate(2020, 1, 1), 12000 + 100 * i);
            book.set(payoutItemName(i), QDate(2023, 3, 1), 13000 + 50 * i);
        }
        book.set(Budgets::MonthTotal, QDate(2020, 1, 1), 400000);
        return made;
    }();
    dataFm = ledger.dataModule.get();
    return ledger;
}

void BM_BudgetYear(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    for (auto _ : state)
        benchmark::DoNotOptimize(Budgets::TBudgetBook(connection).year(2023, kToday));
}
BENCHMARK(BM_BudgetYear)->Unit(benchmark::kMillisecond);

void BM_HomeBudgetLines(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    TBudgetPanel panel;
    int year = 2022;
    for (auto _ : state) {
        panel.showYear(connection, year, kToday);
        year = year == 2022 ? 2023 : 2022;
    }
}
BENCHMARK(BM_HomeBudgetLines)->Unit(benchmark::kMillisecond);

void BM_BudgetReportRows(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TBudgetReportFm::reportRows(Budgets::TBudgetBook(connection).year(2023, kToday), 2023));
}
BENCHMARK(BM_BudgetReportRows)->Unit(benchmark::kMillisecond);

void BM_BudgetReportWindow(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    for (auto _ : state) {
        TBudgetReportFm report(connection, 2023, kToday);
        benchmark::DoNotOptimize(report.printedReport().title());
    }
}
BENCHMARK(BM_BudgetReportWindow)->Unit(benchmark::kMillisecond);

void BM_OverrunsAfterASave(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    const QList<QPair<QDate, QString>> written{{QDate(2023, 5, 17), payoutItemName(3)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Budgets::TBudgetBook(connection).overruns(written, kToday));
}
BENCHMARK(BM_OverrunsAfterASave)->Unit(benchmark::kMillisecond);

// A figure's records: the first page the find view lists (its 200 newest) for an item's month,
// an item's year, a day of an item and an account's balance (all its movements).
void BM_FigureRecordsFirstPage(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    const QString item = payoutItemName(3);
    const TFindCriteria figures[] = {
        DrillDown::ledgerInMonth(TLedgerKind::Payout, QDate(2023, 5, 1), item),
        DrillDown::ledgerBetween(TLedgerKind::Payout, QDate(2023, 1, 1), QDate(2023, 12, 31), item),
        DrillDown::ledgerBetween(TLedgerKind::Payout, QDate(2023, 5, 17), QDate(2023, 5, 17), item),
        TFindCriteria{.ledger = TLedgerKind::Bank, .card = accountText(1)},
    };
    const TFindCriteria& figure = figures[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(TFinder(TScanSource(connection)).first(figure, TFindFm::kListed));
}
BENCHMARK(BM_FigureRecordsFirstPage)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// 收支分析: a period's figures beside the period before and a year earlier (a month, a quarter,
// a year), and the window filled with its table, chart and trend for a year.
void BM_AnalysisPeriod(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    const Analysis::Period periods[] = {
        {QDate(2023, 5, 1), 1}, {QDate(2023, 4, 1), 3}, {QDate(2023, 1, 1), 12}};
    const Analysis::Period& period = periods[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Analysis::compare(connection, Analysis::Breakdown::PayoutItems, period));
}
BENCHMARK(BM_AnalysisPeriod)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AnalysisWindow(benchmark::State& state) {
    TConnection* connection = ledger().dataModule->Connect_Data;
    for (auto _ : state) {
        TAnalysisFm analysis(connection, kToday);
        benchmark::DoNotOptimize(analysis.rows().size());
    }
}
BENCHMARK(BM_AnalysisWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
