// The find view in the main window, and the command line's --find.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <malloc.h>
#include <unistd.h>

#include "app/application.h"
#include "app/frmmain.h"
#include "common/drilldown.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/schema.h"
#include "data/engine/table.h"
#include "data/engine/field.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "find/findcommand.h"
#include "find/frmfind.h"
#include "kit/spinedit.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/memorybudget.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"
#include "support/typing.h"

namespace {

// Made-up records, two of them on the same day in different ledgers.
void fillLedger(const TestDatabase& db) {
    // Expected outputs below name these records by Id, so the order of the rows matters: income 1
    // and 2, payout 1 to 4, bank 1. A new row belongs at the end of its ledger, and it changes the
    // totals that several tests compare.
    db.exec("INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) VALUES "
            "('2024-01-05', '张三', '工资', 8000.5, '一月 工资'), ('2024-02-05', '李四', '奖金', 1200, '年终奖 餐补')");
    // Payout 4 is entered last but dated before payouts 1 and 2, so a listing by Id and a listing
    // by date differ. The note of payout 2 is bound as a parameter and holds a real tab.
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES "
            "('2024-03-01', '张三', '餐饮', 35.2, '午餐 外卖'), ('2024-03-02', '李四', '水电', 210.3, ?), "
            "('2023-06-10', '王五', '教育', 3000, '补习班'), ('2024-02-05', '李四', '餐饮', 0.1, '聚餐')",
            {QStringLiteral("水电费\t三月")});
    // No note is given here, so this record is the case of an empty last field in the listing.
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES "
            "('2024-02-10', '张三', '6222-0001', '存入', 5000)");
}

// The -1 can't be mistaken for a result of the command, whose statuses in these tests are 0, 1 and
// 2.
struct Command {
    int status = -1;
    QString out, err;
};

// Runs the command inside the test process. The program's name goes in front because
// RunFindCommand takes the whole argument list. Both streams are flushed before the return, so the
// strings are complete when the caller compares them.
Command runFind(const QString& database, const QStringList& arguments) {
    Command result;
    QTextStream out(&result.out), err(&result.err);
    result.status = RunFindCommand(QStringList{"kestrava"} + arguments, database, out, err);
    out.flush();
    err.flush();
    return result;
}

// The program's English texts while it lives; Chinese again afterwards.
struct SpeakingEnglish {
    QTranslator translator;
    SpeakingEnglish() {
        // Without the texts the English comparisons would mean nothing, so the whole run stops
        // here instead of going on in Chinese.
        if (!translator.load(QStringLiteral(":/i18n/kestrava_en.qm"))) qFatal("no English translation");
        QCoreApplication::installTranslator(&translator);
    }
    ~SpeakingEnglish() { QCoreApplication::removeTranslator(&translator); }
};

// Runs the command in a child process, its output into a file, allowed `budget` bytes of memory
// beyond what a first small search took: a command that holds its matches ends on a failed
// allocation. Returns the child's exit status (-1: it did not end normally).
int runFindWithinMemory(const QString& database, const QStringList& arguments, const QString& output, qint64 budget) {
    // The file object is made here but opened in the first step below. The error text stays in a
    // local string that nobody reads, so a caller learns of a failure from the exit status alone.
    QFile file(output);
    QString errText;
    QTextStream err(&errText);
    QTextStream out(&file);
    return runWithinMemory(
        [&] {
            // The status 90 keeps a failed open apart from the command's own statuses.
            if (!file.open(QIODevice::WriteOnly)) ::_exit(90);
            // The warm-up search uses the text of the real one, so `arguments` must start with
            // --find and its text. With --limit 1 it stays small while still going through the
            // same steps as the measured search.
            RunFindCommand({"kestrava", "--find", arguments.value(1), "--limit", "1"}, database, out, err);
            // The order matters: the buffered lines are written out first, then the file is
            // emptied, then the position goes back to the start. Without the flush the warm-up's
            // lines could land in the listing later; without the seek the listing would begin
            // after a gap of zero bytes.
            out.flush();
            file.resize(0);
            out.seek(0);
        },
        [&] {
            const int status = RunFindCommand(QStringList{"kestrava"} + arguments, database, out, err);
            out.flush();
            return status;
        },
        budget);
}

// The main window on a fixture ledger, as at start-up; the find view opened by Ctrl+F's command.
struct Session {
    // The destructor's body runs before the members are destroyed, so the windows are gone before
    // the database and the temporary folder they use.
    TestDatabase db;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;

