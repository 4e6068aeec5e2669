/*
 * Runs the main window as a user would: its buttons and menus, the views it hosts, the placement
 * it saves, its links, and the home page after the database changes underneath. Each test builds a
 * MainWindow, which supplies a database, recorded dialogs and a placement file, then calls
 * create() for a hidden window or show() for one that has finished starting. The windows are
 * reached through globals such as MainFm and IncomeFm, which create() fills and which opening a
 * view can point at a new instance. Dialogs are answered from the recorder, so a test that expects
 * an answer queues it before the action.
 */
#include "app/application.h"
#include "app/frmmain.h"
#include "common/hostedview.h"
#include "app/userguide.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "data/files/databasefiles.h"
#include "kit/spinedit.h"
#include "kit/stringgrid.h"
#include "schedules/frmduelist.h"
#include "kit/busycursor.h"
#include "kit/guard.h"
#include "kit/statusbar.h"
#include "options/frmSystemSet.h"
#include "stats/frmhomepage.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The options window without its modal loop: counts how often it was shown.
class FakeSystemSet : public TSystemSetFm {
public:
    int shown = 0;
    // QDialog::exec is virtual, so the main window's call lands here. Returning at once keeps the
    // test from blocking, and Rejected is what a cancelled dialog returns.
    int exec() override {
        ++shown;
        return QDialog::Rejected;
    }
};

// A view whose preparation fails, noting what the user saw meanwhile.
class FailingView : public THostedView {
public:
    // Builds the least a hosted view needs: a panel with its close button inside, handed to
    // setupView. The panel bears the name hostedPanels() looks for, so it would be counted if it
    // were left in the work area after the failure.
    FailingView() {
        auto* layout = new QVBoxLayout(this);
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("panChild"));
        layout->addWidget(panel);
        auto* button = new QPushButton(panel);
        button->setObjectName(QStringLiteral("cmdClose"));
        setupView(panel, button);
    }
    // The status text and the hourglass last only while the view is being prepared, so they are
    // noted here, before the throw, for the test to check afterwards.
    void FirstRun() override {
        statusSeen = MainFm->RzStatusPane1->Caption();
        hourglassSeen = BusyCursor::showing();
        throw EDatabaseError(QStringLiteral("no such table: Income_Option"));
    }
    QString statusSeen;
    bool hourglassSeen = false;
};

// Receives what QDesktopServices::openUrl hands to the browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // This has to be a slot taking one QUrl, because QDesktopServices::setUrlHandler finds it by
    // its name at run time.
    void open(const QUrl& url) { urls << url; }
};

// The main window of a test: a fresh database, recorded dialogs, a placement file of its own.
struct MainWindow {
    TestDatabase db;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    // Null until create() has run, like options below.
    TdataFm* dm = nullptr;
    FakeSystemSet* options = nullptr;

    // With one income and one payout item in place the first-run question is not asked. Tests
    // about that question pass false and fill the lists themselves.
    explicit MainWindow(bool withItems = true) {
        if (withItems) {
            db.addIncomeItem(QStringLiteral("工资"));
            db.addPayoutItem(QStringLiteral("伙食"));
        }
        TMainFm::setPlacementFile(iniPath());
    }
    // The windows go first, while the database, the dialog recorder and the temporary folder still
    // exist; as members they are destroyed after this body. The placement path is shared by the
    // whole process, so it is set back for the next test.
    ~MainWindow() {
        DestroyWindows();
        TMainFm::setPlacementFile(QString());
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("kestrava.ini")); }

    // The windows in their start-up order, the data module last; the window stays hidden.
    TMainFm* create() {
        MainFm = new TMainFm;
        HomepageFm = new THomepageFm;
        IncomeFm = new TIncomeFm;
        PayoutFm = new TPayoutFm;
        BankFm = new TBankFm;
        // The same fake goes into the global the program uses and into options, where the tests
        // read its count.
        SystemSetFm = options = new FakeSystemSet;
        dm = db.openDataModule();
        return MainFm;
    }
    // Start-up goes on after show() returns, so this waits until FormShowDone() is true. The
    // result of the wait is not passed on: after a time-out the window is returned all the same,
    // and the caller's own checks have to notice.
    TMainFm* show() {
        create()->show();
        QTest::qWaitFor([] { return MainFm->FormShowDone(); });
        return MainFm;
    }
};

// Looks only at direct children of the work area with the panel's name. A panel handed back to its
// view has another parent and drops out of the list.
QList<QWidget*> hostedPanels() {
    return MainFm->PanWorkArea->findChildren<QWidget*>(QStringLiteral("panChild"), Qt::FindDirectChildrenOnly);
}

int questionsAsked(const ScriptedDialogs& dialogs) {
    int count = 0;
    for (const Dialogs::Request& request : dialogs.calls)
        if (request.icon == Dialogs::Icon::Question) ++count;
    return count;
}

