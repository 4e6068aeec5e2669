// What a new user meets in the first hour: tables and labels that read whole, a per-day
// table that starts afresh after 清空, CSV files named after their list and period, chart
// axes that read as amounts, and Qt's own texts in Chinese.
#include "app/application.h"
#include "common/gridexport.h"
#include "data/ledger/frmdata.h"
#include "kit/charts.h"
#include "kit/stringgrid.h"
#include "kit/dbgrid.h"
#include "kit/spinedit.h"
#include "stats/frmhomepage.h"
#include "support/ledgersession.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The cast is unchecked, so the name given must belong to a TStringGrid. In these grids Cells
// takes the column first, then the row, with row 0 and column 0 holding the headings.
TStringGrid* cellGrid(const LedgerSession& session, const char* name) {
    return static_cast<TStringGrid*>(session.control(QLatin1String(name)));
}

// Fills the per-day table's own year and month fields, then clicks 显示. Unless the combo is
// editable, setCurrentText changes nothing when no entry has that text, so the month must be
// written as the list writes it.
void showDays(const LedgerSession& session, const QString& year, const QString& month) {
    static_cast<TSpinEdit*>(session.control("SpEdit_Year_lst"))->setText(year);
    static_cast<QComboBox*>(session.control("CmbBx_Month_lst"))->setCurrentText(month);
    session.button("Btn_Display")->click();
}

// Puts one entry in each list, so the records added later have names to refer to. 餐饮 is the first
// payout item, and so the first item column and the first batch row.
void fillLists(TestDatabase& db) {
    db.addFamily("张三");
    db.addPayoutItem("餐饮");
    db.addIncomeItem("工资");
    db.addBankAccount("工商银行", "6222021001");
}

}  // namespace

class TstFirstLook : public QObject {
    Q_OBJECT

private slots:
    void dailyTableAfterClear();
    void printingDaysNeedsATable();
    // Qt Test pairs a slot with the one of the same name ending in _data, and runs it once for
    // each row added there.
    void csvNames_data();
    void csvNames();
    void longItemNamesLeaveTheAmountInView();
    void chartAxisLabels_data();
    void chartAxisLabels();
    void bankBalancesShowWhole();
    void qtTextsInChinese();
};

// After 清空, 显示 shows "无统计数据" alone, whole: no column, row or number of the table before.
void TstFirstLook::dailyTableAfterClear() {
    TestDatabase db;
    fillLists(db);
    db.addPayout("2026-12-01", "张三", "餐饮", 35.5);
    LedgerSession session(db, LedgerSession::Editor::Payout);
    showDays(session, "2026", "12");
    TStringGrid* days = cellGrid(session, "StrGrd_PayoutDispaly");
    QCOMPARE(days->Cells(1, 0), QString("餐饮"));

    // The year and month fields are left as they were, so the second click asks for the same month
    // and differs only in finding no records.
    session.dm->DeleteTableTable();
    session.button("Btn_Display")->click();
    // The counts include the heading row and column, so 2 by 2 is a single body cell. The message
    // stands in the corner and the three other cells, joined for one comparison, are empty.
    QCOMPARE(days->ColCount(), 2);
    QCOMPARE(days->RowCount(), 2);
    QCOMPARE(days->Cells(0, 0), QString("无统计数据"));
    QCOMPARE(days->Cells(1, 0) + days->Cells(0, 1) + days->Cells(1, 1), QString());
    // The text is measured in the header's own font and compared with the minimum width, which the
    // layout can't undercut, rather than with the width the header happens to have.
    const int needed = days->verticalHeader()->fontMetrics().horizontalAdvance("无统计数据");
    QVERIFY2(days->verticalHeader()->minimumWidth() >= needed,
             qPrintable(QString("%1 < %2").arg(days->verticalHeader()->minimumWidth()).arg(needed)));

    // Nothing to print now: said so, and no preview of an empty grid.
    session.dialogs.clear();
    session.button("Btn_PrintDays")->click();
    QCOMPARE(session.dialogs.count(), 1);
    QCOMPARE(session.dialogs.last().icon, Dialogs::Icon::Information);
    QVERIFY(session.dialogs.last().text.startsWith("没有可打印的每日支出"));
}

