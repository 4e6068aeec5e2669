/*
 * Drives one ledger editor through the real main window: the constructor builds the window, opens
 * the data module and clicks the toolbar button, and the destructor takes it all down. The editor
 * chosen at the start decides which global view, table and grid the accessors return. Inputs and
 * buttons are looked up by object name, and a missing one ends the test at once.
 */
#include "ledgersession.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/frmmain.h"
#include "data/ledger/frmdata.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "kit/dateedit.h"
#include "kit/dbgrid.h"
#include "stats/frmhomepage.h"
#include "support/testdatabase.h"
#include "support/typing.h"

LedgerSession::LedgerSession(TestDatabase& db, Editor editor) : editor_(editor) {
    // Named before the window is built, and in this session's own temporary folder, so that
    // sessions share no placement file.
    TMainFm::setPlacementFile(placement_.filePath(QStringLiteral("kestrava.ini")));
    MainFm = new TMainFm;
    dm = db.openDataModule();
    switch (editor) {
        case Editor::Income:
            MainFm->Tl_Btn_IncomeClick();
            break;
        case Editor::Payout:
            MainFm->Tl_Btn_PayoutClick();
            break;
        case Editor::Bank:
            MainFm->Tl_Btn_bankClick();
            break;
    }
    // Drops the requests recorded while the editor opened, so a test counts from zero.
    dialogs.clear();
}

void closeMainWindowAndViews() {
    delete MainFm;
    MainFm = nullptr;
    // deleteLater() keeps the pointers in this list valid until the loop is over.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<THostedView*>(widget)) widget->deleteLater();
    IncomeFm = nullptr;
    PayoutFm = nullptr;
    BankFm = nullptr;
    HomepageFm = nullptr;
    // Carries out the deletions now, without waiting for an event loop, so the next test starts
    // with no view left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TMainFm::setPlacementFile(QString());
}

LedgerSession::~LedgerSession() { closeMainWindowAndViews(); }

const char* LedgerSession::tableName(Editor editor) {
    switch (editor) {
        case Editor::Income: return "income";
        case Editor::Payout: return "payout";
        case Editor::Bank: return "bank";
    }
    return "";
}

THostedView* LedgerSession::view() const {
    switch (editor_) {
        case Editor::Income:
            return IncomeFm;
        case Editor::Payout:
            return PayoutFm;
        case Editor::Bank:
            return BankFm;
    }
    return nullptr;
}

QWidget* LedgerSession::control(const QString& name) const {
    // The search starts at the panel and not at the view, because the panel is hosted in the main
    // window while the editor is open.
    QWidget* widget = view()->panChild()->findChild<QWidget*>(name);
    if (!widget) qFatal("no control %s", qPrintable(name));
    return widget;
}

QPushButton* LedgerSession::button(const char* name) const {
    auto* b = qobject_cast<QPushButton*>(control(QLatin1String(name)));
    if (!b) qFatal("%s is no button", name);
    return b;
}

TDBGrid* LedgerSession::grid() const {
    // The payout editor's grid bears the same object name as the income editor's; the bank's alone
    // differs.
    return qobject_cast<TDBGrid*>(
        control(editor_ == Editor::Bank ? QStringLiteral("DbGrd_Bank") : QStringLiteral("DbGrd_Income")));
}

TTable* LedgerSession::table() const {
    switch (editor_) {
        case Editor::Income:
            return dm->Tbl_Income;
        case Editor::Payout:
            return dm->Tbl_Payout;
        case Editor::Bank:
            return dm->Tbl_Bank;
    }
    return nullptr;
}

QString LedgerSession::shownText(const QString& input) const {
    QWidget* w = control(input);
    // The first cast that fits gives the text; an input of another kind stops the test.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->toPlainText();
    if (auto* date = qobject_cast<TDateEdit*>(w)) return date->lineEdit()->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    qFatal("%s shows no text", qPrintable(input));
}

void LedgerSession::startNewRecord() {
    // Btn_New comes first, so that the texts go into a new record. No save button is clicked here:
    // the test decides what happens to the record.
    button("Btn_New")->click();
    replaceText(control(QStringLiteral("CmbBx_Riqi")), QStringLiteral("2026-12-14"));
    replaceText(control(QStringLiteral("CmbBx_Renyuan")), QStringLiteral("张三"));
    replaceText(control(QStringLiteral("CmbBx_Xiangmu")),
                editor_ == Editor::Bank ? QStringLiteral("存入") : QStringLiteral("工资"));
    replaceText(control(QStringLiteral("Edit_Jine")), QStringLiteral("100"));
    if (editor_ == Editor::Bank) replaceText(control(QStringLiteral("CmbBx_Kahao")), QStringLiteral("工行-6222"));
}
