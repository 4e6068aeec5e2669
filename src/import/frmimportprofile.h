#pragma once

#include <QDialog>
#include <memory>

#include "data/bills/billimport.h"

namespace Ui {
class TImportProfileFm;
}

// A named column mapping for a statement of no known layout: which header names the date,
// the amount (one signed column, or income and payout), the counterpart, the note.
class TImportProfileFm : public QDialog {
    Q_OBJECT
public:
    explicit TImportProfileFm(BillImporter& importer, QWidget* parent = nullptr);
    ~TImportProfileFm() override;

    // Saves the profile and closes; an incomplete one is explained and nothing saved.
    void Btn_OKClick();
    QString savedName() const { return savedName_; }

private:
    std::unique_ptr<Ui::TImportProfileFm> ui;
    BillImporter& importer_;
    QString savedName_;
};