    // What is left out of the lists counts as much as what is put in: 王五, the payout items 水电 and
    // 教育, and the income items are in the records but not added here. viewMarksNamesNoLongerListed
    // relies on that.
    Session() {
        fillLedger(db);
        db.addFamily("张三");
        db.addFamily("李四");
        db.addPayoutItem("餐饮");
        // Set before the main window is made and reset only after the windows are destroyed, so
        // that its placement goes to the temporary folder during the whole session.
        TMainFm::setPlacementFile(dir.filePath("kestrava.ini"));
        MainFm = new TMainFm;
        HomepageFm = new THomepageFm;
        IncomeFm = new TIncomeFm;
        PayoutFm = new TPayoutFm;
        BankFm = new TBankFm;
        db.openDataModule();
        // Nothing above makes FindFm; the menu command has to bring it up, and control() needs it
        // from here on.
        MainFm->N_Find->trigger();
    }
    ~Session() {
        DestroyWindows();
        TMainFm::setPlacementFile(QString());
    }
    // Looks a control up by its object name anywhere inside the find view's panel. A wrong name or
    // type ends the run with a message, so callers use the result without a null check.
    template <typename T>
    T* control(const char* name) const {
        T* found = FindFm->panChild()->findChild<T*>(QLatin1String(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    // Returns the texts of one column from row 1 down, since row 0 is the heading. A search
    // without matches leaves one blank row, so tests expect a list holding one empty string, not
    // an empty list. The columns are date 0, ledger 1, person 2, item 3, amount 4 and note 5.
    QStringList column(int col) const {
        const auto* grid = control<TStringGrid>("StrGrd_Result");
        QStringList texts;
        for (int row = 1; row < grid->RowCount(); ++row) texts << grid->Cells(col, row);
        return texts;
    }
};

// Stands in for today through TFindFm::Today. With this day 上月 is February 2024, a leap month of
// 29 days, 今年 is 2024 and 去年 is 2023.
QDate fixedToday() { return QDate(2024, 3, 15); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one of the same name. The command tests need only a TestDatabase; the view tests each build a
// Session with all the windows. As every test fills its own ledger, their order doesn't matter.
class TestFind : public QObject {
    Q_OBJECT
private slots:
    void commandPrintsMatchesAndTotals();
    void commandFilters();
    void commandRefusesBadArguments_data();
    void commandRefusesBadArguments();
    void commandReadsAFileWithoutTheIndex();
    void commandTakesEveryWordAndLimits();
    void commandStreamsWithinItsMemory();
    void viewOpensFromMenuToolbarAndShortcut();
    void viewFindsAsTheUserTypes();
    void viewFilters();
    void viewNamesTheDateRange_data();
    void viewNamesTheDateRange();
    void viewListsTheNewestAndCountsAll();
    void viewOpensTheRecordInItsEditor_data();
    void viewOpensTheRecordInItsEditor();
    void viewExportsEveryMatch();
    void viewMarksNamesNoLongerListed();
};

void TestFind::commandPrintsMatchesAndTotals() {
    TestDatabase db;
    fillLedger(db);
    // The text is looked for in items and in notes: income 2 has the item 奖金 and matches only
    // through 餐补 in its note.
    const Command result = runFind(db.path(), {"--find", "餐"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    // Newest first; on the same day the higher Id first; a tab in a note would split the line.
    QCOMPARE(result.out, QStringLiteral("payout\t1\t2024-03-01\t张三\t餐饮\t35.2\t午餐 外卖\n"
                                        "payout\t4\t2024-02-05\t李四\t餐饮\t0.1\t聚餐\n"
                                        "income\t2\t2024-02-05\t李四\t奖金\t1200\t年终奖 餐补\n"
                                        "total\t3\tincome\t1\t1200\tpayout\t2\t35.3\tbank\t0\t0\n"));
    // Finding nothing is a success, not an error, and the total line is still printed, so a script
    // can always read the last line.
    const Command none = runFind(db.path(), {"--find", "不存在"});
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out, QStringLiteral("total\t0\tincome\t0\t0\tpayout\t0\t0\tbank\t0\t0\n"));
    // The tab stored in the note comes out as a space, which keeps the line at seven fields.
    QCOMPARE(runFind(db.path(), {"--find", "三月"}).out.section('\n', 0, 0),
             QStringLiteral("payout\t2\t2024-03-02\t李四\t水电\t210.3\t水电费 三月"));
}

void TestFind::commandFilters() {
    TestDatabase db;
    fillLedger(db);
    // 张三 has a record in each ledger, so --ledger has something to leave out. The bank record has
    // no note, hence the tab right before the line's end.
    const Command result = runFind(db.path(), {"--find", "张三", "--ledger", "bank", "--from", "2024-01-01", "--to", "2024-12-31"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QStringLiteral("bank\t1\t2024-02-10\t张三\t存入\t5000\t\n"
                                        "total\t1\tincome\t0\t0\tpayout\t0\t0\tbank\t1\t5000\n"));
    // Options may stand before --find, and the last day is included: payout 4 and income 2, both
    // of 2024-02-05, plus the total line make three lines. Payout 2 of March is left out.
    QCOMPARE(runFind(db.path(), {"--to", "2024-02-05", "--find", "李四"}).out.count('\n'), 3);
    // --card: that account's movements alone, as the view's 账户 keeps them; 张三's income and
    // payout hold no account.
    const Command card = runFind(db.path(), {"--find", "张三", "--card", "6222-0001"});
    QCOMPARE(card.status, 0);
    QCOMPARE(card.out, result.out);
    // The account is compared whole: 6222-000 is only the beginning of 6222-0001 and finds
    // nothing.
    QCOMPARE(runFind(db.path(), {"--card", "6222-000", "--find", "张三"}).out,
             QStringLiteral("total\t0\tincome\t0\t0\tpayout\t0\t0\tbank\t0\t0\n"));
}

// Each row holds the arguments and the expected first line of the error output in both languages,
// without the "kestrava: " in front.
void TestFind::commandRefusesBadArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    const QString noText = "--find 后缺少要查找的文字。", noTextEn = "--find needs the text to look for.";
    QTest::newRow("no text") << QStringList{"--find"} << noText << noTextEn;
    QTest::newRow("blank text") << QStringList{"--find", "  "} << noText << noTextEn;
    // A word that is an option is not taken as the text, so the complaint is about the missing
    // text and not about the dates.
    QTest::newRow("an option for the text")
        << QStringList{"--find", "--from", "2024-04-01", "--to", "2024-04-30"} << noText << noTextEn;
    QTest::newRow("unknown option") << QStringList{"--find", "餐", "--bogus"} << "未知的选项 --bogus。"
                                    << "Unknown option --bogus.";
    // Only the option is reported; its value 2024 is not also named as an extra word.
    QTest::newRow("unknown option with a value")
        << QStringList{"--find", "餐", "--year", "2024"} << "未知的选项 --year。" << "Unknown option --year.";
    QTest::newRow("word after another option")
        << QStringList{"--find", "餐", "--ledger", "payout", "饭"}
        << "多余的词“饭”：要查找的几个词请都写在 --find 之后，或用引号括起来。"
        << "Extra word \"饭\": put every word to find right after --find, or in quotes.";
    QTest::newRow("bad ledger") << QStringList{"--find", "餐", "--ledger", "debt"}
                                << "账本“debt”无效，应为 income、payout 或 bank。"
                                << "The ledger \"debt\" is not valid; write income, payout or bank.";
    // The form is right but there is no month 13. The next row is the opposite case, a real day
    // written in another form.
    QTest::newRow("bad date") << QStringList{"--find", "餐", "--from", "2024-13-01"}
                              << "--from 的日期“2024-13-01”无效，应为 yyyy-MM-dd。"
                              << "The date \"2024-13-01\" of --from is not valid; write yyyy-MM-dd.";
    QTest::newRow("date in another form") << QStringList{"--find", "餐", "--to", "2024/03/01"}
                                          << "--to 的日期“2024/03/01”无效，应为 yyyy-MM-dd。"
                                          << "The date \"2024/03/01\" of --to is not valid; write yyyy-MM-dd.";
    QTest::newRow("missing value") << QStringList{"--find", "餐", "--from"} << "--from 后缺少值。"
                                   << "--from needs a value.";
    // --total-only is itself an option, so it is not swallowed as the name of a ledger.
    QTest::newRow("an option for the value") << QStringList{"--find", "餐", "--ledger", "--total-only"}
                                             << "--ledger 后缺少值。" << "--ledger needs a value.";
    QTest::newRow("option twice") << QStringList{"--find", "餐", "--ledger", "bank", "--ledger", "income"}
                                  << "选项 --ledger 只能给一次。" << "The option --ledger may be given only once.";
    // A value of spaces alone counts as missing, as blank text does after --find.
    QTest::newRow("blank card") << QStringList{"--find", "餐", "--card", " "} << "--card 后缺少值。"
                                << "--card needs a value.";
    QTest::newRow("card twice") << QStringList{"--find", "张三", "--card", "6222-0001", "--card", "6222-0002"}
                                << "选项 --card 只能给一次。" << "The option --card may be given only once.";
    QTest::newRow("text twice") << QStringList{"--find", "餐", "--find", "饭"} << "选项 --find 只能给一次。"
                                << "The option --find may be given only once.";
    QTest::newRow("from after to") << QStringList{"--find", "餐", "--from", "2024-03-02", "--to", "2024-03-01"}
                                   << "--from 的日期晚于 --to 的日期。" << "The date of --from is later than that of --to.";
    // The -1 is read as the value of --limit and not as an unknown option, as the message shows by
    // quoting it.
    QTest::newRow("negative limit") << QStringList{"--find", "餐", "--limit", "-1"}
                                    << "--limit 的值“-1”无效，应为不小于 0 的整数。"
                                    << "The value \"-1\" of --limit is not valid; write a whole number from 0 up.";
    QTest::newRow("limit in words") << QStringList{"--find", "餐", "--limit", "ten"}
                                    << "--limit 的值“ten”无效，应为不小于 0 的整数。"
                                    << "The value \"ten\" of --limit is not valid; write a whole number from 0 up.";
}

void TestFind::commandRefusesBadArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    TestDatabase db;
    const Command result = runFind(db.path(), arguments);
    // Status 2 stands for wrong arguments, and standard output stays empty so that a script never
    // takes a message for a record. The reason is on the first line of the error output and the
    // usage on the second.
    QCOMPARE(result.status, 2);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err.section('\n', 0, 0), "kestrava: " + chinese);
    QVERIFY(result.err.section('\n', 1, 1).startsWith("用法: kestrava --find 文字…"));
    {
        // The inner block ends the translation before the rest of the test. The underscore keeps
        // the name apart from the fetched column `english`.
        const SpeakingEnglish english_;
        const Command inEnglish = runFind(db.path(), arguments);
        QCOMPARE(inEnglish.status, 2);
        QCOMPARE(inEnglish.err.section('\n', 0, 0), "kestrava: " + english);
        QVERIFY(inEnglish.err.section('\n', 1, 1).startsWith("Usage: kestrava --find WORD…"));
    }

    // Here the arguments are good but the file doesn't exist: status 1, not 2, and the message
    // names the file.
    const Command missing = runFind(db.folder() + "/none.db", {"--find", "餐"});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains("none.db"));
}

void TestFind::commandReadsAFileWithoutTheIndex() {
    TestDatabase db;
    fillLedger(db);
    // The listing made with the index is the reference. It has to be taken first, because the next
    // step changes the same file in place.
    const QString indexed = runFind(db.path(), {"--find", "餐"}).out;
    TestDatabase::makeVersionTwo(db.path());
    QCOMPARE(runFind(db.path(), {"--find", "餐"}).out, indexed);
}

// The words after --find are the text, as typed in the find view: a record holds each of them.
// --limit cuts the list, --total-only leaves it out; the totals count every match.
void TestFind::commandTakesEveryWordAndLimits() {
    TestDatabase db;
    fillLedger(db);
    // Payout 4 also holds 餐 but not 外卖, so it drops out.
    QCOMPARE(runFind(db.path(), {"--find", "餐", "外卖"}).out,
             QStringLiteral("payout\t1\t2024-03-01\t张三\t餐饮\t35.2\t午餐 外卖\n"
                            "total\t1\tincome\t0\t0\tpayout\t1\t35.2\tbank\t0\t0\n"));
    const QString everyMatch = QStringLiteral("total\t3\tincome\t1\t1200\tpayout\t2\t35.3\tbank\t0\t0\n");
    QCOMPARE(runFind(db.path(), {"--find", "餐", "--limit", "1"}).out,
             "payout\t1\t2024-03-01\t张三\t餐饮\t35.2\t午餐 外卖\n" + everyMatch);
    // A limit of 0 is allowed and gives the same output as --total-only.
    QCOMPARE(runFind(db.path(), {"--limit", "0", "--find", "餐"}).out, everyMatch);
    QCOMPARE(runFind(db.path(), {"--find", "餐", "--total-only"}).out, everyMatch);
    // A limit equal to the number of matches cuts nothing: three records and the total line.
    QCOMPARE(runFind(db.path(), {"--find", "餐", "--limit", "3"}).out.count('\n'), 4);
    // The same limits must hold when the file has no index to search with.
    TestDatabase::makeVersionTwo(db.path());
    QCOMPARE(runFind(db.path(), {"--find", "餐", "--total-only"}).out, everyMatch);
    QCOMPARE(runFind(db.path(), {"--find", "餐", "--limit", "1"}).out.count('\n'), 2);
}

// A listing of many matches keeps within a memory that holding them all would overrun: each
// match is printed as it is read.
void TestFind::commandStreamsWithinItsMemory() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator reserves memory of its own: measured in the plain build");
#endif
    TestDatabase db;
    // 100,000 payouts with a long item: held as found, they take about 60 MB.
    constexpr int records = 100000;
    // The search index's triggers free a large block at each insert; the C library would hand
    // it back to the system every time, which makes writing the ledger several times slower.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Puts back 128 KB, the C library's default, also when a failed comparison leaves the test
    // early.
    const auto restoreTrim = qScopeGuard([] { mallopt(M_TRIM_THRESHOLD, 128 << 10); });
    QElapsedTimer written;
    written.start();
    // The recursive query counts i from 1 to 100,000 and uses it as the amount. The day is
    // 2020-01-01 plus i % 1500 days, so about 67 payouts share each date and the order within a
    // day is exercised too.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO payout (riqi, renyuan, xiangmu, jine) "
            "SELECT date('2020-01-01', '+' || (i % 1500) || ' days'), ?, ?, i FROM n",
            {records, QStringLiteral("张三"), QStringLiteral("家用电器的维修与保养费用，以及一些零碎开销").repeated(2)});
    qInfo("ledger written in %lld ms", written.elapsed());
    QTemporaryDir dir;
    const QString output = dir.filePath("listing.txt");
    // The budget is 16 MB, well under the 60 MB or so that the matches would take if they were all
    // held.
    QCOMPARE(runFindWithinMemory(db.path(), {"--find", "张三"}, output, qint64(16) << 20), 0);
    QFile listing(output);
    QVERIFY(listing.open(QIODevice::ReadOnly));
    qint64 lines = 0;
    QByteArray last;
    // Read line by line, keeping only the last one: the count must be one line per record plus the
    // total line, and `last` ends up as that total.
    while (!listing.atEnd()) {
        last = listing.readLine();
        ++lines;
    }
    QCOMPARE(lines, records + 1);
    QVERIFY2(last.startsWith("total\t100000\t"), last.constData());
}

