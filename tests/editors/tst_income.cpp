/*
 * Runs the income editor inside a real main window on a test ledger and checks its buttons,
 * states, list and month filter. Nearly all tests build an Editor, add records to its database and
 * then call open(), which makes the window and the data module, opens the view and empties the
 * dialog log. They then press and type as a user would and compare three views of a record: the
 * inputs, the list and the file as read by SQL. The window and the view are the globals MainFm and
 * IncomeFm, so two Editor objects must not be alive at once.
 */
#include "app/frmmain.h"
#include "data/ledger/frmdata.h"
#include "editors/frmIncome.h"
#include "options/frmSystemSet.h"
#include "stats/frmhomepage.h"
#include "kit/dbedit.h"
#include "kit/dbgrid.h"
#include "kit/dialogs.h"
#include "kit/panel.h"
#include "kit/spinedit.h"
#include "kit/statusbar.h"
#include "stats/frmhomepage.h"
#include "support/ledgersession.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kIncomplete = QStringLiteral("数据信息不全");

// The income editor opened from the main window's toolbar handler, on a small ledger.
struct Editor {
    // The members outlive the window: the destructor's body closes it and its views before any
    // member is destroyed, so the database, the scripted dialogs and the settings folder are still
    // there while it closes.
    TestDatabase db;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    // Null until open() sets it, so a test may use it only after that. This struct does not delete
    // it.
    TdataFm* dm = nullptr;

    // Two people and three items, the middle one hidden by its false flag. The placement file is
    // pointed into the temporary folder before any main window is made, so a test run leaves the
    // user's own window settings alone.
    Editor() {
        db.addFamily(QStringLiteral("张三"));
        db.addFamily(QStringLiteral("李四"));
        db.addIncomeItem(QStringLiteral("工资"));
        db.addIncomeItem(QStringLiteral("旧项目"), false);
        db.addIncomeItem(QStringLiteral("奖金"));
        TMainFm::setPlacementFile(dir.filePath(QStringLiteral("kestrava.ini")));
    }
    ~Editor() { closeMainWindowAndViews(); }

    // The window must exist before the data module, and both before the toolbar handler that opens
    // the view. Pass true when a test depends on real focus or mouse positions: the window is then
    // shown and waited for, and a null result means it never became active, which the callers'
    // QVERIFY turns into a failure.
    TIncomeFm* open(bool show = false) {
        MainFm = new TMainFm;
        dm = db.openDataModule();
        if (show) {
            MainFm->show();
            QTest::qWaitFor([this] { return MainFm->FormShowDone(); });
            QApplication::setActiveWindow(MainFm);
            if (!QTest::qWaitForWindowActive(MainFm)) return nullptr;
        }
        MainFm->Tl_Btn_IncomeClick();
        // Counts in the tests start from here: whatever was asked or reported while opening is
        // dropped.
        dialogs.clear();
        return IncomeFm;
    }

    // Looks the control up by object name inside the income view. A wrong name or type ends the
    // whole run through qFatal, so callers use the result without a null check.
    template <class T>
    T* get(const char* name) const {
        T* widget = IncomeFm->panChild()->findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    TDBGrid* grid() const { return get<TDBGrid>("DbGrd_Income"); }

    // What the user would type into an input, replacing its text.
    void type(const char* input, const QString& text) const {
        QWidget* w = IncomeFm->panChild()->findChild<QWidget*>(QLatin1String(input));
        QLineEdit* edit = nullptr;
        // The date box and the combo keep their text in a line edit inside them, while the plain
        // input is one itself. The memo is none of these, so edit stays null for it and its own
        // branch returns before the check below.
        if (auto* date = qobject_cast<TDateEdit*>(w)) edit = date->lineEdit();
        else if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
        else edit = qobject_cast<QLineEdit*>(w);
        if (auto* memo = qobject_cast<TDBMemo*>(w)) {
            memo->selectAll();
            QTest::keyClick(memo, Qt::Key_Delete);
            typeInto(memo, text);
            return;
        }
        // A failed check here leaves this helper only. The test is marked as failed but its body
        // runs on.
        QVERIFY2(edit, input);
        // The old text is removed with a key and not with setText, so the input sees the same
        // events as from a user. An empty text therefore leaves the input blank, which the
        // completeness test relies on.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeInto(edit, text);
    }
    // Fills the four required inputs and leaves the memo alone, so a new record saved after it has
    // no note.
    void fill(const QString& riqi, const QString& renyuan, const QString& xiangmu,
              const QString& jine) const {
        type("CmbBx_Riqi", riqi);
        type("CmbBx_Renyuan", renyuan);
        type("CmbBx_Xiangmu", xiangmu);
        type("Edit_Jine", jine);
    }

    // Counts what is in the table by SQL. A record that is still being entered appears in the list
    // but not in this number.
    int stored() const { return db.scalar(QStringLiteral("select count(*) from income")).toInt(); }
    // Reads one column as the list shows it, top to bottom. It follows whatever the list shows at
    // that moment, the whole table or one month.
    QStringList column(int col) const {
        QStringList cells;
        for (int row = 0; row < grid()->model()->rowCount(); ++row) cells << grid()->cellText(row, col);
        return cells;
    }
    TNowDataStatus state() const { return IncomeFm->nowDataStatus(); }
};

// One-member sets, because nowDataStatus() returns a set and the tests compare it as a whole.
const TNowDataStatus kNormal{ndsNormal};
const TNowDataStatus kAppend{ndsAppend};
const TNowDataStatus kModify{ndsModify};

QString thisMonth() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

}  // namespace

// Needed for the state and answer columns below: QTest keeps row values in a QVariant and QFETCH
// takes them out by type.
Q_DECLARE_METATYPE(TNowDataStatus)
Q_DECLARE_METATYPE(Dialogs::Answer)

class TstIncome : public QObject {
    Q_OBJECT

private slots:
    void statusIsOneByteComparedWhole();
    void openedView_data();
    void openedView();
    void designAndColumns();

    void transitions_data();
    void transitions();
    void completenessCheck_data();
    void completenessCheck();
    void presentTextsAreSaved_data();
    void presentTextsAreSaved();
    void cancelAppendRemovesRecord();
    void cancelModifyRestoresRecord();
    void deleteAsks_data();
    void deleteAsks();
    void emptyTable();
    void refusedInput_data();
    void refusedInput();

    void listHoldsStillWhileEditing_data();
    void listHoldsStillWhileEditing();
    void leavingMidEntryKeepsRecordPending_data();
    void leavingMidEntryKeepsRecordPending();
    void recordChangedByAnotherCopy_data();
    void recordChangedByAnotherCopy();

    void monthFilterOrderings();
    void monthListHoldsTheMonthsRecords();
    void deleteFromMonthList();
    void apostropheNameListed();
    void progressFallsBackToZero();
    void keyboardOnly();
    void tabLeavesTheList_data();
    void tabLeavesTheList();
};

