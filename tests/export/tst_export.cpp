#include "data/ledger/frmdata.h"
#include "bills/homebankfile.h"
#include "bills/qif.h"
#include "export/frmexport.h"
#include "export/ledgerexport.h"
#include "support/billfiles.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a Python reader that shares nothing with the writers and returns what it prints as JSON.
QJsonValue readWithPython(const QString& program, const QStringList& arguments) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) qFatal("python3 is needed to read the exported files back");
    QProcess reader;
    reader.start(python, QStringList{QStringLiteral("-c"), program} + arguments);
    reader.waitForFinished();
    if (reader.exitCode() != 0) qFatal("reader failed: %s", reader.readAllStandardError().constData());
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QStringList rowsOf(const QJsonValue& value) {
    QStringList rows;
    for (const QJsonValue& row : value.toArray()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray()) fields << field.toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// Every transaction of a QIF file as "account|date|amount|payee|category|memo", with the
// exact sum of each account's amounts.
const char* kQifReader = R"(
import json, sys
from decimal import Decimal
rows, sums, account, record, mode = [], {}, None, {}, None
for line in open(sys.argv[1], encoding='utf-8').read().split('\n'):
    if not line: continue
    if line.startswith('!'):
        mode = line; continue
    code, value = line[0], line[1:]
    if code == '^':
        if mode == '!Account': account = record['N']
        elif mode.startswith('!Type:') and mode != '!Type:Cat':
            rows.append([account, record['D'], record['T'], record.get('P', ''), record.get('L', ''), record.get('M', '')])
            sums[account] = sums.get(account, Decimal(0)) + Decimal(record['T'])
        record = {}
    else:
        record[code] = value
print(json.dumps({'rows': rows, 'sums': {k: str(v) for k, v in sums.items()}}))
)";

// Every operation of a HomeBank file as "account|date|amount|payee|category|memo|transfer".
const char* kXhbReader = R"(
import json, sys, datetime
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
accounts = {a.get('key'): a.get('name') for a in root.iter('account')}
payees = {p.get('key'): p.get('name') for p in root.iter('pay')}
cats = {c.get('key'): c.get('name') + ('+' if int(c.get('flags')) & 2 else '-') for c in root.iter('cat')}
rows = []
for o in root.iter('ope'):
    rows.append([accounts[o.get('account')], datetime.date.fromordinal(int(o.get('date'))).isoformat(), o.get('amount'),
                 payees.get(o.get('payee'), ''), cats.get(o.get('category'), ''), o.get('wording', ''),
                 accounts[o.get('dst_account')] if o.get('dst_account') else ''])
print(json.dumps(rows))
)";

const char* kCsvReader = R"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)";

}  // namespace

class TstExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void qifHoldsEveryDatedRecord();
    void csvHoldsEveryRecordOfEachLedger();
    void homeBankFileHoldsAccountsPayeesAndCategories();
    void readersTakeBackWhatWasWritten();
    void windowWritesTheChosenFormat_data();
    void windowWritesTheChosenFormat();
    void cancelWritesNothing();

private:
    // A household with names that need quoting, a line break in a note, an amount a binary
    // double cannot hold exactly, a negative income and an undated payout.
    void fillLedger(TestDatabase& db);
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TstExport::init() {
    dialogs_ = std::make_unique<ScriptedDialogs>();
    dir_ = std::make_unique<QTemporaryDir>();
}

void TstExport::cleanup() {
    dialogs_.reset();
    dir_.reset();
}

void TstExport::fillLedger(TestDatabase& db) {
    db.addFamily("欧阳\"小明\"");
    db.addFamily("李四");
    db.addIncomeItem("工资");
    db.addIncomeItem("其他");
    db.addPayoutItem("餐饮");
    db.addPayoutItem("其他");
    db.addIncome("2024-03-31", "欧阳\"小明\"", "工资", 123456.78, "三月,工资");
    db.addIncome("2024-04-01", "李四", "其他", -30);
    db.addIncome("2024-04-02", "李四", "工资", 0);
    db.addPayout("2024-03-02", "李四", "餐饮", 0.07, "午饭\n加班");
    db.addPayout("2024-03-05", "李四", "旧项目", 991234567890.12);
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES (NULL, '李四', '餐饮', 5)");
    db.addBank("2024-03-06", "李四", "工行-6222\"01", "存入", 500);
    db.addBank("2024-03-07", "李四", "工行-6222\"01", "取出", 120.5);
    db.addBank("2024-03-08", "欧阳\"小明\"", "招行-6214", "存入", 3);
}

