#pragma once

#include <memory>

#include "app/hostedview.h"

namespace Ui {
class THomepageFm;
}

class THomepageFm : public THostedView {
    Q_OBJECT
public:
    explicit THomepageFm(QWidget* parent = nullptr);
    ~THomepageFm() override;

    void FirstRun() override;

private:
    std::unique_ptr<Ui::THomepageFm> ui;
};

extern THomepageFm* HomepageFm;