void TstIncome::statusIsOneByteComparedWhole() {
    QCOMPARE(sizeof(TNowDataStatus), size_t(1));
    // Each state has a bit of its own: 1, 2 and 4. Normal together with append would make 3, which
    // is why it does not equal normal alone in the last check.
    QCOMPARE(TNowDataStatus{ndsNormal}.bits(), quint8(1));
    QCOMPARE(TNowDataStatus{ndsAppend}.bits(), quint8(2));
    QCOMPARE(TNowDataStatus{ndsModify}.bits(), quint8(4));
    QVERIFY(TNowDataStatus{}.isEmpty());
    // A set holding normal among others is not normal.
    QVERIFY(!(TNowDataStatus({ndsNormal, ndsAppend}) == kNormal));
}

// Person and item texts come from the current record; the lists are filled either way.
void TstIncome::openedView_data() {
    QTest::addColumn<bool>("withRecords");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("item");
    QTest::newRow("records") << true << QStringLiteral("李四") << QStringLiteral("奖金");
    QTest::newRow("empty table") << false << QString() << QString();
}

void TstIncome::openedView() {
    QFETCH(bool, withRecords);
    QFETCH(QString, person);
    QFETCH(QString, item);
    Editor e;
    if (withRecords) e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("李四"), QStringLiteral("奖金"), 10);
    QVERIFY(e.open());

    QCOMPARE(e.state(), kNormal);
    // The work area holds exactly one view directly inside it, and it is the income editor's.
    QCOMPARE(MainFm->PanWorkArea->findChildren<QWidget*>(QStringLiteral("panChild"), Qt::FindDirectChildrenOnly),
             QList<QWidget*>{IncomeFm->panChild()});
    auto* renyuan = e.get<TDBComboBox>("CmbBx_Renyuan");
    auto* xiangmu = e.get<TDBComboBox>("CmbBx_Xiangmu");
    QCOMPARE(renyuan->text(), person);
    QCOMPARE(xiangmu->text(), item);
    QStringList people, items;
    for (int i = 0; i < renyuan->count(); ++i) people << renyuan->itemText(i);
    for (int i = 0; i < xiangmu->count(); ++i) items << xiangmu->itemText(i);
    QCOMPARE(people, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    // The item hidden in the options is not offered.
    QCOMPARE(items, (QStringList{QStringLiteral("工资"), QStringLiteral("奖金")}));
    // The query is closed and its SQL cleared by the time the view is open, with the items already
    // in the combo. The list of choices therefore does not hang on an open query.
    QVERIFY(!e.dm->Qry_Income_Xiangmu->Active());
    QVERIFY(e.dm->Qry_Income_Xiangmu->SQL().isEmpty());
    QVERIFY(!e.get<TPanel>("Pnl_Left_Middle")->isEnabled());
    // The input is disabled through its panel: Qt counts a widget as disabled when a parent is.
    QVERIFY(!e.get<QWidget>("Edit_Jine")->isEnabled());
    QCOMPARE(e.grid()->dataSource(), e.dm->Ds_income);
    QCOMPARE(e.grid()->model()->rowCount(), withRecords ? 1 : 0);
}

