// Odd and hostile input in every editor field and option list: each text is either refused
// with a message that says why (the input kept, the record still pending, the file unchanged)
// or stored exactly as typed and shown back the same; no other record changes either way.
// Column sizes count characters as the schema's length() does, so a character outside the
// basic plane counts once.
#include <QtTest>

#include <QApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>

#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "editors/editorcore.h"
#include "kit/dbgrid.h"
#include "kit/dbnavigator.h"
#include "options/frmSystemSet.h"
#include "support/crashharness.h"
#include "support/ledgersession.h"
#include "support/testdatabase.h"
#include "support/typing.h"

namespace {

// Runs table-driven checks against the real forms: a row gives the target, the field, the text,
// whether it is accepted, and either the value to find afterwards or a piece of the message.
// editorInput passes its rows to checkEditor and listInput passes its rows to checkList. Both
// build a fresh database per row, enter the text, press the button that saves, then compare the
// dialogs, the widgets and the file. Digests and the highest rowid must be taken before the save,
// since they are what the file is measured against afterwards.
const QString kIncomplete = QStringLiteral("数据信息不全");
// SQLite's own wording: a row that expects it shows the overlong text got as far as the database
// and was refused by the schema there.
const QString kTooLong = QStringLiteral("CHECK constraint failed");
const QString kNoNumber = QStringLiteral("不是有效的数字");
const QString kOutOfRange = QStringLiteral("超出范围");
const QString kNoDate = QStringLiteral("不是有效的日期");
// SQLite raises this for NULL but not for an empty string, so an emptied name cell has to reach
// the table as NULL for the row to pass.
const QString kEmptyName = QStringLiteral("NOT NULL constraint failed");

const QString kEmoji = QStringLiteral("\U0001F600");   // outside the basic plane: two UTF-16 units
const QString kExtB = QStringLiteral("\U00020000");    // CJK extension B, likewise
const QString kSql = QStringLiteral("'; DROP TABLE income; --");
// Eleven characters, so left(10) drops the closing double quote and leaves an unbalanced one to
// store.
const QString kQuotes = QStringLiteral("O'Neil \"老王\"");
const QString kWildcards = QStringLiteral("100%_折扣");
const QString kControl = QStringLiteral("a\tb\u0001c\u001Fd");
const QString kRightToLeft = QStringLiteral("مرحبا עולם");

// The table and column an editor's input writes.
struct Input {
    const char* control;
    const char* field;
};
const QList<Input> kTextInputs{{"CmbBx_Renyuan", "renyuan"}, {"CmbBx_Xiangmu", "xiangmu"}, {"Memo_Beizhu", "beizhu"}};

// Counts pieces, not UTF-16 units: repeat(kEmoji, 10) is 20 QChars long but 10 characters to
// SQLite's length().
QString repeat(const QString& piece, int times) { return piece.repeated(times); }

// One option list: its tree node, grid, navigator and table, and what a new record needs
// besides the cell under test.
struct ListPage {
    QString treeText;
    const char* grid;
    const char* navigator;
    QString table;
    // checkList skips the entry for the field under test: a row for zh in Bank_Option fills yhmc
    // with 建设银行 and leaves zh to the row's own text.
    QList<QPair<QString, QString>> required;
};

// Built once, on first use. The keys are matched with their case, so they must be spelt as in
// listInput_data.
const QHash<QString, ListPage>& listPages() {
    static const QHash<QString, ListPage> pages{
        {"Income_Option", {"收入项目", "RzDBGrid1", "RzDBNavigator1", "Income_Option", {{"xiangmu", "利息"}}}},
        {"Payout_Option", {"支出项目", "RzDBGrid2", "RzDBNavigator2", "Payout_Option", {{"xiangmu", "交通"}}}},
        {"family_Option", {"家庭成员", "RzDBGrid3", "RzDBNavigator3", "family_Option", {{"xm", "李四"}}}},
        {"Bank_Option",
         {"银行存折", "RzDBGrid6", "RzDBNavigator6", "Bank_Option", {{"yhmc", "建设银行"}, {"zh", "6227-01"}}}},
        {"Debt_Option", {"债权债务", "RzDBGrid4", "RzDBNavigator4", "Debt_Option", {{"rq", "2024-06-01"}}}},
    };
    return pages;
}

// Every row of every table but the given new one, as one digest.
QByteArray otherRows(const QString& path, const QString& newTable, qint64 newRowid) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A connection name of its own keeps this read apart from the connections the program holds
    // open on the same file.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery tables(db);
        // The search index follows every write by design (tst_search holds it to the ledgers); the
        // file's mark is written anew whenever the file takes the write-ahead log.
        tables.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'search%' "
                    "AND name <> 'file_mark' ORDER BY name");
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery rows(db);
            rows.exec(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table));
            while (rows.next()) {
                if (table == newTable && rows.value(0).toLongLong() == newRowid) continue;
                // The counter of ids handed out belongs to the new record's table.
                if (table == "sqlite_sequence" && rows.value(1).toString() == newTable) continue;
                // The flag after the separator keeps NULL and the empty string apart: both give no
                // text, but the first adds 1 and the second 0.
                for (int c = 0; c < rows.record().count(); ++c)
                    hash.addData(rows.value(c).toString().toUtf8() + '\x1f' + QByteArray::number(rows.value(c).isNull()));
                hash.addData("\x1e");
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return hash.result();
}