// The values are written as text, so a test can put words where numbers belong. sync() brings them
// to the disk before a window reads the file.
void writePlacement(const QString& path, const QMap<QString, QString>& values) {
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MainFmFormState"));
    for (auto it = values.begin(); it != values.end(); ++it) ini.setValue(it.key(), it.value());
    ini.endGroup();
    ini.sync();
}

}  // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void toolbarButtons_data();
    void toolbarButtons();
    void menuItems_data();
    void menuItems();
    void menuBarOrderAndStatusPanes();

    void firstRunQuestion_data();
    void firstRunQuestion();
    void failedHomeViewAsksNothing();

    void viewsOpenedInTurnLeaveOnePanel();
    void reopeningShownViewGivesFreshInstance();
    void failingFirstRunKeepsPreviousView();
    void otherControlInWorkAreaIsPassedOver();
    void tabNeverReachesTheHiddenClose_data();
    void tabNeverReachesTheHiddenClose();

    void placementRoundTrip_data();
    void placementRoundTrip();
    void offScreenPositionOpensAtOrigin();
    void placementFileFaults_data();
    void placementFileFaults();
    void closingSavesPlacementBeforeHandingBack();
    void handEditedPlacement_data();
    void handEditedPlacement();

    void aboutNamesKestrava();
    void optionsAndExit();
    void linksOpenUserGuide_data();
    void linksOpenUserGuide();
    void editItemsActOnFocusedField();
    void homePageReadsAgainForTheYearShown_data();
    void homePageReadsAgainForTheYearShown();
};

void TstMainWindow::toolbarButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    // The position counts the toolbar's actions from the left, starting at 0.
    QTest::addColumn<int>("position");
    QTest::newRow("home") << "Tl_Btn_homepage" << QStringLiteral("主页") << 64 << 0;
    QTest::newRow("income") << "Tl_Btn_Income" << QStringLiteral("收入") << 64 << 1;
    QTest::newRow("payout") << "Tl_Btn_Payout" << QStringLiteral("支出") << 64 << 2;
    QTest::newRow("bank") << "Tl_Btn_bank" << QStringLiteral("银行账户") << 100 << 3;
    QTest::newRow("find") << "Tl_Btn_Find" << QStringLiteral("查找") << 64 << 4;
    QTest::newRow("about") << "Tl_Btn_About" << QStringLiteral("关于") << 64 << 5;
}

void TstMainWindow::toolbarButtons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(int, position);
    MainWindow w;
    TMainFm* fm = w.create();
    auto* button = fm->findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->width(), width);
    QCOMPARE(button->height(), 35);
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    const QList<QAction*> actions = fm->Tl_bar->actions();
    // Asking for the widget at a given position checks the order of the buttons, not just that
    // they exist.
    QCOMPARE(fm->Tl_bar->widgetForAction(actions.at(position)), button);
}

void TstMainWindow::menuItems_data() {
    QTest::addColumn<QString>("name");
    // This column holds the object name of the menu the item must be in, not its caption.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("picture");
    QTest::newRow("N2") << "N2" << "N1" << QStringLiteral("退出") << "" << true;
    QTest::newRow("Cut1") << "Cut1" << "Edit1" << QStringLiteral("剪切") << "Ctrl+X" << false;
    QTest::newRow("Copy1") << "Copy1" << "Edit1" << QStringLiteral("复制") << "Ctrl+C" << false;
    QTest::newRow("Paste1") << "Paste1" << "Edit1" << QStringLiteral("粘贴") << "Ctrl+V" << false;
    QTest::newRow("N5") << "N5" << "A1" << QStringLiteral("主页") << "" << true;
    QTest::newRow("N6") << "N6" << "A1" << QStringLiteral("收入") << "" << true;
    QTest::newRow("N7 has no picture") << "N7" << "A1" << QStringLiteral("支出") << "" << false;
    QTest::newRow("N8") << "N8" << "A1" << QStringLiteral("银行账户") << "" << true;
    QTest::newRow("N4") << "N4" << "T1" << QStringLiteral("选项") << "" << true;
    QTest::newRow("N3") << "N3" << "H1" << QStringLiteral("关于") << "" << true;
}

void TstMainWindow::menuItems() {
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, picture);
    MainWindow w;
    TMainFm* fm = w.create();
    auto* action = fm->findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    // An empty text makes an empty key sequence, so the rows without a shortcut check that the
    // item has none.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(!action->icon().isNull(), picture);
    QVERIFY(fm->findChild<QMenu*>(menu)->actions().contains(action));
}

