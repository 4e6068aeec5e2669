#pragma once

#include <QWidget>
#include <memory>

class TConnection;

namespace Ui {
class TBudgetPage;
}

// The options window's page of budgets (收支 → 预算): for the month chosen, every payout item
// (and the month's total first) with its budget, the month it holds from, and what it spent the
// month before and in that month a year ago. A chosen row's budget is set or ended from the
// month on; 与上月相同 takes the month's changes back, 按去年同月实际 sets each item to what it
// spent a year before. The list is read afresh whenever the page shows.
class TBudgetPage : public QWidget {
    Q_OBJECT
public:
    explicit TBudgetPage(QWidget* parent = nullptr);
    ~TBudgetPage() override;

    void fillList();
    void Btn_SetBudgetClick();
    void Btn_EndBudgetClick();
    void Btn_SameAsLastMonthClick();
    void Btn_FromLastYearClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TConnection* connection() const;
    QDate month() const;
    // The item of the chosen row; an empty text for the month's total, none without a row.
    std::optional<QString> chosenItem() const;
    QStringList listedItems() const;
    void choose(const QString& item);

    std::unique_ptr<Ui::TBudgetPage> ui;
};
