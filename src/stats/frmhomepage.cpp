#include "stats/frmhomepage.h"

#include "ui_frmhomepage.h"

THomepageFm* HomepageFm = nullptr;

THomepageFm::THomepageFm(QWidget* parent) : THostedView(parent), ui(std::make_unique<Ui::THomepageFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);
}

THomepageFm::~THomepageFm() = default;

void THomepageFm::FirstRun() {
    setProgress(10);
    setProgress(100);
    Timer1->setEnabled(true);
}
