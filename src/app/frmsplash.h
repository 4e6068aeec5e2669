#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TSplashFm;
}

// Shown while the program starts: its bar runs from 0 to 100 in about a second.
class TSplashFm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashFm(QWidget* parent = nullptr);
    ~TSplashFm() override;

    // Shows the window and runs the bar; no events are processed meanwhile.
    void FormCreate();
    int percent() const;

private:
    std::unique_ptr<Ui::TSplashFm> ui;
};
