/*
 * Drives the payout editor through its own widgets against a scratch database and checks the
 * result in three places: the controls, the data module's tables and the stored rows. Each test
 * seeds an Editor fixture, calls open(), types and clicks, then compares. Where the right answer
 * is hard to write down, it is computed a second way: one plain query for a listed month, a query
 * per cell for the per-day table. MainFm and PayoutFm are globals that open() and the main
 * window's handlers work on, so one Editor may live at a time. Dialog answers have to be queued
 * before the click that raises the dialog.
 */
#include "app/frmmain.h"
#include "common/gridexport.h"
#include "data/engine/query.h"
#include "data/ledger/frmdata.h"
#include "editors/frmPayout.h"
#include "kit/busycursor.h"
#include "kit/dbedit.h"
#include "kit/dbgrid.h"
#include "kit/dialogs.h"
#include "kit/panel.h"
#include "kit/spinedit.h"
#include "kit/statusbar.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/pdftext.h"
#include "support/ledgersession.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"
#include "support/typing.h"

#include "../../bench/percelloracle.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>

#include <random>

namespace {

// Compared as the dialog's whole text, so a message with anything added to it fails as well.
const QString kIncomplete = QStringLiteral("数据信息不全");

// The payout editor opened from the main window's toolbar handler.
struct Editor {
    TestDatabase db;
    ScriptedDialogs dialogs;
    // Holds the window placement file, so a run neither reads nor leaves placement data elsewhere;
    // the folder goes when the fixture does.
    QTemporaryDir dir;
    // Null until open() has run; tests that reach the tables through it have to open the editor
    // first.
    TdataFm* dm = nullptr;

    // With the lists, the batch grid has two rows, 餐饮 and 交通, because the middle item is added as
    // hidden. Passing false leaves people and items empty for tests that need their own set.
    explicit Editor(bool withLists = true) {
        if (withLists) {
            db.addFamily(QStringLiteral("张三"));
            db.addFamily(QStringLiteral("李四"));
            db.addPayoutItem(QStringLiteral("餐饮"));
            db.addPayoutItem(QStringLiteral("旧项目"), false);
            db.addPayoutItem(QStringLiteral("交通"));
        }
        // Set before open() creates the main window, so that the window already finds the test's
        // own path.
        TMainFm::setPlacementFile(dir.filePath(QStringLiteral("kestrava.ini")));
    }
    // The body runs before the members are destroyed, so the windows are closed while the database
    // and the scripted dialogs they use still exist.
    ~Editor() { closeMainWindowAndViews(); }

    // Seed the database before this call when the test is about what opening shows. With show set,
    // the window is also made visible and active, which the keyboard and paint tests need. A null
    // result means that it did not get that far in time, hence the QVERIFY around the calls.
    TPayoutFm* open(bool show = false) {
        MainFm = new TMainFm;
        dm = db.openDataModule();
        if (show) {
            MainFm->show();
            if (!QTest::qWaitFor([this] { return MainFm->FormShowDone(); })) return nullptr;
            // QApplication::focusWidget() is null while no window of the application is active,
            // and the keyboard tests send their keys to that widget.
            QApplication::setActiveWindow(MainFm);
            if (!QTest::qWaitForWindowActive(MainFm)) return nullptr;
        }
        MainFm->Tl_Btn_PayoutClick();
        // Drops whatever the opening raised, so each test counts its dialogs from zero.
        dialogs.clear();
        return PayoutFm;
    }

