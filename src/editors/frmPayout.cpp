#include "editors/frmPayout.h"

#include "ui_frmPayout.h"

TPayoutFm* PayoutFm = nullptr;

TPayoutFm::TPayoutFm(QWidget* parent) : THostedView(parent), ui(std::make_unique<Ui::TPayoutFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);
}

TPayoutFm::~TPayoutFm() = default;

void TPayoutFm::FirstRun() {
    setProgress(10);
    setProgress(100);
    Timer1->setEnabled(true);
}
