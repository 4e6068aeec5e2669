// Moving in and out: 100,000 transactions read from a QIF file, an OFX statement, a HomeBank
// file and a GnuCash book (target: under 3 s each), and a ledger of 100,000 records written
// as QIF, CSV and a HomeBank file. The QIF file's rows are also decided for the preview, with
// the items of its categories remembered or not, and one hand choice spread over its category.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

#include "bills/gnucashbook.h"
#include "bills/homebankfile.h"
#include "bills/ofx.h"
#include "bills/qif.h"
#include "data/bills/billimport.h"
#include "data/engine/connection.h"
#include "data/ledger/frmdata.h"
#include "export/ledgerexport.h"
#include "import/importpreview.h"
#include "billgenerator.h"
#include "ledgergenerator.h"

namespace {

// The five category names, used by index: the HomeBank and GnuCash builders take row i's category
// as i % size, and QifImport stores the remembered item of category c under the same text. The
// stored names must match those in the QIF rows, or no row finds its remembered item.
const QStringList& kItems = generatedQifItems();

// Built in a memory buffer, so that the readers are timed on bytes already loaded and no disk
// access is counted.
QByteArray qifFile(int rows) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeQifFile(buffer, rows);
    return buffer.data();
}

// An SGML statement whose leaf tags are left open, as OFX 1 allows. The first arg() fills %1 and
// %2 together, and each later one takes the lowest number still unfilled, so the calls must keep
// the order of the placeholders. Dates run from 2015-01-01 to 2024-12-28 and start again at row
// 3650; the FITID holds the row number, so no two rows share one.
QByteArray ofxFile(int rows) {
    QString text = QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                                  "<BANKACCTFROM><ACCTID>123456</BANKACCTFROM><BANKTRANLIST>\n");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>%1<TRNAMT>-%2<FITID>F%3<NAME>Shop %4<MEMO>note %5</STMTTRN>\n")
                    .arg(QDate(2015, 1, 1).addDays(i % 3650).toString(QStringLiteral("yyyyMMdd")), QString::number(generatedAmount(i), 'f', 2))
                    .arg(i)
                    .arg(i % 400)
                    .arg(i % 97);
    text += QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    return text.toUtf8();
}

QByteArray homeBankFile(int rows) {
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<homebank v=\"1.4\">\n<account key=\"1\" name=\"现金\"/>\n");
    // Payees and categories get keys from 1, so the rows below add 1 to their remainder: row 0
    // names payee 1, row 399 payee 400, and row 400 payee 1 again. A key without its entry here
    // would leave the row pointing at nothing.
    for (int p = 0; p < 400; ++p) text += QStringLiteral("<pay key=\"%1\" name=\"商户%1\"/>\n").arg(p + 1);
    for (int c = 0; c < kItems.size(); ++c) text += QStringLiteral("<cat key=\"%1\" name=\"%2\"/>\n").arg(c + 1).arg(kItems.at(c));
    // HomeBank counts days with 0001-01-01 as day 1, hence the + 1: for 2015-01-01 that is 2457024
    // - 1721426 + 1 = 735599.
    const qint64 base = QDate(2015, 1, 1).toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("<ope date=\"%1\" amount=\"-%2\" account=\"1\" payee=\"%3\" category=\"%4\" memo=\"备注%5\"/>\n")
                    .arg(base + i % 3650)
                    .arg(QString::number(generatedAmount(i), 'f', 2))
                    .arg(i % 400 + 1)
                    .arg(i % kItems.size() + 1)
                    .arg(i % 97);
    return (text + QStringLiteral("</homebank>\n")).toUtf8();
}

