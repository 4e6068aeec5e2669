/*
 * Runs the data-bound inputs, the grid and the navigator against a real test database through the
 * data module they would use in the program. A test fills a fresh database, opens the data module
 * on it, binds controls to one of its sources and then acts as a user or as program code would.
 * Results are checked at up to three levels: the text a control shows, the state and fields of the
 * dataset, and the stored row read back with plain SQL. Keeping these apart matters, because a
 * typed text reaches the field only when it is collected, and the database only at Post. Controls
 * are declared after the database, so they are destroyed before it. Where a message may appear, a
 * ScriptedDialogs object stands in for the user and records what was asked.
 */
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "kit/dbedit.h"
#include "kit/dbgrid.h"
#include "kit/dbnavigator.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QHeaderView>
#include <QApplication>
#include <QVBoxLayout>
#include <QToolButton>

#include <memory>

namespace {

// The five inputs of a ledger editor, bound to one source.
struct LedgerInputs {
    TDBDateEdit riqi;
    TDBComboBox renyuan;
    TDBComboBox xiangmu;
    TDBEdit jine;
    TDBMemo beizhu;

    // The field names are set while no source is attached yet, and the source comes last through
    // bind(). Other tests attach the source first and name the field afterwards, so the controls
    // have to accept both orders.
    explicit LedgerInputs(TDataSource* source) {
        riqi.setDataField("riqi");
        renyuan.setDataField("renyuan");
        xiangmu.setDataField("xiangmu");
        jine.setDataField("jine");
        beizhu.setDataField("beizhu");
        bind(source);
    }
    void bind(TDataSource* source) {
        riqi.setDataSource(source);
        renyuan.setDataSource(source);
        xiangmu.setDataSource(source);
        jine.setDataSource(source);
        beizhu.setDataSource(source);
    }
    // The order here is the order of the expected lists in the tests: date, person, item, amount,
    // memo. With no record to show, or a blank new one, the result is five empty strings, which
    // the tests write as QStringList(5, QString()).
    QStringList texts() const {
        return {riqi.text(), renyuan.text(), xiangmu.text(), jine.text(), beizhu.text()};
    }
};

// Key presses carrying the text, so Chinese characters arrive as the user's typing too.
void typeInto(QWidget* widget, const QString& text) {
    // Each UTF-16 unit becomes one press and release sent straight to the widget. Nothing is
    // cleared first, so typing adds to what is there: "丰" typed into "张三" gives "张三丰". Tests that
    // want to replace a text call clear() before this. No focus moves either, so a control is not
    // left merely because the next one is typed into.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Walks the buttons by their enum value from 0 to ButtonCount - 1, so the names come out in enum
// order and the expected lists in the tests must be written in that same order.
QStringList enabledButtons(const TDBNavigator& nav) {
    QStringList names;
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i) {
        const QToolButton* button = nav.button(static_cast<TDBNavigator::Button>(i));
        if (button->isEnabled()) names << button->objectName();
    }
    return names;
}

// The point is in viewport coordinates, which is why the clicks are sent to grid.viewport() and
// not to the grid itself. The row has to be laid out and in view, so showGrid() comes first.
QPoint cellCentre(const TDBGrid& grid, int row, int column) {
    return grid.visualRect(grid.model()->index(row, column)).center();
}

// The fixed size makes the visible rows and columns predictable for the mouse clicks and for the
// tests that depend on what is in view. Waiting for exposure ensures the layout exists before a
// position is asked for.
void showGrid(TDBGrid& grid) {
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
}

// Opens the cell's editor, puts text into it and commits with Enter.
void editCell(TDBGrid& grid, int row, int column, const QString& text) {
    // Making the cell current first moves the dataset to that row, so the edit lands in the right
    // record. The cast accepts only a line edit, so this helper does not fit a column with a pick
    // list, whose editor is a combo box. setText() replaces the whole cell text, unlike
    // typeInto().
    const QModelIndex index = grid.model()->index(row, column);
    grid.setCurrentIndex(index);
    grid.edit(index);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(index));
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits Enter through a queued call.
    QTRY_VERIFY(!grid.indexWidget(index));
}

} // namespace

// QTest runs the private slots in the order declared here, and calls a slot ending in _data before
// the test of the same name to supply its rows. Each test builds its own database, so none depends
// on what an earlier one left behind. A new test must be declared under private slots, or it is
// compiled but not run.
class TstDbControls : public QObject {
    Q_OBJECT

private slots:
    void inputsShowCurrentRecordAndFollowIt();
    void inputsFollowSourceSwitchAndClose();
    void typedTextsArePostedLastOneIncluded();
    void typingInBrowseStartsEdit();
    void typingIntoReadOnlyQueryIsUndone();
    void refusedTextLeavesPostAndStays();
    void postAsksControlsDirectly_data();
    void postAsksControlsDirectly();
    void enterWritesAndKeepsText();
    void leavingWrites();
    void programTextWhileInsertingIsPosted();
    void comboItemsKeepDisplayedText();

    void gridShowsRowsWithFieldTextAndAlignment();
    void gridAllFieldsWithoutColumns();
    void gridFollowsAndMovesTable();
    void gridOnQueryMovesOnlyQuery();
    void gridEditWritesToDataSet();
    void gridRefusedTextStaysAndKeepsRow();
    void gridRefusedPostKeepsRow();
    void gridOpenEditorCollectedByPost();
    void gridPickListEditor();
    void gridAppendShowsRowCancelRemovesIt();
    void gridMovesOneRowWithoutRebuilding();
    void gridTakesOverListOfHiddenGrid();
    void gridFollowsLargeDataSet();
    void gridShowsAmountsWhole_data();
    void gridShowsAmountsWhole();
    void gridKeys_data();
    void gridKeys();

    void navigatorDelete_data();
    void navigatorDelete();
    void navigatorEnablement();
    void navigatorInsertBeforeCurrent();
    void navigatorErrorsAreReported();
};

