// What the user clicked is what changes: while a month (or an account) is listed, the record
// in the inputs, and the one 修改 and 删除 act on, is the row chosen in that list, and the
// list is read again after every save and delete. The same in all three editors.
#include "app/frmmain.h"
#include "data/ledger/frmdata.h"
#include "data/engine/table.h"
#include "editors/editorcore.h"
#include "kit/dbgrid.h"
#include "support/ledgersession.h"
#include "support/testdatabase.h"
#include "support/typing.h"

#include <QDate>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using Editor = LedgerSession::Editor;
Q_DECLARE_METATYPE(LedgerSession::Editor)

namespace {

const QString kListedCard = QStringLiteral("工行-6222");

QString listedMonth() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

// A record inside the list to be shown (this month, or the listed account) or outside it.
void addRecord(TestDatabase& db, Editor editor, const QString& date, const QString& person, double amount,
               bool listed) {
    switch (editor) {
        case Editor::Income: db.addIncome(date, person, QStringLiteral("工资"), amount); break;
        case Editor::Payout: db.addPayout(date, person, QStringLiteral("教育"), amount); break;
        case Editor::Bank:
            db.addBank(date, person, listed ? kListedCard : QStringLiteral("建行-1"), QStringLiteral("存入"), amount);
            break;
    }
}

// Id 1 lies outside the list; Ids 2 and 3 are listed, in this order.
void fillLedger(TestDatabase& db, Editor editor) {
    db.addFamily(QStringLiteral("张三"));
    db.addFamily(QStringLiteral("小明"));
    db.addFamily(QStringLiteral("李四"));
    db.addIncomeItem(QStringLiteral("工资"));
    db.addPayoutItem(QStringLiteral("教育"));
    db.addBankAccount(QStringLiteral("工行"), QStringLiteral("6222"));
    addRecord(db, editor, QStringLiteral("2011-06-19"), QStringLiteral("张三"), 1, false);
    addRecord(db, editor, listedMonth() + QStringLiteral("-04"), QStringLiteral("小明"), 1234.56, true);
    addRecord(db, editor, listedMonth() + QStringLiteral("-09"), QStringLiteral("李四"), 20, true);
}

struct Session : LedgerSession {
    Session(TestDatabase& db, Editor editor) : LedgerSession(db, editor), editor(editor), db(db) {}
    Editor editor;
    TestDatabase& db;

    void showList() const {
        qobject_cast<QRadioButton*>(control(editor == Editor::Bank ? QStringLiteral("Radio_Btn_bank")
                                                                   : QStringLiteral("Radio_Btn_Month")))
            ->click();
    }
    void choose(int row) const { grid()->setCurrentIndex(grid()->model()->index(row, 0)); }
    QStringList listedAmounts() const {
        QStringList amounts;
        const int column = editor == Editor::Bank ? 4 : 3;
        for (int row = 0; row < grid()->model()->rowCount(); ++row) amounts << grid()->cellText(row, column);
        return amounts;
    }
    QString stored() const {
        return db.scalar(QStringLiteral("select group_concat(Id || ':' || jine, ',') from (select * from %1 order by Id)")
                             .arg(QLatin1String(LedgerSession::tableName(editor))))
            .toString();
    }
    TNowDataStatus state() const { return static_cast<TLedgerEditor*>(view())->nowDataStatus(); }
};

void addEditorColumn() {
    QTest::addColumn<Editor>("editor");
}

// One row per editor and action, in a column "action".
void addEditorActionRows(std::initializer_list<const char*> actions) {
    QTest::addColumn<QString>("action");
    for (const char* action : actions) {
        QTest::addRow("income, %s", action) << Editor::Income << QString::fromLatin1(action);
        QTest::addRow("payout, %s", action) << Editor::Payout << QString::fromLatin1(action);
        QTest::addRow("bank, %s", action) << Editor::Bank << QString::fromLatin1(action);
    }
}

void addEditorRows(const char* what) {
    QTest::addRow("income, %s", what) << Editor::Income;
    QTest::addRow("payout, %s", what) << Editor::Payout;
    QTest::addRow("bank, %s", what) << Editor::Bank;
}

}  // namespace

class TstListedRecord : public QObject {
    Q_OBJECT

private slots:
    void chosenRowIsActedOn_data();
    void chosenRowIsActedOn();
    void listShowsWhatIsStored_data();
    void listShowsWhatIsStored();
    void emptyListActsOnNothing_data();
    void emptyListActsOnNothing();
    void listHoldsStillWhileEditing_data();
    void listHoldsStillWhileEditing();
    void doubleClickOnSaveSavesOnce_data();
    void doubleClickOnSaveSavesOnce();
};

