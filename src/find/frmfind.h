#pragma once

#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/hostedview.h"
#include "data/find/search.h"

namespace Ui {
class TFindFm;
}

// The find view: one box that finds any part of the notes, persons, items and card numbers
// of the three ledgers as the user types, with filters beside it; the newest records first,
// with the count and exact sums of every match per ledger. Enter or a double click opens the
// record in its editor.
class TFindFm : public THostedView {
    Q_OBJECT
public:
    explicit TFindFm(QWidget* parent = nullptr);
    ~TFindFm() override;

    void FirstRun() override;

    // Reads the criteria from the controls and fills the list at once; the count and sums
    // follow from a reader of their own, so typing never waits for them.
    void Search();
    // Whether the count and sums of the last search are still being computed.
    bool countingTotals() const { return totalsRun_ != nullptr; }
    // The quick choices of CmbBx_Period fill the date range.
    void CmbBx_PeriodChange();
    // CmbBx_Period names the date range the two date boxes give: 任意 without one, the quick
    // choice that is that range, or else the range itself (2024年03月, 2024年, 2024-03-05,
    // 2024-03-01 至 2024-03-09), as the last choice, which keeps the range.
    void showPeriod();
    // Opens the record of a row of the list (1 = the newest) in its editor.
    void OpenResult(int row);
    // Every matching record, not only those listed, written to a CSV file.
    void Btn_ExportClick();

    // The criteria as the controls give them; an amount or date the user has not finished
    // typing counts as no limit until it reads.
    TFindCriteria criteria() const;
    // Sets the controls to the criteria, so they show what is looked for, and searches.
    void showCriteria(const TFindCriteria& criteria);
    const QList<TFindHit>& results() const { return results_; }

    // How many records the list shows at most; the totals count them all.
    static constexpr int kListed = 200;
    // Opens a record in its editor; the main window sets it. Returns false when the editor
    // cannot show it (a record being entered there, or the record gone).
    static std::function<bool(TLedgerKind, qint64)> OpenRecord;
    // Where the quick date choices take today from; tests point it at a fixed day.
    static QDate (*Today)();

private:
    // The range of a quick choice of CmbBx_Period (本月 …); none for 任意 and the range shown.
    std::pair<QDate, QDate> periodRange(int choice) const;
    void createResultGrid();
    void fillChoices();
    void showResults();
    void showTotals(const TFindTotals& totals);
    void startTotals(const TFindCriteria& criteria);
    void stopTotals();
    TFinder finder() const;

    // The count and sums being computed on a thread of their own; a newer search stops it.
    struct TotalsRun;
    std::shared_ptr<TotalsRun> totalsRun_;
    QList<std::shared_ptr<TotalsRun>> stoppedRuns_;

    std::unique_ptr<Ui::TFindFm> ui;
    QList<TFindHit> results_;
    // Waits for a pause in typing before searching again.
    QTimer typingPause_;
};

extern TFindFm* FindFm;

// The ledger's name in the view: 收入, 支出, 银行.
QString LedgerCaption(TLedgerKind ledger);
