#pragma once

#include <QDialog>
#include <memory>

#include "data/bills/billimport.h"

namespace Ui {
class TImportRulesFm;
}

// The keyword rules that pick a bill row's item, edited as a table and saved together, and the
// items remembered for other programs' categories, each of which can be forgotten.
class TImportRulesFm : public QDialog {
    Q_OBJECT
public:
    explicit TImportRulesFm(BillImporter& importer, QWidget* parent = nullptr);
    ~TImportRulesFm() override;

    void Btn_AddRuleClick();
    void Btn_DeleteRuleClick();
    // Takes the chosen category's remembered item off the list; forgotten when the rules are saved.
    void Btn_ForgetCategoryClick();
    // Saves the rules and closes; a row that cannot be a rule is named and nothing saved.
    void Btn_OKClick();

private:
    void showRules();
    void showCategoryChoices();
    bool readRules(QList<ItemRule>& rules);

    std::unique_ptr<Ui::TImportRulesFm> ui;
    BillImporter& importer_;
    QList<CategoryChoice> categoryChoices_;  // as the grid lists them
    QList<CategoryChoice> forgotten_;
};