void TstIncome::designAndColumns() {
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    QVERIFY(e.open());
    QCOMPARE(e.get<QLabel>("RzLabel1")->text(), QStringLiteral("请在这里填写收入情况："));
    QCOMPARE(e.get<QLabel>("lbl_income_list")->text(), QStringLiteral("收入列表"));
    QVERIFY(e.get<QRadioButton>("Radio_Btn_all")->isChecked());
    QCOMPARE(e.get<QRadioButton>("Radio_Btn_Month")->text(), QStringLiteral("按月份"));
    QCOMPARE(e.get<QWidget>("Pnl_Left")->width(), 241);
    QCOMPARE(e.get<QWidget>("Memo_Beizhu")->height(), 172);
    QCOMPARE(e.get<QLabel>("Img_Income")->pixmap().size(), QSize(32, 32));
    // Five pictures in two forms each: transitions() expects the even numbers 0 to 8 on enabled
    // buttons and the number after each, up to 9, on disabled ones.
    QCOMPARE(IncomeFm->ImgLst.size(), 10);
    for (const QPixmap& picture : IncomeFm->ImgLst) QCOMPARE(picture.size(), QSize(16, 16));

    auto* year = e.get<TSpinEdit>("SpEdit_Year");
    // The year shown before a month is asked for. It is disabled here, and choosing the month
    // radio replaces it with the current year.
    QCOMPARE(year->text(), QStringLiteral("2006"));
    QCOMPARE(year->Min(), 1900);
    QCOMPARE(year->Max(), 2100);
    QVERIFY(!year->isEnabled());
    auto* month = e.get<QComboBox>("CmbBx_Month");
    QVERIFY(!month->isEditable());
    QVERIFY(!month->isEnabled());
    // The twelve months are there but none is selected, so the text is empty until the month radio
    // is chosen.
    QCOMPARE(month->currentText(), QString());
    QCOMPARE(month->count(), 12);
    QCOMPARE(month->itemText(0), QStringLiteral("01"));
    QCOMPARE(month->itemText(11), QStringLiteral("12"));

    TDBGrid* grid = e.grid();
    QVERIFY(grid->isReadOnly());
    const QStringList titles{"日期", "人员", "项目", "金额", "备注"};
    for (int c = 0; c < titles.size(); ++c) {
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
    }
    QVERIFY(grid->columnWidth(0) >= 60);
    // The date column is measured against the grid's own font, so a whole date fits whatever font
    // the test machine has.
    QVERIFY(grid->columnWidth(0) > grid->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-01")));
    QCOMPARE(grid->columnWidth(2), 100);
    QCOMPARE(grid->columnWidth(4), 160);
    const auto align = [grid](int column) {
        // The role holds vertical flags as well, so they are masked off and only left, right or
        // centre is compared.
        return grid->model()->data(grid->model()->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(align(0), Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(align(3), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(grid->cellText(0, 3), QStringLiteral("10"));
    // The same columns on the month list: the amount goes right, the date stays centred.
    e.get<QRadioButton>("Radio_Btn_Month")->click();
    QCOMPARE(grid->dataSource(), e.dm->DsIncomeData);
    e.get<TSpinEdit>("SpEdit_Year")->setText(QStringLiteral("2026"));
    // End picks the last entry, 12, which together with the year 2026 finds the one record of
    // 2026-12-01.
    QTest::keyClick(month, Qt::Key_End);
    QCOMPARE(grid->cellText(0, 1), QStringLiteral("张三"));
    QCOMPARE(align(0), Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(align(3), Qt::Alignment(Qt::AlignRight));
}

// Each row: the buttons pressed from the opened view (the fixture holds one complete
// record), then the state and how the panel and the three buttons look in it.
void TstIncome::transitions_data() {
    // The panel column says whether the inputs are open for typing, and records counts what is
    // stored at the end. Captions, enabled and pictures are given in the order 新建, 修改, 删除.
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<TNowDataStatus>("state");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QList<int>>("pictures");
    QTest::addColumn<int>("records");

    const QStringList browse{"新建", "修改", "删除"};
    const QList<bool> all{true, true, true};
    // Picture numbers for the enabled look: 0, 2 and 6 are 新建, 修改 and 删除, while 4 marks 保存 and 8
    // marks 撤销. While adding, the first button turns from 0 to 4 and the third from 6 to 8, giving
    // 4, 2, 8.
    const QList<int> browsePictures{0, 2, 6};
    QTest::newRow("opened") << QStringList{} << kNormal << false << browse << all << browsePictures << 1;
    // The new record is pending and not stored, so the count stays at 1 although the list has
    // gained a row.
    QTest::newRow("new") << QStringList{"Btn_New"} << kAppend << true << QStringList{"保存", "修改", "撤销"}
                         << QList<bool>{true, false, true} << QList<int>{4, 2, 8} << 1;
    QTest::newRow("modify") << QStringList{"Btn_Edit"} << kModify << true << QStringList{"新建", "保存", "撤销"}
                            << QList<bool>{false, true, true} << QList<int>{0, 4, 8} << 1;
    // Btn_New is pressed twice: the first press starts the record, the second is 保存. Without
    // "fill" between them the save would be refused as incomplete.
    QTest::newRow("new, save") << QStringList{"Btn_New", "fill", "Btn_New"} << kNormal << false << browse << all
                               << browsePictures << 2;
    QTest::newRow("new, cancel") << QStringList{"Btn_New", "fill", "Btn_Del"} << kNormal << false << browse << all
                                 << browsePictures << 1;
    QTest::newRow("modify, save") << QStringList{"Btn_Edit", "Btn_Edit"} << kNormal << false << browse << all
                                  << browsePictures << 1;
    QTest::newRow("modify, cancel") << QStringList{"Btn_Edit", "Btn_Del"} << kNormal << false << browse << all
                                    << browsePictures << 1;
    // No answer is queued for the delete question, and the row still expects 0 records: an
    // unscripted question lets the delete go through.
    QTest::newRow("delete") << QStringList{"Btn_Del"} << kNormal << false << browse << all << browsePictures << 0;
    // Disabled buttons cannot be pressed: nothing changes.
    QTest::newRow("new, modify ignored") << QStringList{"Btn_New", "Btn_Edit"} << kAppend << true
                                         << QStringList{"保存", "修改", "撤销"} << QList<bool>{true, false, true}
                                         << QList<int>{4, 2, 8} << 1;
    QTest::newRow("modify, new ignored") << QStringList{"Btn_Edit", "Btn_New"} << kModify << true
                                         << QStringList{"新建", "保存", "撤销"} << QList<bool>{false, true, true}
                                         << QList<int>{0, 4, 8} << 1;
}

void TstIncome::transitions() {
    QFETCH(QStringList, presses);
    QFETCH(TNowDataStatus, state);
    QFETCH(bool, panel);
    QFETCH(QStringList, captions);
    QFETCH(QList<bool>, enabled);
    QFETCH(QList<int>, pictures);
    QFETCH(int, records);
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    QVERIFY(e.open());
    for (const QString& press : presses) {
        // "fill" is not a button but a step that types a complete record.
        if (press == QLatin1String("fill"))
            e.fill(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("奖金"), QStringLiteral("5"));
        else
            e.button(press.toLatin1().constData())->click();
    }
    // Only the incomplete message is ruled out. Other dialogs are allowed, since the delete row
    // does ask its question.
    QCOMPARE(e.dialogs.texts().filter(QStringLiteral("不全")), QStringList{});
    QCOMPARE(e.state(), state);
    QCOMPARE(e.get<TPanel>("Pnl_Left_Middle")->isEnabled(), panel);
    QCOMPARE(e.get<QWidget>("CmbBx_Renyuan")->isEnabled(), panel);
    const char* names[] = {"Btn_New", "Btn_Edit", "Btn_Del"};
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = e.button(names[i]);
        QCOMPARE(b->text(), captions[i]);
        QCOMPARE(b->isEnabled(), enabled[i]);
        QCOMPARE(b->property("ImageIndex").toInt(), pictures[i]);
        QCOMPARE(b->property("DisabledIndex").toInt(), pictures[i] + 1);
        // The button must really show the picture its number stands for, so the pixels are
        // compared. The picture is first converted to the icon's image format, because images of
        // different formats compare as unequal.
        QCOMPARE(b->icon().pixmap(16, 16, QIcon::Normal).toImage(),
                 IncomeFm->ImgLst[pictures[i]].toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    QCOMPARE(e.stored(), records);
    // The list and the filter stay usable in every state.
    QVERIFY(e.grid()->isEnabled());
    // This holds while a record is being entered too, so switching the list to a month remains
    // possible then.
    QVERIFY(e.get<QRadioButton>("Radio_Btn_Month")->isEnabled());
}

void TstIncome::completenessCheck_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("emptied");
    // Two ways to start times four required inputs makes eight rows. The memo is missing from the
    // list because it may stay empty.
    for (const char* start : {"Btn_New", "Btn_Edit"})
        for (const char* input : {"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Xiangmu", "Edit_Jine"})
            QTest::addRow("%s, %s empty", start, input) << start << input;
}

// Any one required input left empty: the message once, no state change, nothing written.
void TstIncome::completenessCheck() {
    QFETCH(QString, start);
    QFETCH(QString, emptied);
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    QVERIFY(e.open());
    QPushButton* begin = e.button(start.toLatin1().constData());
    begin->click();
    const TNowDataStatus during = e.state();
    e.fill(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("奖金"), QStringLiteral("5"));
    // All inputs are filled first and then one is emptied, so a refusal can only come from that
    // one.
    e.type(emptied.toLatin1().constData(), QString());
    begin->click();  // 保存 sits where the button that started it is
    // The whole list of texts is compared, so a second message would fail the test as well.
    QCOMPARE(e.dialogs.texts(), QStringList{kIncomplete});
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::None);
    QCOMPARE(e.state(), during);
    // The dataset is still inserting or editing: the refused save neither posted nor dropped the
    // record.
    QVERIFY(e.dm->Tbl_Income->State() != TDataSetState::dsBrowse);
    QCOMPARE(e.db.scalar(QStringLiteral("select renyuan from income")).toString(), QStringLiteral("张三"));
    QCOMPARE(e.stored(), 1);
}

// A blank, an amount of 0 and an empty memo all pass and are stored as given.
void TstIncome::presentTextsAreSaved_data() {
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("stored");
    // A single blank counts as text. The check asks whether an input is empty, not whether it says
    // anything, and the blank is stored untrimmed.
    QTest::newRow("single blank person") << QStringLiteral(" ") << QStringLiteral("7") << 7.0;
    QTest::newRow("amount 0") << QStringLiteral("张三") << QStringLiteral("0") << 0.0;
    QTest::newRow("decimal amount") << QStringLiteral("张三") << QStringLiteral("-35.5") << -35.5;
}

void TstIncome::presentTextsAreSaved() {
    QFETCH(QString, person);
    QFETCH(QString, amount);
    QFETCH(double, stored);
    Editor e;
    QVERIFY(e.open());
    e.button("Btn_New")->click();
    e.fill(QStringLiteral("2026-03-04"), person, QStringLiteral("工资"), amount);
    e.button("Btn_New")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.stored(), 1);
    QCOMPARE(e.db.scalar(QStringLiteral("select renyuan from income")).toString(), person);
    QCOMPARE(e.db.scalar(QStringLiteral("select jine from income")).toDouble(), stored);
    // A memo nobody typed in is stored as null, not as an empty string, so a query on the column
    // has to reckon with null.
    QVERIFY(e.db.scalar(QStringLiteral("select beizhu from income")).isNull());
    QCOMPARE(e.grid()->model()->rowCount(), 1);
    QCOMPARE(e.grid()->cellText(0, 0), QStringLiteral("2026-03-04"));
}

void TstIncome::cancelAppendRemovesRecord() {
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    QVERIFY(e.open());
    e.button("Btn_New")->click();
    // The new record has its row in the list at once, before anything is typed or stored.
    QCOMPARE(e.grid()->model()->rowCount(), 2);
    e.fill(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("奖金"), QStringLiteral("5"));
    e.button("Btn_Del")->click();
    // 撤销 pressed as a button drops the input without a question, though four inputs were filled.
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.grid()->model()->rowCount(), 1);
    QCOMPARE(e.dm->Tbl_Income->State(), TDataSetState::dsBrowse);
    // With the new record gone, the inputs show the record that is left.
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), QStringLiteral("张三"));
    QCOMPARE(e.stored(), 1);
}

void TstIncome::cancelModifyRestoresRecord() {
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10, QStringLiteral("年终"));
    QVERIFY(e.open());
    e.button("Btn_Edit")->click();
    // Every input is changed, the memo by the next call, so one that was not restored would show
    // below.
    e.fill(QStringLiteral("2026-12-09"), QStringLiteral("李四"), QStringLiteral("奖金"), QStringLiteral("99"));
    e.type("Memo_Beizhu", QStringLiteral("改"));
    e.button("Btn_Del")->click();
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.get<TDBDateEdit>("CmbBx_Riqi")->text(), QStringLiteral("2026-12-01"));
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), QStringLiteral("张三"));
    QCOMPARE(e.get<TDBEdit>("Edit_Jine")->text(), QStringLiteral("10"));
    QCOMPARE(e.get<TDBMemo>("Memo_Beizhu")->text(), QStringLiteral("年终"));
    // Restoring is checked in three places: the inputs, the list's row and the stored record.
    QCOMPARE(e.grid()->cellText(0, 1), QStringLiteral("张三"));
    QCOMPARE(e.db.scalar(QStringLiteral("select jine from income")).toDouble(), 10.0);
}