// Moving the table is enough to change all five texts; nothing is called on the controls. Amounts
// appear in their shortest form, 1234.5 and 20, without padded decimals.
void TstDbControls::inputsShowCurrentRecordAndFollowIt() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1234.5, "一月");
    db.addIncome("2024-02-06", "李四", "奖金", 20, "");
    TdataFm* dm = db.openDataModule();
    LedgerInputs in(dm->Ds_income);

    QCOMPARE(in.texts(), (QStringList{"2024-01-05", "张三", "工资", "1234.5", "一月"}));
    dm->Tbl_Income->Next();
    QCOMPARE(in.texts(), (QStringList{"2024-02-06", "李四", "奖金", "20", ""}));
    dm->Tbl_Income->First();
    QCOMPARE(in.renyuan.text(), QString("张三"));
}

void TstDbControls::inputsFollowSourceSwitchAndClose() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1, "");
    db.addIncome("2024-02-06", "李四", "奖金", 2, "");
    TdataFm* dm = db.openDataModule();
    // A source of the test's own can be switched between datasets without disturbing the sources
    // in the data module.
    TDataSource source;
    source.setDataSet(dm->Tbl_Income);
    LedgerInputs in(&source);

    dm->QryIncomeData->setSQL("select * from income where renyuan = :p");
    dm->QryIncomeData->setParameter("p", "李四");
    dm->QryIncomeData->Open();
    // The query is already open at this point, so no opening or moving of the dataset follows: the
    // switch of the source alone has to bring the query's record into the controls.
    source.setDataSet(dm->QryIncomeData);
    QCOMPARE(in.renyuan.text(), QString("李四"));
    QCOMPARE(in.jine.text(), QString("2"));

    // Closing the dataset behind the source empties the controls. The table kept its own position
    // meanwhile, so switching back shows its first record again.
    dm->QryIncomeData->Close();
    QCOMPARE(in.texts(), QStringList(5, QString()));
    source.setDataSet(dm->Tbl_Income);
    QCOMPARE(in.renyuan.text(), QString("张三"));
}

void TstDbControls::typedTextsArePostedLastOneIncluded() {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    LedgerInputs in(dm->Ds_income);

    dm->Tbl_Income->Append();
    QCOMPARE(in.texts(), QStringList(5, QString()));
    // The date control takes its typing in the line edit inside it, while the keys for the other
    // four go to the control itself.
    typeInto(in.riqi.lineEdit(), "2024-03-01");
    typeInto(&in.renyuan, "王五");
    typeInto(&in.xiangmu, "利息");
    typeInto(&in.beizhu, "备注");
    typeInto(&in.jine, "88.25");  // no focus change before the post
    dm->Tbl_Income->Post();

    // Joining the columns checks all five in one comparison. In SQL a NULL operand makes the whole
    // concatenation NULL, so a single field left unwritten would fail the test as surely as a
    // wrong one.
    QCOMPARE(db.scalar("select riqi || '|' || renyuan || '|' || xiangmu || '|' || jine || '|' || beizhu "
                       "from income").toString(),
             QString("2024-03-01|王五|利息|88.25|备注"));
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsBrowse);
    QCOMPARE(in.jine.text(), QString("88.25"));
}

void TstDbControls::typingInBrowseStartsEdit() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1, "");
    TdataFm* dm = db.openDataModule();
    LedgerInputs in(dm->Ds_income);

    // The table is browsing when the key arrives. The control has to start the edit, and the
    // dataset's change of state must not make it reload "张三" over the character just typed.
    typeInto(&in.renyuan, "丰");
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsEdit);
    QCOMPARE(in.renyuan.text(), QString("张三丰"));  // entering edit did not reset the text
    // Posting also returns the table to dsBrowse, which the read-only check below needs as its
    // starting point.
    dm->Tbl_Income->Post();
    QCOMPARE(db.scalar("select renyuan from income").toString(), QString("张三丰"));

    // A read-only control starts nothing.
    in.jine.setReadOnly(true);
    typeInto(&in.jine, "5");
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsBrowse);
}

// A query result cannot be edited, so the first key fails to start an edit. The control then puts
// the record's text back, with no message: the dialog count stays at 0 and the query stays in
// dsBrowse.
void TstDbControls::typingIntoReadOnlyQueryIsUndone() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1, "");
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    dm->QryIncomeData->setSQL("select * from income");
    dm->QryIncomeData->Open();
    TDBEdit edit;
    edit.setDataSource(dm->DsIncomeData);
    edit.setDataField("renyuan");

    typeInto(&edit, "x");
    QCOMPARE(edit.text(), QString("张三"));
    QCOMPARE(dm->QryIncomeData->State(), TDataSetState::dsBrowse);
    QCOMPARE(dialogs.count(), 0);
}

void TstDbControls::refusedTextLeavesPostAndStays() {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    LedgerInputs in(dm->Ds_income);

    dm->Tbl_Income->Append();
    typeInto(&in.renyuan, "张三");
    typeInto(&in.jine, "abc");
    QString error;
    try {
        // Called from code, Post lets the conversion error out to its caller instead of showing a
        // dialog. The insert stays open with both typed texts in place, the valid one included,
        // and no row is stored, so the user can go on from where they were.
        dm->Tbl_Income->Post();
    } catch (const EConvertError& e) {
        error = e.message();
    }
    QCOMPARE(error, QString("“abc”不是有效的数字。"));
    QCOMPARE(in.jine.text(), QString("abc"));
    QCOMPARE(in.renyuan.text(), QString("张三"));
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsInsert);
    QCOMPARE(db.scalar("select count(*) from income").toInt(), 0);

    // Corrected, the same record posts.
    in.jine.clear();
    typeInto(&in.jine, "3");
    dm->Tbl_Income->Post();
    QCOMPARE(db.scalar("select jine from income").toDouble(), 3.0);
}

