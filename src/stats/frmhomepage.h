#pragma once

#include <QDate>
#include <memory>
#include <optional>

#include "common/hostedview.h"
#include "stats/dashboardpasses.h"
#include "data/ledger/ledgerstats.h"

class TBudgetPanel;
class TDueListPanel;
class TPrintReport;

namespace Ui {
class THomepageFm;
}

// The home view: for the year in SpEdit_Year, incomes per member and month, payouts per
// item and month, the bank balances and a summary of the year and of all time, plus a
// ticker with today's date.
class THomepageFm : public THostedView {
    Q_OBJECT
public:
    explicit THomepageFm(QWidget* parent = nullptr);
    ~THomepageFm() override;

    void FirstRun() override;
    // Reads the due list and the figures again, for the year shown.
    void readAgain();
    void SpEdit_YearChange();

    void Income_stat();
    void Payout_stat();
    void bank_stat();
    void sum_stat();

    // The charts beside the tables, drawn from the tables' own cells.
    void showCharts(bool on);
    void updateCharts();
    // The four tables and the charts as one printed report for the year shown.
    TPrintReport dashboardReport();
    void Act_PrintPreviewClick();
    void Act_SavePdfClick();

    // Where FirstRun takes today's date from; tests point it at a fixed day.
    static QDate (*Today)();

    // The recurring entries waiting to be confirmed, above the figures.
    TDueListPanel* dueList() const { return dueList_; }
    // The budget lines of a month of the year shown, above the figures.
    TBudgetPanel* budgets() const { return budgets_; }

private:
    void createPrintMenu();
    // A double click or Enter on a figure opens its records in the find view.
    void attachDrillDown();
    void computeAll();
    // Widens the left panel, at the month tables' cost, to what its two tables need to show
    // every number whole.
    void fitLeftPanel();
    // What the passes of computeAll are asked for: the year and the lists of the tables that
    // hold records.
    DashboardPasses::Request dashboardRequest(const QString& yearText) const;
    // A table's figures: from the passes of computeAll while it fills the tables, else from a
    // pass of its own.
    LedgerStats::LedgerScan scan(LedgerStats::Ledger ledger, const QStringList& names,
                                 const QString& yearText);
    LedgerStats::LedgerTotals totals(LedgerStats::Ledger ledger, const QString& yearText);
    std::vector<LedgerStats::AccountSums> accountSums(const QStringList& accounts);

    // While computeAll fills the four tables: the figures its passes, run at the same time,
    // have read, so each ledger table is read once.
    struct Computed {
        DashboardPasses::Request request;
        DashboardPasses::Figures figures;
    };
    std::optional<Computed> computed_;
    // What the last computation read that serves every year, for the next year change.
    DashboardPasses::KeptFigures kept_;
    // The charts no longer show the tables; redrawn when they come into view.
    bool chartsStale_ = true;

    std::unique_ptr<Ui::THomepageFm> ui;
    TDueListPanel* dueList_;
    TBudgetPanel* budgets_;
};

extern THomepageFm* HomepageFm;