void TestFind::viewOpensFromMenuToolbarAndShortcut() {
    Session session;
    QVERIFY(FindFm);
    // A view counts as open when its panel sits in the main window's work area.
    QCOMPARE(FindFm->panChild()->parentWidget(), MainFm->PanWorkArea);
    QCOMPARE(MainFm->N_Find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    QCOMPARE(MainFm->N_Find->shortcutContext(), Qt::ApplicationShortcut);
    QVERIFY(MainFm->A1->actions().contains(MainFm->N_Find));
    // The payout view takes the work area first, so that the toolbar button has something to
    // replace.
    MainFm->Tl_Btn_Payout->click();
    QCOMPARE(PayoutFm->panChild()->parentWidget(), MainFm->PanWorkArea);
    MainFm->Tl_Btn_Find->click();
    QCOMPARE(MainFm->Tl_Btn_Find->text(), QStringLiteral("查找"));
    QCOMPARE(FindFm->panChild()->parentWidget(), MainFm->PanWorkArea);
    // A control in a hidden window can't hold the focus, so the focus is asked for only when the
    // main window is visible.
    QVERIFY(session.control<QLineEdit>("Edt_Find")->hasFocus() || !MainFm->isVisible());
}

void TestFind::viewFindsAsTheUserTypes() {
    Session session;
    typeInto(session.control<QLineEdit>("Edt_Find"), "餐");
    // A pause in typing starts the search.
    QTRY_COMPARE(session.column(0), (QStringList{"2024-03-01", "2024-02-05", "2024-02-05"}));
    QCOMPARE(session.column(1), (QStringList{"支出", "支出", "收入"}));
    QCOMPARE(session.column(4), (QStringList{"35.2", "0.1", "1200"}));
    // The count and sums follow from a reader of their own.
    QTRY_COMPARE(session.control<QLabel>("Lbl_Totals")->text(),
                 QStringLiteral("共 3 条；收入 1 条，合计 1200；支出 2 条，合计 35.3"));
    // Once the label shows the totals, the count must also be reported as finished.
    QVERIFY(!FindFm->countingTotals());
    // The word is added to the one already typed, giving 餐 李四. Both must be in a record, which
    // drops the payout of 张三.
    typeInto(session.control<QLineEdit>("Edt_Find"), " 李四");
    // Calling Search directly skips the typing pause, so the list can be compared at once.
    FindFm->Search();
    QCOMPARE(session.column(5), (QStringList{"聚餐", "年终奖 餐补"}));
    session.control<QLineEdit>("Edt_Find")->clear();
    FindFm->Search();
    // With no text and no other condition the view lists nothing, rather than the whole ledger,
    // and the label asks for a condition.
    QCOMPARE(session.column(0), QStringList{QString()});
    QCOMPARE(session.control<QLabel>("Lbl_Totals")->text(), QStringLiteral("输入要查找的文字，或选择条件"));
}

void TestFind::viewFilters() {
    Session session;
    TFindFm::Today = fixedToday;
    session.control<QLineEdit>("Edt_Find")->setText("李四");
    auto* period = session.control<QComboBox>("CmbBx_Period");
    period->setCurrentIndex(period->findText("上月"));
    // The handler fills both date boxes and also searches, which is why the list is compared
    // without a call to Search.
    FindFm->CmbBx_PeriodChange();
    QCOMPARE(session.control<QLineEdit>("Edt_From")->text(), QStringLiteral("2024-02-01"));
    QCOMPARE(session.control<QLineEdit>("Edt_To")->text(), QStringLiteral("2024-02-29"));
    QCOMPARE(session.column(5), (QStringList{"聚餐", "年终奖 餐补"}));
    period->setCurrentIndex(period->findText("去年"));
    FindFm->CmbBx_PeriodChange();
    QCOMPARE(session.control<QLineEdit>("Edt_From")->text(), QStringLiteral("2023-01-01"));
    QCOMPARE(session.control<QLineEdit>("Edt_To")->text(), QStringLiteral("2023-12-31"));
    // The only record of 2023 belongs to 王五, so 李四 has none in that year.
    QCOMPARE(session.column(0), QStringList{QString()});

    period->setCurrentIndex(period->findText("任意"));
    FindFm->CmbBx_PeriodChange();
    session.control<QComboBox>("CmbBx_Ledger")->setCurrentIndex(1);  // 收入
    FindFm->Search();
    QCOMPARE(session.column(5), QStringList{"年终奖 餐补"});
    session.control<QComboBox>("CmbBx_Ledger")->setCurrentIndex(0);
    session.control<QLineEdit>("Edt_Find")->clear();
    session.control<QLineEdit>("Edt_MinAmount")->setText("1000");
    session.control<QComboBox>("CmbBx_Person")->setCurrentText("张三");
    // Conditions work without any text. Of 张三's records the payout of 35.2 is under the minimum,
    // leaving the bank's 5000 and then the older income of 8000.5.
    FindFm->Search();
    QCOMPARE(session.column(4), (QStringList{"5000", "8000.5"}));
    session.control<QComboBox>("CmbBx_Item")->setCurrentText("工资");
    FindFm->Search();
    QCOMPARE(session.column(4), QStringList{"8000.5"});
    TFindFm::Today = &QDate::currentDate;
}

void TestFind::viewNamesTheDateRange_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("shown");
    // An invalid QDate stands for an open end. The names count from the fixed day 2024-03-15: a
    // whole month or year gets its relative name where the list has one, otherwise its number, and
    // other ranges are written out as dates.
    QTest::newRow("no dates") << QDate() << QDate() << "任意";
    QTest::newRow("this month") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "本月";
    QTest::newRow("last year") << QDate(2023, 1, 1) << QDate(2023, 12, 31) << "去年";
    QTest::newRow("another month") << QDate(2023, 2, 1) << QDate(2023, 2, 28) << "2023年02月";
    QTest::newRow("another year") << QDate(2021, 1, 1) << QDate(2021, 12, 31) << "2021年";
    QTest::newRow("one day") << QDate(2024, 3, 2) << QDate(2024, 3, 2) << "2024-03-02";
    QTest::newRow("a range") << QDate(2024, 2, 5) << QDate(2024, 3, 1) << "2024-02-05 至 2024-03-01";
    QTest::newRow("from a day") << QDate(2024, 2, 5) << QDate() << "2024-02-05 起";
    QTest::newRow("up to a day") << QDate() << QDate(2024, 2, 5) << "至 2024-02-05";
}

