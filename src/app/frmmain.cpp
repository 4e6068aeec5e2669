#include "app/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QFontMetrics>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

#include "analysis/frmanalysis.h"
#include "app/userguide.h"
#include "common/common.h"
#include "common/drilldown.h"
#include "common/hostedview.h"
#include "data/files/datalocation.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/keptcheck.h"
#include "data/trash/trash.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "find/frmfind.h"
#include "export/frmexport.h"
#include "import/frmimport.h"
#include "phone/frmphone.h"
#include "phone/phoneservice.h"
#include "kit/busycursor.h"
#include "kit/stringgrid.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "kit/statusbar.h"
#include "options/frmSystemSet.h"
#include "stats/frmhomepage.h"
#include "trash/frmtrash.h"
#include "ui_frmmain.h"

TMainFm* MainFm = nullptr;

// The resources live in a static library: nothing would pull them into the program
// unless they are registered by name.
static void initKestravaResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

const QString kPlacementGroup = QStringLiteral("MainFmFormState");
QString placementFileName;

// A value that is missing or not a whole number leaves the default in force.
int readPlacement(const QSettings& ini, const QString& key, int fallback) {
    bool ok = false;
    const int value = ini.value(key).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The scale a placement file's edges were saved under; the current one where it holds none (a
// file saved before the scale was kept) or none that could be a scale.
qreal savedScale(const QSettings& ini, qreal current) {
    bool ok = false;
    const qreal scale = ini.value(QStringLiteral("Scale")).toString().trimmed().toDouble(&ok);
    return ok && scale >= 0.25 && scale <= 16 ? scale : current;
}

// The saved edges are device-independent pixels of the scale they were saved under
// (QT_SCALE_FACTOR, the screen's own): under another scale the same place on the screen has
// other numbers. The size stays as saved, since the window's contents take the same
// device-independent room under every scale.
QPoint onScreenPosition(qint64 left, qint64 top, qreal saved, qreal current) {
    const qreal factor = saved / current;
    const auto at = [factor](qint64 value) {
        return int(std::clamp<qreal>(std::round(qreal(value) * factor), INT_MIN / 2, INT_MAX / 2));
    };
    return {at(left), at(top)};
}

// A window that would reach past the area's right or bottom edge is moved back inside it.
QRect insideOf(const QRect& area, QRect window) {
    window.setSize(window.size().boundedTo(area.size()));
    window.moveLeft(std::max(area.left(), std::min(window.left(), area.right() + 1 - window.width())));
    window.moveTop(std::max(area.top(), std::min(window.top(), area.bottom() + 1 - window.height())));
    return window;
}

}  // namespace

TMainFm::TMainFm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMainFm>()) {
    initKestravaResources();
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/kestrava.png")));
    PanWorkArea = ui->PanWorkArea;
    loadImageLists();
    createLinkStrip();
    createToolbar();
    createMenu();
    createStatusBar();
    setAcceptDrops(true);
    TFindFm::OpenRecord = [this](TLedgerKind ledger, qint64 id) { return openRecord(ledger, id); };
    DrillDown::ShowRecords = [this](const TFindCriteria& criteria) {
        Tl_Btn_FindClick();
        FindFm->showCriteria(criteria);
    };
    // The design's 750 x 701 is the client area, below the menu bar.
    resize(750, 701 + MainMenu->sizeHint().height());
    // Once a placement has been saved, the window system no longer chooses the position.
    QSettings ini(placementFile(), QSettings::IniFormat);
    savedAtCreation_ = readPlacement(ini, kPlacementGroup + QStringLiteral("/Saved"), 0) == 1;
    if (savedAtCreation_) move(pos());
}

TMainFm::~TMainFm() {
    TFindFm::OpenRecord = nullptr;
    DrillDown::ShowRecords = nullptr;
}

void TMainFm::loadImageLists() {
    // On a scaled screen the pictures are read at twice their pixels (name@2x.png, which
    // the reader marks as such), so they stay sharp at the same size.
    const QString density = qApp->devicePixelRatio() > 1 ? QStringLiteral("@2x") : QString();
    for (int i = 0; i < 9; ++i) ImgLst_16 << QPixmap(QStringLiteral(":/images/16-%1%2.png").arg(i).arg(density));
    for (int i = 0; i < 8; ++i) ImgLst_32 << QPixmap(QStringLiteral(":/images/32-%1%2.png").arg(i).arg(density));
}

