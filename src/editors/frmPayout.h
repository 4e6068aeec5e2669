#pragma once

#include <memory>

#include "common/hostedview.h"

namespace Ui {
class TPayoutFm;
}

class TPayoutFm : public THostedView {
    Q_OBJECT
public:
    explicit TPayoutFm(QWidget* parent = nullptr);
    ~TPayoutFm() override;

    void FirstRun() override;

private:
    std::unique_ptr<Ui::TPayoutFm> ui;
};

extern TPayoutFm* PayoutFm;
