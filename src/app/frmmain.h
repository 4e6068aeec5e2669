#pragma once

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

#include "data/find/search.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class THostedView;
class TKeyStatus;
class TPhoneService;
class TProgressStatus;
class TStatusPane;

namespace Ui {
class TMainFm;
}

// The main window: menu, toolbar, link strip, the work area that hosts one view at a time,
// and the status bar. Its placement is kept between runs in an INI file.
class TMainFm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFm(QWidget* parent = nullptr);
    ~TMainFm() override;
    // After records came back or went by other means than an editor, or the file was
    // replaced: the tables are read again, and the shown editor's list or the home page's
    // figures and due list (for the year shown) with them.
    void showLedgersAgain();

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QToolBar* Tl_bar = nullptr;
    QToolButton* Tl_Btn_homepage = nullptr;
    QToolButton* Tl_Btn_Income = nullptr;
    QToolButton* Tl_Btn_Payout = nullptr;
    QToolButton* Tl_Btn_bank = nullptr;
    QToolButton* Tl_Btn_Find = nullptr;
    QToolButton* Tl_Btn_About = nullptr;
    QFrame* PanWorkArea = nullptr;
    TStatusPane* RzStatusPane1 = nullptr;
    TStatusPane* RzStatusPane2 = nullptr;
    TProgressStatus* RzProgressStatus1 = nullptr;
    TKeyStatus* RzKeyStatus1 = nullptr;
    TKeyStatus* RzKeyStatus3 = nullptr;
    TKeyStatus* RzKeyStatus2 = nullptr;

    QMenuBar* MainMenu = nullptr;
    QMenu* N1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* A1 = nullptr;
    QMenu* T1 = nullptr;
    QMenu* H1 = nullptr;
    QAction* Export1 = nullptr;  // 文件 → 导出…
    QAction* N2 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* N5 = nullptr;
    QAction* N10 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N4 = nullptr;
    QAction* ImportBills1 = nullptr;  // 导入账单…
    QAction* N3 = nullptr;
    QAction* N9 = nullptr;
    // 应用 > 查找, Ctrl+F from anywhere in the window.
    QAction* N_Find = nullptr;
    // 编辑 > 撤销删除 (Ctrl+Z where no text input takes the key) and 编辑 > 回收站.
    QAction* N_UndoDelete = nullptr;
    QAction* N_Trash = nullptr;
    // 工具 → 手机记账…
    QAction* N_Phone = nullptr;
    QAction* N_Analysis = nullptr;

    // 16 x 16 pictures for the menu, 32 x 32 for the toolbar; an index beyond the list
    // gives no picture.
    QList<QPixmap> ImgLst_16;
    QList<QPixmap> ImgLst_32;
    static QIcon imageAt(const QList<QPixmap>& list, int index);
    static QIcon findIcon(int size);

    // Start-up's work before the window is first shown (while the splash runs): the home
    // page hosted with its figures, its progress over, the editors bound to their data and
    // the file check begun. The window then appears with its data; FormShow does what needs
    // the window on the screen.
    void prepareBeforeShow();
    void FormShow();
    // Whether FormShow has run: it runs once the shown window is on the screen.
    bool FormShowDone() const { return formShowDone_; }
    void FormClose();

    void Tl_Btn_homepageClick();
    void Tl_Btn_IncomeClick();
    void Tl_Btn_PayoutClick();
    void Tl_Btn_bankClick();
    void Tl_Btn_FindClick();
    // Opens a ledger's editor with the record of this Id as its current record.
    bool openRecord(TLedgerKind ledger, qint64 id);
    void Tl_Btn_AboutClick();
    void N2Click();
    void N4Click();
    // 工具 → 导入账单…, and a file dropped on the window: the import window, modal; the
    // tables are read again when it changed the ledgers.
    void ImportBills1Click(const QString& file = {});
    // 文件 → 导出…: the whole ledger in a form other programs read.
    void Export1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    // Brings back the last deletion at once: every record one user action deleted.
    void N_UndoDeleteClick();
    // The trash window, modal; the tables are read again when it restored records.
    void N_TrashClick();
    // 工具 → 手机记账…: the page on the home network, modal.
    void N_PhoneClick();
    // The page on the home network and its pairing; made at the first need.
    TPhoneService* phoneService();
    // 应用(A) → 收支分析: periods side by side, in a window of its own.
    void N_AnalysisClick();
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void N9Click();

    // The opening sequence shared by the four views: hourglass and opening text, a new
    // instance from create (which stores it in the view's variable), its FirstRun, HostView,
    // then "就绪" and the default cursor whatever happened. Errors go on to the caller.
    void openHostedView(const QString& openingText, const std::function<THostedView*()>& create);

    // The placement file; empty restores the default, the executable's path + ".ini".
    static void setPlacementFile(const QString& fileName);
    static QString placementFile();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void runFormShowOnceVisible(int triesLeft);
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class View>
    void openView(View*& variable, const QString& openingText);
    void retireView(THostedView* view);
    void releaseRetiredViews();

    void loadImageLists();
    void createLinkStrip();
    void createToolbar();
    void createMenu();
    void createStatusBar();
    QToolButton* addToolButton(const char* name, const char* source, int width, int picture);
    void openGuideLink(const QString& control);
    void sendToFocusedField(const char* command);
    void createTrashMenu();
    void readTrashSettings();
    // After records came through a table's own save: the shown views read them again.
    void showLedgerViewsAgain();
    void startPhoneIfChosen();

    void restorePlacement();
    void savePlacement();
    // The device-pixel ratio of the window's screen (QT_SCALE_FACTOR included).
    qreal currentScale() const;
    void startDatabaseCheck();
    // After the file was replaced (restore, compaction, another program): showLedgersAgain.
    void readAgainAfterReplacement();
    bool homePageHosted() const;
    void prepareEditorListsWhileIdle();

    std::unique_ptr<Ui::TMainFm> ui;
    QList<QPointer<THostedView>> retired_;
    bool savedAtCreation_ = false;
    // No placement was saved: the window system placed the window at the designed size.
    bool firstPlacement_ = false;
    // On a first placement, the window grows (as far as the screen allows) until the home
    // page's tables show whole.
    void fitHomePage();
    bool shownOnce_ = false;
    bool formShowDone_ = false;
    TPhoneService* phone_ = nullptr;
    bool databaseCheckStarted_ = false;
};

// The application's main window.
extern TMainFm* MainFm;
