#include "editors/frmIncome.h"

#include "ui_frmIncome.h"

TIncomeFm* IncomeFm = nullptr;

TIncomeFm::TIncomeFm(QWidget* parent) : THostedView(parent), ui(std::make_unique<Ui::TIncomeFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);
}

TIncomeFm::~TIncomeFm() = default;

void TIncomeFm::FirstRun() {
    setProgress(10);
    setProgress(100);
    Timer1->setEnabled(true);
}