QByteArray gnuCashBook(int rows) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<gnc-v2 xmlns:gnc=\"g\" xmlns:act=\"a\" xmlns:trn=\"t\" "
                                  "xmlns:split=\"s\" xmlns:ts=\"d\">\n<gnc:book>\n"
                                  "<gnc:account><act:name>Root</act:name><act:id>r</act:id><act:type>ROOT</act:type></gnc:account>\n"
                                  "<gnc:account><act:name>Expenses</act:name><act:id>e</act:id><act:type>EXPENSE</act:type><act:parent>r</act:parent></gnc:account>\n"
                                  "<gnc:account><act:name>现金</act:name><act:id>c</act:id><act:type>CASH</act:type><act:parent>r</act:parent></gnc:account>\n");
    // The item accounts get the ids e0, e1 and so on, under the parent "e"; the splits below refer
    // to them by the same ids.
    for (int c = 0; c < kItems.size(); ++c)
        text += QStringLiteral("<gnc:account><act:name>%1</act:name><act:id>e%2</act:id><act:type>EXPENSE</act:type><act:parent>e</act:parent></gnc:account>\n")
                    .arg(kItems.at(c))
                    .arg(c);
    for (int i = 0; i < rows; ++i) {
        // Adding 0.5 before the cut to int rounds to the nearest cent: 0.29 * 100 is slightly
        // under 29 in a double and would otherwise become 28.
        const int cents = int(generatedAmount(i) * 100 + 0.5);
        // Each transaction has two splits that cancel out, the item's account gaining what the
        // cash account loses, as double entry requires; both take %3, so one arg() fills the two.
        // 10:59 UTC is the same calendar day from UTC-10 to UTC+13, which keeps the posted date
        // steady if it is converted to local time.
        text += QStringLiteral("<gnc:transaction><trn:date-posted><ts:date>%1 10:59:00 +0000</ts:date></trn:date-posted>"
                               "<trn:description>商户%2</trn:description><trn:splits>"
                               "<trn:split><split:value>%3/100</split:value><split:account>e%4</split:account></trn:split>"
                               "<trn:split><split:value>-%3/100</split:value><split:account>c</split:account></trn:split>"
                               "</trn:splits></gnc:transaction>\n")
                    .arg(QDate(2015, 1, 1).addDays(i % 3650).toString(Qt::ISODate))
                    .arg(i % 400)
                    .arg(cents)
                    .arg(i % kItems.size());
    }
    return (text + QStringLiteral("</gnc:book>\n</gnc-v2>\n")).toUtf8();
}

// Times read(file) alone: the callers build the file as an argument, before the loop begins, and
// that temporary lives until this call returns. The row count comes from the last pass and shows
// whether the whole file was understood.
template <typename Read>
void readBenchmark(benchmark::State& state, const QByteArray& file, Read read) {
    qsizetype rows = 0;
    for (auto _ : state) rows = read(file);
    state.counters["rows"] = double(rows);
    state.counters["MB"] = file.size() / 1e6;
}

void BM_ReadQif(benchmark::State& state) {
    // QIF takes two steps, parsing and then turning the result into bill rows, and both are inside
    // the timed call.
    readBenchmark(state, qifFile(int(state.range(0))), [](const QByteArray& f) { return qifBillRows(readQif(f)).size(); });
}
void BM_ReadOfx(benchmark::State& state) {
    readBenchmark(state, ofxFile(int(state.range(0))), [](const QByteArray& f) { return readOfx(f).rows.size(); });
}
void BM_ReadHomeBank(benchmark::State& state) {
    readBenchmark(state, homeBankFile(int(state.range(0))), [](const QByteArray& f) { return readHomeBankFile(f).rows.size(); });
}
void BM_ReadGnuCash(benchmark::State& state) {
    readBenchmark(state, gnuCashBook(int(state.range(0))), [](const QByteArray& f) { return readGnuCashBook(f).rows.size(); });
}

// The ledger of 100,000 records every benchmark here shares.
GeneratedLedger& ledgerOf100000() {
    LedgerShape shape;
    shape.incomes = 45000;
    shape.payouts = 45000;
    shape.bankMovements = 10000;
    return generatedOnce(shape);
}

// The QIF file read, its items remembered for its five categories (or none), and the chooser.
struct QifImport {
    // The importer holds the connection's address, so the connection must stay declared first: it
    // is then built before the importer and destroyed after it.
    TConnection connection;
    BillImporter importer{&connection};
    BillReadResult read;

