#pragma once

#include <QDate>
#include <QGroupBox>
#include <memory>

#include "data/budget/budgets.h"

class TConnection;

namespace Ui {
class TBudgetPanel;
}

// The home page's budget lines: for a month of the year shown (this month by default), each
// budgeted item's budget, what was spent, what remains, the month's forecast at today's pace
// and a bar, amber where the pace goes over and red where the budget is passed; the month's
// total last. 全年 shows each month's budget against what was spent, with 共计. Hidden while
// the year has no budget.
class TBudgetPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TBudgetPanel(QWidget* parent = nullptr);
    ~TBudgetPanel() override;

    // Reads the budgets and sums of the year anew and shows the chosen month of it.
    void showYear(TConnection* connection, int year, QDate today);
    // 0 for the whole year, else 1 to 12.
    int shownMonth() const;
    void Cmb_BudgetMonthChange();
    void Btn_BudgetReportClick();
    // A line opens the payouts it adds up, where a filter names them: an item's in the month,
    // the month's with a budget of its own; the whole year's line, a month of it.
    void Grd_BudgetActivated(int row);

    // What a state is shown in: its text colour and its bar's.
    static QColor stateColour(Budgets::State state);

private:
    void fillMonth(const Budgets::MonthStatus& status);
    void fillYear();
    void fitHeight();

    std::unique_ptr<Ui::TBudgetPanel> ui;
    TConnection* connection_ = nullptr;
    int year_ = 0;
    QDate today_;
    QList<Budgets::MonthStatus> months_;
};
