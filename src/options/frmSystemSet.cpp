/*
 * Runs the options window: five editable lists of the ledger, pages for schedules and budget, and
 * the upkeep of the database with its backups. The constructor builds pictures, tree, grids and
 * pages, and bindDataSources() ties the grids to dataFm, tried again at each show. A click in the
 * tree picks a page by the node's text or by a widget stored in the node. Maintenance commands
 * settle unsaved records first, then work under a MaintenanceBusy that keeps the window painted
 * but takes no input. Backup settings are read from and written to a file whose path
 * setAutomaticBackups() supplies.
 */
#include "options/frmSystemSet.h"

#include "ui_frmSystemSet.h"

#include "common/gridexport.h"
#include "common/language.h"
#include "common/hostedview.h"
#include "data/files/autobackup.h"
#include "data/files/databasefiles.h"
#include "data/files/datalocation.h"
#include "data/engine/numbers.h"
#include "data/engine/rowscan.h"
#include "data/ledger/ledgerstats.h"
#include "data/engine/errors.h"
#include "data/ledger/exactsum.h"
#include "data/ledger/frmdata.h"
#include "kit/busycursor.h"
#include "kit/dialogs.h"
#include "kit/dbgrid.h"
#include "kit/dbnavigator.h"
#include "budget/frmbudgetpage.h"
#include "kit/guard.h"
#include "kit/pictures.h"
#include "schedules/frmschedules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTreeWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>

TSystemSetFm* SystemSetFm = nullptr;

namespace {

// Tree node texts, in the order the click handler matches them; the index is the page.
QStringList pageTexts() {
    // These texts must equal the ones createTree() gives its nodes. They stay equal in each
    // language because tr() inside the class looks up the same "TSystemSetFm" context; changing a
    // text in one place only would send that node to the information page.
    return {QCoreApplication::translate("TSystemSetFm", "收入项目"),
            QCoreApplication::translate("TSystemSetFm", "支出项目"),
            QCoreApplication::translate("TSystemSetFm", "家庭成员"),
            QCoreApplication::translate("TSystemSetFm", "银行存折"),
            QCoreApplication::translate("TSystemSetFm", "债权债务"),
            QCoreApplication::translate("TSystemSetFm", "数据库")};
}
// One past the last index of pageTexts(), which runs from 0 to 5. Tree_InfoClick() falls back to
// it for a node whose text is not in that list, such as the parent node "收支".
constexpr int kInformationPage = 6;

QStringList navigatorHints() {
    return {QCoreApplication::translate("TSystemSetFm", "第一"),
            QCoreApplication::translate("TSystemSetFm", "上一"),
            QCoreApplication::translate("TSystemSetFm", "下一"),
            QCoreApplication::translate("TSystemSetFm", "最后"),
            QCoreApplication::translate("TSystemSetFm", "新建"),
            QCoreApplication::translate("TSystemSetFm", "删除"),
            QCoreApplication::translate("TSystemSetFm", "修改"),
            QCoreApplication::translate("TSystemSetFm", "保存"),
            QCoreApplication::translate("TSystemSetFm", "撤销"),
            QCoreApplication::translate("TSystemSetFm", "刷新")};
}

// ---- pictures ---------------------------------------------------------------------------
// The pictures are drawn here rather than shipped as files: they are few, simple, and
// this keeps the window free of any resource file it does not own.

void preparePainter(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
}

// A coin with a sign on it: income items (+, green), payout items (−, red).
QPixmap coinPicture(const QColor& colour, bool plus) {
    QPixmap pixmap = BlankPicture(32);
    QPainter p(&pixmap);
    preparePainter(p);
    // The pen, 2 wide, runs along the middle of the circle's edge, so the coin covers 2 to 30 of
    // the 32 pixels and is not cut off at the border.
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 16), QPointF(22, 16));
    if (plus) p.drawLine(QPointF(16, 10), QPointF(16, 22));
    return pixmap;
}

QPixmap gearPicture() {
    QPixmap pixmap = BlankPicture(32);
    QPainter p(&pixmap);
    preparePainter(p);
    // With the origin at the centre, each turn of 45 degrees places the same tooth again, and
    // eight of them close the circle. A tooth spans 6 to 14 from the centre; the disc of radius 10
    // drawn over it leaves the outer 4 showing.
    p.translate(16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x70, 0x78, 0x84));
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-3, -14, 6, 8), 1, 1);
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 10, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 4, 4);
    return pixmap;
}

QPixmap passbookPicture() {
    QPixmap pixmap = BlankPicture(32);
    QPainter p(&pixmap);
    preparePainter(p);
    p.setPen(QPen(QColor(0x1f, 0x3f, 0x8f), 1.5));
    p.setBrush(QColor(0x3a, 0x6e, 0xd8));
    p.drawRoundedRect(QRectF(5, 3, 22, 26), 2, 2);
    p.setBrush(QColor(0xf2, 0xd0, 0x4a));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(9, 9, 14, 4));
    p.setPen(QPen(QColor(0xdd, 0xe6, 0xf8), 1.5));
    p.drawLine(QPointF(9, 18), QPointF(23, 18));
    p.drawLine(QPointF(9, 22), QPointF(19, 22));
    return pixmap;
}

