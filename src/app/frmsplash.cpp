/*
 * Builds a frameless splash window centred on the primary screen and fills its progress bar in a
 * loop that returns only when the bar is full.
 */
#include "app/frmsplash.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "ui_frmsplash.h"

TSplashFm::TSplashFm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TSplashFm>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(350, 255);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TSplashFm::~TSplashFm() = default;

int TSplashFm::percent() const { return ui->RzProgressBar1->Percent(); }

void TSplashFm::FormCreate() {
    show();
    repaint();
    QGuiApplication::sync();
    for (int v = 0; v <= 100; ++v) {
        // There are 101 steps of 10 ms, so the call lasts at least 1.01 seconds.
        QThread::msleep(10);
        ui->RzProgressBar1->setPercent(v);
        QGuiApplication::sync();
    }
}
