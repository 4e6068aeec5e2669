#pragma once

#include <QMainWindow>
#include <memory>

class QFrame;
class TKeyStatus;
class TProgressStatus;
class TStatusPane;

namespace Ui {
class TMainFm;
}

// The main window: menu, toolbar, link strip, the work area that hosts one view at a time,
// and the status bar.
class TMainFm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFm(QWidget* parent = nullptr);
    ~TMainFm() override;

    QFrame* PanWorkArea = nullptr;
    TStatusPane* RzStatusPane1 = nullptr;
    TStatusPane* RzStatusPane2 = nullptr;
    TProgressStatus* RzProgressStatus1 = nullptr;
    TKeyStatus* RzKeyStatus1 = nullptr;
    TKeyStatus* RzKeyStatus3 = nullptr;
    TKeyStatus* RzKeyStatus2 = nullptr;

    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createStatusBar();

    std::unique_ptr<Ui::TMainFm> ui;
    bool shownOnce_ = false;
};

// The application's main window.
extern TMainFm* MainFm;