QPixmap databasePicture() {
    QPixmap pixmap = BlankPicture(32);
    QPainter p(&pixmap);
    preparePainter(p);
    const QColor body(0xe0, 0x9a, 0x2e);
    p.setPen(QPen(body.darker(160), 1.5));
    p.setBrush(body);
    QPainterPath side;
    side.moveTo(5, 8);
    side.lineTo(5, 24);
    // arcTo() takes degrees, counter-clockwise from three o'clock: starting at 180 and sweeping
    // 180 it goes from the left edge along the bottom to the right one. drawArc() below counts in
    // sixteenths of a degree, hence the factor 16.
    side.arcTo(QRectF(5, 20, 22, 8), 180, 180);
    side.lineTo(27, 8);
    side.closeSubpath();
    p.drawPath(side);
    p.drawArc(QRectF(5, 12, 22, 8), 180 * 16, 180 * 16);
    p.drawArc(QRectF(5, 17, 22, 8), 180 * 16, 180 * 16);
    p.setBrush(body.lighter(130));
    // Drawn last, so that the lid covers the straight edge at y = 8 where the path was closed.
    p.drawEllipse(QRectF(5, 4, 22, 8));
    return pixmap;
}

// Two arrows passing each other: money lent and paid back.
QPixmap debtPicture() {
    QPixmap pixmap = BlankPicture(32);
    QPainter p(&pixmap);
    preparePainter(p);
    auto arrow = [&p](qreal y, bool right, const QColor& colour) {
        p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
        // The shaft ends at 26, inside a head that reaches from 22 to its tip at 30, so the round
        // cap does not stick out. The left arrow mirrors this with its tip at 2.
        p.drawLine(QPointF(6, y), QPointF(26, y));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPolygonF head;
        if (right)
            head << QPointF(30, y) << QPointF(22, y - 6) << QPointF(22, y + 6);
        else
            head << QPointF(2, y) << QPointF(10, y - 6) << QPointF(10, y + 6);
        p.drawPolygon(head);
    };
    arrow(10, true, QColor(0xc8, 0x3a, 0x2e));
    arrow(22, false, QColor(0x2e, 0x8b, 0x3a));
    return pixmap;
}

QPixmap familyPicture() {
    QPixmap pixmap = BlankPicture(32);
    QPainter p(&pixmap);
    preparePainter(p);
    auto person = [&p](qreal x, qreal scale, const QColor& colour) {
        // The figures stand on y = 30 and grow upward with the scale. At 1.25 the head's centre
        // lies at 30 - 23.75 = 6.25 with a radius of 5.625, which only just fits in the picture.
        // The smallest figure is drawn last and so stands in front.
        p.setPen(QPen(colour.darker(150), 1));
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, 30 - 19 * scale), 4.5 * scale, 4.5 * scale);
        p.drawRoundedRect(QRectF(x - 7 * scale, 30 - 12 * scale, 14 * scale, 12 * scale), 4, 4);
    };
    person(10, 1.25, QColor(0x3a, 0x6e, 0xd8));
    person(22, 1.1, QColor(0xd8, 0x5a, 0x8a));
    person(16, 0.8, QColor(0xf0, 0xa0, 0x30));
    return pixmap;
}

// Income and payout together: a plus coin in front of a minus coin.
QPixmap ledgerPicture() {
    QPixmap pixmap = BlankPicture(32);
    QPainter p(&pixmap);
    preparePainter(p);
    // The order decides the overlap: the second coin covers the first where the two squares meet,
    // from 10 to 22 in both directions.
    p.drawPixmap(QRect(10, 1, 21, 21), coinPicture(QColor(0xc8, 0x3a, 0x2e), false));
    p.drawPixmap(QRect(1, 10, 21, 21), coinPicture(QColor(0x2e, 0x9b, 0x3a), true));
    return pixmap;
}

// Button pictures, 16 × 16; the disabled state is derived by QIcon.
QIcon buttonIcon(int kind) {
    QPixmap pixmap = BlankPicture(16);
    QPainter p(&pixmap);
    preparePainter(p);
    const QColor blue(0x2a, 0x5c, 0xc0);
    // Any number outside 0 to 2 gives the cross; createMaintenancePage() passes 3 for it.
    switch (kind) {
        case 0: {  // back up: an arrow down onto a disk
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            p.drawRect(QRectF(2, 11, 12, 4));
            p.setPen(QPen(QColor(0x2e, 0x8b, 0x3a), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 1), QPointF(8, 8));
            p.drawLine(QPointF(4.5, 5), QPointF(8, 8.5));
            p.drawLine(QPointF(11.5, 5), QPointF(8, 8.5));
            break;
        }
        case 1: {  // restore: an arrow up out of a disk
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            p.drawRect(QRectF(2, 11, 12, 4));
            p.setPen(QPen(QColor(0xe0, 0x8a, 0x1e), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 9), QPointF(8, 2));
            p.drawLine(QPointF(4.5, 5), QPointF(8, 1.5));
            p.drawLine(QPointF(11.5, 5), QPointF(8, 1.5));
            break;
        }
        case 2: {  // compact: two arrows pressing together
            p.setPen(QPen(blue, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 1), QPointF(8, 6));
            p.drawLine(QPointF(5, 3.5), QPointF(8, 6.5));
            p.drawLine(QPointF(11, 3.5), QPointF(8, 6.5));
            p.drawLine(QPointF(8, 15), QPointF(8, 10));
            p.drawLine(QPointF(5, 12.5), QPointF(8, 9.5));
            p.drawLine(QPointF(11, 12.5), QPointF(8, 9.5));
            p.drawLine(QPointF(2, 8), QPointF(14, 8));
            break;
        }
        default: {  // clear: a red cross
            p.setPen(QPen(QColor(0xc8, 0x2a, 0x2a), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
            break;
        }
    }
    // Ended by hand because QIcon copies the pixmap while p is still in scope; the painter has to
    // be finished with it by then.
    p.end();
    return QIcon(pixmap);
}

} // namespace

TSystemSetFm::TSystemSetFm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TSystemSetFm>()) {
    ui->setupUi(this);
    // The first proposal of the restore dialog; RzBitBtn1Click() replaces it with the last
    // existing file that was picked.
    OpenDialog1.FileName = QDir(CurrentDataLocation().dataFolder).filePath(QStringLiteral("Kestrava.bak"));
    OpenDialog1.Filter = QStringLiteral("bak|*.bak");
    // The order matters: createTree() and the two added pages take pictures from Imglst, the added
    // pages hang their nodes under the tree's first node, and bindDataSources() walks grids_ and
    // navigators_, which createListEditors() fills.
    createImages();
    createTree();
    createListEditors();
    createMaintenancePage();
    createSchedulesPage();
    createBudgetPage();
    connectHandlers();
    ui->PgContrl->setCurrentWidget(ui->Tbsheet_Other);
    bindDataSources();
    AttachCsvExport(this);
}

