#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TdataFm;
namespace AutoBackup {
class TBackupRunner;
struct Settings;
}
class TDBGrid;
class TDBNavigator;

namespace Ui {
class TSystemSetFm;
}

// What the restore command's file dialog keeps between showings: the file name it last
// had and its filter.
struct TOpenDialogState {
    QString FileName;
    QString Filter;
};

// The modal options window: a tree on the left chooses one of seven pages on the right,
// five of which edit the lists in place, one holds the database maintenance buttons and
// one a short notice. It is created once and only hidden on close, so its page, its tree
// and its dialog state are there again at the next showing.
class TSystemSetFm : public QDialog {
    Q_OBJECT
public:
    explicit TSystemSetFm(QWidget* parent = nullptr);
    ~TSystemSetFm() override;

    // Shows the page of the tree's selected node; a click with no node selected does nothing.
    void Tree_InfoClick();
    // Ends any pending list edit (posting it if changed) and re-reads every table.
    void FormClose();

    void RzBitBtn3Click();  // back up
    void RzBitBtn1Click();  // restore
    void RzBitBtn5Click();  // compact
    void RzBitBtn2Click();  // clear
    void CompactAccess(const QString& dbName, const QString& JetId);

    // The program's automatic backups: the .ini their settings are kept in, and the runner
    // whose backup 恢复 and 压缩 wait for. Without them the page shows the defaults, which
    // cannot be changed.
    static void setAutomaticBackups(const QString& settingsFile, AutoBackup::TBackupRunner* runner);

    // The automatic backups' settings: the folder and how many are kept, written to the
    // .ini as soon as they are changed.
    void showBackupSettings();
    void showLanguageChoice();
    void Cmb_LanguageChange();
    void Btn_ChooseBackupFolderClick();
    void Btn_DefaultBackupFolderClick();
    void backupRetentionChanged();

    // The backup list of the database page: the automatic backups of the folder set here
    // (the default is Backups beside the database) and the manual one, read afresh each
    // time the window is shown and after each command.
    void fillBackupList();
    // Shows the home page's figures of the selected backup, read from that file.
    void Lst_BackupsSelect();
    // Restores the selected backup, as 恢复 restores a chosen file.
    void Btn_RestoreBackupClick();

    // Every way of closing (OK, Cancel, Esc, the close box) ends here.
    void done(int result) override;

    // The tree's pictures, by index.
    QList<QPixmap> Imglst;
    TOpenDialogState OpenDialog1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createImages();
    void createTree();
    void createListEditors();
    void createMaintenancePage();
    // The page of recurring entries, under 收支 in the tree.
    void createSchedulesPage();
    void createBudgetPage();
    // A page of our own under 收支 in the tree.
    void addIncomeAndPayoutPage(QWidget* page, const QString& title);
    void connectHandlers();
    // The data module is created after this window; its sources are bound once it exists.
    void bindDataSources();
    void commitOpenCellEditors();
    // Shows the page whose list still has a pending record; false when none has.
    bool showPageOfPendingRecord();
    // Before a maintenance command: keeps what was typed into the lists and stops at an
    // editor's unsaved record.
    void prepareForMaintenance();
    void centreOnParent();
    // The restore command; chooseSource runs with the connection closed and gives the file.
    void restoreFrom(const std::function<QString()>& chooseSource);
    void changeBackupSettings(const std::function<void(AutoBackup::Settings&)>& change);

    std::unique_ptr<Ui::TSystemSetFm> ui;
    QList<TDBGrid*> grids_;
    QList<TDBNavigator*> navigators_;
    QPointer<TdataFm> boundTo_;
    // Where CompactAccess reports while the compact command runs.
    std::function<void(int)> compactProgress_;
};

extern TSystemSetFm* SystemSetFm;
