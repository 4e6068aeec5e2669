#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "data/find/search.h"

class TConnection;

// A ledger record in the trash, with everything it held when it was deleted.
struct TTrashEntry {
    qint64 id = 0;          // the entry's own key
    qint64 deletion = 0;    // the user action that deleted it; larger is later
    TLedgerKind ledger = TLedgerKind::Income;
    qint64 recordId = 0;    // the record's Id in its ledger, given back by a restore
    QVariant riqi, renyuan, kahao, xiangmu, jine, beizhu;
    QString deletedAt;      // yyyy-MM-dd HH:mm:ss, local time
};

// What the import knew of a record's bill row, kept with the record in the trash.
struct TImportOrigin {
    qint64 importId = 0;    // 0: the record was not imported
    QVariant source, orderNo, merchantNo;
};

// One user action's deletion: every record it moves to the trash shares its number and time.
struct TDeletion {
    qint64 number = 0;
    QString at;
};

struct TRestoreOutcome {
    int restored = 0;
    // Kept in the trash: one line each, saying which record and why.
    QStringList refused;
    // The entries asked for were gone (restored or emptied by another copy meanwhile).
    int gone = 0;
};

// The trash: deleted ledger records wait here until they are restored, the trash is
// emptied, or they are older than the days it keeps them. Every write here is one
// transaction, or part of the caller's where one is open; values are always bound.
namespace Trash {

// How many days an entry is kept; 0 keeps entries until the trash is emptied. The program
// sets it from its settings at start; 30 until then.
void setKeepDays(int days);
int keepDays();

// Starts a deletion inside the caller's transaction: a number above every one in the trash,
// and the time now. Entries older than the days kept are removed first.
TDeletion beginDeletion(TConnection* connection);

// Inside the caller's transaction: copies the one record of the ledger that `condition`
// selects (its values bound in order) into the trash under the deletion, then deletes it
// from the ledger. False, with nothing changed, when the condition selects no record: the
// record was changed or deleted by another copy since the caller read it.
bool moveRecord(TConnection* connection, TLedgerKind ledger, qint64 id, const QString& condition,
                const QVariantList& values, const TDeletion& deletion, const TImportOrigin& origin = {});

// Every entry, the latest deletion first.
QList<TTrashEntry> entries(TConnection* connection);
int count(TConnection* connection);

// Puts the entries back into their ledgers with their Ids and values, in one transaction.
// An entry whose Id its ledger now holds, or whose bill row was imported again since, stays
// in the trash and is named in `refused`.
TRestoreOutcome restore(TConnection* connection, const QList<qint64>& entryIds);
// The same for every entry of the latest deletion: one user action undone as one step.
// Nothing restored (and nothing refused) when the trash is empty.
TRestoreOutcome restoreLastDeletion(TConnection* connection);

// Destroys every entry for good; returns how many there were.
int empty(TConnection* connection);
// Destroys the entries deleted before `now` less the days kept; returns how many.
int removeExpired(TConnection* connection, const QDateTime& now);
// The same, measured from the trash's clock.
int removeExpired(TConnection* connection);

// The clock that stamps deletions and measures their age: the system's unless a test sets
// one (null gives the system's back).
void setClock(std::function<QDateTime()> clock);

// The ledger's name as the trash lists it: 收入, 支出, 银行.
QString ledgerText(TLedgerKind ledger);

}  // namespace Trash
