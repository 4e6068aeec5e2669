/*
 * Checks the CSV export from the grid's menu action down to the bytes of the file. A test fills a
 * TestDatabase, opens the data module, builds the window, queues a file name in the scripted
 * dialogs and triggers the action; the name must be queued first because the dialog is asked for
 * during the trigger. The file is then read back by an independent reader and compared with what
 * the grid shows. Dialogs and temporary folder are renewed for each test, and the global window
 * pointers are cleared after it.
 */
#include "app/frmmain.h"
#include "common/gridexport.h"
#include "data/ledger/frmdata.h"
#include "editors/frmIncome.h"
#include "kit/dbgrid.h"
#include "kit/savedfile.h"
#include "kit/stringgrid.h"
#include "options/frmSystemSet.h"
#include "stats/frmhomepage.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads a CSV file back with Python's csv module, an RFC 4180 reader that shares nothing
// with the writer; the byte-order mark is taken off as spreadsheets do.
QList<QStringList> readCsv(const QString& fileName) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // qFatal ends the whole run, since without the reader hardly any check here would mean
    // anything.
    if (python.isEmpty()) qFatal("python3 is needed to read the CSV files back");
    QProcess reader;
    // strict=True makes malformed quoting an error and thus a nonzero exit code, where the module
    // would otherwise guess. newline='' keeps line breaks inside fields as they are. The rows come
    // back as JSON, which escapes non-ASCII characters, so the console encoding cannot change
    // them.
    reader.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import csv, json, sys\n"
                                         "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                         "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                          fileName});
    reader.waitForFinished();
    if (reader.exitCode() != 0) qFatal("csv reader failed: %s", reader.readAllStandardError().constData());
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray()) fields << field.toString();
        rows << fields;
    }
    return rows;
}

// Returns null when the grid has no export action; the loops over grid names use this to report
// which grid lacks it.
QAction* exportAction(QWidget* grid) {
    for (QAction* action : grid->actions())
        if (action->objectName() == QLatin1String("Act_ExportCsv")) return action;
    return nullptr;
}

QList<QStringList> cellsOf(const TStringGrid* grid) {
    QList<QStringList> rows;
    for (int r = 0; r < grid->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->ColCount(); ++c) row << grid->Cells(c, r);
        rows << row;
    }
    return rows;
}

}  // namespace

class TstGridExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldReadsBack_data();
    void fieldReadsBack();
    void rowsKeepTheirShape();

    void homePageGridsExport();
    void cancelWritesNothing();
    void incomeListAsFiltered();
    void optionListsExport();

    void unwritableFileReported();
    void failedWriteKeepsOldFile();

private:
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test calls init and cleanup around every test and every data row, so files and queued answers
// never carry over.
void TstGridExport::init() {
    dialogs_ = std::make_unique<ScriptedDialogs>();
    dir_ = std::make_unique<QTemporaryDir>();
}

// Runs after failed tests too, so it must cope with windows that were never made: deleting a null
// pointer does nothing. The globals are set to null so that the next test does not meet a dangling
// pointer.
void TstGridExport::cleanup() {
    delete HomepageFm;
    HomepageFm = nullptr;
    delete MainFm;
    MainFm = nullptr;
    // deleteLater keeps the pointers in this list valid until the loop is over, even if deleting
    // one view would take another with it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<THostedView*>(widget)) widget->deleteLater();
    IncomeFm = nullptr;
    // No event loop runs here, so the deferred deletions are carried out by hand, before the
    // dialogs and the folder go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs_.reset();
    dir_.reset();
}

