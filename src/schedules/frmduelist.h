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
    int currentRow() const;
    // The amount typed into a row that asks for it; none where the cell holds no number.
    std::optional<double> typedAmount(int row) const;
    // Confirms one row; false when another window or copy had settled it already. A payout
    // posted is added to written, for the budgets' notice.
    bool confirmRow(int row, BudgetNotice::Written& written);
    // After an action: a date settled elsewhere is told, and the list is read again.
    void settledElsewhere();
    void fitHeight();

    std::unique_ptr<Ui::TDueListPanel> ui;
    QList<Schedules::Due> due_;
    QDate today_;
};
