/*
 * Drives the bank editor the way a user does, with typed text, key presses and button clicks, and
 * compares the controls, the grid, the recorded dialogs and the stored rows with what is expected.
 * A test builds an Editor, adds accounts and movements to its database, and then calls open, since
 * the view reads the accounts while opening. Btn_New and Btn_Edit have two roles: the first click
 * starts an entry or a change, the second saves it, and Btn_Del cancels in between. Accounts and
 * movements are linked by text alone: a movement belongs to an account when its card text equals
 * the bank name, a hyphen and the number.
 */
#include "app/frmmain.h"
#include "data/ledger/frmdata.h"
#include "editors/frmBank.h"
#include "kit/dbedit.h"
#include "kit/dbgrid.h"
#include "kit/dialogs.h"
#include "kit/panel.h"
#include "kit/statusbar.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/ledgersession.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// This is the text that the account 工商银行 with number 6222001 gets in the combos. Movements must
// carry exactly this text to count for the account.
const QString kIcbc = QStringLiteral("工商银行-6222001");
const QString kCcb = QStringLiteral("建设银行-4367002");
// The three kinds a movement can have in the item combo. On the dashboard the first adds to a
// balance and the other two reduce it.
const QString kDeposit = QStringLiteral("存入");
const QString kWithdrawal = QStringLiteral("取出");
const QString kLoan = QStringLiteral("贷款扣除");

// List grid columns.
enum Column { Date, Person, Card, Kind, Amount, Note };

// The bank editor opened from the main window's toolbar handler. The accounts are the
// test's to add, in the order it wants them in Bank_Option.
struct Editor {
    // Members are destroyed in reverse order and after the destructor body, so the database, the
    // dialog recorder and the directory are still there while the windows close.
    TestDatabase db;
    ScriptedDialogs dialogs;
    // Holds the window placement file, so a run neither reads nor changes the settings of the
    // person running it.
    QTemporaryDir dir;
    // Stays null until open has been called; reopen does not change it.
    TdataFm* dm = nullptr;

    Editor() {
        db.addFamily(QStringLiteral("张三"));
        db.addFamily(QStringLiteral("李四"));
        // Set before open creates the main window, so the window finds the temporary file in place
        // of the usual one.
        TMainFm::setPlacementFile(dir.filePath(QStringLiteral("kestrava.ini")));
    }
    // Runs at the end of a test, also when a failed check returns early, so MainFm and the views
    // do not leak into the next test.
    ~Editor() { closeMainWindowAndViews(); }

    void addAccounts(const QList<QPair<QString, QString>>& accounts) const {
        for (const auto& [bank, number] : accounts) db.addBankAccount(bank, number);
    }

    // Most tests leave the window hidden. Those that check focus or laid-out widths pass true,
    // since both need a window that is really shown and active.
    TBankFm* open(bool show = false) {
        MainFm = new TMainFm;
        dm = db.openDataModule();
        if (show) {
            MainFm->show();
            // Waits until the main window reports that its own show handling is over, so that work
            // does not mix with opening the editor.
            QTest::qWaitFor([] { return MainFm->FormShowDone(); });
            QApplication::setActiveWindow(MainFm);
            // Null makes the QVERIFY around open fail, instead of letting a focus test run on a
            // window that gets no keys.
            if (!QTest::qWaitForWindowActive(MainFm)) return nullptr;
        }
        return reopen();
    }
    TBankFm* reopen() {
        // The same handler the toolbar button uses, so the view is prepared and placed in the work
        // area as in the program.
        MainFm->Tl_Btn_bankClick();
        // Dialog counts in the tests start here, so they cover what happens after the view is
        // open.
        dialogs.clear();
        return BankFm;
    }

