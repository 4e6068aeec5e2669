// The windows of recurring entries: the home page's list of due dates, the options page
// that manages schedules, and "设为定期…" in the editors.
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "data/engine/errors.h"
#include "data/files/databasefiles.h"
#include "data/ledger/frmdata.h"
#include "data/schedules/schedules.h"
#include "kit/dateedit.h"
#include "kit/stringgrid.h"
#include "schedules/frmduelist.h"
#include "schedules/frmschedule.h"
#include "schedules/frmschedules.h"
#include "stats/frmhomepage.h"
#include "support/ledgersession.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

using namespace Schedules;

namespace {

// Drives the windows through their widgets, found by object name, and checks both what they show
// and what the database holds. Home seeds a ledger and points the windows' Today hooks at a fixed
// date; it must exist before a window is created. TScheduleBook is the direct way to the
// schedules: tests use it to seed them, to confirm a date behind an open window's back and to read
// back what a dialog stored. The editor test builds a LedgerSession instead, and does without the
// fixed date.
QDate fixedToday(2026, 12, 14);
// Read through the Today hooks, so a test that assigns fixedToday moves the date for windows
// already open.
QDate todayForTest() { return fixedToday; }

const QString kSettledElsewhere = QStringLiteral("这一笔已在别处确认、跳过或推迟，没有再记账。列表已刷新。");

QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

// An empty amount means it is asked for at each date. The rule's frequency stays at its default,
// which the windows describe as monthly, so day is a day of the month here; a caller wanting
// another rhythm changes the rule afterwards.
Schedule payout(const char* item, std::optional<double> amount, int day, const char* start) {
    Schedule s;
    s.ledger = Ledger::Payout;
    s.person = QStringLiteral("张三");
    s.item = QString::fromUtf8(item);
    s.amount = amount;
    s.rule.day = day;
    s.rule.start = d(start);
    return s;
}

// A ledger with rent (2500 on each month's last day since October) and the power bill
// (asked for, on the 20th since November): on 2026-12-14 three dates are due.
struct Home {
    TestDatabase db;
    ScriptedDialogs dialogs;
    TdataFm* dm = nullptr;
    THomepageFm* view = nullptr;

    Home() {
        db.addFamily(QStringLiteral("张三"));
        db.addPayoutItem(QStringLiteral("房租"));
        db.addPayoutItem(QStringLiteral("电费"));
        db.addPayout("2026-01-05", "张三", "房租", 100);
        dm = db.openDataModule();
        TScheduleBook book(dm);
        Schedule rent = payout("房租", 2500, 31, "2026-10-01");
        book.save(rent);
        Schedule power = payout("电费", std::nullopt, 20, "2026-11-01");
        book.save(power);
        THomepageFm::Today = &todayForTest;
        TScheduleFm::Today = &todayForTest;
        fixedToday = QDate(2026, 12, 14);
    }
    ~Home() {
        delete view;
        HomepageFm = nullptr;
        THomepageFm::Today = &QDate::currentDate;
        TScheduleFm::Today = &QDate::currentDate;
    }
    void open() {
        view = HomepageFm = new THomepageFm;
        view->FirstRun();
    }
    TDueListPanel* panel() const { return view->dueList(); }
    QTableWidget* grid() const { return panel()->findChild<QTableWidget*>("Grd_Due"); }
    void click(const char* button) const { this->button(button)->click(); }
    QPushButton* button(const char* name) const { return panel()->findChild<QPushButton*>(name); }
    QString cell(int row, int column) const { return grid()->item(row, column)->text(); }
    QStringList rows() const {
        QStringList list;
        for (int row = 0; row < grid()->rowCount(); ++row) list << cell(row, 0) + QLatin1Char(' ') + cell(row, 3) + QLatin1Char(' ') + cell(row, 4);
        return list;
    }
    // The summary's payouts of the year shown.
    QString yearPayout() const { return view->findChild<TStringGrid*>("StrGrd_stat")->Cells(1, 2); }
    int payouts() const { return db.scalar("SELECT count(*) FROM payout").toInt(); }
};

}  // namespace

