/*
 * Exports small ledgers built in temporary databases to QIF, CSV and HomeBank files and checks
 * what comes out. Small Python scripts parse the files independently, so a mistake shared by the
 * program's own writer and reader would still show. Other tests pass the files through the
 * program's readers, and one imports a QIF file into an empty ledger and compares records and home
 * page figures. The last tests drive the export window with scripted dialog answers. A test fills
 * its database before opening the connection it exports from, and the output goes to a temporary
 * directory renewed for each run.
 */
#include "data/ledger/frmdata.h"
#include "data/bills/billimport.h"
#include "data/bills/missingnames.h"
#include "data/bills/otherledgers.h"
#include "data/engine/connection.h"
#include "data/engine/numbers.h"
#include "data/ledger/ledgerstats.h"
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
    // qFatal aborts the whole test program, so a machine without Python stops here and does not
    // report passing tests.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) qFatal("python3 is needed to read the exported files back");
    QProcess reader;
    reader.start(python, QStringList{QStringLiteral("-c"), program} + arguments);
    reader.waitForFinished();
    // An uncaught Python exception ends the script with a non-zero code, so a file the reader
    // cannot parse stops the run with the traceback as its message.
    if (reader.exitCode() != 0) qFatal("reader failed: %s", reader.readAllStandardError().constData());
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput());
    // Output that is not JSON gives a null document and so an empty object, which rowsOf turns
    // into an empty list; the comparison in the caller then fails.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Joins the fields of a row with '|' so that a failed comparison prints readable lines.
// QJsonValue::toString gives an empty string for anything but a JSON string, so the Python readers
// must print amounts as text; a JSON number would show up as a blank field.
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

// The utf-8-sig codec drops a leading byte order mark, which would otherwise stick to the first
// header name. newline='' leaves line breaks inside quoted fields to the csv module, and strict
// makes bad quoting an error.
const char* kCsvReader = R"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)";

}  // namespace

class TstExport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every test function and around each data row, so no
    // run sees files or dialog calls left by another.
    void init();
    void cleanup();
    void qifHoldsEveryDatedRecord();
    void csvHoldsEveryRecordOfEachLedger();
    void homeBankFileHoldsAccountsPayeesAndCategories();
    void readersTakeBackWhatWasWritten();
    void roundTripThroughQifGivesTheSameLedger();
    void windowWritesTheChosenFormat_data();
    void windowWritesTheChosenFormat();
    void cancelWritesNothing();

private:
    // A household with names that need quoting, a line break in a note, an amount a binary
    // double cannot hold exactly, a negative income and an undated payout.
    void fillLedger(TestDatabase& db);
    // Supplies the prepared answers to the dialogs a test triggers and records the requests in
    // order.
    std::unique_ptr<ScriptedDialogs> dialogs_;
    // Deletes the directory with everything exported into it when it is destroyed.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TstExport::init() {
    dialogs_ = std::make_unique<ScriptedDialogs>();
    dir_ = std::make_unique<QTemporaryDir>();
}

// Also runs after a failed check, so a test that returns early still leaves nothing behind.
void TstExport::cleanup() {
    dialogs_.reset();
    dir_.reset();
}

// Adds three incomes, three payouts and three bank movements; the expected counts and rows in the
// tests below depend on this exact set. 其他 is an item on both the income and the payout side, to
// show how a format with a single category list treats it.
void TstExport::fillLedger(TestDatabase& db) {
    db.addFamily("欧阳\"小明\"");
    db.addFamily("李四");
    db.addIncomeItem("工资");
    db.addIncomeItem("其他");
    db.addPayoutItem("餐饮");
    db.addPayoutItem("其他");
    db.addIncome("2024-03-31", "欧阳\"小明\"", "工资", 123456.78, "三月,工资");
    db.addIncome("2024-04-01", "李四", "其他", -30);
    // A zero amount has no sign to tell income from payout, so its direction has to come from the
    // category.
    db.addIncome("2024-04-02", "李四", "工资", 0);
    db.addPayout("2024-03-02", "李四", "餐饮", 0.07, "午饭\n加班");
    // 旧项目 is not among the items added above, so it stands for an item known just from a record.
    db.addPayout("2024-03-05", "李四", "旧项目", 991234567890.12);
    // Has no date: QIF and HomeBank count it as undated and leave it out, while CSV keeps it.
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
    // Three incomes, two dated payouts and three bank movements make 8; the payout without a date
    // is the one counted apart.
    QCOMPARE(result.records, 8);
    QCOMPARE(result.undated, 1);

    const QJsonObject read = readWithPython(kQifReader, {file}).toObject();
    // Payouts turn negative, and the line break in the note becomes a space because a QIF field
    // ends with its line. A bank movement appears once, under its card, with [现金] as the other
    // side: 存入 is positive and 取出 negative.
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
    // 500 paid in less 120.5 taken out leaves 379.5.
    QCOMPARE(read.value("sums").toObject().value("工行-6222\"01").toString(), QStringLiteral("379.5"));

    // Items that only old records hold are categories too, each marked income or expense once.
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    // 其他 belongs to both sides but is listed a single time, as income, and 旧项目 comes after the
    // registered payout item.
    QVERIFY(text.startsWith("!Type:Cat\nN工资\nI\n^\nN其他\nI\n^\nN餐饮\nE\n^\nN旧项目\nE\n^\n"));
}