    template <class T>
    T* get(const char* name) const {
        // Looks the control up afresh from BankFm, so it stays right after reopen. The type has to
        // match as well as the name; QWidget fits any control.
        T* widget = BankFm->panChild()->findChild<T*>(QLatin1String(name));
        // A missing control ends the run with its name, which says more than a crash on a null
        // pointer in some later line.
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    TDBGrid* grid() const { return get<TDBGrid>("DbGrd_Bank"); }
    // Chooses which account the grid lists. It is not tied to a record, unlike the card box below,
    // which edits the card of the current movement.
    QComboBox* accountCombo() const { return get<QComboBox>("CmbBx_Banklst"); }
    TDBComboBox* cardCombo() const { return get<TDBComboBox>("CmbBx_Kahao"); }

    void type(const char* input, const QString& text) const { replaceText(get<QWidget>(input), text); }
    // Leaves the note alone, as saving does not require one. The editor must already be in append
    // or modify, because the inputs are disabled otherwise.
    void fill(const QString& riqi, const QString& renyuan, const QString& kahao, const QString& xiangmu,
              const QString& jine) const {
        type("CmbBx_Riqi", riqi);
        type("CmbBx_Renyuan", renyuan);
        type("CmbBx_Kahao", kahao);
        type("CmbBx_Xiangmu", xiangmu);
        type("Edit_Jine", jine);
    }
    // A movement entered as the user does: 新建, the inputs, 保存.
    void enter(const QString& riqi, const QString& renyuan, const QString& kahao, const QString& xiangmu,
               const QString& jine) const {
        // The first click starts the new record, and the second, on the same button, saves it.
        button("Btn_New")->click();
        fill(riqi, renyuan, kahao, xiangmu, jine);
        button("Btn_New")->click();
        // A failed check here returns from this helper and not from the test, which goes on but is
        // marked failed.
        QCOMPARE(dialogs.texts(), QStringList{});
        QCOMPARE(BankFm->nowDataStatus(), TNowDataStatus{ndsNormal});
    }

    // Shows the account list through the radio button, then picks the item or types the text.
    void listAccount(int item, const QString& typed = {}) const {
        // The click alone already lists the account the combo shows, so no key is needed when that
        // is the wanted item.
        get<QRadioButton>("Radio_Btn_bank")->click();
        if (item >= 0) {
            QComboBox* combo = accountCombo();
            // One key press per step from the current item: going from 0 to 4 takes four Down
            // presses. Real keys are used so that the combo reacts as it does for a user, which
            // setting the index would not prove.
            for (int i = combo->currentIndex(); i < item; ++i) QTest::keyClick(combo, Qt::Key_Down);
            for (int i = combo->currentIndex(); i > item; --i) QTest::keyClick(combo, Qt::Key_Up);
        } else {
            replaceText(accountCombo(), typed);
        }
    }

    int stored() const { return db.scalar(QStringLiteral("select count(*) from bank")).toInt(); }
    // The texts as the grid displays them, top to bottom, so both the order and the number format
    // are part of a comparison.
    QStringList column(int col) const {
        QStringList cells;
        for (int row = 0; row < grid()->model()->rowCount(); ++row) cells << grid()->cellText(row, col);
        return cells;
    }
    TNowDataStatus state() const { return BankFm->nowDataStatus(); }
};

QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// The dashboard's bank table, row by row: account text and balance.
QList<QStringList> bankBalances() {
    // The dashboard must have been opened first. Row 0 holds the titles and the last row the
    // total.
    auto* grid = HomepageFm->panChild()->findChild<TStringGrid*>(QStringLiteral("Strgrd_Bank"));
    QList<QStringList> rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << QStringList{grid->Cells(0, r), grid->Cells(1, r)};
    return rows;
}

const TNowDataStatus kNormal{ndsNormal};
const TNowDataStatus kAppend{ndsAppend};
const TNowDataStatus kModify{ndsModify};

}  // namespace

Q_DECLARE_METATYPE(TNowDataStatus)

class TstBank : public QObject {
    Q_OBJECT

private slots:
    void openedView_data();
    void openedView();
    void accountCombosRebuiltAtEachOpening();
    void designAndColumns();

    void completenessCheck_data();
    void completenessCheck();
    void refusedInputKept_data();
    void refusedInputKept();
    void cancelModifyRestoresCard();
    void cardBoxShowsTheWidestAccountWhole();

    void accountFilter_data();
    void accountFilter();
    void typedCardUnderNoAccount();
    void emptyAccountList();
    void accountListRowIsChanged();

    void dashboardBalancesAfterMovements();
    void keyboardOrder();
};

// The card text comes from the current record, the account combo shows its first item;
// both lists hold the account texts in Bank_Option's order whatever the ledger holds.
void TstBank::openedView_data() {
    // The person, card and kind columns are what the inputs should show on opening; accounts is
    // what both combos should list.
    QTest::addColumn<bool>("withAccounts");
    QTest::addColumn<bool>("withMovements");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("accounts");
    QTest::newRow("accounts and movements") << true << true << QStringLiteral("李四") << kIcbc << kLoan
                                            << QStringList{kCcb, kIcbc};
    // With no movement there is no current record, so the inputs are empty although the accounts
    // are listed.
    QTest::newRow("accounts, empty ledger") << true << false << QString() << QString() << QString()
                                            << QStringList{kCcb, kIcbc};
    // The card of the record still shows when no account matches it, since it is the record's text
    // and not a choice from the list.
    QTest::newRow("no accounts") << false << true << QStringLiteral("李四") << kIcbc << kLoan << QStringList{};
}