// What a spreadsheet reader gets back for one cell.
void TstGridExport::fieldReadsBack_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "工资" << "工资";
    QTest::newRow("comma") << "饭,菜" << "饭,菜";
    QTest::newRow("quotes") << "他说\"好\"" << "他说\"好\"";
    QTest::newRow("line break") << "第一行\n第二行" << "第一行\n第二行";
    QTest::newRow("CR LF inside") << "a\r\nb" << "a\r\nb";
    // Text that a spreadsheet would take for a formula gets a leading apostrophe. This applies to
    // a first character of =, +, @, tab or carriage return.
    QTest::newRow("leading =") << "=SUM(A1:A9)" << "'=SUM(A1:A9)";
    QTest::newRow("leading = with comma") << "=HYPERLINK(\"x\",\"y\")" << "'=HYPERLINK(\"x\",\"y\")";
    QTest::newRow("leading +") << "+1" << "'+1";
    QTest::newRow("leading @") << "@cmd" << "'@cmd";
    QTest::newRow("leading tab") << "\tx" << "'\tx";
    QTest::newRow("leading CR") << "\rx" << "'\rx";
    // A leading minus is ambiguous, so the whole cell decides: "-12.5" is a number and stays as it
    // is, while this text and a lone "-" get the apostrophe.
    QTest::newRow("leading - text") << "-2+3+cmd|' /C calc'!A0" << "'-2+3+cmd|' /C calc'!A0";
    QTest::newRow("lone minus") << "-" << "'-";
    QTest::newRow("negative amount") << "-12.5" << "-12.5";
    QTest::newRow("negative whole") << "-3" << "-3";
    QTest::newRow("small number") << "1E-6" << "1E-6";
    QTest::newRow("date") << "2026-03-05" << "2026-03-05";
    QTest::newRow("empty") << "" << "";
}

void TstGridExport::fieldReadsBack() {
    QFETCH(QString, cell);
    QFETCH(QString, readBack);
    const QString file = dir_->filePath("cell.csv");
    // The fixed "1" after the tested cell shows that its commas, quotes or line breaks do not
    // spill into the next field, and the row count shows that they do not start a new row.
    WriteCsvFile(file, {{QStringLiteral("备注"), QStringLiteral("金额")}, {cell, QStringLiteral("1")}});
    const QList<QStringList> rows = readCsv(file);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1), (QStringList{readBack, QStringLiteral("1")}));
}

void TstGridExport::rowsKeepTheirShape() {
    // The last row is all blank and must come back as four empty fields, not vanish or shrink.
    const QList<QStringList> table = {
        {"日期", "人员", "金额", "备注"},
        {"2026-01-02", "张三", "-0.1", "a,b\n\"c\""},
        {"2026-01-03", "=x", "1000000.01", ""},
        {"", "", "", ""},
    };
    const QString file = dir_->filePath("table.csv");
    WriteCsvFile(file, table);
    // Only the cell starting with "=" differs after reading back; the negative amount stays plain.
    QList<QStringList> expected = table;
    expected[2][1] = "'=x";
    QCOMPARE(readCsv(file), expected);

    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    // Rows end in CR LF; a line break inside a note stays as it was typed.
    QCOMPARE(bytes.count("\r\n"), 4);
}

// Each of the home page's grids offers the export; the file holds exactly its cells.
void TstGridExport::homePageGridsExport() {
    // The home page opens on the current year.
    const QString year = QString::number(QDate::currentDate().year());
    TestDatabase db;
    db.addFamily("张三");
    // The names carry a leading "=", a comma and a quote, so headings and labels need the same
    // treatment as notes.
    db.addFamily("=A1+1");
    db.addPayoutItem("餐饮,外卖");
    db.addBankAccount("工行", "6222\"01");
    db.addIncome(year + "-02-01", "张三", "工资", 1200.5);
    db.addIncome(year + "-03-01", "=A1+1", "工资", -30);
    db.addPayout(year + "-02-03", "张三", "餐饮,外卖", 0.1);
    db.addBank(year + "-02-03", "张三", "工行-6222\"01", "取出", 50);
    db.openDataModule();
    HomepageFm = new THomepageFm;
    HomepageFm->FirstRun();

    for (const char* name : {"Strgrd_Income", "Strgrd_Payout", "Strgrd_Bank", "StrGrd_stat"}) {
        auto* grid = HomepageFm->findChild<TStringGrid*>(name);
        QAction* action = exportAction(grid);
        QVERIFY2(action, name);
        QCOMPARE(action->text(), QStringLiteral("导出为 CSV…"));
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);

        const QString file = dir_->filePath(QStringLiteral("%1.csv").arg(name));
        // The answer has to be waiting before trigger, which opens the dialog and writes the file
        // before it returns.
        dialogs_->saveFileAnswer(file);
        action->trigger();
        QCOMPARE(dialogs_->last().kind, Dialogs::Request::Kind::SaveFile);
        QList<QStringList> expected = cellsOf(grid);
        // The expected cells come from the grid itself and are adjusted by the apostrophe rule. In
        // this data only "=" starts a formula; the negative sums are numbers and stay unmarked.
        for (QStringList& row : expected)
            for (QString& cell : row)
                if (cell.startsWith('=')) cell.prepend('\'');
        QCOMPARE(readCsv(file), expected);
    }
    // The dialog proposes the table's own caption as the file name.
    QCOMPARE(QFileInfo(dialogs_->calls.at(0).fileName).fileName(), QStringLiteral("收入统计表.csv"));
    // Each export asks for one file name, so the dialog calls follow the order of the grid names
    // in the loop: call 3 belongs to StrGrd_stat.
    QCOMPARE(QFileInfo(dialogs_->calls.at(3).fileName).fileName(), QStringLiteral("统计总表.csv"));
    // Negative sums stay numbers.
    const QList<QStringList> income = readCsv(dir_->filePath("Strgrd_Income.csv"));
    QCOMPARE(income.at(3).at(2), QStringLiteral("-30"));
    // The only bank record is a withdrawal of 50, so the balance is -50. The quote in the account
    // name survives the round trip.
    QCOMPARE(readCsv(dir_->filePath("Strgrd_Bank.csv")).at(1), (QStringList{"工行-6222\"01", "-50"}));
}

