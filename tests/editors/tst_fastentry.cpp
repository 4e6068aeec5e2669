// Entry at the speed of typing, in all three editors: Enter walks the inputs from top to
// bottom and saves in the last, Ctrl+Enter saves anywhere, a new record saved so starts the
// next with its date and person, Esc cancels, the buttons' keys and the date shorthand.
#include "app/frmmain.h"
#include "data/ledger/frmdata.h"
#include "data/engine/table.h"
#include "editors/editorcore.h"
#include "kit/dateedit.h"
#include "kit/dbgrid.h"
#include "support/keyboardsession.h"
#include "support/ledgersession.h"
#include "support/testdatabase.h"
#include "support/typing.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Editor = LedgerSession::Editor;
// QFETCH and QTest::addColumn carry their values in a QVariant, which takes only types known to
// Qt's meta-type system. Both enums are declared here at global scope, ahead of the first
// addColumn that uses them, because the macro specialises a Qt template and would not compile
// inside the namespace below.
Q_DECLARE_METATYPE(LedgerSession::Editor)
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

using Session = KeyboardSession;

// Shared rows for the tests that must hold in all three editors: Qt runs such a test once per row,
// named income, payout and bank. A body that needs to differ branches on Editor::Bank, whose form
// has one input more, CmbBx_Kahao.
void addEditors() {
    QTest::addColumn<Editor>("editor");
    QTest::newRow("income") << Editor::Income;
    QTest::newRow("payout") << Editor::Payout;
    QTest::newRow("bank") << Editor::Bank;
}

// Gives the full date that a bare day number should expand to: in July 2026, 12 gives "2026-07-12"
// and 5 would give "2026-07-05", padded to two digits. The day is not checked against the month's
// length, so pass one that exists in any month, as 12 does.
QString thisMonthsDay(int day) { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-")) + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')); }

}  // namespace

// Qt pairs a slot with the one of the same name ending in _data and runs it once for each row
// found there. The editor tests build their own TestDatabase and then a Session on it, so no
// record passes from one row to the next; the two date tests use TDateEdit alone.
class TstFastEntry : public QObject {
    Q_OBJECT

private slots:
    void enterChain_data() { addEditors(); }
    void enterChain();
    void ctrlEnterSavesAnywhere_data() { addEditors(); }
    void ctrlEnterSavesAnywhere();
    void escapeCancels_data();
    void escapeCancels();
    void buttonKeys_data() { addEditors(); }
    void buttonKeys();
    void dateShorthand_data();
    void dateShorthand();
    void dateStepsByADay();
};

