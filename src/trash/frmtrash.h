#pragma once

#include <QDialog>
#include <memory>

#include "data/trash/trash.h"

class TConnection;

namespace Ui {
class TTrashFm;
}

// 编辑 → 回收站: the deleted records of every ledger, the latest deletion first. 还原 puts the
// chosen ones back into their ledgers with their Ids and values; 清空回收站 destroys them
// all for good, after asking.
class TTrashFm : public QDialog {
    Q_OBJECT
public:
    explicit TTrashFm(TConnection* connection, QWidget* parent = nullptr);
    ~TTrashFm() override;

    // Whether a restore put records back into the ledgers since the window opened.
    bool ledgersChanged() const { return ledgersChanged_; }

    void Btn_RestoreClick();
    void Btn_EmptyTrashClick();

    // What the user is told of a restore: how many came back, and each record refused with
    // its reason. Empty when nothing was asked for.
    static QString outcomeText(const TRestoreOutcome& outcome);

private:
    void showEntries();
    void showSummary(const QString& lastAction = {});

    std::unique_ptr<Ui::TTrashFm> ui;
    TConnection* connection_;
    bool ledgersChanged_ = false;
};