void TstMainWindow::menuBarOrderAndStatusPanes() {
    MainWindow w;
    TMainFm* fm = w.create();
    QStringList bar;
    for (QAction* action : fm->MainMenu->actions()) bar << action->text();
    QCOMPARE(bar, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑 (&E)"), QStringLiteral("应用(&A)"),
                               QStringLiteral("工具(T)"), QStringLiteral("帮助(H)"), QStringLiteral("更多精品软件")}));
    // N9 is an action placed straight on the bar, with no menu under it, so a click on it acts at
    // once.
    QCOMPARE(fm->MainMenu->actions().last(), fm->N9);
    QVERIFY(fm->N10->isSeparator());
    QCOMPARE(fm->A1->actions().indexOf(fm->N10), 1);

    QCOMPARE(fm->windowTitle(), QStringLiteral("Kestrava"));
    QCOMPARE(fm->RzProgressStatus1->Percent(), 0);
    // The sizes and positions below are read after show(), once the layouts have been applied.
    fm->show();
    QCOMPARE(fm->height() - fm->menuBar()->height(), 701);
    QCOMPARE(fm->width(), 750);
    QCOMPARE(fm->Panel1->height(), 49);
    QCOMPARE(fm->Tl_bar->height(), 36);
    QCOMPARE(fm->Label1->pos(), QPoint(20, 10));
    QCOMPARE(fm->Label4->pos(), QPoint(12, 30));
    QCOMPARE(fm->RzStatusPane1->width(), 161);
    QCOMPARE(fm->RzStatusPane1->Caption(), QStringLiteral("就绪"));
    // A long message takes the width it needs.
    const QString exported = QStringLiteral("已导出到 /home/user/文档/家庭账本/支出列表-2026-12.csv");
    fm->RzStatusPane1->setCaption(exported);
    // The pane gets its new width when the layout is next worked out, which may be after
    // setCaption returns, hence the retries.
    QTRY_VERIFY(fm->RzStatusPane1->width() >= fm->RzStatusPane1->fontMetrics().horizontalAdvance(exported));
    fm->RzStatusPane1->setCaption(QStringLiteral("就绪"));
    QCOMPARE(fm->RzProgressStatus1->width(), 100);
    for (TKeyStatus* key : {fm->RzKeyStatus1, fm->RzKeyStatus3, fm->RzKeyStatus2}) QCOMPARE(key->width(), 45);
    QCOMPARE(fm->ImgLst_16.size(), 9);
    QCOMPARE(fm->ImgLst_32.size(), 8);
    // QPixmap::size counts device pixels, so these sizes hold on an unscaled screen. On a scaled
    // one the same pictures have more pixels for the same logical size.
    for (const QPixmap& picture : fm->ImgLst_16) QCOMPARE(picture.size(), QSize(16, 16));
    for (const QPixmap& picture : fm->ImgLst_32) QCOMPARE(picture.size(), QSize(32, 32));
}

void TstMainWindow::firstRunQuestion_data() {
    QTest::addColumn<bool>("incomeItems");
    QTest::addColumn<bool>("payoutItems");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    // No question comes up in this row, so its answer goes unused. The loop adds the three ways of
    // having an empty list, each with Yes and with No.
    QTest::newRow("both filled") << true << true << true << false;
    for (bool yes : {true, false}) {
        const char* answer = yes ? "Yes" : "No";
        QTest::addRow("income empty, %s", answer) << false << true << yes << true;
        QTest::addRow("payout empty, %s", answer) << true << false << yes << true;
        QTest::addRow("both empty, %s", answer) << false << false << yes << true;
    }
}

void TstMainWindow::firstRunQuestion() {
    QFETCH(bool, incomeItems);
    QFETCH(bool, payoutItems);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    // The window's usual items are left out, so the lists hold just what the row asks for.
    MainWindow w(false);
    if (incomeItems) w.db.addIncomeItem(QStringLiteral("工资"));
    if (payoutItems) w.db.addPayoutItem(QStringLiteral("伙食"));
    // The family list is not counted, filled or not.
    if (!incomeItems || !payoutItems) w.db.addFamily(QStringLiteral("张三"));
    // The question comes up during start-up, inside show(), so the answer must be waiting before
    // that call.
    w.dialogs.answerNext(answerYes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    w.show();

    // The home view is hosted whatever the answer, and also when nothing is asked.
    QCOMPARE(hostedPanels(), QList<QWidget*>{HomepageFm->panChild()});
    QCOMPARE(questionsAsked(w.dialogs), asked ? 1 : 0);
    if (asked) {
        const Dialogs::Request& question = w.dialogs.last();
        QCOMPARE(question.caption, QStringLiteral("确认"));
        QCOMPARE(question.text, QStringLiteral("首次使用吧,请您先输入收、支项目及家庭成员。"));
        QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(question.defaultAnswer, Dialogs::Answer::Yes);
    }
    // Only a Yes to the question opens the options window. The total on the next line makes sure
    // no other dialog came with it.
    QCOMPARE(w.options->shown, asked && answerYes ? 1 : 0);
    QCOMPARE(w.dialogs.count(), asked ? 1 : 0);
}

// Both item lists are empty, so the first-run question would be due. It must stay away because the
// home view could not be read, and an error has already been shown.
void TstMainWindow::failedHomeViewAsksNothing() {
    MainWindow w(false);
    w.create();
    w.dm->closeconnect();
    // The window made above is shown directly, because w.show() would create a second set of
    // windows with an open connection.
    MainFm->show();
    // The flag is set even though the home view failed. Otherwise anything that waits for start-up
    // to finish would wait in vain.
    QTRY_VERIFY(MainFm->FormShowDone());
    QVERIFY(MainFm->isVisible());
    QVERIFY(w.dialogs.count() >= 1);
    QCOMPARE(w.dialogs.calls.first().icon, Dialogs::Icon::Error);
    QCOMPARE(questionsAsked(w.dialogs), 0);
    QCOMPARE(w.options->shown, 0);
    QVERIFY(hostedPanels().isEmpty());
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("就绪"));
    // A null override cursor means that each hourglass set was also taken away, on the failing
    // path too.
    QVERIFY(!QApplication::overrideCursor());
}