// Puts at least one row into each option list and ledger used here, so that otherRows has
// something to notice a change in and max(rowid) is not NULL.
void fillLists(const TestDatabase& db) {
    db.addFamily("张三");
    db.addIncomeItem("工资");
    db.addPayoutItem("工资");
    db.addBankAccount("工行", "6222");
    db.exec("insert into Debt_Option (rq, jh, jsr, xgr, je, bz) values ('2024-01-02', '借出', '张三', '赵六', '1000', '')");
    db.addIncome("2026-01-01", "张三", "工资", 10, "一月");
    db.addPayout("2026-01-02", "张三", "工资", 20, "一月");
    db.addBank("2026-01-03", "张三", "工行-6222", "存入", 30);
}

// Any name but payout and bank gives the income editor, so a new target needs a line of its own
// here.
LedgerSession::Editor editorOf(const QString& target) {
    if (target == "payout") return LedgerSession::Editor::Payout;
    if (target == "bank") return LedgerSession::Editor::Bank;
    return LedgerSession::Editor::Income;
}

// Gives -1 when the grid has no such column. Case is ignored, as SQLite ignores it in column
// names.
int columnOf(const TDBGrid* grid, const QString& field) {
    for (int c = 0; c < grid->columns().size(); ++c)
        if (grid->columns()[c].fieldName.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private:
    // Replaces an option grid cell's text as the user's typing or pasting does, and commits it.
    static void putInCell(TDBGrid* grid, int row, int column, const QString& text) {
        const QModelIndex index = grid->model()->index(row, column);
        grid->setFocus();
        grid->setCurrentIndex(index);
        grid->edit(index);
        // For a cell being edited, indexWidget returns the open editor, and null when there is
        // none; the wait at the end relies on the same answer.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        QVERIFY2(editor, "no cell editor opened");
        // The old text is cleared by hand because an empty text types nothing: without the Delete,
        // a row for empty input would leave the former value in the cell.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        typeInto(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor goes away through the event loop after Return, so the events have to run
        // before the next cell is opened.
        QTRY_VERIFY(!grid->indexWidget(index));
    }

    // Types one field of a new record, saves it and follows one of two paths. When refused,
    // expected is a piece of the message and the whole file must be as before; when accepted, it
    // is the text to find in the table, in the editor and in the grid.
    void checkEditor(const QString& target, const QString& field, const QString& text, bool accepted,
                     const QString& expected) {
        TestDatabase db;
        fillLists(db);
        LedgerSession session(db, editorOf(target));
        session.startNewRecord();
        // A field without a case of its own falls through to CmbBx_Xiangmu, so a new field must be
        // added here as well as to the rows.
        const QString control = QString::fromLatin1(field == "riqi" ? "CmbBx_Riqi"
                                                    : field == "jine" ? "Edit_Jine"
                                                    : field == "kahao" ? "CmbBx_Kahao"
                                                    : field == "beizhu" ? "Memo_Beizhu"
                                                    : field == "renyuan" ? "CmbBx_Renyuan" : "CmbBx_Xiangmu");
        // Just this field is replaced, so an accepted row also depends on startNewRecord leaving
        // the other required fields filled.
        replaceText(session.control(control), text);
        // Taken after the typing and before the click, so a difference can come from the save
        // alone.
        const QByteArray before = CrashHarness::contentDigest(db.path());
        const QByteArray othersBefore = otherRows(db.path(), target, -1);
        const qint64 lastRowid = db.scalar(QStringLiteral("select max(rowid) from %1").arg(target)).toLongLong();
        QPushButton* save = session.button("Btn_New");
        // While a record is pending this button saves it, which is why a refused save must leave
        // its caption at 保存: the next press has to try again.
        save->click();
        auto* ledger = qobject_cast<TLedgerEditor*>(session.view());

        if (!accepted) {
            QCOMPARE(session.dialogs.count(), 1);
            QVERIFY2(session.dialogs.last().text.contains(expected), qPrintable(session.dialogs.last().text));
            QCOMPARE(ledger->nowDataStatus(), TNowDataStatus{ndsAppend});
            QCOMPARE(save->text(), QStringLiteral("保存"));
            QCOMPARE(session.shownText(control), text);
            QCOMPARE(CrashHarness::contentDigest(db.path()), before);
            return;
        }
        QVERIFY2(session.dialogs.count() == 0, qPrintable(session.dialogs.texts().join('\n')));
        QCOMPARE(ledger->nowDataStatus(), TNowDataStatus{ndsNormal});
        const qint64 rowid = db.scalar(QStringLiteral("select max(rowid) from %1").arg(target)).toLongLong();
        // One above the former maximum: with a highest rowid of 1 the new record must be 2, so a
        // second row slipped in by the same save would show.
        QCOMPARE(rowid, lastRowid + 1);
        const QVariant stored = db.scalar(QStringLiteral("select %1 from %2 where rowid = ?").arg(field, target), {rowid});
        // An amount is compared as a number turned back into text, so " 12.5 " is expected as
        // 12.5; other fields must match the typed text character for character.
        QCOMPARE(field == "jine" ? FloatToStr(stored.toDouble()) : stored.toString(), expected);
        QCOMPARE(session.shownText(control), expected);
        TDBGrid* grid = session.grid();
        // The new record is looked for in the grid's last row.
        QCOMPARE(grid->cellText(grid->model()->rowCount() - 1, columnOf(grid, field)), expected);
        QCOMPARE(otherRows(db.path(), target, rowid), othersBefore);
    }

    // Does for an option list what checkEditor does for a ledger, through the settings window: it
    // picks the list in the tree, inserts with the navigator, fills the cells in the grid and
    // posts. A refused post must leave the dataset in dsInsert with the typed text still in its
    // cell.
    void checkList(const QString& table, const QString& field, const QString& text, bool accepted,
                   const QString& expected) {
        // The const operator[] returns a copy, which the reference keeps alive; a table missing
        // from the keys would give an empty page, not an error.
        const ListPage& page = listPages()[table];
        TestDatabase db;
        fillLists(db);
        db.openDataModule();
        ScriptedDialogs dialogs;
        TSystemSetFm fm;
        fm.show();
        QApplication::setActiveWindow(&fm);
        // Widgets get the keyboard focus in an active window, and putInCell needs it for the grid
        // and its cell editor.
        QVERIFY(QTest::qWaitForWindowActive(&fm));
        auto* tree = fm.findChild<QTreeWidget*>("Tree_Info");
        QTreeWidgetItem* node = tree->findItems(page.treeText, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QVERIFY(node);
        // A list under the collapsed 收支 is reached by opening it first, as the user does.
        if (node->parent() && !node->parent()->isExpanded()) {
            // visualItemRect speaks in viewport coordinates, so the clicks go to the viewport and
            // not to the tree itself.
            const QPoint parent = tree->visualItemRect(node->parent()).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, parent);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, parent);
        }
        // The rectangle is asked for after the parent has been opened, because an item under a
        // collapsed parent has none to click on.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        auto* grid = fm.findChild<TDBGrid*>(page.grid);
        // Shows that the click in the tree brought up the page the grid belongs to.
        QVERIFY(grid->isVisible());
        auto* navigator = fm.findChild<TDBNavigator*>(page.navigator);
        const QByteArray before = CrashHarness::contentDigest(db.path());
        const QByteArray othersBefore = otherRows(db.path(), table, -1);
        const qint64 lastRowid = db.scalar(QStringLiteral("select max(rowid) from %1").arg(table)).toLongLong();

        navigator->button(TDBNavigator::nbInsert)->click();
        // Inserting moves the grid to the new record. The row is kept because the later checks
        // read the same cell again after the post.
        const int row = grid->currentIndex().row();
        // The neighbouring required cells are filled first, so that a refusal can be blamed on the
        // field under test.
        for (const auto& [name, value] : page.required)
            if (name != field) putInCell(grid, row, columnOf(grid, name), value);
        putInCell(grid, row, columnOf(grid, field), text);
        navigator->button(TDBNavigator::nbPost)->click();
        TDataSet* ds = grid->dataSource()->DataSet();

        if (!accepted) {
            QCOMPARE(dialogs.count(), 1);
            QVERIFY2(dialogs.last().text.contains(expected), qPrintable(dialogs.last().text));
            QCOMPARE(ds->State(), TDataSetState::dsInsert);
            QCOMPARE(grid->cellText(row, columnOf(grid, field)), text);
            QCOMPARE(CrashHarness::contentDigest(db.path()), before);
            // Drops the refused record so that the window and the database are torn down with
            // nothing pending.
            ds->Cancel();
            return;
        }
        QVERIFY2(dialogs.count() == 0, qPrintable(dialogs.texts().join('\n')));
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
        const qint64 rowid = db.scalar(QStringLiteral("select max(rowid) from %1").arg(table)).toLongLong();
        QCOMPARE(rowid, lastRowid + 1);
        QCOMPARE(db.scalar(QStringLiteral("select %1 from %2 where rowid = ?").arg(field, table), {rowid}).toString(),
                 expected);
        QCOMPARE(grid->cellText(row, columnOf(grid, field)), expected);
        QCOMPARE(otherRows(db.path(), table, rowid), othersBefore);
    }

private slots:
    // Qt Test pairs slots by name: X_data supplies the rows and X runs once for each, so the two
    // names must change together.
    void editorInput_data();
    void editorInput();
    void listInput_data();
    void listInput();
};

