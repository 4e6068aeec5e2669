// The trash as the user meets it: 删除 in each editor moves the record there and says so,
// Ctrl+Z (编辑 → 撤销删除) brings the last deletion back whole, and the 回收站 window lists,
// restores and empties.
#include "app/frmmain.h"
#include "common/hostedview.h"
#include "data/bills/billimport.h"
#include "data/ledger/frmdata.h"
#include "data/engine/table.h"
#include "data/trash/trash.h"
#include "kit/dbgrid.h"
#include "kit/statusbar.h"
#include "support/ledgersession.h"
#include "support/testdatabase.h"
#include "support/typing.h"
#include "trash/frmtrash.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using Editor = LedgerSession::Editor;
// Lets the enum travel through a QVariant, which addColumn and QFETCH need for the "editor"
// column. The macro has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(LedgerSession::Editor)

namespace {

// Records of every ledger, the names with quotes and the amounts of six figures.
void fillLedgers(const TestDatabase& db) {
    // Two records go into each ledger, and the tests count on it: they find them as row ids 1 and
    // 2 and expect one left after a deletion. Adding a record here shifts those counts.
    db.addFamily(QStringLiteral("王\"小\"明"));
    db.addIncome("2026-11-30", QStringLiteral("王\"小\"明"), QStringLiteral("工资"), 123456.78, QStringLiteral("十一月"));
    db.addIncome("2026-12-01", QStringLiteral("李四"), QStringLiteral("奖金"), 20);
    db.addPayout("2026-12-02", QStringLiteral("王\"小\"明"), QStringLiteral("餐饮"), 88.5, QStringLiteral("火锅"));
    db.addPayout("2026-12-03", QStringLiteral("李四"), QStringLiteral("交通"), 6);
    db.addBank("2026-12-04", QStringLiteral("王\"小\"明"), QStringLiteral("招行-6222"), QStringLiteral("存入"), 100000);
    db.addBank("2026-12-05", QStringLiteral("李四"), QStringLiteral("工行-9558"), QStringLiteral("取出"), 500);
}

// The editor on the shown, active main window, so that its keys reach it.
struct Session : LedgerSession {
    // The base class has already opened the editor when this body runs. The steps keep their
    // order: window active, FormShowDone, then the click that opens the editor a second time;
    // clicked earlier, the home page would take its place.
    Session(TestDatabase& db, Editor editor) : LedgerSession(db, editor), db(db) {
        MainFm->show();
        if (!QTest::qWaitForWindowActive(MainFm)) qFatal("the main window does not become active");
        // The shown window opens the home page; the editor is opened again in its place.
        if (!QTest::qWaitFor([] { return MainFm->FormShowDone(); })) qFatal("the main window is not ready");
        switch (editor) {
        case Editor::Income: MainFm->Tl_Btn_IncomeClick(); break;
        case Editor::Payout: MainFm->Tl_Btn_PayoutClick(); break;
        case Editor::Bank: MainFm->Tl_Btn_bankClick(); break;
        }
        // Fails at once if the editor's panel did not land in the work area, instead of letting
        // later key presses miss their target.
        if (view()->panChild()->parentWidget() != MainFm->PanWorkArea) qFatal("the editor is not shown");
        // Forgets the dialogs of the start, so that last() in a test speaks of what the test
        // itself caused.
        dialogs.clear();
    }
    TestDatabase& db;

    // Counts by SQL in the ledger's own table, so the figure does not depend on what the grid or
    // an open data set shows.
    int stored() const {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tableName(editor())))).toInt();
    }
    // Told from the data set the view works on; whatever is neither income nor payout counts as
    // the bank.
    Editor editor() const {
        return table() == dm->Tbl_Income ? Editor::Income : table() == dm->Tbl_Payout ? Editor::Payout : Editor::Bank;
    }
    // Takes in the deletions of all ledgers, not just those of the open editor.
    int trashed() const { return Trash::count(dm->Connect_Data); }
    // 删除 on the record shown, answered 是.
    void deleteShown() {
        // The answer is queued first because click() runs the handler before it returns, and the
        // question is asked inside that call.
        dialogs.answerNext(Dialogs::Answer::Yes);
        button("Btn_Del")->click();
    }
};

// Joins the columns of a list row with '|'. An empty column still leaves its place between two
// bars, so a value in the wrong column shows up in the comparison.
QString cells(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int column = 0; column < item->columnCount(); ++column) texts << item->text(column);
    return texts.join(QLatin1Char('|'));
}

}  // namespace

class TstTrashWindow : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after each data row, failed ones included, so that no main window is
    // carried into the next one.
    void cleanup() { closeMainWindowAndViews(); }
    void deleteGoesToTheTrashAndCtrlZBringsItBack_data();
    void deleteGoesToTheTrashAndCtrlZBringsItBack();
    void ctrlZInATextInputUndoesTyping();
    void undoDeleteBringsBackAWholeImport();
    void windowListsRestoresAndEmpties();
    void windowTellsWhyARecordCannotComeBack();
};

