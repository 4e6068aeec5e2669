/*
 * Drives the options window through its own widgets with clicks and key presses, then checks the
 * result in three places: what the widgets show, the state of the data sets, and the database read
 * by separate SQL. Tests that use Window fill a TestDatabase where they need rows and open the
 * data module before they create it. The five list editors behave alike, so their tests take an
 * index into listPages(), whose order is also that of the pages in the window. Dialogs are
 * answered by a script that must be set up before the click that raises them.
 */
#include "data/ledger/frmdata.h"
#include "kit/dbgrid.h"
#include "kit/dbnavigator.h"
#include "options/frmSystemSet.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include "options/bannergroupbox.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Needed for the Answer column of deleteRecord_data, whose cells are QVariants.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// One list editor page: where it is, what it edits, and a record the test can add to it.
struct ListPage {
    const char* treeText;
    const char* sheet;
    const char* grid;
    const char* navigator;
    const char* table;
    // The database field behind grid column 0. addRecord looks for newRow's first text in it and
    // editRecord changes it.
    const char* nameField;
    QStringList newRow;  // one text per grid column; empty ones are left untouched
};

// The position in this list is also the page's index in the window, which listPagesLayout checks,
// and other tests name a page by number: 2 is the family list, 3 the bank accounts. Keep the order
// when adding one.
const QList<ListPage>& listPages() {
    static const QList<ListPage> pages{
        {"收入项目", "Tbsheet_Income", "RzDBGrid1", "RzDBNavigator1", "Income_Option", "xiangmu", {"利息"}},
        {"支出项目", "Tbsheet_Payout", "RzDBGrid2", "RzDBNavigator2", "Payout_Option", "xiangmu", {"交通"}},
        {"家庭成员", "Tbsheet_Family", "RzDBGrid3", "RzDBNavigator3", "family_Option", "xm",
         {"李四", "母亲", "1960-05", "医院", "退休"}},
        {"银行存折", "Tbsheet_bank", "RzDBGrid6", "RzDBNavigator6", "Bank_Option", "yhmc",
         {"建设银行", "李四", "6227-01", "工资卡"}},
        {"债权债务", "Tbsheet_debt", "RzDBGrid4", "RzDBNavigator4", "Debt_Option", "rq",
         {"2024-06-01", "", "张三", "王五", "500", "买车"}},
    };
    return pages;
}

// One record in each list.
void fillLists(const TestDatabase& db) {
    // The tests count from this one record per list: 2 after an addition, still 1 after an edit or
    // a refused post, 0 after a confirmed deletion.
    db.addIncomeItem("工资");
    db.addPayoutItem("餐饮");
    db.addFamily("张三");
    db.addBankAccount("工商银行", "6222-00");
    db.exec("insert into Debt_Option (rq, jh, jsr, xgr, je, bz) values (?, ?, ?, ?, ?, ?)",
            {"2024-01-02", "借出", "张三", "赵六", "1000", ""});
}

// Asks the database itself, so a record that the grid shows but has not posted is not counted. The
// table's name goes into the SQL text because a bound parameter cannot stand for an identifier.
int rowCount(const TestDatabase& db, const char* table) {
    return db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
}

// Key presses carrying the text, so Chinese characters arrive as the user's typing does.
void typeInto(QWidget* widget, const QString& text) {
    // One event goes out per QChar, so a character outside the basic plane would arrive as two
    // halves. The texts used here have none.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// QImage calls two images of different formats unequal, so both sides are brought to one format
// and the comparison comes down to the pixels.
QImage image(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// The window as a user meets it: shown, with the scripted dialogs answering.
struct Window {
    TSystemSetFm fm;

    // Key events and focusWidget() depend on the window being active. A failure only warns, so
    // tests that need no keyboard focus can still run.
    Window() {
        fm.show();
        QApplication::setActiveWindow(&fm);
        if (!QTest::qWaitForWindowActive(&fm)) qWarning("options window not active");
    }
    // The lookups below go by object name and return null for a name that does not exist, so
    // renaming a widget in the window breaks the tests that use it.
    QTreeWidget* tree() const { return fm.findChild<QTreeWidget*>("Tree_Info"); }
    QStackedWidget* pages() const { return fm.findChild<QStackedWidget*>("PgContrl"); }
    QString pageName() const { return pages()->currentWidget()->objectName(); }
    TDBGrid* grid(const char* name) const { return fm.findChild<TDBGrid*>(name); }
    TDBNavigator* navigator(const char* name) const { return fm.findChild<TDBNavigator*>(name); }
    QPushButton* button(const char* name) const { return fm.findChild<QPushButton*>(name); }

    // The search is recursive, so it also finds children of a collapsed node. The exact match
    // keeps 收支 from also finding 定期收支.
    QTreeWidgetItem* node(const QString& text) const {
        const auto found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The tree gives no usable rectangle for an item under a collapsed parent, so open the parent
    // first, as clickNode does.
    QPoint nodeCentre(const QString& text) const { return tree()->visualItemRect(node(text)).center(); }
    // A double click as the system delivers it: the first click, then the double-click event.
    void doubleClickNode(const QString& text) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, nodeCentre(text));
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, nodeCentre(text));
    }

    // Clicks the node as the user does; a child of the collapsed "收支" is opened to first.
    void clickNode(const QString& text) {
        QTreeWidgetItem* item = node(text);
        QVERIFY2(item, qPrintable(text));
        // A double click toggles the node, so it is sent only while the parent is collapsed; on an
        // open parent it would hide the very item to be clicked.
        if (item->parent() && !item->parent()->isExpanded())
            doubleClickNode(item->parent()->text(0));
        // The position is worked out only now, because opening the parent moves the rows below it.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, nodeCentre(text));
    }
    void clickNavigator(const ListPage& page, TDBNavigator::Button which) {
        QToolButton* b = navigator(page.navigator)->button(which);
        // A click on a disabled button has no effect and gives no error, so the test would go on
        // to fail somewhere less clear.
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types into a cell as the user does: a key press on the cell opens its editor with the
    // text, Enter commits it.
    void typeCell(const ListPage& page, int row, int column, const QString& text) {
        TDBGrid* g = grid(page.grid);
        const QModelIndex index = g->model()->index(row, column);
        g->setFocus();
        g->setCurrentIndex(index);
        // The first character opens the editor and is already in it, so only the rest is typed
        // there: for 利息 the grid gets 利 and the editor 息.
        typeInto(g, text.left(1));
        // The cast gives null for a cell with another kind of editor, such as the pick lists with
        // their combo box, so this helper serves plain text cells only.
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(index));
        QVERIFY2(editor, "no cell editor opened");
        typeInto(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // The view may remove its editor only when the event loop runs again, so this waits
        // instead of checking once.
        QTRY_VERIFY(!g->indexWidget(index));
    }
    // Leaves the text in an open cell editor, uncommitted.
    void leaveInCell(const ListPage& page, int row, int column, const QString& text) {
        TDBGrid* g = grid(page.grid);
        const QModelIndex index = g->model()->index(row, column);
        g->setCurrentIndex(index);
        // Opens the editor directly, with the cell's present text in it; the selection below makes
        // the typed text replace that instead of adding to it.
        g->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(index));
        QVERIFY(editor);
        editor->selectAll();
        typeInto(editor, text);
    }
};

} // namespace