    template <class T>
    T* get(const char* name) const {
        // Looked up anew on every call and through the current PayoutFm, so the helpers still work
        // after a test has left the view and opened it again. The type has to match as well as the
        // name: a wrong T finds nothing and ends the whole run at the qFatal, which is why callers
        // use the result unchecked.
        T* widget = PayoutFm->panChild()->findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    // What the opening's timer does a second later, at once: the progress pane back at 0.
    void settle() const {
        // A timer still running from the opening would make a check of Timer1 after 显示
        // meaningless, and its reset to 0 could fall among the progress values a test records.
        PayoutFm->Timer1->setEnabled(false);
        THostedView::setProgress(0);
    }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    TDBGrid* list() const { return get<TDBGrid>("DbGrd_Income"); }
    TStringGrid* daily() const { return get<TStringGrid>("StrGrd_PayoutDispaly"); }

    void type(const char* input, const QString& text) const { replaceText(get<QWidget>(input), text); }
    // Fills everything but the note, so a record saved from these inputs reads NULL in the last
    // field of storedRecords().
    void fill(const QString& riqi, const QString& renyuan, const QString& xiangmu, const QString& jine) const {
        type("CmbBx_Riqi", riqi);
        type("CmbBx_Renyuan", renyuan);
        type("CmbBx_Xiangmu", xiangmu);
        type("Edit_Jine", jine);
    }
    // The month the per-day table is asked for, as a user would choose it.
    void chooseMonth(const QString& year, const QString& month) const {
        // The year goes in as text, which lets a test ask for 206 although the spin's minimum is
        // 1900. Setting the controls computes nothing; the table follows on 显示.
        get<TSpinEdit>("SpEdit_Year_lst")->setText(year);
        get<QComboBox>("CmbBx_Month_lst")->setCurrentText(month);
    }

    // Column 0 holds the item, 1 the amount and 2 the note; row 0 holds the headings.
    TStringGrid* batch() const { return get<TStringGrid>("StrGrd_AddMuch"); }
    // Opens a batch on the second tab and types the date, the person and the amount and
    // note of each row (an empty text leaves the cell alone).
    void enterBatch(const QString& date, const QString& person, const QStringList& amounts,
                    const QStringList& notes = {}) const {
        get<QTabWidget>("PgCtrl")->setCurrentIndex(1);
        // Has to come before the typing: until a batch is open its date box and its panel are
        // disabled, as batchIdle() checks.
        button("Btn_AddMuch")->click();
        replaceText(get<QWidget>("Cmb_Date"), date);
        replaceText(get<QWidget>("Cmb_Renyuan"), person);
        // Entry i goes to row i + 1, below the headings: with {"", "0", "12.5"} the 12.5 lands in
        // row 3. A list shorter than the grid leaves the remaining rows blank.
        for (int i = 0; i < amounts.size(); ++i) batch()->setCells(1, i + 1, amounts[i]);
        for (int i = 0; i < notes.size(); ++i) batch()->setCells(2, i + 1, notes[i]);
    }
    // Not the plain opposite of batchIdle(): each looks at several controls, so a tab that
    // switched over halfway fails both.
    bool batchOpen() const {
        return get<TPanel>("Pnl_MuchMiddle")->isEnabled() && button("Btn_SaveMuch")->isEnabled() &&
               !button("Btn_AddMuch")->isEnabled();
    }
    bool batchIdle() const {
        return !get<TPanel>("Pnl_MuchMiddle")->isEnabled() && !get<QWidget>("Cmb_Date")->isEnabled() &&
               !button("Btn_SaveMuch")->isEnabled() && button("Btn_AddMuch")->isEnabled();
    }
    QString batchDate() const { return get<TDateEdit>("Cmb_Date")->text(); }
    QString batchPerson() const { return get<QComboBox>("Cmb_Renyuan")->currentText(); }
    // What the database holds, one "date|person|item|amount|note" per record in id order.
    QStringList storedRecords() const {
        QStringList rows;
        TestDatabase& d = const_cast<TestDatabase&>(db);
        const int n = stored();
        for (int i = 0; i < n; ++i) {
            QStringList cells;
            for (const char* column : {"riqi", "renyuan", "xiangmu", "jine", "beizhu"}) {
                // One query per cell, with the row chosen by its offset in Id order. A column name
                // cannot be a bound value, so it is put into the text; it comes from the fixed
                // list above.
                const QVariant v = d.scalar(QStringLiteral("select %1 from payout order by Id limit 1 offset ?")
                                                .arg(QLatin1String(column)),
                                            {i});
                // Spelled out so that a note stored as null can be told from one stored as an
                // empty text.
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            rows << cells.join('|');
        }
        return rows;
    }

    // Asks the database itself, so a record still being typed in the editor is not counted
    // although the list may already show it.
    int stored() const { return db.scalar(QStringLiteral("select count(*) from payout")).toInt(); }
    QStringList listColumn(int col) const {
        QStringList cells;
        for (int row = 0; row < list()->model()->rowCount(); ++row) cells << list()->cellText(row, col);
        return cells;
    }
    TNowDataStatus state() const { return PayoutFm->nowDataStatus(); }
};

const TNowDataStatus kNormal{ndsNormal};
const TNowDataStatus kAppend{ndsAppend};
const TNowDataStatus kModify{ndsModify};

// The form describe() gives a batch grid that is cleared: the headings, then one row of three
// empty cells.
const QString kEmptyBatch = QStringLiteral("项目|金额|备注\n||");

// Writes the grid row by row, though Cells() takes the column first. An empty grid of two by two
// becomes "|\n|", so the text shows the size as well as the contents.
QString describe(TStringGrid* g) {
    QStringList rows;
    for (int r = 0; r < g->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, r);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// A ledger built to trip a careless one-pass sum: item names with quotes, percent signs and
// underscores (wildcards in a LIKE pattern), names differing only in case, a duplicate and a
// hidden item; amounts whose sums round or depend on the order of adding; records of other
// months and years, of unlisted items, and with nulls.
void fillTrickyLedger(TestDatabase& db) {
    const QStringList items = {"餐饮", "it's", "100%", "x_y", "旧项", "Food", "餐饮"};
    // 旧项 alone is added as hidden; 餐饮 occurs twice and so gives two items of one name.
    for (const QString& i : items) db.addPayoutItem(i, i != "旧项");
    // Read as a LIKE pattern, x_y also matches xzy, which is spent here but is no item. food
    // against Food does the same for case, and 未列出 is spent without being listed.
    const QStringList spent = {"餐饮", "it's", "100%", "x_y", "旧项", "Food", "food", "xzy", "未列出"};
    // 0.1 + 0.2 is not exactly 0.3 in binary, and 1000000.01 beside 0.000001 needs more digits
    // than a short number format keeps, so a sum formed or written differently shows in the cell's
    // text.
    const QList<double> amounts = {0.1, 0.2, 0.3, -0.1, -0.2, 12.34, -5, 1000000.01, 0.000001, 7};
    const QStringList months = {"2024-02", "2025-02", "2026-04", "2026-12", "2019-12"};
    // A fixed seed, and a generator whose sequence the C++ standard lays down, so each run gets
    // the same ledger and a failing cell can be looked at again.
    std::mt19937 random(11);
    const auto pick = [&](const auto& list) { return list.at(int(random() % list.size())); };
    // One statement: a commit per record would make the fixture slow.
    QStringList rows;
    // Three values for each row text, in the order of its question marks; the two lists must grow
    // together or the later values slip into the wrong columns.
    QVariantList values;
    for (int i = 0; i < 400; ++i) {
        const QString month = pick(months);
        // Keeps the random day inside the month: 29 for 2024-02, so random() % 29 + 1 gives 1 to
        // 29. The day is padded to two digits below, so dates sort correctly as text.
        const int lastDay = QDate::fromString(month + "-01", "yyyy-MM-dd").daysInMonth();
        rows << QStringLiteral("(?, '张三', ?, ?)");
        values << QStringLiteral("%1-%2").arg(month).arg(int(random() % lastDay) + 1, 2, 10, QLatin1Char('0'))
               << pick(spent) << pick(amounts);
    }
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES " + rows.join(", "), values);
    // A sum whose text depends on the order of its additions: 0.125 in record order, 0.1 the
    // other way round.
    for (const double amount : {0.1, 999999999999999.0, -999999999999999.0})
        db.addPayout("2024-02-10", "张三", "it's", amount);
    // Found by a year text of three digits, as a text match finds it.
    db.addPayout("2206-05-01", "张三", "餐饮", 3);
    // Three records with one null each: amount, item and date. They fall on or near the filled
    // February of 2024, and the per-cell comparison decides what the table has to make of them.
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES ('2024-02-29', '张三', '餐饮', NULL)");
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES ('2024-02-29', '张三', NULL, 4)");
    db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES (NULL, '张三', '餐饮', 4)");
}

// Records what the status and progress panes show each time the progress pane paints.
class PaneWatcher : public QObject {
public:
    // The three things are read at one moment, so a test can tell whether the status and the
    // hourglass were right at a given percentage.
    struct Seen {
        int percent;
        QString status;
        bool hourglass;
    };
    QList<Seen> seen;
    // Nothing is merged or skipped, so comparing this list also fixes how often the pane was
    // painted.
    QList<int> percents() const {
        QList<int> list;
        for (const Seen& s : seen) list << s.percent;
        return list;
    }

protected:
    // Runs before the pane handles the event, so an entry holds the values about to be drawn. The
    // base class returns false, which lets the painting go on as usual. The widget is not checked:
    // install the filter on the progress pane alone.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            seen.append({MainFm->RzProgressStatus1->Percent(), MainFm->RzStatusPane1->Caption(), BusyCursor::showing()});
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// QTest keeps the columns of a data table as QVariant, which needs the types made known;
// batchDroppedOnPurpose passes its dialog answer that way.
Q_DECLARE_METATYPE(TNowDataStatus)
Q_DECLARE_METATYPE(Dialogs::Answer)

class TstPayout : public QObject {
    Q_OBJECT

private slots:
    // QTest runs these slots in the order declared and calls a slot ending in _data first to get
    // the rows of its test. Each test builds its own Editor, so none depends on what another left
    // behind.
    void openedView();
    void design();
    void fixedPictures_data();
    void fixedPictures();
    void saveKeepsStateUntilPosted_data();
    void saveKeepsStateUntilPosted();
    void monthFilterAlwaysByDate();
    void monthListAsTheWholeQuery_data();
    void monthListAsTheWholeQuery();
    void monthListAfterWrites_data();
    void monthListAfterWrites();
    void savedRecordListedAtOnce();
    void keyboardOnly();

    void dailyTableStates_data();
    void dailyTableStates();
    void dailyTableAsPerCell_data();
    void dailyTableAsPerCell();
    void dailyTableReportsProgressPerItem();
    void dailyTableFailingQuery();
    void dailyTableWaitsForDisplay();
    void dailyTablePrintsWhatWasComputed();

    void batchOpens();
    void batchWithoutItems();
    void batchSaves_data();
    void batchSaves();
    void batchIncompleteKeepsEntries_data();
    void batchIncompleteKeepsEntries();
    void batchRefusedSavesNothing_data();
    void batchRefusedSavesNothing();
    void batchFullDatabase();
    void batchCancelsFirstTabRecord();
    void batchLeavesLaterRecordAlone();
    void batchKeyboardOnly();
    void batchKeptWhenLeft_data();
    void batchKeptWhenLeft();
    void batchDroppedOnPurpose_data();
    void batchDroppedOnPurpose();
    void batchIgnoresFirstTabInput();
    void batchShownInMonthList();

    void screenshots();
};

// FirstRun: the per-day month is today's, the lower list keeps its design year, the batch
// tab's people and the item list are filled, the per-day table is left as designed.
void TstPayout::openedView() {
    Editor e;
    // Neither the person nor the item is the first in its list, so the inputs can be seen to show
    // this record and not just a first entry.
    e.db.addPayout(QStringLiteral("2026-11-30"), QStringLiteral("李四"), QStringLiteral("交通"), 3);
    QVERIFY(e.open());
    const QDate today = QDate::currentDate();
    QCOMPARE(e.state(), kNormal);
    // Exactly one hosted panel, and the editor's own: a view left behind by an earlier page would
    // make the list longer.
    QCOMPARE(MainFm->PanWorkArea->findChildren<QWidget*>(QStringLiteral("panChild"), Qt::FindDirectChildrenOnly),
             QList<QWidget*>{PayoutFm->panChild()});
    QCOMPARE(e.get<TSpinEdit>("SpEdit_Year_lst")->text(), today.toString("yyyy"));
    QCOMPARE(e.get<QComboBox>("CmbBx_Month_lst")->currentText(), today.toString("MM"));
    QCOMPARE(e.get<TSpinEdit>("SpEdit_Year")->text(), QStringLiteral("2006"));
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), QStringLiteral("李四"));
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Xiangmu")->text(), QStringLiteral("交通"));

    const auto items = [](QComboBox* combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
        return list;
    };
    // The item hidden in the options is not offered; the batch's person starts empty.
    QCOMPARE(items(e.get<QComboBox>("CmbBx_Xiangmu")), (QStringList{"餐饮", "交通"}));
    QCOMPARE(items(e.get<QComboBox>("CmbBx_Renyuan")), (QStringList{"张三", "李四"}));
    QCOMPARE(items(e.get<QComboBox>("Cmb_Renyuan")), (QStringList{"张三", "李四"}));
    QCOMPARE(e.get<QComboBox>("Cmb_Renyuan")->currentText(), QString());
    QVERIFY(!e.dm->Qry_Payout_Xiangmu->Active());

    QCOMPARE(describe(e.daily()), QStringLiteral("|\n|"));
    QCOMPARE(e.list()->dataSource(), e.dm->Ds_payout);
    QCOMPARE(e.list()->model()->rowCount(), 1);
    // Checked before the QTRY line, which runs the event loop and lets the timer put the pane back
    // to 0. Its limit of three seconds leaves room around a timer of one second.
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 100);
    QVERIFY(PayoutFm->Timer1->Enabled());
    QTRY_COMPARE_WITH_TIMEOUT(MainFm->RzProgressStatus1->Percent(), 0, 3000);
}

void TstPayout::design() {
    Editor e;
    // Shown, since widths and splitter sizes take their final values when the layout runs on a
    // visible window.
    QVERIFY(e.open(true));
    QCOMPARE(e.get<QLabel>("lbl_payout")->text(), QStringLiteral("请在这里填写支出情况："));
    QCOMPARE(e.get<QLabel>("RzLabel13")->text(), QStringLiteral("按天显示支出列表"));
    QCOMPARE(e.get<QLabel>("RzLabel8")->text(), QStringLiteral("选择要查看的月份"));
    QCOMPARE(e.get<QLabel>("lbl_Payout_list")->text(), QStringLiteral("支出列表"));
    QCOMPARE(e.get<QRadioButton>("Radio_Btn_Month")->text(), QStringLiteral("按月份查看"));
    QCOMPARE(e.button("Btn_Display")->text(), QStringLiteral("显示"));
    QCOMPARE(e.get<QWidget>("Pnl_Left")->width(), 241);

    auto* pages = e.get<QTabWidget>("PgCtrl");
    QCOMPARE(pages->tabPosition(), QTabWidget::South);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(pages->tabText(0), QStringLiteral("编辑单个记录"));
    QCOMPARE(pages->tabText(1), QStringLiteral("编辑多个记录"));

    auto* splitter = e.get<QSplitter>("Splt_Payout");
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QCOMPARE(splitter->handleWidth(), 8);
    QCOMPARE(splitter->sizes().value(0), 253);

    for (const char* name : {"SpEdit_Year", "SpEdit_Year_lst"}) {
        auto* year = e.get<TSpinEdit>(name);
        QCOMPARE(year->Min(), 1900);
        QCOMPARE(year->Max(), 2100);
    }
    auto* month = e.get<QComboBox>("CmbBx_Month_lst");
    // Not being editable matters to the helpers: setCurrentText() then picks the matching entry,
    // and a text that is not in the list changes nothing.
    QVERIFY(!month->isEditable());
    QCOMPARE(month->count(), 12);
    QCOMPARE(e.daily()->DefaultColWidth(), 50);
    // The per-day table is read only, unlike the batch grid, which has to be in editing mode for
    // typing to start a cell.
    QVERIFY(!e.daily()->editing());

    TDBGrid* grid = e.list();
    // The order of the columns is relied on elsewhere: listColumn() is asked for 0, 1 and 3,
    // meaning date, person and amount.
    const QStringList titles{"日期", "人员", "项目", "金额", "备注"};
    for (int c = 0; c < titles.size(); ++c) QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    QCOMPARE(grid->columnWidth(2), 100);
    QCOMPARE(grid->columnWidth(4), 160);
}

// The three buttons keep their own pictures in every state; captions and enabled flags follow.
void TstPayout::fixedPictures_data() {
    // Captions and flags stand in the order 新建, 修改, 删除. The button that started the edit becomes
    // 保存, the third becomes 撤销, and the remaining one is disabled.
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("normal") << QString() << QStringList{"新建", "修改", "删除"} << QList<bool>{true, true, true};
    QTest::newRow("append") << "Btn_New" << QStringList{"保存", "修改", "撤销"} << QList<bool>{true, false, true};
    QTest::newRow("modify") << "Btn_Edit" << QStringList{"新建", "保存", "撤销"} << QList<bool>{false, true, true};
}

void TstPayout::fixedPictures() {
    QFETCH(QString, press);
    QFETCH(QStringList, captions);
    QFETCH(QList<bool>, enabled);
    Editor e;
    // Gives 修改 and 删除 a record to act on; the normal row expects all three buttons enabled.
    e.db.addPayout(QStringLiteral("2026-11-30"), QStringLiteral("李四"), QStringLiteral("交通"), 3);
    QVERIFY(e.open());
    const char* names[] = {"Btn_New", "Btn_Edit", "Btn_Del"};
    QList<QImage> before;
    // QIcon has no comparison, so the pictures are rendered and compared as images. pixmap() asks
    // for the normal mode by default, so the grey look of a disabled button does not count as a
    // change.
    for (const char* name : names) before << e.button(name)->icon().pixmap(16, 16).toImage();
    for (const QImage& picture : before) QVERIFY(!picture.isNull());
    // Neighbours are compared so that the test cannot pass with one picture used for all.
    QVERIFY(before[0] != before[1] && before[1] != before[2]);

    if (!press.isEmpty()) e.button(press.toLatin1().constData())->click();
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = e.button(names[i]);
        QCOMPARE(b->text(), captions[i]);
        QCOMPARE(b->isEnabled(), enabled[i]);
        QCOMPARE(b->icon().pixmap(16, 16).toImage(), before[i]);
    }
}

// Saving posts first: a refused record keeps the view in append or modify with the input,
// and once corrected the same record saves.
void TstPayout::saveKeepsStateUntilPosted_data() {
    // The two inputs are refused at different points: abc by the amount field itself, the long
    // name by a CHECK constraint once the record is written. The good name has ten characters and
    // the bad one eleven, so the edge of the limit is tried from both sides.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("error");
    for (const char* start : {"Btn_New", "Btn_Edit"}) {
        QTest::addRow("%s, amount not a number", start)
            << start << "Edit_Jine" << "abc" << "12" << "“abc”不是有效的数字。";
        QTest::addRow("%s, person longer than its column", start)
            << start << "CmbBx_Renyuan" << "一二三四五六七八九十甲" << "一二三四五六七八九十" << "CHECK constraint failed";
    }
}

void TstPayout::saveKeepsStateUntilPosted() {
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, bad);
    QFETCH(QString, good);
    QFETCH(QString, error);
    Editor e;
    e.db.addPayout(QStringLiteral("2026-11-30"), QStringLiteral("张三"), QStringLiteral("餐饮"), 3);
    QVERIFY(e.open());
    // One button starts the edit and saves it, so the same pointer is clicked for both; its
    // caption is what changes.
    QPushButton* saveButton = e.button(start.toLatin1().constData());
    saveButton->click();
    const TNowDataStatus during = e.state();
    QVERIFY(during == kAppend || during == kModify);
    // All four inputs get good values first, then one is spoiled, so the refusal can come from
    // that input alone.
    e.fill(QStringLiteral("2026-12-02"), QStringLiteral("李四"), QStringLiteral("交通"), QStringLiteral("5"));
    e.type(input.toLatin1().constData(), bad);
    saveButton->click();

    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Error);
    QVERIFY2(e.dialogs.last().text.contains(error), qPrintable(e.dialogs.last().text));
    QCOMPARE(e.state(), during);
    QCOMPARE(saveButton->text(), QStringLiteral("保存"));
    QVERIFY(e.get<TPanel>("Pnl_Left_Middle")->isEnabled());
    QVERIFY(e.dm->Tbl_Payout->Editing());
    // The one stored record still has its old person, so neither an insert nor an update got
    // through.
    QCOMPARE(e.db.scalar(QStringLiteral("select renyuan from payout")).toString(), QStringLiteral("张三"));

    e.type(input.toLatin1().constData(), good);
    saveButton->click();
    // Still the one dialog from the refused attempt: the corrected save raised none.
    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.state(), kNormal);
    // Adding leaves the old record and the new one; modifying leaves one. In both cases a single
    // record has 交通, as the seeded one was 餐饮.
    QCOMPARE(e.stored(), start == QLatin1String("Btn_New") ? 2 : 1);
    QCOMPARE(e.db.scalar(QStringLiteral("select count(*) from payout where xiangmu = ?"), {QStringLiteral("交通")}).toInt(), 1);
}