    explicit QifImport(bool remembered) {
        connection.setDatabasePath(ledgerOf100000().database);
        connection.Open();
        // The rows come straight from the QIF parser, so the status and format are filled in by
        // hand before plan() gets the result.
        read.status = BillReadResult::Status::Ok;
        read.format = BillFormat::Qif;
        read.rows = qifBillRows(readQif(qifFile(100000)));
        QSqlQuery query(connection.database());
        // The ledger is shared, and choices stored by an earlier run would still be there;
        // clearing them makes the "none remembered" case start empty.
        query.exec(QStringLiteral("DELETE FROM import_category_choice"));
        // With remembered false the loop ends before its first pass. The INSERT names no columns,
        // so its values must follow the table's column order.
        for (int c = 0; remembered && c < kItems.size(); ++c) {
            query.prepare(QStringLiteral("INSERT INTO import_category_choice VALUES ('qif', 'payout', ?, ?)"));
            query.addBindValue(kItems.at(c));
            query.addBindValue(payoutItemName(c));
            query.exec();
        }
    }
};

void BM_PlanQif(benchmark::State& state) {
    QifImport qif(state.range(0) != 0);
    for (auto _ : state) {
        const ImportPlan plan = qif.importer.plan(QStringLiteral("moved.qif"), qif.read, qif.importer.chooser(BillFormat::Qif));
        state.counters["remembered"] = double(std::count_if(plan.rows.cbegin(), plan.rows.cend(), [](const PlannedRow& row) {
            return row.basis == ItemBasis::SourceCategory;
        }));
    }
}

// One item set by hand in the preview, taken by the 19,999 other rows of its category.
void BM_SpreadHandChoice(benchmark::State& state) {
    // The model is given pointers to the plan and the chooser, so both are declared before it and
    // outlive it. Its edits land in this plan, which is where the followers are counted
    // afterwards.
    QifImport qif(false);
    const ItemChooser chooser = qif.importer.chooser(BillFormat::Qif);
    ImportPlan plan = qif.importer.plan(QStringLiteral("moved.qif"), qif.read, chooser);
    ImportPreviewModel model;
    model.setPlan(&plan, &chooser);
    int choice = 0;
    // The choice alternates between items 1 and 0, so that no pass sets the value the pass before
    // it left.
    for (auto _ : state) model.setData(model.index(0, ImportPreviewModel::Item), payoutItemName(++choice % 2), Qt::EditRole);
    state.counters["followers"] = double(std::count_if(plan.rows.cbegin(), plan.rows.cend(), [](const PlannedRow& row) {
        return row.basis == ItemBasis::Hand && !row.basisDetail.isEmpty();
    }));
}

// The module is opened once, outside the timing, and must be created before its connection is
// used. Every pass writes to the same path, in a folder removed at the end.
void BM_Export(benchmark::State& state) {
    GeneratedLedger& ledger = ledgerOf100000();
    TdataFm module(ledger.database, {});
    module.DataModuleCreate();
    QTemporaryDir out;
    const ExportFormat format = ExportFormat(state.range(0));
    ExportResult result;
    for (auto _ : state) result = ExportLedger(module.Connect_Data, format, out.filePath(QStringLiteral("ledger.out")));
    state.counters["records"] = result.records;
    state.counters["peakMB"] = peakMemoryMB();
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed; a value
    // set by the user is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using Reader = void (*)(benchmark::State&);
    const std::pair<const char*, Reader> readers[] = {
        {"BM_ReadQif", BM_ReadQif}, {"BM_ReadOfx", BM_ReadOfx}, {"BM_ReadHomeBank", BM_ReadHomeBank}, {"BM_ReadGnuCash", BM_ReadGnuCash}};
    for (const auto& [name, reader] : readers)
        benchmark::RegisterBenchmark(name, reader)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlanQif", BM_PlanQif)->ArgName("remembered")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SpreadHandChoice", BM_SpreadHandChoice)->Iterations(10)->Unit(benchmark::kMillisecond);
    // The formats travel as plain ints, which BM_Export casts back to ExportFormat.
    benchmark::RegisterBenchmark("BM_Export", BM_Export)
        ->ArgName("format")
        ->Arg(int(ExportFormat::Qif))
        ->Arg(int(ExportFormat::Csv))
        ->Arg(int(ExportFormat::HomeBankXml))
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