// A magnifying glass: the image lists hold no picture for finding.
QIcon TMainFm::findIcon(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    painter.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 2 * unit));
    painter.drawEllipse(QRectF(2 * unit, 2 * unit, 8 * unit, 8 * unit));
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 3 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9.5 * unit, 9.5 * unit), QPointF(14 * unit, 14 * unit));
    return QIcon(picture);
}

QIcon TMainFm::imageAt(const QList<QPixmap>& list, int index) {
    if (index < 0 || index >= list.size()) return {};
    return QIcon(list.at(index));
}

void TMainFm::createLinkStrip() {
    Panel1 = ui->Panel1;
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    Label3 = ui->Label3;
    Label4 = ui->Label4;
    for (QLabel* label : {Label1, Label2, Label3, Label4}) {
        if (const GuideLink* link = FindGuideLink(label->objectName())) {
            label->setText(link->caption);
            label->setToolTip(UserGuideUrl(link->anchor).toString());
        }
        label->adjustSize();
        label->installEventFilter(this);
    }
}

QToolButton* TMainFm::addToolButton(const char* name, const char* source, int width, int picture) {
    auto* button = new QToolButton(Tl_bar);
    button->setObjectName(QLatin1String(name));
    const QString caption = tr(source);
    button->setText(caption);
    button->setIcon(imageAt(ImgLst_32, picture));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // The designed width, grown by what a translated caption needs beyond the Chinese one.
    const QFontMetrics metrics(button->font());
    const int longer = metrics.horizontalAdvance(caption) - metrics.horizontalAdvance(QString::fromUtf8(source));
    button->setFixedSize(width + std::max(0, longer), 35);
    Tl_bar->addWidget(button);
    return button;
}

void TMainFm::createToolbar() {
    // Inside the central area, so that the link strip stays above the toolbar.
    Tl_bar = new QToolBar(ui->centralwidget);
    Tl_bar->setObjectName(QStringLiteral("Tl_bar"));
    Tl_bar->setMovable(false);
    Tl_bar->setFloatable(false);
    Tl_bar->setFixedHeight(36);
    Tl_bar->setContentsMargins(0, 0, 0, 0);
    Tl_bar->setStyleSheet(QStringLiteral(
        "QToolBar#Tl_bar { border: none; border-top: 1px solid palette(mid); spacing: 0px; padding: 0px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #d9dde3); }"));
    Tl_Btn_homepage = addToolButton("Tl_Btn_homepage", QT_TR_NOOP("主页"), 64, 4);
    Tl_Btn_Income = addToolButton("Tl_Btn_Income", QT_TR_NOOP("收入"), 64, 5);
    Tl_Btn_Payout = addToolButton("Tl_Btn_Payout", QT_TR_NOOP("支出"), 64, 7);
    Tl_Btn_bank = addToolButton("Tl_Btn_bank", QT_TR_NOOP("银行账户"), 100, 2);
    Tl_Btn_Find = addToolButton("Tl_Btn_Find", QT_TR_NOOP("查找"), 64, -1);
    Tl_Btn_Find->setIcon(findIcon(32));
    Tl_Btn_About = addToolButton("Tl_Btn_About", QT_TR_NOOP("关于"), 64, 1);
    ui->centralLayout->insertWidget(1, Tl_bar);

    connect(Tl_Btn_homepage, &QToolButton::clicked, this, guarded([this] { Tl_Btn_homepageClick(); }));
    connect(Tl_Btn_Income, &QToolButton::clicked, this, guarded([this] { Tl_Btn_IncomeClick(); }));
    connect(Tl_Btn_Payout, &QToolButton::clicked, this, guarded([this] { Tl_Btn_PayoutClick(); }));
    connect(Tl_Btn_bank, &QToolButton::clicked, this, guarded([this] { Tl_Btn_bankClick(); }));
    connect(Tl_Btn_Find, &QToolButton::clicked, this, guarded([this] { Tl_Btn_FindClick(); }));
    connect(Tl_Btn_About, &QToolButton::clicked, this, guarded([this] { Tl_Btn_AboutClick(); }));
}

