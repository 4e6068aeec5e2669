#pragma once

#include <QDialog>
#include <memory>

#include "data/bills/billimport.h"

namespace Ui {
class TImportRulesFm;
}

// The keyword rules that pick a bill row's item, edited as a table and saved together.
class TImportRulesFm : public QDialog {
    Q_OBJECT
public:
    explicit TImportRulesFm(BillImporter& importer, QWidget* parent = nullptr);
    ~TImportRulesFm() override;

    void Btn_AddRuleClick();
    void Btn_DeleteRuleClick();
    // Saves the rules and closes; a row that cannot be a rule is named and nothing saved.
    void Btn_OKClick();

private:
    void showRules();
    bool readRules(QList<ItemRule>& rules);

    std::unique_ptr<Ui::TImportRulesFm> ui;
    BillImporter& importer_;
};
