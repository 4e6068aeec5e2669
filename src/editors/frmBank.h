#pragma once

#include <memory>

#include "editors/editorcore.h"

namespace Ui {
class TBankFm;
}

// The bank ledger editor: one movement of money into or out of a bank account at a time
// on the left, the list of movements, all of them or one account's, on the right. A
// movement names its account by the account text: bank name, "-", account number.
class TBankFm : public TLedgerEditor {
    Q_OBJECT
public:
    explicit TBankFm(QWidget* parent = nullptr);
    ~TBankFm() override;

    void Radio_Btn_bankClick();
    void CmbBx_BanklstChange();

protected:
    void bindData() override;
    void FirstRunSteps() override;

private:
    void buildListColumns();
    // The movements whose card text is exactly the account combo's text, by date.
    void runAccountQuery();
    void fitAccountBox();

    std::unique_ptr<Ui::TBankFm> ui;
};

extern TBankFm* BankFm;
