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
// trend month by month over the years. A double click on a sum, or a click on a bar or slice,
// opens its records.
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
    // A click on a bar or slice opens its records, as a sum of the table does.
    void Chart_AnalysisBarClicked(int series, int category);
    void Chart_TrendBarClicked(int series, int category);

private:
    void createChoices();
    void connectHandlers();
    QString periodText(const Analysis::Period& period) const;
    // The records of the name of comparison_'s row index in the period; none for no name.
    void showNameRecords(int index, const Analysis::Period& chosen);
    // The records of a name (empty: of every name) from one day to another.
    void showRecords(const QString& name, QDate from, QDate to) const;

    std::unique_ptr<Ui::TAnalysisFm> ui;
    TConnection* connection_;
    QDate today_;
    Analysis::Comparison comparison_;
    QList<QStringList> rows_;
};