void TstDbControls::postAsksControlsDirectly_data() {
    QTest::addColumn<bool>("inGrid");
    QTest::newRow("input") << false;
    QTest::newRow("open grid cell") << true;
}

// Post collects the controls' texts by calling them, not through a signal: with every
// signal of the source and the dataset blocked, a refused amount still leaves Post as
// EConvertError with the typed text kept, and a corrected one is stored.
void TstDbControls::postAsksControlsDirectly() {
    QFETCH(bool, inGrid);
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1, "");
    TdataFm* dm = db.openDataModule();
    // The inputs are bound in both runs. In the grid run the amount input still shows the old 1
    // while the open cell holds the new text, so the final 12.5 also shows that an untouched
    // control does not write its old text over an edited one.
    LedgerInputs in(dm->Ds_income);
    TDBGrid grid;
    grid.addColumn("jine");
    grid.setDataSource(dm->Ds_income);
    showGrid(grid);

    // The edit starts before any signal is blocked, so both runs begin in dsEdit. That state also
    // makes the setText() on the input count as a change to the record; while browsing it would be
    // only displayed.
    dm->Tbl_Income->Edit();
    QLineEdit* editor = nullptr;
    // Puts the text in place without committing it: the cell editor is left open and the input
    // gets no Enter and no loss of focus. Only Post can then pick the text up.
    const auto enter = [&](const QString& text) {
        if (inGrid) {
            const QModelIndex cell = grid.model()->index(0, 0);
            grid.setCurrentIndex(cell);
            grid.edit(cell);
            editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
            QVERIFY(editor);
            editor->setText(text);
        } else {
            in.jine.setText(text);
        }
    };
    enter("abc");
    QString error;
    {
        // The blockers end with this inner scope, so signals flow again before the checks and
        // before the next text is entered. They need names, since an unnamed blocker would be
        // destroyed at once and block nothing.
        const QSignalBlocker source(dm->Ds_income);
        const QSignalBlocker table(dm->Tbl_Income);
        try {
            dm->Tbl_Income->Post();
        } catch (const EConvertError& e) {
            error = e.message();
        }
    }
    QCOMPARE(error, QString("“abc”不是有效的数字。"));
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsEdit);
    // In the grid run the cell still shows the refused text, not the 1 that the field holds.
    QCOMPARE(inGrid ? grid.cellText(0, 0) : in.jine.text(), QString("abc"));

    enter("12.5");
    {
        const QSignalBlocker source(dm->Ds_income);
        const QSignalBlocker table(dm->Tbl_Income);
        dm->Tbl_Income->Post();
    }
    QCOMPARE(db.scalar("select jine from income").toDouble(), 12.5);
}

void TstDbControls::enterWritesAndKeepsText() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1, "");
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    LedgerInputs in(dm->Ds_income);

    in.jine.clear();
    typeInto(&in.jine, "12.50");
    // Enter writes the field but does not reformat the text. The field holds 12.5, which would be
    // displayed as "12.5", so the kept "12.50" shows that the control did not reload itself after
    // its own write.
    QTest::keyClick(&in.jine, Qt::Key_Return);
    QCOMPARE(dm->Tbl_Income->FieldByName("jine")->AsFloat(), 12.5);
    QCOMPARE(in.jine.text(), QString("12.50"));

    // A refused text is reported at Enter and stays for the user to correct.
    in.jine.clear();
    typeInto(&in.jine, "x1");
    QTest::keyClick(&in.jine, Qt::Key_Return);
    // A count of 1 also shows that the accepted Enter above raised no dialog. The refused text
    // leaves the field at its last good value, 12.5.
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().text, QString("“x1”不是有效的数字。"));
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
    QCOMPARE(in.jine.text(), QString("x1"));
    QCOMPARE(dm->Tbl_Income->FieldByName("jine")->AsFloat(), 12.5);
}

void TstDbControls::leavingWrites() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1, "");
    TdataFm* dm = db.openDataModule();
    // Keyboard focus works only inside an active window, so this test needs a shown window with a
    // second widget to move to. The window owns both children and, being declared after the
    // database, is destroyed before it.
    QWidget window;
    auto* memo = new TDBMemo(&window);
    memo->setDataSource(dm->Ds_income);
    memo->setDataField("beizhu");
    auto* next = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    memo->setFocus(Qt::MouseFocusReason);
    typeInto(memo, "记");
    // Typing alone has not reached the field yet. The write happens when the focus leaves, which
    // the setFocus() on the neighbour brings about.
    QCOMPARE(dm->Tbl_Income->FieldByName("beizhu")->AsString(), QString());
    next->setFocus(Qt::TabFocusReason);
    QCOMPARE(dm->Tbl_Income->FieldByName("beizhu")->AsString(), QString("记"));
    QCOMPARE(memo->text(), QString("记"));
}

void TstDbControls::programTextWhileInsertingIsPosted() {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    LedgerInputs in(dm->Ds_income);

    dm->Tbl_Income->Append();
    // No key is pressed here. While the table is in an insert, text set by program code belongs to
    // the record just as typed text does, and Post collects it, line break included.
    in.riqi.setText("2024-05-06");
    in.renyuan.setText("赵六");
    in.beizhu.setText("两行\n备注");
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsInsert);
    dm->Tbl_Income->Post();
    QCOMPARE(db.scalar("select riqi || renyuan || beizhu from income").toString(),
             QString("2024-05-06赵六两行\n备注"));

    // Text set while browsing is not the record's: the next record shown replaces it.
    in.renyuan.setText("别人");
    // The table is back in dsBrowse after the post, so setText() started no edit. Reading again
    // brings back the stored "赵六" and the other text is dropped.
    dm->Tbl_Income->Refresh();
    QCOMPARE(in.renyuan.text(), QString("赵六"));
}

