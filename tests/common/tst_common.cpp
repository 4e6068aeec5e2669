/*
 * Checks the shared helpers that read columns into lists, cut and convert text, total queries and
 * grids, and move a panel into a host widget. Database tests put their records into a TestDatabase
 * first, then open the data module and hand its tables and queries to the helper under test. Grid
 * tests go through fillGrid and gridCells, so input and result are both plain rows of text. The
 * test class holds no fields; each test builds its fixtures as locals.
 */
#include "common/common.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "kit/stringgrid.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Fills a grid of the given size from rows of cell texts (row-major, missing cells blank).
void fillGrid(TStringGrid& grid, int cols, int rows, const QList<QStringList>& cells) {
    // The size is set before the texts go in, so they land in cells that already exist.
    grid.setColCount(cols);
    grid.setRowCount(rows);
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c) grid.setCells(c, r, cells[r][c]);
}

// Takes the whole grid, headings and totals included, as rows of columns. That is the layout
// fillGrid accepts, so a result can be compared directly with a literal table although Cells takes
// the column first.
QList<QStringList> gridCells(const TStringGrid& grid) {
    QList<QStringList> cells;
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.ColCount(); ++c) row << grid.Cells(c, r);
        cells << row;
    }
    return cells;
}

}  // namespace

// Qt Test calls the private slots in the order they are declared here. A slot ending in _data is
// not a test itself: it supplies the rows for the slot of the same name without the suffix, which
// then runs once per row.
class TstCommon : public QObject {
    Q_OBJECT

private slots:
    void columnReadersKeepCurrentRecord();
    void columnReadersOnEmptyTable();
    void columnReadersFailOnNullAndUnknownField();
    void tablePairToList();
    void fillFamilyComboReplacesItems();

    void copyText_data();
    void copyText();
    void twoDigits_data();
    void twoDigits();
    void daysInMonth_data();
    void daysInMonth();
    void textToFloat_data();
    void textToFloat();

    void sumQueryField_data();
    void sumQueryField();
    void sumQueryFieldOnClosedQuery();

    void fillGridTotals_data();
    void fillGridTotals();
    void fillGridTotalsStopsAtNonNumber_data();
    void fillGridTotalsStopsAtNonNumber();
    void gridHasAmounts_data();
    void gridHasAmounts();
    void gridHasAmountsFailsOnNonNumber();
    void resetGridLeavesBlankTwoByTwo();

    void hostViewHandsBackOnlyPanChild();
};

void TstCommon::columnReadersKeepCurrentRecord() {
    TestDatabase db;
    // The repeated name shows that the readers return one entry per record and do not merge equal
    // values.
    for (const char* name : {"张三", "李四", "李四", "王五"}) db.addFamily(QString::fromUtf8(name));
    TdataFm* dm = db.openDataModule();
    const QStringList expected = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("李四"),
                                  QStringLiteral("王五")};

    // Record numbers count from 1. Record 3 of 4 is neither first nor last, so a reader that left
    // the cursor at either end of its scan would fail the RecNo check.
    dm->Tbl_family_option->setRecNo(3);
    QCOMPARE(TableColumnToList(dm->Tbl_family_option, QStringLiteral("xm")), expected);
    QCOMPARE(dm->Tbl_family_option->RecNo(), 3);

    TQuery* query = dm->Qry_Income_Xiangmu;
    // Without ORDER BY the database may return rows in any order; rowid ties the result to the
    // order of insertion that the expected list uses.
    query->setSQL(QStringLiteral("SELECT xm FROM family_Option ORDER BY rowid"));
    query->Open();
    query->setRecNo(3);
    QCOMPARE(QueryColumnToList(query, QStringLiteral("xm")), expected);
    QCOMPARE(query->RecNo(), 3);
}

// A table without records gives an empty list and no exception, for the single column as well as
// for the pair.
void TstCommon::columnReadersOnEmptyTable() {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    QVERIFY(TableColumnToList(dm->Tbl_family_option, QStringLiteral("xm")).isEmpty());
    QVERIFY(TablePairToList(dm->Tbl_Bank_Option, QStringLiteral("yhmc"), QStringLiteral("zh")).isEmpty());
}

