#pragma once

#include <QString>
#include <QTemporaryDir>

#include "support/scripteddialogs.h"

class QPushButton;
class QWidget;
class TDBGrid;
class TTable;
class TdataFm;
class TestDatabase;
class THostedView;

// Deletes the main window and every view it hosted (the view variables forgotten), and
// forgets the placement file: what each test of a window leaves behind.
void closeMainWindowAndViews();

// One ledger editor as the user meets it: the main window on a test database, the editor
// opened by its toolbar button, the dialogs answered by script. The editors share their
// control names (CmbBx_Riqi, Edit_Jine, Btn_New, …).
class LedgerSession {
public:
    enum class Editor { Income, Payout, Bank };

    LedgerSession(TestDatabase& db, Editor editor);
    ~LedgerSession();
    LedgerSession(const LedgerSession&) = delete;
    LedgerSession& operator=(const LedgerSession&) = delete;

    TdataFm* dm = nullptr;
    ScriptedDialogs dialogs;

    // The database table the editor writes.
    static const char* tableName(Editor editor);

    THostedView* view() const;
    // The named control of the view; the test fails hard when there is none.
    QWidget* control(const QString& name) const;
    QPushButton* button(const char* name) const;
    TDBGrid* grid() const;
    TTable* table() const;
    // The text an input shows (line edit, combo, date edit, memo).
    QString shownText(const QString& input) const;
    // 新建, then the inputs filled with a complete record.
    void startNewRecord();

private:
    Editor editor_;
    QTemporaryDir placement_;
};