void TstDbControls::comboItemsKeepDisplayedText() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1, "");
    TdataFm* dm = db.openDataModule();
    TDBComboBox combo;
    // A plain QComboBox makes the first item current when items are added to an empty box. Here
    // the text must stay empty, since no field is bound yet and the first item would look like a
    // value.
    combo.addItems({"甲", "乙"});
    QCOMPARE(combo.text(), QString());
    combo.setDataSource(dm->Ds_income);
    combo.setDataField("renyuan");
    // Refilling the list of a bound control must show the record's text again and not the first
    // new item: "张三" is second in the list and still the one displayed.
    combo.clear();
    combo.addItems({"李四", "张三"});
    QCOMPARE(combo.text(), QString("张三"));
    QCOMPARE(combo.count(), 2);

    // Picking an item is the user's change: it edits the record.
    combo.setCurrentIndex(0);
    // setCurrentIndex() from code does not emit activated(), the signal that QComboBox sends for a
    // user's choice. It is emitted by hand to stand for the pick.
    emit combo.activated(0);
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsEdit);
    dm->Tbl_Income->Post();
    QCOMPARE(db.scalar("select renyuan from income").toString(), QString("李四"));
}

void TstDbControls::gridShowsRowsWithFieldTextAndAlignment() {
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 1234.5, "一月");
    db.addIncome("2024-02-06", "李四", "奖金", 20, "");
    TdataFm* dm = db.openDataModule();
    dm->QryIncomeData->setSQL("select * from income");
    dm->QryIncomeData->Open();
    TDBGrid grid;
    grid.setReadOnly(true);
    grid.addColumn("riqi", "日期", 60);
    grid.addColumn("renyuan", "人员");
    grid.addColumn("jine", "金额");
    // Columns and their alignment are set before there is a source, and they have to survive both
    // the binding below and the later switch to the query.
    grid.setColumnAlignment(0, Qt::AlignCenter);
    grid.setDataSource(dm->Ds_income);

    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->columnCount(), 3);
    QCOMPARE(grid.cellText(0, 0), QString("2024-01-05"));
    QCOMPARE(grid.cellText(1, 1), QString("李四"));
    QCOMPARE(grid.cellText(0, 2), QString("1234.5"));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("人员"));
    // The column keeps its configured width and is shown wide enough for a whole date.
    const int wholeDate = grid.fontMetrics().horizontalAdvance(QString("2024-01-05"));
    QCOMPARE(grid.columns().at(0).width, 60);
    // The configured 60 is a minimum for display, not a limit: if the date needs more, the section
    // is wider, while columns() goes on reporting 60.
    QVERIFY(grid.columnWidth(0) >= std::max(60, wholeDate));
    const auto alignment = [&](int column) {
        return grid.model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    QCOMPARE(alignment(0), Qt::Alignment(Qt::AlignCenter));
    // No alignment was set for this column, so it comes from the dataset's field: left on the
    // table here, right on the query further down. The mask removes any vertical flag from the
    // comparison.
    QCOMPARE(alignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);  // the table's amount
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));

    // The same columns on the query show the query's fields, amounts to the right.
    grid.setDataSource(dm->DsIncomeData);
    QCOMPARE(grid.cellText(1, 2), QString("20"));
    QCOMPARE(alignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(grid.columns().at(0).width, 60);
    QVERIFY(grid.columnWidth(0) >= std::max(60, wholeDate));
    // A read-only grid must offer no editable cell, and this holds after the source was changed
    // too.
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
}

void TstDbControls::gridAllFieldsWithoutColumns() {
    TestDatabase db;
    db.addFamily("张三");
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.setDataSource(dm->Ds_family_option);
    // With no columns given, the grid makes one for each field of the dataset and uses the field
    // name as the header.
    QCOMPARE(grid.model()->columnCount(), dm->Tbl_family_option->FieldCount());
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("xm"));
    QCOMPARE(grid.cellText(0, 0), QString("张三"));
}

void TstDbControls::gridFollowsAndMovesTable() {
    TestDatabase db;
    for (const char* name : {"一", "二", "三"}) db.addIncome("2024-01-05", name, "工资", 1, "");
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.setReadOnly(true);
    grid.setDataSource(dm->Ds_income);
    showGrid(grid);
    // A second control on the same source shows that a click moves the dataset itself and not just
    // the grid's selection.
    TDBEdit edit;
    edit.setDataSource(dm->Ds_income);
    edit.setDataField("renyuan");

    QCOMPARE(grid.currentIndex().row(), 0);
    dm->Tbl_Income->Last();
    QCOMPARE(grid.currentIndex().row(), 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 1));
    // Grid rows count from 0 and RecNo from 1, so a click on row 1 gives record 2, and Up from
    // there gives record 1.
    QCOMPARE(dm->Tbl_Income->RecNo(), 2);
    QCOMPARE(edit.text(), QString("二"));
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(dm->Tbl_Income->RecNo(), 1);
    QVERIFY(grid.selectionModel()->isRowSelected(0, {}));
}

void TstDbControls::gridOnQueryMovesOnlyQuery() {
    TestDatabase db;
    db.addIncome("2024-01-05", "一", "工资", 1, "");
    db.addIncome("2024-02-05", "二", "工资", 2, "");
    db.addIncome("2024-02-07", "三", "工资", 3, "");
    TdataFm* dm = db.openDataModule();
    dm->QryIncomeData->setSQL("select * from income where riqi like :m");
    // The pattern leaves out the January record, so row 0 of the query is "二" and row 1 is "三".
    dm->QryIncomeData->setParameter("m", "%2024-02%");
    dm->QryIncomeData->Open();
    TDBGrid grid;
    grid.setReadOnly(true);
    grid.addColumn("renyuan", "人员");
    grid.setDataSource(dm->Ds_income);
    showGrid(grid);

    grid.setDataSource(dm->DsIncomeData);
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.cellText(0, 0), QString("二"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 0));
    // Grid row 1 is record 2 of the query, while the table stays on its first record. When the
    // grid returns to the table it must therefore show three rows with row 0 current, taking
    // nothing over from its position in the query.
    QCOMPARE(dm->QryIncomeData->RecNo(), 2);
    QCOMPARE(dm->Tbl_Income->RecNo(), 1);

    grid.setDataSource(dm->Ds_income);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.currentIndex().row(), 0);
}

