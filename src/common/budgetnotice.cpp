/*
 * Turns freshly written payouts into date and item pairs and asks the budget book which budgets
 * they overran. ofRecords() and ofImport() build the pairs from two kinds of source, text() joins
 * the resulting messages, and report() puts them in the status pane.
 */
#include "common/budgetnotice.h"

#include <QCoreApplication>

#include "common/hostedview.h"
#include "data/bills/billimport.h"
#include "data/budget/budgets.h"

namespace BudgetNotice {

QDate (*Today)() = &QDate::currentDate;

// A missing or non-ISO riqi gives an invalid date; the pair is still added.
Written ofRecords(const QList<QVariantHash>& records) {
    Written written;
    for (const QVariantHash& record : records)
        written.append(
            {QDate::fromString(record.value(QStringLiteral("riqi")).toString(), Qt::ISODate),
             record.value(QStringLiteral("xiangmu")).toString()});
    return written;
}

Written ofImport(const ImportPlan& plan) {
    Written written;
    // Rows left out of the import and rows for other ledgers are skipped, since they write no
    // payout.
    for (const PlannedRow& row : plan.rows)
        if (row.willImport() && row.ledger == ImportLedger::Payout)
            written.append({row.bill.date, row.xiangmu});
    return written;
}

QString text(TConnection* connection, const Written& written) {
    // With nothing written, the book is not consulted.
    if (written.isEmpty()) return {};
    return Budgets::TBudgetBook(connection)
        .overruns(written, Today())
        .join(QCoreApplication::translate("BudgetNotice", "；"));
}

void report(TConnection* connection, const Written& written) {
    const QString message = text(connection, written);
    if (!message.isEmpty()) THostedView::setStatusText(message);
}

}  // namespace BudgetNotice
