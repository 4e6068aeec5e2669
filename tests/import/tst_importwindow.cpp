#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTranslator>

#include "data/engine/connection.h"
#include "import/frmimport.h"
#include "import/frmimportprofile.h"
#include "import/frmimportrules.h"
#include "import/importpreview.h"
#include "support/billfiles.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

using BillFiles::fixture;

// Qt Test finds the private slots by name: init and cleanup run around each test function and
// again around each of its data rows, and a slot ending in _data fills the table for the slot it
// is named after. The other slots run as tests in the order declared.
class TestImportWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void previewShowsEveryRowAndImportsWhatIsTicked();
    void editedItemIsStoredAndRememberedForTheCounterpart();
    void handChoiceForACategoryGoesForTheProgramsNextFile();
    void editsOutliveEveryControl_data();
    void editsOutliveEveryControl();
    void previewNamesWhatDecidedEachItem();
    void importLogSpeaksTheUserLanguage();
    void undoFromTheListOfImports();
    void asksForThePasswordOfAZip();
    void explainsARefusedFile();
    void keywordRulesAreEditedAndUsed();
    void aSavedColumnProfileReadsAStatement();
    void asksHowTheDatesOfAQifFileAreWritten_data();
    void asksHowTheDatesOfAQifFileAreWritten();
    void offersTheNamesAMoveNeedsInOneQuestion_data();
    void offersTheNamesAMoveNeedsInOneQuestion();
    void aLedgerWithoutFamilyTakesThePayeesAsPersons();
    void columnsFitRowsFarDownALongFile();
    void aRowMovesToAnItemTheImportCreates();
    void aLongListOfNewNamesIsCountedInTheQuestion();

