#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <random>

#include "app/frmmain.h"
#include "budget/budgetpanel.h"
#include "budget/frmbudgetreport.h"
#include "data/engine/numbers.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/ledgerstats.h"
#include "find/frmfind.h"
#include "kit/charts.h"
#include "kit/spinedit.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/chartclicks.h"
#include "support/ledgersession.h"
#include "support/testdatabase.h"

namespace {

QDate today() {
    return QDate(2026, 6, 15);
}

const QStringList kMembers{"张三", "李四"};
const QStringList kItems{"餐饮", "交通", "房租"};

// Two years of records with six-figure amounts and cents such as 0.07, a few under a name no
// list holds; budgets on two items and the whole month.
void generatedLedger(TestDatabase& db) {
    for (const QString& member : kMembers) db.addFamily(member);
    for (const QString& item : kItems) db.addPayoutItem(item);
    db.addIncomeItem("工资");
    std::mt19937 random(3);
    const QList<double> amounts{0.07, 0.1, 0.2, 123456.78, 654321.09, 0.01, 1999.99};
    for (const char* table : {"payout", "income"}) {
        QStringList rows;
        QVariantList values;
        for (int i = 0; i < 400; ++i) {
            const QDate date = QDate(2025, 1, 1).addDays(random() % 730);
            const bool payout = QLatin1String(table) == QLatin1String("payout");
            const QString person =
                i % 37 == 0 ? QString("旧成员") : kMembers[random() % kMembers.size()];
            const QString item =
                payout ? (i % 41 == 0 ? QString("旧项目") : kItems[random() % kItems.size()])
                       : QString("工资");
            rows << "(?, ?, ?, ?)";
            values << date.toString(Qt::ISODate) << person << item
                   << amounts[random() % amounts.size()] + double(random() % 1000) / 100;
        }
        db.exec(QStringLiteral("INSERT INTO %1 (riqi, renyuan, xiangmu, jine) VALUES ")
                        .arg(QLatin1String(table)) +
                    rows.join(", "),
                values);
    }
    // Two listed accounts, and movements of an account no longer listed.
    db.addBankAccount("工商银行", "6222");
    db.addBankAccount("建设银行", "4367");
    const QStringList accounts{"工商银行-6222", "建设银行-4367", "旧银行-0001"};
    QStringList movements;
    QVariantList values;
    for (int i = 0; i < 300; ++i) {
        movements << "(?, ?, ?, ?, ?)";
        values << QDate(2025, 1, 1).addDays(random() % 730).toString(Qt::ISODate)
               << kMembers[random() % kMembers.size()] << accounts[i % 29 == 0 ? 2 : random() % 2]
               << (random() % 3 ? "存入" : "支取")
               << amounts[random() % amounts.size()] + double(random() % 1000) / 100;
    }
    db.exec("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES " + movements.join(", "),
            values);
    db.exec(
        "INSERT INTO budget (xiangmu, month, jine) VALUES ('餐饮', '2025-01', 200000), ('交通', "
        "'2025-06', 1000), "
        "('', '2026-01', 900000)");
}

// The count and exact sum of what the find view lists, of its ledger.
// Bank movements add up to the accounts' balance: deposits less the rest.
QString listedSum() {
    const TFindCriteria shown = FindFm->criteria();
    const TFindTotals totals = TFinder(TScanSource(dataFm->Connect_Data)).totals(shown);
    if (shown.ledger == TLedgerKind::Bank)
        return FloatToStr(LedgerStats::balanceShown({totals.bankDeposits, totals.bankOthers}));
    return FloatToStr(totals.sum(shown.ledger.value()));
}

// A double click on the cell (col, row) of a grid; whether it opened the find view.
bool opensRecords(TStringGrid* grid, int col, int row) {
    FindFm = nullptr;
    emit grid->activated(grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols()));
    return FindFm != nullptr;
}

// A chart of a fresh home page, its charts shown.
const TChartView* shownChart(const char* name) {
    MainFm->Tl_Btn_homepageClick();
    HomepageFm->panChild()->findChild<QToolButton*>("Btn_ShowCharts")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return HomepageFm->panChild()->findChild<TChartView*>(name);
}

}  // namespace