// Defined here, where ui_frmSystemSet.h makes the Ui class complete; the unique_ptr needs the
// complete type to delete it.
TSystemSetFm::~TSystemSetFm() = default;

void TSystemSetFm::createImages() {
    // createTree() and addIncomeAndPayoutPage() ask for these by position, so a new picture
    // belongs at the end.
    Imglst = {
        gearPicture(),                              // 0
        passbookPicture(),                          // 1 bank passbooks
        databasePicture(),                          // 2 database
        debtPicture(),                              // 3 credits and debts
        familyPicture(),                            // 4 family members
        coinPicture(QColor(0x2e, 0x9b, 0x3a), true),   // 5 income items
        ledgerPicture(),                            // 6 income and payout
        coinPicture(QColor(0xc8, 0x3a, 0x2e), false),  // 7 payout items
    };
}

namespace {

QTreeWidgetItem* treeNode(const QString& text, const QPixmap& picture) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // One picture whatever the state: the style would otherwise tint it when selected.
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(picture, QIcon::Selected);
    item->setIcon(0, icon);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

void TSystemSetFm::createTree() {
    QTreeWidget* tree = ui->Tree_Info;
    auto node = [this](const QString& text, int picture) { return treeNode(text, Imglst.at(picture)); };
    QTreeWidgetItem* ledger = node(tr("收支"), 6);
    ledger->addChild(node(tr("收入项目"), 5));
    ledger->addChild(node(tr("支出项目"), 7));
    // Has to stay the first top-level node, because addIncomeAndPayoutPage() finds it as
    // topLevelItem(0).
    tree->addTopLevelItem(ledger);
    tree->addTopLevelItem(node(tr("家庭成员"), 4));
    tree->addTopLevelItem(node(tr("银行存折"), 1));
    tree->addTopLevelItem(node(tr("债权债务"), 3));
    tree->addTopLevelItem(node(tr("数据库"), 2));
    ledger->setExpanded(false);
    tree->setCurrentItem(nullptr);

    // The selection is marked in the button-shadow colour rather than the bright highlight.
    QPalette pal = tree->palette();
    // Qt takes the Inactive colours while another window is active; setting them too keeps the
    // marked node from changing its look then.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, pal.color(group, QPalette::Dark));
        pal.setColor(group, QPalette::HighlightedText, pal.color(group, QPalette::BrightText));
    }
    tree->setPalette(pal);
}

void TSystemSetFm::createListEditors() {
    // Not passed through tr(), unlike the headings, so the choices offered are the same whatever
    // language is installed. The same holds for the four choices of "jh" below.
    const QStringList trueFalse{QStringLiteral("True"), QStringLiteral("False")};

    for (TDBGrid* grid : {ui->RzDBGrid1, ui->RzDBGrid2}) {
        grid->addColumn(QStringLiteral("xiangmu"), tr("选项"), 200);
        const int display = grid->addColumn(QStringLiteral("display"), tr("显示"), 80, trueFalse);
        grid->setColumnForeground(display, grid->palette().color(QPalette::Highlight));
    }

    ui->RzDBGrid3->addColumn(QStringLiteral("xm"), tr("姓名"));
    ui->RzDBGrid3->addColumn(QStringLiteral("cw"), tr("称谓"));
    ui->RzDBGrid3->addColumn(QStringLiteral("csny"), tr("出生年月"), 80);
    ui->RzDBGrid3->addColumn(QStringLiteral("gzdw"), tr("工作单位"));
    ui->RzDBGrid3->addColumn(QStringLiteral("bz"), tr("备注"), 100);

    ui->RzDBGrid6->addColumn(QStringLiteral("yhmc"), tr("银行名称"), 100);
    ui->RzDBGrid6->addColumn(QStringLiteral("khr"), tr("开户人"));
    ui->RzDBGrid6->addColumn(QStringLiteral("zh"), tr("帐号或标识"), 100);
    ui->RzDBGrid6->addColumn(QStringLiteral("bz"), tr("备注"), 50);

    // Date and amount stay text here, as the table stores them.
    ui->RzDBGrid4->addColumn(QStringLiteral("rq"), tr("日期"), 80);
    ui->RzDBGrid4->addColumn(QStringLiteral("jh"), tr("借还"), -1,
                             {QStringLiteral("借出"), QStringLiteral("还入"), QStringLiteral("借入"),
                              QStringLiteral("还出")});
    ui->RzDBGrid4->addColumn(QStringLiteral("jsr"), tr("经手人"));
    ui->RzDBGrid4->addColumn(QStringLiteral("xgr"), tr("相关人"));
    ui->RzDBGrid4->addColumn(QStringLiteral("je"), tr("金额"));
    ui->RzDBGrid4->addColumn(QStringLiteral("bz"), tr("备注"), 50);

    // grids_, navigators_ and the sources in bindDataSources() are matched by index, in the order
    // income, payout, family, bank, debts; that is why RzDBGrid6 stands before RzDBGrid4. A list
    // added to one of the three has to go to the same place in the other two.
    grids_ = {ui->RzDBGrid1, ui->RzDBGrid2, ui->RzDBGrid3, ui->RzDBGrid6, ui->RzDBGrid4};
    navigators_ = {ui->RzDBNavigator1, ui->RzDBNavigator2, ui->RzDBNavigator3, ui->RzDBNavigator6,
                   ui->RzDBNavigator4};
    for (TDBGrid* grid : grids_) grid->setReadOnly(false);
    for (TDBNavigator* navigator : navigators_) navigator->setHints(navigatorHints());
}

