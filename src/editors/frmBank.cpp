#include "editors/frmBank.h"

#include "ui_frmBank.h"

TBankFm* BankFm = nullptr;

TBankFm::TBankFm(QWidget* parent) : THostedView(parent), ui(std::make_unique<Ui::TBankFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);
}

TBankFm::~TBankFm() = default;

void TBankFm::FirstRun() {
    setProgress(10);
    setProgress(100);
    Timer1->setEnabled(true);
}