void TstExport::csvHoldsEveryRecordOfEachLedger() {
    TestDatabase db;
    fillLedger(db);
    // Adds a record without an amount whose note begins like a spreadsheet formula.
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2024-05-01', '李四', '工资', NULL, '=1+2')");
    db.openDataModule();
    const ExportResult result = ExportLedger(dataFm->Connect_Data, ExportFormat::Csv, dir_->filePath("家.csv"));
    // The chosen name is not itself written: the ledger's name goes in before the suffix, so 家.csv
    // becomes three files.
    QCOMPARE(result.files, (QStringList{dir_->filePath("家-收入.csv"), dir_->filePath("家-支出.csv"), dir_->filePath("家-银行.csv")}));
    // Four incomes, three payouts and three bank movements. The undated payout is an ordinary row
    // here, hence no undated count.
    QCOMPARE(result.records, 10);
    QCOMPARE(result.undated, 0);
    // A missing amount is an empty field, while a zero is written as 0. The note =1+2 gets a
    // leading apostrophe, so a spreadsheet takes it as text and does not compute it.
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(0)})), (QStringList{
        "日期|人员|项目|金额|备注",
        "2024-03-31|欧阳\"小明\"|工资|123456.78|三月,工资",
        "2024-04-01|李四|其他|-30|",
        "2024-04-02|李四|工资|0|",
        "2024-05-01|李四|工资||'=1+2",
    }));
    // The undated payout comes first with an empty date. Payout amounts stay positive, as the file
    // itself tells the direction, and the quoted note keeps its line break.
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(1)})), (QStringList{
        "日期|人员|项目|金额|备注",
        "|李四|餐饮|5|",
        "2024-03-02|李四|餐饮|0.07|午饭\n加班",
        "2024-03-05|李四|旧项目|991234567890.12|",
    }));
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(2)})).first(), QStringLiteral("日期|人员|卡号|项目|金额|备注"));
    // The header and three movements.
    QCOMPARE(rowsOf(readWithPython(kCsvReader, {result.files.at(2)})).size(), 4);
}

void TstExport::homeBankFileHoldsAccountsPayeesAndCategories() {
    TestDatabase db;
    fillLedger(db);
    db.openDataModule();
    const QString file = dir_->filePath("ledger.xhb");
    const ExportResult result = ExportLedger(dataFm->Connect_Data, ExportFormat::HomeBankXml, file);
    // The undated payout is left out as in QIF. The other records give five rows for income and
    // payout plus two for each of the three movements, so 500 paid in is 500 on the card and -500
    // on 现金.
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
    // The rows' text holds the nature as a number, taken from the enum here so that the expected
    // text follows if its values change.
    const QString payout = QString::number(int(BillRow::Nature::Payout));
    const QString income = QString::number(int(BillRow::Nature::Income));
    const QString movement = QString::number(int(BillRow::Nature::BankMovement));
    // Shared by both formats. The note of the fourth row is shortened to 午饭 because the formats
    // treat its line break differently; each block below brings its own row to this form first.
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
    // The text of a movement shows the plain amount, so the withdrawal written as -120.5 reads
    // 120.5 here.
    QCOMPARE(qifRows.mid(5), (QStringList{"2024-03-06|" + movement + "|500|李四|[现金]|", "2024-03-07|" + movement + "|120.5|李四|[现金]|",
                                          "2024-03-08|" + movement + "|3|欧阳\"小明\"|[现金]|"}));

    const QString xhb = dir_->filePath("back.xhb");
    ExportLedger(dataFm->Connect_Data, ExportFormat::HomeBankXml, xhb);
    QFile xhbFile(xhb);
    QVERIFY(xhbFile.open(QIODevice::ReadOnly));
    const RowsRead readXhb = readHomeBankFile(xhbFile.readAll());
    QVERIFY2(readXhb.ok, qPrintable(readXhb.message));
    QStringList xhbRows = BillFiles::rowsText(readXhb.rows);
    // HomeBank keeps the line break in the note, so the text replaced differs from the QIF case.
    xhbRows[3].replace("午饭\n加班", "午饭");
    QCOMPARE(xhbRows.mid(0, 5), expected);
    // Each of the three movements is written on both of its accounts, and the reader returns both
    // rows.
    QCOMPARE(xhbRows.size(), 5 + 2 * 3);
}

