// Fast entry in the payout editor on a ledger of 1,000,000 payouts: the time from Enter in
// 备注 (the record saved) to the editor ready for the next record (新建 started, 日期 and 人员
// kept, the focus on 项目). The target is under 30 ms.
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "data/ledger/frmdata.h"
#include "editors/frmPayout.h"
#include "kit/dateedit.h"
#include "kit/dbedit.h"
#include "ledgergenerator.h"

namespace {

// Opens a payout editor on a freshly generated ledger and times the Enter key sent to its note
// field. Date and person are typed once, before the loop; item, amount and note are refilled with
// the timer paused. Each pass therefore relies on the one before having started a new record.
struct Ledger {
    QTemporaryDir dir;
    std::unique_ptr<TdataFm> dataModule;
};

void BM_EnterToNextRecord(benchmark::State& state) {
    Ledger ledger;
    const QString path = ledger.dir.filePath("Kestrava.db");
    LedgerShape shape;
    shape.payouts = int(state.range(0));
    shape.incomes = 1000;
    shape.bankMovements = 200;
    generateLedger(path, shape);
    ledger.dataModule = std::make_unique<TdataFm>(path, [](const QString&) {});
    ledger.dataModule->DataModuleCreate();
    dataFm = ledger.dataModule.get();

    auto view = std::make_unique<TPayoutFm>();
    view->FirstRun();
    auto* date = view->findChild<TDBDateEdit*>("CmbBx_Riqi");
    auto* person = view->findChild<TDBComboBox*>("CmbBx_Renyuan");
    auto* item = view->findChild<TDBComboBox*>("CmbBx_Xiangmu");
    auto* amount = view->findChild<TDBEdit*>("Edit_Jine");
    auto* note = view->findChild<TDBMemo*>("Memo_Beizhu");
    view->Btn_NewClick();
    date->setText(QStringLiteral("2026-12-14"));
    person->setText(memberName(1));
    int saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // With 50 iterations the 31st record returns to item 0, while amounts climb from 12.5 to
        // 61.5.
        item->setText(payoutItemName(saved % 30));
        amount->setText(QString::number(12.5 + saved));
        note->setText(QStringLiteral("午餐"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        state.ResumeTiming();
        // sendEvent returns only after the handlers have run, so the save is timed but anything
        // they post to the event loop is not.
        QCoreApplication::sendEvent(note, &enter);
        ++saved;
    }
    if (view->nowDataStatus() == TNowDataStatus{ndsAppend} && date->text() == QLatin1String("2026-12-14"))
        state.counters["saved"] = saved;
    else
        state.SkipWithError("the next record did not start");
    // The editor goes first, while the global and the data module behind it still exist.
    view.reset();
    dataFm = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_EnterToNextRecord", BM_EnterToNextRecord)
        ->Arg(10000)
        ->Arg(1000000)
        ->Iterations(50)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