void TstMainWindow::viewsOpenedInTurnLeaveOnePanel() {
    MainWindow w;
    TMainFm* fm = w.show();
    struct Step {
        std::function<void()> open;
        // The view is fetched by a function after the opening, because opening can replace the
        // instance the global points to.
        std::function<THostedView*()> view;
    };
    // The steps use the toolbar buttons and the menu items for all four views, and none opens the
    // view already shown. That case has a test of its own.
    const QList<Step> steps = {
        {[fm] { fm->Tl_Btn_Income->click(); }, [] { return IncomeFm; }},
        {[fm] { fm->Tl_Btn_Payout->click(); }, [] { return PayoutFm; }},
        {[fm] { fm->Tl_Btn_bank->click(); }, [] { return BankFm; }},
        {[fm] { fm->N5->trigger(); }, [] { return HomepageFm; }},
        {[fm] { fm->N6->trigger(); }, [] { return IncomeFm; }},
        {[fm] { fm->N7->trigger(); }, [] { return PayoutFm; }},
        {[fm] { fm->N8->trigger(); }, [] { return BankFm; }},
        {[fm] { fm->Tl_Btn_homepage->click(); }, [] { return HomepageFm; }},
    };
    QWidget* previous = HomepageFm->panChild();
    for (const Step& step : steps) {
        step.open();
        QCOMPARE(w.dialogs.count(), 0);
        THostedView* view = step.view();
        QCOMPARE(hostedPanels(), QList<QWidget*>{view->panChild()});
        QVERIFY(view->panChild()->isVisible());
        QVERIFY(!previous->isVisible());
        // Being hidden is not enough: the panel shown before must also have left the work area, or
        // panels would pile up there.
        QVERIFY(previous->parentWidget() != fm->PanWorkArea);
        QCOMPARE(fm->RzStatusPane1->Caption(), QStringLiteral("就绪"));
        QVERIFY(!QApplication::overrideCursor());
        previous = view->panChild();
        // Objects released with deleteLater go only when such events are handled. Handling them
        // here, after the checks on the previous panel, clears each step's leftovers before the
        // next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TstMainWindow::reopeningShownViewGivesFreshInstance() {
    MainWindow w;
    TMainFm* fm = w.show();
    fm->Tl_Btn_Income->click();
    // A QPointer becomes null when its object is destroyed, which is how the release of the
    // replaced view is seen further down.
    QPointer<TIncomeFm> first = IncomeFm;
    QPointer<QWidget> firstPanel = IncomeFm->panChild();
    // The mark sits on the old panel alone. Its absence afterwards proves that the panel was built
    // anew, not merely shown again.
    firstPanel->setProperty("visited", true);

    fm->Tl_Btn_Income->click();
    QVERIFY(IncomeFm != first.data());
    QCOMPARE(hostedPanels(), QList<QWidget*>{IncomeFm->panChild()});
    QVERIFY(!IncomeFm->panChild()->property("visited").isValid());
    // The replaced instance is never used again and is released with its panel.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(firstPanel.isNull());

    // The same for the home view, opened at show.
    QPointer<THomepageFm> home = HomepageFm;
    fm->Tl_Btn_homepage->click();
    QVERIFY(HomepageFm != home.data());
    QCOMPARE(hostedPanels(), QList<QWidget*>{HomepageFm->panChild()});
}

void TstMainWindow::failingFirstRunKeepsPreviousView() {
    MainWindow w;
    TMainFm* fm = w.show();
    QWidget* homePanel = HomepageFm->panChild();
    FailingView* failing = nullptr;
    // guardedCall turns the exception into an error box. Without it the exception would leave the
    // test function and end the run.
    guardedCall([&] {
        // The factory also keeps the pointer for the test, which reads what the view noted and
        // deletes it at the end. The failed opening does not delete it.
        fm->openHostedView(QStringLiteral("正打开收入编辑表单..."), [&] { return failing = new FailingView; });
    });
    QVERIFY(failing);
    QCOMPARE(failing->statusSeen, QStringLiteral("正打开收入编辑表单..."));
    QVERIFY(failing->hourglassSeen);
    QCOMPARE(w.dialogs.count(), 1);
    QCOMPARE(w.dialogs.last().icon, Dialogs::Icon::Error);
    // The exception's text has no full stop; the box adds one.
    QCOMPARE(w.dialogs.last().text, QStringLiteral("no such table: Income_Option."));
    // The home panel was not handed back before the new view had been prepared, so the user still
    // has a working page after the failure.
    QCOMPARE(hostedPanels(), QList<QWidget*>{homePanel});
    QVERIFY(homePanel->isVisible());
    QCOMPARE(fm->RzStatusPane1->Caption(), QStringLiteral("就绪"));
    QVERIFY(!QApplication::overrideCursor());
    delete failing;

    // The view shown before can still be handed back by the next opening.
    fm->Tl_Btn_bank->click();
    QCOMPARE(hostedPanels(), QList<QWidget*>{BankFm->panChild()});
}

void TstMainWindow::otherControlInWorkAreaIsPassedOver() {
    MainWindow w;
    TMainFm* fm = w.show();
    auto* stranger = new QWidget(fm->PanWorkArea);
    // A decoy: its button has the name of a view's close button, but the panel does not have a
    // view's name. Code that looked for cmdClose anywhere in the work area would click it.
    stranger->setObjectName(QStringLiteral("Panel9"));
    auto* button = new QPushButton(stranger);
    button->setObjectName(QStringLiteral("cmdClose"));
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });

    fm->Tl_Btn_Income->click();
    QCOMPARE(clicks, 0);
    QCOMPARE(stranger->parentWidget(), fm->PanWorkArea);
    QCOMPARE(hostedPanels(), QList<QWidget*>{IncomeFm->panChild()});
    fm->close();
    QCOMPARE(clicks, 0);
    // Closing the window hands back the hosted view, while the decoy's button is still not
    // clicked.
    QVERIFY(hostedPanels().isEmpty());
}