// A page added beyond the seven is named by the node that shows it.
constexpr int kPageRole = Qt::UserRole + 1;

void TSystemSetFm::createSchedulesPage() {
    addIncomeAndPayoutPage(new TSchedulesPage(ui->PgContrl), tr("定期收支"));
}

void TSystemSetFm::createBudgetPage() { addIncomeAndPayoutPage(new TBudgetPage(ui->PgContrl), tr("预算")); }

void TSystemSetFm::addIncomeAndPayoutPage(QWidget* page, const QString& title) {
    ui->PgContrl->addWidget(page);
    QTreeWidgetItem* node = treeNode(title, Imglst.at(6));
    // The page is found by this pointer, since pageTexts() does not hold its title. It is stored
    // as a QObject* and cast back in Tree_InfoClick(); a node without it yields null there and is
    // looked up by its text.
    node->setData(0, kPageRole, QVariant::fromValue<QObject*>(page));
    ui->Tree_Info->topLevelItem(0)->addChild(node);
}

void TSystemSetFm::createMaintenancePage() {
    ui->RzBitBtn3->setIcon(buttonIcon(0));
    ui->RzBitBtn1->setIcon(buttonIcon(1));
    ui->RzBitBtn5->setIcon(buttonIcon(2));
    ui->RzBitBtn2->setIcon(buttonIcon(3));
    // Tab goes through backup, compact, restore and clear, which is not the order of the icon
    // numbers above.
    setTabOrder(ui->RzBitBtn3, ui->RzBitBtn5);
    setTabOrder(ui->RzBitBtn5, ui->RzBitBtn1);
    setTabOrder(ui->RzBitBtn1, ui->RzBitBtn2);
}

void TSystemSetFm::connectHandlers() {
    // itemClicked tells of mouse clicks only, so showPageOfPendingRecord() can move the current
    // node without running Tree_InfoClick() again. The handlers take no arguments, and guarded()
    // drops those the signals carry.
    connect(ui->Tree_Info, &QTreeWidget::itemClicked, this, guarded([this] { Tree_InfoClick(); }));
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, guarded([this] { RzBitBtn3Click(); }));
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, guarded([this] { RzBitBtn1Click(); }));
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, guarded([this] { RzBitBtn5Click(); }));
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, guarded([this] { RzBitBtn2Click(); }));
    connect(ui->Lst_Backups, &QTreeWidget::currentItemChanged, this, guarded([this] { Lst_BackupsSelect(); }));
    connect(ui->Btn_RestoreBackup, &QPushButton::clicked, this, guarded([this] { Btn_RestoreBackupClick(); }));
    connect(ui->Btn_ChooseBackupFolder, &QPushButton::clicked, this, guarded([this] { Btn_ChooseBackupFolderClick(); }));
    connect(ui->Btn_DefaultBackupFolder, &QPushButton::clicked, this,
            guarded([this] { Btn_DefaultBackupFolderClick(); }));
    for (QSpinBox* count : {ui->Spn_KeepDaily, ui->Spn_KeepWeekly, ui->Spn_KeepMonthly})
        connect(count, &QSpinBox::valueChanged, this, guarded([this] { backupRetentionChanged(); }));
    connect(ui->Chk_KeepAll, &QCheckBox::toggled, this, guarded([this] { backupRetentionChanged(); }));
    // activated comes only from a choice the user makes, so showLanguageChoice() can set the index
    // without the setting being written back.
    connect(ui->Cmb_Language, &QComboBox::activated, this, guarded([this] { Cmb_LanguageChange(); }));
    connect(ui->Btn_OK, &QPushButton::clicked, this, guarded([this] { accept(); }));
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
    // "帮助" has no help to show yet; it is there and does nothing.
}

void TSystemSetFm::bindDataSources() {
    // Without dataFm nothing is bound and the next showEvent() tries again. boundTo_ turns
    // repeated calls into no-ops, yet lets the grids move over to a different dataFm.
    if (!dataFm || boundTo_ == dataFm) return;
    boundTo_ = dataFm;
    const QList<TDataSource*> sources{dataFm->Ds_Income_Option, dataFm->Ds_payout_option,
                                      dataFm->Ds_family_option, dataFm->Ds_Bank_option,
                                      dataFm->Ds_Debt_Option};
    for (int i = 0; i < sources.size(); ++i) {
        grids_[i]->setDataSource(sources[i]);
        navigators_[i]->setDataSource(sources[i]);
    }
}