namespace {

// Every record of the three ledgers, one line each, sorted: the ledgers as multisets.
QStringList recordsOf(const TestDatabase& db) {
    QStringList records;
    // Income and payout are given an empty SQL literal in place of the card column, so lines from
    // all three tables have the same shape. In SQL, joining with NULL gives NULL and group_concat
    // skips it: a record with a NULL date, person, item or amount would drop out silently, while a
    // NULL note is turned into an empty one.
    for (const auto& [table, card] : {std::pair{"income", "''"}, std::pair{"payout", "''"}, std::pair{"bank", "kahao"}})
        records += db.scalar(QStringLiteral("SELECT group_concat(line, char(30)) FROM (SELECT '%1|' || riqi || '|' || renyuan || '|' || "
                                            "%2 || '|' || xiangmu || '|' || jine || '|' || ifnull(beizhu, '') AS line FROM %1)")
                                 .arg(QLatin1String(table), QLatin1String(card)))
                       .toString()
                       .split(QChar(30));  // a note may hold line breaks
    // Row order may differ between two databases, so it is removed here; duplicates stay, so a
    // record lost from an identical pair is still noticed.
    records.sort();
    return records;
}

// What the home page shows of a ledger: the whole ledger's totals, and for each year the month
// cells of the income by person and the payout by item, and each account's balance.
QStringList homeFiguresOf(TConnection* connection, const QStringList& persons, const QStringList& items, const QStringList& cards) {
    using namespace LedgerStats;
    const WholeLedgerFigures whole = wholeLedgerFigures(connection);
    QStringList figures{FloatToStr(whole.income), FloatToStr(whole.payout), FloatToStr(whole.bank)};
    // The two years that the round trip's records fall in; a record from another year would need
    // its year added here to reach the monthly figures.
    for (const QString& year : {QStringLiteral("2023"), QStringLiteral("2024")}) {
        for (const auto& [ledger, names] : {std::pair{Ledger::Income, persons}, std::pair{Ledger::Payout, items}}) {
            const LedgerScan scan = scanLedger(connection, ledger, names, year);
            figures << FloatToStr(shown(scan.totals.year));
            for (const MonthSums& months : scan.columns)
                for (const TExactSum& month : months) figures << FloatToStr(shown(month));
        }
    }
    // The accounts follow the order of the given cards, so both ledgers must be asked with the
    // same list.
    for (const AccountSums& account : sumsByAccount(connection, cards)) figures << FloatToStr(balanceShown(account));
    return figures;
}

}  // namespace

