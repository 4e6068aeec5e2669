#pragma once

#include <QList>
#include <QSet>
#include <QString>

struct ImportPlan;
class TConnection;

// A name that rows of an import from another program's file take and the ledger's lists do not
// hold yet: an item the file's category names, a person its payee names, a bank account a
// transfer moves money in or out of. Such names are offered to the user in one list, with
// the rows that need each, and created only when the user says so.
struct MissingName {
    enum class Kind { PayoutItem, IncomeItem, Person, BankAccount };
    Kind kind = Kind::PayoutItem;
    QString name;
    int rows = 0;  // of the rows that will be imported

    bool operator==(const MissingName&) const = default;
};
using MissingNames = QList<MissingName>;

// What the list of a kind holds, hidden items included.
QSet<QString> listedNames(TConnection* connection, MissingName::Kind kind);

// Every name the plan's rows that will be imported need and the lists lack, kind by kind, each
// kind in the order its rows first need them.
MissingNames findMissingNames(TConnection* connection, const ImportPlan& plan);

// The names as the user reads them: 支出项目“餐饮”（12 笔）、家庭成员“小明”（3 笔）.
QString missingNamesText(const MissingNames& names);

// How many names of each kind: 支出项目 300 个、家庭成员 1 个.
QString missingKindsText(const MissingNames& names);

// Adds the names to their lists, new items shown in the editors; a card text "<bank>-<number>"
// becomes that bank and number. Runs inside the caller's transaction; raises EDatabaseError on
// failure.
void createMissingNames(TConnection* connection, const MissingNames& names);
