#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "data/bills/billimport.h"
#include "data/bills/missingnames.h"

class ChoiceDelegate;
class ImportPreviewModel;
class TConnection;

namespace Ui {
class TImportFm;
}

// 工具 → 导入账单…: reads a bill, shows every row with its decision and item for the user
// to change, stores what is ticked in one transaction, and lists the imports, each of
// which can be undone as a whole.
class TImportFm : public QDialog {
    Q_OBJECT
public:
    explicit TImportFm(TConnection* connection, QWidget* parent = nullptr);
    ~TImportFm() override;

    // Reads the file and shows its preview; a refused file is explained and nothing shown.
    void openFile(const QString& path);
    // Whether an import or an undo changed the ledgers since the window opened.
    bool ledgersChanged() const { return ledgersChanged_; }

    void Btn_BrowseClick();
    void Btn_ImportClick();
    void Btn_UndoClick();
    void Btn_RulesClick();
    void Btn_NewProfileClick();

    const ImportPlan& plan() const { return plan_; }
    ImportPreviewModel* previewModel() const { return model_; }

private:
    void fillChoices();
    void fillLists();
    void connectHandlers();
    BillReadResult readWithPassword(const QString& path);
    enum class KeepEdits { No, Yes };
    void planRows(KeepEdits keep);
    void fitPreviewColumns();
    void showTotals();
    void showMissingNames();
    static QString creationQuestion(const MissingNames& missing);
    static QString firstNamesThenCount(const MissingNames& missing, qsizetype named);
    void showImports();
    void clearPreview(const QString& formatText);

    std::unique_ptr<Ui::TImportFm> ui;
    BillImporter importer_;
    ImportPreviewModel* model_ = nullptr;
    ChoiceDelegate* delegate_ = nullptr;
    QString file_;
    BillReadResult read_;
    std::optional<ItemChooser> chooser_;
    ImportPlan plan_;
    bool ledgersChanged_ = false;
};