// Criteria set from elsewhere (a figure's records) show their date range in 日期 as well as
// in the two date boxes, never 任意 over a range; so does a range typed by hand.
void TestFind::viewNamesTheDateRange() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, shown);
    Session session;
    TFindFm::Today = fixedToday;
    // Today is static and outlives the session, so the guard restores it on every way out,
    // including a failed comparison.
    const auto restoreToday = qScopeGuard([] { TFindFm::Today = &QDate::currentDate; });
    auto* period = session.control<QComboBox>("CmbBx_Period");
    TFindCriteria wanted;
    wanted.from = from;
    wanted.to = to;
    FindFm->showCriteria(wanted);
    QCOMPARE(period->currentText(), shown);
    // Chosen again, the range shown keeps its dates; a quick choice puts its own in place.
    period->setCurrentIndex(period->currentIndex());
    FindFm->CmbBx_PeriodChange();
    QCOMPARE(FindFm->criteria().from, from);
    QCOMPARE(FindFm->criteria().to, to);
    QCOMPARE(period->currentText(), shown);
    period->setCurrentIndex(period->findText("今年"));
    FindFm->CmbBx_PeriodChange();
    QCOMPARE(period->currentText(), QStringLiteral("今年"));
    // The five are the fixed choices 任意, 本月, 上月, 今年 and 去年. A name shown for another range, such
    // as 2023年02月, must not stay in the list once a fixed one is chosen.
    QCOMPARE(period->count(), 5);

    // Typed by hand: the name follows each date as it becomes one.
    auto* fromBox = session.control<QLineEdit>("Edt_From");
    fromBox->clear();
    // The 今年 chosen above left 2024-12-31 in the other box. The unfinished date counts as no first
    // day, so only the end is named; the last digit completes 2024-01-01 and the range is the
    // whole year again.
    typeInto(fromBox, "2024-01-0");
    QCOMPARE(period->currentText(), QStringLiteral("至 2024-12-31"));
    typeInto(fromBox, "1");
    QCOMPARE(period->currentText(), QStringLiteral("今年"));
}

