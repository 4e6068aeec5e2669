#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantHash>

struct ImportPlan;
class TConnection;

// After payouts are written, whoever wrote them (an editor, the batch, an import, a confirmed
// recurring entry), the budgets they took over are told in the main window's status pane: a
// note that does not stop the user, one per item.
namespace BudgetNotice {

// The date and item of each payout written.
using Written = QList<QPair<QDate, QString>>;

Written ofRecords(const QList<QVariantHash>& records);
Written ofImport(const ImportPlan& plan);

// The messages for the payouts written in the connection's ledger (empty when no budget was
// passed), as the status pane shows them, joined.
QString text(TConnection* connection, const Written& written);
// Shows them in the status pane; leaves it alone when no budget was passed.
void report(TConnection* connection, const Written& written);

// Where the notice takes today's date from (the month's name "本月"); tests fix it.
extern QDate (*Today)();

}  // namespace BudgetNotice