void TMainFm::createMenu() {
    MainMenu = ui->MainMenu;
    N1 = ui->N1;
    Edit1 = ui->Edit1;
    A1 = ui->A1;
    T1 = ui->T1;
    H1 = ui->H1;
    N2 = ui->N2;
    Cut1 = ui->Cut1;
    Copy1 = ui->Copy1;
    Paste1 = ui->Paste1;
    N5 = ui->N5;
    N10 = ui->N10;
    N6 = ui->N6;
    N7 = ui->N7;
    N8 = ui->N8;
    N4 = ui->N4;
    ImportBills1 = ui->ImportBills1;
    Export1 = ui->Export1;
    N3 = ui->N3;
    N9 = ui->N9;
    N10->setSeparator(true);
    N_Find = new QAction(tr("查找"), this);
    N_Find->setObjectName(QStringLiteral("N_Find"));
    N_Find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    N_Find->setShortcutContext(Qt::ApplicationShortcut);
    N_Find->setIcon(findIcon(16));
    A1->addAction(N_Find);
    connect(N_Find, &QAction::triggered, this, guarded([this] { Tl_Btn_FindClick(); }));
    N_Analysis = A1->addAction(tr("收支分析"));
    N_Analysis->setObjectName(QStringLiteral("N_Analysis"));
    connect(N_Analysis, &QAction::triggered, this, guarded([this] { N_AnalysisClick(); }));
    createTrashMenu();
    readTrashSettings();
    N_Phone = T1->addAction(tr("手机记账…"));
    N_Phone->setObjectName(QStringLiteral("N_Phone"));
    connect(N_Phone, &QAction::triggered, this, guarded([this] { N_PhoneClick(); }));

    // Pictures by index into ImgLst_16; 18, 20 and 22 lie beyond it, so the edit items
    // show none, and N7 has none at all.
    const struct {
        QAction* action;
        int picture;
    } pictures[] = {{N2, 8}, {Cut1, 18}, {Copy1, 20}, {Paste1, 22}, {N5, 4},
                    {N6, 5}, {N8, 2},    {N4, 0},     {N3, 1}};
    for (const auto& item : pictures) item.action->setIcon(imageAt(ImgLst_16, item.picture));

    connect(N2, &QAction::triggered, this, guarded([this] { N2Click(); }));
    connect(Cut1, &QAction::triggered, this, guarded([this] { Cut1Click(); }));
    connect(Copy1, &QAction::triggered, this, guarded([this] { Copy1Click(); }));
    connect(Paste1, &QAction::triggered, this, guarded([this] { Paste1Click(); }));
    connect(N5, &QAction::triggered, this, guarded([this] { Tl_Btn_homepageClick(); }));
    connect(N6, &QAction::triggered, this, guarded([this] { Tl_Btn_IncomeClick(); }));
    connect(N7, &QAction::triggered, this, guarded([this] { Tl_Btn_PayoutClick(); }));
    connect(N8, &QAction::triggered, this, guarded([this] { Tl_Btn_bankClick(); }));
    connect(N4, &QAction::triggered, this, guarded([this] { N4Click(); }));
    connect(ImportBills1, &QAction::triggered, this, guarded([this] { ImportBills1Click(); }));
    connect(Export1, &QAction::triggered, this, guarded([this] { Export1Click(); }));
    connect(N3, &QAction::triggered, this, guarded([this] { Tl_Btn_AboutClick(); }));
    connect(N9, &QAction::triggered, this, guarded([this] { N9Click(); }));
}

void TMainFm::createTrashMenu() {
    Edit1->addSeparator();
    N_UndoDelete = Edit1->addAction(tr("撤销删除"));
    N_UndoDelete->setObjectName(QStringLiteral("N_UndoDelete"));
    // A text input with the focus keeps Ctrl+Z for its own typing; everywhere else in the
    // window it brings the last deletion back.
    N_UndoDelete->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    N_Trash = Edit1->addAction(tr("回收站"));
    N_Trash->setObjectName(QStringLiteral("N_Trash"));
    connect(N_UndoDelete, &QAction::triggered, this, guarded([this] { N_UndoDeleteClick(); }));
    connect(N_Trash, &QAction::triggered, this, guarded([this] { N_TrashClick(); }));
}

