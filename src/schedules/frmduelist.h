#pragma once

#include <QDate>
#include <QGroupBox>
#include <memory>

#include "common/budgetnotice.h"
#include "data/schedules/schedules.h"

namespace Ui {
class TDueListPanel;
}

// The home page's list "待确认的定期收支": every date of a recurring entry that is due up
// to today and not yet settled. Nothing is posted until the user confirms a row (or all);
// a row may also be skipped or postponed to a date. The amount of a schedule that asks for
// it is typed into its row. With nothing due the panel hides.
class TDueListPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TDueListPanel(QWidget* parent = nullptr);
    ~TDueListPanel() override;

    // Reads the due dates afresh as of today.
    void fill(QDate today);
    int rowCount() const;

    void Btn_ConfirmClick();
    void Btn_ConfirmAllClick();
    void Btn_SkipClick();
    void Btn_PostponeClick();

signals:
    // Records were posted: the figures that count them are out of date.
    void posted();

private:
    // The row the user chose (selected); -1 while none is.
    int currentRow() const;
    // 确认, 跳过 and 推迟 act on a chosen row only.
    void updateButtons();
    // After an action on a row: the list is read again with no row chosen; an outcome other
    // than Done is told once the list shows what is due now, and a posted record is signalled.
    void actedOn(Schedules::Outcome outcome, bool posts);
    // The amount typed into a row that asks for it; none where the cell holds no number.
    std::optional<double> typedAmount(int row) const;
    // Confirms one row; other than Done when it was settled elsewhere or its schedule is
    // no longer stored as listed. A payout posted is added to written, for the budgets' notice.
    Schedules::Outcome confirmRow(int row, BudgetNotice::Written& written);
    void fitHeight();

    std::unique_ptr<Ui::TDueListPanel> ui;
    QList<Schedules::Due> due_;
    QDate today_;
};