void TstGridExport::cancelWritesNothing() {
    TestDatabase db;
    db.openDataModule();
    HomepageFm = new THomepageFm;
    HomepageFm->FirstRun();
    const QString existing = dir_->filePath("old.csv");
    {
        // The inner block closes the file, so its content is on disk before the export starts.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    exportAction(HomepageFm->findChild<TStringGrid*>("Strgrd_Income"))->trigger();  // no answer: Cancel
    // A cancelled export ends silently: the file dialog is the only one shown.
    QCOMPARE(dialogs_->count(), 1);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"old.csv"});
}

// The income list exports the month it shows, with dates, amounts and notes as stored.
void TstGridExport::incomeListAsFiltered() {
    TestDatabase db;
    db.addFamily("张三");
    db.addIncomeItem("工资");
    const QDate today = QDate::currentDate();
    const QString thisMonth = today.toString("yyyy-MM");
    // addMonths moves to the last valid day when the target month is shorter, so even on the 31st
    // this gives the previous month.
    const QString otherMonth = today.addMonths(-1).toString("yyyy-MM");
    db.addIncome(thisMonth + "-02", "张三", "工资", 1200.25, "一月,工资");
    db.addIncome(otherMonth + "-03", "张三", "工资", 7, "上个月");
    db.addIncome(thisMonth + "-05", "张三", "工资", -12.5, "=1+2");
    db.addIncome(thisMonth + "-09", "张三", "工资", 3, "说\"好\"\n第二行");
    QTemporaryDir iniDir;
    // Set before TMainFm is created, so that the window works with a file in a temporary folder.
    TMainFm::setPlacementFile(iniDir.filePath("kestrava.ini"));
    MainFm = new TMainFm;
    db.openDataModule();
    MainFm->Tl_Btn_IncomeClick();
    QVERIFY(IncomeFm);
    // The month filter drops the record of the previous month, leaving three of the four.
    IncomeFm->panChild()->findChild<QRadioButton*>("Radio_Btn_Month")->click();
    auto* grid = IncomeFm->panChild()->findChild<TDBGrid*>("DbGrd_Income");
    QCOMPARE(grid->model()->rowCount(), 3);

    const QString file = dir_->filePath("income.csv");
    dialogs_->saveFileAnswer(file);
    exportAction(grid)->trigger();
    const QList<QStringList> rows = readCsv(file);
    // MainFm lives on until cleanup, but iniDir is removed when this function ends, so the path is
    // taken back here.
    TMainFm::setPlacementFile(QString());

    QStringList headings;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headings << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), headings);
    // Columns are found by heading, so the test does not depend on their order. indexOf gives -1
    // for a missing heading, which is checked before the values serve as indexes.
    const int date = int(headings.indexOf(QStringLiteral("日期")));
    const int amount = int(headings.indexOf(QStringLiteral("金额")));
    const int note = int(headings.indexOf(QStringLiteral("备注")));
    QVERIFY(date >= 0 && amount >= 0 && note >= 0);
    QStringList dates, amounts, notes;
    for (int r = 1; r < rows.size(); ++r) {
        dates << rows.at(r).at(date);
        amounts << rows.at(r).at(amount);
        notes << rows.at(r).at(note);
    }
    QCOMPARE(dates, (QStringList{thisMonth + "-02", thisMonth + "-05", thisMonth + "-09"}));
    QCOMPARE(amounts, (QStringList{"1200.25", "-12.5", "3"}));
    // The note "=1+2" gets the apostrophe, while the amount -12.5 in the same record does not.
    QCOMPARE(notes, (QStringList{"一月,工资", "'=1+2", "说\"好\"\n第二行"}));
}

