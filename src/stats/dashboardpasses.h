#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "data/ledgerstats.h"

class TConnection;

// The home page's three passes, one per ledger, run at the same time: the income and payout
// passes and the bank pass share no state, and each adds its sums exactly on its own,
// so running them side by side changes no figure. Each runs on a thread and a read-only
// handle of its own; the calling (GUI) thread waits for all three. Inside an open transaction
// only Qt's connection sees the program's writes, and it serves the GUI thread alone, so
// there the passes run one after another through the connection, as they always did.
namespace DashboardPasses {

struct Request {
    QString yearText;
    // Names of the income matrix's columns; empty for a pass that only adds up the totals.
    QStringList members;
    // Names of the payout matrix's columns; empty as above.
    QStringList items;
    // The account texts of the bank table; empty for no bank pass.
    QStringList accounts;

    bool operator==(const Request&) const = default;
};

struct Figures {
    LedgerStats::LedgerScan income;
    LedgerStats::LedgerScan payout;
    std::vector<LedgerStats::AccountSums> accounts;
};

// Raises the first failure in the order income, payout, bank, worded by the connection,
// once every pass has ended.
Figures run(TConnection* connection, const Request& request);

}  // namespace DashboardPasses
