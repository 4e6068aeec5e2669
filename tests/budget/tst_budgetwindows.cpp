/*
 * Checks budgets from the home page lines, the options page, the yearly report and the --budget
 * command. The three window tests share the figures set up by Ledger, and the command test fills a
 * smaller database of its own. Tables are read back as joined text or by cell, and stored budgets
 * through a TBudgetBook, so both the display and the data are compared. The home page takes its
 * day from a function pointer and the report from its constructor. Answers to dialogs are queued
 * before the click that opens them.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "budget/budgetcommand.h"
#include "budget/budgetpanel.h"
#include "budget/frmbudgetpage.h"
#include "budget/frmbudgetreport.h"
#include "data/budget/budgets.h"
#include "data/files/instancelock.h"
#include "data/ledger/frmdata.h"
#include "kit/printreport.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/pdftext.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

using namespace Budgets;

namespace {

// Forecasts depend on this day: on the 15th of a month with 31 days, spending is scaled by 31/15.
QDate today() {
    return QDate(2026, 3, 15);
}

// March 2026 on the 15th: 餐饮 under its budget, 交通 on a pace past it, 房租 over it.
struct Ledger {
    TestDatabase db;
    TdataFm* dm = nullptr;
    Ledger() {
        db.addFamily("张三");
        for (const char* item : {"餐饮", "交通", "房租", "日用"})
            db.addPayoutItem(QString::fromUtf8(item));
        db.addPayout("2026-03-02", "张三", "餐饮", 500);
        db.addPayout("2026-03-03", "张三", "餐饮", 0.07);
        db.addPayout("2026-03-10", "张三", "交通", 200);
        db.addPayout("2026-03-11", "张三", "房租", 2600.5);
        db.addPayout("2026-02-11", "张三", "房租", 2500);
        db.addPayout("2025-03-11", "张三", "日用", 123.45);
        db.exec(
            "INSERT INTO budget (xiangmu, month, jine) VALUES ('餐饮', '2026-01', 2000), ('交通', "
            "'2026-01', 300), "
            "('房租', '2026-02', 2500)");
        dm = db.openDataModule();
    }
    // Builds a new book on the open connection with each call, so a check reads what the windows
    // have stored.
    TBudgetBook book() const { return TBudgetBook(dm->Connect_Data); }
};

// Missing cells count as empty, and empty cells at the end of a row are dropped. The bar column
// therefore leaves no trace in the text, and rows without a forecast simply end earlier.
QStringList rowTexts(const QTableWidget* grid) {
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid->columnCount(); ++col)
            cells << (grid->item(row, col) ? grid->item(row, col)->text() : QString());
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        rows << cells.join('|');
    }
    return rows;
}

struct Run {
    // Differs from the exit codes 0, 1, 3 and 4 that are expected below.
    int code = -1;
    QString out;
    QString err;
};

Run runCommand(const QString& database, const QStringList& arguments) {
    Run result;
    QTextStream out(&result.out), err(&result.err);
    // The program name goes in front because run() takes the argument list with it. Both streams
    // write into the result's strings, so output and errors can be compared apart.
    result.code = BudgetCommand::run(QStringList{"kestrava"} + arguments, database, out, err);
    return result;
}

}  // namespace

class TstBudgetWindows : public QObject {
    Q_OBJECT

private slots:
    // The home page's lines: budget, spent, remaining, forecast, a bar in the state's colour,
    // the total last; another month and the whole year on request; hidden without budgets.
    void homePageLines() {
        Ledger l;
        THomepageFm::Today = &today;
        auto* view = HomepageFm = new THomepageFm;
        view->FirstRun();
        TBudgetPanel* panel = view->budgets();
        // isVisibleTo() tells whether the panel itself is hidden, even if the view is not on
        // screen.
        QVERIFY(panel->isVisibleTo(view));
        auto* grid = panel->findChild<QTableWidget*>("Grd_Budget");
        // 交通 has spent 200 in 15 days, so its forecast is 200 × 31 / 15 = 413.33, past its budget
        // of 300. 房租 is already 100.5 over. The total is forecast from the summed spending:
        // 3300.57 × 31 / 15 = 6821.18.
        QCOMPARE(
            rowTexts(grid),
            (QStringList{"交通|300|200|100|413.33", "房租|2500|2600.5|-100.5|5374.37",
                         "餐饮|2000|500.07|1499.93|1033.48", "合计|4800|3300.57|1499.43|6821.18"}));
        QCOMPARE(grid->item(0, 0)->foreground().color(), TBudgetPanel::stateColour(State::Near));
        QCOMPARE(grid->item(1, 0)->foreground().color(), TBudgetPanel::stateColour(State::Over));
        // Column 5 holds the bar, whose colour is stored as item data and not as text.
        QCOMPARE(grid->item(1, 5)->data(Qt::UserRole + 1).value<QColor>(),
                 TBudgetPanel::stateColour(State::Over));
        QCOMPARE(grid->item(2, 5)->data(Qt::UserRole + 1).value<QColor>(),
                 TBudgetPanel::stateColour(State::Under));
        auto* month = panel->findChild<QComboBox*>("Cmb_BudgetMonth");
        // Index 1 is February, where the forecast equals what was spent because the month is over.
        // The handler is called directly, so the refresh does not hang on which signal of the box
        // is connected.
        month->setCurrentIndex(1);
        panel->Cmb_BudgetMonthChange();
        QCOMPARE(rowTexts(grid), (QStringList{"交通|300|0|300|0", "房租|2500|2500|0|2500",
                                              "餐饮|2000|0|2000|0", "合计|4800|2500|2300|2500"}));
        month->setCurrentIndex(12);  // 全年
        panel->Cmb_BudgetMonthChange();
        // Twelve months and the total. January has 2000 + 300 = 2300, as the budget for 房租 starts
        // in February; the other eleven have 4800, so the year comes to 2300 + 52800 = 55100.
        QCOMPARE(grid->rowCount(), 13);
        QCOMPARE(rowTexts(grid).first(), QString("2026年01月|2300|0|2300"));
        QCOMPARE(rowTexts(grid).last(), QString("共计|55100|5800.57|49299.43"));
        // The month chosen stays while the year does; a year without budgets hides the lines.
        view->SpEdit_YearChange();
        // 0 stands for the whole year.
        QCOMPARE(panel->shownMonth(), 0);
        // Deleted behind the panel's back, so it is the next refresh that has to notice and hide
        // it.
        l.db.exec("DELETE FROM budget");
        view->SpEdit_YearChange();
        QVERIFY(!panel->isVisibleTo(view));
        delete view;
        HomepageFm = nullptr;
        THomepageFm::Today = &QDate::currentDate;
    }

    // 选项 → 收支 → 预算: set, change and end a budget from the chosen month on, and the two
    // starting points, each asked first.
    void optionsPage() {
        Ledger l;
        ScriptedDialogs dialogs;
        // The page is given no connection, yet it lists the items of l, so l must be opened before
        // it.
        TBudgetPage page;
        page.findChild<QDateEdit*>("Dte_BudgetMonth")->setDate(QDate(2026, 3, 1));
        page.fillList();
        auto* grid = page.findChild<QTableWidget*>("Grd_Budgets");
        // After the item come its budget, the month it holds from, last month's spending and that
        // of the same month a year ago. Items without a budget are listed as well, so that one can
        // be set.
        QCOMPARE(rowTexts(grid), (QStringList{"合计（整月）|||2500|123.45", "餐饮|2000|2026-01|0|0",
                                              "交通|300|2026-01|0|0", "房租|2500|2026-02|2500|0",
                                              "日用|||0|123.45"}));
        // The first line is the budget for the whole month, which is stored next to those of the
        // items.
        grid->setCurrentCell(0, 1);
        page.findChild<QLineEdit*>("Edit_BudgetAmount")->setText("5000");
        page.findChild<QPushButton*>("Btn_SetBudget")->click();
        // Choosing a line loads its budget into the field, here the 300 of 交通.
        grid->setCurrentCell(2, 1);
        QCOMPARE(page.findChild<QLineEdit*>("Edit_BudgetAmount")->text(), QString("300"));
        page.findChild<QPushButton*>("Btn_EndBudget")->click();
        QCOMPARE(l.book().budgetsIn(QDate(2026, 3, 1)),
                 (QMap<QString, double>{{"", 5000}, {"餐饮", 2000}, {"房租", 2500}}));
        // Ending takes effect from March on, and earlier months keep their budget.
        QCOMPARE(l.book().budgetsIn(QDate(2026, 2, 1)).value("交通"), 300.0);
        QCOMPARE(grid->currentRow(), 2);  // the row stays chosen
        // 按去年同月实际: 日用 spent 123.45 in March 2025; asked first, 否 changes nothing.
        dialogs.answerNext(Dialogs::Answer::No);
        page.findChild<QPushButton*>("Btn_FromLastYear")->click();
        QVERIFY(!l.book().budgetsIn(QDate(2026, 3, 1)).contains("日用"));
        dialogs.answerNext(Dialogs::Answer::Yes);
        page.findChild<QPushButton*>("Btn_FromLastYear")->click();
        QCOMPARE(l.book().budgetsIn(QDate(2026, 3, 1)).value("日用"), 123.45);
        // 与上月相同: the month's own changes go.
        dialogs.answerNext(Dialogs::Answer::Yes);
        page.findChild<QPushButton*>("Btn_SameAsLastMonth")->click();
        // February has neither the total of 5000 nor one for 日用, and 交通 still has its 300 there,
        // so March loses all three changes made above.
        QCOMPARE(l.book().budgetsIn(QDate(2026, 3, 1)), l.book().budgetsIn(QDate(2026, 2, 1)));
        // A text that is no amount is refused and stores nothing.
        grid->setCurrentCell(1, 1);
        page.findChild<QLineEdit*>("Edit_BudgetAmount")->setText("abc");
        page.findChild<QPushButton*>("Btn_SetBudget")->click();
        QVERIFY(dialogs.last().text.contains("abc"));
        QCOMPARE(l.book().budgetsIn(QDate(2026, 3, 1)).value("餐饮"), 2000.0);
    }

    // The report: budget, actual and difference per item and month, with 共计 exact; printed
    // and saved as CSV.
    void report() {
        Ledger l;
        ScriptedDialogs dialogs;
        TBudgetReportFm report(l.dm->Connect_Data, 2026, today());
        const auto* grid = report.findChild<TStringGrid*>("Grd_BudgetReport");
        // A header, then three lines for each of the three budgeted items and for the total:
        // budget, actual and difference.
        QCOMPARE(grid->RowCount(), 1 + 4 * 3);
        // Item, kind, twelve months and 共计. Cells() takes the column first, so January is column 2
        // and December column 13.
        QCOMPARE(grid->ColCount(), 15);
        QCOMPARE(grid->Cells(0, 1) + grid->Cells(1, 1), QString("交通预算"));
        QCOMPARE(grid->Cells(3, 4), QString("2500"));     // 房租's budget in February
        QCOMPARE(grid->Cells(2, 4), QString());           // none in January
        QCOMPARE(grid->Cells(14, 5), QString("5100.5"));  // 房租's actual 共计
        // Eleven months of 2500 make 27500, less the 5100.5 spent leaves 22399.5.
        QCOMPARE(grid->Cells(14, 6), QString("22399.5"));
        QCOMPARE(grid->Cells(1, 11), QString("实际"));
        // Row 11 is the second line of its block, which shows that the item's name is repeated on
        // each line.
        QCOMPARE(grid->Cells(0, 11), QString("合计"));
        QCOMPARE(grid->Cells(14, 11), QString("5800.57"));
        QTemporaryDir dir;
        const QString csv = dir.filePath("budget.csv");
        dialogs.saveFileAnswer(csv);
        report.Btn_ExportCsvClick();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The payouts of 500 and 0.07 share the March field, and months without spending are
        // written as 0.
        QVERIFY(text.contains("餐饮,实际,0,0,500.07,0,"));
        const TPrintReport printed = report.printedReport();
        QCOMPARE(printed.title(), QString("预算报告"));
        const QString pdf = dir.filePath("budget.pdf");
        dialogs.saveFileAnswer(pdf);
        report.findChild<QAction*>("Act_ReportPdf")->trigger();
        QVERIFY(pdfText(pdf).contains("预算执行表"));
    }

    // --budget: set, end and print with the exit codes of --import.
    void commandLine() {
        TestDatabase db;
        db.addPayoutItem("餐饮");
        // 1999.93 and 0.07 must print as exactly 2000. The 10 for 交通 has no budget of its own but
        // counts toward the total, giving 2010.
        db.addPayout("2026-01-05", "张三", "餐饮", 1999.93);
        db.addPayout("2026-01-06", "张三", "餐饮", 0.07);
        db.addPayout("2026-01-06", "张三", "交通", 10);
        Run set = runCommand(db.path(), {"--budget", "餐饮", "1500", "--from", "2026-01"});
        QCOMPARE(set.code, 0);
        QCOMPARE(runCommand(db.path(), {"--budget", "total", "3000", "--from", "2025-12"}).code, 0);
        Run printed = runCommand(db.path(), {"--budget", "2026-01"});
        QCOMPARE(printed.code, 0);
        // The tabs separate budget, spent and what remains, so 1500 - 2000 gives -500, with the
        // forecast last.
        QCOMPARE(printed.out,
                 QString("餐饮\t1500\t2000\t-500\t2000\ntotal\t3000\t2010\t990\t2010\n"));
        QCOMPARE(runCommand(db.path(), {"--budget", "餐饮", "--end", "2026-01"}).code, 0);
        // Ending what holds nowhere says so and writes nothing.
        const int changes = db.scalar("SELECT count(*) FROM budget").toInt();
        // June 2025 lies before both budgets, so there is nothing to end. That is reported on the
        // error stream but still counts as success.
        const Run nothing = runCommand(db.path(), {"--budget", "餐饮", "--end", "2025-06"});
        QCOMPARE(nothing.code, 0);
        QVERIFY2(nothing.err.contains(QStringLiteral("没有预算")), qPrintable(nothing.err));
        QCOMPARE(db.scalar("SELECT count(*) FROM budget").toInt(), changes);
        QCOMPARE(runCommand(db.path(), {"--budget", "2026-01"}).out,
                 QString("total\t3000\t2010\t990\t2010\n"));
        // The total starts in December 2025, so the month before prints nothing.
        QCOMPARE(runCommand(db.path(), {"--budget", "2025-11"}).out, QString());
        // Wrong arguments: usage and 1, nothing written.
        for (const QStringList& wrong :
             QList<QStringList>{{"--budget"},
                                {"--budget", "2026-13"},
                                {"--budget", "餐饮", "-1", "--from", "2026-01"},
                                {"--budget", "餐饮", "abc", "--from", "2026-01"},
                                {"--budget", "餐饮", "100", "--from", "2026-1"},
                                {"--budget", "餐饮", "100"},
                                {"--budget", "2026-01", "extra"},
                                {"--budget", "餐饮", "--end", "2026-01", "--from", "2026-01"},
                                {"--budget", "2026-01", "--bogus"},
                                {"--budget", "房租", "100", "--from", "2026-01"}}) {
            const Run run = runCommand(db.path(), wrong);
            QCOMPARE(run.code, 1);
            // A sentence that says what is wrong, ended as Chinese sentences are.
            QVERIFY2(run.err.trimmed().split('\n').first().endsWith(QStringLiteral("。")), qPrintable(run.err));
        }
        QVERIFY(runCommand(db.path(), {"--budget", "餐饮", "100"}).err.contains("--from"));
        // One row for the total and one that ends 餐饮. Counted after the loop, it also shows that
        // none of the wrong calls wrote a row.
        QCOMPARE(db.scalar("SELECT count(*) FROM budget").toInt(),
                 2);  // the end took the place of the set
        // A ledger a running program holds is not written; printing still reads it.
        TInstanceLock program(db.path());
        QCOMPARE(program.acquire(), TInstanceLock::Outcome::Acquired);
        QCOMPARE(runCommand(db.path(), {"--budget", "餐饮", "1", "--from", "2026-01"}).code, 3);
        QCOMPARE(runCommand(db.path(), {"--budget", "2026-01"}).code, 0);
        QCOMPARE(runCommand(db.folder() + "/missing.db", {"--budget", "2026-01"}).code, 4);
    }
};

QTEST_MAIN(TstBudgetWindows)
#include "tst_budgetwindows.moc"