private:
    // Returns the path, so that a call can stand directly as the argument of openFile().
    QString write(const QString& name, const QByteArray& bytes) { return BillFiles::writeFile(files.path(), name, bytes); }
    // Reads the display text. A cell without data comes back as an empty string, which tests use
    // to check that a row has no item or no person.
    QString cell(int row, int column) const {
        return window->previewModel()->index(row, column).data().toString();
    }
    // Looks a widget up by its object name in the current window, so a pointer taken from it is
    // dead once the window is replaced. A wrong name or type ends the whole run through qFatal: a
    // null pointer would otherwise crash in the caller without saying which control was meant.
    template <class T>
    T* control(const char* name) const {
        T* found = window->findChild<T*>(QLatin1String(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TConnection> connection;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TImportFm> window;
    // Belongs to the test object and not to one test, unlike the four pointers above: files
    // written by earlier tests are still in it.
    QTemporaryDir files;
};

// Order matters: the ledger gets its members and items first, then the connection is opened, and
// the window comes last because it fills its lists from them. 李小满 is added first and is the member
// a new window starts with; 其他 is the item it starts with for the remaining payouts.
void TestImportWindow::init() {
    db = std::make_unique<TestDatabase>();
    db->addFamily(QStringLiteral("李小满"));
    db->addFamily(QStringLiteral("李小禾"));
    for (const char* item : {"餐饮", "日用品", "服装", "交通", "其他"}) db->addPayoutItem(QString::fromUtf8(item));
    db->addIncomeItem(QStringLiteral("工资"));
    connection = std::make_unique<TConnection>();
    connection->setDatabasePath(db->path());
    connection->Open();
    dialogs = std::make_unique<ScriptedDialogs>();
    window = std::make_unique<TImportFm>(connection.get());
    window->resize(1100, 700);
}

// Undoes init() backwards. The window works with a raw pointer to the connection, so it has to go
// before it, and the connection goes before the database it has open.
void TestImportWindow::cleanup() {
    window.reset();
    dialogs.reset();
    connection.reset();
    db.reset();
}

void TestImportWindow::previewShowsEveryRowAndImportsWhatIsTicked() {
    // Has to exist before the file is opened, since the decisions are worked out then. It
    // resembles the last row of the bill in date and amount, which makes that row 疑似重复 instead of
    // 导入.
    db->addPayout("2024-03-24", QStringLiteral("李小禾"), QStringLiteral("交通"), 73.4, QStringLiteral("手记的地铁"));
    window->openFile(write("支付宝交易明细.csv", fixture("alipay-2024.csv", TextEncoding::Gb18030)));
    window->show();
    QCOMPARE(window->previewModel()->rowCount(), 10);
    QCOMPARE(control<QLabel>("Lbl_Format")->text(), QStringLiteral("支付宝交易明细（2023 年起），10 行"));
    // One decision per row in file order. Four rows are ticked, 0, 3, 4 and 8, which gives the
    // three payouts and one income of the totals below.
    const QStringList expected = {"导入", "跳过", "跳过", "导入", "导入", "跳过", "跳过", "跳过", "导入", "疑似重复"};
    for (int row = 0; row < expected.size(); ++row) QCOMPARE(cell(row, ImportPreviewModel::Decision), expected.at(row));
    // A negative payout lowers the total: 36 + 299 - 50 = 285, still counted as 3 payouts.
    QCOMPARE(cell(4, ImportPreviewModel::Amount), QStringLiteral("-50"));
    QCOMPARE(cell(9, ImportPreviewModel::Reason), QStringLiteral("与手工记录相似：2024-03-24 73.4"));
    QCOMPARE(control<QLabel>("Lbl_Totals")->text(), QStringLiteral("将导入：支出 3 笔，共 285 元；收入 1 笔，共 8500 元"));
    // With the variable set to an existing directory the run leaves a picture of the window there.
    // The result of save() is not looked at, so a bad path does not fail the test.
    if (qEnvironmentVariableIsSet("KESTRAVA_SHOTS"))
        window->grab().save(qEnvironmentVariable("KESTRAVA_SHOTS") + QStringLiteral("/import-preview.png"));

    // The user leaves the noodles out; a skipped neutral row offers nothing to edit.
    ImportPreviewModel* model = window->previewModel();
    QVERIFY(model->setData(model->index(0, ImportPreviewModel::Decision), QStringLiteral("跳过"), Qt::EditRole));
    QVERIFY(!(model->flags(model->index(5, ImportPreviewModel::Decision)) & Qt::ItemIsEditable));
    // Without the noodles of 36 the payouts are 299 - 50 = 249, and the count falls from 3 to 2.
    QCOMPARE(control<QLabel>("Lbl_Totals")->text(), QStringLiteral("将导入：支出 2 笔，共 249 元；收入 1 笔，共 8500 元"));

    control<QComboBox>("Cmb_Person")->setCurrentText(QStringLiteral("李小满"));
    control<QPushButton>("Btn_Import")->click();
    QCOMPARE(dialogs->last().text, QStringLiteral("已导入 3 条记录。"));
    // total() gives 0.0 where sum() would give NULL for no rows. The hand entry of 73.4 stays out
    // of the sum because it belongs to 李小禾.
    QCOMPARE(db->scalar("SELECT total(jine) FROM payout WHERE renyuan = '李小满'").toDouble(), 249.0);
    QCOMPARE(db->scalar("SELECT count(*) FROM income WHERE renyuan = '李小满'").toInt(), 1);
    QVERIFY(window->ledgersChanged());
    QCOMPARE(control<QTableWidget>("Grid_Imports")->rowCount(), 1);
    // What was stored now shows as imported; the noodles can still come in.
    QCOMPARE(cell(3, ImportPreviewModel::Decision), QStringLiteral("重复"));
    // Row 0 was set to 跳过 by hand before the import. The rows are decided anew afterwards, and
    // that choice does not carry over.
    QCOMPARE(cell(0, ImportPreviewModel::Decision), QStringLiteral("导入"));
    // Either nothing can be imported now, or the plan holds exactly one row, the noodles.
    QVERIFY(!control<QPushButton>("Btn_Import")->isEnabled() || window->plan().willImportCount() == 1);
}

void TestImportWindow::editedItemIsStoredAndRememberedForTheCounterpart() {
    const QString file = write("wechat.csv", fixture("wechat-2024.csv"));
    window->openFile(file);
    ImportPreviewModel* model = window->previewModel();
    const QModelIndex item = model->index(0, ImportPreviewModel::Item);
    // The choices role holds the items a row may be given.
    QVERIFY(model->data(item, ImportPreviewModel::ChoicesRole).toStringList().contains(QStringLiteral("餐饮")));
    QVERIFY(model->setData(item, QStringLiteral("餐饮"), Qt::EditRole));
    // The import stores the row and also remembers the item for its counterpart, which the second
    // file relies on.
    control<QPushButton>("Btn_Import")->click();
    QCOMPARE(db->scalar("SELECT xiangmu FROM payout WHERE jine = 12.5").toString(), QStringLiteral("餐饮"));

    // Next month's breakfast from the same shop goes under the same item by itself.
    QByteArray april = fixture("wechat-2024.csv");
    // A new date and a new transaction number make the first row another payment; with the old
    // ones it would be the row just stored. replace() leaves the bytes alone when it finds
    // nothing, so both texts have to match the fixture exactly.
    april.replace("2024-03-03 08:12:44", "2024-04-03 08:12:44").replace("4200000001202403030000000001", "4200000001202404030000000001");
    window->openFile(write("wechat-april.csv", april));
    QCOMPARE(cell(0, ImportPreviewModel::Item), QStringLiteral("餐饮"));
    QCOMPARE(cell(0, ImportPreviewModel::Decision), QStringLiteral("导入"));
}

// One row of a category set by hand sets the category's other rows; a row corrected after
// stays as corrected. The next file of the program maps the category by itself, until the
// rules window forgets it.
void TestImportWindow::handChoiceForACategoryGoesForTheProgramsNextFile() {
    // Saved before the file is opened so that the rule takes part in its first reading. It matches
    // the payee of the fifth record, Rail Cafe.
    BillImporter(connection.get()).saveRules({{1, ItemRule::Field::Counterpart, QStringLiteral("Rail"), ImportLedger::Payout,
                                                QStringLiteral("交通")}});
    // Four records share Food:Lunch, one has Food:Dinner, and one of the four also meets the
    // keyword rule. The days are above 12, so the dates read one way and no question about them
    // comes up.
    window->openFile(write("march.qif", "!Type:Cash\nD03/14/2024\nT-35.5\nPCafe A\nLFood:Lunch\n^\n"
                                        "D03/15/2024\nT-28\nPCafe B\nLFood:Lunch\n^\n"
                                        "D03/16/2024\nT-31\nPCafe C\nLFood:Lunch\n^\n"
                                        "D03/16/2024\nT-88\nPCafe A\nLFood:Dinner\n^\n"
                                        "D03/17/2024\nT-22\nPRail Cafe\nLFood:Lunch\n^\n"));
    ImportPreviewModel* model = window->previewModel();
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(cell(1, ImportPreviewModel::Item), QStringLiteral("Food:Lunch"));  // offered as a new item
    QCOMPARE(cell(1, ImportPreviewModel::Category), QStringLiteral("Food:Lunch"));
    // This one edit is expected to reach rows 1 and 2, which have the same category and no
    // decision of their own. Row 0 gives its basis as a choice by hand, the others name the
    // category the choice came through.
    QVERIFY(model->setData(model->index(0, ImportPreviewModel::Item), QStringLiteral("餐饮"), Qt::EditRole));
    QCOMPARE(cell(0, ImportPreviewModel::Basis), QStringLiteral("手工选择"));
    for (int row : {1, 2}) {
        QCOMPARE(cell(row, ImportPreviewModel::Item), QStringLiteral("餐饮"));
        QCOMPARE(cell(row, ImportPreviewModel::Basis), QStringLiteral("同类别“Food:Lunch”的手工选择"));
    }
    QCOMPARE(cell(3, ImportPreviewModel::Item), QStringLiteral("Food:Dinner"));  // another category
    // A keyword rule goes before a choice for the category, so the edit of row 0 does not move
    // this row although it is Food:Lunch too.
    QCOMPARE(cell(4, ImportPreviewModel::Item), QStringLiteral("交通"));  // the rule's, as the next file gives it
    // A second edit within the category changes this row alone; row 1 keeps what the first edit
    // gave it.
    QVERIFY(model->setData(model->index(2, ImportPreviewModel::Item), QStringLiteral("交通"), Qt::EditRole));
    QCOMPARE(cell(1, ImportPreviewModel::Item), QStringLiteral("餐饮"));
    // Decided anew for another item for the rest, the rows keep what the hand gave them.
    control<QComboBox>("Cmb_PayoutRest")->setCurrentText(QStringLiteral("日用品"));
    QCOMPARE(cell(1, ImportPreviewModel::Item), QStringLiteral("餐饮"));
    QCOMPARE(cell(2, ImportPreviewModel::Item), QStringLiteral("交通"));
    // The item for the rest does not touch this row: it has a category, which is offered as a new
    // item.
    QCOMPARE(cell(3, ImportPreviewModel::Item), QStringLiteral("Food:Dinner"));
    dialogs->answerNext(Dialogs::Answer::Yes);  // create the item Food:Dinner
    control<QPushButton>("Btn_Import")->click();
    // The inner query sorts by Id because group_concat has no order of its own to rely on. The
    // five items then stand in the order of the file's rows.
    QCOMPARE(db->scalar("SELECT group_concat(xiangmu, ' ') FROM (SELECT xiangmu FROM payout ORDER BY Id)").toString(),
             QStringLiteral("餐饮 餐饮 交通 Food:Dinner 交通"));

    const QString april = write("april.qif", "!Type:Cash\nD04/14/2024\nT-26\nPCafe D\nLFood:Lunch\n^\n");
    window->openFile(april);
    // The first choice for the category is what was remembered, not the later correction of row 2
    // to 交通.
    QCOMPARE(cell(0, ImportPreviewModel::Item), QStringLiteral("餐饮"));
    QCOMPARE(cell(0, ImportPreviewModel::Basis), QStringLiteral("以前的选择：类别“Food:Lunch”"));

    BillImporter importer(connection.get());
    // The rules window works on the importer it is given, so the test can watch through the same
    // object what has been saved and what is still pending.
    TImportRulesFm rules(importer);
    auto* remembered = rules.findChild<QTableWidget*>("Grid_CategoryChoices");
    QCOMPARE(remembered->rowCount(), 1);
    QStringList shown;
    for (int column = 0; column < remembered->columnCount(); ++column) shown << remembered->item(0, column)->text();
    QCOMPARE(shown, (QStringList{"QIF", "支出", "Food:Lunch", "餐饮"}));
    // The button forgets the current row, so one has to be made current first.
    remembered->setCurrentCell(0, 0);
    rules.findChild<QPushButton*>("Btn_ForgetCategory")->click();
    QCOMPARE(remembered->rowCount(), 0);
    QCOMPARE(importer.categoryChoices().size(), 1);  // until the rules are saved
    rules.findChild<QPushButton*>("Btn_OK")->click();
    QVERIFY(importer.categoryChoices().isEmpty());
    // The same file again: it was opened but not imported, so its row is no duplicate. With the
    // choice forgotten the item falls back to the category's own name.
    window->openFile(april);
    QCOMPARE(cell(0, ImportPreviewModel::Item), QStringLiteral("Food:Lunch"));
}

// Each data row names a combo box and the value to set in it; changing one of them makes the
// window work out its rows again, which is where edits could get lost.
void TestImportWindow::editsOutliveEveryControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("choice");
    QTest::newRow("其余支出归入") << "Cmb_PayoutRest" << "交通";
    QTest::newRow("其余收入归入") << "Cmb_IncomeRest" << "红包";
    QTest::newRow("家庭成员") << "Cmb_Person" << "李小禾";
}

void TestImportWindow::editsOutliveEveryControl() {
    // The fetched name hides the control() helper inside this function, which is why the widgets
    // are looked up with findChild here.
    QFETCH(QString, control);
    QFETCH(QString, choice);
    db->addIncomeItem(QStringLiteral("红包"));
    // The window from init() was built before 红包 was added, so a new one is needed for the item to
    // be in its list.
    window = std::make_unique<TImportFm>(connection.get());
    // Resembles row 3 of the bill, which therefore starts as a suspected duplicate.
    db->addPayout("2024-03-12", QStringLiteral("李小禾"), QStringLiteral("其他"), 88.66, QStringLiteral("手记的绘本"));
    window->openFile(write("wechat.csv", fixture("wechat-2024.csv")));
    ImportPreviewModel* model = window->previewModel();
    QCOMPARE(cell(3, ImportPreviewModel::Decision), QStringLiteral("疑似重复"));
    // An item set by hand, a suspect taken in, a row left out.
    QVERIFY(model->setData(model->index(0, ImportPreviewModel::Item), QStringLiteral("餐饮"), Qt::EditRole));
    QVERIFY(model->setData(model->index(3, ImportPreviewModel::Decision), QStringLiteral("导入"), Qt::EditRole));
    QVERIFY(model->setData(model->index(7, ImportPreviewModel::Decision), QStringLiteral("跳过"), Qt::EditRole));
    const QString totals = window->findChild<QLabel*>("Lbl_Totals")->text();

    // The change under test. What follows checks that the three edits made by hand are still
    // there.
    window->findChild<QComboBox*>(control)->setCurrentText(choice);
    QCOMPARE(cell(0, ImportPreviewModel::Item), QStringLiteral("餐饮"));
    QCOMPARE(cell(0, ImportPreviewModel::Basis), QStringLiteral("手工选择"));
    QCOMPARE(cell(3, ImportPreviewModel::Decision), QStringLiteral("导入"));
    QCOMPARE(cell(7, ImportPreviewModel::Decision), QStringLiteral("跳过"));
    // Taken in again, a suspect still offers to be left out as a suspect.
    QCOMPARE(model->index(3, ImportPreviewModel::Decision).data(ImportPreviewModel::ChoicesRole).toStringList().last(),
             QStringLiteral("疑似重复"));
    // What the control decides still changes the rows nobody set by hand.
    if (control == QLatin1String("Cmb_PayoutRest")) QCOMPARE(cell(1, ImportPreviewModel::Item), choice);
    // The plan is asked here because row 7, an income, is left out by hand.
    if (control == QLatin1String("Cmb_IncomeRest")) QCOMPARE(window->plan().incomeRest, choice);
    // Changing the member moves the rows to somebody else but leaves counts and sums as they were.
    if (control == QLatin1String("Cmb_Person")) QCOMPARE(window->findChild<QLabel*>("Lbl_Totals")->text(), totals);
    window->findChild<QPushButton*>("Btn_Import")->click();
    QCOMPARE(db->scalar("SELECT xiangmu FROM payout WHERE jine = 12.5").toString(), QStringLiteral("餐饮"));
    // The entry made by hand and the suspect that was taken in on purpose.
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE jine = 88.66").toInt(), 2);
    // The income of row 7 was left out, so it must not turn up in the ledger.
    QCOMPARE(db->scalar("SELECT count(*) FROM income WHERE jine = 66").toInt(), 0);
}

void TestImportWindow::previewNamesWhatDecidedEachItem() {
    // Makes two items that could serve for the rest, 其他 and 其他支出; the window is expected to start
    // with 其他.
    db->addPayoutItem(QStringLiteral("其他支出"));
    db->addPayoutItem(QStringLiteral("书店"));
    BillImporter(connection.get()).saveRules({{1, ItemRule::Field::Product, QStringLiteral("早餐"), ImportLedger::Payout,
                                                QStringLiteral("餐饮")}});
    window = std::make_unique<TImportFm>(connection.get());
    window->openFile(write("wechat.csv", fixture("wechat-2024.csv")));
    QCOMPARE(control<QComboBox>("Cmb_PayoutRest")->currentText(), QStringLiteral("其他"));
    QCOMPARE(cell(0, ImportPreviewModel::Basis), QStringLiteral("规则：商品含“早餐”"));
    // 书店 is part of the counterpart's name 书香书店, and that alone is enough to pick the item.
    QCOMPARE(cell(3, ImportPreviewModel::Item), QStringLiteral("书店"));
    QCOMPARE(cell(3, ImportPreviewModel::Basis), QStringLiteral("交易对方“书香书店”含项目名"));
    // This row takes over the item of the payout it refers back to, not one found by its own text.
    QCOMPARE(cell(4, ImportPreviewModel::Basis), QStringLiteral("原支出的项目"));
    QCOMPARE(cell(7, ImportPreviewModel::Basis), QStringLiteral("其余收入归入"));
    QCOMPARE(cell(5, ImportPreviewModel::Basis), QString());  // neutral: no item at all

    // The choice for the rest is the ledger's: the next window starts with it.
    control<QComboBox>("Cmb_PayoutRest")->setCurrentText(QStringLiteral("其他支出"));
    control<QComboBox>("Cmb_Person")->setCurrentText(QStringLiteral("李小满"));
    control<QPushButton>("Btn_Import")->click();
    // The new window is built while the old one still exists, as the assignment destroys the old
    // one afterwards. The choice must therefore have been stored by now; storing it on destruction
    // would be too late.
    window = std::make_unique<TImportFm>(connection.get());
    QCOMPARE(control<QComboBox>("Cmb_PayoutRest")->currentText(), QStringLiteral("其他支出"));
}

void TestImportWindow::importLogSpeaksTheUserLanguage() {
    window->openFile(write("wechat.csv", fixture("wechat-2024.csv")));
    control<QPushButton>("Btn_Import")->click();
    // Column 2 holds the name of the bill's format.
    QCOMPARE(control<QTableWidget>("Grid_Imports")->item(0, 2)->text(), QStringLiteral("微信支付账单（CSV）"));
    // Needed when the resources sit in a static library: without it the linker may drop them and
    // the load below finds no file.
    Q_INIT_RESOURCE(kestrava_ui_translations);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/kestrava_en.qm")));
    QCoreApplication::installTranslator(&english);
    // Runs on an early return from a failed check as well, and before the translator itself is
    // destroyed, so the tests that follow compare against Chinese texts again.
    const auto chinese = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
    // The same stored import now shows an English name, so the name has to be translated when the
    // list is filled and not fixed at the time of the import.
    window = std::make_unique<TImportFm>(connection.get());
    QCOMPARE(control<QTableWidget>("Grid_Imports")->item(0, 2)->text(), QStringLiteral("WeChat Pay bill (CSV)"));
}

void TestImportWindow::undoFromTheListOfImports() {
    window->openFile(write("alipay.csv", fixture("alipay-2024.csv", TextEncoding::Gb18030)));
    // Nothing was entered by hand here, so the last row of the bill is no suspect and comes in
    // too: four payouts and one income, 5 records.
    control<QPushButton>("Btn_Import")->click();
    // Changes one imported record behind the window's back. An undo must keep what somebody has
    // edited since.
    db->exec("UPDATE payout SET beizhu = '改过' WHERE jine = 299");
    auto* imports = control<QTableWidget>("Grid_Imports");
    imports->selectRow(0);
    dialogs->answerNext(Dialogs::Answer::Yes);
    control<QPushButton>("Btn_Undo")->click();
    // Of the 5 records 4 are deleted; the payout with the changed note stays and is named in the
    // message.
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt(), 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM income").toInt(), 0);
    QVERIFY(dialogs->last().text.startsWith(QStringLiteral("已删除 4 条记录。")));
    QVERIFY(dialogs->last().text.contains(QStringLiteral("2024-03-08 支出 299 改过")));
    // The undone import stays in the list, with a text in column 5.
    QVERIFY(!imports->item(0, 5)->text().isEmpty());
}

void TestImportWindow::asksForThePasswordOfAZip() {
    QFile zip(BillFiles::fixturePath("wechat-classic-password-135790.zip"));
    QVERIFY(zip.open(QIODevice::ReadOnly));
    // The password is asked for inside openFile(), so the answer has to be in place before it.
    dialogs->passwordAnswer(QStringLiteral("135790"));
    window->openFile(write("账单.zip", zip.readAll()));
    QCOMPARE(dialogs->last().kind, Dialogs::Request::Kind::Password);
    QCOMPARE(window->previewModel()->rowCount(), 8);
    QVERIFY(control<QLabel>("Lbl_Format")->text().contains(QStringLiteral("压缩包内的")));
}

// A QIF file whose dates read either way asks once; the answer decides every date.
void TestImportWindow::asksHowTheDatesOfAQifFileAreWritten_data() {
    // 03/04/2024 is 4 March with the month first and 3 April with the day first. Yes stands for
    // month first, No for day first.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("date");
    QTest::newRow("month first") << int(Dialogs::Answer::Yes) << "2024-03-04";
    QTest::newRow("day first") << int(Dialogs::Answer::No) << "2024-04-03";
}

void TestImportWindow::asksHowTheDatesOfAQifFileAreWritten() {
    QFETCH(int, answer);
    QFETCH(QString, date);
    // The table carries the answer as an int, which is turned back into the enum here.
    dialogs->answerNext(Dialogs::Answer(answer));
    window->openFile(write("moved.qif", "!Type:Cash\nD03/04/2024\nT-35.5\nP食堂\nL餐饮\n^\n"));
    // One question for the file, and no second dialog after the answer.
    QCOMPARE(dialogs->count(), 1);
    QVERIFY2(dialogs->last().text.contains(QStringLiteral("日/月/年")), qPrintable(dialogs->last().text));
    QCOMPARE(window->previewModel()->rowCount(), 1);
    QVERIFY(control<QLabel>("Lbl_Format")->text().contains(QStringLiteral("QIF")));
    bool shown = false;
    // Searches the whole row, so the test does not depend on which column shows the date.
    for (int column = 0; column < window->previewModel()->columnCount(); ++column) shown |= cell(0, column) == date;
    QVERIFY2(shown, qPrintable(date));
}

void TestImportWindow::explainsARefusedFile() {
    // A refusal is told in one message and leaves nothing behind that could be imported.
    window->openFile(write("book.csv", fixture("alipay-ledgerbook.csv")));
    QCOMPARE(dialogs->count(), 1);
    QVERIFY2(dialogs->last().text.contains(QStringLiteral("记账本")), qPrintable(dialogs->last().text));
    QCOMPARE(window->previewModel()->rowCount(), 0);
    QVERIFY(!control<QPushButton>("Btn_Import")->isEnabled());
}

void TestImportWindow::keywordRulesAreEditedAndUsed() {
    BillImporter importer(connection.get());
    TImportRulesFm rules(importer);
    auto* grid = rules.findChild<QTableWidget*>("Grid_Rules");
    rules.findChild<QPushButton*>("Btn_AddRule")->click();
    // Column 2 is the keyword and column 4 the item; the rest of the row stays as the button made
    // it.
    grid->item(0, 2)->setText(QStringLiteral("面馆"));
    // Without an item the rule is incomplete: OK names the rule by its number, counted from 1, and
    // saves none. The window stays usable, so the item can be filled in and OK pressed again.
    rules.findChild<QPushButton*>("Btn_OK")->click();
    QVERIFY(dialogs->last().text.contains(QStringLiteral("第 1 条规则不完整")));
    QVERIFY(importer.rules().isEmpty());
    grid->item(0, 4)->setText(QStringLiteral("其他"));
    rules.findChild<QPushButton*>("Btn_OK")->click();
    QCOMPARE(rules.result(), int(QDialog::Accepted));
    QCOMPARE(importer.rules().size(), 1);

    // The window was built before the rule was saved and still applies it, so the rules must be
    // read when a file is opened.
    window->openFile(write("alipay.csv", fixture("alipay-2024.csv", TextEncoding::Gb18030)));
    QCOMPARE(cell(0, ImportPreviewModel::Item), QStringLiteral("其他"));  // the rule before the wallet's 餐饮美食
}

void TestImportWindow::aSavedColumnProfileReadsAStatement() {
    BillImporter importer(connection.get());
    TImportProfileFm profile(importer);
    // Fills a field of the profile window by object name; control() would search the import window
    // instead.
    const auto set = [&](const char* name, const QString& text) { profile.findChild<QLineEdit*>(name)->setText(text); };
    set("Edit_Name", QStringLiteral("工行借记卡"));
    set("Edit_Date", QStringLiteral("记账日"));
    // Name and date column are not enough: the first OK must ask for the amount column, and the
    // second, with it filled in, saves the profile.
    profile.findChild<QPushButton*>("Btn_OK")->click();
    QVERIFY(dialogs->last().text.contains(QStringLiteral("金额列")));
    set("Edit_Amount", QStringLiteral("金额"));
    set("Edit_Counterpart", QStringLiteral("对方户名"));
    profile.findChild<QPushButton*>("Btn_OK")->click();
    QCOMPARE(importer.profileNames(), QStringList{QStringLiteral("工行借记卡")});

    // A new window, so that its list of profiles includes the one just saved.
    window = std::make_unique<TImportFm>(connection.get());
    window->openFile(write("statement.csv", fixture("bank-profile.csv")));
    QCOMPARE(window->previewModel()->rowCount(), 0);  // no known layout
    // Choosing the profile reads the file already open once more; openFile() is not called again.
    control<QComboBox>("Cmb_Profile")->setCurrentText(QStringLiteral("工行借记卡"));
    QCOMPARE(window->previewModel()->rowCount(), 3);
    QCOMPARE(cell(1, ImportPreviewModel::Amount), QStringLiteral("8000"));
    QCOMPARE(cell(1, ImportPreviewModel::Ledger), QStringLiteral("收入"));
}

// Another program's file: payees as persons, a transfer as a bank movement, and every item,
// person and account the rows need and the lists lack named under the preview and asked once;
// 否 creates and stores nothing and keeps the preview.
void TestImportWindow::offersTheNamesAMoveNeedsInOneQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("create and import") << int(Dialogs::Answer::Yes);
    QTest::newRow("leave it") << int(Dialogs::Answer::No);
}