// The same button is clicked before and after 显示 has filled the table. The recorder is emptied
// before each click, so a count of 1 also proves that no message came ahead of the preview.
void TstFirstLook::printingDaysNeedsATable() {
    TestDatabase db;
    fillLists(db);
    db.addPayout("2026-12-01", "张三", "餐饮", 35.5);
    LedgerSession session(db, LedgerSession::Editor::Payout);
    session.dialogs.clear();
    session.button("Btn_PrintDays")->click();
    QCOMPARE(session.dialogs.count(), 1);
    QCOMPARE(session.dialogs.last().kind, Dialogs::Request::Kind::Message);
    QVERIFY(session.dialogs.last().text.startsWith("没有可打印的每日支出"));

    showDays(session, "2026", "12");
    session.dialogs.clear();
    session.button("Btn_PrintDays")->click();
    QCOMPARE(session.dialogs.count(), 1);
    QCOMPARE(session.dialogs.last().kind, Dialogs::Request::Kind::PrintPreview);
}

// Each list proposes a file of its own: the list's name, and the period or account it shows.
void TstFirstLook::csvNames_data() {
    // The editor travels as an int and is turned back into LedgerSession::Editor in csvNames.
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("proposed");
    const int income = int(LedgerSession::Editor::Income);
    const int payout = int(LedgerSession::Editor::Payout);
    const int bank = int(LedgerSession::Editor::Bank);
    QTest::newRow("income list") << income << "DbGrd_Income" << false << "收入列表.csv";
    QTest::newRow("income list, one month") << income << "DbGrd_Income" << true << "收入列表-2026-12.csv";
    // The payout editor's list is also called DbGrd_Income, so this row shows that the proposed
    // name doesn't follow from the control's name alone.
    QTest::newRow("payout list, one month") << payout << "DbGrd_Income" << true << "支出列表-2026-12.csv";
    // Not marked as filtered, because the period comes from the fields that showDays sets and not
    // from the list's own filter.
    QTest::newRow("per-day table") << payout << "StrGrd_PayoutDispaly" << false << "每日支出-2026-12.csv";
    QTest::newRow("bank list") << bank << "DbGrd_Bank" << false << "银行记录.csv";
    QTest::newRow("bank list, one account") << bank << "DbGrd_Bank" << true << "银行记录-工商银行-6222021001.csv";
}

void TstFirstLook::csvNames() {
    QFETCH(int, editor);
    QFETCH(QString, grid);
    QFETCH(bool, filtered);
    QFETCH(QString, proposed);
    TestDatabase db;
    fillLists(db);
    db.addPayout("2026-12-01", "张三", "餐饮", 35.5);
    LedgerSession session(db, LedgerSession::Editor(editor));
    if (grid == "StrGrd_PayoutDispaly") showDays(session, "2026", "12");
    if (filtered && editor == int(LedgerSession::Editor::Bank)) {
        static_cast<QRadioButton*>(session.control("Radio_Btn_bank"))->click();
        static_cast<QComboBox*>(session.control("CmbBx_Banklst"))->setCurrentText("工商银行-6222021001");
    } else if (filtered) {
        // The list's filter has its own fields, SpEdit_Year and CmbBx_Month, apart from the ones
        // ending in _lst that serve the per-day table.
        static_cast<QRadioButton*>(session.control("Radio_Btn_Month"))->click();
        static_cast<TSpinEdit*>(session.control("SpEdit_Year"))->setText("2026");
        static_cast<QComboBox*>(session.control("CmbBx_Month"))->setCurrentText("12");
    }
    session.dialogs.clear();
    ExportGridAsCsv(static_cast<QAbstractItemView*>(session.control(grid)));
    QCOMPARE(session.dialogs.count(), 1);
    // Taking the bare file name keeps the folder proposed by the dialog out of the comparison.
    QCOMPARE(QFileInfo(session.dialogs.last().fileName).fileName(), proposed);
}