void TstMainWindow::tabNeverReachesTheHiddenClose_data() {
    QTest::addColumn<int>("view");
    // The number is an index into the list of openers in the test, so the two must keep the same
    // order.
    QTest::newRow("home page") << 0;
    QTest::newRow("income") << 1;
    QTest::newRow("payout") << 2;
    QTest::newRow("bank") << 3;
}

// Walking the whole window with Tab and Shift+Tab never lands on a view's hidden close
// button, so Space can never hand the view back by accident.
void TstMainWindow::tabNeverReachesTheHiddenClose() {
    QFETCH(int, view);
    MainWindow w;
    TMainFm* fm = w.show();
    QApplication::setActiveWindow(fm);
    // Keyboard focus is given only within the active window, so the walk can't begin before this.
    QVERIFY(QTest::qWaitForWindowActive(fm));
    const QList<std::function<THostedView*()>> open = {
        [fm] { fm->Tl_Btn_homepage->click(); return HomepageFm; },
        [fm] { fm->Tl_Btn_Income->click(); return IncomeFm; },
        [fm] { fm->Tl_Btn_Payout->click(); return PayoutFm; },
        [fm] { fm->Tl_Btn_bank->click(); return BankFm; },
    };
    THostedView* hosted = open.at(view)();
    hosted->panChild()->setFocus();
    // Looks for the first widget after the panel that accepts focus at all. The loop also ends
    // when the chain comes back to the panel, so it can't run for ever.
    QWidget* start = hosted->panChild()->nextInFocusChain();
    while (start != hosted->panChild() && start->focusPolicy() == Qt::NoFocus) start = start->nextInFocusChain();
    start->setFocus();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int i = 0; i < 60; ++i) {
            // Each key goes to the widget that has the focus at that moment, so the focus moves
            // along the window's real tab order. A failure reports the number of presses made in
            // that direction.
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY2(QApplication::focusWidget() != hosted->cmdClose(), qPrintable(QString::number(i)));
        }
    }
    // The view is still hosted after all the presses, so none of them closed it.
    QCOMPARE(hostedPanels(), QList<QWidget*>{hosted->panChild()});
}

void TstMainWindow::placementRoundTrip_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
}

void TstMainWindow::placementRoundTrip() {
    QFETCH(bool, maximized);
    const QRect rect(40, 30, 620, 480);
    MainWindow w;
    {
        TMainFm* fm = w.create();
        fm->setGeometry(rect);
        fm->show();
        // The window gets its normal place before it is maximized, so there is something to go
        // back to.
        if (maximized) fm->showMaximized();
        QCOMPARE(fm->isMaximized(), maximized);
        fm->close();
    }
    QSettings ini(w.iniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MainFmFormState"));
    QCOMPARE(ini.value("Maximized").toInt(), maximized ? 1 : 0);
    QCOMPARE(ini.value("Left").toInt(), 40);
    QCOMPARE(ini.value("Top").toInt(), 30);
    // The edges are position plus size: 40 + 620 = 660, and 30 + 480 = 510 below. QRect::right()
    // would give 659, so it can't be used here. A maximized window saves the same normal edges.
    QCOMPARE(ini.value("Right").toInt(), 660);
    QCOMPARE(ini.value("Bottom").toInt(), 510);
    QCOMPARE(ini.value("Scale").toDouble(), 1.0);
    QCOMPARE(ini.value("Saved").toInt(), 1);

    auto* again = new TMainFm;
    delete MainFm;
    // The global must not stay on the deleted window, since the fixture's clean-up and the other
    // windows go through it.
    MainFm = again;
    again->show();
    QCOMPARE(again->isMaximized(), maximized);
    QCOMPARE(again->normalGeometry(), rect);
    if (maximized) {
        // Leaving the maximized state in the second run must bring back the place saved in the
        // first.
        again->showNormal();
        QCOMPARE(again->geometry(), rect);
    }
}

void TstMainWindow::offScreenPositionOpensAtOrigin() {
    MainWindow w;
    // The size is still good: 5760 - 5000 = 760 wide and 4600 - 4000 = 600 high. Only the position
    // is given up.
    writePlacement(w.iniPath(), {{"Maximized", "0"}, {"Left", "5000"}, {"Top", "4000"},
                                 {"Right", "5760"}, {"Bottom", "4600"}, {"Saved", "1"}});
    TMainFm* fm = w.show();
    // The frame is what lands at the origin, so the title bar stays within reach.
    QCOMPARE(fm->frameGeometry().topLeft(), QPoint(0, 0));
    QCOMPARE(fm->size(), QSize(760, 600));
    QVERIFY(!fm->isMaximized());
}

void TstMainWindow::placementFileFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("not numbers") << "not numbers";
    QTest::newRow("never saved") << "never saved";
    QTest::newRow("cannot read or write") << "directory";
}

