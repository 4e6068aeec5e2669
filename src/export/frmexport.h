#pragma once

#include <QDialog>
#include <memory>

#include "export/ledgerexport.h"

class TConnection;

namespace Ui {
class TExportFm;
}

// 文件 → 导出…: the whole ledger as QIF, as one CSV per ledger, or as a HomeBank file, each
// choice saying what the file brings to the program that reads it.
class TExportFm : public QDialog {
    Q_OBJECT
public:
    explicit TExportFm(TConnection* connection, QWidget* parent = nullptr);
    ~TExportFm() override;

    ExportFormat chosenFormat() const;
    // Asks for the file name and writes; cancelling the file dialog writes nothing.
    void Btn_ExportClick();

private:
    void showDescription();

    std::unique_ptr<Ui::TExportFm> ui;
    TConnection* connection_;
};