void TstCommon::columnReadersFailOnNullAndUnknownField() {
    TestDatabase db;
    db.addFamily(QStringLiteral("张三"));
    db.addFamily(QStringLiteral("李四"));
    // Only the first of the two records gets a cw value, so the scan succeeds once before it meets
    // the null.
    db.exec(QStringLiteral("UPDATE family_Option SET cw = ? WHERE xm = ?"), {QStringLiteral("父亲"), QStringLiteral("张三")});
    TdataFm* dm = db.openDataModule();
    TTable* family = dm->Tbl_family_option;

    // The second record has no cw: the scan ends there and stays on it.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, TableColumnToList(family, QStringLiteral("cw")));
    QCOMPARE(family->RecNo(), 2);
    // An unknown field raises the same exception type as a null value, so a caller cannot tell the
    // two apart by type.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, TableColumnToList(family, QStringLiteral("nosuchfield")));
}

void TstCommon::tablePairToList() {
    TestDatabase db;
    db.addBankAccount(QStringLiteral("工商银行"), QStringLiteral("6222001"));
    db.addBankAccount(QStringLiteral("建设银行"), QStringLiteral("4367"));
    db.addBankAccount(QStringLiteral("农业银行"), QStringLiteral("9559"));
    db.addFamily(QStringLiteral("张三"));
    TdataFm* dm = db.openDataModule();

    dm->Tbl_Bank_Option->setRecNo(3);
    // The two fields are joined with a hyphen in record order: yhmc "建设银行" and zh "4367" become
    // "建设银行-4367".
    QCOMPARE(TablePairToList(dm->Tbl_Bank_Option, QStringLiteral("yhmc"), QStringLiteral("zh")),
             (QStringList{QStringLiteral("工商银行-6222001"), QStringLiteral("建设银行-4367"),
                          QStringLiteral("农业银行-9559")}));
    QCOMPARE(dm->Tbl_Bank_Option->RecNo(), 3);

    // A null on either side makes the joined value null, which cannot be read as text.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             TablePairToList(dm->Tbl_family_option, QStringLiteral("xm"), QStringLiteral("cw")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             TablePairToList(dm->Tbl_family_option, QStringLiteral("cw"), QStringLiteral("xm")));
}

void TstCommon::fillFamilyComboReplacesItems() {
    TestDatabase db;
    db.addFamily(QStringLiteral("张三"));
    db.addFamily(QStringLiteral("李四"));
    // FillFamilyCombo receives only the combo box, so the data module has to be open before the
    // call for the names to be found.
    db.openDataModule();
    QComboBox combo;
    // One old item is foreign to the table and one is also a family name. Appending would leave
    // four items and skipping duplicates three, so only a full replacement gives the expected two.
    combo.addItems({QStringLiteral("旧的"), QStringLiteral("张三")});
    FillFamilyCombo(&combo);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}

void TstCommon::copyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // Positions count from 1: in this text position 6 is the "0" of the month, so two characters
    // from there give "05".
    const QString date = QStringLiteral("2012-05-07");
    QTest::newRow("year from position 0") << date << 0 << 4 << QStringLiteral("2012");
    // A position below 1 is moved up to 1 without shortening the count, so -3 with count 4 still
    // gives four characters.
    QTest::newRow("negative position") << date << -3 << 4 << QStringLiteral("2012");
    QTest::newRow("month") << date << 6 << 2 << QStringLiteral("05");
    // Only two characters are left from position 9, so a count of 5 is cut to what exists.
    QTest::newRow("runs past the end") << date << 9 << 5 << QStringLiteral("07");
    QTest::newRow("last character") << date << 10 << 1 << QStringLiteral("7");
    // QCOMPARE treats a null and an empty QString as equal, so the rows expecting QString() only
    // require that no text comes back.
    QTest::newRow("beyond the end") << date << 11 << 1 << QString();
    QTest::newRow("count 0") << date << 1 << 0 << QString();
    QTest::newRow("negative count") << date << 1 << -1 << QString();
    QTest::newRow("empty text") << QString() << 1 << 3 << QString();
    // Position and count are in characters and not in encoded bytes: the third and fourth
    // characters are "银行".
    QTest::newRow("chinese") << QStringLiteral("工商银行-6222") << 3 << 2 << QStringLiteral("银行");
}

void TstCommon::copyText() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(CopyText(text, position, count), expected);
}

void TstCommon::twoDigits_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0 << QStringLiteral("00");
    QTest::newRow("7") << 7 << QStringLiteral("07");
    QTest::newRow("9") << 9 << QStringLiteral("09");
    QTest::newRow("10") << 10 << QStringLiteral("10");
    QTest::newRow("12") << 12 << QStringLiteral("12");
    // Two digits is a minimum width; longer numbers are not cut.
    QTest::newRow("123") << 123 << QStringLiteral("123");
    // The zero is put in front of any number below 10, negative ones included, so it ends up
    // before the sign.
    QTest::newRow("-5") << -5 << QStringLiteral("0-5");
}