void TSystemSetFm::Tree_InfoClick() {
    const QTreeWidgetItem* selected = ui->Tree_Info->currentItem();
    // A click can also take the selection away, for example with Ctrl held; the page shown then
    // stays.
    if (!selected || !selected->isSelected()) return;
    if (auto* own = qobject_cast<QWidget*>(selected->data(0, kPageRole).value<QObject*>())) {
        ui->PgContrl->setCurrentWidget(own);
        return;
    }
    const int page = pageTexts().indexOf(selected->text(0));
    ui->PgContrl->setCurrentIndex(page >= 0 ? page : kInformationPage);
}

void TSystemSetFm::commitOpenCellEditors() {
    // A cell still being typed into belongs to the record like any posted text.
    for (TDBGrid* grid : grids_) grid->commitOpenEditor();
}

void TSystemSetFm::FormClose() {
    // The open editors come first: an exception here skips the refresh and is reported by
    // guardedCall() in done().
    commitOpenCellEditors();
    if (dataFm) dataFm->RefreshTable();
}

void TSystemSetFm::done(int result) {
    // QDialog sends both accept() and reject() through done(), so Cancel commits what was typed
    // into the lists just as OK does. guardedCall() reports an error and returns, so the check for
    // a pending record below runs whether or not FormClose() got to its end.
    guardedCall([this] { FormClose(); });
    // A list record that the database refused is still pending: the window stays open on
    // its page, the error shown, until the user mends the record or undoes it.
    if (showPageOfPendingRecord()) return;
    QDialog::done(result);
}

bool TSystemSetFm::showPageOfPendingRecord() {
    // Stops at the first list, in the order of grids_, whose data set is still editing. If there
    // are more, they turn up one by one at the next attempts to close.
    for (TDBGrid* grid : grids_) {
        TDataSet* dataSet = grid->dataSource() ? grid->dataSource()->DataSet() : nullptr;
        if (!dataSet || !dataSet->Editing()) continue;
        // The grid may sit deeper inside its page, so its parents are climbed until PgContrl knows
        // one of them; indexOf() gives -1 for those in between.
        for (QWidget* page = grid->parentWidget(); page; page = page->parentWidget()) {
            const int index = ui->PgContrl->indexOf(page);
            if (index < 0) continue;
            ui->PgContrl->setCurrentIndex(index);
            // The tree marks the page shown, as if the user had clicked its node.
            const auto nodes = ui->Tree_Info->findItems(pageTexts().value(index),
                                                        Qt::MatchExactly | Qt::MatchRecursive);
            if (!nodes.isEmpty()) ui->Tree_Info->setCurrentItem(nodes.first());
            break;
        }
        grid->setFocus();
        return true;
    }
    return false;
}

void TSystemSetFm::showEvent(QShowEvent* event) {
    // All of this is read anew at each show, because dataFm, the settings file and the backup
    // folder may have changed while the window was hidden.
    bindDataSources();
    showBackupSettings();
    showLanguageChoice();
    fillBackupList();
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; the window then keeps the place the user gave it.
    if (!event->spontaneous()) centreOnParent();
    QDialog::showEvent(event);
}

void TSystemSetFm::centreOnParent() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) return;
    const QRect area = owner->frameGeometry();
    QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect available = screen->availableGeometry();
        // The inner max() keeps the upper limit from falling below the lower one, which
        // std::clamp() does not allow; a window wider than the screen then starts at the left
        // edge. On a screen from 0 to 1919, a window 800 wide gets an x between 0 and 1119.
        topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - width())));
        topLeft.setY(std::clamp(topLeft.y(), available.top(), std::max(available.top(), available.bottom() - height())));
    }
    move(topLeft);
}

// ---- database maintenance ----------------------------------------------------------------

