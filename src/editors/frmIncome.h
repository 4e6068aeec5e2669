#pragma once

#include <memory>

#include "editors/editorcore.h"

namespace Ui {
class TIncomeFm;
}

// The income editor: one income record at a time on the left, the list of incomes, all of
// them or one month's, on the right.
class TIncomeFm : public TLedgerEditor {
    Q_OBJECT
public:
    explicit TIncomeFm(QWidget* parent = nullptr);
    ~TIncomeFm() override;

protected:
    void bindData() override;
    void FirstRunSteps() override;

private:
    std::unique_ptr<Ui::TIncomeFm> ui;
};

extern TIncomeFm* IncomeFm;
