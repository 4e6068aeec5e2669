#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TSplashFm;
}

// Shown while the program starts: its bar runs from 0 to 100 in about a second.
class TSplashFm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashFm(QWidget* parent = nullptr);
    ~TSplashFm() override;

    // Shows the window and runs the bar over its second, doing the steps of start-up's work
    // meanwhile, one after another. The bar follows the clock, so after a step that took long
    // it stands at once where the time has come to. Returns when both the second and the work
    // are over. No events are processed meanwhile.
    void FormCreate(const std::vector<std::function<void()>>& steps = {});
    int percent() const;

    // How long the bar takes from 0 to 100.
    static constexpr int kRunMs = 1000;

private:
    void showTime(qint64 elapsedMs);

    std::unique_ptr<Ui::TSplashFm> ui;
};