void TstIncome::deleteAsks_data() {
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes") << Dialogs::Answer::Yes << 1;
    QTest::newRow("no") << Dialogs::Answer::No << 2;
}

void TstIncome::deleteAsks() {
    QFETCH(Dialogs::Answer, answer);
    QFETCH(int, left);
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    e.db.addIncome(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("奖金"), 20);
    QVERIFY(e.open());
    // The second row is chosen, so deleting simply the first record would not pass.
    e.grid()->setCurrentIndex(e.grid()->model()->index(1, 0));
    e.dialogs.answerNext(answer);
    e.button("Btn_Del")->click();
    QCOMPARE(e.dialogs.count(), 1);
    const Dialogs::Request& asked = e.dialogs.last();
    QCOMPARE(asked.caption, QStringLiteral("确认"));
    // The question names the record it deletes.
    QCOMPARE(asked.text, QStringLiteral("真的删除吗?\n删除的记录移到回收站，可以从那里还原。\n\n日期：2026-12-02\n人员：李四\n项目：奖金\n金额：20"));
    QCOMPARE(asked.icon, Dialogs::Icon::Question);
    QCOMPARE(asked.buttons, Dialogs::Buttons::YesNo);
    // Here Enter on the question deletes, which fits with the text saying that the record can be
    // brought back from the recycle bin.
    QCOMPARE(asked.defaultAnswer, Dialogs::Answer::Yes);
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.stored(), left);
    QCOMPARE(e.grid()->model()->rowCount(), left);
    // The selected record is the one that goes.
    QCOMPARE(e.db.scalar(QStringLiteral("select count(*) from income where renyuan = ?"), {QStringLiteral("张三")})
                 .toInt(),
             1);
}

// Delete on an empty table reports the dataset's error; modify appends instead.
void TstIncome::emptyTable() {
    Editor e;
    QVERIFY(e.open());
    e.button("Btn_Del")->click();
    // The question comes first even with nothing to delete, and the dataset's error follows as the
    // second dialog.
    QCOMPARE(e.dialogs.count(), 2);
    QCOMPARE(e.dialogs.calls[1].icon, Dialogs::Icon::Error);
    QVERIFY2(e.dialogs.calls[1].text.contains(QStringLiteral("empty dataset")), qPrintable(e.dialogs.calls[1].text));
    QCOMPARE(e.state(), kNormal);

    e.button("Btn_Edit")->click();
    QCOMPARE(e.state(), kModify);
    // With no record to edit, the dataset starts an insert while the editor still calls it
    // modifying. 保存 therefore sits on Btn_Edit, and the press below stores a first record.
    QCOMPARE(e.dm->Tbl_Income->State(), TDataSetState::dsInsert);
    e.fill(QStringLiteral("2026-01-05"), QStringLiteral("张三"), QStringLiteral("工资"), QStringLiteral("8"));
    e.button("Btn_Edit")->click();
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.stored(), 1);
}

// A refused post: its error reported once, the state and what was typed kept, nothing
// written; corrected, the same record saves.
void TstIncome::refusedInput_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("error");
    // Five kinds of bad input, each tried on a new and on a changed record. The error column holds
    // only a piece of the message, enough to tell the reasons apart.
    for (const char* start : {"Btn_New", "Btn_Edit"}) {
        QTest::addRow("%s, amount not a number", start)
            << start << "Edit_Jine" << "abc" << "12" << "“abc”不是有效的数字。";
        // Eleven characters against ten: the shorter text differs by the last character alone, so
        // the pair marks the column's limit. This refusal comes from the database's own
        // constraint.
        QTest::addRow("%s, person longer than its column", start)
            << start << "CmbBx_Renyuan" << "一二三四五六七八九十甲" << "一二三四五六七八九十" << "CHECK constraint failed";
        QTest::addRow("%s, no such date", start) << start << "CmbBx_Riqi" << "2026-02-30" << "2026-02-28" << "2026-02-30";
        // Amounts the statistics could not add up.
        QTest::addRow("%s, amount 1e308", start) << start << "Edit_Jine" << "1e308" << "12" << "金额 '1e308' 超出范围";
        // The limit itself is refused: -1E15 fails, while -999999999999999, one unit nearer to
        // zero, is stored.
        QTest::addRow("%s, amount -1E15", start)
            << start << "Edit_Jine" << "-1E15" << "-999999999999999" << "必须是绝对值小于 1E15";
    }
}