void TstListedRecord::chosenRowIsActedOn_data() {
    addEditorColumn();
    addEditorActionRows({"delete", "modify"});
}

// Listing moves the inputs to the list's first row (the table's record is not listed);
// choosing another row shows that record, and 删除 or 修改 act on it alone.
void TstListedRecord::chosenRowIsActedOn() {
    QFETCH(Editor, editor);
    QFETCH(QString, action);
    TestDatabase db;
    fillLedger(db, editor);
    Session s(db, editor);
    s.showList();
    QCOMPARE(s.listedAmounts(), (QStringList{"1234.56", "20"}));
    QCOMPARE(s.shownText(QStringLiteral("Edit_Jine")), QStringLiteral("1234.56"));
    QCOMPARE(s.table()->CurrentRowid(), 2);

    s.choose(1);
    QCOMPARE(s.grid()->currentIndex().row(), 1);
    QCOMPARE(s.shownText(QStringLiteral("CmbBx_Renyuan")), QStringLiteral("李四"));
    QCOMPARE(s.shownText(QStringLiteral("Edit_Jine")), QStringLiteral("20"));

    if (action == QLatin1String("delete")) {
        s.dialogs.answerNext(Dialogs::Answer::Yes);
        s.button("Btn_Del")->click();
        QCOMPARE(s.dialogs.count(), 1);
        const QString asked = s.dialogs.last().text;
        QVERIFY2(asked.startsWith(QStringLiteral("真的删除吗?")), qPrintable(asked));
        for (const QString& fact : {listedMonth() + QStringLiteral("-09"), QStringLiteral("李四"), QStringLiteral("20")})
            QVERIFY2(asked.contains(fact), qPrintable(asked));
        QVERIFY2(!asked.contains(QStringLiteral("小明")), qPrintable(asked));
        QCOMPARE(s.stored(), QStringLiteral("1:1.0,2:1234.56"));
        QCOMPARE(s.listedAmounts(), QStringList{"1234.56"});
        QCOMPARE(s.shownText(QStringLiteral("Edit_Jine")), QStringLiteral("1234.56"));
    } else {
        s.button("Btn_Edit")->click();
        QCOMPARE(s.state(), TNowDataStatus{ndsModify});
        replaceText(s.control(QStringLiteral("Edit_Jine")), QStringLiteral("25"));
        s.button("Btn_Edit")->click();
        QCOMPARE(s.dialogs.texts(), QStringList{});
        QCOMPARE(s.stored(), QStringLiteral("1:1.0,2:1234.56,3:25.0"));
        QCOMPARE(s.listedAmounts(), (QStringList{"1234.56", "25"}));
        QCOMPARE(s.grid()->currentIndex().row(), 1);
    }
    // The whole table's list marks the same record the inputs show.
    qobject_cast<QRadioButton*>(s.control(QStringLiteral("Radio_Btn_all")))->click();
    QCOMPARE(s.grid()->cellText(s.grid()->currentIndex().row(), editor == Editor::Bank ? 4 : 3),
             s.shownText(QStringLiteral("Edit_Jine")));
}

void TstListedRecord::listShowsWhatIsStored_data() {
    addEditorColumn();
    addEditorRows("save and delete");
}

// A record saved while the list is shown appears in it at once, marked and in the inputs;
// deleted, it leaves the list, and the row after it becomes the one shown.
void TstListedRecord::listShowsWhatIsStored() {
    QFETCH(Editor, editor);
    TestDatabase db;
    fillLedger(db, editor);
    Session s(db, editor);
    s.showList();
    s.startNewRecord();
    replaceText(s.control(QStringLiteral("CmbBx_Riqi")), listedMonth() + QStringLiteral("-06"));
    if (editor == Editor::Bank) replaceText(s.control(QStringLiteral("CmbBx_Kahao")), kListedCard);
    s.button("Btn_New")->click();
    QCOMPARE(s.dialogs.texts(), QStringList{});
    QCOMPARE(s.listedAmounts().size(), 3);
    QVERIFY(s.listedAmounts().contains(QStringLiteral("100")));
    QCOMPARE(s.table()->CurrentRowid(), 4);
    QCOMPARE(s.grid()->cellText(s.grid()->currentIndex().row(), editor == Editor::Bank ? 4 : 3),
             QStringLiteral("100"));

    s.choose(0);
    s.dialogs.answerNext(Dialogs::Answer::Yes);
    s.button("Btn_Del")->click();
    QCOMPARE(s.listedAmounts().size(), 2);
    QVERIFY(!s.listedAmounts().contains(QStringLiteral("1234.56")));
    QCOMPARE(s.table()->CurrentRowid(), 3);
    QCOMPARE(s.grid()->cellText(s.grid()->currentIndex().row(), editor == Editor::Bank ? 4 : 3),
             QStringLiteral("20"));
    QCOMPARE(s.shownText(QStringLiteral("Edit_Jine")), QStringLiteral("20"));
}