void TstMainWindow::placementFileFaults() {
    QFETCH(QString, fault);
    MainWindow w;
    QRect designed;
    {
        // The designed size is taken from a window built before the faulty file is written.
        TMainFm probe;
        designed = probe.geometry();
    }
    if (fault == "not numbers")
        writePlacement(w.iniPath(), {{"Maximized", "yes"}, {"Left", "abc"}, {"Top", "30"},
                                     {"Right", "x"}, {"Bottom", "630"}, {"Saved", "1"}});
    else if (fault == "never saved")
        writePlacement(w.iniPath(), {{"Left", "10"}, {"Top", "30"}, {"Right", "300"}, {"Bottom", "530"}});
    else
        QVERIFY(QDir().mkpath(w.iniPath()));

    TMainFm* fm = w.show();
    QVERIFY(fm->isVisible());
    QVERIFY(!fm->isMaximized());
    // What cannot be read keeps the designed value; what is there is used, Saved or not.
    if (fault == "not numbers") {
        // Top 30 and Bottom 630 can be read and give a height of 600. Left and Right can't, so the
        // designed width stays, and "yes" does not count as maximized.
        QCOMPARE(fm->geometry().y(), 30);
        QCOMPARE(fm->size(), QSize(designed.width(), 600));
    } else if (fault == "never saved") {
        QCOMPARE(fm->geometry().topLeft(), QPoint(10, 30));
        // Right 300 less Left 10 gives 290, although the file has no Saved key.
        QCOMPARE(fm->width(), 290);
    } else {
        QCOMPARE(fm->size(), designed.size());
    }
    QCOMPARE(hostedPanels(), QList<QWidget*>{HomepageFm->panChild()});

    // Closing tries to save again. With a folder in the file's place that can't succeed, and the
    // window must close all the same, without a dialog.
    fm->close();
    QVERIFY(!fm->isVisible());
    QVERIFY(hostedPanels().isEmpty());
    QCOMPARE(w.dialogs.count(), 0);
}

// Expected places are worked out from the screen in use, so the rows hold for screens of different
// sizes. A top-left of (-1, -1) is a marker: the frame must be at the origin. In the row with
// far-apart edges the width would be 4294967294, more than a 32-bit int can hold, and the window
// must still come out no larger than the screen.
void TstMainWindow::handEditedPlacement_data() {
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<QRect>("shown");  // an empty size: the designed one
    QTest::addColumn<bool>("maximized");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // As large as the screen, and so moved into its top-left corner, frame included.
    QTest::newRow("size beyond any screen")
        << QVariantMap{{"Left", "10"}, {"Top", "20"}, {"Right", "99999999"}, {"Bottom", "99999999"}, {"Saved", "1"}}
        << QRect(QPoint(-1, -1), screen.size()) << false;
    // Past the right and bottom edges: moved back inside, its size kept.
    const auto edges = [](int left, int top, int width, int height) {
        // Right and Bottom are written as position plus size, the form in which the window saves
        // them.
        return QVariantMap{{"Left", QString::number(left)}, {"Top", QString::number(top)},
                           {"Right", QString::number(left + width)}, {"Bottom", QString::number(top + height)}, {"Saved", "1"}};
    };
    // The right edge would be 100 beyond the screen and the bottom edge 20, so the window moves
    // left by 100 and up by 20.
    QTest::newRow("reaching past the screen's edge")
        << edges(screen.width() - 500, screen.height() - 540, 600, 560)
        << QRect(screen.width() - 600, screen.height() - 560, 600, 560) << false;
    // Saved under QT_SCALE_FACTOR=2 (this test runs at 1): the same place on the screen, the
    // same device-independent size.
    QVariantMap scaled = edges(50, 10, 400, 560);
    // The position is multiplied by the saved scale, 50 to 100 and 10 to 20, while 400 by 560 is
    // kept as it is.
    scaled["Scale"] = "2";
    QTest::newRow("saved under another scale") << scaled << QRect(100, 20, 400, 560) << false;
    // Twice half the width less 100 is the full width less 200. A window 400 wide would reach 200
    // past the edge there, so it ends up at the width less 400.
    scaled = edges(screen.width() / 2 - 100, 10, 400, 560);
    scaled["Scale"] = "2";
    QTest::newRow("saved under another scale, reaching past the edge")
        << scaled << QRect(screen.width() - 400, 20, 400, 560) << false;
    // Multiplying by 0 would send every window to the corner, so the position is expected as
    // written, as if the scale were 1.
    scaled["Scale"] = "0";
    QTest::newRow("a scale that is none") << scaled << QRect(screen.width() / 2 - 100, 10, 400, 560) << false;
    // Off every screen: moved to the top-left corner, frame included.
    QTest::newRow("far-apart edges") << QVariantMap{{"Left", "-2147483647"}, {"Top", "-2147483647"},
                                                    {"Right", "2147483647"}, {"Bottom", "2147483647"}}
                                     << QRect(QPoint(-1, -1), screen.size()) << false;
    QTest::newRow("position only") << QVariantMap{{"Left", "30"}, {"Top", "40"}} << QRect(30, 40, 0, 0) << false;
    QTest::newRow("edges only, no Saved")
        << QVariantMap{{"Left", "12"}, {"Top", "14"}, {"Right", "612"}, {"Bottom", "594"}} << QRect(12, 14, 600, 580)
        << false;
    QTest::newRow("maximised only") << QVariantMap{{"Maximized", "1"}} << QRect() << true;
}