// The month radio, the year spin and the month combo all list the month by date.
void TstPayout::monthFilterAlwaysByDate() {
    Editor e;
    const QDate today = QDate::currentDate();
    const QString now = today.toString("yyyy-MM");
    // Picks the month at the far end of the combo from today's, so that one press of Home or End
    // must change it: December today gives 2024-01, any other month 2024-12.
    const QString target = today.month() == 12 ? QStringLiteral("2024-01") : QStringLiteral("2024-12");
    for (const QString& month : {now, target}) {
        // The days go in as 20, 03, 11, so a list in the order of adding cannot pass for one in
        // the order of dates.
        e.db.addPayout(month + "-20", QStringLiteral("张三"), QStringLiteral("餐饮"), 1);
        e.db.addPayout(month + "-03", QStringLiteral("张三"), QStringLiteral("餐饮"), 2);
        e.db.addPayout(month + "-11", QStringLiteral("张三"), QStringLiteral("餐饮"), 3);
    }
    QVERIFY(e.open());
    const auto days = [&e] {
        QStringList list;
        for (const QString& date : e.listColumn(0)) list << date.right(2);
        return list;
    };
    const QStringList byDate{"03", "11", "20"};
    auto* year = e.get<TSpinEdit>("SpEdit_Year");
    auto* month = e.get<QComboBox>("CmbBx_Month");

    e.get<QRadioButton>("Radio_Btn_Month")->click();
    QCOMPARE(e.list()->dataSource(), e.dm->DsPayoutData);
    QCOMPARE(days(), byDate);
    // Steps from the current year, where choosing the month view has put the spin: a run in 2026
    // presses Down twice.
    for (int y = today.year(); y > 2024; --y) QTest::keyClick(year, Qt::Key_Down);
    QCOMPARE(year->text(), QStringLiteral("2024"));
    QTest::keyClick(month, today.month() == 12 ? Qt::Key_Home : Qt::Key_End);
    QCOMPARE(e.dm->QryPayoutData->parameter(QStringLiteral("first")).toString(), target + "-01");
    // Right for either target, since January and December both have 31 days.
    QCOMPARE(e.dm->QryPayoutData->parameter(QStringLiteral("last")).toString(), target + "-31");
    QCOMPARE(days(), byDate);
    // One step away and back: each step lists anew, and the order must survive that too.
    QTest::keyClick(year, Qt::Key_Up);
    QTest::keyClick(year, Qt::Key_Down);
    QCOMPARE(days(), byDate);

    e.get<QRadioButton>("Radio_Btn_all")->click();
    QCOMPARE(e.list()->dataSource(), e.dm->Ds_payout);
    // Two months of three records each: the whole table again, not the month.
    QCOMPARE(e.list()->model()->rowCount(), 6);
}