// QtTest pairs each slot with the one of the same name ending in _data and runs it once per row,
// so the two must be renamed together.
class TstOptions : public QObject {
    Q_OBJECT

private slots:
    void windowAtFirstShowing();
    void treeNodes_data();
    void treeNodes();
    void listPagesLayout_data();
    void listPagesLayout();
    void maintenancePage();

    void treeClickShowsPage_data();
    void treeClickShowsPage();
    void onlyAClickSwitchesPage();
    void ledgerNodeExpandsByDoubleClickAndKeyboard();

    void addRecord_data();
    void addRecord();
    void editRecord_data();
    void editRecord();
    void deleteRecord_data();
    void deleteRecord();
    void navigatorMovesAndInsertsBeforeCurrent();

    void refusedPostKeepsInput_data();
    void refusedPostKeepsInput();
    void displayAcceptsOnlyTrueFalse();
    void pickListsOfferTheirItems_data();
    void pickListsOfferTheirItems();

    void closingPostsAndRereads_data();
    void closingPostsAndRereads();
    void closingWithRefusedRecordStaysOpen_data();
    void closingWithRefusedRecordStaysOpen();
    void stateKeptBetweenShowings();
    void execEndsWithEnterAndEsc();
    void enterInAListGridEditsTheCell_data();
    void enterInAListGridEditsTheCell();
};