namespace {

QString noticeCaption() { return QCoreApplication::translate("TSystemSetFm", "提示"); }
// Says what goes: the ledgers, the trash and the five lists alike.
QString clearQuestion() {
    return QCoreApplication::translate(
        "TSystemSetFm",
        "确认要清空全部数据么?"
        "\n\n这将删除全部收入、支出和银行记录，清空回收站（其中的记录不能再还原），并清空选项中的"
        "五个列表（收入项目、支出项目、家庭成员、银行账户和借贷记录）以及全部定期收支和预算。操作前"
        "请先备份。");
}

QString backupPath() { return DatabaseFiles::ManualBackup(dataFm->DatabasePath()); }

// Both variables are set by setAutomaticBackups() and outlive any one window. While the path is
// empty, backupSettings() yields the defaults, and the controls for automatic backups and language
// are disabled. The runner is not owned here.
QString automaticBackupSettings;
AutoBackup::TBackupRunner* automaticBackupRunner = nullptr;

AutoBackup::Settings backupSettings() {
    return automaticBackupSettings.isEmpty() ? AutoBackup::Settings{} : AutoBackup::ReadSettings(automaticBackupSettings);
}

QString backupFolder() {
    return dataFm ? backupSettings().folderFor(dataFm->DatabasePath()) : QString();
}

// An editor's record that is being added or changed ends only by its own save or cancel; a
// command that closes or empties the tables would drop it unasked, so it waits for that.
void requireNoUnsavedLedgerRecord() {
    // Asks only about the three ledgers; records pending in the lists of this window are posted by
    // prepareForMaintenance() instead. The exception ends the command before any connection is
    // closed, and its message names the ledger to look at.
    const QList<QPair<TTable*, QString>> ledgers{
        {dataFm->Tbl_Income, QCoreApplication::translate("TSystemSetFm", "收入")},
        {dataFm->Tbl_Payout, QCoreApplication::translate("TSystemSetFm", "支出")},
        {dataFm->Tbl_Bank, QCoreApplication::translate("TSystemSetFm", "银行账户")},
    };
    for (const auto& [table, name] : ledgers)
        if (table->Editing())
            throw EDatabaseError(QCoreApplication::translate(
                                     "TSystemSetFm", "%1中有一条记录尚未保存，请先保存或撤销它")
                                     .arg(name));
}

// While a maintenance command runs: the hourglass, its text in the main window's status pane
// and its progress in the progress pane. The window keeps being painted while the engine
// works, but takes no input, and the window cannot be closed until the command has ended.
class MaintenanceBusy : public QObject {
public:
    MaintenanceBusy(QWidget* window, const QString& statusText) : window_(window) {
        THostedView::setStatusText(statusText);
        THostedView::setProgress(0);
        // The filter stays on for the life of this object, so its scope has to enclose the whole
        // command.
        window_->installEventFilter(this);
        sinceRepaint_.start();
    }
    ~MaintenanceBusy() override {
        window_->removeEventFilter(this);
        THostedView::setProgress(0);
        THostedView::setStatusText(QCoreApplication::translate("TSystemSetFm", "就绪"));
    }