void TestImportWindow::offersTheNamesAMoveNeedsInOneQuestion() {
    QFETCH(int, answer);
    // init() entered two members, so payees are not taken as persons unless the user ticks the
    // box.
    QVERIFY(!control<QCheckBox>("Chk_PersonFromPayee")->isChecked());  // the ledger knows its family
    window->openFile(write("moved.qif", fixture("newnames.qif")));
    QCOMPARE(cell(0, ImportPreviewModel::Person), QStringLiteral("李小满"));  // the member chosen
    control<QComboBox>("Cmb_Person")->setCurrentText(QStringLiteral("李小禾"));
    QCOMPARE(cell(0, ImportPreviewModel::Person), QStringLiteral("李小禾"));
    // A payee who is already a member keeps the row, whoever is chosen in the combo box and with
    // the box unticked.
    QCOMPARE(cell(3, ImportPreviewModel::Person), QStringLiteral("李小满"));  // the payee is a member
    control<QComboBox>("Cmb_Person")->setCurrentText(QStringLiteral("李小满"));
    control<QCheckBox>("Chk_PersonFromPayee")->setChecked(true);
    QCOMPARE(cell(0, ImportPreviewModel::Person), QStringLiteral("小明"));
    window->show();
    // The numbers count rows per name, and a row can count under several names. Of the 5 payouts 4
    // need a new item, 3 for 宠物 and 1 for 书报, and such a row counts again if its person is new.
    const QString missing = QStringLiteral("支出项目“宠物”（3 笔）、支出项目“书报”（1 笔）、收入项目“奖金”（1 笔）、"
                                           "家庭成员“小明”（4 笔）、家庭成员“小红”（1 笔）、银行账户“工行-工行”（1 笔）");
    QCOMPARE(control<QLabel>("Lbl_Missing")->text(), QStringLiteral("将新建：") + missing);
    QCOMPARE(control<QLabel>("Lbl_Totals")->text(),
             QStringLiteral("将导入：支出 5 笔，共 54 元；收入 1 笔，共 2000 元；银行 1 笔，存入 500 元，取出 0 元"));
    QCOMPARE(cell(6, ImportPreviewModel::Ledger), QStringLiteral("银行"));
    QCOMPARE(cell(6, ImportPreviewModel::Item), QStringLiteral("存入"));
    // For a bank movement the item column gives the direction, 存入 here, so there is nothing to
    // choose.
    QVERIFY(!(window->previewModel()->flags(window->previewModel()->index(6, ImportPreviewModel::Item)) & Qt::ItemIsEditable));
    if (qEnvironmentVariableIsSet("KESTRAVA_SHOTS"))
        window->grab().save(qEnvironmentVariable("KESTRAVA_SHOTS") + QStringLiteral("/import-new-names.png"));

    dialogs->answerNext(Dialogs::Answer(answer));
    control<QPushButton>("Btn_Import")->click();
    // The first call is the question; after Yes a message with the result follows it, so last()
    // would be the wrong one.
    QCOMPARE(dialogs->calls.first().buttons, Dialogs::Buttons::YesNo);
    QVERIFY2(dialogs->calls.first().text.contains(missing), qPrintable(dialogs->calls.first().text));
    if (answer == int(Dialogs::Answer::No)) {
        QCOMPARE(dialogs->count(), 1);
        // The 2 are the family members from init(). Any record stored, or any person or account
        // created, would raise the sum.
        QCOMPARE(db->scalar("SELECT (SELECT count(*) FROM payout) + (SELECT count(*) FROM income) + (SELECT count(*) FROM bank) + "
                            "(SELECT count(*) FROM family_Option) + (SELECT count(*) FROM Bank_Option)").toInt(),
                 2);
        QCOMPARE(window->previewModel()->rowCount(), 7);
        QCOMPARE(control<QLabel>("Lbl_Missing")->text(), QStringLiteral("将新建：") + missing);
        return;
    }
    // 5 payouts, 1 income and 1 bank movement.
    QCOMPARE(dialogs->last().text, QStringLiteral("已导入 7 条记录。"));
    QCOMPARE(db->scalar("SELECT group_concat(xm, ' ') FROM family_Option").toString(), QStringLiteral("李小满 李小禾 小明 小红"));
    QCOMPARE(db->scalar("SELECT total(jine) FROM payout WHERE renyuan = '小明'").toDouble(), 37.0);
    // The bank row goes under its payee as well, a person this same import had to create.
    QCOMPARE(db->scalar("SELECT renyuan || ' ' || kahao || ' ' || xiangmu || ' ' || jine FROM bank").toString(),
             QStringLiteral("小明 工行-工行 存入 500.0"));
    QVERIFY(control<QLabel>("Lbl_Missing")->text().isEmpty());
    // The lists the import added to are offered at once, the member chosen still chosen.
    QCOMPARE(control<QComboBox>("Cmb_Person")->count(), 4);
    QCOMPARE(control<QComboBox>("Cmb_Person")->currentText(), QStringLiteral("李小满"));
    QVERIFY(control<QComboBox>("Cmb_PayoutRest")->findText(QStringLiteral("宠物")) >= 0);
    QCOMPARE(control<QComboBox>("Cmb_PayoutRest")->currentText(), QStringLiteral("其他"));
}

