#pragma once

#include <memory>
#include <optional>

#include "data/find/search.h"
#include "editors/editorcore.h"

namespace Ui {
class TPayoutFm;
}

// The payout editor: on the left one payout at a time, or one day's payouts of one person
// in a batch; on the right the month's payouts per day and item above the list of payouts,
// all of them or one month's.
class TPayoutFm : public TLedgerEditor {
    Q_OBJECT
public:
    explicit TPayoutFm(QWidget* parent = nullptr);
    ~TPayoutFm() override;

    // Fills the per-day table for the year and month chosen above it.
    void Payout_stat();
    void Btn_DisplayClick();
    // The per-day table as last computed, in the print preview.
    void Btn_PrintDaysClick();

    // The batch of the second tab: one day's payouts of one person, one row per item.
    void Btn_AddMuchClick();
    void Btn_SaveMuchClick();
    // Drops the batch on purpose, asking first when rows hold amounts.
    void Btn_CancelMuchClick();

    // A batch being typed is kept, as a single record being typed is, and shown again by the
    // next view of the editor.
    void cmdCloseClick() override;

    // The per-day table's file: 每日支出-<year>-<month> of its last computation.
    QString exportName(const QWidget* grid) const override;

protected:
    void bindData() override;
    void FirstRunSteps() override;
    void recordSaved() override;
    // The per-day table shows the month of the record opened from elsewhere, not this one.
    void recordShown() override;

private:
    void setUpPictures();
    void setUpKeyboard();
    void setUpLists();
    void setUpBatch();
    // Writes the per-day table's cells from the month's sums, advancing the progress pane
    // once per item.
    void writeDailyTable(const QStringList& items, int days);
    // The payouts a cell of the per-day table adds up: an item's day, or its month (共计).
    std::optional<TFindCriteria> dailyCellRecords(int col, int row) const;

    // The year and month the per-day table was last computed for, as its report names them.
    QString dailyPeriod_;
    // The same as <year>-<month>, for the name of its CSV file.
    QString dailyMonth_;

    void setBatchOpen(bool open);
    void writeBatchHeadings();
    void clearBatch();
    bool batchHasAmounts() const;
    // Notes the batch as it stands for the next view of the editor; an idle batch leaves
    // nothing to take up.
    void keepBatch();
    void takeUpKeptBatch();
    // Each row's amount; raises naming the row whose amount is no number.
    QList<double> batchAmounts() const;
    // The records of the rows with an amount, every value checked; raises naming the row or
    // the input that the database would refuse.
    QList<QVariantHash> batchRecords(const QList<double>& amounts) const;

    std::unique_ptr<Ui::TPayoutFm> ui;
};

extern TPayoutFm* PayoutFm;