    DatabaseFiles::Progress progress() {
        // The function returned holds this and must not be called once the object is gone. Each
        // call moves the bar, but events are handled only when 40 ms have passed since the last
        // time: of calls after 10, 30 and 45 ms, only the third gets that far.
        return [this](int percent) {
            THostedView::setProgress(percent);
            if (sinceRepaint_.elapsed() < kRepaintIntervalMs) return;
            sinceRepaint_.restart();
            // Leaving out user input means no click can start a second command inside the first.
            // Qt does not discard such input but delivers it later. A close request can still get
            // through here, and eventFilter() refuses it.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kRepaintIntervalMs = 40;
    QWidget* window_;
    BusyCursor cursor_;
    QElapsedTimer sinceRepaint_;
};

// A command that replaces the database starts only once a running automatic backup has
// ended, so that the backup neither copies a file on its way out nor rotates out a good
// backup for one of a database the user just replaced. Its progress shows meanwhile.
void waitForAutomaticBackup(MaintenanceBusy& busy) {
    // Returns at once when no runner was supplied or no backup is under way, so the command loses
    // no time.
    if (!automaticBackupRunner || !automaticBackupRunner->running()) return;
    constexpr int kLookEveryMs = 20;
    THostedView::setStatusText(QCoreApplication::translate("TSystemSetFm", "正在等待自动备份完成..."));
    const DatabaseFiles::Progress progress = busy.progress();
    // Looks every 20 ms; the sleep leaves the processor to the backup, and progress() lets events
    // run on roughly every second look, so the window is still painted during the wait.
    while (automaticBackupRunner->running()) {
        progress(automaticBackupRunner->progress());
        QThread::msleep(kLookEveryMs);
    }
    automaticBackupRunner->wait();
}

}  // namespace

void TSystemSetFm::prepareForMaintenance() {
    // The check that may refuse comes first, while nothing has been changed yet. Post() needs the
    // connection, so callers run this method before WithConnectionClosed(); an exception from it
    // ends the command with the database still open.
    requireNoUnsavedLedgerRecord();
    // What was typed into the lists here is kept, as closing the window keeps it.
    commitOpenCellEditors();
    for (TDataSource* source : {dataFm->Ds_Income_Option, dataFm->Ds_payout_option, dataFm->Ds_family_option,
                                dataFm->Ds_Bank_option, dataFm->Ds_Debt_Option})
        if (source->DataSet()->Editing()) source->DataSet()->Post();
}

// The old backup is replaced only by a checked new one.
void TSystemSetFm::RzBitBtn3Click() {
    prepareForMaintenance();
    {
        // The inner scope ends before the message below. Locals go in reverse order, so relist
        // refills the list first and then busy resets the status pane. Both also happen when the
        // backup throws, while the success message is then skipped.
        MaintenanceBusy busy(this, tr("正在备份数据库..."));
        const auto relist = qScopeGuard([this] { fillBackupList(); });
        DatabaseFiles::WithConnectionClosed(dataFm, [&] {
            DatabaseFiles::BackupDatabase(dataFm->DatabasePath(), backupPath(), busy.progress());
        });
    }
    Dialogs::information(noticeCaption(), tr("数据库备份成功!"));
}

// The chosen file is checked before anything is touched; the replaced database stays beside
// the new one as its safety copy.
void TSystemSetFm::RzBitBtn1Click() {
    restoreFrom([this] {
        // Runs inside restoreFrom(), after the user has agreed and the connection is closed. The
        // picked file becomes the next proposal only if it exists, so an empty or wrong answer
        // leaves the old proposal in place.
        const QString source = Dialogs::openFile(QString(), OpenDialog1.FileName, OpenDialog1.Filter);
        if (!source.isEmpty() && QFileInfo(source).isFile()) OpenDialog1.FileName = source;
        return source;
    });
}

void TSystemSetFm::restoreFrom(const std::function<QString()>& chooseSource) {
    if (Dialogs::question(noticeCaption(), tr("确认要恢复数据么? "), Dialogs::Answer::Yes) !=
        Dialogs::Answer::Yes)
        return;
    prepareForMaintenance();
    bool restored = false;
    {
        MaintenanceBusy busy(this, tr("正在恢复数据库..."));
        const auto relist = qScopeGuard([this] { fillBackupList(); });
        // Comes before the source is chosen, so that the file picked is not one that a running
        // automatic backup then rotates out.
        waitForAutomaticBackup(busy);
        DatabaseFiles::WithConnectionClosed(dataFm, [&] {
            const QString source = chooseSource();
            // An empty path, or one that is no file, ends the work with the database as it was;
            // restored stays false and the user is told that there is no backup to restore.
            if (source.isEmpty() || !QFileInfo(source).isFile()) return;
            DatabaseFiles::RestoreDatabase(source, dataFm->DatabasePath(), busy.progress());
            restored = true;
        }, DatabaseFiles::OpenDatabase::MayBeDamaged);
    }
    Dialogs::information(noticeCaption(), restored ? tr("数据库恢复成功!")
                                                  : tr("没有备份数据,不能还原"));
}

void TSystemSetFm::Btn_RestoreBackupClick() {
    const QTreeWidgetItem* item = ui->Lst_Backups->currentItem();
    if (!item) return;
    // Copied out of the row and captured by value, so the restore does not depend on the row,
    // which fillBackupList() deletes.
    const QString path = item->data(0, Qt::UserRole).toString();
    restoreFrom([path] { return path; });
}

namespace {


// The figures the home page shows for the whole ledger, read from a backup opened read-only.
QString figuresOf(const QString& path) {
    // encodeName() gives the path in the 8-bit form the file system expects, which matters for
    // folders with Chinese names. The handle lives for this call only.
    TReadHandle handle(TReadHandle::Target{QFile::encodeName(path), 2000});
    const LedgerStats::WholeLedgerFigures figures = LedgerStats::wholeLedgerFigures(handle);
    return QCoreApplication::translate("TSystemSetFm", "所选备份：总收入 %1　总支出 %2　银行合计 %3")
        .arg(FloatToStr(figures.income), FloatToStr(figures.payout), FloatToStr(figures.bank));
}

}  // namespace

void TSystemSetFm::setAutomaticBackups(const QString& settingsFile, AutoBackup::TBackupRunner* runner) {
    // The runner is kept as a bare pointer, so it has to live as long as a command of this window
    // can run; main() sees to that with a local that outlasts the event loop. A window already on
    // show takes up the new path at its next show.
    automaticBackupSettings = settingsFile;
    automaticBackupRunner = runner;
}

// The combo's rows are in the order of LanguageChoice.
void TSystemSetFm::showLanguageChoice() {
    ui->Cmb_Language->setEnabled(!automaticBackupSettings.isEmpty());
    if (automaticBackupSettings.isEmpty()) return;
    ui->Cmb_Language->setCurrentIndex(int(ReadLanguageChoice(automaticBackupSettings)));
}

void TSystemSetFm::Cmb_LanguageChange() {
    if (automaticBackupSettings.isEmpty()) return;
    WriteLanguageChoice(automaticBackupSettings, LanguageChoice(ui->Cmb_Language->currentIndex()));
}

void TSystemSetFm::showBackupSettings() {
    ui->Grp_AutoBackup->setEnabled(!automaticBackupSettings.isEmpty());
    // Read once, so that all the controls show the same state of the file.
    const AutoBackup::Settings settings = backupSettings();
    // Shown, not changed: no control tells of a change while it is set from the .ini.
    const QSignalBlocker blockers[] = {QSignalBlocker(ui->Spn_KeepDaily), QSignalBlocker(ui->Spn_KeepWeekly),
                                       QSignalBlocker(ui->Spn_KeepMonthly), QSignalBlocker(ui->Chk_KeepAll)};
    // A long path shows its end in the box, whole in the tip.
    ui->Edt_BackupFolder->setText(QDir::toNativeSeparators(backupFolder()));
    ui->Edt_BackupFolder->setToolTip(ui->Edt_BackupFolder->text());
    // Without the blockers, setting this first box would already run backupRetentionChanged(),
    // which reads all four controls and would write the old weekly and monthly counts, not yet
    // replaced, over the stored ones.
    ui->Spn_KeepDaily->setValue(settings.retention.daily);
    ui->Spn_KeepWeekly->setValue(settings.retention.weekly);
    ui->Spn_KeepMonthly->setValue(settings.retention.monthly);
    ui->Chk_KeepAll->setChecked(settings.retention.keepAll);
    for (QSpinBox* count : {ui->Spn_KeepDaily, ui->Spn_KeepWeekly, ui->Spn_KeepMonthly})
        count->setEnabled(!settings.retention.keepAll);
}

void TSystemSetFm::changeBackupSettings(const std::function<void(AutoBackup::Settings&)>& change) {
    // Starts from the stored settings and lets the callback touch only its own part, so a new
    // folder leaves the retention as it was and the other way round. Showing them again afterwards
    // updates what depends on them, such as the counts being disabled under keepAll.
    AutoBackup::Settings settings = backupSettings();
    change(settings);
    AutoBackup::WriteSettings(automaticBackupSettings, settings);
    showBackupSettings();
}

void TSystemSetFm::Btn_ChooseBackupFolderClick() {
    const QString chosen = Dialogs::chooseFolder(tr("选择备份文件夹"), backupFolder());
    if (chosen.isEmpty()) return;
    changeBackupSettings([&](AutoBackup::Settings& settings) { settings.folder = QDir::cleanPath(chosen); });
    // The list shows the backups of the current folder, so a new folder needs a new list; a change
    // of retention does not refill it.
    fillBackupList();
}

void TSystemSetFm::Btn_DefaultBackupFolderClick() {
    // The folder is stored empty, which leaves it to folderFor() to work out the place from the
    // database path.
    changeBackupSettings([](AutoBackup::Settings& settings) { settings.folder.clear(); });
    fillBackupList();
}

void TSystemSetFm::backupRetentionChanged() {
    // All four values are written together whichever control changed, and at once: Cancel does not
    // take them back.
    changeBackupSettings([this](AutoBackup::Settings& settings) {
        settings.retention.daily = ui->Spn_KeepDaily->value();
        settings.retention.weekly = ui->Spn_KeepWeekly->value();
        settings.retention.monthly = ui->Spn_KeepMonthly->value();
        settings.retention.keepAll = ui->Chk_KeepAll->isChecked();
    });
}

void TSystemSetFm::fillBackupList() {
    // Cleared before the check, so that without dataFm no old rows remain. The figures go too, as
    // they described a row that no longer exists.
    ui->Lst_Backups->clear();
    ui->Lbl_BackupFigures->clear();
    if (!dataFm) return;
    const QString folder = backupFolder();
    const QDateTime last = AutoBackup::LastBackup(folder, dataFm->DatabasePath());
    ui->Lbl_LastBackup->setText(
        last.isValid()
            ? tr("上次成功的自动备份：%1").arg(last.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
            : tr("还没有自动备份"));
    const QLocale locale;
    for (const AutoBackup::Entry& entry : AutoBackup::List(folder, DatabaseFiles::ManualBackup(dataFm->DatabasePath()))) {
        // A backup that cannot be read keeps its row but shows "-" in its three counts, so it is
        // not mistaken for an empty ledger with 0 records.
        const auto count = [&](qint64 n) { return entry.readable ? QString::number(n) : QStringLiteral("-"); };
        auto* item = new QTreeWidgetItem(ui->Lst_Backups, {
            entry.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            entry.manual ? tr("手动") : tr("自动"),
            locale.formattedDataSize(entry.size),
            count(entry.records.income), count(entry.records.payout), count(entry.records.bank),
            entry.verified ? tr("已校验") : tr("未校验")});
        // Lst_BackupsSelect() and Btn_RestoreBackupClick() read the path back from this same
        // column and role.
        item->setData(0, Qt::UserRole, entry.path);
    }
    for (int column = 0; column < ui->Lst_Backups->columnCount(); ++column) ui->Lst_Backups->resizeColumnToContents(column);
}

void TSystemSetFm::Lst_BackupsSelect() {
    const QTreeWidgetItem* item = ui->Lst_Backups->currentItem();
    if (!item) {
        ui->Lbl_BackupFigures->clear();
        return;
    }
    // Caught here so that an unreadable backup gives its reason in the label, and moving through
    // the list brings up no dialog for it. Exceptions of other types still go on to guarded().
    try {
        ui->Lbl_BackupFigures->setText(figuresOf(item->data(0, Qt::UserRole).toString()));
    } catch (const Exception& e) {
        ui->Lbl_BackupFigures->setText(tr("无法读取所选备份：%1").arg(e.message()));
    }
}

void TSystemSetFm::RzBitBtn5Click() {
    prepareForMaintenance();
    {
        MaintenanceBusy busy(this, tr("正在压缩数据库..."));
        waitForAutomaticBackup(busy);
        // CompactAccess() has no parameter for progress, so the callback reaches it through this
        // member. It points into busy; forget is declared after busy and therefore clears the
        // member before busy is destroyed, on an exception too.
        compactProgress_ = busy.progress();
        const auto forget = qScopeGuard([this] { compactProgress_ = nullptr; });
        DatabaseFiles::WithConnectionClosed(dataFm, [&] { CompactAccess(dataFm->DatabasePath(), QStringLiteral("4.0")); });
    }
    Dialogs::information(noticeCaption(), tr("数据库压缩成功!"));
}

// Every record of the eight tables goes, the lists included: asked first, done in one
// transaction.
void TSystemSetFm::RzBitBtn2Click() {
    if (Dialogs::question(noticeCaption(), clearQuestion(), Dialogs::Answer::No) !=
        Dialogs::Answer::Yes)
        return;
    prepareForMaintenance();
    // Lasts to the end of the method, as no message follows. Unlike backup, restore and
    // compaction, the clearing goes through dataFm itself and is not wrapped in
    // WithConnectionClosed().
    MaintenanceBusy busy(this, tr("正在清空数据..."));
    dataFm->DeleteTableTable();
}

// JetId names the engine version of the original file format; the engine here is one.
void TSystemSetFm::CompactAccess(const QString& dbName, const QString& JetId) {
    Q_UNUSED(JetId);
    // compactProgress_ is filled only while RzBitBtn5Click() is at work; a call at another time
    // passes on an empty callback.
    DatabaseFiles::CompactDatabase(dbName, compactProgress_);
}