void TstListedRecord::emptyListActsOnNothing_data() {
    addEditorColumn();
    addEditorRows("nothing listed");
}

// With nothing listed there is no record to change or delete; 新建 still works.
void TstListedRecord::emptyListActsOnNothing() {
    QFETCH(Editor, editor);
    TestDatabase db;
    db.addBankAccount(QStringLiteral("工行"), QStringLiteral("6222"));
    addRecord(db, editor, QStringLiteral("2011-06-19"), QStringLiteral("张三"), 1, false);
    Session s(db, editor);
    s.showList();
    QCOMPARE(s.grid()->model()->rowCount(), 0);
    QVERIFY(!s.button("Btn_Edit")->isEnabled());
    QVERIFY(!s.button("Btn_Del")->isEnabled());
    QVERIFY(s.button("Btn_New")->isEnabled());
    qobject_cast<QRadioButton*>(s.control(QStringLiteral("Radio_Btn_all")))->click();
    QVERIFY(s.button("Btn_Edit")->isEnabled());
    QVERIFY(s.button("Btn_Del")->isEnabled());
}

void TstListedRecord::listHoldsStillWhileEditing_data() {
    addEditorColumn();
    addEditorRows("modify");
}

// While a listed record is changed, choosing another row moves neither the list nor the
// record; the save changes the record being edited alone.
void TstListedRecord::listHoldsStillWhileEditing() {
    QFETCH(Editor, editor);
    TestDatabase db;
    fillLedger(db, editor);
    Session s(db, editor);
    s.showList();
    s.button("Btn_Edit")->click();
    replaceText(s.control(QStringLiteral("Edit_Jine")), QStringLiteral("7"));
    s.choose(1);
    QCOMPARE(s.grid()->currentIndex().row(), 0);
    QCOMPARE(s.table()->CurrentRowid(), 2);
    QCOMPARE(s.shownText(QStringLiteral("Edit_Jine")), QStringLiteral("7"));
    s.button("Btn_Edit")->click();
    QCOMPARE(s.dialogs.texts(), QStringList{});
    QCOMPARE(s.stored(), QStringLiteral("1:1.0,2:7.0,3:20.0"));
}

void TstListedRecord::doubleClickOnSaveSavesOnce_data() {
    addEditorColumn();
    addEditorActionRows({"new", "modify"});
}

// A double click on 保存 as the window system delivers it (press, release, press, double
// click, release): the record is saved once and the editor stays browsing, rather than the
// second press starting a new record or modifying the saved one.
void TstListedRecord::doubleClickOnSaveSavesOnce() {
    QFETCH(Editor, editor);
    QFETCH(QString, action);
    TestDatabase db;
    fillLedger(db, editor);
    Session s(db, editor);
    const bool adding = action == QLatin1String("new");
    QPushButton* save = s.button(adding ? "Btn_New" : "Btn_Edit");
    if (adding) {
        s.startNewRecord();
    } else {
        save->click();
        replaceText(s.control(QStringLiteral("Edit_Jine")), QStringLiteral("25"));
    }
    QCOMPARE(save->text(), QStringLiteral("保存"));
    QTest::mousePress(save, Qt::LeftButton);
    QTest::mouseRelease(save, Qt::LeftButton);
    QTest::mousePress(save, Qt::LeftButton);
    QTest::mouseDClick(save, Qt::LeftButton);
    QTest::mouseRelease(save, Qt::LeftButton);

    QCOMPARE(s.dialogs.texts(), QStringList{});
    QCOMPARE(s.state(), TNowDataStatus{ndsNormal});
    QVERIFY(!s.table()->Editing());
    QCOMPARE(save->text(), adding ? QStringLiteral("新建") : QStringLiteral("修改"));
    QVERIFY(!save->isDown());
    QCOMPARE(s.stored(), adding ? QStringLiteral("1:1.0,2:1234.56,3:20.0,4:100.0")
                                : QStringLiteral("1:25.0,2:1234.56,3:20.0"));
    // The button still answers a click of its own afterwards.
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(s.state(), adding ? TNowDataStatus{ndsAppend} : TNowDataStatus{ndsModify});
}

QTEST_MAIN(TstListedRecord)
#include "tst_listedrecord.moc"