void TstBank::openedView() {
    QFETCH(bool, withAccounts);
    QFETCH(bool, withMovements);
    QFETCH(QString, person);
    QFETCH(QString, card);
    QFETCH(QString, kind);
    QFETCH(QStringList, accounts);
    Editor e;
    // 建设银行 goes in first, so it must be item 0 in both combos even though the movement belongs to
    // the other account.
    if (withAccounts) e.addAccounts({{"建设银行", "4367002"}, {"工商银行", "6222001"}});
    if (withMovements) e.db.addBank(QStringLiteral("2026-12-01"), QStringLiteral("李四"), kIcbc, kLoan, 10);
    QVERIFY(e.open());
    QCOMPARE(e.dialogs.count(), 0);

    QCOMPARE(e.state(), kNormal);
    // Looks at direct children only: the work area must hold one view panel, that of the bank
    // editor.
    QCOMPARE(MainFm->PanWorkArea->findChildren<QWidget*>(QStringLiteral("panChild"), Qt::FindDirectChildrenOnly),
             QList<QWidget*>{BankFm->panChild()});
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Renyuan")->text(), person);
    QCOMPARE(itemsOf(e.get<TDBComboBox>("CmbBx_Renyuan")), (QStringList{"张三", "李四"}));
    QCOMPARE(e.cardCombo()->text(), card);
    QCOMPARE(itemsOf(e.cardCombo()), accounts);
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Xiangmu")->text(), kind);
    QCOMPARE(itemsOf(e.get<TDBComboBox>("CmbBx_Xiangmu")), (QStringList{kDeposit, kWithdrawal, kLoan}));
    QCOMPARE(itemsOf(e.accountCombo()), accounts);
    // value(0) gives an empty text for an empty list, so the row without accounts needs no case of
    // its own.
    QCOMPARE(e.accountCombo()->currentText(), accounts.value(0));
    // The account combo has a use only while the list is limited to one account, and the view
    // opens with the whole ledger.
    QVERIFY(!e.accountCombo()->isEnabled());
    QVERIFY(e.get<QRadioButton>("Radio_Btn_all")->isChecked());
    // The inputs stay locked until 新建 or 修改, so nobody types into a record that is merely shown.
    QVERIFY(!e.get<TPanel>("Pnl_Left_Middle")->isEnabled());
    QVERIFY(!e.get<QWidget>("CmbBx_Kahao")->isEnabled());
    QCOMPARE(e.grid()->dataSource(), e.dm->Ds_bank);
    QCOMPARE(e.grid()->model()->rowCount(), withMovements ? 1 : 0);
    // Preparing fills the combos without listing an account.
    QVERIFY(!e.dm->QryBankList->Active());
    // Opening reports its progress in the status bar and has to end at the full 100.
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 100);
}

// Each opening builds both account lists afresh from Bank_Option: an account added in the
// options shows in both, nothing is listed twice, and the account table stays where it was.
void TstBank::accountCombosRebuiltAtEachOpening() {
    Editor e;
    e.addAccounts({{"建设银行", "4367002"}, {"工商银行", "6222001"}});
    QVERIFY(e.open());
    QCOMPARE(itemsOf(e.cardCombo()), (QStringList{kCcb, kIcbc}));

    // Written straight to the database behind the open view, so the combos cannot learn of it
    // before the next opening.
    e.db.addBankAccount(QStringLiteral("农业银行"), QStringLiteral("9"));
    QCOMPARE(itemsOf(e.cardCombo()), (QStringList{kCcb, kIcbc}));  // read once per opening
    e.dm->RefreshTable();                                          // as closing the options does
    // The account table is moved off its first record. Filling the combos means walking through
    // that table, and the last check shows that its position is put back.
    e.dm->Tbl_Bank_Option->setRecNo(2);
    QVERIFY(e.reopen());
    const QStringList three{kCcb, kIcbc, QStringLiteral("农业银行-9")};
    QCOMPARE(itemsOf(e.cardCombo()), three);
    QCOMPARE(itemsOf(e.accountCombo()), three);
    // The choice is back on the first account, not on the added one.
    QCOMPARE(e.accountCombo()->currentText(), kCcb);
    QCOMPARE(e.dm->Tbl_Bank_Option->RecNo(), 2);
}