void TstIncome::refusedInput() {
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, bad);
    QFETCH(QString, good);
    QFETCH(QString, error);
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    QVERIFY(e.open());
    // The button that starts the entry turns into 保存, so one pointer serves for both presses.
    QPushButton* saveButton = e.button(start.toLatin1().constData());
    saveButton->click();
    const TNowDataStatus during = e.state();
    e.fill(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("奖金"), QStringLiteral("5"));
    e.type(input.toLatin1().constData(), bad);
    saveButton->click();

    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Error);
    QVERIFY2(e.dialogs.last().text.contains(error), qPrintable(e.dialogs.last().text));
    QCOMPARE(e.state(), during);
    QVERIFY(e.get<TPanel>("Pnl_Left_Middle")->isEnabled());
    QCOMPARE(saveButton->text(), QStringLiteral("保存"));
    QVERIFY(e.dm->Tbl_Income->State() != TDataSetState::dsBrowse);
    // An input other than the bad one still holds what was typed, so the user has one thing to put
    // right.
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Xiangmu")->text(), QStringLiteral("奖金"));
    QCOMPARE(e.stored(), 1);
    QCOMPARE(e.db.scalar(QStringLiteral("select renyuan from income")).toString(), QStringLiteral("张三"));

    // Only the refused input is typed again. The save that follows must work with what the other
    // inputs kept.
    e.type(input.toLatin1().constData(), good);
    saveButton->click();
    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.state(), kNormal);
    // Starting from one record, a new one makes two and a changed one leaves one.
    QCOMPARE(e.stored(), start == QLatin1String("Btn_New") ? 2 : 1);
    // One record carries the typed item, so the failed attempt did not leave a copy beside the
    // corrected one.
    QCOMPARE(e.db.scalar(QStringLiteral("select count(*) from income where xiangmu = ?"), {QStringLiteral("奖金")})
                 .toInt(),
             1);
}

// While a record is added or changed, a click or a key in the list moves nothing: no
// half-filled record is stored, and typing goes on into the record that was started.
void TstIncome::listHoldsStillWhileEditing_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("how");
    for (const char* start : {"Btn_New", "Btn_Edit"})
        for (const char* how : {"mouse", "keyboard"}) QTest::addRow("%s, %s", start, how) << start << how;
}

void TstIncome::listHoldsStillWhileEditing() {
    QFETCH(QString, start);
    QFETCH(QString, how);
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 1);
    e.db.addIncome(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("奖金"), 2);
    // The window is shown here because the mouse click needs real positions and the keys need real
    // focus.
    QVERIFY(e.open(true));
    TDBGrid* grid = e.grid();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QPushButton* saveButton = e.button(start.toLatin1().constData());
    saveButton->click();
    const TNowDataStatus during = e.state();
    // RecNo counts from 1 and the list's rows from 0. It is read after the press, since 新建 moves
    // to the new record and 修改 stays on the second one.
    const int row = e.dm->Tbl_Income->RecNo() - 1;
    // The person alone is typed, so if moving in the list were to store the record, it would be
    // stored with the wrong or missing values looked for below.
    e.type("CmbBx_Renyuan", QStringLiteral("王五"));

    if (how == QLatin1String("mouse")) {
        // The click goes to the middle of a cell in the first row, a record other than the one
        // being entered.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    } else {
        grid->setFocus();
        // Ctrl+Home and Up would both leave the current row in a list that is free to move.
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Up);
    }
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.state(), during);
    QCOMPARE(saveButton->text(), QStringLiteral("保存"));
    QCOMPARE(e.dm->Tbl_Income->RecNo() - 1, row);
    QCOMPARE(grid->currentIndex().row(), row);
    QCOMPARE(e.stored(), 2);
    // The amounts read 1.0 and 2.0 because the column holds real numbers. 王五 is absent, as the
    // typed name is still only in the input.
    QCOMPARE(e.db.scalar(QStringLiteral("select group_concat(renyuan || jine, ',') from income")).toString(),
             QStringLiteral("张三1.0,李四2.0"));

    e.type("Edit_Jine", QStringLiteral("99"));
    // A new record had nothing but its person and now its amount, so it needs a date and an item
    // to pass the completeness check. The changed record already has both.
    if (start == QLatin1String("Btn_New")) {
        e.type("CmbBx_Riqi", QStringLiteral("2026-12-03"));
        e.type("CmbBx_Xiangmu", QStringLiteral("工资"));
    }
    saveButton->click();
    QCOMPARE(e.state(), kNormal);
    // Only the record that was started changed; the clicked one is as it was.
    QCOMPARE(e.db.scalar(QStringLiteral("select group_concat(renyuan || jine, ',') from income")).toString(),
             start == QLatin1String("Btn_New") ? QStringLiteral("张三1.0,李四2.0,王五99.0")
                                               : QStringLiteral("张三1.0,王五99.0"));
}

// Leaving the editor mid-entry stores nothing: the record stays pending, and the editor,
// opened again, shows it in the state it was left in, to be saved or cancelled.
void TstIncome::leavingMidEntryKeepsRecordPending_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("leave");
    for (const char* start : {"Btn_New", "Btn_Edit"})
        for (const char* leave : {"home page", "options window"}) QTest::addRow("%s, %s", start, leave) << start << leave;
}