void TstCommon::twoDigits() {
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(TwoDigits(number), expected);
}

void TstCommon::daysInMonth_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("expected");
    QTest::newRow("Feb 2000") << 2000 << 2 << 29;
    QTest::newRow("Feb 2012") << 2012 << 2 << 29;
    // The full Gregorian rule applies: 1900 divides by 100 but not by 400 and has 28 days in
    // February, while 2000 divides by 400 and has 29.
    QTest::newRow("Feb 1900") << 1900 << 2 << 28;
    QTest::newRow("Feb 2013") << 2013 << 2 << 28;
    QTest::newRow("Jan") << 2013 << 1 << 31;
    QTest::newRow("Apr") << 2013 << 4 << 30;
    QTest::newRow("Jun") << 2013 << 6 << 30;
    QTest::newRow("Sep") << 2013 << 9 << 30;
    QTest::newRow("Nov") << 2013 << 11 << 30;
    QTest::newRow("Dec") << 2013 << 12 << 31;
    // Months outside 1 to 12 give 0 and no exception, so callers can test the result for a bad
    // month.
    QTest::newRow("month 0") << 2013 << 0 << 0;
    QTest::newRow("month 13") << 2013 << 13 << 0;
    // The year is taken as 16 bits: 65536 + 2000 tests as 2000.
    QTest::newRow("year wraps to 16 bits") << 67536 << 2 << 29;
}

void TstCommon::daysInMonth() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, expected);
    QCOMPARE(DaysInMonth(year, static_cast<unsigned short>(month)), expected);
}

void TstCommon::textToFloat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // An empty error means the text must convert to the expected value. Otherwise the column holds
    // the full message, and the 0.0 beside it is not compared.
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << 0.0 << QString();
    QTest::newRow("whole") << QStringLiteral("1200") << 1200.0 << QString();
    QTest::newRow("negative") << QStringLiteral("-35.5") << -35.5 << QString();
    QTest::newRow("scientific") << QStringLiteral("1E15") << 1e15 << QString();
    QTest::newRow("abc") << QStringLiteral("abc") << 0.0 << QStringLiteral("“abc”不是有效的数字。");
    // Only truly empty text reads as 0; a single space is already a conversion error.
    QTest::newRow("blank") << QStringLiteral(" ") << 0.0 << QStringLiteral("“ ”不是有效的数字。");
}

void TstCommon::textToFloat() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(QString, error);
    if (error.isEmpty()) {
        QCOMPARE(TextToFloat(text), expected);
        return;
    }
    // The exception is caught by hand because its message is compared too, and that message quotes
    // the rejected text.
    try {
        TextToFloat(text);
        QFAIL("no conversion error");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), error);
    }
}

void TstCommon::sumQueryField_data() {
    QTest::addColumn<QVariantList>("amounts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no records") << QVariantList{} << QStringLiteral("0");
    // In binary floating point 0.1 + 0.2 is 0.30000000000000004; the sum has to be rounded when it
    // is turned into text.
    QTest::newRow("0.1 + 0.2") << QVariantList{0.1, 0.2} << QStringLiteral("0.3");
    // A null amount adds nothing and does not stop the sum: 1200 + 0 - 35.5 = 1164.5.
    QTest::newRow("null reads 0") << QVariantList{1200, QVariant(), -35.5} << QStringLiteral("1164.5");
    QTest::newRow("cancel out") << QVariantList{5, -5, 0} << QStringLiteral("0");
    // The sum is 1000000000000000, which has 16 digits and is written in exponent form.
    QTest::newRow("large") << QVariantList{999999999999999.0, 1} << QStringLiteral("1E15");
}

void TstCommon::sumQueryField() {
    QFETCH(QVariantList, amounts);
    QFETCH(QString, expected);
    TestDatabase db;
    // A null QVariant is bound as SQL NULL, so that record exists but has no amount.
    for (const QVariant& amount : amounts)
        db.exec(QStringLiteral("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES (?,?,?,?)"),
                {QStringLiteral("2012-05-07"), QStringLiteral("张三"), QStringLiteral("工资"), amount});
    TdataFm* dm = db.openDataModule();
    TQuery* query = dm->Qry_income_stat_jine;
    query->setSQL(QStringLiteral("SELECT jine FROM income ORDER BY Id"));
    query->Open();
    // With three or more amounts the cursor is put on record 3 before summing. Shorter sets keep
    // the position Open gave them, which is noted before the call because the sum must restore it.
    const int current = amounts.size() >= 3 ? 3 : query->RecNo();
    if (amounts.size() >= 3) query->setRecNo(3);
    QCOMPARE(SumQueryField(query, QStringLiteral("jine")), expected);
    QCOMPARE(query->RecNo(), current);
}