void TstOptions::windowAtFirstShowing() {
    TestDatabase db;
    db.openDataModule();
    Window w;
    QCOMPARE(w.fm.windowTitle(), QString("选项"));
    QCOMPARE(w.fm.size(), QSize(677, 430));
    QVERIFY(w.fm.isModal() || !w.fm.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(w.fm.maximumSize().width() > 677);  // resizable

    // The page with the notice is the one shown at first, although the list pages come before it
    // in the stack.
    QCOMPARE(w.pageName(), QString("Tbsheet_Other"));
    // The seven pages, and the recurring entries' and the budgets' pages.
    QCOMPARE(w.pages()->count(), 9);
    auto* notice = w.pages()->currentWidget()->findChild<QLabel*>();
    QVERIFY(notice);
    QVERIFY(!notice->text().isEmpty());
    QVERIFY(!notice->text().contains('\n'));
    QVERIFY(notice->font().bold());
    QCOMPARE(notice->font().pointSize(), 12);

    QTreeWidget* tree = w.tree();
    QCOMPARE(tree->geometry(), QRect(8, 8, 181, 380));
    QCOMPARE(w.pages()->geometry(), QRect(203, 8, 465, 382));
    QCOMPARE(tree->indentation(), 35);
    // The root nodes have no expand arrows, so 收支 opens by double click or by key, which
    // ledgerNodeExpandsByDoubleClickAndKeyboard covers.
    QVERIFY(!tree->rootIsDecorated());
    QVERIFY(!w.node("收支")->isExpanded());
    QVERIFY(tree->editTriggers() == QAbstractItemView::NoEditTriggers);

    QCOMPARE(w.button("Btn_OK")->text(), QString("确定"));
    // Being the default button is what lets Enter close the window with Accepted, as the exec test
    // expects.
    QVERIFY(w.button("Btn_OK")->isDefault());
    QCOMPARE(w.button("Btn_Cancel")->text(), QString("取消"));
    QCOMPARE(w.button("Btn_Help")->text(), QString("帮助"));
    for (const char* name : {"Btn_OK", "Btn_Cancel", "Btn_Help"})
        QCOMPARE(w.button(name)->size(), QSize(75, 25));

    // At first the restore dialog points into the program's own folder. stateKeptBetweenShowings
    // checks that a path set later stays.
    QCOMPARE(w.fm.OpenDialog1.FileName,
             QDir(QCoreApplication::applicationDirPath()).filePath("Data/Kestrava.bak"));
    QCOMPARE(w.fm.OpenDialog1.Filter, QString("bak|*.bak"));
}

void TstOptions::treeNodes_data() {
    QTest::addColumn<int>("position");  // among its siblings
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parentText");
    // An index into the window's Imglst. 收支, 定期收支 and 预算 share picture 6.
    QTest::addColumn<int>("picture");
    // Positions count within one parent, so 收支 at the top and 收入项目 below it both have 0.
    QTest::newRow("收支") << 0 << "收支" << "" << 6;
    QTest::newRow("收入项目") << 0 << "收入项目" << "收支" << 5;
    QTest::newRow("支出项目") << 1 << "支出项目" << "收支" << 7;
    QTest::newRow("定期收支") << 2 << "定期收支" << "收支" << 6;
    QTest::newRow("预算") << 3 << "预算" << "收支" << 6;
    QTest::newRow("家庭成员") << 1 << "家庭成员" << "" << 4;
    QTest::newRow("银行存折") << 2 << "银行存折" << "" << 1;
    QTest::newRow("债权债务") << 3 << "债权债务" << "" << 3;
    QTest::newRow("数据库") << 4 << "数据库" << "" << 2;
}

void TstOptions::treeNodes() {
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, parentText);
    QFETCH(int, picture);
    TestDatabase db;
    db.openDataModule();
    Window w;
    QCOMPARE(w.tree()->topLevelItemCount(), 5);
    QCOMPARE(w.fm.Imglst.size(), 8);
    for (const QPixmap& image : w.fm.Imglst) QCOMPARE(image.size(), QSize(32, 32));

    QTreeWidgetItem* parent = parentText.isEmpty() ? nullptr : w.node(parentText);
    // child() reaches an item whether or not its parent is expanded, so 收支 can stay closed here.
    QTreeWidgetItem* item = parent ? parent->child(position) : w.tree()->topLevelItem(position);
    QVERIFY(item);
    QCOMPARE(item->text(0), text);
    QVERIFY(!(item->flags() & Qt::ItemIsEditable));
    // The icon is compared with the list by its pixels, through image(), since both are pixmaps
    // made separately.
    QCOMPARE(image(item->icon(0).pixmap(32, 32)), image(w.fm.Imglst.at(picture)));
    // The same picture selected and expanded.
    QCOMPARE(image(item->icon(0).pixmap(QSize(32, 32), QIcon::Selected)),
             image(item->icon(0).pixmap(QSize(32, 32), QIcon::Normal)));
}

void TstOptions::listPagesLayout_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("columnTitles");
    // -1 marks a column for which the grid sets no width of its own.
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("income") << 0 << "收入项目编辑" << QStringList{"选项", "显示"} << QList<int>{200, 80};
    QTest::newRow("payout") << 1 << "支出项目编辑" << QStringList{"选项", "显示"} << QList<int>{200, 80};
    QTest::newRow("family") << 2 << "家庭成员编辑" << QStringList{"姓名", "称谓", "出生年月", "工作单位", "备注"}
                            << QList<int>{-1, -1, 80, -1, 100};
    QTest::newRow("bank") << 3 << "银行账户编辑" << QStringList{"银行名称", "开户人", "帐号或标识", "备注"}
                          << QList<int>{100, -1, 100, 50};
    QTest::newRow("debt") << 4 << "债权债务编辑"
                          << QStringList{"日期", "借还", "经手人", "相关人", "金额", "备注"}
                          << QList<int>{80, -1, -1, -1, -1, 50};
}

void TstOptions::listPagesLayout() {
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QStringList, columnTitles);
    QFETCH(QList<int>, widths);
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    Window w;
    const ListPage& page = listPages().at(index);
    QCOMPARE(w.pages()->widget(index)->objectName(), QString(page.sheet));
    // Switches the page directly, so the layout is checked without relying on the tree's click.
    w.pages()->setCurrentIndex(index);

    auto* group = w.pages()->widget(index)->findChild<TBannerGroupBox*>();
    QVERIFY(group);
    QCOMPARE(group->title(), title);
    QCOMPARE(group->geometry(), QRect(8, 13, 442, 358));
    TDBGrid* grid = w.grid(page.grid);
    TDBNavigator* nav = w.navigator(page.navigator);
    QCOMPARE(grid->parentWidget(), group);
    QCOMPARE(grid->geometry(), QRect(8, 27, 426, 291));
    QCOMPARE(nav->geometry(), QRect(8, 326, 240, 25));
    QVERIFY(!grid->isReadOnly());

    // In the order of listPages(), since the same index picks the page and its source.
    const QList<TDataSource*> sources{dm->Ds_Income_Option, dm->Ds_payout_option, dm->Ds_family_option,
                                      dm->Ds_Bank_option, dm->Ds_Debt_Option};
    QCOMPARE(grid->dataSource(), sources.at(index));
    // Grid and navigator must share one source; otherwise the buttons would act on another list
    // than the one shown.
    QCOMPARE(nav->dataSource(), sources.at(index));
    QCOMPARE(nav->hints(), (QStringList{"第一", "上一", "下一", "最后", "新建", "删除", "修改", "保存", "撤销", "刷新"}));

    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles, columnTitles);
    for (int c = 0; c < widths.size(); ++c) {
        // A title alone would not show a misspelt field name, so each column has to be bound to a
        // field as well.
        QVERIFY2(grid->dataModel()->columnField(c), "column not bound to a field");
        // For the family list, {-1, -1, 80, -1, 100}, columns 2 and 4 are measured on screen as 80
        // and 100, while for 0, 1 and 3 only the setting is checked to be -1.
        if (widths[c] >= 0) QCOMPARE(grid->columnWidth(c), widths[c]);
        else QCOMPARE(grid->columns().at(c).width, -1);
    }
}