namespace {

// The payout editor's list filtered to a month, as the user chooses it.
void listMonth(const Editor& e, const QString& year, const QString& month) {
    // The radio comes first: choosing the month view sets the year and month to today's, which
    // would overwrite values put in before it.
    e.get<QRadioButton>("Radio_Btn_Month")->click();
    e.get<TSpinEdit>("SpEdit_Year")->setText(year);
    auto* combo = e.get<QComboBox>("CmbBx_Month");
    combo->setCurrentText(month);
    // Setting a combo from code does not send activated(), which Qt keeps for a user's choice, so
    // it is sent by hand. That also covers a month that was selected already.
    emit combo->activated(combo->currentIndex());
}

// Every field of every listed record, the Ids included, one line per record.
QString listedRecords(const TQuery* list) {
    QStringList rows;
    // Goes through all rows by index, so rows on pages not yet looked at have to be delivered as
    // well.
    for (int row = 0; row < list->bufferCount(); ++row) {
        QStringList fields;
        for (int field = 0; field < list->FieldCount(); ++field) fields << list->bufferValue(row, field).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// The query that listed a month whole, read at once: the month's records by date, those of
// one date in the order they were added (as the index on the date alone gave them).
QString monthByWholeQuery(const Editor& e, const QString& yearMonth) {
    // Reuses the editor's own query object and replaces its text, so the paged list is gone
    // afterwards. Callers must take listedRecords() before calling this.
    TQuery* list = e.dm->QryPayoutData;
    list->setSQL(QStringLiteral("select * from payout where riqi like :month order by riqi, rowid"));
    // Gives %2024-02%, a match on the text anywhere in the date.
    list->setParameter(QStringLiteral("month"), QLatin1Char('%') + yearMonth + QLatin1Char('%'));
    list->Open();
    return listedRecords(list);
}

// The list's chosen record is the one the inputs show and 修改 and 删除 act on.
bool listAndTableAgree(const Editor& e) {
    const TQuery* list = e.dm->QryPayoutData;
    // With no records there is no chosen row to compare, so an empty list counts as agreeing.
    // Otherwise both sides are compared by rowid, since two records may have the same contents.
    return list->bufferCount() == 0 || e.dm->Tbl_Payout->CurrentRowid() == list->bufferRowid(list->bufferIndex());
}

}  // namespace

// A month listed a page of records at a time holds what the whole query held: the same
// records, fields and order, the same exported rows, whichever row is looked at first. Pages
// of 7 records, so that a month spans many; the ledger has many records on one date.
void TstPayout::monthListAsTheWholeQuery_data() {
    // firstLook is the row moved to before anything is read; -1 stands for the last row, and a
    // number past the end is cut to it.
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("firstLook");
    QTest::newRow("leap February from the top") << "2024" << "02" << 0;
    QTest::newRow("leap February from the end") << "2024" << "02" << -1;
    // Row 40 lies on the sixth page of seven, which holds rows 35 to 41, so the list is entered
    // well away from both ends.
    QTest::newRow("December from the middle") << "2026" << "12" << 40;
    // Row 7 is the first of the second page, just past the boundary.
    QTest::newRow("last month of a year") << "2019" << "12" << 7;
    QTest::newRow("month without records") << "2023" << "07" << 0;
}

void TstPayout::monthListAsTheWholeQuery() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(int, firstLook);
    Editor e(false);
    fillTrickyLedger(e.db);
    QVERIFY(e.open());
    TQuery* list = e.dm->QryPayoutData;
    // Set before the month is listed, so that the first read already uses small pages.
    list->setPageRows(7);
    listMonth(e, year, month);
    QCOMPARE(e.list()->dataSource(), e.dm->DsPayoutData);
    QVERIFY(listAndTableAgree(e));
    if (list->bufferCount() > 0) {
        // std::min keeps a large firstLook inside a short month; the jump must take the table's
        // current record along, which the next line checks.
        list->moveToBufferIndex(firstLook < 0 ? list->bufferCount() - 1 : std::min(firstLook, list->bufferCount() - 1));
        QVERIFY(listAndTableAgree(e));
    } else {
        QVERIFY(!e.button("Btn_Edit")->isEnabled());
    }
    QCOMPARE(e.list()->model()->rowCount(), list->bufferCount());
    // Both copies are taken now because monthByWholeQuery() below refills the same query and, with
    // it, the grid. The second GridRows() call then exports the whole query's rows for comparison.
    const QString paged = listedRecords(list);
    const TextRows exported = GridRows(e.list());

    QCOMPARE(paged, monthByWholeQuery(e, year + "-" + month));
    QCOMPARE(GridRows(e.list()), exported);
    // More than 14 records need at least three pages of 7. A ledger that shrank to one page would
    // otherwise let the test pass without any paging.
    if (list->bufferCount() > 0) QVERIFY(list->bufferCount() > 14);
}

// The editor's own writes while a month is listed: the list then holds what the whole query
// holds, and the record written stays chosen where it is still listed. The record acted on
// lies on a later page than the first.
void TstPayout::monthListAfterWrites_data() {
    // The value chooses the branch in the test; the checks after it differ by whether the record
    // acted on is still in the month.
    QTest::addColumn<QString>("write");
    QTest::newRow("a record added to the month") << "add";
    QTest::newRow("a record's amount changed") << "amount";
    QTest::newRow("a record moved to another month") << "date";
    QTest::newRow("a record deleted") << "delete";
}

void TstPayout::monthListAfterWrites() {
    QFETCH(QString, write);
    Editor e;
    // Spreads 30 records over nine dates: the 1st to the 3rd get four each and the 4th to the 9th
    // three each. Records of one date are nine apart in order of adding, so the list's order
    // differs from the table's.
    for (int i = 0; i < 30; ++i)
        e.db.addPayout(QStringLiteral("2024-05-%1").arg(1 + i % 9, 2, 10, QLatin1Char('0')), QStringLiteral("张三"),
                       i % 2 ? QStringLiteral("餐饮") : QStringLiteral("交通"), i + 0.5);
    // Lies just outside the month and must not turn up in the list.
    e.db.addPayout(QStringLiteral("2024-06-01"), QStringLiteral("张三"), QStringLiteral("餐饮"), 100);
    QVERIFY(e.open());
    TQuery* list = e.dm->QryPayoutData;
    list->setPageRows(4);
    listMonth(e, QStringLiteral("2024"), QStringLiteral("05"));
    // Rows 0 to 11 are the first three dates, so row 13 is the second record of 05-04, the one
    // with amount 12.5. With pages of 4 it is on the fourth page.
    list->moveToBufferIndex(13);
    const qint64 actedOn = e.dm->Tbl_Payout->CurrentRowid();
    QCOMPARE(list->bufferRowid(13), actedOn);

    // The new record shares its date with the one at row 13 and, being added last, belongs after
    // the three already there.
    if (write == "add") {
        e.button("Btn_New")->click();
        e.fill(QStringLiteral("2024-05-04"), QStringLiteral("李四"), QStringLiteral("交通"), QStringLiteral("9"));
        e.button("Btn_New")->click();
    } else if (write == "amount" || write == "date") {
        e.button("Btn_Edit")->click();
        if (write == "amount")
            e.type("Edit_Jine", QStringLiteral("77.25"));
        else
            e.type("CmbBx_Riqi", QStringLiteral("2024-06-02"));
        e.button("Btn_Edit")->click();
    } else {
        // Queued before the click, because the question is asked and answered inside click().
        e.dialogs.answerNext(Dialogs::Answer::Yes);
        e.button("Btn_Del")->click();
    }
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.dialogs.count(), write == "delete" ? 1 : 0);
    QVERIFY(listAndTableAgree(e));
    const qint64 chosen = list->bufferRowid(list->bufferIndex());
    if (write == "amount") QCOMPARE(chosen, actedOn);
    // No seeded record has the amount 9, so this shows that the new record is the one chosen.
    if (write == "add") QCOMPARE(e.dm->Tbl_Payout->FieldByName("jine")->AsFloat(), 9.0);
    // Moved or deleted, the record is out of the month; -1 is the answer for a rowid that is not
    // listed.
    if (write == "date" || write == "delete") QCOMPARE(list->bufferIndexOf(actedOn), -1);
    const QString paged = listedRecords(list);
    QCOMPARE(paged, monthByWholeQuery(e, QStringLiteral("2024-05")));
}

void TstPayout::savedRecordListedAtOnce() {
    Editor e;
    QVERIFY(e.open());
    e.button("Btn_New")->click();
    // The apostrophes would end a quoted text if the values were pasted into SQL; they have to
    // come back unchanged. The amount is negative and has a fraction, to check that sign and point
    // survive both the list and the database.
    e.fill(QStringLiteral("2026-03-04"), QStringLiteral("O'Neil"), QStringLiteral("Tom's"), QStringLiteral("-35.5"));
    e.button("Btn_New")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.listColumn(1), QStringList{"O'Neil"});
    QCOMPARE(e.listColumn(3), QStringList{"-35.5"});
    QCOMPARE(e.db.scalar(QStringLiteral("select jine from payout")).toDouble(), -35.5);
}

// Tab walks the inputs in the order they stand, then the buttons; Enter on 显示 computes.
void TstPayout::keyboardOnly() {
    Editor e;
    QVERIFY(e.open(true));
    QWidget* panel = PayoutFm->panChild();
    const QStringList named{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Xiangmu", "Edit_Jine", "Memo_Beizhu",
                            "Btn_New",    "Btn_Edit",      "Btn_Del",       "Btn_Display"};
    // Compound inputs such as the date box hand the focus to a line edit inside them, so the
    // search climbs from the focused widget to the first parent with a known name. If it reaches
    // the panel without one, the widget's own name is returned, which makes a failed walk
    // readable.
    const auto focused = [&]() -> QString {
        for (QWidget* w = QApplication::focusWidget(); w && w != panel; w = w->parentWidget())
            if (named.contains(w->objectName())) return w->objectName();
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // Sends each key to whatever has the focus at that moment, so a Tab that goes wrong sends the
    // following text astray and the test fails.
    const auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };

    e.button("Btn_New")->setFocus();
    press(Qt::Key_Space);
    QCOMPARE(e.state(), kAppend);
    e.get<TDBDateEdit>("CmbBx_Riqi")->lineEdit()->setFocus();
    QStringList walk{focused()};
    // Six steps give seven names. Btn_Edit is missing from the expected walk because it is
    // disabled while a record is being added, and Tab passes over disabled controls.
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_Tab);
        walk << focused();
    }
    QCOMPARE(walk, (QStringList{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Xiangmu", "Edit_Jine", "Memo_Beizhu",
                                "Btn_New", "Btn_Del"}));

    e.get<TDBDateEdit>("CmbBx_Riqi")->lineEdit()->setFocus();
    typeInto(QApplication::focusWidget(), QStringLiteral("2026-12-24"));
    press(Qt::Key_Tab);
    typeInto(QApplication::focusWidget(), QStringLiteral("张三"));
    press(Qt::Key_Tab);
    typeInto(QApplication::focusWidget(), QStringLiteral("餐饮"));
    press(Qt::Key_Tab);
    typeInto(QApplication::focusWidget(), QStringLiteral("8.8"));
    // Two Tabs in a row: the first goes to the note, which stays empty, the second to the save
    // button.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Btn_New"));
    press(Qt::Key_Return);
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.db.scalar(QStringLiteral("select jine from payout where riqi = '2026-12-24'")).toDouble(), 8.8);

    e.chooseMonth(QStringLiteral("2026"), QStringLiteral("12"));
    e.button("Btn_Display")->setFocus();
    press(Qt::Key_Return);
    // Column 1 is 餐饮, the first item, and row 24 is the 24th, since row 0 holds the headings.
    QCOMPARE(e.daily()->Cells(1, 24), QStringLiteral("8.8"));
}