// A closed query gives empty text, whereas an open query without records gives "0". The two
// results let a caller tell "not run" from "nothing found".
void TstCommon::sumQueryFieldOnClosedQuery() {
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    QVERIFY(!dm->Qry_income_stat_jine->Active());
    QCOMPARE(SumQueryField(dm->Qry_income_stat_jine, QStringLiteral("jine")), QString());
}

void TstCommon::fillGridTotals_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<QList<QStringList>>("expected");

    // Row 0 and column 0 are headings, and the last row and last column take the totals. The
    // single 5 therefore appears as row total, column total and grand total.
    QTest::newRow("3 x 3, one cell") << 3 << 3
        << QList<QStringList>{{"", "", ""}, {"", "5", ""}, {"", "", ""}}
        << QList<QStringList>{{"", "", ""}, {"", "5", "5"}, {"", "5", "5"}};
    // With fewer than three columns or three rows there is no inner cell between headings and
    // totals, so the grid stays as it was.
    QTest::newRow("2 columns: nothing written") << 2 << 4
        << QList<QStringList>{{"", ""}, {"", "5"}, {"", "6"}, {"", ""}}
        << QList<QStringList>{{"", ""}, {"", "5"}, {"", "6"}, {"", ""}};
    QTest::newRow("2 rows: nothing written") << 4 << 2
        << QList<QStringList>{{"", "", "", ""}, {"", "5", "6", ""}}
        << QList<QStringList>{{"", "", "", ""}, {"", "5", "6", ""}};
    QTest::newRow("0.1 + 0.2 reads 0.3") << 3 << 4
        << QList<QStringList>{{"", "", ""}, {"", "0.1", ""}, {"", "0.2", ""}, {"", "", ""}}
        << QList<QStringList>{{"", "", ""}, {"", "0.1", "0.1"}, {"", "0.2", "0.2"}, {"", "0.3", "0.3"}};
    // Row totals are 1200 - 35.5 = 1164.5 and 0 + 100 = 100, column totals 1200 and 64.5, and the
    // corner 1264.5. The "old" texts would not convert to numbers, so this also shows that former
    // totals are overwritten without being read.
    QTest::newRow("headings kept, totals overwritten") << 4 << 4
        << QList<QStringList>{{"", "一月", "二月", "合计"}, {"张三", "1200", "-35.5", "old"},
                              {"李四", "0", "100", "old"}, {"合计", "old", "old", "old"}}
        << QList<QStringList>{{"", "一月", "二月", "合计"}, {"张三", "1200", "-35.5", "1164.5"},
                              {"李四", "0", "100", "100"}, {"合计", "1200", "64.5", "1264.5"}};
}

void TstCommon::fillGridTotals() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QList<QStringList>, cells);
    QFETCH(QList<QStringList>, expected);
    TStringGrid grid;
    fillGrid(grid, cols, rows, cells);
    FillGridTotals(&grid);
    QCOMPARE(gridCells(grid), expected);
}

void TstCommon::fillGridTotalsStopsAtNonNumber_data() {
    QTest::addColumn<QString>("bad");
    QTest::newRow("text") << QStringLiteral("x");
    // An empty inner cell stops the totals, although TextToFloat reads empty text as 0.
    QTest::newRow("empty cell") << QString();
}

void TstCommon::fillGridTotalsStopsAtNonNumber() {
    QFETCH(QString, bad);
    // Column 1 is summed first; column 2 holds the bad cell.
    TStringGrid grid;
    fillGrid(grid, 4, 3, {{"", "", "", ""}, {"", "5", bad, ""}, {"", "", "", ""}});
    try {
        FillGridTotals(&grid);
        QFAIL("no conversion error");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("“%1”不是有效的数字。").arg(bad));
    }
    // The failure is not rolled back: the total of column 1 is already written and stays, while
    // the total of column 2 and the row total, which come later, remain blank.
    QCOMPARE(grid.Cells(1, 2), QStringLiteral("5"));
    QCOMPARE(grid.Cells(2, 2), QString());
    QCOMPARE(grid.Cells(3, 1), QString());
}