void TestFind::viewListsTheNewestAndCountsAll() {
    Session session;
    // Makes 205 rows in one statement: the zero bytes in hex become ",0" 205 times, and without
    // the first comma they form a JSON array whose keys run from 0 to 204. The last day is
    // therefore 2025-01-01 plus 204 days, 2025-07-24.
    session.db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) "
                    "SELECT date('2025-01-01', '+' || key || ' days'), '赵六', '交通', 0.1, '地铁' "
                    "FROM json_each(json('[' || substr(replace(hex(zeroblob(205)), '00', ',0'), 2) || ']'))");
    auto* find = session.control<QLineEdit>("Edt_Find");
    find->setText("餐");
    FindFm->Search();
    // A newer search stops the count of the one before; only its own totals are shown.
    find->setText("地铁");
    FindFm->Search();
    QCOMPARE(session.column(0).size(), TFindFm::kListed);
    QCOMPARE(session.column(0).first(), QStringLiteral("2025-07-24"));
    // The list stops at 200 records but the totals cover all 205, and 205 times 0.1 is 20.5.
    QTRY_COMPARE(session.control<QLabel>("Lbl_Totals")->text(),
                 QStringLiteral("共 205 条；支出 205 条，合计 20.5；列出最新的 200 条"));
}

void TestFind::viewOpensTheRecordInItsEditor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    // Each text matches exactly one record, so the first row of the list is the one to open.
    QTest::newRow("payout") << "补习" << "补习班";
    QTest::newRow("income") << "年终" << "年终奖 餐补";
}