void TMainFm::readTrashSettings() {
    // [Trash] KeepDays in the program's .ini: 0 keeps deleted records until the trash is
    // emptied; a missing or unreadable value keeps them 30 days.
    QSettings ini(placementFile(), QSettings::IniFormat);
    bool valid = false;
    const int days = ini.value(QStringLiteral("Trash/KeepDays"), 30).toInt(&valid);
    Trash::setKeepDays(valid && days >= 0 ? days : 30);
}

void TMainFm::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("St_bar"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(19);
    bar->setStyleSheet(QStringLiteral(
        "QStatusBar#St_bar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #f7f7f7, stop:1 #d9dde3); }"
        " QStatusBar#St_bar::item { border: none; }"));
    RzStatusPane1 = new TStatusPane(bar);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    // The designed 161 px at least, and as wide as its message: a message is never cut.
    RzStatusPane1->setMinimumWidth(161);
    RzStatusPane1->setCaption(tr("就绪"));
    RzStatusPane2 = new TStatusPane(bar);
    RzStatusPane2->setObjectName(QStringLiteral("RzStatusPane2"));
    RzProgressStatus1 = new TProgressStatus(bar);
    RzProgressStatus1->setObjectName(QStringLiteral("RzProgressStatus1"));
    RzProgressStatus1->setFixedWidth(100);
    RzKeyStatus1 = new TKeyStatus(TKeyStatus::Key::NumLock, bar);
    RzKeyStatus1->setObjectName(QStringLiteral("RzKeyStatus1"));
    RzKeyStatus3 = new TKeyStatus(TKeyStatus::Key::ScrollLock, bar);
    RzKeyStatus3->setObjectName(QStringLiteral("RzKeyStatus3"));
    RzKeyStatus2 = new TKeyStatus(TKeyStatus::Key::CapsLock, bar);
    RzKeyStatus2->setObjectName(QStringLiteral("RzKeyStatus2"));
    bar->addWidget(RzStatusPane1);
    bar->addWidget(RzStatusPane2, 1);
    bar->addPermanentWidget(RzProgressStatus1);
    THostedView::setStatusPanes(RzStatusPane1, RzProgressStatus1);
    for (TKeyStatus* key : {RzKeyStatus1, RzKeyStatus3, RzKeyStatus2}) {
        key->setFixedWidth(45);
        key->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(key);
    }
}

// ---- showing and closing ----

void TMainFm::setVisible(bool visible) {
    // The placement is restored each time the window is shown, before it appears, so it
    // never shows at the default place first.
    if (visible && !isVisible()) restorePlacement();
    QMainWindow::setVisible(visible);
}

void TMainFm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    runFormShowOnceVisible(50);
}

void TMainFm::runFormShowOnceVisible(int triesLeft) {
    // The first-run question, or the report of a home page that cannot be opened, comes
    // over the painted window rather than over a blank one: FormShow waits (half a second
    // at most) until the window system shows the window. An error in FormShow is reported
    // and the window stays shown.
    QTimer::singleShot(0, this, [this, triesLeft] {
        if (triesLeft > 0 && windowHandle() && !windowHandle()->isExposed()) {
            QTimer::singleShot(10, this, [this, triesLeft] { runFormShowOnceVisible(triesLeft - 1); });
            return;
        }
        repaint();
        guardedCall([this] { FormShow(); });
        formShowDone_ = true;
        startDatabaseCheck();
        readAgainAfterReplacement();
        prepareEditorListsWhileIdle();
    });
}

void TMainFm::prepareEditorListsWhileIdle() {
    // The editors made at start-up list their records while the user reads the home page,
    // one editor per timer event, so that input is served in between. The first opening of
    // each editor then takes that list over instead of listing a large ledger while the user
    // waits. The editor asked is whichever instance is current by then.
    const auto prepare = [](TLedgerEditor* editor) {
        if (editor && dataFm && dataFm->Connect_Data->Connected())
            guardedCall([editor] { editor->prepareList(); });
    };
    // Started a moment later than the home page, so as not to hold up its first painting.
    QTimer::singleShot(100, this, [prepare] { prepare(IncomeFm); });
    QTimer::singleShot(150, this, [prepare] { prepare(PayoutFm); });
    QTimer::singleShot(200, this, [prepare] { prepare(BankFm); });
}