// 新建, then each input typed and Enter, top to bottom: 备注's Enter saves and the next
// record starts at once, date and person kept, the focus on 项目.
void TstFastEntry::enterChain() {
    QFETCH(Editor, editor);
    TestDatabase db;
    Session s(db, editor);
    // Ctrl+N is pressed from the list, so the key is shown to work from outside the inputs.
    s.grid()->setFocus();
    s.press(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(s.state(), TNowDataStatus{ndsAppend});
    s.control(QStringLiteral("CmbBx_Riqi"))->setFocus();
    QStringList walked;
    // One text per input, in the order of the form. The date is given as the shorthand 12, and the
    // bank row has a sixth text for its card input.
    const QStringList typed = editor == Editor::Bank
                                  ? QStringList{"12", "张三", "工行-6222", "存入", "35.5", "午餐"}
                                  : QStringList{"12", "张三", "餐饮", "35.5", "午餐"};
    for (const QString& text : typed) {
        // The focused input is noted before the text goes in, so walked[i] names the input that
        // received typed[i]. The Enter after the last text is the one that saves.
        walked << s.focused();
        s.typeHere(text);
        s.press(Qt::Key_Return);
    }
    const QStringList order = editor == Editor::Bank
                                  ? QStringList{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Kahao", "CmbBx_Xiangmu", "Edit_Jine", "Memo_Beizhu"}
                                  : QStringList{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Xiangmu", "Edit_Jine", "Memo_Beizhu"};
    // Checked ahead of the stored values, so a skipped input shows up here by its name and not as
    // a puzzling value in the record.
    QCOMPARE(walked, order);
    QCOMPARE(s.dialogs.texts(), QStringList{});
    const QString item = editor == Editor::Bank ? QStringLiteral("存入") : QStringLiteral("餐饮");
    // The shorthand is stored as a whole date. The text has no card number in it for the bank
    // editor either, so one pattern serves all three.
    QCOMPARE(s.stored(), thisMonthsDay(12) + "|张三|" + item + "|35.5|午餐");

    // The save went straight on to a new record: adding again, date and person carried over,
    // amount blank. The focus skips the two inputs already filled and waits at the item.
    QCOMPARE(s.state(), TNowDataStatus{ndsAppend});
    QCOMPARE(s.shownText(QStringLiteral("CmbBx_Riqi")), thisMonthsDay(12));
    QCOMPARE(s.shownText(QStringLiteral("CmbBx_Renyuan")), QStringLiteral("张三"));
    QCOMPARE(s.shownText(QStringLiteral("Edit_Jine")), QString());
    QCOMPARE(s.focused(), QStringLiteral("CmbBx_Xiangmu"));

    // The second record needs only what differs; Shift+Enter breaks the note's line.
    s.typeHere(item);
    s.press(Qt::Key_Return);
    // The bank's card input lies above the item, where the focus started, so Enter does not come
    // past it and the test goes back for it. The amount is then focused directly, since Enter in
    // the card input would lead to the item again.
    if (editor == Editor::Bank) {
        s.control(QStringLiteral("CmbBx_Kahao"))->setFocus();
        s.typeHere(QStringLiteral("工行-6222"));
        s.control(QStringLiteral("Edit_Jine"))->setFocus();
    }
    s.typeHere(QStringLiteral("8"));
    s.press(Qt::Key_Return);
    s.typeHere(QStringLiteral("一"));
    s.press(Qt::Key_Return, Qt::ShiftModifier);
    s.typeHere(QStringLiteral("二"));
    s.press(Qt::Key_Return);
    QCOMPARE(s.dialogs.texts(), QStringList{});
    // Records are joined with a semicolon. The amount typed as 8 reads 8.0, and the line break
    // from Shift+Enter is part of the note, while the plain Enter after it saved.
    QCOMPARE(s.stored(), thisMonthsDay(12) + "|张三|" + item + "|35.5|午餐;" + thisMonthsDay(12) + "|张三|" + item +
                             "|8.0|一\n二");
    QCOMPARE(s.table()->RecordCount(), 2);
}

// Ctrl+Enter saves from any input, with 保存's checks: incomplete, it says so and stays.
void TstFastEntry::ctrlEnterSavesAnywhere() {
    QFETCH(Editor, editor);
    TestDatabase db;
    Session s(db, editor);
    s.startNewRecord();
    // With the amount emptied, that one input is what the record lacks: typing 100 below is enough
    // to make it save.
    replaceText(s.control(QStringLiteral("Edit_Jine")), QString());
    s.control(QStringLiteral("CmbBx_Renyuan"))->setFocus();
    s.press(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(s.dialogs.texts(), QStringList{QStringLiteral("数据信息不全")});
    QCOMPARE(s.state(), TNowDataStatus{ndsAppend});
    QCOMPARE(s.stored(), QString());

    s.control(QStringLiteral("Edit_Jine"))->setFocus();
    s.typeHere(QStringLiteral("100"));
    // The keypad's Enter has its own key code, Key_Enter, apart from the Key_Return pressed above.
    // Both must save.
    s.press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    // The count runs on from before: the one dialog is still the earlier refusal, so this save
    // said nothing.
    QCOMPARE(s.dialogs.count(), 1);
    // The blank record that the save has just started is not counted here, though the state is
    // already adding again.
    QCOMPARE(s.table()->RecordCount(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select jine from %1").arg(QLatin1String(LedgerSession::tableName(editor)))).toDouble(), 100.0);
    // Changed and saved with Ctrl+S, the record is stored and no next one starts.
    QCOMPARE(s.state(), TNowDataStatus{ndsAppend});
    // Nothing has been typed into the record the save started, so Esc drops it without a question
    // and the dialog count stays at 1.
    s.press(Qt::Key_Escape);
    QCOMPARE(s.dialogs.count(), 1);
    s.grid()->setFocus();
    s.press(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(s.state(), TNowDataStatus{ndsModify});
    s.control(QStringLiteral("Edit_Jine"))->setFocus();
    replaceText(s.control(QStringLiteral("Edit_Jine")), QStringLiteral("120"));
    s.press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(s.state(), TNowDataStatus{ndsNormal});
    QCOMPARE(db.scalar(QStringLiteral("select jine from %1").arg(QLatin1String(LedgerSession::tableName(editor)))).toDouble(), 120.0);
}

// Esc is 撤销: at once when nothing was typed, after a question when something was.
void TstFastEntry::escapeCancels_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("type");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<bool>("cancelled");
    // No is queued even where no question is expected. If one came up after all, No would keep the
    // record open and the row would fail.
    QTest::newRow("new, nothing typed") << "Btn_New" << false << Dialogs::Answer::No << true;
    QTest::newRow("new, typed, yes") << "Btn_New" << true << Dialogs::Answer::Yes << true;
    QTest::newRow("new, typed, no") << "Btn_New" << true << Dialogs::Answer::No << false;
    QTest::newRow("modify, nothing changed") << "Btn_Edit" << false << Dialogs::Answer::No << true;
    QTest::newRow("modify, changed, yes") << "Btn_Edit" << true << Dialogs::Answer::Yes << true;
}

void TstFastEntry::escapeCancels() {
    QFETCH(QString, start);
    QFETCH(bool, type);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(bool, cancelled);
    TestDatabase db;
    db.addIncome(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    Session s(db, Editor::Income);
    s.button(start.toLatin1().constData())->click();
    s.control(QStringLiteral("Edit_Jine"))->setFocus();
    if (type) s.typeHere(QStringLiteral("5"));
    // The answer is queued before the key, because the question is asked while the key press is
    // being handled.
    s.dialogs.answerNext(answer);
    s.press(Qt::Key_Escape);
    QCOMPARE(s.dialogs.count(), type ? 1 : 0);
    // The default answer is the one that keeps what was typed.
    if (type) QCOMPARE(s.dialogs.last().defaultAnswer, Dialogs::Answer::No);
    QCOMPARE(s.state() == TNowDataStatus{ndsNormal}, cancelled);
    if (cancelled) {
        QCOMPARE(s.table()->RecordCount(), 1);
        QCOMPARE(s.shownText(QStringLiteral("Edit_Jine")), QStringLiteral("10"));
    }
    // Holds for all rows, the uncancelled one too: its new record is still pending, and stored it
    // would have added a second amount to this joined text.
    QCOMPARE(db.scalar(QStringLiteral("select group_concat(jine) from income")).toString(), QStringLiteral("10.0"));
}

// Ctrl+N, Ctrl+E, Delete in the list and F5 do what their buttons do, and the buttons'
// tooltips name them.
void TstFastEntry::buttonKeys() {
    QFETCH(Editor, editor);
    TestDatabase db;
    // All three tables get a record, so whichever editor the row opens has exactly one to list,
    // change and delete.
    db.addIncome(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("工资"), 10);
    db.addPayout(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("餐饮"), 10);
    db.addBank(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("工行-6222"), QStringLiteral("存入"), 10);
    Session s(db, editor);
    QVERIFY(s.button("Btn_New")->toolTip().contains(QStringLiteral("Ctrl+N")));
    QVERIFY(s.button("Btn_Edit")->toolTip().contains(QStringLiteral("Ctrl+E")));
    QVERIFY(s.button("Btn_Del")->toolTip().contains(QStringLiteral("Delete")));
    QVERIFY(s.grid()->toolTip().contains(QStringLiteral("F5")));

    // Another copy adds a record: F5 lists it.
    TestDatabase::execOn(db.path(), QStringLiteral("INSERT INTO %1 (riqi, renyuan, jine) VALUES ('2026-05-02', '李四', 20)")
                                        .arg(QLatin1String(LedgerSession::tableName(editor))));
    s.grid()->setFocus();
    s.press(Qt::Key_F5);
    // The second record went into the file behind the open table's back, so the list can reach two
    // rows only by reading the table again.
    QCOMPARE(s.grid()->model()->rowCount(), 2);

    s.grid()->setFocus();
    s.dialogs.answerNext(Dialogs::Answer::Yes);
    s.press(Qt::Key_Delete);
    QCOMPARE(s.dialogs.count(), 1);
    QVERIFY(s.dialogs.last().text.startsWith(QStringLiteral("真的删除吗?")));
    QCOMPARE(s.table()->RecordCount(), 1);

    s.press(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(s.state(), TNowDataStatus{ndsModify});
    // While modifying, the two buttons have other jobs, 保存 and 撤销, and their tooltips must name
    // the keys of those jobs.
    QVERIFY(s.button("Btn_Edit")->toolTip().contains(QStringLiteral("Ctrl+S")));
    QVERIFY(s.button("Btn_Del")->toolTip().contains(QStringLiteral("Esc")));
    // A key whose button is not offered does nothing: no new record while modifying.
    s.press(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(s.state(), TNowDataStatus{ndsModify});
    s.press(Qt::Key_Escape);
    QCOMPARE(s.state(), TNowDataStatus{ndsNormal});
}

// The date shorthand against fixed todays: month ends, leap days, a year's turn.
void TstFastEntry::dateShorthand_data() {
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("date");
    QTest::newRow("day of this month") << "2024-02-10" << "12" << "2024-02-12";
    QTest::newRow("one digit, blanks") << "2024-02-10" << " 7 " << "2024-02-07";
    QTest::newRow("leap day") << "2024-02-10" << "29" << "2024-02-29";
    // Text that makes no real date comes back unchanged, not rounded or cleared: February 2025 has
    // 28 days, so 29 stays 29, while the same text in February 2024 becomes 2024-02-29.
    QTest::newRow("no 29th this February") << "2025-02-10" << "29" << "29";
    QTest::newRow("no 31st in April") << "2026-04-03" << "31" << "31";
    QTest::newRow("month-day") << "2026-07-01" << "3-5" << "2026-03-05";
    QTest::newRow("month.day") << "2026-07-01" << "3.5" << "2026-03-05";
    QTest::newRow("month/day") << "2026-07-01" << "12/31" << "2026-12-31";
    QTest::newRow("leap day by month") << "2028-07-01" << "2-29" << "2028-02-29";
    QTest::newRow("no such day") << "2026-07-01" << "4-31" << "4-31";
    QTest::newRow("today") << "2026-07-01" << "今天" << "2026-07-01";
    QTest::newRow("yesterday over a leap day") << "2024-03-01" << "昨天" << "2024-02-29";
    QTest::newRow("yesterday over the year") << "2026-01-01" << "昨天" << "2025-12-31";
    QTest::newRow("a whole date") << "2026-07-01" << "2023-07-08" << "2023-07-08";
    QTest::newRow("no date") << "2026-07-01" << "abc" << "abc";
    QTest::newRow("blank") << "2026-07-01" << "" << "";
}

void TstFastEntry::dateShorthand() {
    QFETCH(QString, today);
    QFETCH(QString, typed);
    QFETCH(QString, date);
    // Today is handed in as an argument, so month ends and leap days can be tested whatever the
    // clock says.
    QCOMPARE(TDateEdit::expandShorthand(typed, QDate::fromString(today, Qt::ISODate)), date);
}

// "+" and "-" step a whole date by a day; in a shorthand or a blank box they are typed.
void TstFastEntry::dateStepsByADay() {
    TDateEdit edit;
    edit.setText(QStringLiteral("2024-02-28"));
    // Two steps from 2024-02-28 go over the leap day into March, and one step back lands on the
    // 29th again.
    QTest::keyClick(edit.lineEdit(), '+');
    QCOMPARE(edit.text(), QStringLiteral("2024-02-29"));
    QTest::keyClick(edit.lineEdit(), '+');
    QCOMPARE(edit.text(), QStringLiteral("2024-03-01"));
    QTest::keyClick(edit.lineEdit(), '-');
    QCOMPARE(edit.text(), QStringLiteral("2024-02-29"));
    edit.setText(QString());
    QTest::keyClick(edit.lineEdit(), '-');
    QCOMPARE(edit.text(), QStringLiteral("-"));
    edit.setText(QStringLiteral("3"));
    // The cursor is put behind the 3 with nothing selected, so the next two keys add to the text
    // and make 3-5.
    edit.lineEdit()->end(false);
    QTest::keyClick(edit.lineEdit(), '-');
    QTest::keyClick(edit.lineEdit(), '5');
    QCOMPARE(edit.text(), QStringLiteral("3-5"));
    // date() reads the shorthand as 5 March of the current year while text() still gives it as
    // typed.
    QCOMPARE(edit.date(), QDate(QDate::currentDate().year(), 3, 5));
}

QTEST_MAIN(TstFastEntry)
#include "tst_fastentry.moc"