void TstOptions::maintenancePage() {
    TestDatabase db;
    db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    // Page 5 follows the five list pages, 0 to 4.
    w.pages()->setCurrentIndex(5);
    QCOMPARE(w.pageName(), QString("Tbsheet_Data"));
    auto* group = w.pages()->currentWidget()->findChild<TBannerGroupBox*>();
    QCOMPARE(group->title(), QString("数据库处理"));
    QCOMPARE(group->geometry(), QRect(12, 12, 436, 65));

    const QList<QPair<const char*, QString>> buttons{
        {"RzBitBtn3", "备份"}, {"RzBitBtn1", "恢复"}, {"RzBitBtn5", "压缩"}, {"RzBitBtn2", "清空"}};
    // The buttons stand 77 pixels apart, from 16 to 247, in the order of the list above.
    const int xs[] = {16, 93, 170, 247};
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = w.button(buttons[i].first);
        QCOMPARE(b->text(), buttons[i].second);
        QCOMPARE(b->pos(), QPoint(xs[i], 28));
        QVERIFY(!b->icon().isNull());
    }

    // Tab order: 备份, 压缩, 恢复, 清空.
    w.button("RzBitBtn3")->setFocus();
    // The list starts with the focused button and three Tabs add the other three. The focus is
    // asked for anew at each step because each key press moves it. The result differs from the
    // order on screen, where 恢复 stands before 压缩.
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"RzBitBtn3", "RzBitBtn5", "RzBitBtn1", "RzBitBtn2"}));
}

void TstOptions::treeClickShowsPage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("page");
    QTest::newRow("收入项目") << "收入项目" << "Tbsheet_Income";
    QTest::newRow("支出项目") << "支出项目" << "Tbsheet_Payout";
    QTest::newRow("家庭成员") << "家庭成员" << "Tbsheet_Family";
    QTest::newRow("银行存折") << "银行存折" << "Tbsheet_bank";
    QTest::newRow("债权债务") << "债权债务" << "Tbsheet_debt";
    QTest::newRow("数据库") << "数据库" << "Tbsheet_Data";
    QTest::newRow("定期收支") << "定期收支" << "Tbsheet_Schedules";
    QTest::newRow("预算") << "预算" << "Tbsheet_Budgets";
    // 收支 leads to the page that the window starts with, so this row needs the detour over another
    // page in the test.
    QTest::newRow("收支") << "收支" << "Tbsheet_Other";
}

void TstOptions::treeClickShowsPage() {
    QFETCH(QString, text);
    QFETCH(QString, page);
    TestDatabase db;
    db.openDataModule();
    Window w;
    // Start from another page, so the information page is a real switch too.
    w.clickNode("家庭成员");
    // The starting page is the family page itself in that row, so the test moves on to 数据库 first
    // and the click on 家庭成员 is a real switch as well.
    if (text == "家庭成员") w.clickNode("数据库");
    w.clickNode(text);
    QCOMPARE(w.pageName(), page);
}

void TstOptions::onlyAClickSwitchesPage() {
    TestDatabase db;
    db.openDataModule();
    Window w;
    w.clickNode("家庭成员");
    QCOMPARE(w.pageName(), QString("Tbsheet_Family"));

    w.tree()->setFocus();
    // Moving by key changes the selected node but not the page: the tree is then on 银行存折 while the
    // family page stays.
    QTest::keyClick(w.tree(), Qt::Key_Down);
    QCOMPARE(w.tree()->currentItem()->text(0), QString("银行存折"));
    QCOMPARE(w.pageName(), QString("Tbsheet_Family"));

    // The next click shows the page of the node it selects.
    w.clickNode("数据库");
    QCOMPARE(w.pageName(), QString("Tbsheet_Data"));

    // With no node selected the handler has nothing to show.
    w.tree()->setCurrentItem(nullptr);
    w.tree()->clearSelection();
    // The handler is called directly, because a click on a node would select it and so undo the
    // empty selection.
    w.fm.Tree_InfoClick();
    QCOMPARE(w.pageName(), QString("Tbsheet_Data"));
}

void TstOptions::ledgerNodeExpandsByDoubleClickAndKeyboard() {
    TestDatabase db;
    db.openDataModule();
    Window w;
    QTreeWidgetItem* ledger = w.node("收支");
    // The first click of the pair shows the node's page and the double click opens it, so both
    // effects are checked below.
    w.doubleClickNode("收支");
    QVERIFY(ledger->isExpanded());
    QCOMPARE(w.pageName(), QString("Tbsheet_Other"));

    w.tree()->setFocus();
    // The arrow keys act on the current item: Left closes an open node and Right opens it again.
    w.tree()->setCurrentItem(ledger);
    QTest::keyClick(w.tree(), Qt::Key_Left);
    QVERIFY(!ledger->isExpanded());
    QTest::keyClick(w.tree(), Qt::Key_Right);
    QVERIFY(ledger->isExpanded());
}