class TestRecurringWindows : public QObject {
    Q_OBJECT

private slots:
    void dueDatesListedAboveTheFigures() {
        Home h;
        h.open();
        // isVisibleTo() tells whether the panel would show if its window did; the test never shows
        // the window.
        QVERIFY(h.panel()->isVisibleTo(h.view));
        QCOMPARE(h.panel()->title(), QString("待确认的定期收支（3 笔）"));
        // Rent on day 31 falls on 10-31 and, in the shorter November, on 11-30; its December date
        // is still ahead on 12-14. The bill has only 11-20 behind it, since 12-20 is to come.
        QCOMPARE(h.rows(), (QStringList{"2026-10-31 房租 2500", "2026-11-20 电费 ", "2026-11-30 房租 2500"}));
        // Only an amount asked for can be typed.
        QVERIFY(!(h.grid()->item(0, 4)->flags() & Qt::ItemIsEditable));
        QVERIFY(h.grid()->item(1, 4)->flags() & Qt::ItemIsEditable);
        // Listing posts nothing: the figures hold the one record typed by hand.
        QCOMPARE(h.payouts(), 1);
        QCOMPARE(h.yearPayout(), QString("100"));
    }

    void nothingDueHidesThePanel() {
        Home h;
        h.db.exec("UPDATE schedule SET paused = 1");
        h.open();
        QVERIFY(!h.panel()->isVisibleTo(h.view));
    }

    // 全部确认 checks every amount asked for before it posts any; then posts them all and the
    // figures count them at once.
    void confirmAllPostsEveryRowAndRefreshesTheFigures() {
        Home h;
        h.open();
        h.click("Btn_ConfirmAll");
        QCOMPARE(h.dialogs.count(), 1);
        QVERIFY(h.dialogs.last().text.contains("第 2 行（电费）的金额还没有填写"));
        QCOMPARE(h.payouts(), 1);
        // Row 1 counted from zero is the 第 2 行 of the message.
        h.grid()->item(1, 4)->setText("318.5");
        h.click("Btn_ConfirmAll");
        QCOMPARE(h.payouts(), 4);
        QCOMPARE(h.db.scalar("SELECT jine FROM payout WHERE xiangmu = '电费'").toDouble(), 318.5);
        // 100 typed by hand, two rents of 2500 and the bill of 318.5 make 5418.5.
        QCOMPARE(h.yearPayout(), QString("5418.5"));
        QVERIFY(!h.panel()->isVisibleTo(h.view));
    }

    void confirmSkipAndPostponeOneRow() {
        Home h;
        h.open();
        h.grid()->setCurrentCell(0, 0);
        h.click("Btn_Skip");
        QCOMPARE(h.rows(), (QStringList{"2026-11-20 电费 ", "2026-11-30 房租 2500"}));
        // A settled row leaves the list and the rest move up, so row 0 is selected again before
        // each action.
        h.grid()->setCurrentCell(0, 0);
        h.panel()->findChild<TDateEdit*>("Date_Postpone")->setText("2026-12-20");
        h.click("Btn_Postpone");
        QCOMPARE(h.rows(), QStringList{"2026-11-30 房租 2500"});
        h.grid()->setCurrentCell(0, 0);
        h.click("Btn_Confirm");
        QCOMPARE(h.payouts(), 2);
        // 100 by hand plus the one rent confirmed; the skipped rent and the postponed bill add
        // nothing.
        QCOMPARE(h.yearPayout(), QString("2600"));
        QCOMPARE(h.dialogs.count(), 0);
        // On its new date the postponed bill is back, and its amount is asked for.
        fixedToday = d("2026-12-20");
        h.view->FirstRun();
        // The postponed November bill and the regular December one now fall on the same day as two
        // separate rows; the original date in brackets tells them apart.
        QCOMPARE(h.rows(), (QStringList{"2026-12-20（原 2026-11-20） 电费 ", "2026-12-20 电费 "}));
        h.grid()->setCurrentCell(0, 0);
        h.click("Btn_Confirm");
        QVERIFY(h.dialogs.last().text.contains("请填写金额"));
        h.grid()->item(0, 4)->setText("77");
        h.click("Btn_Confirm");
        // The record carries the new date, not the original one. SQLite writes a real number with
        // its decimal part when joining it to text, hence 77.0.
        QCOMPARE(h.db.scalar("SELECT riqi || ' ' || jine FROM payout WHERE xiangmu = '电费'").toString(), QString("2026-12-20 77.0"));
    }

