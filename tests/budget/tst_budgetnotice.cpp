/*
 * Checks the status line that tells the user a budget has been exceeded, along four ways of
 * storing payouts: the editor's save, a batch, a bill import and confirmed recurring entries. Each
 * test builds a database of its own, works the real window through its controls and compares the
 * caption of a status pane with the full text. The editor tests read the pane of the main window,
 * while the import and home page tests install a local one. The current day is replaced through
 * the Today function pointers, so the wording does not depend on the clock.
 */
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "app/frmmain.h"
#include "common/budgetnotice.h"
#include "data/budget/budgets.h"
#include "data/engine/connection.h"
#include "data/ledger/frmdata.h"
#include "data/schedules/schedules.h"
#include "import/frmimport.h"
#include "kit/statusbar.h"
#include "kit/stringgrid.h"
#include "schedules/frmduelist.h"
#include "stats/frmhomepage.h"
#include "support/billfiles.h"
#include "support/ledgersession.h"
#include "support/testdatabase.h"
#include "support/typing.h"

namespace {

// The day decides the wording and the due entries: December 2026 is 本月, and any other month is
// named.
QDate today() {
    return QDate(2026, 12, 20);
}
QDate m(const char* text) {
    return Budgets::monthFromText(QString::fromLatin1(text));
}

// A ledger with budgets for 餐饮 (100 a month) and 交通 (300), 90 of 餐饮 spent in December.
void budgetedLedger(TestDatabase& db) {
    db.addFamily("张三");
    db.addPayoutItem("餐饮");
    db.addPayoutItem("交通");
    db.addPayout("2026-12-01", "张三", "餐饮", 90);
    // A budget row holds from its month onward, so these two also cover November and December 2026
    // but not December 2025.
    db.exec(
        "INSERT INTO budget (xiangmu, month, jine) VALUES ('餐饮', '2026-01', 100), ('交通', "
        "'2026-01', 300)");
}

// Gives an empty text while there is no main window.
QString shownStatus() {
    return MainFm ? MainFm->RzStatusPane1->Caption() : QString();
}

}  // namespace

class TstBudgetNotice : public QObject {
    Q_OBJECT

private slots:
    // Both pointers are set before each test, as the notice and the home page each ask for the day
    // on their own.
    void init() {
        BudgetNotice::Today = &today;
        THomepageFm::Today = &today;
    }
    void cleanup() {
        // The windows are closed first, while the fixed day is still in force; then both pointers
        // go back to the real clock.
        closeMainWindowAndViews();
        BudgetNotice::Today = &QDate::currentDate;
        THomepageFm::Today = &QDate::currentDate;
    }