void TstExport::qifHoldsEveryDatedRecord() {
    TestDatabase db;
    fillLedger(db);
    db.openDataModule();
    const QString file = dir_->filePath("ledger.qif");
    const ExportResult result = ExportLedger(dataFm->Connect_Data, ExportFormat::Qif, file);
    QCOMPARE(result.records, 8);
    QCOMPARE(result.undated, 1);

    const QJsonObject read = readWithPython(kQifReader, {file}).toObject();
    QCOMPARE(rowsOf(read.value("rows")), (QStringList{
        "现金|2024-03-31|123456.78|欧阳\"小明\"|工资|三月,工资",
        "现金|2024-04-01|-30|李四|其他|",
        "现金|2024-04-02|0|李四|工资|",
        "现金|2024-03-02|-0.07|李四|餐饮|午饭 加班",
        "现金|2024-03-05|-991234567890.12|李四|旧项目|",
        "工行-6222\"01|2024-03-06|500|李四|[现金]|",
        "工行-6222\"01|2024-03-07|-120.5|李四|[现金]|",
        "招行-6214|2024-03-08|3|欧阳\"小明\"|[现金]|",
    }));
    // Each account's balance is the exact decimal sum of its records.
    QCOMPARE(read.value("sums").toObject().value("现金").toString(), QStringLiteral("-991234444463.41"));
    QCOMPARE(read.value("sums").toObject().value("工行-6222\"01").toString(), QStringLiteral("379.5"));

    // Items that only old records hold are categories too, each marked income or expense once.
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    QVERIFY(text.startsWith("!Type:Cat\nN工资\nI\n^\nN其他\nI\n^\nN餐饮\nE\n^\nN旧项目\nE\n^\n"));
}

void TstExport::csvHoldsEveryRecordOfEachLedger() {
    TestDatabase db;
    fillLedger(db);
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2024-05-01', '李四', '工资', NULL, '=1+2')");
    db.openDataModule();
    const ExportResult result = ExportLedger(dataFm->Connect_Data, ExportFormat::Csv, dir_->filePath("家.csv"));
    QCOMPARE(result.files, (QStringList{dir_->filePath("家-收入.csv"), dir_->filePath("家-支出.csv"), dir_->filePath("家-银行.csv")}));
    QCOMPARE(result.records, 10);
    QCOMPARE(result.undated, 0);
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(0)})), (QStringList{
        "日期|人员|项目|金额|备注",
        "2024-03-31|欧阳\"小明\"|工资|123456.78|三月,工资",
        "2024-04-01|李四|其他|-30|",
        "2024-04-02|李四|工资|0|",
        "2024-05-01|李四|工资||'=1+2",
    }));
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(1)})), (QStringList{
        "日期|人员|项目|金额|备注",
        "|李四|餐饮|5|",
        "2024-03-02|李四|餐饮|0.07|午饭\n加班",
        "2024-03-05|李四|旧项目|991234567890.12|",
    }));
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(2)})).first(), QStringLiteral("日期|人员|卡号|项目|金额|备注"));
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(2)})).size(), 4);
}

void TstExport::homeBankFileHoldsAccountsPayeesAndCategories() {
    TestDatabase db;
    fillLedger(db);
    db.openDataModule();
    const QString file = dir_->filePath("ledger.xhb");
    const ExportResult result = ExportLedger(dataFm->Connect_Data, ExportFormat::HomeBankXml, file);
    QCOMPARE(result.undated, 1);
    // Dates count days from 0001-01-01, as Python's ordinals do; a bank movement is a transfer
    // written on both of its accounts.
    QCOMPARE(rowsOf(readWithPython(kXhbReader, {file})), (QStringList{
        "现金|2024-03-31|123456.78|欧阳\"小明\"|工资+|三月,工资|",
        "现金|2024-04-01|-30|李四|其他+||",
        "现金|2024-04-02|0|李四|工资+||",
        "现金|2024-03-02|-0.07|李四|餐饮-|午饭\n加班|",
        "现金|2024-03-05|-991234567890.12|李四|旧项目-||",
        "工行-6222\"01|2024-03-06|500|李四|||现金",
        "现金|2024-03-06|-500|李四|||工行-6222\"01",
        "工行-6222\"01|2024-03-07|-120.5|李四|||现金",
        "现金|2024-03-07|120.5|李四|||工行-6222\"01",
        "招行-6214|2024-03-08|3|欧阳\"小明\"|||现金",
        "现金|2024-03-08|-3|欧阳\"小明\"|||招行-6214",
    }));
}