// A ledger that knows nobody yet takes the payees as persons from the start; a row with no
// payee then has nobody to go under, and nothing is stored until every row has someone.
void TestImportWindow::aLedgerWithoutFamilyTakesThePayeesAsPersons() {
    // The window from init() still knows the two members, so it is replaced after the delete.
    db->exec("DELETE FROM family_Option");
    window = std::make_unique<TImportFm>(connection.get());
    QVERIFY(control<QCheckBox>("Chk_PersonFromPayee")->isChecked());
    // Dates with the year first read one way, so the one dialog counted below is the refusal.
    window->openFile(write("moved.qif", "!Type:Cash\nD2024-03-02\nT-10\nP小明\nL餐饮\n^\nD2024-03-03\nT-20\nL餐饮\n^\n"));
    QCOMPARE(cell(0, ImportPreviewModel::Person), QStringLiteral("小明"));
    QCOMPARE(cell(1, ImportPreviewModel::Person), QString());
    control<QPushButton>("Btn_Import")->click();
    QCOMPARE(dialogs->count(), 1);
    QCOMPARE(dialogs->last().text, QStringLiteral("请先在“选项”中输入家庭成员，再选择这份账单属于谁。"));
    // The refusal comes before anything is written: 小明 is not created either, although the first
    // row alone could have gone in.
    QCOMPARE(db->scalar("SELECT (SELECT count(*) FROM payout) + (SELECT count(*) FROM family_Option)").toInt(), 0);

    // The preview survived the refusal. With the row that has no person left out, the remaining
    // row can be imported.
    QVERIFY(window->previewModel()->setData(window->previewModel()->index(1, ImportPreviewModel::Decision), QStringLiteral("跳过"),
                                            Qt::EditRole));
    // Answers the question whether to create 小明.
    dialogs->answerNext(Dialogs::Answer::Yes);
    control<QPushButton>("Btn_Import")->click();
    QCOMPARE(dialogs->last().text, QStringLiteral("已导入 1 条记录。"));
    QCOMPARE(db->scalar("SELECT renyuan FROM payout").toString(), QStringLiteral("小明"));
    QCOMPARE(control<QComboBox>("Cmb_Person")->currentText(), QStringLiteral("小明"));
}