void TMainFm::prepareBeforeShow() {
    if (!dataFm || !dataFm->Connect_Data->Connected()) return;
    // A home page that cannot be opened is reported by FormShow, over the shown window.
    try {
        Tl_Btn_homepageClick();
    } catch (const Exception&) {
        return;
    } catch (const std::exception&) {
        return;
    }
    // The splash reported this work; the window shows its progress pane at rest.
    HomepageFm->endProgress();
    startDatabaseCheck();
    for (TLedgerEditor* editor : std::initializer_list<TLedgerEditor*>{IncomeFm, PayoutFm, BankFm})
        if (editor) guardedCall([editor] { editor->prepareList(); });
}

bool TMainFm::homePageHosted() const {
    return HomepageFm && HomepageFm->panChild() && HomepageFm->panChild()->parentWidget() == PanWorkArea;
}

void TMainFm::startDatabaseCheck() {
    // Only now, with the home page up, does the pass over every page of the database get the
    // processor; after a restore or any reopening it runs again for the file then in place.
    if (!dataFm || databaseCheckStarted_) return;
    databaseCheckStarted_ = true;
    TConnection* connection = dataFm->Connect_Data;
    // The kept tables are compared with the ledgers beside it; what drifted (another program
    // wrote past their triggers) is built anew and told once in the status bar.
    auto* keptCheck = new TKeptCheck(connection, this);
    connect(keptCheck, &TKeptCheck::rebuilt, this, [this](const QString& message) { RzStatusPane2->setCaption(message); });
    const auto start = [connection, keptCheck] {
        connection->startIntegrityCheck();
        connection->whenFileChecked(keptCheck, [connection, keptCheck] {
            if (connection->Connected()) keptCheck->start();
        });
    };
    start();
    connect(connection, &TConnection::connectedChanged, this, [start](bool connected) {
        if (connected) start();
    });
}

void TMainFm::readAgainAfterReplacement() {
    // A restore or a compaction reopens the connection; another program's replacement is
    // noticed by the next write. Either way the file in place is another one: every view shown
    // reads it again, once the work that replaced it is over.
    if (!dataFm) return;
    TConnection* connection = dataFm->Connect_Data;
    const auto readAgain = [this] {
        QTimer::singleShot(0, this, [this] {
            if (dataFm && dataFm->Connect_Data->Connected()) guardedCall([this] { showLedgersAgain(); });
        });
    };
    connect(connection, &TConnection::connectedChanged, this, [readAgain](bool connected) {
        if (connected) readAgain();
    });
    connect(connection, &TConnection::fileReplaced, this, readAgain);
}

void TMainFm::FormShow() {
    // Called directly rather than through the button, so that a failed opening ends
    // FormShow too and the first-run question is not asked over an empty work area. Opened
    // before the window was shown, the home page is not computed twice.
    if (!homePageHosted()) Tl_Btn_homepageClick();
    if (firstPlacement_) fitHomePage();
    startPhoneIfChosen();
    const int incomeItems = dataFm->Tbl_Income_Option->RecordCount();
    const int payoutItems = dataFm->Tbl_Payout_option->RecordCount();
    if (incomeItems != 0 && payoutItems != 0) return;
    const Dialogs::Answer answer = Dialogs::message(
        tr("确认"), tr("首次使用吧,请您先输入收、支项目及家庭成员。"),
        Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes);
    if (answer == Dialogs::Answer::Yes) N4Click();
}

