// The suggestions while a record is typed, in all three editors, driven by keys: the notes
// used before with the item, filtered as one types and taken with Down and Enter; a note of
// one single item filling that item; the person and item boxes completing from their lists;
// and Enter and Esc keeping their meaning where no suggestion is taken.
#include "editors/editorcore.h"
#include "kit/suggestionpopup.h"
#include "support/keyboardsession.h"
#include "support/testdatabase.h"
#include "support/typing.h"

#include <QTest>

using Editor = LedgerSession::Editor;
Q_DECLARE_METATYPE(LedgerSession::Editor)

namespace {

// The item whose notes the fixture fills, and another.
QString mainItem(Editor editor) {
    switch (editor) {
    case Editor::Income: return QStringLiteral("工资");
    case Editor::Payout: return QStringLiteral("餐饮");
    case Editor::Bank: return QStringLiteral("存入");
    }
    return {};
}

QString otherItem(Editor editor) {
    switch (editor) {
    case Editor::Income: return QStringLiteral("奖金");
    case Editor::Payout: return QStringLiteral("交通");
    case Editor::Bank: return QStringLiteral("取出");
    }
    return {};
}

// A small ledger: under the main item 午饭 three times, 外卖午饭 twice, 早饭 once; under the
// other item 午饭 and 房租. The people and the items of the lists, with names alike.
void fillFixture(TestDatabase& db, Editor editor) {
    for (const char* name : {"张三", "张三丰", "李四"}) db.addFamily(QString::fromUtf8(name));
    for (const char* item : {"餐饮", "交通", "餐具"}) db.addPayoutItem(QString::fromUtf8(item));
    for (const char* item : {"工资", "奖金"}) db.addIncomeItem(QString::fromUtf8(item));
    const auto add = [&](const QString& item, const char* note, int times) {
        for (int i = 0; i < times; ++i)
            db.exec(QStringLiteral("INSERT INTO %1 (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2026-12-01', '张三', ?, 10, ?)")
                        .arg(QLatin1String(LedgerSession::tableName(editor))),
                    {item, QString::fromUtf8(note)});
    };
    add(mainItem(editor), "外卖午饭", 2);
    add(mainItem(editor), "午饭", 3);
    add(mainItem(editor), "早饭", 1);
    add(otherItem(editor), "午饭", 1);
    add(otherItem(editor), "房租", 1);
}

constexpr int kFixtureRecords = 8;

void addEditors() {
    QTest::addColumn<Editor>("editor");
    QTest::newRow("income") << Editor::Income;
    QTest::newRow("payout") << Editor::Payout;
    QTest::newRow("bank") << Editor::Bank;
}

struct Session : KeyboardSession {
    using KeyboardSession::KeyboardSession;

    TSuggestionPopup* popup(const char* input) const {
        auto* popup = control(QString::fromLatin1(input))->findChild<TSuggestionPopup*>();
        if (!popup) qFatal("%s offers no suggestions", input);
        return popup;
    }
    // 新建 (unless a record was started already) with date, person and amount typed, the
    // item as given, the focus then on the note.
    void startRecord(const QString& item) {
        if (state() == TNowDataStatus{ndsNormal}) button("Btn_New")->click();
        replaceText(control(QStringLiteral("CmbBx_Riqi")), QStringLiteral("2026-12-14"));
        replaceText(control(QStringLiteral("CmbBx_Renyuan")), QStringLiteral("李四"));
        if (editor == Editor::Bank) replaceText(control(QStringLiteral("CmbBx_Kahao")), QStringLiteral("工行-6222"));
        replaceText(control(QStringLiteral("CmbBx_Xiangmu")), item);
        replaceText(control(QStringLiteral("Edit_Jine")), QStringLiteral("35"));
        control(QStringLiteral("Memo_Beizhu"))->setFocus();
    }
    int recordCount() const {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tableName(editor)))).toInt();
    }
    QString lastNote() const {
        return db.scalar(QStringLiteral("SELECT beizhu FROM %1 ORDER BY Id DESC LIMIT 1").arg(QLatin1String(tableName(editor))))
            .toString();
    }
};

}  // namespace

