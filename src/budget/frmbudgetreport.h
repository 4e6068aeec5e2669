#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <memory>

#include "data/budget/budgets.h"

class TConnection;
class TPrintReport;

namespace Ui {
class TBudgetReportFm;
}

// The budget report (预算报告): for a year, each budgeted item and the month's total (合计)
// by month, as budget, actual and difference (budget - actual), with 共计 over the months
// with a budget. Printed, saved as PDF or CSV, and drawn as bars of budget and actual per month.
class TBudgetReportFm : public QDialog {
    Q_OBJECT
public:
    TBudgetReportFm(TConnection* connection, int year, QDate today, QWidget* parent = nullptr);
    ~TBudgetReportFm() override;

    // The report's rows: the headings, then three rows per item and the 合计's, each row's
    // two labels (item, kind) first.
    static QList<QStringList> reportRows(const QList<Budgets::MonthStatus>& months, int year);

    void Spn_ReportYearChange();
    TPrintReport printedReport() const;
    void Btn_ExportCsvClick();
    // A month's cell of an item opens the item's payouts of that month; of 合计, the month's
    // payouts where the month has a budget of its own.
    void Grd_BudgetReportActivated(int col, int row);

private:
    void fill();

    std::unique_ptr<Ui::TBudgetReportFm> ui;
    TConnection* connection_;
    QDate today_;
    QList<QStringList> rows_;
    QList<Budgets::MonthStatus> months_;
};