void TstIncome::leavingMidEntryKeepsRecordPending() {
    QFETCH(QString, start);
    QFETCH(QString, leave);
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    QVERIFY(e.open(true));
    const bool adding = start == QLatin1String("Btn_New");
    e.button(start.toLatin1().constData())->click();
    const TNowDataStatus during = e.state();
    // The date is emptied on purpose: the record is then incomplete, and the save tried after
    // coming back has to be refused.
    e.type("CmbBx_Riqi", QString());
    e.type("CmbBx_Renyuan", QStringLiteral("李四"));
    e.type("Edit_Jine", QStringLiteral("7"));  // still in the input when the user leaves

    if (leave == QLatin1String("home page")) {
        // The home page takes the editor's place and the toolbar handler brings it back. Between
        // the two, the count shows that leaving stored nothing.
        MainFm->Tl_Btn_homepageClick();
        QCOMPARE(e.stored(), 1);
        MainFm->Tl_Btn_IncomeClick();
    } else {
        // The options window lives in this block only, so it is gone before the editor is checked.
        // OK must have closed it by then.
        TSystemSetFm options(MainFm);
        options.show();
        QTest::mouseClick(options.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QVERIFY(!options.isVisible());
    }
    // Leaving and coming back asks and reports nothing, although an entry was open.
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.stored(), 1);
    QCOMPARE(e.db.scalar(QStringLiteral("select riqi || renyuan || jine from income")).toString(),
             QStringLiteral("2026-12-01张三10.0"));
    QCOMPARE(e.state(), during);
    QCOMPARE(e.button(adding ? "Btn_New" : "Btn_Edit")->text(), QStringLiteral("保存"));
    QCOMPARE(e.button("Btn_Del")->text(), QStringLiteral("撤销"));
    // The typed person and amount are back in the inputs, while the stored record checked just
    // above still has the old ones.
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), QStringLiteral("李四"));
    QCOMPARE(e.get<TDBEdit>("Edit_Jine")->text(), QStringLiteral("7"));

    // Saving still needs a complete record; cancelling drops the input.
    e.button(adding ? "Btn_New" : "Btn_Edit")->click();
    QCOMPARE(e.dialogs.texts(), QStringList{kIncomplete});
    QCOMPARE(e.stored(), 1);
    e.button("Btn_Del")->click();
    QCOMPARE(e.state(), kNormal);
    // The list has one row again whichever way the entry began: an added record is removed and a
    // changed one is put back.
    QCOMPARE(e.grid()->model()->rowCount(), 1);
    QCOMPARE(e.get<TDBDateEdit>("CmbBx_Riqi")->text(), QStringLiteral("2026-12-01"));
    QCOMPARE(e.get<TDBEdit>("Edit_Jine")->text(), QStringLiteral("10"));
}

// Another copy of the program changed or deleted the record meanwhile: nothing is written,
// the user is told, the list is read again, and the input stays to be saved again.
void TstIncome::recordChangedByAnotherCopy_data() {
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("action");
    QTest::addColumn<TNowDataStatus>("after");
    // A record changed elsewhere can still be modified, so the state stays there. One deleted
    // elsewhere no longer exists to be modified, so the input becomes a new record to add. After a
    // refused delete nothing is pending and the state is normal.
    QTest::newRow("changed, then saved here") << "change" << "save" << kModify;
    QTest::newRow("deleted, then saved here") << "delete" << "save" << kAppend;
    QTest::newRow("changed, then deleted here") << "change" << "delete" << kNormal;
    // Here the file has as many records as before but another one in the last place. It must not
    // be deleted in place of the record the user chose.
    QTest::newRow("deleted and a new one added, then deleted here") << "replace" << "delete" << kNormal;
}

void TstIncome::recordChangedByAnotherCopy() {
    QFETCH(QString, other);
    QFETCH(QString, action);
    QFETCH(TNowDataStatus, after);
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 100);
    e.db.addIncome(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("奖金"), 200);
    QVERIFY(e.open());
    e.grid()->setCurrentIndex(e.grid()->model()->index(1, 0));
    // The edit begins before the other copy writes, so the editor holds values that are out of
    // date by the time it saves.
    if (action == QLatin1String("save")) {
        e.button("Btn_Edit")->click();
        e.type("Memo_Beizhu", QStringLiteral("我的备注"));
    }

    // A second data module on the same file plays the other copy of the program. Its messages go
    // to an empty function, so they do not mix with the dialogs counted here.
    TdataFm copy(e.db.path(), [](const QString&) {});
    copy.DataModuleCreate();
    // The last record is 李四's, the same one that is chosen in the editor.
    copy.Tbl_Income->Last();
    if (other == QLatin1String("change")) {
        copy.Tbl_Income->Edit();
        copy.Tbl_Income->FieldByName(QStringLiteral("jine"))->setAsFloat(999);
        copy.Tbl_Income->Post();
    } else {
        copy.Tbl_Income->Delete();
        if (other == QLatin1String("replace")) {
            copy.Tbl_Income->Append();
            copy.Tbl_Income->FieldByName(QStringLiteral("renyuan"))->setAsString(QStringLiteral("王五"));
            copy.Tbl_Income->Post();
        }
    }
    // Taken after the other copy has written, so it is the content this editor must leave alone.
    // The note goes through ifnull because joining a null makes the whole text null, and
    // group_concat would then leave that record out.
    const QString before = e.db.scalar(QStringLiteral("select group_concat(renyuan || jine || ifnull(beizhu, ''), ',') from income")).toString();

    if (action == QLatin1String("save")) {
        e.button("Btn_Edit")->click();
    } else {
        e.dialogs.answerNext(Dialogs::Answer::Yes);
        e.button("Btn_Del")->click();
        e.dialogs.calls.removeFirst();  // the confirmation
    }
    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Error);
    QVERIFY2(e.dialogs.last().text.contains(QStringLiteral("另一个正在运行的 Kestrava")), qPrintable(e.dialogs.last().text));
    // The refused save or delete changed nothing in the file.
    QCOMPARE(e.db.scalar(QStringLiteral("select group_concat(renyuan || jine || ifnull(beizhu, ''), ',') from income")).toString(), before);
    QCOMPARE(e.state(), after);
    // The list shows the file as it is now, the pending input included.
    const int pending = after == kAppend ? 1 : 0;
    // After a delete elsewhere and a save here, one record is stored and one is pending, so the
    // list has two rows. In the other three cases it has just the stored ones.
    QCOMPARE(e.grid()->model()->rowCount(), e.stored() + pending);
    // A delete leaves no input behind, so the checks on pending input and the second save do not
    // apply.
    if (action == QLatin1String("delete")) {
        if (other == QLatin1String("replace")) QVERIFY(e.column(1).contains(QStringLiteral("王五")));
        return;
    }
    QCOMPARE(e.get<TDBMemo>("Memo_Beizhu")->text(), QStringLiteral("我的备注"));
    // The other copy's amount shows where the user changed nothing.
    QCOMPARE(e.get<TDBEdit>("Edit_Jine")->text(), other == QLatin1String("change") ? QStringLiteral("999") : QStringLiteral("200"));
    QCOMPARE(e.button(after == kAppend ? "Btn_New" : "Btn_Edit")->text(), QStringLiteral("保存"));
    // The same input saved once more now goes through, as the editor has read the changed table in
    // the meantime.
    e.button(after == kAppend ? "Btn_New" : "Btn_Edit")->click();
    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.db.scalar(QStringLiteral("select count(*) from income where beizhu = ?"), {QStringLiteral("我的备注")}).toInt(), 1);
    // Two records in both save cases: the changed one was updated in place, and the deleted one
    // was added again from the pending input.
    QCOMPARE(e.stored(), 2);
}