class TstEntrySuggestions : public QObject {
    Q_OBJECT

private slots:
    void notesOfTheItemAsOneTypes_data() { addEditors(); }
    void notesOfTheItemAsOneTypes();
    void enterAndEscWithoutAChoice_data() { addEditors(); }
    void enterAndEscWithoutAChoice();
    void noteOfOneItemFillsIt_data();
    void noteOfOneItemFillsIt();
    void namesCompleteFromTheirLists_data();
    void namesCompleteFromTheirLists();
};

// The note offers the item's notes, most used first, narrows them as one types, and Down
// and Enter take one; the next Enter saves as before.
void TstEntrySuggestions::notesOfTheItemAsOneTypes() {
    QFETCH(Editor, editor);
    TestDatabase db;
    fillFixture(db, editor);
    Session s(db, editor);
    s.startRecord(mainItem(editor));
    TSuggestionPopup* notes = s.popup("Memo_Beizhu");
    QVERIFY(notes->isVisible());
    QCOMPARE(notes->offered(), (QStringList{"午饭", "外卖午饭", "早饭"}));
    QCOMPARE(notes->highlighted(), QString());

    s.typeHere(QStringLiteral("午"));
    QCOMPARE(notes->offered(), (QStringList{"午饭", "外卖午饭"}));
    s.press(Qt::Key_Down);
    s.press(Qt::Key_Down);
    QCOMPARE(notes->highlighted(), QStringLiteral("外卖午饭"));
    s.press(Qt::Key_Down);
    QCOMPARE(notes->highlighted(), QStringLiteral("外卖午饭"));
    s.press(Qt::Key_Up);
    s.press(Qt::Key_Up);
    QCOMPARE(notes->highlighted(), QStringLiteral("午饭"));
    s.press(Qt::Key_Return);
    QCOMPARE(s.shownText(QStringLiteral("Memo_Beizhu")), QStringLiteral("午饭"));
    QVERIFY(!notes->isVisible());
    QCOMPARE(s.state(), TNowDataStatus{ndsAppend});
    QCOMPARE(s.recordCount(), kFixtureRecords);

    s.press(Qt::Key_Return);
    QCOMPARE(s.dialogs.texts(), QStringList{});
    QCOMPARE(s.recordCount(), kFixtureRecords + 1);
    QCOMPARE(s.lastNote(), QStringLiteral("午饭"));
    // The next record starts at once, and the saved note now counts once more.
    QCOMPARE(s.focused(), QStringLiteral("CmbBx_Xiangmu"));
    s.typeHere(mainItem(editor));
    s.control(QStringLiteral("Memo_Beizhu"))->setFocus();
    QCOMPARE(s.popup("Memo_Beizhu")->offered(), (QStringList{"午饭", "外卖午饭", "早饭"}));
    QCOMPARE(db.scalar("SELECT uses FROM note_use WHERE note = '午饭' AND item = ?", {mainItem(editor)}).toInt(), 4);
}

// With no suggestion highlighted, Enter saves what was typed; Esc closes the list first and
// only then cancels the record.
void TstEntrySuggestions::enterAndEscWithoutAChoice() {
    QFETCH(Editor, editor);
    TestDatabase db;
    fillFixture(db, editor);
    Session s(db, editor);
    s.startRecord(mainItem(editor));
    s.typeHere(QStringLiteral("午"));
    QVERIFY(s.popup("Memo_Beizhu")->isVisible());
    s.press(Qt::Key_Return);
    QCOMPARE(s.recordCount(), kFixtureRecords + 1);
    QCOMPARE(s.lastNote(), QStringLiteral("午"));

    s.startRecord(mainItem(editor));
    TSuggestionPopup* notes = s.popup("Memo_Beizhu");
    QVERIFY(notes->isVisible());
    s.press(Qt::Key_Escape);
    QVERIFY(!notes->isVisible());
    QCOMPARE(s.state(), TNowDataStatus{ndsAppend});
    QCOMPARE(s.dialogs.count(), 0);
    s.dialogs.answerNext(Dialogs::Answer::Yes);
    s.press(Qt::Key_Escape);
    QCOMPARE(s.dialogs.count(), 1);
    QCOMPARE(s.state(), TNowDataStatus{ndsNormal});
    QCOMPARE(s.recordCount(), kFixtureRecords + 1);
}