// The grid in sight sizes its columns by the rows near the top: the last rows of a long file,
// with more digits to their line and a bank account for a category, must fit as well.
void TestImportWindow::columnsFitRowsFarDownALongFile() {
    QByteArray file = "!Type:Cash\n";
    for (int i = 0; i < 3000; ++i) file += "D2024-03-02\nT-10\nL餐饮\n^\n";
    file += "D2024-03-03\nT-20\nL[招商银行信用卡还款账户]\n^\n";
    window->show();
    // The window is really on the screen before the file is opened, so the columns are sized under
    // the conditions a user has.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->openFile(write("years.qif", file));
    const auto* grid = control<QTableView>("Grid_Preview");
    const int last = window->previewModel()->rowCount() - 1;
    QCOMPARE(cell(last, ImportPreviewModel::Line), QStringLiteral("12002"));
    for (int column : {int(ImportPreviewModel::Line), int(ImportPreviewModel::Category)}) {
        const int needed = grid->fontMetrics().horizontalAdvance(cell(last, column));
        // The width has to exceed the bare text, because a cell also needs some room around it.
        QVERIFY2(grid->columnWidth(column) > needed,
                 qPrintable(QStringLiteral("column %1: %2 for %3").arg(column).arg(grid->columnWidth(column)).arg(needed)));
    }
}