class TstDrillDown : public QObject {
    Q_OBJECT

private slots:
    void init() { THomepageFm::Today = &today; }
    void cleanup() {
        closeMainWindowAndViews();
        THomepageFm::Today = &QDate::currentDate;
    }

    // Every figure of the month tables (a name's month and its 共计), an account's balance and
    // the summary's year's income and payout open, in the find view with its filters shown, records whose
    // sum is the figure exactly.
    void homePageFiguresOpenTheirRecords() {
        TestDatabase db;
        generatedLedger(db);
        LedgerSession session(db, LedgerSession::Editor::Income);
        MainFm->Tl_Btn_homepageClick();
        int opened = 0;
        for (const char* name : {"Strgrd_Payout", "Strgrd_Income", "Strgrd_Bank", "StrGrd_stat"}) {
            auto* grid = HomepageFm->panChild()->findChild<TStringGrid*>(name);
            for (int row = 1; row < grid->RowCount(); ++row) {
                for (int col = 1; col < grid->ColCount(); ++col) {
                    if (!opensRecords(grid, col, row)) continue;
                    ++opened;
                    QCOMPARE(listedSum(), grid->Cells(col, row));
                    MainFm->Tl_Btn_homepageClick();
                }
            }
        }
        // 3 items × 13 and 2 members × 13, the two accounts, then the year's two; no 共计 column,
        // no bank 共计, no all-time figure.
        QCOMPARE(opened, 3 * 13 + 2 * 13 + 2 + 2);
    }

    // The payout editor's per-day table: an item's day and its month's 共计.
    void perDayFiguresOpenTheirRecords() {
        TestDatabase db;
        generatedLedger(db);
        LedgerSession session(db, LedgerSession::Editor::Payout);
        session.control("SpEdit_Year_lst");
        qobject_cast<TSpinEdit*>(session.control("SpEdit_Year_lst"))->setText("2025");
        qobject_cast<QComboBox*>(session.control("CmbBx_Month_lst"))->setCurrentText("03");
        session.button("Btn_Display")->click();
        auto* grid = qobject_cast<TStringGrid*>(session.control("StrGrd_PayoutDispaly"));
        QCOMPARE(grid->RowCount(), 31 + 2);
        int opened = 0;
        for (int row = 1; row < grid->RowCount(); ++row) {
            for (int col = 1; col < grid->ColCount(); ++col) {
                if (!opensRecords(grid, col, row)) continue;
                ++opened;
                // The editor keeps its table meanwhile.
                QCOMPARE(listedSum(), grid->Cells(col, row));
            }
        }
        QCOMPARE(opened, 3 * 32);
    }

    // The filters are shown and can be changed: a payout item's month.
    void theFiltersAreShown() {
        TestDatabase db;
        generatedLedger(db);
        LedgerSession session(db, LedgerSession::Editor::Income);
        MainFm->Tl_Btn_homepageClick();
        auto* grid = HomepageFm->panChild()->findChild<TStringGrid*>("Strgrd_Payout");
        emit grid->activated(grid->model()->index(2, 1));  // 2026-03, the second item
        QVERIFY(FindFm);
        QCOMPARE(FindFm->panChild()->findChild<QLineEdit*>("Edt_From")->text(),
                 QString("2026-03-01"));
        QCOMPARE(FindFm->panChild()->findChild<QLineEdit*>("Edt_To")->text(),
                 QString("2026-03-31"));
        QCOMPARE(FindFm->panChild()->findChild<QComboBox*>("CmbBx_Period")->currentText(),
                 QString("2026年03月"));
        QCOMPARE(FindFm->panChild()->findChild<QComboBox*>("CmbBx_Item")->currentText(),
                 grid->Cells(2, 0));
        QCOMPARE(FindFm->panChild()->findChild<QComboBox*>("CmbBx_Ledger")->currentIndex(),
                 int(TLedgerKind::Payout));
        QVERIFY(!FindFm->results().isEmpty());
        for (const TFindHit& hit : FindFm->results()) QCOMPARE(hit.item, grid->Cells(2, 0));
        // An account's balance: its movements over all dates, and the balance under the list.
        MainFm->Tl_Btn_homepageClick();
        auto* bank = HomepageFm->panChild()->findChild<TStringGrid*>("Strgrd_Bank");
        QVERIFY(opensRecords(bank, 1, 2));
        QCOMPARE(FindFm->panChild()->findChild<QComboBox*>("CmbBx_Card")->currentText(), bank->Cells(0, 2));
        QCOMPARE(FindFm->panChild()->findChild<QComboBox*>("CmbBx_Ledger")->currentIndex(),
                 int(TLedgerKind::Bank));
        QCOMPARE(FindFm->panChild()->findChild<QLineEdit*>("Edt_From")->text(), QString());
        for (const TFindHit& hit : FindFm->results()) QCOMPARE(hit.card, bank->Cells(0, 2));
        QTRY_VERIFY(FindFm->panChild()->findChild<QLabel*>("Lbl_Totals")->text().contains(
            "；余额 " + bank->Cells(1, 2)));
    }