void TstDbControls::gridEditWritesToDataSet() {
    TestDatabase db;
    db.addFamily("张三");
    db.addFamily("李四");
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.addColumn("xm", "姓名");
    grid.addColumn("cw", "称谓");
    grid.setDataSource(dm->Ds_family_option);
    showGrid(grid);

    // Row 1 becomes current first, which puts the table on record 2, and the commit then opens the
    // edit there. At this point the new text is in the field only; the database gets it when the
    // row is left.
    editCell(grid, 1, 1, "哥哥");
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsEdit);
    QCOMPARE(dm->Tbl_family_option->RecNo(), 2);
    QCOMPARE(dm->Tbl_family_option->FieldByName("cw")->AsString(), QString("哥哥"));
    QCOMPARE(grid.cellText(1, 1), QString("哥哥"));

    // Moving to another row posts the record.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 0));
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsBrowse);
    QCOMPARE(dm->Tbl_family_option->RecNo(), 1);
    QCOMPARE(db.scalar("select cw from family_Option where xm = '李四'").toString(), QString("哥哥"));

    // An editor closed without a change does not start an edit.
    editCell(grid, 0, 0, "张三");
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsBrowse);

    grid.setReadOnly(true);
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
}

void TstDbControls::gridRefusedTextStaysAndKeepsRow() {
    TestDatabase db;
    db.addIncome("2024-01-05", "一", "工资", 1, "");
    db.addIncome("2024-01-06", "二", "工资", 2, "");
    TdataFm* dm = db.openDataModule();
    // A table edited in its grid, where leaving a row posts it (not one held by an editor).
    dm->Tbl_Income->setEditorOwned(false);
    ScriptedDialogs dialogs;
    TDBGrid grid;
    grid.addColumn("renyuan");
    grid.addColumn("jine");
    grid.setDataSource(dm->Ds_income);
    showGrid(grid);

    // The commit is refused with a dialog, and the cell goes on showing "abc" in place of the
    // field's 1. The edit stays open so the text can be corrected.
    editCell(grid, 0, 1, "abc");
    QCOMPARE(dialogs.texts(), QStringList{"“abc”不是有效的数字。"});
    QCOMPARE(grid.cellText(0, 1), QString("abc"));
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsEdit);

    // Leaving the row tries the post again, which refuses the same text: the row is kept.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 0));
    QCOMPARE(dialogs.count(), 2);
    QCOMPARE(dm->Tbl_Income->RecNo(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);
    // Current row and selection are checked separately, because a click can select the new row
    // even when the current one is put back.
    QVERIFY(!grid.selectionModel()->isSelected(grid.model()->index(1, 0)));
    QCOMPARE(grid.cellText(0, 1), QString("abc"));

    // Cancel drops the refused text with the edit.
    dm->Tbl_Income->Cancel();
    // The field was not changed by the refused text, so the cell returns to 1.
    QCOMPARE(grid.cellText(0, 1), QString("1"));
}

void TstDbControls::gridRefusedPostKeepsRow() {
    TestDatabase db;
    db.addFamily("张三");
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    TDBGrid grid;
    grid.addColumn("xm");
    grid.addColumn("cw");
    grid.setDataSource(dm->Ds_family_option);
    showGrid(grid);

    dm->Tbl_family_option->Append();
    // The appended record is shown as a new row under the one existing record, and it is already
    // current before anything is typed.
    QCOMPARE(grid.currentIndex().row(), 1);
    editCell(grid, 1, 1, "父亲");  // no name: the database refuses the record
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsInsert);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 0));
    // The commit of "父亲" into the field raised no message, since the record is checked only when
    // it is posted. The one dialog comes from the click on row 0, which tries the post, is refused
    // by the database and returns to row 1 with the insert still open.
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsInsert);
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(grid.cellText(1, 1), QString("父亲"));
}

void TstDbControls::gridOpenEditorCollectedByPost() {
    TestDatabase db;
    db.addFamily("张三");
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.addColumn("xm");
    grid.setDataSource(dm->Ds_family_option);
    showGrid(grid);
    TDBNavigator nav;
    nav.setDataSource(dm->Ds_family_option);

    nav.btnClick(TDBNavigator::nbEdit);
    const QModelIndex index = grid.model()->index(0, 0);
    grid.setCurrentIndex(index);
    grid.edit(index);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(index));
    QVERIFY(editor);
    editor->setText("张三丰");  // still open when Post is clicked
    // btnClick() is called directly and no Enter was pressed, so neither a loss of focus nor a
    // commit comes first. The post has to fetch the text from the open cell editor itself.
    nav.btnClick(TDBNavigator::nbPost);
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsBrowse);
    QCOMPARE(db.scalar("select xm from family_Option").toString(), QString("张三丰"));
}

void TstDbControls::gridPickListEditor() {
    TestDatabase db;
    db.addIncomeItem("工资", true);
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.addColumn("xiangmu", "选项", 200);
    // The list of values makes the column edit through a combo box that cannot be typed into. The
    // field is a boolean shown as "True" or "False", and the chosen text must be turned back into
    // one.
    grid.addColumn("display", "显示", 80, {"True", "False"});
    grid.setDataSource(dm->Ds_Income_Option);
    showGrid(grid);

    QCOMPARE(grid.cellText(0, 1), QString("True"));
    const QModelIndex index = grid.model()->index(0, 1);
    grid.setCurrentIndex(index);
    grid.edit(index);
    auto* combo = qobject_cast<QComboBox*>(grid.indexWidget(index));
    QVERIFY(combo);
    QVERIFY(!combo->isEditable());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"True", "False"}));
    QCOMPARE(combo->currentText(), QString("True"));

    combo->setCurrentIndex(1);
    // The choice is written as soon as it is made, without Enter: the table is in dsEdit and the
    // field is false before Post. The stored value is then 0.
    emit combo->activated(1);
    QCOMPARE(dm->Tbl_Income_Option->State(), TDataSetState::dsEdit);
    QCOMPARE(dm->Tbl_Income_Option->FieldByName("display")->AsBoolean(), false);
    dm->Tbl_Income_Option->Post();
    QCOMPARE(db.scalar("select display from Income_Option").toInt(), 0);
}