    // Another window or copy confirmed the row first: this one posts nothing and says so.
    void aRowSettledElsewherePostsNothing() {
        Home h;
        h.open();
        // Settles the 10-31 rent after the panel has listed it, so the panel's first row is out of
        // date when the button is pressed.
        TScheduleBook(h.dm).confirm(TScheduleBook(h.dm).due(fixedToday).first());
        h.grid()->setCurrentCell(0, 0);
        h.click("Btn_Confirm");
        // The hand-typed record and the one confirmed through the book; the click added no third.
        QCOMPARE(h.payouts(), 2);
        QCOMPARE(h.dialogs.last().text, kSettledElsewhere);
        QCOMPARE(h.grid()->rowCount(), 2);
    }

    // 确认, 跳过 and 推迟 act on the row the user chose, and on no other: a second click (the
    // second half of a double click) finds nothing chosen and the buttons disabled.
    void aDoubleClickActsOnTheChosenRowOnce_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("payouts");
        QTest::newRow("确认") << "Btn_Confirm" << "confirmed" << 2;
        QTest::newRow("跳过") << "Btn_Skip" << "skipped" << 1;
        QTest::newRow("推迟") << "Btn_Postpone" << "postponed" << 1;
    }
    void aDoubleClickActsOnTheChosenRowOnce() {
        QFETCH(QString, button);
        QFETCH(QString, state);
        QFETCH(int, payouts);
        Home h;
        h.open();
        h.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.view));
        QPushButton* pressed = h.button(button.toLatin1().constData());
        // Nothing is chosen for the user when the list is shown.
        QVERIFY(!pressed->isEnabled());
        h.grid()->setCurrentCell(2, 0);  // 2026-11-30 房租, below the two earlier dates
        QVERIFY(pressed->isEnabled());
        QTest::mouseClick(pressed, Qt::LeftButton);
        QTest::mouseClick(pressed, Qt::LeftButton);
        QCOMPARE(h.dialogs.count(), 0);
        QCOMPARE(h.payouts(), payouts);
        QCOMPARE(h.db.scalar("SELECT group_concat(due || ' ' || state) FROM schedule_mark").toString(),
                 QString("2026-11-30 ") + state);
        QCOMPARE(h.rows(), (QStringList{"2026-10-31 房租 2500", "2026-11-20 电费 "}));
        QVERIFY(h.grid()->selectionModel()->selectedRows().isEmpty());
        for (const char* name : {"Btn_Confirm", "Btn_Skip", "Btn_Postpone"}) QVERIFY(!h.button(name)->isEnabled());
        QVERIFY(h.button("Btn_ConfirmAll")->isEnabled());
    }

    // The list was read from a file since replaced by a restore: its schedule is gone there, or
    // another one holds its Id. Confirming posts nothing and writes no mark, and the next
    // schedule made in the restored file finds its dates due.
    void confirmAfterARestorePostsNothing_data() {
        QTest::addColumn<bool>("restoredHoldsASchedule");
        QTest::addColumn<QString>("message");
        QTest::newRow("schedule gone") << false
            << "账本文件里已没有这条定期收支（文件可能已恢复或被替换），这一笔没有记账。列表已刷新。";
        QTest::newRow("another schedule under its Id") << true
            << "这条定期收支已被修改，不再是列表上的内容，这一笔没有记账。列表已刷新，请核对后再确认。";
    }
    void confirmAfterARestorePostsNothing() {
        QFETCH(bool, restoredHoldsASchedule);
        QFETCH(QString, message);
        TestDatabase backup;
        backup.addFamily(QStringLiteral("张三"));
        backup.addPayoutItem(QStringLiteral("房租"));
        if (restoredHoldsASchedule)
            backup.exec("INSERT INTO schedule (ledger, renyuan, xiangmu, jine, every, step, day, start) "
                        "VALUES ('payout', '张三', '房租', 1800, 'month', 1, 31, '2026-10-01')");
        else  // as an earlier version could leave it: a mark for a schedule the file lacks
            backup.exec("INSERT INTO schedule_mark (schedule_id, due, state, record_id) VALUES (1, '2026-10-31', 'confirmed', 99)");
        Home h;
        h.open();
        DatabaseFiles::WithConnectionClosed(
            h.dm, [&] { DatabaseFiles::RestoreDatabase(backup.path(), h.db.path()); },
            DatabaseFiles::OpenDatabase::MayBeDamaged);
        // The panel still shows what the old file held.
        QCOMPARE(h.grid()->rowCount(), 3);
        h.grid()->setCurrentCell(0, 0);
        h.click("Btn_Confirm");
        QCOMPARE(h.dialogs.texts(), QStringList{message});
        QCOMPARE(h.payouts(), 0);
        QCOMPARE(h.db.scalar("SELECT count(*) FROM schedule_mark").toInt(), restoredHoldsASchedule ? 0 : 1);
        // The list now shows what the restored file holds.
        QCOMPARE(h.rows(), restoredHoldsASchedule ? (QStringList{"2026-10-31 房租 1800", "2026-11-30 房租 1800"}) : QStringList());
        // Skip and postpone refuse the same way.
        if (restoredHoldsASchedule) {
            const Due stale = TScheduleBook(h.dm).due(fixedToday).first();
            Due changed = stale;
            changed.schedule.amount = 2500;
            QCOMPARE(TScheduleBook(h.dm).skip(changed), Outcome::ScheduleChanged);
            QCOMPARE(TScheduleBook(h.dm).postpone(changed, d("2026-12-20"), fixedToday), Outcome::ScheduleChanged);
            QCOMPARE(TScheduleBook(h.dm).confirm(stale), Outcome::Done);
        } else {
            Schedule made = payout("房租", 2500, 31, "2026-10-01");
            TScheduleBook(h.dm).save(made);
            QCOMPARE(made.id, 1);
            QCOMPARE(TScheduleBook(h.dm).due(fixedToday).size(), 2);
        }
    }

    void optionsPageAddsPausesAndDeletes() {
        Home h;
        static Schedule added;
        added = payout("电费", 88, 5, "2026-12-01");
        added.rule.every = Every::Week;
        added.rule.day = 2;
        const auto editInDialog = TSchedulesPage::EditSchedule;
        TSchedulesPage::EditSchedule = [](QWidget*, const Schedule&) {
            TScheduleBook(dataFm).save(added);
            return true;
        };
        TSchedulesPage page;
        page.show();
        auto* list = page.findChild<QTreeWidget*>("Lst_Schedules");
        QCOMPARE(list->topLevelItemCount(), 2);
        page.findChild<QPushButton*>("Btn_AddSchedule")->click();
        TSchedulesPage::EditSchedule = editInDialog;
        QCOMPARE(list->topLevelItemCount(), 3);
        QTreeWidgetItem* row = list->topLevelItem(2);
        QCOMPARE(row->text(1), QString("张三"));
        QCOMPARE(row->text(3), QString("88"));
        QCOMPARE(row->text(4), QString("每周星期二"));
        // 下次 is the earliest date still unconfirmed, not the rule's next one after today.
        QCOMPARE(row->text(7), QString("2026-12-01"));
        QCOMPARE(list->topLevelItem(0)->text(7), QString("2026-10-31"));
        QCOMPARE(list->topLevelItem(1)->text(3), QString("每次询问"));

        list->setCurrentItem(row);
        auto* pause = page.findChild<QPushButton*>("Btn_PauseSchedule");
        pause->click();
        QCOMPARE(list->topLevelItem(2)->text(7), QString("已暂停"));
        QCOMPARE(pause->text(), QString("继续"));
        pause->click();
        QCOMPARE(pause->text(), QString("暂停"));
        // Going on again, it asks for nothing that fell before today.
        QCOMPARE(list->topLevelItem(2)->text(7), QString("2026-12-15"));

        TScheduleBook(h.dm).confirm(TScheduleBook(h.dm).due(fixedToday).first());
        page.fillList();
        QCOMPARE(list->topLevelItem(0)->text(7), QString("2026-11-30"));
        list->setCurrentItem(list->topLevelItem(0));
        h.dialogs.answerNext(Dialogs::Answer::No);
        page.findChild<QPushButton*>("Btn_DeleteSchedule")->click();
        QCOMPARE(list->topLevelItemCount(), 3);
        h.dialogs.answerNext(Dialogs::Answer::Yes);
        page.findChild<QPushButton*>("Btn_DeleteSchedule")->click();
        QCOMPARE(h.dialogs.last().text, QString("删除定期收支“支出 房租 每月 31 日”？\n\n它已记下的记录会保留在账本里。"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(h.payouts(), 2);
    }

    // The editor dialog stores what its inputs say, and refuses what the book refuses.
    void scheduleDialogStoresItsInputs() {
        Home h;
        TScheduleFm dialog;
        dialog.setSchedule(TScheduleFm::fresh(Ledger::Income, d("2026-12-14")));
        dialog.findChild<QComboBox*>("Cmb_Renyuan")->setCurrentText("李四");
        dialog.findChild<QComboBox*>("Cmb_Xiangmu")->setCurrentText("工资");
        dialog.findChild<QLineEdit*>("Edit_Jine")->setText("12000");
        // Relies on the box listing its choices in the order of the Every values.
        dialog.findChild<QComboBox*>("Cmb_Every")->setCurrentIndex(int(Every::Year));
        dialog.findChild<QSpinBox*>("Spn_Month")->setValue(2);
        dialog.findChild<QSpinBox*>("Spn_Day")->setValue(29);
        dialog.findChild<TDateEdit*>("Date_End")->setText("2030-12-31");
        // Called directly rather than through exec(), so no event loop is needed and the result
        // can be read straight afterwards.
        dialog.Btn_OKClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const Schedule stored = TScheduleBook(h.dm).all().last();
        QCOMPARE(stored.ledger, Ledger::Income);
        QCOMPARE(stored.person, QString("李四"));
        QCOMPARE(*stored.amount, 12000.0);
        // The rule keeps day 29 although its first year, 2026, has no 29 February.
        QCOMPARE(describe(stored.rule), QString("每年 2 月 29 日"));
        QCOMPARE(stored.rule.end, d("2030-12-31"));

        TScheduleFm empty;
        empty.findChild<QComboBox*>("Cmb_Xiangmu")->setCurrentText("电费");
        empty.findChild<QLineEdit*>("Edit_Jine")->setText("1");
        // Nobody is named in this dialog and setSchedule() was not called. The direct call lets
        // the exception reach the test instead of passing through Qt's event handling.
        QVERIFY_THROWS_EXCEPTION(EConvertError, empty.Btn_OKClick());
        // The two schedules from Home and the one accepted above; the refused dialog stored
        // nothing.
        QCOMPARE(TScheduleBook(h.dm).all().size(), 3);
    }

    void makeRecurringFromAnEditorsRecord_data() {
        QTest::addColumn<int>("editor");
        QTest::newRow("income") << int(LedgerSession::Editor::Income);
        QTest::newRow("payout") << int(LedgerSession::Editor::Payout);
        QTest::newRow("bank") << int(LedgerSession::Editor::Bank);
    }
    void makeRecurringFromAnEditorsRecord() {
        QFETCH(int, editor);
        TestDatabase db;
        db.addFamily("张三");
        db.addIncome("2026-11-30", "张三", "工资", 9000, "十一月");
        db.addPayout("2026-11-30", "张三", "房租", 2500, "十一月");
        db.addBank("2026-11-30", "张三", "6222-01", "存入", 3000);
        LedgerSession session(db, LedgerSession::Editor(editor));
        Schedule shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TScheduleFm*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown = dialog->schedule();
            dialog->Btn_OKClick();
        });
        session.button("Btn_Recurring")->click();
        QCOMPARE(session.dialogs.count(), 0);
        const QList<Schedule> stored = TScheduleBook(session.dm).all();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].person, QString("张三"));
        QCOMPARE(stored[0].ledger, Ledger(editor));
        QCOMPARE(stored[0].rule.start, d("2026-12-01"));
        QCOMPARE(describe(stored[0].rule), QString("每月 30 日"));
        QCOMPARE(stored[0].card, editor == int(LedgerSession::Editor::Bank) ? QString("6222-01") : QString());
        QCOMPARE(shown.item, stored[0].item);
        QVERIFY(stored[0].amount);

        // A record being typed is no record to repeat yet.
        session.button("Btn_New")->click();
        session.button("Btn_Recurring")->click();
        QCOMPARE(session.dialogs.last().text, QString("请先在列表中选择一条记录。"));
        QCOMPARE(TScheduleBook(session.dm).all().size(), 1);
    }
};

QTEST_MAIN(TestRecurringWindows)
#include "tst_recurringwindows.moc"