// Whatever a hand-edited file holds, the window opens on the screen, uses each key that is
// there, and writes back what it showed.
void TstMainWindow::handEditedPlacement() {
    QFETCH(QVariantMap, keys);
    QFETCH(QRect, shown);
    QFETCH(bool, maximized);
    MainWindow w;
    QSize designed;
    {
        TMainFm probe;
        designed = probe.size();
    }
    QMap<QString, QString> values;
    for (auto it = keys.begin(); it != keys.end(); ++it) values[it.key()] = it.value().toString();
    writePlacement(w.iniPath(), values);

    TMainFm* fm = w.show();
    QVERIFY(fm->isVisible());
    QCOMPARE(fm->isMaximized(), maximized);
    // The normal geometry is compared, so the maximized row is judged by the size it would return
    // to.
    const QRect normal = fm->normalGeometry();
    const QSize size = shown.isEmpty() ? designed : shown.size();
    // The size is limited to the screen's available area, whether it comes from the file or from
    // the design.
    QCOMPARE(normal.size(), size.boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
    if (shown.topLeft() == QPoint(-1, -1)) QCOMPARE(fm->frameGeometry().topLeft(), QPoint(0, 0));
    else if (!shown.isNull()) QCOMPARE(normal.topLeft(), shown.topLeft());

    fm->close();
    QSettings ini(w.iniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MainFmFormState"));
    // The file now holds the size that was shown, not the edited one.
    QCOMPARE(ini.value("Right").toInt() - ini.value("Left").toInt(), normal.width());
    QCOMPARE(ini.value("Bottom").toInt() - ini.value("Top").toInt(), normal.height());
    QCOMPARE(ini.value("Maximized").toInt(), maximized ? 1 : 0);
    // The scale is rewritten with the place. If an old 2 stayed in the file, the position would be
    // doubled again at the next start.
    QCOMPARE(ini.value("Scale").toDouble(), 1.0);
}

void TstMainWindow::closingSavesPlacementBeforeHandingBack() {
    MainWindow w;
    TMainFm* fm = w.show();
    fm->Tl_Btn_Payout->click();
    TPayoutFm* payout = PayoutFm;
    QVariant savedAtHandBack;
    // The close button's click is the moment of handing back, so reading the file in this handler
    // shows what had been saved by then. If the save came later, or the click never came, the
    // value would be empty and read as 0.
    connect(payout->cmdClose(), &QPushButton::clicked, [&] {
        savedAtHandBack = QSettings(w.iniPath(), QSettings::IniFormat).value("MainFmFormState/Saved");
    });
    fm->N2->trigger();
    QCOMPARE(savedAtHandBack.toInt(), 1);
    QVERIFY(!fm->isVisible());
    QVERIFY(hostedPanels().isEmpty());
    // The panel is back with the view that owns it, so it is released together with that view.
    QCOMPARE(payout->panChild()->parentWidget(), payout);
}

void TstMainWindow::aboutNamesKestrava() {
    MainWindow w;
    TMainFm* fm = w.show();
    // The toolbar button and the menu item must give the same box. The recorder is emptied in
    // between, so each is counted by itself.
    for (const std::function<void()>& open : QList<std::function<void()>>{
             [fm] { fm->Tl_Btn_About->click(); }, [fm] { fm->N3->trigger(); }}) {
        w.dialogs.clear();
        open();
        QCOMPARE(w.dialogs.count(), 1);
        QCOMPARE(w.dialogs.last().kind, Dialogs::Request::Kind::About);
        QCOMPARE(w.dialogs.last().text, QStringLiteral("Kestrava"));
        QVERIFY(!w.dialogs.last().appIcon.isNull());
    }
}

void TstMainWindow::optionsAndExit() {
    MainWindow w;
    TMainFm* fm = w.show();
    fm->N4->trigger();
    // The fake returned Rejected, and leaving the options that way keeps the main window open.
    QCOMPARE(w.options->shown, 1);
    QVERIFY(fm->isVisible());
    fm->N2->trigger();
    QVERIFY(!fm->isVisible());
}

void TstMainWindow::linksOpenUserGuide_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("Label1") << "Label1" << "records";
    QTest::newRow("Label2") << "Label2" << "statistics";
    QTest::newRow("Label3") << "Label3" << "maintenance";
    QTest::newRow("Label4") << "Label4" << "contents";
    // The bar's link has no anchor and opens the guide at its beginning.
    QTest::newRow("N9") << "N9" << "";
}

void TstMainWindow::linksOpenUserGuide() {
    QFETCH(QString, control);
    QFETCH(QString, anchor);
    MainWindow w;
    TMainFm* fm = w.show();
    UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    // Declared after the recorder, so it runs first when the test ends, even on a failed check.
    // The handler is thus gone before the object it points to.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });

    // The labels and the action share one table. N9 is not a label, so the search gives null and
    // the action is triggered instead.
    if (auto* label = fm->findChild<QLabel*>(control)) {
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!label->text().isEmpty());
        QTest::mouseClick(label, Qt::LeftButton);
    } else {
        fm->findChild<QAction*>(control)->trigger();
    }
    QCOMPARE(browser.urls.size(), 1);
    const QUrl url = browser.urls.first();
    QCOMPARE(url.fragment(), anchor);
    QVERIFY(url.isLocalFile());
    QVERIFY(url.toLocalFile().endsWith(QLatin1String("docs/guide.html")));
    // The guide itself is read, so renaming a section's id there without changing the link fails
    // this test.
    QFile guide(url.toLocalFile());
    QVERIFY(guide.open(QIODevice::ReadOnly));
    if (!anchor.isEmpty())
        QVERIFY(guide.readAll().contains(QStringLiteral("id=\"%1\"").arg(anchor).toUtf8()));
}

