#include "app/frmmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>

#include "kit/guard.h"
#include "kit/statusbar.h"
#include "ui_frmmain.h"

TMainFm* MainFm = nullptr;

TMainFm::TMainFm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMainFm>()) {
    ui->setupUi(this);
    PanWorkArea = ui->PanWorkArea;
    createStatusBar();
}

TMainFm::~TMainFm() = default;

void TMainFm::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("St_bar"));
    bar->setSizeGripEnabled(false);
    RzStatusPane1 = new TStatusPane(bar);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFixedWidth(161);
    RzStatusPane1->setCaption(QStringLiteral("就绪"));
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
    for (TKeyStatus* key : {RzKeyStatus1, RzKeyStatus3, RzKeyStatus2}) {
        key->setFixedWidth(45);
        key->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(key);
    }
}

void TMainFm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // An error here is reported and the window is shown all the same.
    guardedCall([this] { FormShow(); });
}

void TMainFm::FormShow() {}

void TMainFm::closeEvent(QCloseEvent* event) {
    guardedCall([this] { FormClose(); });
    event->accept();
}

void TMainFm::FormClose() {
    // Hand back the hosted view before the program ends.
    const QList<QWidget*> children = PanWorkArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->objectName() != QLatin1String("panChild")) continue;
        const auto buttons = child->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        for (QAbstractButton* button : buttons)
            if (button->objectName() == QLatin1String("cmdClose")) button->click();
    }
    qApp->quit();
}