    // A click on an account's bar of the bank chart opens its movements, on an item's slice of the
    // payout ring its payouts of the year: the records whose exact sum the bar or slice draws.
    void chartsOpenTheirRecords() {
        TestDatabase db;
        generatedLedger(db);
        LedgerSession session(db, LedgerSession::Editor::Income);
        MainFm->resize(1200, 900);
        MainFm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainFm));
        const Charts::Bars bank = shownChart("Chart_Bank")->shownBars();
        QCOMPARE(bank.categories, (QStringList{"工商银行-6222", "建设银行-4367"}));
        for (int account = 0; account < bank.categories.size(); ++account) {
            const TChartView* chart = shownChart("Chart_Bank");
            QVERIFY(clickOpensRecords(chart, chart->barPosition(0, account)));
            QCOMPARE(FindFm->criteria().card, bank.categories[account]);
            QCOMPARE(FindFm->criteria().ledger, TLedgerKind::Bank);
            QCOMPARE(listedSum(), FloatToStr(bank.series[0].values[account]));
        }
        const Charts::Shares ring = shownChart("Chart_PayoutShare")->shownShares();
        int opened = 0;
        for (int item = 0; item < ring.labels.size(); ++item) {
            if (ring.values[item] <= 0) continue;
            const TChartView* chart = shownChart("Chart_PayoutShare");
            QVERIFY(clickOpensRecords(chart, chart->slicePosition(item)));
            ++opened;
            QCOMPARE(FindFm->criteria().item, ring.labels[item]);
            QCOMPARE(FindFm->criteria().from, QDate(2026, 1, 1));
            QCOMPARE(FindFm->criteria().to, QDate(2026, 12, 31));
            QCOMPARE(listedSum(), FloatToStr(ring.values[item]));
        }
        QCOMPARE(opened, kItems.size());
    }

    // A budget's spent opens the item's payouts of the month; the month's own total every payout.
    void budgetFiguresOpenTheirRecords() {
        TestDatabase db;
        generatedLedger(db);
        LedgerSession session(db, LedgerSession::Editor::Income);
        MainFm->Tl_Btn_homepageClick();
        auto* lines = HomepageFm->budgets()->findChild<QTableWidget*>("Grd_Budget");
        QCOMPARE(lines->rowCount(), 3);  // 交通, 餐饮, 合计
        for (int row = 0; row < lines->rowCount(); ++row) {
            FindFm = nullptr;
            emit lines->activated(lines->model()->index(row, 2));
            QVERIFY(FindFm);
            QCOMPARE(listedSum(), lines->item(row, 2)->text());
            MainFm->Tl_Btn_homepageClick();
            lines = HomepageFm->budgets()->findChild<QTableWidget*>("Grd_Budget");
        }
        // The report's months: each item's actual, and 合计's where the month has its own budget.
        TBudgetReportFm report(dataFm->Connect_Data, 2025, today());
        auto* grid = report.findChild<TStringGrid*>("Grd_BudgetReport");
        for (int row = 2; row < grid->RowCount(); row += 3) {
            for (int col = 2; col <= 13; ++col) {
                const bool opened = opensRecords(grid, col, row);
                // Not where the month has no budget, nor for the items' budgets together.
                QCOMPARE(opened, !grid->Cells(col, row).isEmpty() && grid->Cells(0, row) != "合计");
                if (opened) QCOMPARE(listedSum(), grid->Cells(col, row));
            }
        }
    }
};

QTEST_MAIN(TstDrillDown)
#include "tst_drilldown.moc"