void TestFind::viewOpensTheRecordInItsEditor() {
    QFETCH(QString, text);
    QFETCH(QString, note);
    Session session;
    session.control<QLineEdit>("Edt_Find")->setText(text);
    FindFm->Search();
    auto* grid = session.control<TStringGrid>("StrGrd_Result");
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    TTable* table = note == "补习班" ? dataFm->Tbl_Payout : dataFm->Tbl_Income;
    THostedView* editor = note == "补习班" ? static_cast<THostedView*>(PayoutFm) : IncomeFm;
    QCOMPARE(editor->panChild()->parentWidget(), MainFm->PanWorkArea);
    // The editor's table must stand on the very record found, not merely be open.
    QCOMPARE(table->FieldByName("beizhu")->AsString(), note);
    QCOMPARE(session.dialogs.count(), 0);
    if (editor != PayoutFm) return;
    // The per-day table beside it shows the record's month (2023-06), not the month of today.
    QCOMPARE(editor->panChild()->findChild<TSpinEdit*>("SpEdit_Year_lst")->text(), QStringLiteral("2023"));
    QCOMPARE(editor->panChild()->findChild<QComboBox*>("CmbBx_Month_lst")->currentText(), QStringLiteral("06"));
    const auto* daily = editor->panChild()->findChild<TStringGrid*>("StrGrd_PayoutDispaly");
    // Row 10 shows the 10th, so row 0 lies above the days, and one more row follows the 30 days of
    // June.
    QCOMPARE(daily->RowCount(), 30 + 2);
    QCOMPARE(daily->Cells(0, 10), QStringLiteral("2023年06月10日"));
}