// A ledger new to the household lists no items: the categories the import would create are
// what a row can be moved to, and one that no row needs any more is not created.
void TestImportWindow::aRowMovesToAnItemTheImportCreates() {
    db->exec("DELETE FROM Payout_Option");
    window = std::make_unique<TImportFm>(connection.get());
    window->openFile(write("moved.qif", "!Type:Cash\nD2024-03-02\nT-10\nL餐饮:午饭\n^\nD2024-03-03\nT-20\nL餐饮:晚饭\n^\n"));
    ImportPreviewModel* model = window->previewModel();
    const QModelIndex dinner = model->index(1, ImportPreviewModel::Item);
    // With no items in the ledger the list consists of the two categories, in the order of the
    // file.
    QCOMPARE(dinner.data(ImportPreviewModel::ChoicesRole).toStringList(), (QStringList{"餐饮:午饭", "餐饮:晚饭"}));
    // A name that is neither in the ledger nor about to be created is turned down, so a typing
    // slip does not become an item.
    QVERIFY(!model->setData(dinner, QStringLiteral("宵夜"), Qt::EditRole));
    QVERIFY(model->setData(dinner, QStringLiteral("餐饮:午饭"), Qt::EditRole));
    // Both rows now need the one item, and 晚饭 has dropped out because no row uses it any more.
    QCOMPARE(control<QLabel>("Lbl_Missing")->text(), QStringLiteral("将新建：支出项目“餐饮:午饭”（2 笔）"));
    dialogs->answerNext(Dialogs::Answer::Yes);
    control<QPushButton>("Btn_Import")->click();
    QCOMPARE(dialogs->last().text, QStringLiteral("已导入 2 条记录。"));
    QCOMPARE(db->scalar("SELECT group_concat(xiangmu) FROM Payout_Option").toString(), QStringLiteral("餐饮:午饭"));
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE xiangmu = '餐饮:午饭'").toInt(), 2);
}

