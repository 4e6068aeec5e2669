#pragma once

#include <memory>

#include "common/hostedview.h"

namespace Ui {
class TBankFm;
}

class TBankFm : public THostedView {
    Q_OBJECT
public:
    explicit TBankFm(QWidget* parent = nullptr);
    ~TBankFm() override;

    void FirstRun() override;

private:
    std::unique_ptr<Ui::TBankFm> ui;
};

extern TBankFm* BankFm;