// Each state of the per-day table: the grid's size and its fixed texts, and what the panes
// show afterwards. Months of 31, 30, 29 (leap year) and 28 days.
void TstPayout::dailyTableStates_data() {
    // With items, the grid has the days of the month plus a heading and a total row, so February
    // 2012 gives 29 + 2 = 31. Its four columns are the day labels, two items and the total.
    QTest::addColumn<bool>("payouts");
    QTest::addColumn<bool>("items");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("lastLabel");
    QTest::addColumn<bool>("timer");
    // Without any payouts the grid shrinks to two by two and says so in its corner; the month does
    // not matter then.
    QTest::newRow("no payouts") << false << true << "2012" << "02" << 2 << 2 << "无统计数据" << "" << false;
    // Payouts but no items: the rows of the month are still laid out and the total row is named,
    // but the days carry no labels.
    QTest::newRow("no items") << true << false << "2012" << "02" << 31 << 2 << "统计日期" << "" << false;
    QTest::newRow("February, leap year") << true << true << "2012" << "02" << 31 << 4 << "统计日期" << "2012年02月29日" << true;
    QTest::newRow("February, common year") << true << true << "2011" << "02" << 30 << 4 << "统计日期" << "2011年02月28日" << true;
    // 2000 and 1900 are the two sides of the century rule: divisible by 400 is a leap year,
    // divisible by 100 alone is not, so 31 rows against 30.
    QTest::newRow("February 2000") << true << true << "2000" << "02" << 31 << 4 << "统计日期" << "2000年02月29日" << true;
    QTest::newRow("February 1900") << true << true << "1900" << "02" << 30 << 4 << "统计日期" << "1900年02月28日" << true;
    QTest::newRow("April") << true << true << "2026" << "04" << 32 << 4 << "统计日期" << "2026年04月30日" << true;
    QTest::newRow("December") << true << true << "2026" << "12" << 33 << 4 << "统计日期" << "2026年12月31日" << true;
}

void TstPayout::dailyTableStates() {
    QFETCH(bool, payouts);
    QFETCH(bool, items);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, topLeft);
    QFETCH(QString, lastLabel);
    QFETCH(bool, timer);
    Editor e(false);
    e.db.addFamily(QStringLiteral("张三"));
    if (items) {
        e.db.addPayoutItem(QStringLiteral("餐饮"));
        e.db.addPayoutItem(QStringLiteral("交通"), false);  // hidden items count too
    }
    if (payouts) {
        // These three records give every number checked below: day 1 has 2.5 + 1 = 3.5 across, 餐饮
        // has 2.5 + 4 = 6.5 down, and the corner holds 7.5. The 28th is used because every month
        // has one.
        e.db.addPayout(year + "-" + month + "-01", QStringLiteral("张三"), QStringLiteral("餐饮"), 2.5);
        e.db.addPayout(year + "-" + month + "-01", QStringLiteral("张三"), QStringLiteral("交通"), 1);
        e.db.addPayout(year + "-" + month + "-28", QStringLiteral("张三"), QStringLiteral("餐饮"), 4);
    }
    QVERIFY(e.open());
    // The last check reads Timer1, which the opening has started; stopped here, it can be running
    // only if 显示 started it.
    e.settle();
    e.chooseMonth(year, month);
    e.button("Btn_Display")->click();

    QCOMPARE(e.dialogs.count(), 0);
    TStringGrid* g = e.daily();
    QCOMPARE(g->RowCount(), rows);
    QCOMPARE(g->ColCount(), cols);
    QCOMPARE(g->Cells(0, 0), topLeft);
    // Labels and totals are placed from the bottom: the total is in the last row and the last day
    // just above it. With no items the expected day label is the empty text.
    if (payouts) {
        QCOMPARE(g->Cells(0, rows - 2), lastLabel);
        QCOMPARE(g->Cells(0, rows - 1), QStringLiteral("共计"));
        QCOMPARE(g->ColWidths(0), 100);
    }
    if (cols == 4) {
        QCOMPARE(g->Cells(1, 0), QStringLiteral("餐饮"));
        QCOMPARE(g->Cells(2, 0), QStringLiteral("交通"));
        QCOMPARE(g->Cells(3, 0), QStringLiteral("共计"));
        QCOMPARE(g->Cells(1, 1), QStringLiteral("2.5"));
        QCOMPARE(g->Cells(3, 1), QStringLiteral("3.5"));
        // A day without spending shows 0, not an empty cell.
        QCOMPARE(g->Cells(1, 2), QStringLiteral("0"));
        QCOMPARE(g->Cells(1, 28), QStringLiteral("4"));
        QCOMPARE(g->Cells(1, rows - 1), QStringLiteral("6.5"));
        QCOMPARE(g->Cells(3, rows - 1), QStringLiteral("7.5"));
        QCOMPARE(g->ColWidths(1), 50);
    } else {
        // No day labels and nothing else.
        for (int r = 1; r < rows - 1; ++r) QCOMPARE(g->Cells(0, r), QString());
        QCOMPARE(g->Cells(1, 0), QString());
    }
    // The panes end the same way in every row of the table, including those with nothing to add
    // up; the timer is what differs.
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("就绪"));
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 100);
    QVERIFY(!BusyCursor::showing());
    QCOMPARE(PayoutFm->Timer1->Enabled(), timer);
}

// Every cell, size and column width equals what one query per cell gives.
void TstPayout::dailyTableAsPerCell_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::newRow("2024-02") << "2024" << "02";
    QTest::newRow("2025-02") << "2025" << "02";
    QTest::newRow("2026-04") << "2026" << "04";
    QTest::newRow("2019-12") << "2019" << "12";
    QTest::newRow("month without records") << "2023" << "07";
    // The text 206-05 occurs inside 2206-05-01, one of the ledger's records, so a month matched as
    // text finds it where a comparison of dates would not.
    QTest::newRow("year of three digits") << "206" << "05";
}

void TstPayout::dailyTableAsPerCell() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    Editor e(false);
    fillTrickyLedger(e.db);
    QVERIFY(e.open());
    // Moves the item table off its first record, so the check after 显示 proves that the computation
    // puts back, or never moves, the table's place.
    e.dm->Tbl_Payout_option->setRecNo(3);
    e.chooseMonth(year, month);
    e.button("Btn_Display")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.dm->Tbl_Payout_option->RecNo(), 3);

    // Starts in the state the editor's own grid has when opened, two by two and 50 wide, because
    // the widths are compared too and those the oracle does not set keep this default.
    TStringGrid expected;
    expected.setDefaultColWidth(50);
    expected.setColCount(2);
    expected.setRowCount(2);
    PerCellOracle::dailyPayout(&expected, year, month);
    TStringGrid* actual = e.daily();
    // The sizes come first: the loops below run over the expected grid's counts and would miss
    // extra rows or columns in the actual one.
    QVERIFY2(actual->ColCount() == expected.ColCount() && actual->RowCount() == expected.RowCount(),
             qPrintable(describe(actual) + "\nexpected\n" + describe(&expected)));
    // Cells are compared as text, so sums that are equal in value but written with other digits
    // count as different. One trap from the ledger: doubles near 999999999999999 lie 0.125 apart,
    // so 0.1 added to it is kept as 0.125.
    for (int c = 0; c < expected.ColCount(); ++c) {
        QCOMPARE(actual->ColWidths(c), expected.ColWidths(c));
        for (int r = 0; r < expected.RowCount(); ++r)
            if (actual->Cells(c, r) != expected.Cells(c, r))
                QFAIL(qPrintable(QStringLiteral("[%1, %2]: %3, expected %4")
                                     .arg(c).arg(r).arg(actual->Cells(c, r), expected.Cells(c, r))));
    }
}

// While the table is computed the status says so and the hourglass shows; the progress pane
// rises once per item and ends at 100.
void TstPayout::dailyTableReportsProgressPerItem() {
    Editor e(false);
    for (const char* item : {"a", "b", "c"}) e.db.addPayoutItem(QLatin1String(item));
    e.db.addPayout(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("a"), 1);
    // The window has to be visible, or the progress pane gets no paint events and the watcher
    // records nothing.
    QVERIFY(e.open(true));
    // Starts the pane from 0 with the timer stopped, so no reset from the opening mixes into the
    // recorded values.
    e.settle();
    PaneWatcher watcher;
    MainFm->RzProgressStatus1->installEventFilter(&watcher);
    e.chooseMonth(QStringLiteral("2026"), QStringLiteral("05"));
    e.button("Btn_Display")->click();
    MainFm->RzProgressStatus1->removeEventFilter(&watcher);

    // Starts at 5 and rises by (98 - 5) / 3 = 31 for each of the three items, then goes to 100.
    // click() returns without a turn of the test's event loop, and paints left waiting would be
    // merged into one, so five entries show that each step was painted as it happened.
    QCOMPARE(watcher.percents(), (QList<int>{5, 36, 67, 98, 100}));
    // Covers the four paints up to 98; the one at 100 belongs to the end, where the panes are
    // already being put back.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(watcher.seen[i].status, QStringLiteral("正在计算,请稍等..."));
        QVERIFY(watcher.seen[i].hourglass);
    }
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("就绪"));
    QVERIFY(!BusyCursor::showing());
}

// A failing query ends the computation with the database's error; the panes and the cursor
// do not stay busy.
void TstPayout::dailyTableFailingQuery() {
    Editor e;
    e.db.addPayout(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("餐饮"), 1);
    QVERIFY(e.open());
    e.settle();
    // Dropped after the opening, which needs the table itself, so that the failure comes from the
    // computation alone.
    e.db.exec(QStringLiteral("DROP TABLE payout"));
    e.chooseMonth(QStringLiteral("2026"), QStringLiteral("05"));
    e.button("Btn_Display")->click();

    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Error);
    QVERIFY2(e.dialogs.last().text.contains(QStringLiteral("payout")), qPrintable(e.dialogs.last().text));
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("就绪"));
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 100);
    QVERIFY(!BusyCursor::showing());
    // A computation that failed leaves the timer off, though the pane stands at 100; settle()
    // above made sure it was not still running from the opening.
    QVERIFY(!PayoutFm->Timer1->Enabled());
}