void TstDbControls::gridAppendShowsRowCancelRemovesIt() {
    TestDatabase db;
    db.addFamily("张三");
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    // The grid is not shown in this test; the rows and the current index follow the dataset
    // without a window.
    grid.setDataSource(dm->Ds_family_option);

    dm->Tbl_family_option->Append();
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(grid.cellText(1, 0), QString());
    // The row being inserted is marked with "*" in the row header. Cancel takes that row away and
    // makes the last remaining record current.
    QCOMPARE(grid.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString("*"));
    dm->Tbl_family_option->Cancel();
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);
}

// Adding or removing one record moves that row alone: a rebuilt model would lay out every
// row of a large ledger again, on each record typed.
void TstDbControls::gridMovesOneRowWithoutRebuilding() {
    TestDatabase db;
    for (const char* name : {"张三", "李四", "王五"}) db.addFamily(QString::fromUtf8(name));
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.setDataSource(dm->Ds_family_option);
    showGrid(grid);
    TTable* table = dm->Tbl_family_option;
    table->moveToBufferIndex(1);
    // The spy is attached after the grid has filled itself, so it counts only resets caused by the
    // steps below.
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    // Buffer index 1 is "李四". Insert opens the blank row in its place and moves it down to index
    // 2, so the grid goes from three rows to four, and only row 1 has the mark.
    table->Insert();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(grid.cellText(1, 0), QString());
    QCOMPARE(grid.cellText(2, 0), QString("李四"));
    QCOMPARE(grid.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString("*"));
    QCOMPARE(grid.model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QString());

    table->Cancel();
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.cellText(1, 0), QString("李四"));
    QCOMPARE(table->bufferCount(), 3);

    // Sets the position again after the cancelled insert, so that Delete removes "李四" and "王五"
    // moves up from index 2 to 1.
    table->moveToBufferIndex(1);
    table->Delete();
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(db.scalar("select count(*) from family_Option").toInt(), 2);
    QCOMPARE(grid.cellText(1, 0), QString("王五"));
    // Compared with the table's own index instead of a fixed number: what matters is that grid and
    // table agree on the current row.
    QCOMPARE(grid.currentIndex().row(), table->bufferIndex());
    QCOMPARE(resets.count(), 0);
}

void TstDbControls::gridTakesOverListOfHiddenGrid() {
    TestDatabase db;
    for (const char* name : {"张三", "李四", "王五"}) db.addFamily(QString::fromUtf8(name));
    TdataFm* dm = db.openDataModule();
    TTable* table = dm->Tbl_family_option;
    // Held by pointer so it can be destroyed halfway through the test, before the second grid is
    // put to work.
    auto hidden = std::make_unique<TDBGrid>();
    hidden->setDataSource(dm->Ds_family_option);
    // These pointers identify the model and the row header, so the test can tell a handover of the
    // same objects from a new list with equal contents. The two spies would catch a refill that
    // kept the objects.
    QAbstractItemModel* listed = hidden->model();
    QHeaderView* rowHeader = hidden->verticalHeader();
    QSignalSpy rowCountChanges(rowHeader, &QHeaderView::sectionCountChanged);
    QSignalSpy resets(listed, &QAbstractItemModel::modelReset);

    // Taken over whole: the rows are not listed again.
    TDBGrid shown;
    shown.setDataSource(dm->Ds_family_option);
    QCOMPARE(shown.model(), listed);
    QCOMPARE(shown.verticalHeader(), rowHeader);
    QCOMPARE(rowCountChanges.count(), 0);
    QCOMPARE(resets.count(), 0);
    // The first grid must be left with another, empty model, as two grids sharing one list would
    // both react to the same dataset.
    QVERIFY(hidden->model() != listed);
    QCOMPARE(hidden->model()->rowCount(), 0);

    // The grid that gave its list up may go; the list works on in the new one.
    hidden.reset();
    showGrid(shown);
    QCOMPARE(shown.cellText(0, 0), QString("张三"));
    table->moveToBufferIndex(2);
    QCOMPARE(shown.currentIndex().row(), 2);
    // A record added after the handover must reach the new owner, in the model, in the row header
    // and as the current row alike.
    table->Append();
    table->FieldByName("xm")->setAsString("赵六");
    table->Post();
    QCOMPARE(shown.model()->rowCount(), 4);
    QCOMPARE(shown.verticalHeader()->count(), 4);
    QCOMPARE(shown.currentIndex().row(), table->bufferIndex());

    // A shown grid keeps its list; other columns list the rows afresh.
    TDBGrid second;
    second.setDataSource(dm->Ds_family_option);
    QVERIFY(second.model() != shown.model());
    QCOMPARE(second.model()->rowCount(), 4);
    // The second grid is hidden and bound to the same source, so it could give its list up, but
    // its columns differ. The model depends on the columns, so this grid has to build its own.
    TDBGrid otherColumns;
    otherColumns.addColumn("xm", "姓名");
    otherColumns.setDataSource(dm->Ds_family_option);
    QVERIFY(otherColumns.model() != second.model());
    QCOMPARE(otherColumns.model()->rowCount(), 4);
    QCOMPARE(otherColumns.cellText(3, 0), QString("赵六"));
}