// The values streamed in by the two helpers must follow the order and types of these columns;
// string literals arrive as QString.
void TestBadInput::editorInput_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");  // the value stored and shown, or a part of the message
    // Names the row from its parts, as in "income jine: letters", and fixes accepted to false;
    // stored does the same with true.
    const auto refused = [](const char* target, const char* field, const char* why, const QString& text,
                            const QString& message) {
        QTest::addRow("%s %s: %s", target, field, why) << target << field << text << false << message;
    };
    const auto stored = [](const char* target, const char* field, const char* why, const QString& text,
                           const QString& shown) {
        QTest::addRow("%s %s: %s", target, field, why) << target << field << text << true << shown;
    };
    for (const char* target : {"income", "payout", "bank"}) {
        refused(target, "jine", "letters", "abc", kNoNumber);
        // Exponents are read as numbers, so these meet the range message and not the one for
        // letters. The bound lies just below 1e15 in size: -1e15 is refused, while
        // -999999999999999, one nearer to zero, is stored and still exact in a double.
        refused(target, "jine", "1e308", "1e308", kOutOfRange);
        refused(target, "jine", "-1e15", "-1e15", kOutOfRange);
        refused(target, "jine", "1E15", "1E15", kOutOfRange);
        refused(target, "jine", "NaN", "NaN", kNoNumber);
        refused(target, "jine", "inf", "inf", kNoNumber);
        refused(target, "jine", "decimal comma", "1,5", kNoNumber);
        // An empty amount or date is reported as missing data, not as a malformed number or day.
        refused(target, "jine", "empty", "", kIncomplete);
        stored(target, "jine", "blanks around", " 12.5 ", "12.5");
        stored(target, "jine", "largest", "-999999999999999", "-999999999999999");

        // Well formed but not in the calendar; 2012 is a leap year, so the 29th is accepted below
        // and the 30th is not.
        refused(target, "riqi", "no such day", "2012-02-30", kNoDate);
        refused(target, "riqi", "negative year", "-2026-12-14", kNoDate);
        refused(target, "riqi", "short month and day", "2006-1-5", kNoDate);
        refused(target, "riqi", "blank", "", kIncomplete);
        stored(target, "riqi", "leap day", "2012-02-29", "2012-02-29");

        // A copy, so the card number added for bank does not carry over to another target.
        QList<Input> texts = kTextInputs;
        if (QLatin1String(target) == "bank") texts << Input{"CmbBx_Kahao", "kahao"};
        for (const Input& input : texts) {
            // The column sizes in characters: 10 for renyuan, 200 for beizhu, 50 for the rest.
            // They must agree with the schema, as the rows test the exact limit and one above it.
            const int size = QLatin1String(input.field) == "renyuan" ? 10 : QLatin1String(input.field) == "beizhu" ? 200 : 50;
            // The bank editor's item is one of its kinds only when chosen from the list; typed, any text.
            stored(target, input.field, "as long as its column", repeat("长", size), repeat("长", size));
            refused(target, input.field, "one over its column", repeat("长", size + 1), kTooLong);
            // Ten emoji are 20 UTF-16 units, so a limit that counted units would refuse this row
            // for renyuan.
            stored(target, input.field, "emoji as long as its column", repeat(kEmoji, size), repeat(kEmoji, size));
            refused(target, input.field, "emoji one over its column", repeat(kEmoji, size + 1), kTooLong);
            stored(target, input.field, "CJK extension B as long as its column", repeat(kExtB, size), repeat(kExtB, size));
            stored(target, input.field, "quotes", kQuotes.left(size), kQuotes.left(size));
            stored(target, input.field, "percent and underscore", kWildcards, kWildcards);
            stored(target, input.field, "right to left", kRightToLeft.left(size), kRightToLeft.left(size));
            // The text has 24 characters and would be too long for renyuan, where the size is 10.
            if (size >= 50) stored(target, input.field, "SQL", kSql, kSql);
        }
        stored(target, "beizhu", "control characters", kControl, kControl);
        stored(target, "beizhu", "two lines", "第一行\n第二行", "第一行\n第二行");
    }
}

