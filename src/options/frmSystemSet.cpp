#include "options/frmSystemSet.h"

#include "ui_frmSystemSet.h"

TSystemSetFm* SystemSetFm = nullptr;

TSystemSetFm::TSystemSetFm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TSystemSetFm>()) {
    ui->setupUi(this);
}

TSystemSetFm::~TSystemSetFm() = default;