void TstCommon::gridHasAmounts_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("amounts");  // column 1 from row 1 on
    QTest::addColumn<bool>("expected");
    QTest::newRow("heading only") << 1 << QStringList{} << false;
    QTest::newRow("blank rows") << 3 << QStringList{"", ""} << false;
    // The answer depends on the sum of the column and not on whether cells are filled: 5 + -5 is 0
    // and counts as no amounts. Blank cells add 0.
    QTest::newRow("5 and -5 cancel") << 3 << QStringList{"5", "-5"} << false;
    QTest::newRow("one amount") << 3 << QStringList{"", "12.5"} << true;
    // No row is set aside for totals here, so an amount in the last row is enough.
    QTest::newRow("last row counts") << 4 << QStringList{"", "", "7"} << true;
}

void TstCommon::gridHasAmounts() {
    QFETCH(int, rows);
    QFETCH(QStringList, amounts);
    QFETCH(bool, expected);
    TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(rows);
    grid.setCells(1, 0, QStringLiteral("金额"));  // the heading is never read
    for (int r = 0; r < amounts.size(); ++r) grid.setCells(1, r + 1, amounts[r]);
    grid.setCells(2, 1, QStringLiteral("99"));  // nor is any other column
    QCOMPARE(GridHasAmounts(&grid), expected);
}

void TstCommon::gridHasAmountsFailsOnNonNumber() {
    TStringGrid grid;
    // The valid 5 comes first, yet no early answer is given: the later "abc" is still read and
    // raises the error.
    fillGrid(grid, 2, 3, {{"", ""}, {"", "5"}, {"", "abc"}});
    QVERIFY_THROWS_EXCEPTION(EConvertError, GridHasAmounts(&grid));
}

void TstCommon::resetGridLeavesBlankTwoByTwo() {
    TStringGrid grid;
    // All 20 cells hold text, so any cell that ResetGrid fails to clear shows up either in the 2 x
    // 2 grid or after growing it again.
    fillGrid(grid, 4, 5, {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}, {"i", "j", "k", "l"},
                          {"m", "n", "o", "p"}, {"q", "r", "s", "t"}});
    ResetGrid(&grid);
    QCOMPARE(grid.ColCount(), 2);
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(gridCells(grid), (QList<QStringList>{{"", ""}, {"", ""}}));
    // Growing again shows no stale text from before the reset.
    grid.setColCount(4);
    grid.setRowCount(5);
    for (const QStringList& row : gridCells(grid))
        for (const QString& cell : row) QVERIFY(cell.isEmpty());
}

void TstCommon::hostViewHandsBackOnlyPanChild() {
    QWidget host;
    new QVBoxLayout(&host);
    // The buttons share one counter, so a total of 1 at the end rules out clicks on the decoys.
    int clicks = 0;
    auto addButton = [&clicks](QWidget* parent, const QString& name) {
        auto* button = new QPushButton(parent);
        button->setObjectName(name);
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        return button;
    };
    // Only a direct child named exactly panChild, and in it only direct buttons named
    // exactly cmdClose, are clicked.
    auto* shown = new QWidget(&host);
    shown->setObjectName(QStringLiteral("panChild"));
    auto* handBack = addButton(shown, QStringLiteral("cmdClose"));
    // Stands in for a view that takes its panel back when closed: the click removes shown from the
    // host, which then no longer owns it.
    QObject::connect(handBack, &QPushButton::clicked, [shown] { shown->setParent(nullptr); });
    addButton(shown, QStringLiteral("cmdclose"));
    addButton(new QWidget(shown), QStringLiteral("cmdClose"));
    auto* other = new QWidget(&host);
    other->setObjectName(QStringLiteral("panChild2"));
    addButton(other, QStringLiteral("cmdClose"));

    QWidget view;
    auto* panel = new QWidget(&view);
    panel->setObjectName(QStringLiteral("panChild"));
    // A new child widget starts at (0, 0), so it is moved first; otherwise the position check
    // below would prove nothing.
    panel->move(30, 40);
    HostView(panel, &host);

    QCOMPARE(clicks, 1);
    QCOMPARE(panel->parentWidget(), &host);
    QCOMPARE(panel->pos(), QPoint(0, 0));
    // The old panel has left and the new one has arrived, so exactly one direct child has this
    // name.
    QCOMPARE(host.findChildren<QWidget*>(QStringLiteral("panChild"), Qt::FindDirectChildrenOnly).size(), 1);
    QCOMPARE(other->parentWidget(), &host);
    // The click left shown without a parent, so nothing else would free it. The new panel now
    // belongs to host and goes with it.
    delete shown;
}

// Creates the application object that the widgets in these tests need before the first test runs.
QTEST_MAIN(TstCommon)
#include "tst_common.moc"