void TstOptions::addRecord_data() {
    QTest::addColumn<int>("index");
    // One row per list page, named after its table; editRecord uses the same rows.
    for (int i = 0; i < listPages().size(); ++i) QTest::newRow(listPages()[i].table) << i;
}

void TstOptions::addRecord() {
    QFETCH(int, index);
    const ListPage& page = listPages().at(index);
    TestDatabase db;
    fillLists(db);
    db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    w.clickNode(page.treeText);
    QCOMPARE(w.pageName(), QString(page.sheet));

    w.clickNavigator(page, TDBNavigator::nbInsert);
    TDBGrid* grid = w.grid(page.grid);
    // The new row is in the grid before it is posted, while the database still has one record.
    QCOMPARE(grid->model()->rowCount(), 2);
    // The navigator inserts before the current record and not at the end, so the row is read from
    // the grid instead of being assumed.
    const int row = grid->currentIndex().row();
    // Empty texts are skipped. The debt list leaves column 1 out this way, because that column has
    // a pick list and typeCell needs a line edit.
    for (int c = 0; c < page.newRow.size(); ++c)
        if (!page.newRow[c].isEmpty()) w.typeCell(page, row, c, page.newRow[c]);
    w.clickNavigator(page, TDBNavigator::nbPost);

    QCOMPARE(dialogs.count(), 0);
    QCOMPARE(rowCount(db, page.table), 2);
    // Table and field names are put into the text, and the value itself is bound.
    const QString sql = QStringLiteral("select count(*) from %1 where %2 = ?")
                            .arg(QLatin1String(page.table), QLatin1String(page.nameField));
    QCOMPARE(db.scalar(sql, {page.newRow.first()}).toInt(), 1);
    // Indexes 0 and 1 are the income and payout items, the two lists with a 显示 column. The test
    // leaves that column alone, so True is its default.
    if (index < 2)  // a new item is shown unless the user says otherwise
        QCOMPARE(grid->cellText(row, 1), QString("True"));
}

void TstOptions::editRecord_data() { addRecord_data(); }

void TstOptions::editRecord() {
    QFETCH(int, index);
    const ListPage& page = listPages().at(index);
    TestDatabase db;
    fillLists(db);
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    w.clickNode(page.treeText);

    // Enter ends the cell's editor but does not post: the data set stays in dsEdit until the
    // navigator's button is pressed.
    w.typeCell(page, 0, 0, "改名");
    TDataSet* ds = w.grid(page.grid)->dataSource()->DataSet();
    QCOMPARE(ds->State(), TDataSetState::dsEdit);
    w.clickNavigator(page, TDBNavigator::nbPost);

    QCOMPARE(dialogs.count(), 0);
    QCOMPARE(ds->State(), TDataSetState::dsBrowse);
    // %2 comes first in the text, but arg() fills by number: the table goes in for %1 and the
    // field for %2.
    const QString sql = QStringLiteral("select %2 from %1").arg(QLatin1String(page.table), QLatin1String(page.nameField));
    // No condition is needed, since fillLists left one record in the table. For the debt list the
    // changed field is the date rq, which takes 改名 as plain text.
    QCOMPARE(db.scalar(sql).toString(), QString("改名"));
    QCOMPARE(rowCount(db, page.table), 1);
    Q_UNUSED(dm);
}

void TstOptions::deleteRecord_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<int>("remaining");
    for (int i = 0; i < listPages().size(); ++i) {
        // Ok leaves 0 of the one record and Cancel leaves it in place.
        QTest::addRow("%s OK", listPages()[i].table) << i << Dialogs::Answer::Ok << 0;
        QTest::addRow("%s Cancel", listPages()[i].table) << i << Dialogs::Answer::Cancel << 1;
    }
}

void TstOptions::deleteRecord() {
    QFETCH(int, index);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(int, remaining);
    const ListPage& page = listPages().at(index);
    TestDatabase db;
    fillLists(db);
    db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    w.clickNode(page.treeText);

    // Queued before the click, as the navigator asks while the click is still being handled.
    dialogs.answerNext(answer);
    w.clickNavigator(page, TDBNavigator::nbDelete);
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().text, QString("Delete selected record?"));
    QCOMPARE(dialogs.last().buttons, Dialogs::Buttons::OkCancel);
    // The database and the grid are checked separately, so neither can hide a record that the
    // other still has.
    QCOMPARE(rowCount(db, page.table), remaining);
    QCOMPARE(w.grid(page.grid)->model()->rowCount(), remaining);
}

void TstOptions::navigatorMovesAndInsertsBeforeCurrent() {
    TestDatabase db;
    for (const char* name : {"甲", "乙", "丙"}) db.addFamily(name);
    TdataFm* dm = db.openDataModule();
    Window w;
    const ListPage& page = listPages().at(2);
    w.clickNode(page.treeText);
    TDBGrid* grid = w.grid(page.grid);

    // The rows are 甲 0, 乙 1 and 丙 2. Last goes to row 2 and Prior to row 1, which is 乙.
    w.clickNavigator(page, TDBNavigator::nbLast);
    QCOMPARE(grid->currentIndex().row(), 2);
    w.clickNavigator(page, TDBNavigator::nbPrior);
    QCOMPARE(dm->Tbl_family_option->FieldByName("xm")->AsString(), QString("乙"));
    w.clickNavigator(page, TDBNavigator::nbInsert);
    // The new record takes row 1, and 乙, which stood there, moves down to row 2.
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->cellText(2, 0), QString("乙"));
    // Cancel drops the inserted row, so First and Next walk over the original three again.
    w.clickNavigator(page, TDBNavigator::nbCancel);
    w.clickNavigator(page, TDBNavigator::nbFirst);
    QCOMPARE(grid->currentIndex().row(), 0);
    w.clickNavigator(page, TDBNavigator::nbNext);
    QCOMPARE(grid->currentIndex().row(), 1);

    // Refresh shows what another writer put in the table.
    db.addFamily("丁");
    // The fourth record went into the database directly, so the grid has three rows until the
    // refresh.
    w.clickNavigator(page, TDBNavigator::nbRefresh);
    QCOMPARE(grid->model()->rowCount(), 4);
}