void TestFind::viewExportsEveryMatch() {
    Session session;
    session.control<QLineEdit>("Edt_Find")->setText("李四");
    FindFm->Search();
    const QString file = session.dir.filePath("found.csv");
    // The answer has to be ready before the click, because the click opens the file dialog.
    session.dialogs.saveFileAnswer(file);
    session.control<QPushButton>("Btn_Export")->click();
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The file starts with the three-byte UTF-8 mark, which is cut off before the text is
    // compared. Lines end in CR LF, and unlike the command's output the export keeps the tab in
    // the note.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)),
             QStringLiteral("日期,账本,人员,项目,金额,备注\r\n"
                            "2024-03-02,支出,李四,水电,210.3,水电费\t三月\r\n"
                            "2024-02-05,支出,李四,餐饮,0.1,聚餐\r\n"
                            "2024-02-05,收入,李四,奖金,1200,年终奖 餐补\r\n"));
}

// A person or item the lists no longer hold is marked in its cell (an income item against the
// income items, a payout item against the payout items; a bank movement's kind never), in the
// language of the program; the export keeps the names as they are.
void TestFind::viewMarksNamesNoLongerListed() {
    Session session;
    // The range is wide enough for all four payouts. It stays in force for the later searches,
    // which change only the ledger and the text.
    FindFm->showCriteria(DrillDown::ledgerBetween(TLedgerKind::Payout, QDate(2000, 1, 1), QDate(2099, 12, 31)));
    QCOMPARE(session.column(2), (QStringList{"李四", "张三", "李四", "王五（已不在列表中）"}));
    QCOMPARE(session.column(3), (QStringList{"水电（已不在列表中）", "餐饮", "餐饮", "教育（已不在列表中）"}));
    session.control<QComboBox>("CmbBx_Ledger")->setCurrentIndex(0);
    session.control<QLineEdit>("Edt_Find")->setText("李四");
    FindFm->Search();
    // 奖金 is marked because the session adds no income items; the payout item 餐饮 is listed and
    // stays plain.
    QCOMPARE(session.column(3), (QStringList{"水电（已不在列表中）", "餐饮", "奖金（已不在列表中）"}));
    session.control<QLineEdit>("Edt_Find")->setText("张三");
    FindFm->Search();
    // 存入 is in no list either, yet it stays unmarked because it is the kind of a bank movement.
    QCOMPARE(session.column(3), (QStringList{"餐饮", "存入", "工资（已不在列表中）"}));
    {
        // The search is run again after the switch, so that the cells are filled while English is
        // in force.
        SpeakingEnglish english;
        session.control<QLineEdit>("Edt_Find")->setText("王五");
        FindFm->Search();
        QCOMPARE(session.column(2), QStringList{"王五 (no longer listed)"});
    }
}

// Provides main() with an application object for the windows. The moc output is included below
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestFind)
#include "tst_find.moc"
