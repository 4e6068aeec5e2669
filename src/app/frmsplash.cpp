#include "app/frmsplash.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>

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

void TSplashFm::showTime(qint64 elapsedMs) {
    const int shown = int(std::min<qint64>(100, elapsedMs * 100 / kRunMs));
    if (shown == percent()) return;
    ui->RzProgressBar1->setPercent(shown);
    QGuiApplication::sync();
}

void TSplashFm::FormCreate(const std::vector<std::function<void()>>& steps) {
    // The second counts from the moment the splash is asked for, its own showing included.
    QElapsedTimer clock;
    clock.start();
    show();
    repaint();
    QGuiApplication::sync();
    for (const std::function<void()>& step : steps) {
        step();
        showTime(clock.elapsed());
    }
    // The rest of the second, in steps of 10 ms as the bar always ran.
    while (clock.elapsed() < kRunMs) {
        QThread::msleep(std::clamp<qint64>(kRunMs - clock.elapsed(), 1, 10));
        showTime(clock.elapsed());
    }
    ui->RzProgressBar1->setPercent(100);
    QGuiApplication::sync();
}