// Month radio and year spin list the month in database order, the month combo by date;
// the year-month text is always bound as a parameter.
void TstIncome::monthFilterOrderings() {
    Editor e;
    const QString now = thisMonth();
    const QDate today = QDate::currentDate();
    // The target must be another month than the current one, because picking the entry already
    // shown would change nothing in the combo. It is December 2024, or January 2024 when the test
    // runs in December, so End or Home reaches it.
    const bool december = today.month() == 12;
    const QString target = december ? QStringLiteral("2024-01") : QStringLiteral("2024-12");
    for (const QString& month : {now, target}) {
        // The days are stored as 20, 03, 11, an order that differs from the order by date.
        // Otherwise the two listings could not be told apart.
        e.db.addIncome(month + "-20", QStringLiteral("张三"), QStringLiteral("工资"), 1);
        e.db.addIncome(month + "-03", QStringLiteral("张三"), QStringLiteral("工资"), 2);
        e.db.addIncome(month + "-11", QStringLiteral("张三"), QStringLiteral("工资"), 3);
    }
    e.db.addIncome(QStringLiteral("2024-06-15"), QStringLiteral("李四"), QStringLiteral("工资"), 4);
    QVERIFY(e.open());
    auto* year = e.get<TSpinEdit>("SpEdit_Year");
    auto* month = e.get<QComboBox>("CmbBx_Month");
    TQuery* query = e.dm->QryIncomeData;
    // Keeps the last two characters of each listed date, so a list can be compared by its days
    // alone.
    const auto days = [&e] {
        QStringList list;
        for (const QString& date : e.column(0)) list << date.right(2);
        return list;
    };

    e.get<QRadioButton>("Radio_Btn_Month")->click();
    QVERIFY(year->isEnabled());
    QVERIFY(month->isEnabled());
    // Choosing the month radio sets year and month to today's and lists them straight away.
    QCOMPARE(year->text(), QString::number(today.year()));
    QCOMPARE(month->currentText(), now.right(2));
    QCOMPARE(e.grid()->dataSource(), e.dm->DsIncomeData);
    QCOMPARE(days(), (QStringList{"20", "03", "11"}));
    QCOMPARE(query->parameter(QStringLiteral("first")).toString(), now + "-01");
    // The upper bound is day 31 for shorter months too: compared as text, it is not before any
    // real day of the month.
    QCOMPARE(query->parameter(QStringLiteral("last")).toString(), now + "-31");
    QVERIFY(!query->SQL().join(' ').contains(now));

    // Stepping past the old 2010 limit keeps the year that was asked for.
    QTest::keyClick(year, Qt::Key_Up);
    QCOMPARE(year->text(), QString::number(today.year() + 1));
    // No record lies in next year, so an empty list shows that the step was really followed by a
    // new search.
    QCOMPARE(e.grid()->model()->rowCount(), 0);
    // One key press for each year down to 2024. The start is next year, because the Up above has
    // moved there.
    for (int y = today.year() + 1; y > 2024; --y) QTest::keyClick(year, Qt::Key_Down);
    QCOMPARE(year->text(), QStringLiteral("2024"));

    QTest::keyClick(month, december ? Qt::Key_Home : Qt::Key_End);
    QCOMPARE(query->parameter(QStringLiteral("first")).toString(), target + "-01");
    QCOMPARE(query->parameter(QStringLiteral("last")).toString(), target + "-31");
    // Set through the month combo, the same kind of records now come by date: 03, 11, 20.
    QCOMPARE(days(), (QStringList{"03", "11", "20"}));
    QVERIFY(!query->SQL().join(' ').contains(target));

    // One step up and one down returns to the same month, but the last change came from the year,
    // so the list is back in stored order.
    QTest::keyClick(year, Qt::Key_Up);
    QTest::keyClick(year, Qt::Key_Down);
    QCOMPARE(days(), (QStringList{"20", "03", "11"}));

    e.get<QRadioButton>("Radio_Btn_all")->click();
    QVERIFY(!year->isEnabled());
    QVERIFY(!month->isEnabled());
    QCOMPARE(e.grid()->dataSource(), e.dm->Ds_income);
    // All records are listed again: three of this month, three of the target month and the one of
    // June 2024.
    QCOMPARE(e.grid()->model()->rowCount(), 7);
}

// The month's list holds exactly the records whose date text contains the year-month, at
// the month's first and last day too, in the order a search of the whole table gives them:
// by date for the month combo, else as stored (ties on one date included).
void TstIncome::monthListHoldsTheMonthsRecords() {
    Editor e;
    const bool december = QDate::currentDate().month() == 12;
    const QString target = december ? QStringLiteral("2024-01") : QStringLiteral("2024-12");
    // With December 2024 as the target, the neighbours are the day before it, the day after it and
    // the same month a year earlier. The first and last days occur twice, which tests the order of
    // equal dates.
    const QStringList dates{target + "-31", december ? "2023-12-31" : "2024-11-30", target + "-01",
                            "2023" + target.mid(4) + "-15", target + "-15", december ? "2024-02-01" : "2025-01-01",
                            target + "-01", target + "-31"};
    // The amounts run from 1 to 8 in the order of storing, so the amount column tells which record
    // stands in which row.
    for (int i = 0; i < dates.size(); ++i) e.db.addIncome(dates.at(i), QStringLiteral("张三"), QStringLiteral("工资"), i + 1);
    QVERIFY(e.open());
    const auto searched = [&e, &target](const QString& order) {
        // The reference is a plain text search over the whole table, independent of the bounds the
        // editor uses. Amounts are cast to integers to read 3, as in the list, and not 3.0.
        return e.db
            .scalar("select group_concat(n, ',') from (select cast(jine as integer) as n from income where riqi like ?" +
                        order + ")",
                    {"%" + target + "%"})
            .toString()
            .split(',');
    };
    auto* year = e.get<TSpinEdit>("SpEdit_Year");
    e.get<QRadioButton>("Radio_Btn_Month")->click();
    for (int y = QDate::currentDate().year(); y > 2024; --y) QTest::keyClick(year, Qt::Key_Down);
    QTest::keyClick(e.get<QComboBox>("CmbBx_Month"), december ? Qt::Key_Home : Qt::Key_End);
    QCOMPARE(e.column(3), searched(QStringLiteral(" order by riqi")));
    // The numbers are also given outright, so the test does not pass merely because both searches
    // go wrong alike. By date, 3 and 7 share day 01, 5 is day 15, and 1 and 8 share day 31.
    QCOMPARE(e.column(3), (QStringList{"3", "7", "5", "1", "8"}));
    QTest::keyClick(year, Qt::Key_Up);
    QTest::keyClick(year, Qt::Key_Down);
    QCOMPARE(e.column(3), searched(QString()));
    // In stored order the same five records come by their amounts; 2, 4 and 6 are the neighbours
    // that stay out.
    QCOMPARE(e.column(3), (QStringList{"1", "3", "5", "7", "8"}));
}