void TstDbControls::gridFollowsLargeDataSet() {
    TestDatabase db;
    // One recursive statement creates the 100000 rows, with the counter used in both name and
    // amount. The last record is thus "p100000", at row index 99999.
    db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
            "insert into income (riqi, renyuan, xiangmu, jine) "
            "select '2024-01-01', 'p' || i, '工资', i from n");
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.setReadOnly(true);
    grid.setDataSource(dm->Ds_income);
    showGrid(grid);

    dm->Tbl_Income->Last();
    QCOMPARE(grid.currentIndex().row(), 99999);
    QCOMPARE(grid.cellText(99999, 2), QString("p100000"));
    QTest::keyClick(&grid, Qt::Key_PageUp);
    // How far Page Up goes depends on the number of visible rows, so the test asks only that the
    // table moved back and that RecNo is the grid row plus one.
    QVERIFY(dm->Tbl_Income->RecNo() < 100000);
    QCOMPARE(dm->Tbl_Income->RecNo(), grid.currentIndex().row() + 1);
}

void TstDbControls::gridShowsAmountsWhole_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("fits");  // in the configured 60 px
    QTest::newRow("small") << 5.0 << true;
    QTest::newRow("six figures") << 106621.84 << false;
    QTest::newRow("negative seven figures") << -1234567.89 << false;
}

// An amount in view is shown whole, also one that comes into view by scrolling or that the
// user drags the column narrower than; the configured width stays what it was.
void TstDbControls::gridShowsAmountsWhole() {
    QFETCH(double, amount);
    QFETCH(bool, fits);
    TestDatabase db;
    db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200) "
            "insert into income (riqi, renyuan, xiangmu, jine) select '2024-01-01', 'p', 'x', 1 from n");
    // Rows 1 and 150 carry the amount, grid rows 0 and 149. The first is in view at once and the
    // second only after scrolling; all other rows hold 1.
    db.exec("update income set jine = ? where rowid in (1, 150)", {amount});
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.setReadOnly(true);
    grid.addColumn("jine", "金额", 60);
    grid.addColumn("renyuan", "人员", 60);
    grid.setDataSource(dm->Ds_income);
    showGrid(grid);

    // The text is measured with the grid's own font. The column must be strictly wider than that,
    // as a cell also needs room around its text.
    const int whole = grid.fontMetrics().horizontalAdvance(grid.cellText(0, 0));
    QVERIFY(grid.columnWidth(0) > whole);
    QCOMPARE(grid.columns().at(0).width, 60);
    // The person column needs no extra room, so widening the amount column must leave it at the
    // configured 60.
    QCOMPARE(grid.columnWidth(1), 60);
    if (fits) QCOMPARE(grid.columnWidth(0), 60);

    grid.horizontalHeader()->resizeSection(0, 20);  // as a mouse drag does
    QVERIFY(grid.columnWidth(0) > whole);

    // A new reading starts from the configured width and widens again for what is in view.
    dm->Tbl_Income->Refresh();
    QVERIFY(grid.columnWidth(0) > whole);
    dm->Tbl_Income->First();
    // Row 1 is given a short amount so that nothing wide is in view after the refresh. The column
    // can then pass the check only by widening when the scroll brings row 150 into view.
    db.exec("update income set jine = 1 where rowid = 1");
    dm->Tbl_Income->Refresh();
    grid.scrollTo(grid.model()->index(149, 0));
    QVERIFY(grid.columnWidth(0) > whole);
}

void TstDbControls::gridKeys_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");
    // Compared only in rows where the focus stays in the grid. For the two list rows the 0 is a
    // filler, and the record position is checked instead.
    QTest::addColumn<int>("column");  // current column afterwards
    QTest::newRow("list: Tab moves on") << true << int(Qt::Key_Tab) << "after" << 0;
    QTest::newRow("list: Shift+Tab moves back") << true << int(Qt::Key_Backtab) << "before" << 0;
    QTest::newRow("editable: Tab moves to the next cell") << false << int(Qt::Key_Tab) << "grid" << 1;
}

// In a list, Tab leaves the grid without moving the current record; in an editable grid it
// goes on stepping through the cells.
void TstDbControls::gridKeys() {
    QFETCH(bool, readOnly);
    QFETCH(int, key);
    QFETCH(QString, focused);
    QFETCH(int, column);
    TestDatabase db;
    for (const char* name : {"张三", "李四", "王五"}) db.addFamily(QString::fromUtf8(name));
    TdataFm* dm = db.openDataModule();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    before->setObjectName("before");
    auto* grid = new TDBGrid(&window);
    grid->setObjectName("grid");
    grid->setReadOnly(readOnly);
    grid->addColumn("xm");
    grid->addColumn("cw");
    grid->setDataSource(dm->Ds_family_option);
    // By default Qt moves the focus through widgets in the order they were created. This edit is
    // therefore made after the grid, so that Tab reaches it from there and Shift+Tab reaches the
    // one made before.
    auto* after = new QLineEdit(&window);
    after->setObjectName("after");
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Starting on the middle of three records means a move in either direction would show up in
    // RecNo.
    dm->Tbl_family_option->setRecNo(2);
    grid->setFocus();

    // In the editable grid three Tabs cross the row end: with two columns, starting at column 0,
    // they lead to 1, then 0 in the next row, then 1. In a list one key is enough, since a second
    // would already act on the neighbouring edit. The focused widget is looked up again before
    // each key, because a cell editor may have taken the focus.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        if (focused != "grid") break;
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    if (focused == "grid") QCOMPARE(grid->currentIndex().column(), column);
    else QCOMPARE(dm->Tbl_family_option->RecNo(), 2);
}

void TstDbControls::navigatorDelete_data() {
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<int>("remaining");
    QTest::newRow("Cancel keeps the record") << Dialogs::Answer::Cancel << 2;
    QTest::newRow("Ok deletes it") << Dialogs::Answer::Ok << 1;
}

