// Bill import: a 10,000-row bill read and shown in the import window's preview, and the same
// bill imported, both with a ledger of 1,000,000 records (both targets: under a second). The
// preview's steps are timed on their own too: reading the file, and deciding its rows.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "bills/billtext.h"
#include "data/bills/billimport.h"
#include "data/engine/connection.h"
#include "import/frmimport.h"
#include "import/importpreview.h"
#include "ledgergenerator.h"

namespace {

// Times two stages of a bill import: reading a bill into the preview window, and planning and
// storing it in a ledger. The bill and the ledgers are files in this folder of the system's
// temporary directory, made on first use and kept, so later runs skip the generating. main creates
// the folder before the benchmarks run, and each benchmark opens its ledger before its timed loop.
const QString kFolder = QDir::tempPath() + QStringLiteral("/kestrava-bench-import");

// A month of a wallet's bill in the 2023-on layout, in GBK as delivered: payments, wages,
// neutral moves and refunds, each with an order number of its own. Re-saved by a spreadsheet,
// the dates lose their seconds and the order numbers their digits.
QByteArray alipayBill(int rows, bool resaved = false) {
    QString text = QStringLiteral("------------------------------------------------------------------------------------\n"
                                  "导出信息：\n姓名：测试\n共%1笔记录\n\n"
                                  "------------------------支付宝（中国）网络技术有限公司  电子客户回单------------------------\n"
                                  "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\n")
                       .arg(rows);
    static const QStringList categories = {QStringLiteral("餐饮美食"), QStringLiteral("交通出行"), QStringLiteral("日用百货"),
                                           QStringLiteral("服饰装扮"), QStringLiteral("医疗健康")};
    for (int i = 0; i < rows; ++i) {
        const QString when = resaved ? QStringLiteral("2024/3/%1 %2:%3").arg(1 + i % 28).arg(i % 24).arg(i % 60, 2, 10, QLatin1Char('0'))
                                     : QStringLiteral("2024-03-%1 %2:%3:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                           .arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString order = resaved ? QStringLiteral("2.02403E+27") : QStringLiteral("20240301220011%1").arg(i, 14, 10, QLatin1Char('0'));
        const double amount = 1 + (i * 37 % 50000) / 100.0;
        QString direction = QStringLiteral("支出");
        QString category = categories.at(i % categories.size());
        QString product = QStringLiteral("商品%1").arg(i % 300);
        QString status = QStringLiteral("交易成功");
        if (i % 50 == 7) direction = QStringLiteral("收入");
        if (i % 50 == 9) direction = QStringLiteral("不计收支"), product = QStringLiteral("余额宝-自动转入");
        text += QStringLiteral("%1,%2,商户%3,/,%4,%5,%6,余额宝,%7,%8\t,/,/,\n")
                    .arg(when, category).arg(i % 400).arg(product, direction, QString::number(amount, 'f', 2), status, order);
    }
    return encodeText(text, TextEncoding::Gb18030);
}

QString billFile(bool resaved = false) {
    const QString path = kFolder + (resaved ? QStringLiteral("/bill-10000-resaved.csv") : QStringLiteral("/bill-10000.csv"));
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(alipayBill(10000, resaved));
    }
    return path;
}

QString ledgerFile(int records) {
    const QString path = kFolder + QStringLiteral("/ledger-%1.db").arg(records);
    if (!QFile::exists(path)) {
        LedgerShape shape;
        shape.incomes = records / 2;
        // The remainder goes to payouts, so an odd size still adds up: 5 records give 2 incomes
        // and 3 payouts.
        shape.payouts = records - shape.incomes;
        shape.bankMovements = 0;
        generateLedger(path, shape);
    }
    return path;
}

std::unique_ptr<TConnection> open(const QString& path) {
    auto connection = std::make_unique<TConnection>();
    connection->setDatabasePath(path);
    connection->Open();
    connection->requireIntactFile();  // the page check is start-up's, not the import's
    return connection;
}

void BM_ReadBill(benchmark::State& state) {
    const QString bill = billFile();
    for (auto _ : state) state.counters["rows"] = double(readBillFile(bill).rows.size());
}

void BM_PlanBill(benchmark::State& state) {
    const auto connection = open(ledgerFile(int(state.range(0))));
    BillImporter importer(connection.get());
    const BillReadResult read = readBillFile(billFile());
    for (auto _ : state) state.counters["rows"] = double(importer.plan(QStringLiteral("bill"), read, importer.chooser()).rows.size());
}

// The re-saved copy of a bill imported before: every row, its order number lost, is compared
// with the rows stored.
void BM_PlanResavedCopy(benchmark::State& state) {
    const auto connection = open(ledgerFile(int(state.range(0))));
    BillImporter importer(connection.get());
    const qint64 original = importer.store(importer.plan(QStringLiteral("bill"), readBillFile(billFile()), importer.chooser()),
                                           memberName(0));
    const BillReadResult copy = readBillFile(billFile(true));
    for (auto _ : state) {
        const ImportPlan plan = importer.plan(QStringLiteral("copy"), copy, importer.chooser());
        state.counters["new"] = plan.willImportCount();
    }
    importer.undo(original);
}

// As the user waits: the window opened, the file read, its rows decided and shown.
void BM_ReadAndPreview(benchmark::State& state) {
    const QString bill = billFile();
    const auto connection = open(ledgerFile(int(state.range(0))));
    for (auto _ : state) {
        TImportFm window(connection.get());
        window.resize(1000, 700);
        window.show();
        window.openFile(bill);
        QCoreApplication::processEvents();
        state.counters["rows"] = window.previewModel()->rowCount();
    }
}

void BM_ImportIntoLedger(benchmark::State& state) {
    const auto connection = open(ledgerFile(int(state.range(0))));
    BillImporter importer(connection.get());
    // Read once before the loop, so the timing covers planning and storing but not the parsing of
    // the bill.
    const BillReadResult read = readBillFile(billFile());
    for (auto _ : state) {
        const ImportPlan plan = importer.plan(QStringLiteral("bill-10000.csv"), read, importer.chooser());
        const qint64 id = importer.store(plan, memberName(0));
        state.PauseTiming();
        state.counters["stored"] = plan.willImportCount();
        // Takes the stored import back with the clock stopped, so the next pass does not plan
        // against a ledger that already holds this bill.
        importer.undo(id);
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless a display is named, where the preview is painted as a user sees it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir().mkpath(kFolder);
    benchmark::RegisterBenchmark("BM_ReadBill", BM_ReadBill)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlanBill", BM_PlanBill)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlanResavedCopy", BM_PlanResavedCopy)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReadAndPreview", BM_ReadAndPreview)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ImportIntoLedger", BM_ImportIntoLedger)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
