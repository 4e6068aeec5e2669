#pragma once

#include <memory>

#include "app/hostedview.h"

namespace Ui {
class TIncomeFm;
}

class TIncomeFm : public THostedView {
    Q_OBJECT
public:
    explicit TIncomeFm(QWidget* parent = nullptr);
    ~TIncomeFm() override;

    void FirstRun() override;

private:
    std::unique_ptr<Ui::TIncomeFm> ui;
};

extern TIncomeFm* IncomeFm;