void TstOptions::refusedPostKeepsInput_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("message");
    // An empty list means that nothing is typed: the record is inserted and posted as it is,
    // without its name.
    QTest::newRow("income item without name") << 0 << QStringList{} << "NOT NULL constraint failed";
    QTest::newRow("payout item too long") << 1 << QStringList{QString(51, QChar(u'长'))} << "CHECK constraint failed";
    // The name has eleven characters, and the second column is filled as well to show that it
    // survives the refusal too.
    QTest::newRow("family name too long") << 2 << QStringList{"一二三四五六七八九十一", "父亲"}
                                          << "CHECK constraint failed";
    QTest::newRow("bank account without number") << 3 << QStringList{"农业银行", "张三"}
                                                  << "NOT NULL constraint failed";
    // Columns 1 to 4 are left out, so the note of 101 characters lands in column 5.
    QTest::newRow("debt note too long") << 4 << QStringList{"2024-02-03", "", "", "", "", QString(101, 'x')}
                                        << "CHECK constraint failed";
}

void TstOptions::refusedPostKeepsInput() {
    QFETCH(int, index);
    QFETCH(QStringList, row);
    QFETCH(QString, message);
    const ListPage& page = listPages().at(index);
    TestDatabase db;
    fillLists(db);
    db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    w.clickNode(page.treeText);
    TDBGrid* grid = w.grid(page.grid);
    TDataSet* ds = grid->dataSource()->DataSet();

    w.clickNavigator(page, TDBNavigator::nbInsert);
    // The row is remembered now, because the refused post must leave the selection where it is.
    const int current = grid->currentIndex().row();
    for (int c = 0; c < row.size(); ++c)
        if (!row[c].isEmpty()) w.typeCell(page, current, c, row[c]);
    w.clickNavigator(page, TDBNavigator::nbPost);

    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
    QVERIFY2(dialogs.last().text.contains(message), qPrintable(dialogs.last().text));
    // The record is still being inserted, so the user can correct it and post again. The loop
    // below checks that each typed text is still in its cell, and the count after it that nothing
    // reached the table.
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    QCOMPARE(grid->currentIndex().row(), current);
    for (int c = 0; c < row.size(); ++c)
        if (!row[c].isEmpty()) QCOMPARE(grid->cellText(current, c), row[c]);
    QCOMPARE(rowCount(db, page.table), 1);
    QCOMPARE(w.pageName(), QString(page.sheet));
}

void TstOptions::displayAcceptsOnlyTrueFalse() {
    TestDatabase db;
    db.addIncomeItem("工资", true);
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    const ListPage& page = listPages().at(0);
    w.clickNode(page.treeText);
    TDBGrid* grid = w.grid(page.grid);
    QCOMPARE(grid->cellText(0, 1), QString("True"));

    // A text that is no boolean (pasted, say) is refused and stays for the user to fix.
    QVERIFY(!grid->model()->setData(grid->model()->index(0, 1), "是"));
    QCOMPARE(dialogs.count(), 1);
    QVERIFY2(dialogs.last().text.contains("“是”不是有效的是非值"), qPrintable(dialogs.last().text));
    QCOMPARE(grid->cellText(0, 1), QString("是"));
    // The refused text stays in the cell and the record in edit, so a valid value can simply be
    // entered over it.
    QCOMPARE(dm->Tbl_Income_Option->State(), TDataSetState::dsEdit);

    QVERIFY(grid->model()->setData(grid->model()->index(0, 1), "False"));
    w.clickNavigator(page, TDBNavigator::nbPost);
    // Still the one dialog from the refusal: neither the valid value nor the post raised another.
    QCOMPARE(dialogs.count(), 1);
    // The grid shows the field as True and False, but the table stores a number: 0 for False.
    QCOMPARE(db.scalar("select display from Income_Option").toInt(), 0);
    QCOMPARE(grid->cellText(0, 1), QString("False"));
}

void TstOptions::pickListsOfferTheirItems_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("items");
    // The position of the entry to pick: 1 is False in the first two rows, and 3 is 还出 in the debt
    // list.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("stored");
    QTest::newRow("income display") << 0 << 1 << QStringList{"True", "False"} << 1
                                    << "select display from Income_Option" << "0";
    QTest::newRow("payout display") << 1 << 1 << QStringList{"True", "False"} << 1
                                    << "select display from Payout_Option" << "0";
    QTest::newRow("debt jh") << 4 << 1 << QStringList{"借出", "还入", "借入", "还出"} << 3
                             << "select jh from Debt_Option" << "还出";
}