void TstPayout::dailyTableWaitsForDisplay() {
    Editor e;
    e.db.addPayout(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("餐饮"), 1);
    e.db.addPayout(QStringLiteral("2025-06-01"), QStringLiteral("张三"), QStringLiteral("餐饮"), 2);
    QVERIFY(e.open());
    e.chooseMonth(QStringLiteral("2026"), QStringLiteral("05"));
    e.button("Btn_Display")->click();
    const QString shown = describe(e.daily());
    QCOMPARE(e.daily()->Cells(1, 1), QStringLiteral("1"));
    // One step down in each control goes from 2026-05 to 2025-06, the month of the other record.
    // The table must keep the old numbers until 显示 is pressed again.
    QTest::keyClick(e.get<TSpinEdit>("SpEdit_Year_lst"), Qt::Key_Down);
    QTest::keyClick(e.get<QComboBox>("CmbBx_Month_lst"), Qt::Key_Down);
    QCOMPARE(describe(e.daily()), shown);
    e.button("Btn_Display")->click();
    QCOMPARE(e.daily()->Cells(0, 1), QStringLiteral("2025年06月01日"));
    QCOMPARE(e.daily()->Cells(1, 1), QStringLiteral("2"));
}

// 打印… shows the table as 显示 last computed it, under the month it was computed for, even
// after the month controls were changed.
void TstPayout::dailyTablePrintsWhatWasComputed() {
    Editor e;
    e.db.addPayoutItem(QStringLiteral("餐饮"));
    // Seven significant digits and more: a number cut to six on its way to paper would not contain
    // 106621.84.
    e.db.addPayout(QStringLiteral("2026-05-03"), QStringLiteral("张三"), QStringLiteral("餐饮"), 106621.84);
    QVERIFY(e.open());
    e.chooseMonth(QStringLiteral("2026"), QStringLiteral("05"));
    e.button("Btn_Display")->click();
    // Changes the controls without 显示; a heading built from them at printing time would read
    // 2025年06月, which the last check rules out.
    e.chooseMonth(QStringLiteral("2025"), QStringLiteral("06"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("days.pdf"));
    // Names the PDF the preview is to write; it has to be set before the print button is clicked.
    e.dialogs.previewInto(file);
    e.button("Btn_PrintDays")->click();
    const QString text = pdfText(file);
    QVERIFY2(text.contains(QStringLiteral("按天显示支出列表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("2026年05月")));
    QVERIFY(text.contains(QStringLiteral("2026年05月03日")));
    QVERIFY(text.contains(QStringLiteral("106621.84")));
    QVERIFY(!text.contains(QStringLiteral("2025年06月")));
}

// 新建批量: the panel opens with a row per displayed item, in the list's order.
void TstPayout::batchOpens() {
    Editor e;
    QVERIFY(e.open());
    QVERIFY(e.batchIdle());
    e.get<QTabWidget>("PgCtrl")->setCurrentIndex(1);
    e.button("Btn_AddMuch")->click();
    QVERIFY(e.batchOpen());
    QVERIFY(e.get<QWidget>("Cmb_Renyuan")->isEnabled());
    TStringGrid* grid = e.batch();
    // The hidden item has no row here, whereas the per-day table gives hidden items a column as
    // well.
    QCOMPARE(describe(grid), QStringLiteral("项目|金额|备注\n餐饮||\n交通||"));
    QCOMPARE(grid->ColWidths(1), 56);
    QCOMPARE(grid->ColWidths(2), 66);
    QVERIFY(grid->editing());
    QCOMPARE(e.dialogs.count(), 0);
}

// No displayed item: headings and one empty row; 保存全部 saves nothing, says nothing, and
// the tab is idle again.
void TstPayout::batchWithoutItems() {
    Editor e(false);
    e.db.addFamily(QStringLiteral("张三"));
    e.db.addPayoutItem(QStringLiteral("旧项目"), false);
    QVERIFY(e.open());
    // The amount goes into the empty row, which has no item to belong to, so there is nothing to
    // save even though something was typed.
    e.enterBatch(QStringLiteral("2026-05-01"), QStringLiteral("张三"), {QStringLiteral("5")});
    QCOMPARE(describe(e.batch()), QStringLiteral("项目|金额|备注\n|5|"));
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.stored(), 0);
    QVERIFY(e.batchIdle());
    QCOMPARE(describe(e.batch()), kEmptyBatch);
    QCOMPARE(e.batchDate(), QString());
    QCOMPARE(e.batchPerson(), QString());
}

// Rows with an amount other than 0 become records of the batch's date and person, in row
// order; the tab is then idle and empty, and the list shows the records at once.
void TstPayout::batchSaves_data() {
    // Each expected record has the form storedRecords() gives: date, person, item, amount and
    // note.
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("records");
    // An empty amount and a typed 0 are treated alike: rows 1 and 2 are skipped and row 3, 房租, is
    // saved.
    QTest::newRow("empty, 0, 12.5") << QStringList{"", "0", "12.5"} << QStringList{}
                                    << QStringList{"2026-05-01|张三|房租|12.5|NULL"};
    QTest::newRow("negative amount") << QStringList{"-3", "", ""} << QStringList{}
                                     << QStringList{"2026-05-01|张三|餐饮|-3|NULL"};
    // A note alone does not make a record: 早餐 beside the empty amount is dropped, while 地铁 goes
    // along with the 7.
    QTest::newRow("note without amount") << QStringList{"", "7"} << QStringList{"早餐", "地铁"}
                                         << QStringList{"2026-05-01|张三|交通|7|地铁"};
    QTest::newRow("every row") << QStringList{"1", "2.5", "1000"} << QStringList{"", "", "五月"}
                               << QStringList{"2026-05-01|张三|餐饮|1|NULL", "2026-05-01|张三|交通|2.5|NULL",
                                              "2026-05-01|张三|房租|1000|五月"};
}

void TstPayout::batchSaves() {
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, records);
    Editor e;
    // Added after the fixture's items, so the grid's rows are 餐饮, 交通, 房租.
    e.db.addPayoutItem(QStringLiteral("房租"));
    QVERIFY(e.open());
    e.enterBatch(QStringLiteral("2026-05-01"), QStringLiteral("张三"), amounts, notes);
    e.button("Btn_SaveMuch")->click();
    // Compares the texts and not their number, so a failing run prints what the dialog said.
    QCOMPARE(e.dialogs.texts(), QStringList{});
    QCOMPARE(e.storedRecords(), records);
    QVERIFY(e.batchIdle());
    QCOMPARE(describe(e.batch()), kEmptyBatch);
    QCOMPARE(e.batchDate(), QString());
    QCOMPARE(e.batchPerson(), QString());
    QCOMPARE(e.list()->model()->rowCount(), records.size());
    // The table in memory has to match the stored rows and be back in browse state, with no
    // half-made record left from the batch.
    QCOMPARE(e.dm->Tbl_Payout->RecordCount(), records.size());
    QCOMPARE(e.dm->Tbl_Payout->State(), TDataSetState::dsBrowse);
    QVERIFY(!BusyCursor::showing());
}

// An incomplete batch says so and stays open with everything typed, to be completed.
void TstPayout::batchIncompleteKeepsEntries_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("amounts");
    QTest::newRow("no date") << "" << "张三" << QStringList{"5"};
    QTest::newRow("no person") << "2026-05-01" << "" << QStringList{"5", "6"};
    // Two amounts that cancel out: 5 + -5 = 0 counts as a batch without an amount, although each
    // row on its own is not 0.
    QTest::newRow("5 and -5") << "2026-05-01" << "张三" << QStringList{"5", "-5"};
    QTest::newRow("no amount") << "2026-05-01" << "张三" << QStringList{"", "0"};
}

void TstPayout::batchIncompleteKeepsEntries() {
    QFETCH(QString, date);
    QFETCH(QString, person);
    QFETCH(QStringList, amounts);
    Editor e;
    QVERIFY(e.open());
    e.enterBatch(date, person, amounts, {QStringLiteral("备注")});
    const QString typed = describe(e.batch());
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.texts(), QStringList{kIncomplete});
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::None);
    // The hourglass must be gone by the time the message appears, or the user would answer it
    // under a busy cursor.
    QCOMPARE(e.dialogs.askedUnderHourglass, 0);
    QCOMPARE(e.stored(), 0);
    QVERIFY(e.batchOpen());
    QCOMPARE(describe(e.batch()), typed);
    QCOMPARE(e.batchDate(), date);
    QCOMPARE(e.batchPerson(), person);

    // Completed, the same batch saves.
    replaceText(e.get<QWidget>("Cmb_Date"), QStringLiteral("2026-05-02"));
    replaceText(e.get<QWidget>("Cmb_Renyuan"), QStringLiteral("李四"));
    // Row 2 gets 8, which makes every case complete: the pair 5 and -5 becomes 5 and 8.
    e.batch()->setCells(1, 2, QStringLiteral("8"));
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.count(), 1);
    QVERIFY(e.batchIdle());
    // The number depends on the case: the one without amounts now has one row to save, the others
    // two. The next line checks that whatever was saved carries the corrected person.
    QVERIFY(e.stored() >= 1);
    QCOMPARE(e.db.scalar(QStringLiteral("select count(*) from payout where renyuan <> '李四'")).toInt(), 0);
}