// With the item box empty, the notes of every item that start with what was typed are
// offered; one that a single item has always held brings that item along.
void TstEntrySuggestions::noteOfOneItemFillsIt_data() {
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("item");
    QTest::newRow("payout, one item") << Editor::Payout << "早" << "餐饮";
    QTest::newRow("payout, two items") << Editor::Payout << "午" << "";
    QTest::newRow("income, one item") << Editor::Income << "房" << "奖金";
    QTest::newRow("bank, one item") << Editor::Bank << "外" << "存入";
    QTest::newRow("bank, two items") << Editor::Bank << "午" << "";
}

void TstEntrySuggestions::noteOfOneItemFillsIt() {
    QFETCH(Editor, editor);
    QFETCH(QString, typed);
    QFETCH(QString, item);
    TestDatabase db;
    fillFixture(db, editor);
    Session s(db, editor);
    s.startRecord(QString());
    TSuggestionPopup* notes = s.popup("Memo_Beizhu");
    QVERIFY(!notes->isVisible());
    s.typeHere(typed);
    QVERIFY(notes->isVisible());
    const QString note = notes->offered().value(0);
    QVERIFY(note.startsWith(typed));
    s.press(Qt::Key_Down);
    s.press(Qt::Key_Return);
    QCOMPARE(s.shownText(QStringLiteral("Memo_Beizhu")), note);
    QCOMPARE(s.shownText(QStringLiteral("CmbBx_Xiangmu")), item);
    QCOMPARE(s.focused(), QStringLiteral("Memo_Beizhu"));
}

// The person and item boxes offer the entries of their lists that start with, contain, or
// (by pinyin initials) spell what was typed; Down and Enter take one, and the next Enter
// moves on as before.
void TstEntrySuggestions::namesCompleteFromTheirLists_data() {
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("next");
    QTest::newRow("person, start") << Editor::Income << "CmbBx_Renyuan" << "张" << QStringList{"张三", "张三丰"} << "CmbBx_Xiangmu";
    QTest::newRow("person, inside") << Editor::Bank << "CmbBx_Renyuan" << "三" << QStringList{"张三", "张三丰"} << "CmbBx_Kahao";
    QTest::newRow("person, initials") << Editor::Payout << "CmbBx_Renyuan" << "zs" << QStringList{"张三", "张三丰"} << "CmbBx_Xiangmu";
    QTest::newRow("item, start") << Editor::Payout << "CmbBx_Xiangmu" << "餐" << QStringList{"餐饮", "餐具"} << "Edit_Jine";
    QTest::newRow("item, initials") << Editor::Payout << "CmbBx_Xiangmu" << "CY" << QStringList{"餐饮"} << "Edit_Jine";
    QTest::newRow("bank item") << Editor::Bank << "CmbBx_Xiangmu" << "qc" << QStringList{"取出"} << "Edit_Jine";
}

void TstEntrySuggestions::namesCompleteFromTheirLists() {
    QFETCH(Editor, editor);
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    QFETCH(QString, next);
    TestDatabase db;
    fillFixture(db, editor);
    Session s(db, editor);
    s.button("Btn_New")->click();
    s.control(input)->setFocus();
    s.typeHere(typed);
    TSuggestionPopup* names = s.popup(input.toLatin1().constData());
    QVERIFY(names->isVisible());
    QCOMPARE(names->offered(), offered);
    s.press(Qt::Key_Up);
    s.press(Qt::Key_Return);
    QCOMPARE(s.shownText(input), offered.last());
    QVERIFY(!names->isVisible());
    QCOMPARE(s.focused(), input);
    s.press(Qt::Key_Return);
    QCOMPARE(s.focused(), next);
}

QTEST_MAIN(TstEntrySuggestions)
#include "tst_entrysuggestions.moc"