void TstOptions::pickListsOfferTheirItems() {
    QFETCH(int, index);
    QFETCH(int, column);
    QFETCH(QStringList, items);
    QFETCH(int, choice);
    QFETCH(QString, sql);
    QFETCH(QString, stored);
    const ListPage& page = listPages().at(index);
    TestDatabase db;
    fillLists(db);
    db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    w.clickNode(page.treeText);
    TDBGrid* grid = w.grid(page.grid);

    const QModelIndex cell = grid->model()->index(0, column);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // These columns open a combo box and not a line edit, so typeCell cannot be used on them.
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(cell));
    QVERIFY(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    // Compares the order too, which matters because the choice below goes by position.
    QCOMPARE(offered, items);

    combo->setCurrentIndex(choice);
    // QComboBox sends activated only for a choice made by the user and not for setCurrentIndex, so
    // the test sends it by hand.
    emit combo->activated(choice);
    // Picking an entry changes only the record being edited; the table gets it with this post.
    w.clickNavigator(page, TDBNavigator::nbPost);
    QCOMPARE(dialogs.count(), 0);
    QCOMPARE(db.scalar(sql).toString(), stored);
}

void TstOptions::closingPostsAndRereads_data() {
    // Four ways to close with one expected result: 取消 and Esc save an open record just as 确定 does.
    QTest::addColumn<QString>("how");
    QTest::newRow("确定") << "ok";
    QTest::newRow("取消") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TstOptions::closingPostsAndRereads() {
    QFETCH(QString, how);
    TestDatabase db;
    fillLists(db);
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;

    // A record added and posted on one page...
    const ListPage& family = listPages().at(2);
    w.clickNode(family.treeText);
    w.clickNavigator(family, TDBNavigator::nbInsert);
    w.typeCell(family, w.grid(family.grid)->currentIndex().row(), 0, "李四");
    w.clickNavigator(family, TDBNavigator::nbPost);
    // ...a changed record left being edited on another, its last text still in the cell...
    const ListPage& bank = listPages().at(3);
    w.clickNode(bank.treeText);
    // This text is committed to the record, while the next one stays in its open editor. That
    // separates what Esc drops (定期) from what is saved either way (王五).
    w.typeCell(bank, 0, 1, "王五");
    w.leaveInCell(bank, 0, 3, "定期");
    QCOMPARE(dm->Tbl_Bank_Option->State(), TDataSetState::dsEdit);
    // ...and a record written by someone else meanwhile.
    db.addIncomeItem("奖金");

    if (how == "ok") QTest::mouseClick(w.button("Btn_OK"), Qt::LeftButton);
    else if (how == "cancel") QTest::mouseClick(w.button("Btn_Cancel"), Qt::LeftButton);
    else if (how == "esc") {
        // The first Esc only leaves the cell editor; the second one closes the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Shows that the first Esc went to the editor and did not reach the window.
        QVERIFY(w.fm.isVisible());
        // The focus is asked for again, since the editor that had it has been closed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        w.fm.close();
    }

    QVERIFY(!w.fm.isVisible());
    QCOMPARE(dialogs.count(), 0);
    QCOMPARE(db.scalar("select count(*) from family_Option where xm = ?", {"李四"}).toInt(), 1);
    // The record was still in edit when the window closed, so the closing itself has to post it.
    QCOMPARE(db.scalar("select khr from Bank_Option").toString(), QString("王五"));
    if (how != "esc")  // Esc in a cell editor drops what it held, as it does anywhere
        QCOMPARE(db.scalar("select bz from Bank_Option").toString(), QString("定期"));
    QCOMPARE(dm->Tbl_Bank_Option->State(), TDataSetState::dsBrowse);
    // The data module now sees 工资 and 奖金. The second was written past it, so closing must have
    // read the list again.
    QCOMPARE(dm->Tbl_Income_Option->RecordCount(), 2);
    QCOMPARE(dialogs.count(), 0);
}

// A record the database refuses keeps the window open on its page, the error shown, while
// the other lists are re-read all the same; once mended or undone, the window closes.
void TstOptions::closingWithRefusedRecordStaysOpen_data() {
    // The two ways out of the refused record: completing it or cancelling it.
    QTest::addColumn<QString>("mend");
    QTest::newRow("name filled in") << "fill";
    QTest::newRow("undone") << "undo";
}

void TstOptions::closingWithRefusedRecordStaysOpen() {
    QFETCH(QString, mend);
    TestDatabase db;
    fillLists(db);
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    const ListPage& page = listPages().at(2);
    w.clickNode(page.treeText);
    w.clickNavigator(page, TDBNavigator::nbInsert);
    const int row = w.grid(page.grid)->currentIndex().row();
    // Only the second column is filled; the missing name is what the database will refuse.
    w.typeCell(page, row, 1, "父亲");
    w.clickNode("数据库");  // the user wanders off to another page before closing
    db.addBankAccount("建设银行", "6227-01");  // written meanwhile by another copy

    QTest::mouseClick(w.button("Btn_Cancel"), Qt::LeftButton);
    QVERIFY(w.fm.isVisible());
    // Closing was tried from the 数据库 page. The window returns to the page with the refused record,
    // and the tree's selection follows, so the error and its cause are seen together.
    QCOMPARE(w.pageName(), QString(page.sheet));
    QCOMPARE(w.tree()->currentItem(), w.node(page.treeText));
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
    QVERIFY2(dialogs.last().text.contains("NOT NULL constraint failed"), qPrintable(dialogs.last().text));
    // The record and its typed text are kept for the user to mend.
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsInsert);
    QCOMPARE(w.grid(page.grid)->cellText(row, 1), QString("父亲"));
    QCOMPARE(dm->Tbl_Bank_Option->RecordCount(), 2);  // the other lists were re-read

    if (mend == "fill") {
        w.typeCell(page, row, 0, "李四");
    } else {
        w.clickNavigator(page, TDBNavigator::nbCancel);
    }
    QTest::mouseClick(w.button("Btn_OK"), Qt::LeftButton);
    QVERIFY(!w.fm.isVisible());
    // The count still stands at 1, so the second attempt closed without another error.
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dm->Tbl_family_option->State(), TDataSetState::dsBrowse);
    // Filled in, the record joins 张三 and makes 2; undone, 张三 remains alone.
    QCOMPARE(rowCount(db, "family_Option"), mend == "fill" ? 2 : 1);
    // Every list reads without error afterwards.
    for (TTable* list : {dm->Tbl_family_option, dm->Tbl_Bank_Option}) list->Refresh();
}