// Kestrava → QIF → Kestrava into an empty ledger (no items, family or accounts): every dated
// record comes back, bank movements included, under its person, item and card, and the home
// page shows the same figures. A note keeps its text on one line, an item its slash.
void TstExport::roundTripThroughQifGivesTheSameLedger() {
    TestDatabase from;
    from.addFamily("欧阳\"小明\"");
    from.addFamily("李四");
    from.addIncomeItem("工资");
    from.addIncomeItem("奖金");
    for (const char* item : {"餐饮", "服装/鞋帽", "旧\"款\""}) from.addPayoutItem(QString::fromUtf8(item));
    from.addBankAccount("工行", "6222\"01");
    from.addBankAccount("招行", "6214");
    from.addIncome("2024-03-31", "欧阳\"小明\"", "工资", 123456.78, "三月,工资");
    from.addIncome("2024-06-30", "李四", "奖金", 250000, "");
    from.addIncome("2024-04-02", "李四", "工资", 0, "");
    from.addPayout("2024-03-02", "李四", "餐饮", 0.07, "午饭\n加班");
    from.addPayout("2024-03-02", "李四", "餐饮", 0.07, "午饭\n加班");  // the same twice: both come back
    from.addPayout("2024-03-05", "欧阳\"小明\"", "旧\"款\"", 991234.5, "");
    from.addPayout("2024-03-09", "李四", "服装/鞋帽", -199.9, "退货");  // a refund
    from.addPayout("2023-12-31", "李四", "餐饮", 35.5, "跨年");
    // Puts a Windows line break into the note: its two characters come back as two spaces, unlike
    // the single \n in the payout notes.
    from.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine, beizhu) VALUES ('2024-03-06', '李四', ?, '存入', 500, ?)",
              {"工行-6222\"01", "发工资\r\n月初"});
    from.addBank("2024-03-07", "李四", "工行-6222\"01", "取出", 120.5);
    from.addBank("2024-03-08", "欧阳\"小明\"", "招行-6214", "存入", 300000);
    // Source and target each get a connection of their own, as both ledgers must be open for the
    // final comparison.
    TConnection source;
    source.setDatabasePath(from.path());
    source.Open();
    const QString qif = dir_->filePath("moving.qif");
    ExportLedger(&source, ExportFormat::Qif, qif);

    TestDatabase to;
    TConnection target;
    target.setDatabasePath(to.path());
    target.Open();
    BillImporter importer(&target);
    // The target must start without names, or the list of missing names below would come out
    // shorter.
    QVERIFY(importer.familyMembers().isEmpty());
    const BillReadResult read = readImportFile(qif, {}, {});
    QVERIFY2(read.ok(), qPrintable(read.message));
    const ImportPlan plan = importer.plan(qif, read, importer.chooser(), true);
    // Three incomes, five payouts with the repeated one counted twice, and three bank movements.
    QCOMPARE(plan.willImportCount(), 11);
    // The counts cross-check the plan: payout items 3+1+1 and income items 2+1 give the eight
    // records with an item, accounts 2+1 the three movements, and members 3+8 all eleven. This is
    // asked before store, while the target still lacks the names.
    QCOMPARE(missingNamesText(findMissingNames(&target, plan)),
             QStringLiteral("支出项目“餐饮”（3 笔）、支出项目“旧\"款\"”（1 笔）、支出项目“服装/鞋帽”（1 笔）、收入项目“工资”（2 笔）、"
                            "收入项目“奖金”（1 笔）、家庭成员“欧阳\"小明\"”（3 笔）、家庭成员“李四”（8 笔）、"
                            "银行账户“工行-6222\"01”（2 笔）、银行账户“招行-6214”（1 笔）"));
    importer.store(plan, QString(), true);

    QStringList expected = recordsOf(from);
    // Applies to the expected text what QIF does to notes: each line break character becomes one
    // space.
    expected.replaceInStrings(QStringLiteral("午饭\n加班"), QStringLiteral("午饭 加班"));
    expected.replaceInStrings(QStringLiteral("发工资\r\n月初"), QStringLiteral("发工资  月初"));
    // The replacements change characters the sort compares, so the list has to be sorted again to
    // match recordsOf.
    expected.sort();
    QCOMPARE(recordsOf(to), expected);
    const QStringList persons{"欧阳\"小明\"", "李四"};
    // Used for the payout columns. 工资 and 奖金 are income items, so a record that came back on the
    // wrong side would show up here.
    const QStringList items{"餐饮", "服装/鞋帽", "旧\"款\"", "工资", "奖金"};
    const QStringList cards{"工行-6222\"01", "招行-6214"};
    QCOMPARE(homeFiguresOf(&target, persons, items, cards), homeFiguresOf(&source, persons, items, cards));
    // 500 - 120.5 + 300000. Comparing the two ledgers with each other would not notice a figure
    // wrong in both, so one is checked against a fixed number.
    QCOMPARE(LedgerStats::wholeLedgerFigures(&target).bank, 300379.5);
}

void TstExport::windowWritesTheChosenFormat_data() {
    // The object name of the radio button, which the test looks up with findChild.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("written");
    // Typed without a suffix, so the window has to add .qif itself.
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
    // The answer must be in place before the click, because click() runs the export before it
    // returns.
    dialogs_->saveFileAnswer(dir_->filePath(typed));
    window.findChild<QPushButton*>("Btn_Export")->click();
    QCOMPARE(dialogs_->calls.at(0).kind, Dialogs::Request::Kind::SaveFile);
    QStringList present = QDir(dir_->path()).entryList(QDir::Files, QDir::Name);
    // The directory listing is sorted by name, so the expected names must be too: the CSV row
    // lists 收入 first, but 支 (U+652F) sorts before 收 (U+6536).
    written.sort();
    QCOMPARE(present, written);
    // The last dialog after the export is the report, which must name the path of a written file
    // in the platform's own notation.
    const Dialogs::Request& report = dialogs_->last();
    QVERIFY2(report.text.contains(QDir::toNativeSeparators(dir_->filePath(written.first()))), qPrintable(report.text));
}

void TstExport::cancelWritesNothing() {
    TestDatabase db;
    fillLedger(db);
    db.openDataModule();
    TExportFm window(dataFm->Connect_Data);
    // An empty file name is what a cancelled save dialog returns.
    dialogs_->saveFileAnswer({});
    window.findChild<QPushButton*>("Btn_Export")->click();
    // One request means just the save dialog was shown, with no report or error after it.
    QCOMPARE(dialogs_->count(), 1);
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
}

// Generates a main with an application object, which the export window's widgets need. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstExport)
#include "tst_export.moc"