void TstTrashWindow::deleteGoesToTheTrashAndCtrlZBringsItBack_data() {
    QTest::addColumn<Editor>("editor");
    // Date of the record with Id 1 in that ledger. It serves twice: the question must name it, and
    // after the undo it must stand in the grid's first row again.
    QTest::addColumn<QString>("listedFirst");
    QTest::newRow("income") << Editor::Income << QStringLiteral("2026-11-30");
    QTest::newRow("payout") << Editor::Payout << QStringLiteral("2026-12-02");
    QTest::newRow("bank") << Editor::Bank << QStringLiteral("2026-12-04");
}

void TstTrashWindow::deleteGoesToTheTrashAndCtrlZBringsItBack() {
    QFETCH(Editor, editor);
    QFETCH(QString, listedFirst);
    TestDatabase db;
    fillLedgers(db);
    Session s(db, editor);
    QVERIFY(s.table()->LocateRowid(1));
    s.deleteShown();
    const QString asked = s.dialogs.last().text;
    // Compares only the beginning, up to the date; the fields that follow differ from ledger to
    // ledger.
    QVERIFY2(asked.startsWith(QStringLiteral("真的删除吗?\n删除的记录移到回收站，可以从那里还原。\n\n日期：") + listedFirst),
             qPrintable(asked));
    // Of two records one is left in the table, one is in the trash, and the grid has followed
    // without a refresh from the test.
    QCOMPARE(s.stored(), 1);
    QCOMPARE(s.trashed(), 1);
    QCOMPARE(s.grid()->dataModel()->rowCount(), 1);
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("已移到回收站；编辑 → 撤销删除 (Ctrl+Z) 可以还原"));

    // The key reaches the window from the list, as a user would press it there.
    s.grid()->setFocus();
    QTest::keyClick(s.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.stored(), 2);
    QCOMPARE(s.trashed(), 0);
    QCOMPARE(s.grid()->dataModel()->rowCount(), 2);
    // The record returns to its old place at the top, not to the end of the list.
    QCOMPARE(s.grid()->dataModel()->index(0, 0).data().toString(), listedFirst);
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("已还原 1 条删除的记录"));

    // With nothing left to bring back, the key says so and changes nothing.
    QTest::keyClick(s.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("回收站是空的，没有可撤销的删除"));
    QCOMPARE(s.stored(), 2);
}

// A record is deleted first so that the window's undo would have something to restore. That the
// trash still holds 1 at the end proves the text input kept the key for itself.
void TstTrashWindow::ctrlZInATextInputUndoesTyping() {
    TestDatabase db;
    fillLedgers(db);
    Session s(db, Editor::Payout);
    QVERIFY(s.table()->LocateRowid(2));
    s.deleteShown();
    s.button("Btn_Edit")->click();
    auto* amount = qobject_cast<QLineEdit*>(s.control(QStringLiteral("Edit_Jine")));
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("7"));
    // Read back after typing, so the test needs no knowledge of the amount shown before;
    // chopped(1) then takes off just the "7".
    const QString typed = amount->text();
    QTest::keyClick(amount, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(amount->text(), typed.chopped(1));
    QCOMPARE(s.trashed(), 1);
}

void TstTrashWindow::undoDeleteBringsBackAWholeImport() {
    TestDatabase db;
    fillLedgers(db);
    Session s(db, Editor::Payout);
    // Three bill rows stored as an import, then the import undone.
    BillImporter importer(s.dm->Connect_Data);
    ImportPlan plan;
    plan.file = QStringLiteral("bill.csv");
    plan.format = BillFormat::AlipayApp;
    for (int i = 1; i <= 3; ++i) {
        PlannedRow row;
        // For i = 1 this gives 2026-12-11, order-1 and an amount of 10; the third row ends at
        // 2026-12-13, order-3 and 30.
        row.bill.date = QDate(2026, 12, 10 + i);
        row.bill.orderNo = QStringLiteral("order-%1").arg(i);
        row.decision = ImportDecision::Import;
        row.ledger = ImportLedger::Payout;
        row.amount = 10.0 * i;
        row.xiangmu = QStringLiteral("餐饮");
        plan.rows << row;
    }
    const qint64 importId = importer.store(plan, QStringLiteral("李四"));
    // The count runs 2 + 3 = 5 stored, 4 after this deletion, and 1 once the import is undone.
    s.deleteShown();  // a deletion before the undo
    QCOMPARE(importer.undo(importId).removed, 3);
    QCOMPARE(s.stored(), 1);

    // One step restores the latest deletion as a whole: the three imported rows return together,
    // giving 1 + 3 = 4.
    MainFm->N_UndoDelete->trigger();
    QCOMPARE(s.stored(), 4);
    QCOMPARE(s.trashed(), 1);  // the earlier deletion stays
    QCOMPARE(s.grid()->dataModel()->rowCount(), 4);
    QVERIFY(importer.imports().first().undoneAt.isEmpty());
    // Known as imported again: undone once more, the same three go.
    QCOMPARE(importer.undo(importId).removed, 3);
}