void TstOptions::stateKeptBetweenShowings() {
    TestDatabase db;
    db.openDataModule();
    QWidget owner;
    owner.setGeometry(40, 60, 720, 520);  // inside the offscreen screen of 800 × 600
    owner.show();
    // QPointer turns null when its object is deleted, so the check after closing can tell a hidden
    // window from a destroyed one.
    QPointer<TSystemSetFm> fm = new TSystemSetFm(&owner);
    fm->show();
    QVERIFY(QTest::qWaitForWindowExposed(fm));
    auto* tree = fm->findChild<QTreeWidget*>("Tree_Info");
    auto* pages = fm->findChild<QStackedWidget*>("PgContrl");
    QTreeWidgetItem* ledger = tree->topLevelItem(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ledger).center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ledger).center());
    // child(1) is 支出项目. It can be clicked only because the double click above opened its parent.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ledger->child(1)).center());
    QCOMPARE(pages->currentWidget()->objectName(), QString("Tbsheet_Payout"));
    fm->OpenDialog1.FileName = "/somewhere/else.bak";

    QTest::mouseClick(fm->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
    // No event loop runs here, so a deleteLater() caused by closing would stay pending and the
    // next check would pass too early. This carries out such deletions now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fm);
    QVERIFY(!fm->isVisible());

    fm->show();
    // The same object is shown again: the page, the open node, the selection and the path of the
    // restore dialog must all be as they were left.
    QCOMPARE(pages->currentWidget()->objectName(), QString("Tbsheet_Payout"));
    QVERIFY(ledger->isExpanded());
    QCOMPARE(tree->currentItem(), ledger->child(1));
    QCOMPARE(fm->OpenDialog1.FileName, QString("/somewhere/else.bak"));
    // Centred on the window that owns it.
    QVERIFY((fm->geometry().center() - owner.geometry().center()).manhattanLength() <= 40);
}

void TstOptions::execEndsWithEnterAndEsc() {
    TestDatabase db;
    db.openDataModule();
    TSystemSetFm fm;
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // exec() does not return until the dialog ends, so the key press is queued beforehand and
        // runs inside the dialog's own loop.
        QTimer::singleShot(0, &fm, [&fm, key] {
            // The key goes to the tree, which leaves Enter and Esc to the dialog: Enter then
            // presses the default button, and Esc rejects.
            QTest::keyClick(fm.findChild<QTreeWidget*>("Tree_Info"), Qt::Key(key));
        });
        // The same window runs twice, so ending it with Enter must leave it fit to be shown again.
        const int result = fm.exec();
        QCOMPARE(result, key == Qt::Key_Return ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QVERIFY(!fm.isVisible());
    }
}

void TstOptions::enterInAListGridEditsTheCell_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// In a list's grid Enter opens the cell's editor and Enter again ends it, as in a
// spreadsheet; the window stays open. Enter elsewhere still presses 确定.
void TstOptions::enterInAListGridEditsTheCell() {
    QFETCH(int, key);
    // Qt reports the Enter of the number pad with KeypadModifier, so the event carries it as a
    // real key press would.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    const ListPage& page = listPages().at(2);
    TestDatabase db;
    fillLists(db);
    TdataFm* dm = db.openDataModule();
    ScriptedDialogs dialogs;
    Window w;
    w.clickNode(page.treeText);
    TDBGrid* grid = w.grid(page.grid);
    // Column 1 of the family list is the field cw, which both checks of the text read.
    const QModelIndex cell = grid->model()->index(0, 1);
    grid->setFocus();
    grid->setCurrentIndex(cell);

    QTest::keyClick(grid, Qt::Key(key), modifiers);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    QVERIFY2(editor, "Enter opened no cell editor");
    QVERIFY(w.fm.isVisible());
    editor->setText("父亲");
    // This Enter must end only the editor. If it reached the default button, the window would
    // close, which the visibility check below would catch.
    QTest::keyClick(editor, Qt::Key(key), modifiers);
    QTRY_VERIFY(!grid->indexWidget(cell));
    QVERIFY(w.fm.isVisible());
    // The text is in the data set but has not been posted by the test; it reaches the table
    // through the closing below.
    QCOMPARE(dm->Tbl_family_option->FieldByName("cw")->AsString(), QString("父亲"));
    QCOMPARE(dialogs.count(), 0);

    // Outside a grid the same key accepts the window, and the open record is saved on the way.
    QTest::keyClick(w.tree(), Qt::Key(key), modifiers);
    QVERIFY(!w.fm.isVisible());
    QCOMPARE(w.fm.result(), int(QDialog::Accepted));
    QCOMPARE(db.scalar("select cw from family_Option").toString(), QString("父亲"));
}

QTEST_MAIN(TstOptions)
#include "tst_options.moc"