// Any row or input the database would refuse: its error names the row (or the input),
// nothing is saved, rows before it included, and the batch stays open as typed.
void TstPayout::batchRefusedSavesNothing_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("named");
    // One character over the limit of 200. A character outside Latin takes three bytes in UTF-8,
    // so the limit is seen to count characters and not bytes.
    const QString longNote(201, QChar(0x5b57));
    QTest::newRow("amount not a number") << "2026-05-01" << "张三" << QStringList{"5", "abc"} << QStringList{}
                                         << QStringList{"第2行", "交通", "abc"};
    // The middle row is empty and still counts: the error names row 3 as the user sees it in the
    // grid, not the second row that would be saved.
    QTest::newRow("amount too large") << "2026-05-01" << "张三" << QStringList{"5", "", "1e15"} << QStringList{}
                                      // The single editor's words, after the row.
                                      << QStringList{"第3行（房租）：金额 '1e15' 超出范围：金额必须是绝对值小于 1E15 的数"};
    QTest::newRow("negative amount too large") << "2026-05-01" << "张三" << QStringList{"-1E16", "5"} << QStringList{}
                                               << QStringList{"第1行", "餐饮"};
    QTest::newRow("note too long") << "2026-05-01" << "张三" << QStringList{"5", "6"} << QStringList{"", longNote}
                                   << QStringList{"第2行", "备注", "200"};
    QTest::newRow("no such date") << "2026-02-30" << "张三" << QStringList{"5"} << QStringList{}
                                  << QStringList{"2026-02-30"};
    // Eleven characters where the column takes ten; the fault is in an input shared by all rows,
    // so the input is named and no row.
    QTest::newRow("person too long") << "2026-05-01" << "一二三四五六七八九十甲" << QStringList{"5"} << QStringList{}
                                     << QStringList{"一二三四五六七八九十甲", "10"};
}

void TstPayout::batchRefusedSavesNothing() {
    QFETCH(QString, date);
    QFETCH(QString, person);
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, named);
    Editor e;
    e.db.addPayoutItem(QStringLiteral("房租"));
    QVERIFY(e.open());
    e.enterBatch(date, person, amounts, notes);
    const QString typed = describe(e.batch());
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Error);
    QCOMPARE(e.dialogs.askedUnderHourglass, 0);
    for (const QString& part : named)
        QVERIFY2(e.dialogs.last().text.contains(part), qPrintable(e.dialogs.last().text));
    // In several cases row 1 is good and a later row is not, so a count of 0 shows that good rows
    // are not kept on their own. The table in memory must have none of them either.
    QCOMPARE(e.stored(), 0);
    QCOMPARE(e.dm->Tbl_Payout->RecordCount(), 0);
    QVERIFY(e.batchOpen());
    QCOMPARE(describe(e.batch()), typed);
    QCOMPARE(e.batchDate(), date);
    QCOMPARE(e.batchPerson(), person);
    QVERIFY(!BusyCursor::showing());
}

// A full database refuses the write: nothing of the batch is saved, the error says why,
// the entries stay, and the table in memory shows what the database holds.
void TstPayout::batchFullDatabase() {
    Editor e(false);
    e.db.addFamily(QStringLiteral("张三"));
    QStringList amounts, notes;
    // Twelve notes of 200 characters at three bytes each make 7200 bytes, more than one page of
    // SQLite's default 4096, so saving them has to enlarge the file.
    for (int i = 1; i <= 12; ++i) {
        e.db.addPayoutItem(QStringLiteral("项目%1").arg(i));
        amounts << QString::number(i);
        notes << QString(200, QChar(0x5b57));
    }
    e.db.addPayout(QStringLiteral("2026-04-30"), QStringLiteral("张三"), QStringLiteral("项目1"), 1);
    QVERIFY(e.open());
    // Runs on the data module's own connection, because SQLite applies max_page_count to the
    // connection that sets it.
    QSqlQuery pragma(e.dm->Connect_Data->database());
    QVERIFY(pragma.exec(QStringLiteral("PRAGMA page_count")) && pragma.next());
    // The present size becomes the limit, so the file cannot grow by a single page until it is
    // raised again below.
    const int pages = pragma.value(0).toInt();
    QVERIFY(pragma.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    e.enterBatch(QStringLiteral("2026-05-01"), QStringLiteral("张三"), amounts, notes);
    const QString typed = describe(e.batch());
    e.button("Btn_SaveMuch")->click();

    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Error);
    QVERIFY2(e.dialogs.last().text.contains(QStringLiteral("full")), qPrintable(e.dialogs.last().text));
    // What remains is the April record from before, in the database, in the table and in the list
    // alike. Rows that were accepted before the space ran out must have been taken back.
    QCOMPARE(e.stored(), 1);
    QCOMPARE(e.dm->Tbl_Payout->RecordCount(), 1);
    QCOMPARE(e.list()->model()->rowCount(), 1);
    QVERIFY(e.batchOpen());
    QCOMPARE(describe(e.batch()), typed);
    QCOMPARE(e.db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // With room again, the same entries save in full.
    QVERIFY(pragma.exec(QStringLiteral("PRAGMA max_page_count = 1000000")));
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.count(), 1);
    // The old record and the twelve of the batch, saved from the entries kept in the grid; nothing
    // was typed again.
    QCOMPARE(e.stored(), 13);
    QCOMPARE(e.dm->Tbl_Payout->RecordCount(), 13);
}

// 新建批量 drops a record the first tab is adding and returns that tab to normal.
void TstPayout::batchCancelsFirstTabRecord() {
    Editor e;
    e.db.addPayout(QStringLiteral("2026-04-30"), QStringLiteral("张三"), QStringLiteral("餐饮"), 1);
    QVERIFY(e.open());
    e.button("Btn_New")->click();
    e.fill(QStringLiteral("2026-05-01"), QStringLiteral("李四"), QStringLiteral("交通"), QStringLiteral("9"));
    // The record being added already has a line in the list though it is not stored; that line
    // must go when the batch cancels it.
    QCOMPARE(e.list()->model()->rowCount(), 2);
    e.get<QTabWidget>("PgCtrl")->setCurrentIndex(1);
    e.button("Btn_AddMuch")->click();
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.button("Btn_New")->text(), QStringLiteral("新建"));
    QCOMPARE(e.button("Btn_Edit")->text(), QStringLiteral("修改"));
    QCOMPARE(e.button("Btn_Del")->text(), QStringLiteral("删除"));
    QCOMPARE(e.dm->Tbl_Payout->State(), TDataSetState::dsBrowse);
    QCOMPARE(e.list()->model()->rowCount(), 1);
    QCOMPARE(e.stored(), 1);
    QCOMPARE(e.dialogs.count(), 0);
}

// The tabs are not locked: a record the first tab starts after 新建批量 is left pending by
// the batch's save and is saved by its own 保存 alone.
void TstPayout::batchLeavesLaterRecordAlone() {
    Editor e;
    QVERIFY(e.open());
    // The batch is opened before the single record is begun, the reverse of the test above, so
    // opening it has nothing to cancel.
    e.enterBatch(QStringLiteral("2026-05-01"), QStringLiteral("张三"), {QStringLiteral("4")});
    e.get<QTabWidget>("PgCtrl")->setCurrentIndex(0);
    e.button("Btn_New")->click();
    e.fill(QStringLiteral("2026-05-02"), QStringLiteral("李四"), QStringLiteral("交通"), QStringLiteral("9"));
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.storedRecords(), QStringList{"2026-05-01|张三|餐饮|4|NULL"});
    // Still adding, with the person as typed: the batch writes its rows without going through the
    // record pending in the table.
    QCOMPARE(e.state(), kAppend);
    QCOMPARE(e.dm->Tbl_Payout->State(), TDataSetState::dsInsert);
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), QStringLiteral("李四"));
    e.button("Btn_New")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.storedRecords(),
             (QStringList{"2026-05-01|张三|餐饮|4|NULL", "2026-05-02|李四|交通|9|NULL"}));
    QCOMPARE(e.dm->Tbl_Payout->RecordCount(), 2);
}

// A day's receipts from the keyboard alone: typing starts a cell, Enter and Tab go down the
// amount column, Shift+Tab back up, and past the last row on to 保存全部.
void TstPayout::batchKeyboardOnly() {
    Editor e;
    e.db.addPayoutItem(QStringLiteral("房租"));
    QVERIFY(e.open(true));
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    };
    // Each key goes where the focus is: the first one into the grid opens the cell's editor.
    const auto keys = [](const QString& text) {
        // toLatin1() limits this to plain characters; the Chinese texts are typed with typeInto().
        for (QChar ch : text) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    };
    e.get<QTabWidget>("PgCtrl")->setCurrentIndex(1);
    e.button("Btn_AddMuch")->setFocus();
    press(Qt::Key_Return);
    QVERIFY(e.batchOpen());
    // Opening the batch moves the focus to the line edit inside the date box, so the user can go
    // on typing without a Tab.
    QCOMPARE(QApplication::focusWidget(), e.get<TDateEdit>("Cmb_Date")->lineEdit());
    typeInto(QApplication::focusWidget(), QStringLiteral("2026-05-03"));
    press(Qt::Key_Tab);
    typeInto(QApplication::focusWidget(), QStringLiteral("张三"));
    press(Qt::Key_Tab);
    TStringGrid* grid = e.batch();
    QCOMPARE(QApplication::focusWidget(), grid);
    // Tab from the person enters the grid at the first amount, past the headings and the item
    // names.
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(grid->Row(), 1);

    keys(QStringLiteral("12.5"));
    press(Qt::Key_Return);
    // Enter both stores the open cell and moves down; the value is read from the grid to prove
    // that it left the cell editor.
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("12.5"));
    QCOMPARE(grid->Row(), 2);
    keys(QStringLiteral("3"));
    press(Qt::Key_Tab);
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("3"));
    QCOMPARE(grid->Row(), 3);
    QCOMPARE(grid->Col(), 1);
    // Qt reports Shift+Tab as its own key, Key_Backtab, so that is what has to be sent.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(grid->Row(), 2);
    press(Qt::Key_Right);
    keys(QStringLiteral("xy"));
    press(Qt::Key_Return);
    QCOMPARE(grid->Cells(2, 2), QStringLiteral("xy"));
    // Enter in the note column goes to the amount of the next row, not to the note below.
    QCOMPARE(grid->Row(), 3);
    QCOMPARE(grid->Col(), 1);
    keys(QStringLiteral("100"));
    // On the last row Tab has no cell to go down to and leaves the grid, which still must keep the
    // 100 being typed.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), e.button("Btn_SaveMuch"));
    press(Qt::Key_Return);
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.storedRecords(), (QStringList{"2026-05-03|张三|餐饮|12.5|NULL", "2026-05-03|张三|交通|3|xy",
                                             "2026-05-03|张三|房租|100|NULL"}));
    QVERIFY(e.batchIdle());
    // The save button is disabled once the batch is stored, so the focus needs a new place; it
    // goes to the button that starts the next batch.
    QCOMPARE(QApplication::focusWidget(), e.button("Btn_AddMuch"));
}

