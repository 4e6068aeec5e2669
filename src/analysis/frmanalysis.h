#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

#include "data/analysis/periodsums.h"

class TConnection;
class TPrintReport;

namespace Ui {
class TAnalysisFm;
}

// 收支分析: payouts by item (or incomes by person) for a month, a quarter, a year or a run of
// months, each with its share, beside the period before and the same period a year earlier,
// with the difference and the change in percent; as a table, bars or a ring, and one name's
// trend month by month over the years. A double click on a sum opens its records.
class TAnalysisFm : public QDialog {
    Q_OBJECT
public:
    TAnalysisFm(TConnection* connection, QDate today, QWidget* parent = nullptr);
    ~TAnalysisFm() override;

    enum class PeriodKind { Month, Quarter, Year, Months };
    // The period the controls choose.
    Analysis::Period period() const;
    Analysis::Breakdown breakdown() const;
    // The table's rows: headings, one row per name, then 合计.
    const QList<QStringList>& rows() const { return rows_; }

    void fill();
    void showChart();
    void showTrend();
    void periodKindChanged();
    TPrintReport printedReport() const;
    void Btn_AnalysisCsvClick();
    void Grd_AnalysisActivated(int col, int row);

private:
    void createChoices();
    void connectHandlers();
    QString periodText(const Analysis::Period& period) const;

    std::unique_ptr<Ui::TAnalysisFm> ui;
    TConnection* connection_;
    QDate today_;
    Analysis::Comparison comparison_;
    QList<QStringList> rows_;
};