    // 保存 in the payout editor: a record within the budget says nothing, one past it says by
    // how much; a record of another month names that month.
    void afterTheEditorsSave_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("status");
        // 90 + 10 is exactly 100, and reaching the budget is not exceeding it.
        QTest::newRow("within") << "2026-12-14"
                                << "餐饮"
                                << "10"
                                << "";
        // 90 + 33.45 = 123.45, which is 23.45 past 100.
        QTest::newRow("over") << "2026-12-14"
                              << "餐饮"
                              << "33.45"
                              << "餐饮 本月已超出预算 23.45（预算 100）";
        QTest::newRow("another month") << "2026-11-03"
                                       << "交通"
                                       << "300.07"
                                       << "交通 2026年11月已超出预算 0.07（预算 300）";
        // The date lies before the first month with a budget, so even 1000 raises no message.
        QTest::newRow("no budget") << "2025-12-14"
                                   << "餐饮"
                                   << "1000"
                                   << "";
    }
    void afterTheEditorsSave() {
        QFETCH(QString, date);
        QFETCH(QString, item);
        QFETCH(QString, amount);
        QFETCH(QString, status);
        TestDatabase db;
        budgetedLedger(db);
        LedgerSession s(db, LedgerSession::Editor::Payout);
        // A known caption makes silence testable: the rows without a message expect to find it
        // untouched.
        MainFm->RzStatusPane1->setCaption("就绪");
        // The same button starts a record and, on the second click below, stores it, so the fields
        // must be filled between the two clicks.
        s.button("Btn_New")->click();
        replaceText(s.control("CmbBx_Riqi"), date);
        replaceText(s.control("CmbBx_Renyuan"), "张三");
        replaceText(s.control("CmbBx_Xiangmu"), item);
        replaceText(s.control("Edit_Jine"), amount);
        s.button("Btn_New")->click();  // 保存
        // The payout of 90 from the prepared ledger and the new one.
        QCOMPARE(db.scalar("SELECT count(*) FROM payout").toInt(), 2);
        QCOMPARE(shownStatus(), status.isEmpty() ? QString("就绪") : status);
        QCOMPARE(s.dialogs.count(), 0);
    }

    // 保存全部 of a batch: one message per item over its budget.
    void afterABatch() {
        TestDatabase db;
        budgetedLedger(db);
        LedgerSession s(db, LedgerSession::Editor::Payout);
        s.control("PgCtrl");
        qobject_cast<QTabWidget*>(s.control("PgCtrl"))->setCurrentIndex(1);
        s.button("Btn_AddMuch")->click();
        replaceText(s.control("Cmb_Date"), "2026-12-15");
        replaceText(s.control("Cmb_Renyuan"), "张三");
        auto* grid = qobject_cast<TStringGrid*>(s.control("StrGrd_AddMuch"));
        // Cells() takes the column first. This makes sure that grid row 1 is 餐饮 before amounts go
        // in by position; row 2 is then 交通.
        QCOMPARE(grid->Cells(0, 1), QString("餐饮"));
        // 90 + 10.01 passes 100 by 0.01, and 400 passes 300 by 100, so both items must appear in
        // one caption.
        grid->setCells(1, 1, "10.01");
        grid->setCells(1, 2, "400");
        s.button("Btn_SaveMuch")->click();
        QCOMPARE(db.scalar("SELECT count(*) FROM payout").toInt(), 3);
        QCOMPARE(
            shownStatus(),
            QString("交通 本月已超出预算 100（预算 300）；餐饮 本月已超出预算 0.01（预算 100）"));
    }

    // 导入 in the import window: the payouts of the bill, once per item.
    void afterAnImport() {
        TestDatabase db;
        db.addFamily("李小满");
        for (const char* item : {"餐饮", "服装", "交通"}) db.addPayoutItem(QString::fromUtf8(item));
        // 服装 has a budget too but must not appear in the message; the other two are set low enough
        // for the bill to pass them in March 2024.
        db.exec(
            "INSERT INTO budget (xiangmu, month, jine) VALUES ('餐饮', '2024-03', 30), ('服装', "
            "'2024-01', 300), "
            "('交通', '2024-03', 50)");
        TConnection connection;
        connection.setDatabasePath(db.path());
        connection.Open();
        // The panes are shared through a static setter, so a local one can catch the message. They
        // are declared before the window and so outlive it, and the pointers are cleared at the
        // end because the panes die with this function.
        TStatusPane pane;
        TProgressStatus progress;
        THostedView::setStatusPanes(&pane, &progress);
        ScriptedDialogs dialogs;
        QTemporaryDir files;
        TImportFm window(&connection);
        window.openFile(
            BillFiles::writeFile(files.path(), "支付宝交易明细.csv",
                                 BillFiles::fixture("alipay-2024.csv", TextEncoding::Gb18030)));
        // The person is chosen before the import starts, since the payouts are stored under a
        // name.
        window.findChild<QComboBox*>("Cmb_Person")->setCurrentText("李小满");
        window.findChild<QPushButton*>("Btn_Import")->click();
        QCOMPARE(dialogs.last().text, QString("已导入 5 条记录。"));
        QCOMPARE(pane.Caption(), QString("交通 2024年03月已超出预算 23.4（预算 50）；餐饮 "
                                         "2024年03月已超出预算 6（预算 30）"));
        THostedView::setStatusPanes(nullptr, nullptr);
    }

    // 确认 and 全部确认 of recurring entries on the home page.
    void afterConfirmedRecurringEntries_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        // Each entry is worth 20. Confirming one gives 90 + 20 = 110, 10 over; confirming both
        // gives 130, 30 over.
        QTest::newRow("确认") << "Btn_Confirm"
                              << "餐饮 本月已超出预算 10（预算 100）";
        QTest::newRow("全部确认") << "Btn_ConfirmAll"
                                  << "餐饮 本月已超出预算 30（预算 100）";
    }
    void afterConfirmedRecurringEntries() {
        QFETCH(QString, button);
        QFETCH(QString, status);
        TestDatabase db;
        budgetedLedger(db);
        TdataFm* dm = db.openDataModule();
        Schedules::Schedule lunch;
        lunch.ledger = Schedules::Ledger::Payout;
        lunch.person = "张三";
        lunch.item = "餐饮";
        lunch.amount = 20;
        // The rule starts on 1 December 2026, a Tuesday. The Monday after the two expected ones is
        // the 21st, one day past the fixed date, so it is not yet due.
        lunch.rule = {Schedules::Every::Week, 1, 1, 1, QDate(2026, 12, 1), {}};
        // Saved before the home page runs, so that the due list already finds the schedule.
        Schedules::TScheduleBook(dm).save(lunch);
        TStatusPane pane;
        TProgressStatus progress;
        THostedView::setStatusPanes(&pane, &progress);
        ScriptedDialogs dialogs;
        auto* view = HomepageFm = new THomepageFm;
        view->FirstRun();
        auto* grid = view->dueList()->findChild<QTableWidget*>("Grd_Due");
        QCOMPARE(grid->rowCount(), 2);  // Mondays 7 and 14 December
        // 确认 handles one entry, so a row is made current first; 全部确认 takes both whatever the
        // selection.
        grid->setCurrentCell(0, 0);
        view->dueList()->findChild<QPushButton*>(button)->click();
        QCOMPARE(pane.Caption(), status);
        // The view is owned by this test. The global pointer is cleared right after the delete so
        // that it is not left dangling for cleanup() or the next test.
        delete view;
        HomepageFm = nullptr;
        THostedView::setStatusPanes(nullptr, nullptr);
    }
};

QTEST_MAIN(TstBudgetNotice)
#include "tst_budgetnotice.moc"