// A batch being typed outlives its view, as a single record does: whichever page the user
// opens meanwhile, the editor opened again shows the batch as it was left, on its tab.
void TstPayout::batchKeptWhenLeft_data() {
    // The last case matches neither branch of the test, so the editor is opened over itself with
    // no other page in between.
    QTest::addColumn<QString>("leave");
    QTest::newRow("home page") << "home page";
    QTest::newRow("income") << "income";
    QTest::newRow("payout again") << "payout again";
}

void TstPayout::batchKeptWhenLeft() {
    QFETCH(QString, leave);
    Editor e;
    e.db.addPayoutItem(QStringLiteral("房租"));
    QVERIFY(e.open());
    // The middle amount is empty, so a grid restored without its gaps would put the 7 beside 交通;
    // the records stored at the end would show that.
    e.enterBatch(QStringLiteral("2026-05-01"), QStringLiteral("张三"), {"5", "", "7"}, {"早餐"});
    const QString typed = describe(e.batch());
    if (leave == QLatin1String("home page")) MainFm->Tl_Btn_homepageClick();
    if (leave == QLatin1String("income")) MainFm->Tl_Btn_IncomeClick();
    // Opens the view anew; the helpers called after this look up their controls in the current
    // PayoutFm.
    MainFm->Tl_Btn_PayoutClick();
    QCOMPARE(e.dialogs.count(), 0);
    QVERIFY(e.batchOpen());
    QCOMPARE(e.get<QTabWidget>("PgCtrl")->currentIndex(), 1);
    QCOMPARE(describe(e.batch()), typed);
    QCOMPARE(e.batchDate(), QStringLiteral("2026-05-01"));
    QCOMPARE(e.batchPerson(), QStringLiteral("张三"));

    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QCOMPARE(e.storedRecords(), (QStringList{"2026-05-01|张三|餐饮|5|早餐", "2026-05-01|张三|房租|7|NULL"}));
    // Saved, it is not shown again.
    MainFm->Tl_Btn_homepageClick();
    MainFm->Tl_Btn_PayoutClick();
    QVERIFY(e.batchIdle());
    QVERIFY(!describe(e.batch()).contains(QStringLiteral("早餐")));
}

// 撤销 beside 保存全部 drops the batch, asking first when a row holds an amount.
void TstPayout::batchDroppedOnPurpose_data() {
    // asked and dropped are separate because a batch without amounts is dropped with no question.
    // Its answer is No, so a question asked by mistake would keep the batch and fail the test.
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("amounts, yes") << QStringList{"5", "6"} << Dialogs::Answer::Yes << true << true;
    QTest::newRow("amounts, no") << QStringList{"5"} << Dialogs::Answer::No << true << false;
    QTest::newRow("no amounts") << QStringList{} << Dialogs::Answer::No << false << true;
}

void TstPayout::batchDroppedOnPurpose() {
    QFETCH(QStringList, amounts);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, dropped);
    Editor e;
    QVERIFY(e.open());
    QVERIFY(!e.button("Btn_CancelMuch")->isEnabled());
    e.enterBatch(QStringLiteral("2026-05-01"), QStringLiteral("张三"), amounts);
    QVERIFY(e.button("Btn_CancelMuch")->isEnabled());
    const QString typed = describe(e.batch());
    e.dialogs.answerNext(answer);
    e.button("Btn_CancelMuch")->click();
    QCOMPARE(e.dialogs.count(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(e.dialogs.last().caption, QStringLiteral("确认"));
        QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Question);
        // No is the preset answer, so an Enter pressed out of habit keeps what was typed.
        QCOMPARE(e.dialogs.last().defaultAnswer, Dialogs::Answer::No);
    }
    QCOMPARE(e.stored(), 0);
    if (dropped) {
        QVERIFY(e.batchIdle());
        QVERIFY(!e.button("Btn_CancelMuch")->isEnabled());
        QCOMPARE(describe(e.batch()), kEmptyBatch);
        QCOMPARE(e.batchDate(), QString());
    } else {
        QVERIFY(e.batchOpen());
        QCOMPARE(describe(e.batch()), typed);
    }
    // Leaving and returning checks the copy kept between views as well: a dropped batch must not
    // come back, and one that was kept must still be open.
    MainFm->Tl_Btn_homepageClick();
    MainFm->Tl_Btn_PayoutClick();
    QCOMPARE(e.batchOpen(), !dropped);
}

// What the first tab holds, even an amount its field refuses, neither stops the batch's
// save nor is lost by it.
void TstPayout::batchIgnoresFirstTabInput() {
    Editor e;
    QVERIFY(e.open());
    e.enterBatch(QStringLiteral("2026-05-01"), QStringLiteral("张三"), {"4"});
    e.get<QTabWidget>("PgCtrl")->setCurrentIndex(0);
    e.button("Btn_New")->click();
    // abc cannot become an amount, so anything that tried to post this pending record during the
    // batch's save would raise an error.
    e.fill(QStringLiteral("2026-05-02"), QStringLiteral("李四"), QStringLiteral("交通"), QStringLiteral("abc"));
    e.get<QTabWidget>("PgCtrl")->setCurrentIndex(1);
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.texts(), QStringList{});
    QCOMPARE(e.storedRecords(), QStringList{"2026-05-01|张三|餐饮|4|NULL"});
    QVERIFY(e.batchIdle());
    QCOMPARE(e.state(), kAppend);
    // The refused text itself is still in the input, neither cleared nor replaced by the field's
    // last good value.
    QCOMPARE(e.get<TDBEdit>("Edit_Jine")->text(), QStringLiteral("abc"));
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), QStringLiteral("李四"));
}

// A batch saved while a month is listed shows in that list at once.
void TstPayout::batchShownInMonthList() {
    Editor e;
    // The month radio lists the current month, so the records are dated in it; the 1st and 2nd
    // exist in every month.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    e.db.addPayout(month + QStringLiteral("-01"), QStringLiteral("李四"), QStringLiteral("餐饮"), 1);
    QVERIFY(e.open());
    e.get<QRadioButton>("Radio_Btn_Month")->click();
    QCOMPARE(e.listColumn(3), QStringList{"1"});
    e.enterBatch(month + QStringLiteral("-02"), QStringLiteral("张三"), {"4", "5"});
    e.button("Btn_SaveMuch")->click();
    QCOMPARE(e.dialogs.count(), 0);
    // The list is by date, so the new records of the 2nd follow the one of the 1st, in the order
    // of their rows.
    QCOMPARE(e.listColumn(3), (QStringList{"1", "4", "5"}));
}

// Renders the view with a filled per-day table and then with an open batch, for a look by
// eye: KESTRAVA_PAYOUT_SHOT=/path/to/prefix writes prefix-daily.png and prefix-batch.png.
void TstPayout::screenshots() {
    const QString prefix = qEnvironmentVariable("KESTRAVA_PAYOUT_SHOT");
    // An ordinary run ends here as skipped; the rendering needs the variable to be set.
    if (prefix.isEmpty()) QSKIP("set KESTRAVA_PAYOUT_SHOT to a file name prefix to render the view");
    Editor e(false);
    for (const char* member : {"张三", "李四"}) e.db.addFamily(QString::fromUtf8(member));
    const QStringList items{"餐饮", "交通", "房租", "水电", "通讯", "医疗"};
    for (const QString& item : items) e.db.addPayoutItem(item);
    // Seeded with a constant, so pictures taken before and after a change show the same data and
    // can be laid side by side.
    std::mt19937 random(5);
    for (int i = 0; i < 60; ++i) {
        // Days 1 to 31, padded to two digits. Each third record belongs to 李四 and each fourth has
        // a note, with amounts from 0 to 499.99.
        const QString day = QStringLiteral("2026-12-%1").arg(int(random() % 31) + 1, 2, 10, QLatin1Char('0'));
        e.db.addPayout(day, i % 3 ? QStringLiteral("张三") : QStringLiteral("李四"), items.at(int(random() % 6)),
                       double(random() % 50000) / 100.0, i % 4 ? QString() : QStringLiteral("超市"));
    }
    QVERIFY(e.open(true));
    MainFm->resize(1000, 700);
    e.chooseMonth(QStringLiteral("2026"), QStringLiteral("12"));
    e.button("Btn_Display")->click();
    // Runs the event loop for a moment, so that pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(300);
    QVERIFY(MainFm->grab().save(prefix + QStringLiteral("-daily.png")));

    // Empty amounts between filled ones, to show how a half-typed batch looks.
    e.enterBatch(QStringLiteral("2026-12-14"), QStringLiteral("张三"), {"35.5", "", "2000", "", "99"},
                 {"午餐", "", "十二月", "", ""});
    e.batch()->setFocus();
    e.batch()->setCurrentCell(1, 4);
    QTest::qWait(300);
    QVERIFY(MainFm->grab().save(prefix + QStringLiteral("-batch.png")));
}

// Supplies main() with a QApplication. As the class is declared in a .cpp file, moc's output for
// it has to be included below, or the program does not link.
QTEST_MAIN(TstPayout)
#include "tst_payout.moc"