void TestBadInput::editorInput() {
    QFETCH(QString, target);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    checkEditor(target, field, text, accepted, expected);
}

// Every listed column gets the same set of texts, cut to its size where needed; a column marked as
// a name gets one more row, with the cell left empty.
void TestBadInput::listInput_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");
    struct Column {
        const char* table;
        const char* field;
        int size;
        bool name;  // must be filled
    };
    const QList<Column> columns{{"Income_Option", "xiangmu", 50, true}, {"Payout_Option", "xiangmu", 50, true},
                                {"family_Option", "xm", 10, true},      {"family_Option", "bz", 100, false},
                                {"Bank_Option", "yhmc", 50, true},      {"Bank_Option", "zh", 50, true},
                                {"Debt_Option", "je", 20, false},       {"Debt_Option", "bz", 100, false}};
    for (const Column& c : columns) {
        // Captures the current column by reference, so it is good for this turn of the loop only.
        const auto row = [&c](const char* why, const QString& text, bool accepted, const QString& expected) {
            QTest::addRow("%s %s: %s", c.table, c.field, why) << c.table << c.field << text << accepted << expected;
        };
        row("as long as its column", repeat("长", c.size), true, repeat("长", c.size));
        row("one over its column", repeat("长", c.size + 1), false, kTooLong);
        row("emoji as long as its column", repeat(kEmoji, c.size), true, repeat(kEmoji, c.size));
        row("emoji one over its column", repeat(kEmoji, c.size + 1), false, kTooLong);
        row("CJK extension B", repeat(kExtB, c.size), true, repeat(kExtB, c.size));
        row("quotes", kQuotes.left(c.size), true, kQuotes.left(c.size));
        row("percent and underscore", kWildcards, true, kWildcards);
        row("right to left", kRightToLeft.left(c.size), true, kRightToLeft.left(c.size));
        row("control characters", kControl, true, kControl);
        // At 24 characters the text does not fit je, which holds 20, so that column goes without
        // it.
        if (c.size >= 50) row("SQL", kSql, true, kSql);
        if (c.name) row("empty", "", false, kEmptyName);
    }
}

void TestBadInput::listInput() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    checkList(table, field, text, accepted, expected);
}

// Creates the QApplication the widgets need, then runs the slots. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