void TstBank::designAndColumns() {
    Editor e;
    e.addAccounts({{"工商银行", "6222001"}});
    e.db.addBank(QStringLiteral("2026-12-01"), QStringLiteral("张三"), kIcbc, kDeposit, 10);
    QVERIFY(e.open());
    QCOMPARE(e.get<QLabel>("lbl_bank")->text(), QStringLiteral("请在这里填写银行卡存取情况："));
    QCOMPARE(e.get<QLabel>("lbl_bank_list")->text(), QStringLiteral("银行账户详细表"));
    QCOMPARE(e.get<QLabel>("lbl_Kahao")->text(), QStringLiteral("卡号"));
    QCOMPARE(e.get<QRadioButton>("Radio_Btn_bank")->text(), QStringLiteral("按银行账户"));
    // Fixed sizes from the form's design. The account combo below may be wider than designed but
    // not narrower.
    QCOMPARE(e.get<QWidget>("Pnl_Left")->width(), 241);
    QCOMPARE(e.get<QWidget>("Memo_Beizhu")->height(), 145);
    QCOMPARE(e.get<QLabel>("Img_Bank")->pixmap().size(), QSize(32, 32));
    QComboBox* accounts = e.accountCombo();
    QVERIFY(accounts->isEditable());
    QVERIFY(accounts->width() >= 191);
    // Enter in the account combo lists the text; it does not add it to the accounts.
    QCOMPARE(accounts->insertPolicy(), QComboBox::NoInsert);

    TDBGrid* grid = e.grid();
    QVERIFY(grid->isReadOnly());
    const QStringList titles{"日期", "人员", "卡号", "项目", "金额", "备注"};
    QCOMPARE(grid->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
    }
    QVERIFY(grid->columnWidth(Date) >= 80);
    // Besides the designed minimum, a whole date has to fit in the font in use, which can differ
    // between systems.
    QVERIFY(grid->columnWidth(Date) > grid->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-01")));
    QCOMPARE(grid->columnWidth(Card), 200);
    QCOMPARE(grid->columnWidth(Kind), 100);
    QCOMPARE(grid->columnWidth(Note), 200);
    // The model may return vertical flags in the same value, so the mask keeps the horizontal part
    // for the comparison.
    const auto align = [grid](int column) {
        return grid->model()->data(grid->model()->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    // On the whole ledger both columns sit on the left; the account list further down differs for
    // the amount.
    QCOMPARE(align(Date), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(align(Amount), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(grid->cellText(0, Card), kIcbc);
    // The same columns on the account list: the amount goes right, the date stays left.
    e.listAccount(0);
    QCOMPARE(grid->dataSource(), e.dm->DsBankList);
    QCOMPARE(grid->cellText(0, Amount), QStringLiteral("10"));
    QCOMPARE(align(Date), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(align(Amount), Qt::Alignment(Qt::AlignRight));
}

// Saving checks date, person, item, card and amount, and tells the user once about the
// first one missing; nothing is written and the state stays. A blank is a text, and the
// note is never required.
void TstBank::completenessCheck_data() {
    // start is the button that begins and saves, input the control overwritten after a full fill,
    // and complete tells whether the save should go through.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");
    for (const char* start : {"Btn_New", "Btn_Edit"}) {
        // Leaves out one required input at a time, for a new record and for a change alike.
        for (const char* input : {"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Xiangmu", "CmbBx_Kahao", "Edit_Jine"})
            QTest::addRow("%s, %s empty", start, input) << start << input << QString() << false;
        QTest::addRow("%s, card a single blank", start) << start << "CmbBx_Kahao" << " " << true;
        QTest::addRow("%s, note empty", start) << start << "Memo_Beizhu" << QString() << true;
    }
    // There is no such row for Btn_Edit: a change starts from the values of the record, which are
    // complete already.
    QTest::newRow("Btn_New, nothing filled") << "Btn_New" << QString() << QString() << false;
}

void TstBank::completenessCheck() {
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(bool, complete);
    Editor e;
    e.addAccounts({{"工商银行", "6222001"}});
    // The one existing record is what Btn_Edit changes. For Btn_New it shows that a refused save
    // leaves stored data alone.
    e.db.addBank(QStringLiteral("2026-12-01"), QStringLiteral("张三"), kIcbc, kDeposit, 10);
    QVERIFY(e.open());
    QPushButton* saveButton = e.button(start.toLatin1().constData());
    saveButton->click();
    // Append or modify, depending on the button; a refused save has to leave the editor in this
    // same state.
    const TNowDataStatus during = e.state();
    if (!input.isEmpty()) {
        // Everything is filled in validly first and then one control is overwritten, so a refusal
        // can come from that control alone.
        e.fill(QStringLiteral("2026-12-02"), QStringLiteral("李四"), kIcbc, kWithdrawal, QStringLiteral("5"));
        e.type(input.toLatin1().constData(), text);
    }
    saveButton->click();

    // Only a completed new entry adds a row, 1 + 1 = 2. A change rewrites the existing row, and a
    // refusal writes nothing.
    const int records = start == QLatin1String("Btn_New") && complete ? 2 : 1;
    QCOMPARE(e.stored(), records);
    if (complete) {
        QCOMPARE(e.dialogs.count(), 0);
        QCOMPARE(e.state(), kNormal);
        // The typed date 2026-12-02 finds the saved record in both modes, since a change replaces
        // the old date. A card of one blank must come back as that blank, neither trimmed nor
        // refused.
        QCOMPARE(e.db.scalar(QStringLiteral("select kahao from bank where riqi = ?"), {QStringLiteral("2026-12-02")})
                     .toString(),
                 input == QLatin1String("CmbBx_Kahao") ? text : kIcbc);
    } else {
        // One message even when all inputs are empty, because the comparison is with a list of
        // exactly one text.
        QCOMPARE(e.dialogs.texts(), QStringList{QStringLiteral("数据信息不全")});
        QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::None);
        QCOMPARE(e.state(), during);
        // The dataset must still be inserting or editing too; otherwise the view would offer a
        // save that has no open record behind it.
        QVERIFY(e.dm->Tbl_Bank->State() != TDataSetState::dsBrowse);
        // The stored amount is still 10 and not the 5 that was typed.
        QCOMPARE(e.db.scalar(QStringLiteral("select jine from bank")).toDouble(), 10.0);
    }
}

// A save the dataset refuses keeps the view in append or modify with what was typed, so
// the user corrects it and saves again.
void TstBank::refusedInputKept_data() {
    // bad is refused with a message containing error; good is then typed over it in the same
    // input.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("error");
    for (const char* start : {"Btn_New", "Btn_Edit"}) {
        QTest::addRow("%s, amount not a number", start)
            << start << "Edit_Jine" << "abc" << "12" << "“abc”不是有效的数字。";
        // 51 characters are one too many and 50 just fit, so the pair marks the limit of the
        // column. The refusal comes from the database's CHECK constraint, not from the editor.
        QTest::addRow("%s, card longer than its column", start)
            << start << "CmbBx_Kahao" << QString(51, QLatin1Char('7')) << QString(50, QLatin1Char('7'))
            << "CHECK constraint failed";
    }
}

void TstBank::refusedInputKept() {
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, bad);
    QFETCH(QString, good);
    QFETCH(QString, error);
    Editor e;
    e.addAccounts({{"工商银行", "6222001"}});
    e.db.addBank(QStringLiteral("2026-12-01"), QStringLiteral("张三"), kIcbc, kDeposit, 10);
    QVERIFY(e.open());
    QPushButton* saveButton = e.button(start.toLatin1().constData());
    saveButton->click();
    const TNowDataStatus during = e.state();
    e.fill(QStringLiteral("2026-12-02"), QStringLiteral("李四"), kIcbc, kWithdrawal, QStringLiteral("5"));
    // The bad text is not empty, so it passes the completeness check and is refused only by the
    // dataset or the database.
    e.type(input.toLatin1().constData(), bad);
    saveButton->click();

    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.dialogs.last().icon, Dialogs::Icon::Error);
    // Looks for a part of the message, as the database may add its own words around it.
    QVERIFY2(e.dialogs.last().text.contains(error), qPrintable(e.dialogs.last().text));
    QCOMPARE(e.state(), during);
    // The button still reads 保存, so the next click tries the save again and does not start another
    // entry.
    QCOMPARE(saveButton->text(), QStringLiteral("保存"));
    QVERIFY(e.get<TPanel>("Pnl_Left_Middle")->isEnabled());
    // The inputs that were fine keep what was typed, while the ledger still holds the old deposit.
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Xiangmu")->text(), kWithdrawal);
    QCOMPARE(e.stored(), 1);
    QCOMPARE(e.db.scalar(QStringLiteral("select xiangmu from bank")).toString(), kDeposit);

    // Just the refused input is corrected. The save can succeed only if the other four values
    // survived the refusal.
    e.type(input.toLatin1().constData(), good);
    saveButton->click();
    // Still the one dialog from the first attempt, so the second save raised none.
    QCOMPARE(e.dialogs.count(), 1);
    QCOMPARE(e.state(), kNormal);
    QCOMPARE(e.stored(), start == QLatin1String("Btn_New") ? 2 : 1);
    // Both ways end with one withdrawal: the new entry adds it beside the deposit, the change
    // turns the deposit into it.
    QCOMPARE(e.db.scalar(QStringLiteral("select count(*) from bank where xiangmu = ?"), {kWithdrawal}).toInt(), 1);
}

// A bank's name and a full card number (招商银行-6214…) show whole in the card box; the other
// inputs keep their designed width.
void TstBank::cardBoxShowsTheWidestAccountWhole() {
    Editor e;
    // A long and a short account together: the box has to fit the longest text of the list,
    // wherever it stands.
    e.addAccounts({{"招商银行", "6214830012345678"}, {"工行", "1"}});
    // Shown for real, because the layout gives the box and its line edit their final widths only
    // then.
    QVERIFY(e.open(true));
    TDBComboBox* box = e.cardCombo();
    const QString widest = QStringLiteral("招商银行-6214830012345678");
    // Measures the line edit and not the whole box, since the drop-down arrow takes part of the
    // box's width.
    QVERIFY2(box->lineEdit()->width() >= box->fontMetrics().horizontalAdvance(widest),
             qPrintable(QString::number(box->lineEdit()->width())));
    // The neighbouring person box must not grow along with the card box.
    QCOMPARE(e.get<QWidget>("CmbBx_Renyuan")->width(), 149);
    // The whole box lies inside the panel that holds it.
    QVERIFY(box->geometry().right() < box->parentWidget()->width());
}

void TstBank::cancelModifyRestoresCard() {
    Editor e;
    e.addAccounts({{"建设银行", "4367002"}, {"工商银行", "6222001"}});
    e.db.addBank(QStringLiteral("2026-12-01"), QStringLiteral("张三"), kIcbc, kDeposit, 10);
    QVERIFY(e.open());
    e.button("Btn_Edit")->click();
    e.fill(QStringLiteral("2026-12-09"), QStringLiteral("李四"), kCcb, kLoan, QStringLiteral("99"));
    // While a change is open this button cancels it, so no record is deleted here.
    e.button("Btn_Del")->click();
    QCOMPARE(e.state(), kNormal);
    // The input, the grid and the stored row are checked apart, as an input could keep the typed
    // card although the record was restored.
    QCOMPARE(e.cardCombo()->text(), kIcbc);
    QCOMPARE(e.get<TDBComboBox>("CmbBx_Xiangmu")->text(), kDeposit);
    QCOMPARE(e.grid()->cellText(0, Card), kIcbc);
    QCOMPARE(e.db.scalar(QStringLiteral("select kahao from bank")).toString(), kIcbc);
}

// The account list holds the movements whose card text is the account text exactly, by
// date, every kind together; the text is bound, never part of the SQL.
void TstBank::accountFilter_data() {
    // The index of the account to pick, or -1 when the text in typed is entered by hand.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("kinds");
    // Accounts in Bank_Option's order: 0 工商银行-6222001, 1 工商银行-62220011,
    // 2 O'Brien's-12'34, 3 ICBC-x1, 4 icbc-x1.
    QTest::newRow("first account, by date")
        << 0 << QString() << QStringList{"30", "12.5", "100"} << QStringList{kWithdrawal, kLoan, kDeposit};
    // This number begins with all of 6222001, so a match by prefix would mix the two accounts.
    QTest::newRow("longer number") << 1 << QString() << QStringList{"999"} << QStringList{kDeposit};
    QTest::newRow("apostrophes") << 2 << QString() << QStringList{"7", "4"} << QStringList{kDeposit, kWithdrawal};
    // ICBC-x1 and icbc-x1 differ in case alone; a comparison ignoring case would list 1 and 2
    // here.
    QTest::newRow("letter case") << 4 << QString() << QStringList{"2"} << QStringList{kDeposit};
    QTest::newRow("typed card text") << -1 << QStringLiteral("现金") << QStringList{"5"} << QStringList{kDeposit};
    QTest::newRow("no such account") << -1 << QStringLiteral("农业银行-0") << QStringList{} << QStringList{};
    // Pasted into the SQL, this text would make the condition true for all rows. As a bound value
    // it is just a card that no movement has.
    QTest::newRow("quotes and SQL") << -1 << QStringLiteral("x' OR '1'='1") << QStringList{} << QStringList{};
}

void TstBank::accountFilter() {
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, kinds);
    Editor e;
    e.addAccounts({{"工商银行", "6222001"},
                   {"工商银行", "62220011"},
                   {"O'Brien's", "12'34"},
                   {"ICBC", "x1"},
                   {"icbc", "x1"}});
    const QString obrien = QStringLiteral("O'Brien's-12'34");
    // The dates are out of order on purpose. Sorted they run 01-20, 02-11, 03-05, which gives the
    // amounts 30, 12.5, 100 that the first row expects.
    e.db.addBank(QStringLiteral("2026-03-05"), QStringLiteral("张三"), kIcbc, kDeposit, 100);
    e.db.addBank(QStringLiteral("2026-01-20"), QStringLiteral("张三"), kIcbc, kWithdrawal, 30);
    e.db.addBank(QStringLiteral("2026-02-11"), QStringLiteral("李四"), kIcbc, kLoan, 12.5);
    e.db.addBank(QStringLiteral("2026-01-01"), QStringLiteral("李四"), QStringLiteral("工商银行-62220011"), kDeposit, 999);
    e.db.addBank(QStringLiteral("2026-02-09"), QStringLiteral("李四"), obrien, kWithdrawal, 4);
    e.db.addBank(QStringLiteral("2026-02-02"), QStringLiteral("李四"), obrien, kDeposit, 7);
    e.db.addBank(QStringLiteral("2026-02-03"), QStringLiteral("李四"), QStringLiteral("ICBC-x1"), kDeposit, 1);
    e.db.addBank(QStringLiteral("2026-02-04"), QStringLiteral("李四"), QStringLiteral("icbc-x1"), kDeposit, 2);
    e.db.addBank(QStringLiteral("2026-02-05"), QStringLiteral("李四"), QStringLiteral("现金"), kDeposit, 5);
    // The trailing blank makes this another card text, so its 3 must not show up under
    // 工商银行-6222001.
    e.db.addBank(QStringLiteral("2026-02-06"), QStringLiteral("李四"), kIcbc + QLatin1Char(' '), kDeposit, 3);
    QVERIFY(e.open());

    e.listAccount(item, typed);
    QCOMPARE(e.dialogs.count(), 0);
    const QString account = item >= 0 ? e.accountCombo()->itemText(item) : typed;
    QCOMPARE(e.accountCombo()->currentText(), account);
    QVERIFY(e.accountCombo()->isEnabled());
    QCOMPARE(e.grid()->dataSource(), e.dm->DsBankList);
    QCOMPARE(e.column(Amount), amounts);
    QCOMPARE(e.column(Kind), kinds);
    // The rows are checked for their card as well, since amounts and kinds alone could match by
    // chance.
    for (const QString& card : e.column(Card)) QCOMPARE(card, account);
    // The account text has to arrive as the value of the parameter, and the next check makes sure
    // that the statement itself does not contain it.
    QCOMPARE(e.dm->QryBankList->parameter(QStringLiteral("account")).toString(), account);
    QVERIFY(!e.dm->QryBankList->SQL().join(' ').contains(account));

    e.get<QRadioButton>("Radio_Btn_all")->click();
    QVERIFY(!e.accountCombo()->isEnabled());
    QCOMPARE(e.grid()->dataSource(), e.dm->Ds_bank);
    // All ten movements added above are back, including those whose card matches no account.
    QCOMPARE(e.grid()->model()->rowCount(), 10);
}

// A card text typed instead of picked is stored as typed: the whole list shows it, no
// account of the account combo does.
void TstBank::typedCardUnderNoAccount() {
    Editor e;
    e.addAccounts({{"建设银行", "4367002"}, {"工商银行", "6222001"}});
    QVERIFY(e.open());
    e.enter(QStringLiteral("2026-05-01"), QStringLiteral("张三"), kIcbc, kDeposit, QStringLiteral("8"));
    e.enter(QStringLiteral("2026-05-02"), QStringLiteral("张三"), QStringLiteral("现金"), kDeposit, QStringLiteral("9"));
    // The whole list shows both entries, the typed card 现金 included.
    QCOMPARE(e.column(Card), (QStringList{kIcbc, "现金"}));

    QStringList listed;
    // Goes through all accounts and collects their amounts. The 8 turns up once and the 9 under
    // none of them.
    for (int item = 0; item < e.accountCombo()->count(); ++item) {
        e.listAccount(item);
        listed << e.column(Amount);
    }
    QCOMPARE(listed, QStringList{"8"});
}

// With no bank account both combos are empty and the account list shows nothing.
void TstBank::emptyAccountList() {
    Editor e;
    e.db.addBank(QStringLiteral("2026-05-01"), QStringLiteral("张三"), QStringLiteral("现金"), kDeposit, 8);
    QVERIFY(e.open());
    QCOMPARE(e.cardCombo()->count(), 0);
    QCOMPARE(e.accountCombo()->count(), 0);
    QCOMPARE(e.accountCombo()->currentText(), QString());
    // The query still runs, with an empty account text. It must open without a message and find
    // nothing, although the ledger has a movement.
    e.get<QRadioButton>("Radio_Btn_bank")->click();
    QCOMPARE(e.dialogs.count(), 0);
    QVERIFY(e.dm->QryBankList->Active());
    QCOMPARE(e.grid()->dataSource(), e.dm->DsBankList);
    QCOMPARE(e.grid()->model()->rowCount(), 0);
}

// The row chosen in the account list is the record 修改 changes, and the list shows the
// change at once.
void TstBank::accountListRowIsChanged() {
    Editor e;
    e.addAccounts({{"工商银行", "6222001"}});
    e.db.addBank(QStringLiteral("2026-01-01"), QStringLiteral("张三"), kIcbc, kDeposit, 100);
    e.db.addBank(QStringLiteral("2026-02-01"), QStringLiteral("张三"), kIcbc, kWithdrawal, 200);
    QVERIFY(e.open());
    // Row 1 of the whole ledger, the 200, is made current first. If the editor kept following that
    // selection, the change further down would hit the wrong record.
    e.grid()->setCurrentIndex(e.grid()->model()->index(1, 0));
    e.listAccount(0);
    e.grid()->setCurrentIndex(e.grid()->model()->index(0, 0));
    e.button("Btn_Edit")->click();
    // 100 is the amount of the row chosen in the account list, so the inputs have moved to that
    // record.
    QCOMPARE(e.get<TDBEdit>("Edit_Jine")->text(), QStringLiteral("100"));
    e.type("Edit_Jine", QStringLiteral("150"));
    e.button("Btn_Edit")->click();

    QCOMPARE(e.dialogs.count(), 0);
    // Both records are read back by date: the chosen one has changed to 150 and the other keeps
    // its 200.
    QCOMPARE(e.db.scalar(QStringLiteral("select jine from bank where riqi = ?"), {QStringLiteral("2026-01-01")}).toDouble(),
             150.0);
    QCOMPARE(e.db.scalar(QStringLiteral("select jine from bank where riqi = ?"), {QStringLiteral("2026-02-01")}).toDouble(),
             200.0);
    // The list was not opened again, so the new amount shows that saving refreshes it, and the
    // selection stays on the changed row.
    QCOMPARE(e.column(Amount), (QStringList{"150", "200"}));
    QCOMPARE(e.grid()->currentIndex().row(), 0);
}

// Movements entered here are what the dashboard adds up: deposits in, withdrawals and loan
// deductions out, all years, by the exact account text; a typed card counts nowhere.
void TstBank::dashboardBalancesAfterMovements() {
    Editor e;
    const QString obrien = QStringLiteral("O'Brien's-12'34");
    // 建设银行 gets no movement in this test, to show that an unused account still has its row with 0.
    e.addAccounts({{"工商银行", "6222001"}, {"O'Brien's", "12'34"}, {"建设银行", "4367002"}});
    QVERIFY(e.open());
    e.enter(QStringLiteral("2026-01-05"), QStringLiteral("张三"), kIcbc, kDeposit, QStringLiteral("1000"));
    e.enter(QStringLiteral("2026-02-05"), QStringLiteral("张三"), kIcbc, kWithdrawal, QStringLiteral("200"));
    e.enter(QStringLiteral("2026-03-05"), QStringLiteral("李四"), kIcbc, kLoan, QStringLiteral("300.5"));
    // A deposit from another year. Without it the balance of this account would be -80 and not
    // -30.
    e.enter(QStringLiteral("2019-04-01"), QStringLiteral("李四"), obrien, kDeposit, QStringLiteral("50"));
    e.enter(QStringLiteral("2026-04-02"), QStringLiteral("李四"), obrien, kWithdrawal, QStringLiteral("80"));
    e.enter(QStringLiteral("2026-04-03"), QStringLiteral("张三"), QStringLiteral("现金"), kDeposit, QStringLiteral("7"));
    QCOMPARE(e.stored(), 6);

    MainFm->Tl_Btn_homepageClick();
    QCOMPARE(e.dialogs.count(), 0);
    // 1000 - 200 - 300.5 = 499.5 and 50 - 80 = -30, so the total is 499.5 - 30 + 0 = 469.5. The 7
    // under 现金 is in neither the rows nor the total.
    QCOMPARE(bankBalances(), (QList<QStringList>{{"银行帐户名称", "帐户余额"},
                                                 {kIcbc, "499.5"},
                                                 {obrien, "-30"},
                                                 {kCcb, "0"},
                                                 {"共计", "469.5"}}));

    // A withdrawal changed to a deposit and the loan deduction deleted, here again.
    QVERIFY(e.reopen());
    // The whole ledger lists the movements as entered, not by date, so row 1 is the withdrawal of
    // 200 and row 2 the loan deduction.
    e.grid()->setCurrentIndex(e.grid()->model()->index(1, 0));
    e.button("Btn_Edit")->click();
    e.type("CmbBx_Xiangmu", kDeposit);
    e.button("Btn_Edit")->click();
    e.grid()->setCurrentIndex(e.grid()->model()->index(2, 0));
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    e.dialogs.answerNext(Dialogs::Answer::Yes);
    e.button("Btn_Del")->click();
    // The change before it raised no dialog, so this one is the deletion's question. It must name
    // the card, so that the user sees which movement is meant.
    QCOMPARE(e.dialogs.count(), 1);
    QVERIFY(e.dialogs.last().text.startsWith(QStringLiteral("真的删除吗?")));
    QVERIFY2(e.dialogs.last().text.contains(QStringLiteral("卡号：") + kIcbc), qPrintable(e.dialogs.last().text));
    MainFm->Tl_Btn_homepageClick();
    // 1000 + 200 = 1200 with the deduction gone, and 1200 - 30 = 1170 in total. mid(1) skips the
    // title row.
    QCOMPARE(bankBalances().mid(1), (QList<QStringList>{{kIcbc, "1200"}, {obrien, "-30"}, {kCcb, "0"}, {"共计", "1170"}}));
}

// 新建 and 修改 put the focus in the first input, the date; Tab walks the inputs from the
// top down (date, person, card, item, amount, note) and on to the buttons.
void TstBank::keyboardOrder() {
    Editor e;
    e.addAccounts({{"工商银行", "6222001"}});
    e.db.addBank("2026-03-01", "张三", "工商银行-6222001", "存入", 10);
    // Focus moves only in a window that is active, so this test needs the main window shown.
    QVERIFY(e.open(true));
    QWidget* panel = BankFm->panChild();
    const QStringList named{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Kahao", "CmbBx_Xiangmu", "Edit_Jine",
                            "Memo_Beizhu", "Btn_New",      "Btn_Edit",    "Btn_Del"};
    const auto focused = [&]() -> QString {
        // The focus may sit on an inner widget, such as the line edit of a combo. Climbing the
        // parents finds the control that carries a known name.
        for (QWidget* w = QApplication::focusWidget(); w && w != panel; w = w->parentWidget())
            if (named.contains(w->objectName())) return w->objectName();
        // Outside the known controls the plain object name is returned, so a failed comparison
        // shows where the focus went.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    for (const char* start : {"Btn_New", "Btn_Edit"}) {
        e.button(start)->click();
        QStringList walk{focused()};
        // Seven Tabs after the starting control give the eight names compared below.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk << focused();
        }
        // 保存 is the button 新建 or 修改 turned into; the other one is disabled, so Tab passes
        // it over to 撤销.
        const QString save = QString::fromLatin1(start);
        QCOMPARE(walk, (QStringList{"CmbBx_Riqi", "CmbBx_Renyuan", "CmbBx_Kahao", "CmbBx_Xiangmu", "Edit_Jine",
                                    "Memo_Beizhu", save, "Btn_Del"}));
        // Cancels the open entry, so the second round starts from the normal state with both
        // buttons usable.
        e.button("Btn_Del")->click();
    }
}

// The editor consists of widgets, so the tests need a full QApplication.
QTEST_MAIN(TstBank)
#include "tst_bank.moc"
