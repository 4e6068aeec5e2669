#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "data/ledger/ledgerstats.h"

class TConnection;

// The home page's figures. They are read from the kept totals (find_totals) where those tell
// them exactly, which at any size of ledger is a read of a few thousand groups; otherwise
// from three passes, one per ledger, run at the same time: the income and payout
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

using Figures = LedgerStats::YearFigures;

// What tells one state of the file's data from another, read before the passes: the file
// under the name (a restore or another program may put a new one there) and SQLite's data
// version on the connection's read-only handle, which changes with every commit by any other
// connection: Qt's, which does all of the program's writes, another copy's or a tool's.
struct DataStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 dataVersion = 0;
    bool operator==(const DataStamp&) const = default;
};

// What serves every year, kept for the next run while the data it was read from is
// unchanged: the bank balances of the run, and each ledger's year book, which a thread of its
// own reads after that run (a year change waits for the rest of that reading, if any).
// They serve only the same connection, open without a break since (closing, reopening or a
// replaced file forgets them), at the same data stamp and for the same lists; inside a
// transaction on Qt's connection, whose writes may yet be rolled back, nothing is kept or
// taken.
class KeptFigures {
public:
    KeptFigures() = default;
    KeptFigures(const KeptFigures&) = delete;
    KeptFigures& operator=(const KeptFigures&) = delete;
    ~KeptFigures();
    void forget();

private:
    friend Figures run(TConnection*, const Request&, KeptFigures*);
    struct Books {
        std::shared_ptr<const LedgerStats::YearBook> income;
        std::shared_ptr<const LedgerStats::YearBook> payout;
    };
    bool holdsFor(const TConnection* connection, const DataStamp& stamp, const Request& request) const;
    void keep(TConnection* connection, const DataStamp& stamp, const Request& request,
              const std::vector<LedgerStats::AccountSums>& accounts);
    // Both books once read; nothing (and nothing kept any more) when their reading failed.
    std::optional<Books> books();

    std::optional<DataStamp> stamp_;
    QPointer<TConnection> connection_;
    // The request's lists; its year is no part of what was kept.
    Request lists_;
    std::vector<LedgerStats::AccountSums> accounts_;
    std::shared_future<Books> books_;
    // Tells the books' reading to stop.
    std::shared_ptr<std::atomic<bool>> stop_;
    // The context of the connections to the connection's signals; replacing it disconnects.
    std::unique_ptr<QObject> watch_;
};

// Raises the first failure in the order income, payout, bank, worded by the connection,
// once every pass has ended. With kept figures that still hold, no records are read again.
Figures run(TConnection* connection, const Request& request, KeptFigures* kept = nullptr);

}  // namespace DashboardPasses