void TMainFm::fitHomePage() {
    firstPlacement_ = false;
    // The hosted page is measured as laid out in the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    int wider = 0;
    int taller = 0;
    for (const TStringGrid* grid : PanWorkArea->findChildren<TStringGrid*>()) {
        if (!grid->isVisible()) continue;
        // A grid of fixed size gains nothing from a larger window.
        if (grid->maximumWidth() > grid->width()) wider = std::max(wider, grid->wholeWidth() - grid->width());
        if (grid->maximumHeight() > grid->height()) taller = std::max(taller, grid->wholeHeight() - grid->height());
    }
    if (wider <= 0 && taller <= 0) return;
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // Grown as far as the screen allows, never shrunk.
    const QSize grown =
        (size() + QSize(std::max(wider, 0), std::max(taller, 0))).boundedTo(area.size() - frame).expandedTo(size());
    resize(grown);
    // Grown past the screen's edge: moved back inside it, frame included.
    QRect placed = frameGeometry();
    placed.setSize(grown + frame);
    if (!area.contains(placed)) {
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveBottom(std::min(placed.bottom(), area.bottom()));
        placed.moveLeft(std::max(placed.left(), area.left()));
        placed.moveTop(std::max(placed.top(), area.top()));
        move(placed.topLeft());
    }
}

void TMainFm::closeEvent(QCloseEvent* event) {
    savePlacement();
    guardedCall([this] { FormClose(); });
    event->accept();
}

void TMainFm::FormClose() {
    HandBackHostedView(PanWorkArea);
    qApp->quit();
}

// ---- placement ----

void TMainFm::setPlacementFile(const QString& fileName) { placementFileName = fileName; }

QString TMainFm::placementFile() {
    if (!placementFileName.isEmpty()) return placementFileName;
    return CurrentDataLocation().settingsFile;
}

void TMainFm::restorePlacement() {
    // Each key that is present and a whole number is used; a missing one keeps what the
    // window has. A file that cannot be read holds nothing.
    QSettings ini(placementFile(), QSettings::IniFormat);
    ini.beginGroup(kPlacementGroup);
    const auto present = [&](const char* key) {
        bool ok = false;
        ini.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
        return ok;
    };
    const QRect current = geometry();
    const bool placed = savedAtCreation_ || present("Left") || present("Top");
    firstPlacement_ = !placed && !present("Right") && !present("Bottom");
    const qint64 left = readPlacement(ini, QStringLiteral("Left"), current.x());
    const qint64 top = readPlacement(ini, QStringLiteral("Top"), current.y());
    const qint64 right = readPlacement(ini, QStringLiteral("Right"), int(left + current.width()));
    const qint64 bottom = readPlacement(ini, QStringLiteral("Bottom"), int(top + current.height()));
    QSize size(int(std::clamp<qint64>(right - left, 0, QWIDGETSIZE_MAX)),
               int(std::clamp<qint64>(bottom - top, 0, QWIDGETSIZE_MAX)));
    if (size.width() <= 0 || size.height() <= 0) size = current.size();
    const QPoint topLeft = onScreenPosition(left, top, savedScale(ini, currentScale()), currentScale());
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    // A size beyond the screen would have the window system build a window it cannot
    // show: it is brought down to the screen's available area.
    if (const QScreen* area = screen ? screen : QGuiApplication::primaryScreen())
        size = size.boundedTo(area->availableGeometry().size());
    if (!placed) {
        resize(size);
    } else if (screen) {
        setGeometry(insideOf(screen->availableGeometry(), QRect(topLeft, size)));
    } else {
        // Lost off every screen (a monitor removed, say): the saved size in the screen's
        // top-left corner, frame included, so the caption bar stays reachable.
        resize(size);
        move(0, 0);
    }
    if (readPlacement(ini, QStringLiteral("Maximized"), 0) == 1)
        setWindowState(windowState() | Qt::WindowMaximized);
}

qreal TMainFm::currentScale() const {
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    return shownOn ? shownOn->devicePixelRatio() : 1.0;
}

void TMainFm::savePlacement() {
    // A file that cannot be written is passed over: closing goes on regardless.
    QSettings ini(placementFile(), QSettings::IniFormat);
    ini.beginGroup(kPlacementGroup);
    const bool maximized = isMaximized();
    const QRect normal = maximized ? normalGeometry() : geometry();
    ini.setValue(QStringLiteral("Maximized"), maximized ? 1 : 0);
    ini.setValue(QStringLiteral("Left"), normal.x());
    ini.setValue(QStringLiteral("Top"), normal.y());
    ini.setValue(QStringLiteral("Right"), normal.x() + normal.width());
    ini.setValue(QStringLiteral("Bottom"), normal.y() + normal.height());
    // The scale the edges were measured in, so that another scale can find the same place.
    ini.setValue(QStringLiteral("Scale"), currentScale());
    ini.setValue(QStringLiteral("Saved"), 1);
    ini.endGroup();
    ini.sync();
}