// Years of a book may need hundreds of new items: the question names the first and counts
// every kind, a box that stays on the screen, and 是 still creates them all.
void TestImportWindow::aLongListOfNewNamesIsCountedInTheQuestion() {
    QByteArray file = "!Type:Cash\n";
    // Padded to three digits, 分类000 to 分类299, so each record needs an item of its own and the
    // names in the question can be told apart.
    for (int i = 0; i < 300; ++i) file += QStringLiteral("D2024-03-02\nT-1\nP小明\nL开销:分类%1\n^\n").arg(i, 3, 10, QLatin1Char('0')).toUtf8();
    // Makes 小明 a new person: 300 items and 1 member are the 301 names counted below.
    control<QCheckBox>("Chk_PersonFromPayee")->setChecked(true);
    window->openFile(write("years.qif", file));
    QVERIFY(control<QLabel>("Lbl_Missing")->text().endsWith(QStringLiteral("……共 301 项（支出项目 300 个、家庭成员 1 个）")));
    dialogs->answerNext(Dialogs::Answer::Yes);
    control<QPushButton>("Btn_Import")->click();
    const QString question = dialogs->calls.first().text;
    QVERIFY2(question.size() < 1500, qPrintable(question));
    // The names run from 000 to 039, so 40 are written out and the rest appear in the count alone,
    // 小明 among them.
    QVERIFY(question.contains(QStringLiteral("支出项目“开销:分类039”（1 笔）……共 301 项（支出项目 300 个、家庭成员 1 个）。")));
    QVERIFY(!question.contains(QStringLiteral("分类040")));
    QCOMPARE(dialogs->last().text, QStringLiteral("已导入 300 条记录。"));
    // The shortened question does not shorten the work: the items it left unnamed are created too.
    QCOMPARE(db->scalar("SELECT count(*) FROM Payout_Option WHERE xiangmu LIKE '开销:分类%'").toInt(), 300);
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in a .cpp, so the moc output has to be included below it.
QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
