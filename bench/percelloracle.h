/*
 * Fills grids with reference figures by running a separate query for each sum and writing the
 * results as text. Names come from the list tables of the shared dataFm, one column or row per
 * name, and the grand totals are then built from the cells already written. Every function works
 * on dataFm's own datasets: it replaces the SQL of the queries it uses and moves the cursor of the
 * list it walks, putting it back afterwards. dataFm must therefore be ready before a call, and
 * what its queries held earlier is gone after it.
 */
#pragma once

// The dashboard's four tables and the payout editor's per-day table computed the slow,
// literal way: one query per cell, each summed exactly by SumQueryField on the data module's
// query datasets, the list tables walked record by record. The tests compare the one-pass tables
// with these cell by cell; the benchmarks time them side by side.
#include <QString>
#include <QStringList>

#include "common/common.h"
#include "data/ledger/exactsum.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "kit/stringgrid.h"

namespace PerCellOracle {

// Income (byMember) or payout matrix for yearText into grid.
inline void monthMatrix(TStringGrid* grid, const QString& yearText, bool income) {
    TTable* ledger = income ? dataFm->Tbl_Income : dataFm->Tbl_Payout;
    TTable* list = income ? dataFm->Tbl_family_option : dataFm->Tbl_Payout_option;
    TQuery* query = income ? dataFm->Qry_income_stat_renyuan : dataFm->Qry_Payout_stat2;
    // An empty ledger ends here, before ResetGrid, with a two by two grid in which only the notice
    // is written.
    if (ledger->RecordCount() == 0) {
        grid->setRowCount(2);
        grid->setColCount(2);
        grid->setCells(0, 0, QStringLiteral("无统计数据"));
        return;
    }
    ResetGrid(grid);
    if (!income) {
        grid->setRowCount(14);
        grid->setColCount(2);
    }
    grid->setCells(0, 0, QStringLiteral("统计日期"));
    if (!income) grid->setCells(0, 13, QStringLiteral("共计"));
    // With no names to walk, only the headings remain; the payout grid already has its 14 rows and
    // total label by now, the income grid only the date heading.
    if (list->RecordCount() == 0) return;

    grid->setColCount(2);
    // The list is a shared dataset, so its position is noted here and restored after the walk.
    const int keep = list->RecNo();
    list->First();
    int c = 0;
    while (!list->Eof()) {
        const QString name = list->FieldByName(income ? "xm" : "xiangmu")->AsString();
        ++c;
        grid->setRowCount(14);
        // Room for the date column, the c names so far and a total column: three names give five
        // columns, names in 1 to 3 and the total in 4. The 14 rows are the heading, twelve months
        // and the total.
        grid->setColCount(c + 2);
        grid->setCells(c, 0, name);
        for (int r = 1; r <= 12; ++r) {
            const QString month = yearText + "-" + TwoDigits(r);
            query->Close();
            query->SQL_Clear();
            query->SQL_Add(income ? "select * from income where renyuan = :name and riqi like :pattern"
                                  : "select * from payout where xiangmu = :name and riqi like :pattern");
            query->setParameter("name", name);
            // Dates are matched as text, so the month needs its leading zero: year 2024 and r = 3
            // give %2024-03%, which finds 2024-03-15.
            query->setParameter("pattern", "%" + month + "%");
            query->Open();
            grid->setCells(0, r, yearText + "年" + TwoDigits(r) + "月");
            grid->setCells(c, r, SumQueryField(query, "jine"));
            if (!income) query->Close();
        }
        list->Next();
    }
    list->setRecNo(keep);
    grid->setCells(c + 1, 0, QStringLiteral("共计"));
    grid->setCells(0, 13, QStringLiteral("共计"));
    // Runs last, once all month cells and both total labels are in place.
    FillGridTotals(grid);
}

inline void incomeStat(TStringGrid* grid, const QString& yearText) { monthMatrix(grid, yearText, true); }
inline void payoutStat(TStringGrid* grid, const QString& yearText) { monthMatrix(grid, yearText, false); }

// Sums jine over the rows the SQL selects, passing through the text SumQueryField returns. The
// query is left open; the next call closes it before changing its SQL.
inline double querySum(TQuery* query, const QString& sql, const QVariantMap& parameters) {
    query->Close();
    query->SQL_Clear();
    query->SQL_Add(sql);
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        query->setParameter(it.key(), it.value());
    query->Open();
    return StrToFloat(SumQueryField(query, "jine"));
}

inline void bankStat(TStringGrid* grid) {
    if (dataFm->Tbl_Bank->RecordCount() == 0) {
        grid->setRowCount(1);
        grid->setColCount(1);
        grid->setCells(0, 0, QStringLiteral("无统计数据"));
        return;
    }
    ResetGrid(grid);
    grid->setColCount(2);
    grid->setRowCount(2);
    grid->setColWidths(0, 100);
    grid->setColWidths(1, 60);
    grid->setCells(0, 0, QStringLiteral("银行帐户名称"));
    grid->setCells(1, 0, QStringLiteral("帐户余额"));
    TTable* accounts = dataFm->Tbl_Bank_Option;
    const int keep = accounts->RecNo();
    accounts->First();
    int k = 0;
    while (!accounts->Eof()) {
        ++k;
        // This text is both the row label and the key looked up in bank.kahao, so it must be
        // joined exactly as the movements store it.
        const QString text =
            accounts->FieldByName("yhmc")->AsString() + "-" + accounts->FieldByName("zh")->AsString();
        grid->setRowCount(k + 2);
        grid->setCells(0, k, text);
        const QVariantMap parameters{{"kahao", text}, {"kind", QStringLiteral("存入")}};
        const double deposits = querySum(dataFm->Qry_Bank_Stat1,
                                         "select * from bank where kahao = :kahao and xiangmu = :kind", parameters);
        const double others = querySum(dataFm->Qry_Bank_Stat2,
                                       "select * from bank where kahao = :kahao and xiangmu <> :kind", parameters);
        // Every kind other than 存入 counts against the balance: 500 paid in, 120 taken out and 80
        // of loan deductions give 500 - 200 = 300. A movement whose kind is NULL meets neither
        // condition and is left out.
        grid->setCells(1, k, FloatToStr(ExactDifference(deposits, others)));
        accounts->Next();
    }
    if (keep > 0) accounts->setRecNo(keep);
    grid->setCells(0, k + 1, QStringLiteral("共计"));
    TExactSum total;
    // Adds up the balances as shown, read back from rows 1 to k; without accounts the loop adds
    // nothing and the total sits in row 1.
    for (int r = 1; r <= k; ++r) total.add(StrToFloat(grid->Cells(1, r)));
    grid->setCells(1, k + 1, FloatToStr(total.value()));
}

inline void sumStat(TStringGrid* grid, const QString& yearText) {
    ResetGrid(grid);
    grid->setColCount(2);
    grid->setRowCount(8);
    grid->setColWidths(0, 100);
    grid->setColWidths(1, 60);
    // Row 4 gets no text and is only a thin gap between the year's figures and the overall ones.
    grid->setRowHeights(4, 5);
    grid->setCells(0, 0, QStringLiteral("统计项目"));
    grid->setCells(1, 0, QStringLiteral("金额"));
    grid->setCells(0, 1, yearText + "年" + "收入");
    grid->setCells(0, 2, yearText + "年" + "支出");
    grid->setCells(0, 3, yearText + "年" + "余额");
    grid->setCells(0, 5, QStringLiteral("总收入"));
    grid->setCells(0, 6, QStringLiteral("总支出"));
    grid->setCells(0, 7, QStringLiteral("总余额"));
    // The same pattern serves both year sums; it accepts the year's text anywhere in the date.
    const QVariantMap year{{"pattern", "%" + yearText + "%"}};
    const double yearIncome =
        querySum(dataFm->Qry_income_stat3, "select * from income where riqi like :pattern", year);
    dataFm->Qry_income_stat3->Close();
    grid->setCells(1, 1, FloatToStr(yearIncome));
    const double yearPayout =
        querySum(dataFm->Qry_Payout_stat3, "select * from payout where riqi like :pattern", year);
    dataFm->Qry_Payout_stat3->Close();
    grid->setCells(1, 2, FloatToStr(yearPayout));
    grid->setCells(1, 3, FloatToStr(ExactDifference(yearIncome, yearPayout)));
    // No date condition here, so records with a missing or odd date count in the overall sums too.
    const double allIncome = querySum(dataFm->Qry_income_stat4, "select * from income", {});
    dataFm->Qry_income_stat4->Close();
    grid->setCells(1, 5, FloatToStr(allIncome));
    const double allPayout = querySum(dataFm->Qry_Payout_stat4, "select * from payout", {});
    dataFm->Qry_Payout_stat4->Close();
    grid->setCells(1, 6, FloatToStr(allPayout));
    grid->setCells(1, 7, FloatToStr(ExactDifference(allIncome, allPayout)));
}

// The payout editor's table of one month's payouts per day and item, for the year and month
// texts as the editor's controls read.
inline void dailyPayout(TStringGrid* grid, const QString& yearText, const QString& monthText) {
    if (dataFm->Tbl_Payout->RecordCount() == 0) {
        grid->setRowCount(2);
        grid->setColCount(2);
        grid->setCells(0, 0, QStringLiteral("无统计数据"));
        return;
    }
    ResetGrid(grid);
    const int days = DaysInMonth(yearText.toInt(), static_cast<unsigned short>(monthText.toInt()));
    // One heading row, the days and a total row: February 2024 has 29 days, so 31 rows with the
    // total in row 30.
    grid->setRowCount(days + 2);
    grid->setColCount(2);
    grid->setColWidths(0, 100);
    grid->setCells(0, 0, QStringLiteral("统计日期"));
    grid->setCells(0, days + 1, QStringLiteral("共计"));
    TTable* items = dataFm->Tbl_Payout_option;
    if (items->RecordCount() == 0) return;
    TQuery* query = dataFm->Qry_Payout_stat2;
    const int keep = items->RecNo();
    items->First();
    int c = 0;
    while (!items->Eof()) {
        const QString name = items->FieldByName("xiangmu")->AsString();
        // Starting from two columns, each item adds one, which keeps a spare last column for the
        // totals.
        grid->setColCount(grid->ColCount() + 1);
        ++c;
        grid->setCells(c, 0, name);
        for (int d = 1; d <= days; ++d) {
            // monthText goes in as it stands, so it must already have two digits to match stored
            // dates such as 2024-02-05; only the day is padded here.
            const QString day = yearText + "-" + monthText + "-" + TwoDigits(d);
            query->Close();
            query->SQL_Clear();
            query->SQL_Add("select * from payout where xiangmu = :name and riqi like :pattern");
            query->setParameter("name", name);
            query->setParameter("pattern", "%" + day + "%");
            query->Open();
            // Day labels are rewritten with the same text for each item, and are not written at
            // all when the item list is empty.
            grid->setCells(0, d, yearText + "年" + monthText + "月" + TwoDigits(d) + "日");
            grid->setCells(c, d, SumQueryField(query, "jine"));
            query->Close();
        }
        items->Next();
    }
    items->setRecNo(keep);
    grid->setCells(c + 1, 0, QStringLiteral("共计"));
    FillGridTotals(grid);
}

}  // namespace PerCellOracle