// A long item name is shortened in the batch's item column, whole in its tooltip; 金额 and
// 备注 stay where they are.
void TstFirstLook::longItemNamesLeaveTheAmountInView() {
    TestDatabase db;
    fillLists(db);
    const QString longName = QString("水电煤气及物业管理费用（含公摊）");
    db.addPayoutItem(longName);
    LedgerSession session(db, LedgerSession::Editor::Payout);
    static_cast<QTabWidget*>(session.control("PgCtrl"))->setCurrentIndex(1);
    session.button("Btn_AddMuch")->click();
    TStringGrid* batch = cellGrid(session, "StrGrd_AddMuch");
    // The cell keeps the whole name. Only the text the header displays is shortened, so code that
    // reads Cells still gets the real item.
    QCOMPARE(batch->Cells(0, 2), longName);
    // The header is exactly as wide as column 0 is set to be. Had it grown to fit the long name,
    // it would have pushed the columns beside it to the right.
    QCOMPARE(batch->verticalHeader()->minimumWidth(), batch->ColWidths(0));
    const QString shown = batch->model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString();
    // U+2026 is the ellipsis. The length is checked too, since a whole name with an ellipsis added
    // would also end in one.
    QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < longName.size(), qPrintable(shown));
    QCOMPARE(batch->model()->headerData(1, Qt::Vertical, Qt::ToolTipRole).toString(), longName);
    // A name that fits is shown unchanged, without an ellipsis.
    QCOMPARE(batch->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString("餐饮"));
}

// The value axis reads as distinct amounts whatever the year holds, nothing included.
void TstFirstLook::chartAxisLabels_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // With nothing but zeros there is no largest value to scale by, and the axis still runs from 0
    // to 100.
    QTest::newRow("empty year") << QList<double>(12, 0.0) << "0" << "100";
    // Whole-number labels would repeat between 0 and 0.5, so one decimal is expected here. The
    // large amount below is expected without decimals or an exponent, up to 150000, which lies
    // above 123456.78.
    QTest::newRow("below one") << QList<double>{0.5, 0.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "0.0" << "0.5";
    QTest::newRow("six figures") << QList<double>{123456.78, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "0" << "150000";
}

void TstFirstLook::chartAxisLabels() {
    QFETCH(QList<double>, values);
    QFETCH(QString, first);
    QFETCH(QString, last);
    TChartView chart;
    Charts::Bars bars;
    bars.title = "2019年每月收入与支出";
    for (int month = 1; month <= 12; ++month) bars.categories << QString("%1月").arg(month);
    bars.series << Charts::Series{"收入", values, QColor()};
    chart.showBars(bars);
    const QStringList labels = chart.valueLabels();
    QVERIFY(labels.size() >= 2);
    QCOMPARE(labels.first(), first);
    QCOMPARE(labels.last(), last);
    // A set drops duplicates, so the two sizes are equal only when no label occurs twice.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
}

// However long a balance, the home page's left panel is wide enough to show it.
void TstFirstLook::bankBalancesShowWhole() {
    ScriptedDialogs dialogs;
    TestDatabase db;
    db.addBankAccount("中国工商银行股份有限公司", "6222021001123456789");
    // Taking out 4622.1259999999 and paying in 0.000001 leaves -4622.1259989999, a balance with
    // ten decimals. The account is written as the bank's name and number joined by a hyphen.
    db.addBank("2026-01-01", "张三", "中国工商银行股份有限公司-6222021001123456789", "取出", 4622.1259999999);
    db.addBank("2026-01-01", "张三", "中国工商银行股份有限公司-6222021001123456789", "存入", 0.000001);
    db.openDataModule();
    THomepageFm view;
    view.resize(760, 544);
    view.FirstRun();
    view.show();
    // Widths are read only once the window is exposed, when the layout has given the panel its
    // size.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* bank = view.findChild<TStringGrid*>("Strgrd_Bank");
    QCOMPARE(bank->Cells(1, 1), QString("-4622.1259989999"));
    // The viewport leaves out the row header, so the header's width is counted on both sides of
    // the comparison.
    int columns = bank->verticalHeader()->width();
    for (int c = 0; c < bank->model()->columnCount(); ++c) columns += bank->columnWidth(c);
    QVERIFY2(bank->viewport()->width() + bank->verticalHeader()->width() >= columns,
             qPrintable(QString("%1 shown of %2").arg(bank->viewport()->width()).arg(columns)));
}

void TstFirstLook::qtTextsInChinese() {
    // The translations must be installed before the lookups, because translate returns the English
    // source text when it finds no entry.
    QVERIFY(InstallQtTranslations());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("是(&Y)"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
}

QTEST_MAIN(TstFirstLook)
#include "tst_firstlook.moc"