// The program's own readers take both files back as the rows they were made from: every
// dated income and payout with its person, item, amount and note; bank movements as transfers.
void TstExport::readersTakeBackWhatWasWritten() {
    TestDatabase db;
    fillLedger(db);
    db.openDataModule();
    const QString payout = QString::number(int(BillRow::Nature::Payout));
    const QString income = QString::number(int(BillRow::Nature::Income));
    const QString movement = QString::number(int(BillRow::Nature::BankMovement));
    const QStringList expected{
        "2024-03-31|" + income + "|123456.78|欧阳\"小明\"|工资|三月,工资",
        "2024-04-01|" + payout + "|30|李四|其他|",  // a negative income reads as money out
        "2024-04-02|" + income + "|0|李四|工资|",   // nothing moved: its category tells
        "2024-03-02|" + payout + "|0.07|李四|餐饮|午饭",
        "2024-03-05|" + payout + "|991234567890.12|李四|旧项目|",
    };
    const QString qif = dir_->filePath("back.qif");
    ExportLedger(dataFm->Connect_Data, ExportFormat::Qif, qif);
    QFile qifFile(qif);
    QVERIFY(qifFile.open(QIODevice::ReadOnly));
    const QifReadResult readQifFile = readQif(qifFile.readAll());
    QVERIFY2(readQifFile.ok(), qPrintable(readQifFile.message));
    QStringList qifRows = BillFiles::rowsText(qifBillRows(readQifFile));
    qifRows[3].replace("午饭 加班", "午饭");  // a memo keeps one line
    QCOMPARE(qifRows.mid(0, 5), expected);
    QCOMPARE(qifRows.mid(5), (QStringList{"2024-03-06|" + movement + "|500|李四|[现金]|", "2024-03-07|" + movement + "|120.5|李四|[现金]|",
                                          "2024-03-08|" + movement + "|3|欧阳\"小明\"|[现金]|"}));

    const QString xhb = dir_->filePath("back.xhb");
    ExportLedger(dataFm->Connect_Data, ExportFormat::HomeBankXml, xhb);
    QFile xhbFile(xhb);
    QVERIFY(xhbFile.open(QIODevice::ReadOnly));
    const RowsRead readXhb = readHomeBankFile(xhbFile.readAll());
    QVERIFY2(readXhb.ok, qPrintable(readXhb.message));
    QStringList xhbRows = BillFiles::rowsText(readXhb.rows);
    xhbRows[3].replace("午饭\n加班", "午饭");
    QCOMPARE(xhbRows.mid(0, 5), expected);
    QCOMPARE(xhbRows.size(), 5 + 2 * 3);
}

void TstExport::windowWritesTheChosenFormat_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("qif, suffix added") << "Radio_Btn_Qif" << "out" << QStringList{"out.qif"};
    QTest::newRow("csv") << "Radio_Btn_Csv" << "out.csv" << QStringList{"out-收入.csv", "out-支出.csv", "out-银行.csv"};
    QTest::newRow("xhb") << "Radio_Btn_Xhb" << "out.xhb" << QStringList{"out.xhb"};
}

void TstExport::windowWritesTheChosenFormat() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QStringList, written);
    TestDatabase db;
    fillLedger(db);
    db.openDataModule();
    TExportFm window(dataFm->Connect_Data);
    window.findChild<QRadioButton*>(button)->setChecked(true);
    dialogs_->saveFileAnswer(dir_->filePath(typed));
    window.findChild<QPushButton*>("Btn_Export")->click();
    QCOMPARE(dialogs_->calls.at(0).kind, Dialogs::Request::Kind::SaveFile);
    QStringList present = QDir(dir_->path()).entryList(QDir::Files, QDir::Name);
    written.sort();
    QCOMPARE(present, written);
    const Dialogs::Request& report = dialogs_->last();
    QVERIFY2(report.text.contains(QDir::toNativeSeparators(dir_->filePath(written.first()))), qPrintable(report.text));
}

void TstExport::cancelWritesNothing() {
    TestDatabase db;
    fillLedger(db);
    db.openDataModule();
    TExportFm window(dataFm->Connect_Data);
    dialogs_->saveFileAnswer({});
    window.findChild<QPushButton*>("Btn_Export")->click();
    QCOMPARE(dialogs_->count(), 1);
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TstExport)
#include "tst_export.moc"
