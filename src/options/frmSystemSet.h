#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TSystemSetFm;
}

// The modal options window: the five lists and the database maintenance page.
class TSystemSetFm : public QDialog {
    Q_OBJECT
public:
    explicit TSystemSetFm(QWidget* parent = nullptr);
    ~TSystemSetFm() override;

private:
    std::unique_ptr<Ui::TSystemSetFm> ui;
};

extern TSystemSetFm* SystemSetFm;