// The five list grids of the options window offer the export too.
void TstGridExport::optionListsExport() {
    TestDatabase db;
    db.addFamily("张三");
    db.exec("UPDATE family_Option SET cw = '父亲', bz = '备注,有逗号'");
    db.exec("INSERT INTO Debt_Option (rq, jh, jsr, xgr, je, bz) VALUES ('2026-01-05', '借出', '张三', '李四', '-500', '@急用')");
    TdataFm* dm = db.openDataModule();
    TSystemSetFm fm;
    // A record being added and not yet saved is not part of the file.
    dm->Tbl_family_option->Append();
    dm->Tbl_family_option->FieldByName("xm")->setAsString("未保存");
    for (const char* name : {"RzDBGrid1", "RzDBGrid2", "RzDBGrid3", "RzDBGrid6", "RzDBGrid4"})
        QVERIFY2(exportAction(fm.findChild<TDBGrid*>(name)), name);

    const QString family = dir_->filePath("family.csv");
    dialogs_->saveFileAnswer(family);
    exportAction(fm.findChild<TDBGrid*>("RzDBGrid3"))->trigger();
    QCOMPARE(QFileInfo(dialogs_->last().fileName).fileName(), QStringLiteral("家庭成员编辑.csv"));
    // Fields that were never filled in are written as empty, so the row keeps all five columns.
    QCOMPARE(readCsv(family), (QList<QStringList>{{"姓名", "称谓", "出生年月", "工作单位", "备注"},
                                                 {"张三", "父亲", "", "", "备注,有逗号"}}));

    const QString debts = dir_->filePath("debts.csv");
    dialogs_->saveFileAnswer(debts);
    exportAction(fm.findChild<TDBGrid*>("RzDBGrid4"))->trigger();
    // Within one record "-500" passes as a number and "@急用" is marked as text.
    QCOMPARE(readCsv(debts).at(1), (QStringList{"2026-01-05", "借出", "张三", "李四", "-500", "'@急用"}));
}

void TstGridExport::unwritableFileReported() {
    TestDatabase db;
    db.openDataModule();
    HomepageFm = new THomepageFm;
    HomepageFm->FirstRun();
    // The folder does not exist, so the file cannot be created there.
    const QString target = dir_->filePath("no such folder/收入.csv");
    dialogs_->saveFileAnswer(target);
    exportAction(HomepageFm->findChild<TStringGrid*>("Strgrd_Income"))->trigger();
    // The first dialog asks for the file name and the second reports the error.
    QCOMPARE(dialogs_->count(), 2);
    QCOMPARE(dialogs_->last().icon, Dialogs::Icon::Error);
    QVERIFY2(dialogs_->last().text.contains(QStringLiteral("无法写入文件")), qPrintable(dialogs_->last().text));
    QVERIFY(dialogs_->last().text.contains(QStringLiteral("收入.csv")));
    // The export does not create the missing folder on its own.
    QVERIFY(!QFileInfo::exists(target));
}

// A write that fails half-way leaves the file that was there untouched and no work file.
void TstGridExport::failedWriteKeepsOldFile() {
    const QString file = dir_->filePath("keep.csv");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old,content\r\n");
    }
    // The callback writes part of the data and then throws. SaveFileSafely must pass the exception
    // on to its caller and must not have touched the target by then.
    QVERIFY_THROWS_EXCEPTION(EFileWriteError, SaveFileSafely(file, [](QIODevice* device) {
        device->write("half");
        throw EFileWriteError(QStringLiteral("stopped"));
    }));
    QFile check(file);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("old,content\r\n"));
    // The listing would show a leftover work file as a second name beside keep.csv.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"keep.csv"});
}

// Creates the application object that the windows and grids above need before the first test runs.
QTEST_MAIN(TstGridExport)
#include "tst_gridexport.moc"