// ---- opening views ----

void TMainFm::openHostedView(const QString& openingText, const std::function<THostedView*()>& create) {
    BusyCursor busy;
    const auto ready = qScopeGuard([this] {
        RzStatusPane1->setCaption(tr("就绪"));
        releaseRetiredViews();
    });
    RzStatusPane1->setCaption(openingText);
    THostedView* view = create();
    view->FirstRun();
    HostView(view->panChild(), PanWorkArea);
}

template <class View>
void TMainFm::openView(View*& variable, const QString& openingText) {
    openHostedView(openingText, [this, &variable]() -> THostedView* {
        retireView(variable);
        variable = new View;
        return variable;
    });
}

void TMainFm::retireView(THostedView* view) {
    if (view) retired_.append(view);
}

void TMainFm::releaseRetiredViews() {
    // A replaced instance is never used again; it goes once its panel has left the work
    // area (a failed opening leaves the previous one hosted until the next).
    for (auto it = retired_.begin(); it != retired_.end();) {
        THostedView* view = *it;
        if (!view) {
            it = retired_.erase(it);
        } else if (!view->panChild() || view->panChild()->parentWidget() != PanWorkArea) {
            view->deleteLater();
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

void TMainFm::Tl_Btn_homepageClick() { openView(HomepageFm, tr("正打开主页表单...")); }
void TMainFm::Tl_Btn_IncomeClick() { openView(IncomeFm, tr("正打开收入编辑表单...")); }
void TMainFm::Tl_Btn_PayoutClick() { openView(PayoutFm, tr("正打开支出编辑表单...")); }
void TMainFm::Tl_Btn_bankClick() { openView(BankFm, tr("正打开银行卡编辑表单...")); }
void TMainFm::Tl_Btn_FindClick() { openView(FindFm, tr("正打开查找表单...")); }

void TMainFm::N_AnalysisClick() {
    TAnalysisFm analysis(dataFm->Connect_Data, QDate::currentDate(), this);
    analysis.exec();
}

bool TMainFm::openRecord(TLedgerKind ledger, qint64 id) {
    switch (ledger) {
    case TLedgerKind::Income: Tl_Btn_IncomeClick(); return IncomeFm->showRecord(id);
    case TLedgerKind::Payout: Tl_Btn_PayoutClick(); return PayoutFm->showRecord(id);
    case TLedgerKind::Bank: Tl_Btn_bankClick(); return BankFm->showRecord(id);
    }
    return false;
}

// ---- other commands ----

void TMainFm::Tl_Btn_AboutClick() { Dialogs::about(QStringLiteral("Kestrava"), windowIcon()); }

void TMainFm::N2Click() { close(); }

void TMainFm::N4Click() {
    if (SystemSetFm) SystemSetFm->exec();
}

void TMainFm::ImportBills1Click(const QString& file) {
    if (!dataFm) return;
    TImportFm window(dataFm->Connect_Data, this);
    if (!file.isEmpty()) window.openFile(file);
    window.exec();
    if (window.ledgersChanged()) showLedgersAgain();
}

void TMainFm::Export1Click() {
    if (!dataFm) return;
    TExportFm window(dataFm->Connect_Data, this);
    window.exec();
}

void TMainFm::N_UndoDeleteClick() {
    if (!dataFm) return;
    TRestoreOutcome outcome;
    {
        BusyCursor busy;
        outcome = Trash::restoreLastDeletion(dataFm->Connect_Data);
    }
    if (outcome.restored > 0) showLedgersAgain();
    if (!outcome.refused.isEmpty() || outcome.gone > 0) {
        Dialogs::information(tr("撤销删除"), TTrashFm::outcomeText(outcome));
        return;
    }
    RzStatusPane1->setCaption(outcome.restored > 0 ? tr("已还原 %1 条删除的记录").arg(outcome.restored)
                                                   : tr("回收站是空的，没有可撤销的删除"));
}

TPhoneService* TMainFm::phoneService() {
    if (phone_ || !dataFm) return phone_;
    phone_ = new TPhoneService(dataFm, placementFile(), this);
    connect(phone_, &TPhoneService::recordArrived, this, guarded([this](const QString& line) { RzStatusPane1->setCaption(line); }));
    // An arrival went through its table's save, so the tables hold it already; a removal did not.
    connect(phone_, &TPhoneService::ledgersChanged, this, guarded([this](bool reread) {
                if (reread)
                    showLedgersAgain();
                else
                    showLedgerViewsAgain();
            }));
    return phone_;
}

void TMainFm::startPhoneIfChosen() {
    // Off at every start unless the user chose 启动时开启.
    if (!dataFm || !phoneService()->startsWithProgram() || phone_->start()) return;
    RzStatusPane1->setCaption(tr("手机记账没有开启：%1").arg(phone_->lastError()));
}

void TMainFm::N_PhoneClick() {
    if (!phoneService()) return;
    TPhoneFm window(phone_, this);
    window.exec();
}

void TMainFm::N_TrashClick() {
    if (!dataFm) return;
    // What the trash keeps no longer is gone before the list is shown.
    Trash::removeExpired(dataFm->Connect_Data);
    TTrashFm window(dataFm->Connect_Data, this);
    window.exec();
    if (window.ledgersChanged()) showLedgersAgain();
}

void TMainFm::showLedgersAgain() {
    dataFm->RefreshTable();
    showLedgerViewsAgain();
}

void TMainFm::showLedgerViewsAgain() {
    const auto shown = [this](const THostedView* view) {
        return view && view->panChild() && view->panChild()->parentWidget() == PanWorkArea;
    };
    for (TLedgerEditor* editor : std::initializer_list<TLedgerEditor*>{IncomeFm, PayoutFm, BankFm})
        if (shown(editor)) editor->readListAgain();
    // The home page reads again for the year it shows.
    if (shown(HomepageFm)) HomepageFm->readAgain();
}

namespace {

// The one local file of a drop, if it carries exactly one.
QString droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

void TMainFm::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainFm::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop is over, so the window's modal loop does not run inside it.
    QTimer::singleShot(0, this, guarded([this, file] { ImportBills1Click(file); }));
}

void TMainFm::sendToFocusedField(const char* command) {
    // The edit items act on the field that has the focus: line edits and text edits have
    // the command as a slot; a combo box or a spin box passes it to its own line edit.
    QWidget* field = QApplication::focusWidget();
    if (!field) return;
    const QByteArray signature = QByteArray(command) + "()";
    if (field->metaObject()->indexOfSlot(signature.constData()) < 0) {
        QLineEdit* inner = nullptr;
        if (auto* combo = qobject_cast<QComboBox*>(field)) inner = combo->lineEdit();
        if (!inner) inner = field->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (!inner) return;
        field = inner;
    }
    QMetaObject::invokeMethod(field, command);
}

void TMainFm::Cut1Click() { sendToFocusedField("cut"); }
void TMainFm::Copy1Click() { sendToFocusedField("copy"); }
void TMainFm::Paste1Click() { sendToFocusedField("paste"); }

void TMainFm::openGuideLink(const QString& control) {
    const GuideLink* link = FindGuideLink(control);
    QDesktopServices::openUrl(UserGuideUrl(link ? link->anchor : QString()));
}

void TMainFm::Label1Click() { openGuideLink(QStringLiteral("Label1")); }
void TMainFm::Label2Click() { openGuideLink(QStringLiteral("Label2")); }
void TMainFm::Label3Click() { openGuideLink(QStringLiteral("Label3")); }
void TMainFm::Label4Click() { openGuideLink(QStringLiteral("Label4")); }
void TMainFm::N9Click() { openGuideLink(QStringLiteral("N9")); }

bool TMainFm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (label == Label1) guardedCall([this] { Label1Click(); });
            else if (label == Label2) guardedCall([this] { Label2Click(); });
            else if (label == Label3) guardedCall([this] { Label3Click(); });
            else if (label == Label4) guardedCall([this] { Label4Click(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