// Deleting from the month list deletes the row chosen there, and the list is read again.
void TstIncome::deleteFromMonthList() {
    Editor e;
    const QString now = thisMonth();
    e.db.addIncome(now + "-01", QStringLiteral("张三"), QStringLiteral("工资"), 1);
    e.db.addIncome(now + "-02", QStringLiteral("李四"), QStringLiteral("工资"), 2);
    QVERIFY(e.open());
    e.grid()->setCurrentIndex(e.grid()->model()->index(1, 0));  // 李四 in the whole list
    e.get<QRadioButton>("Radio_Btn_Month")->click();
    QCOMPARE(e.grid()->currentIndex().row(), 1);               // still 李四
    // The choice in the month list now differs from the one made in the whole list. A delete that
    // still went by the old choice would remove 李四.
    e.grid()->setCurrentIndex(e.grid()->model()->index(0, 0));  // 张三 chosen in the month
    // The inputs follow the choice in the month list, so the user sees the record that will go.
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), QStringLiteral("张三"));
    e.dialogs.answerNext(Dialogs::Answer::Yes);
    e.button("Btn_Del")->click();

    QCOMPARE(e.db.scalar(QStringLiteral("select renyuan from income")).toString(), QStringLiteral("李四"));
    QCOMPARE(e.column(1), QStringList{"李四"});
}

void TstIncome::apostropheNameListed() {
    Editor e;
    QVERIFY(e.open());
    e.button("Btn_New")->click();
    // An apostrophe would end a quoted text if it were pasted into an SQL statement, so both names
    // have one. The date is today's, so that the month radio finds the record, and neither text is
    // among the combos' choices.
    e.fill(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("O'Neil"),
           QStringLiteral("Tom's"), QStringLiteral("3"));
    e.button("Btn_New")->click();
    QCOMPARE(e.dialogs.count(), 0);
    e.get<QRadioButton>("Radio_Btn_Month")->click();
    // Both texts come back whole through saving and through the month's search.
    QCOMPARE(e.column(1), QStringList{"O'Neil"});
    QCOMPARE(e.column(2), QStringList{"Tom's"});
}

void TstIncome::progressFallsBackToZero() {
    Editor e;
    QVERIFY(e.open());
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 100);
    QVERIFY(IncomeFm->Timer1->Enabled());
    // The view leaves the bar at 100 and its timer brings it down, so the test waits up to three
    // seconds with events running. At 0 the timer has switched itself off.
    QTRY_COMPARE_WITH_TIMEOUT(MainFm->RzProgressStatus1->Percent(), 0, 3000);
    QVERIFY(!IncomeFm->Timer1->Enabled());
    QCOMPARE(IncomeFm->Timer1->Tag, 0);
}

// 新建 puts the focus in the first input; Tab walks the inputs from the top down, as they
// stand, and on to the buttons, so a record is typed in the order of the form; Enter keeps
// the amount and moves down; Space and Enter press the focused button.
void TstIncome::keyboardOnly() {
    Editor e;
    e.db.addIncome(QStringLiteral("2026-12-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    QVERIFY(e.open(true));
    QWidget* panel = IncomeFm->panChild();
    const QStringList named{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Xiangmu", "Edit_Jine", "Memo_Beizhu",
                            "Btn_New",    "Btn_Edit",      "Btn_Del"};
    // The focus may sit on a line edit inside an input, so the search climbs from the focused
    // widget to the first parent with a listed name and stops at the view's panel. Failing that,
    // it gives the focused widget's own name, or nothing without a focus.
    const auto focused = [&]() -> QString {
        for (QWidget* w = QApplication::focusWidget(); w && w != panel; w = w->parentWidget())
            if (named.contains(w->objectName())) return w->objectName();
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // The key goes to whatever has the focus at that moment, so a chain of presses follows the
    // focus as a user's would.
    const auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };

    e.button("Btn_New")->setFocus();
    press(Qt::Key_Space);
    QCOMPARE(e.state(), kAppend);
    QCOMPARE(focused(), QStringLiteral("CmbBx_Riqi"));

    QStringList walk{focused()};
    // Six Tabs from the first input give seven stops: five inputs and two buttons.
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_Tab);
        walk << focused();
    }
    // 修改 is disabled while appending, so Tab passes it over.
    QCOMPARE(walk, (QStringList{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Xiangmu", "Edit_Jine", "Memo_Beizhu",
                                "Btn_New", "Btn_Del"}));

    e.get<QWidget>("CmbBx_Riqi")->setFocus();
    typeInto(QApplication::focusWidget(), QStringLiteral("2026-12-24"));
    press(Qt::Key_Tab);
    typeInto(QApplication::focusWidget(), QStringLiteral("李四"));
    press(Qt::Key_Tab);
    typeInto(QApplication::focusWidget(), QStringLiteral("奖金"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Edit_Jine"));
    typeInto(QApplication::focusWidget(), QStringLiteral("12.5"));
    // Enter keeps the amount and goes on to the next input down, 备注.
    press(Qt::Key_Return);
    // Enter has already passed the amount to the record's field, though the record is not saved
    // and the state is still adding.
    QCOMPARE(e.dm->Tbl_Income->FieldByName(QStringLiteral("jine"))->AsFloat(), 12.5);
    QCOMPARE(e.get<TDBEdit>("Edit_Jine")->text(), QStringLiteral("12.5"));
    QCOMPARE(e.state(), kAppend);
    QCOMPARE(focused(), QStringLiteral("Memo_Beizhu"));

    e.get<QWidget>("Edit_Jine")->setFocus();
    // Two Tabs lead from the amount through the memo to 保存, so the memo gives the focus on and
    // does not take the Tab as text.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Btn_New"));
    press(Qt::Key_Return);
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.state(), kNormal);
    // The values typed by keyboard alone reached the columns they were meant for.
    QCOMPARE(e.db.scalar(QStringLiteral("select riqi || '|' || xiangmu || '|' || jine from income where renyuan = ?"),
                         {QStringLiteral("李四")})
                 .toString(),
             QStringLiteral("2026-12-24|奖金|12.5"));

    // 修改 too starts at the first input.
    e.button("Btn_Edit")->click();
    QCOMPARE(focused(), QStringLiteral("CmbBx_Riqi"));
}

void TstIncome::tabLeavesTheList_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

// Tab and Shift+Tab take the focus out of the list at once; the current record stays.
void TstIncome::tabLeavesTheList() {
    QFETCH(bool, backwards);
    Editor e;
    for (int day = 1; day <= 5; ++day)
        e.db.addIncome(QStringLiteral("2026-12-0%1").arg(day), QStringLiteral("张三"), QStringLiteral("工资"), day);
    QVERIFY(e.open(true));
    // The middle one of five records is current, so a key that moved the selection up or down
    // instead of leaving the list would show.
    e.dm->Tbl_Income->setRecNo(3);
    e.grid()->setFocus();
    QTest::keyClick(e.grid(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(QApplication::focusWidget() != e.grid());
    // The view's close control must not be where the focus lands either.
    QVERIFY(QApplication::focusWidget() != IncomeFm->cmdClose());
    // The record number counts from 1 and the row from 0, so 3 and 2 are the same record.
    QCOMPARE(e.dm->Tbl_Income->RecNo(), 3);
    QCOMPARE(e.grid()->currentIndex().row(), 2);
}

QTEST_MAIN(TstIncome)
#include "tst_income.moc"