void TstTrashWindow::windowListsRestoresAndEmpties() {
    TestDatabase db;
    fillLedgers(db);
    Session s(db, Editor::Bank);
    QVERIFY(s.table()->LocateRowid(1));
    s.deleteShown();
    // Deletes through the data set, without the payout editor, so the trash holds records of two
    // ledgers and the list has to tell them apart.
    s.dm->Tbl_Payout->Refresh();
    QVERIFY(s.dm->Tbl_Payout->LocateRowid(1));
    s.dm->Tbl_Payout->Delete();

    TTrashFm window(s.dm->Connect_Data);
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lst_Trash"));
    QCOMPARE(list->topLevelItemCount(), 2);
    // The time depends on the clock, so it is read from the trash. The first entry is the latest
    // deletion, here the payout, which is also the top row of the list.
    const QString deletedAt = Trash::entries(s.dm->Connect_Data).first().deletedAt;
    // A payout has no card, hence the empty fourth column. The bank record below has no note, so
    // its seven sections end in a bar; section() leaves out the time.
    QCOMPARE(cells(list->topLevelItem(0)), QStringLiteral("支出|2026-12-02|王\"小\"明||餐饮|88.5|火锅|") + deletedAt);
    QCOMPARE(cells(list->topLevelItem(1)).section(QLatin1Char('|'), 0, 6),
             QStringLiteral("银行|2026-12-04|王\"小\"明|招行-6222|存入|100000|"));
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("Lbl_Summary"))->text().contains(QStringLiteral("删除满 30 天")));

    // Clears whatever the window selected by itself, so that only the bank record is restored.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    window.findChild<QPushButton*>(QStringLiteral("Btn_Restore"))->click();
    QVERIFY(window.ledgersChanged());
    // The record is back under its old Id 1, card number included.
    QCOMPARE(db.scalar("SELECT kahao FROM bank WHERE Id = 1").toString(), QStringLiteral("招行-6222"));
    QCOMPARE(list->topLevelItemCount(), 1);

    auto* empty = window.findChild<QPushButton*>(QStringLiteral("Btn_EmptyTrash"));
    // Refused first: the question must count one record, offer No as the default, and leave the
    // trash as it was.
    s.dialogs.answerNext(Dialogs::Answer::No);
    empty->click();
    QCOMPARE(s.dialogs.last().text, QStringLiteral("确认要清空回收站么?\n\n回收站中的 1 条记录将被永久删除，不能再还原。"));
    QCOMPARE(s.dialogs.last().defaultAnswer, Dialogs::Answer::No);
    QCOMPARE(s.trashed(), 1);
    s.dialogs.answerNext(Dialogs::Answer::Yes);
    empty->click();
    QCOMPARE(s.trashed(), 0);
    QCOMPARE(list->topLevelItemCount(), 0);
    // The payout is now neither in the trash nor in the ledger, so emptying did not put it back.
    QCOMPARE(db.scalar("SELECT count(*) FROM payout WHERE Id = 1").toInt(), 0);
}

void TstTrashWindow::windowTellsWhyARecordCannotComeBack() {
    TestDatabase db;
    fillLedgers(db);
    Session s(db, Editor::Income);
    QVERIFY(s.table()->LocateRowid(2));
    s.deleteShown();
    // Takes the freed Id 2 behind the editor's back. A restore keeps the old number, so the
    // deleted record now has no place to return to.
    db.exec("INSERT INTO income (Id, riqi, renyuan, xiangmu, jine) VALUES (2, '2026-12-09', '张三', '红包', 66)");
    TTrashFm window(s.dm->Connect_Data);
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lst_Trash"));
    list->topLevelItem(0)->setSelected(true);
    window.findChild<QPushButton*>(QStringLiteral("Btn_Restore"))->click();
    QCOMPARE(s.dialogs.last().caption, QStringLiteral("回收站"));
    QCOMPARE(s.dialogs.last().text, QStringLiteral("已还原 0 条记录。\n以下 1 条记录不能还原，仍留在回收站中：\n"
                                                   "收入 2026-12-01 李四 奖金 20：账本中已有另一条记录使用它的编号 2"));
    // A restore that brought nothing back must not report a change; the record stays listed, and
    // the new one under Id 2 is not overwritten.
    QVERIFY(!window.ledgersChanged());
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(db.scalar("SELECT xiangmu FROM income WHERE Id = 2").toString(), QStringLiteral("红包"));
}

QTEST_MAIN(TstTrashWindow)
#include "tst_trashwindow.moc"