void TstDbControls::navigatorDelete() {
    QFETCH(Dialogs::Answer, answer);
    QFETCH(int, remaining);
    TestDatabase db;
    db.addFamily("张三");
    db.addFamily("李四");
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    TDBNavigator nav;
    nav.setDataSource(dm->Ds_family_option);

    // The answer is queued before the click, because the question is asked and answered while
    // click() is still running.
    dialogs.answerNext(answer);
    nav.button(TDBNavigator::nbDelete)->click();
    QCOMPARE(dialogs.count(), 1);
    const Dialogs::Request& asked = dialogs.last();
    QCOMPARE(asked.caption, QString("Kestrava"));
    QCOMPARE(asked.text, QString("Delete selected record?"));
    QCOMPARE(asked.icon, Dialogs::Icon::Question);
    QCOMPARE(asked.buttons, Dialogs::Buttons::OkCancel);
    QCOMPARE(asked.defaultAnswer, Dialogs::Answer::Ok);
    // The record count is checked in the database and in the dataset, so neither a deletion that
    // was merely displayed nor one the table missed would pass.
    QCOMPARE(db.scalar("select count(*) from family_Option").toInt(), remaining);
    QCOMPARE(dm->Tbl_family_option->RecordCount(), remaining);
}

void TstDbControls::navigatorEnablement() {
    TestDatabase db;
    db.addFamily("张三");
    db.addFamily("李四");
    TdataFm* dm = db.openDataModule();
    TDBNavigator nav;
    // The ten hints go to the buttons in enum order: the eighth, "保存", belongs to nbPost and the
    // tenth, "刷新", to nbRefresh.
    nav.setHints({"第一", "上一", "下一", "最后", "新建", "删除", "修改", "保存", "撤销", "刷新"});
    QCOMPARE(nav.button(TDBNavigator::nbPost)->toolTip(), QString("保存"));
    QCOMPARE(nav.findChild<QToolButton*>("nbRefresh")->toolTip(), QString("刷新"));
    QCOMPARE(enabledButtons(nav), QStringList());

    nav.setDataSource(dm->Ds_family_option);
    // On the first of two records there is nothing before it, so First and Prior are off; on the
    // last one Next and Last are off instead. Post and Cancel are off in both cases, as no edit is
    // open.
    QCOMPARE(enabledButtons(nav), (QStringList{"nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbRefresh"}));
    nav.btnClick(TDBNavigator::nbLast);
    QCOMPARE(enabledButtons(nav), (QStringList{"nbFirst", "nbPrior", "nbInsert", "nbDelete", "nbEdit", "nbRefresh"}));
    nav.btnClick(TDBNavigator::nbInsert);
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsInsert);
    // During an insert all four moves are on whatever the position, and the buttons that would
    // start something else, Refresh included, are off until the record is posted or cancelled.
    QCOMPARE(enabledButtons(nav), (QStringList{"nbFirst", "nbPrior", "nbNext", "nbLast", "nbPost", "nbCancel"}));
    nav.btnClick(TDBNavigator::nbCancel);
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsBrowse);
    nav.btnClick(TDBNavigator::nbEdit);
    QVERIFY(enabledButtons(nav).contains("nbPost"));
    QVERIFY(!enabledButtons(nav).contains("nbEdit"));
    nav.btnClick(TDBNavigator::nbCancel);

    // A query is only browsed; an empty or closed dataset offers nothing to move to.
    dm->QryIncomeData->setSQL("select * from income");
    dm->QryIncomeData->Open();
    // The dataset is exchanged behind the source, and the navigator has to notice without being
    // bound again. The income table has no rows here, so the open query allows only a refresh, and
    // once closed not even that.
    dm->Ds_family_option->setDataSet(dm->QryIncomeData);
    QCOMPARE(enabledButtons(nav), QStringList{"nbRefresh"});
    dm->QryIncomeData->Close();
    QCOMPARE(enabledButtons(nav), QStringList());
}

void TstDbControls::navigatorInsertBeforeCurrent() {
    TestDatabase db;
    db.addFamily("甲");
    db.addFamily("乙");
    TdataFm* dm = db.openDataModule();
    TDBGrid grid;
    grid.addColumn("xm");
    grid.setDataSource(dm->Ds_family_option);
    TDBNavigator nav;
    nav.setDataSource(dm->Ds_family_option);

    // Next puts the table on "乙", record 2. Insert opens the new record in front of it, so RecNo
    // stays 2 and the grid row stays 1, now blank. After Post the new record keeps that place
    // between the other two.
    nav.btnClick(TDBNavigator::nbNext);
    nav.btnClick(TDBNavigator::nbInsert);
    QCOMPARE(dm->Tbl_family_option->RecNo(), 2);
    QCOMPARE(grid.currentIndex().row(), 1);
    dm->Tbl_family_option->FieldByName("xm")->setAsString("丙");
    nav.btnClick(TDBNavigator::nbPost);
    QCOMPARE((QStringList{grid.cellText(0, 0), grid.cellText(1, 0), grid.cellText(2, 0)}),
             (QStringList{"甲", "丙", "乙"}));
    QCOMPARE(db.scalar("select count(*) from family_Option").toInt(), 3);
}

void TstDbControls::navigatorErrorsAreReported() {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    LedgerInputs in(dm->Ds_income);
    TDBNavigator nav;
    nav.setDataSource(dm->Ds_income);

    nav.btnClick(TDBNavigator::nbInsert);
    typeInto(&in.jine, "abc");
    // Through the button the refused post ends in an error dialog, where a direct call to Post
    // would throw EConvertError. An exception must not pass out of the click into Qt's event
    // handling. As with the direct call, the insert stays open and the typed text stays in the
    // input.
    nav.button(TDBNavigator::nbPost)->click();
    QCOMPARE(dialogs.texts(), QStringList{"“abc”不是有效的数字。"});
    QCOMPARE(dialogs.last().caption, QString("Kestrava"));
    QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsInsert);
    QCOMPARE(in.jine.text(), QString("abc"));
}

// Supplies main() with a QApplication, which widgets need before any of them is created. The
// generated moc file has to be included below because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TstDbControls)
#include "tst_dbcontrols.moc"