void TstMainWindow::editItemsActOnFocusedField() {
    MainWindow w;
    TMainFm* fm = w.show();
    fm->activateWindow();
    // The edit items work on the focused field, and a field gets the focus only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(fm));
    auto* field = new QLineEdit(QStringLiteral("工商银行"), fm->Panel1);
    field->show();
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    field->setSelection(0, 2);
    fm->Copy1->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("工商"));
    // Cutting takes the selected 工商 out and leaves 银行. Pasting at position 2, the end, puts it
    // back behind, which gives 银行工商.
    fm->Cut1->trigger();
    QCOMPARE(field->text(), QStringLiteral("银行"));
    field->setCursorPosition(2);
    fm->Paste1->trigger();
    QCOMPARE(field->text(), QStringLiteral("银行工商"));
}

// After an import, a restore, a compaction or a file put in place by another program, the home
// page shows the file now in place (its figures and its recurring entries due) for the year the
// user was looking at, not the current year.
void TstMainWindow::homePageReadsAgainForTheYearShown_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("yearPayout");
    QTest::addColumn<int>("due");
    // The window's own file has 10 for 2025 and gains 77, together 87. The other file has 77
    // alone, and its monthly entry for the 20th, started in October, is due on 20 October and 20
    // November by the test's 14 December, hence 2.
    QTest::newRow("import") << "import" << "87" << 0;
    QTest::newRow("restore") << "restore" << "77" << 2;
    QTest::newRow("compaction") << "compaction" << "87" << 0;
    QTest::newRow("replaced by another program") << "replaced" << "77" << 2;
}

void TstMainWindow::homePageReadsAgainForTheYearShown() {
    QFETCH(QString, change);
    QFETCH(QString, yearPayout);
    QFETCH(int, due);
    // A fixed day makes the page open on 2026 and keeps the number of due entries constant. The
    // guard puts the real clock back when the test ends.
    THomepageFm::Today = [] { return QDate(2026, 12, 14); };
    const auto today = qScopeGuard([] { THomepageFm::Today = &QDate::currentDate; });
    MainWindow w;
    w.db.addFamily(QStringLiteral("张三"));
    w.db.addPayout(QStringLiteral("2025-05-01"), QStringLiteral("张三"), QStringLiteral("伙食"), 10);
    TestDatabase other;
    other.addFamily(QStringLiteral("张三"));
    other.addPayoutItem(QStringLiteral("伙食"));
    other.addPayout(QStringLiteral("2025-06-01"), QStringLiteral("张三"), QStringLiteral("伙食"), 77);
    other.exec("INSERT INTO schedule (ledger, renyuan, xiangmu, jine, every, step, day, start) "
               "VALUES ('payout', '张三', '伙食', 5, 'month', 1, 20, '2026-10-01')");
    TMainFm* fm = w.show();
    // The pointer is kept to show later that the page was refreshed in place. A new instance would
    // have lost the chosen year.
    THomepageFm* home = HomepageFm;
    // The page's controls live in its panel, hosted in the work area.
    const auto yearSpin = [home] { return home->panChild()->findChild<TSpinEdit*>("SpEdit_Year"); };
    yearSpin()->stepBy(-1);
    const auto yearPayoutShown = [home] { return home->panChild()->findChild<TStringGrid*>("StrGrd_stat")->Cells(1, 2); };
    QCOMPARE(yearPayoutShown(), QString("10"));
    const QString added = QStringLiteral("INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES ('2025-07-01', '张三', '伙食', 77)");
    if (change == "import") {
        // The record is written behind the page's back, so the page goes on showing 10 until it
        // reads again.
        w.db.exec(added);
        fm->showLedgersAgain();
    } else if (change == "restore") {
        // The test does not ask for a refresh here; it must follow from closing and reopening the
        // connection around the restore. The same holds for the compaction.
        DatabaseFiles::WithConnectionClosed(
            w.dm, [&] { DatabaseFiles::RestoreDatabase(other.path(), w.db.path()); }, DatabaseFiles::OpenDatabase::MayBeDamaged);
    } else if (change == "compaction") {
        w.db.exec(added);
        // Compacting doesn't change any record. The row inserted just before is what makes a fresh
        // reading visible, as 87 instead of 10.
        DatabaseFiles::WithConnectionClosed(w.dm, [&] { DatabaseFiles::CompactDatabase(w.db.path()); });
    } else {
        const QString replacement = w.db.path() + QStringLiteral(".new");
        // The copy is renamed into place after the old file is removed, so the path leads to a
        // different file while the program still has the old one open.
        QVERIFY(QFile::copy(other.path(), replacement));
        QVERIFY(QFile::remove(w.db.path()));
        QVERIFY(QFile::rename(replacement, w.db.path()));
        // The next write notices it, as any write would.
        QVERIFY_THROWS_EXCEPTION(EFileReplaced, w.dm->Connect_Data->requireSameFile());
    }
    // The refresh may come only once events are handled, after the change itself has returned, so
    // the figure is tried repeatedly.
    QTRY_COMPARE(yearPayoutShown(), yearPayout);
    QCOMPARE(HomepageFm, home);
    QCOMPARE(yearSpin()->text(), QString("2025"));
    QCOMPARE(home->dueList()->rowCount(), due);
    QCOMPARE(w.dialogs.count(), 0);
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
