#include "stats/dashboardpasses.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <future>

#include "data/engine/connection.h"
#include "data/engine/rowscan.h"

namespace DashboardPasses {

namespace {

using KeptBooks = std::shared_ptr<const LedgerStats::YearBook>;

Figures oneAfterAnother(TConnection* connection, const Request& request) {
    Figures figures;
    figures.income = LedgerStats::scanLedger(connection, LedgerStats::Ledger::Income, request.members, request.yearText);
    figures.payout = LedgerStats::scanLedger(connection, LedgerStats::Ledger::Payout, request.items, request.yearText);
    figures.accounts = LedgerStats::sumsByAccount(connection, request.accounts);
    return figures;
}

// A pass on a thread of its own, on a handle that thread opens, uses and closes. The
// request outlives the thread: run() has every future waited for before it returns or raises.
template <class Pass>
auto onThread(const TReadHandle::Target& target, Pass pass) {
    return std::async(std::launch::async, [target, pass] {
        TReadHandle handle(target);
        return pass(TScanSource(handle));
    });
}

Figures onThreads(TConnection* connection, const Request& request) {
    const TReadHandle::Target target = TReadHandle::targetOf(connection);
    // A future of std::async waits for its thread when destroyed, so no pass outlives this
    // call, also when a launch or a take raises.
    auto income = onThread(target, [&request](const TScanSource& source) {
        return LedgerStats::scanLedger(source, LedgerStats::Ledger::Income, request.members, request.yearText);
    });
    auto payout = onThread(target, [&request](const TScanSource& source) {
        return LedgerStats::scanLedger(source, LedgerStats::Ledger::Payout, request.items, request.yearText);
    });
    auto bank = onThread(target, [&request](const TScanSource& source) {
        return LedgerStats::sumsByAccount(source, request.accounts);
    });
    income.wait();
    payout.wait();
    bank.wait();
    // A pass's failure is raised here, on the calling thread, and worded for the user by
    // readRecoveringJournal.
    Figures figures;
    figures.income = income.get();
    figures.payout = payout.get();
    figures.accounts = bank.get();
    return figures;
}

// The year's figures from a book; where the book cannot tell them (irregular dates, a year
// text of other than four digits), from a pass of their own.
LedgerStats::LedgerScan yearFrom(const KeptBooks& book, TConnection* connection, LedgerStats::Ledger ledger,
                                 const QStringList& names, const QString& yearText) {
    if (std::optional<LedgerStats::LedgerScan> scan = book->scanOf(yearText)) return std::move(*scan);
    return LedgerStats::scanLedger(connection, ledger, names, yearText);
}

// Every figure from the kept totals; nothing when they cannot tell them, and the passes read
// the records instead. Read, as the passes are, from the file now under the name (a handle of
// its own), or inside a transaction through Qt's connection, which alone sees its writes.
std::optional<Figures> fromKeptTotals(TConnection* connection, const Request& request) {
    const auto read = [&request](const TScanSource& source) {
        return LedgerStats::yearFiguresFromTotals(source, request.members, request.items, request.accounts,
                                                  request.yearText);
    };
    if (connection->InTransaction()) return read(connection);
    TReadHandle handle(TReadHandle::targetOf(connection));
    return read(handle);
}

// The books are read beside the user's work, which they give way to: their threads run at a
// lower priority than the window's, so a click is served first. On Linux a thread has a
// priority of its own.
void giveWayToTheUser() { setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10); }

// Taken before the passes read: a commit in between changes the stamp the next run sees, so
// figures newer than their stamp are at worst read again, never kept past a change.
std::optional<DataStamp> dataStampOf(TConnection* connection) {
    struct stat info {};
    if (::stat(QFile::encodeName(connection->DatabasePath()).constData(), &info) != 0) return std::nullopt;
    TRowScan version(connection, "PRAGMA data_version");
    if (!version.next()) return std::nullopt;
    return DataStamp{quint64(info.st_dev), quint64(info.st_ino), version.integer(0)};
}

}  // namespace

KeptFigures::~KeptFigures() { forget(); }

void KeptFigures::forget() {
    if (books_.valid()) {
        // Read for figures no longer wanted: the pass stops at its next check, and is waited for.
        stop_->store(true);
        books_.wait();
        books_ = {};
    }
    stamp_.reset();
    accounts_.clear();
}

bool KeptFigures::holdsFor(const TConnection* connection, const DataStamp& stamp, const Request& request) const {
    return stamp_ && connection_ == connection && *stamp_ == stamp && lists_.members == request.members &&
           lists_.items == request.items && lists_.accounts == request.accounts;
}

void KeptFigures::keep(TConnection* connection, const DataStamp& stamp, const Request& request,
                       const std::vector<LedgerStats::AccountSums>& accounts) {
    forget();
    // The data version counts on the read-only handle, which the connection opens anew with
    // each open and each replaced file: a new handle's count says nothing of the old one's.
    watch_ = std::make_unique<QObject>();
    QObject::connect(connection, &TConnection::connectedChanged, watch_.get(), [this] { forget(); });
    QObject::connect(connection, &TConnection::fileReplaced, watch_.get(), [this] { forget(); });
    connection_ = connection;
    stamp_ = stamp;
    lists_ = request;
    lists_.yearText.clear();
    accounts_ = accounts;
    // The first page is shown by now; the books are read beside the user's work, one thread
    // per ledger as for the first page, so that they are soon at hand.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    books_ = std::async(std::launch::async, [target = TReadHandle::targetOf(connection), lists = lists_, stop = stop_] {
        auto income = onThread(target, [&lists, &stop](const TScanSource& source) {
            giveWayToTheUser();
            return LedgerStats::bookLedger(source, LedgerStats::Ledger::Income, lists.members, stop.get());
        });
        auto payout = onThread(target, [&lists, &stop](const TScanSource& source) {
            giveWayToTheUser();
            return LedgerStats::bookLedger(source, LedgerStats::Ledger::Payout, lists.items, stop.get());
        });
        income.wait();
        payout.wait();
        return Books{income.get(), payout.get()};
    }).share();
}

std::optional<KeptFigures::Books> KeptFigures::books() {
    try {
        // Waits while the books are still being read: at most the rest of one pass.
        Books books = books_.get();
        if (books.income && books.payout) return books;
    } catch (...) {
        // A pass that failed leaves nothing kept; the figures are read afresh, and a failure
        // that lasts is then raised by that reading.
    }
    forget();
    return std::nullopt;
}

Figures run(TConnection* connection, const Request& request, KeptFigures* kept) {
    return connection->readRecoveringJournal([&] {
        if (std::optional<Figures> figures = fromKeptTotals(connection, request)) return std::move(*figures);
        if (connection->InTransaction()) return oneAfterAnother(connection, request);
        const std::optional<DataStamp> stamp = kept ? dataStampOf(connection) : std::nullopt;
        if (stamp && kept->holdsFor(connection, *stamp, request)) {
            if (const std::optional<KeptFigures::Books> books = kept->books()) {
                Figures figures;
                figures.income =
                    yearFrom(books->income, connection, LedgerStats::Ledger::Income, request.members, request.yearText);
                figures.payout =
                    yearFrom(books->payout, connection, LedgerStats::Ledger::Payout, request.items, request.yearText);
                figures.accounts = kept->accounts_;
                return figures;
            }
        }
        // The year's figures the quick way, as read before anything was kept; every year's
        // books follow in the background, for the next year change.
        Figures figures = onThreads(connection, request);
        if (stamp) kept->keep(connection, *stamp, request, figures.accounts);
        return figures;
    });
}

}  // namespace DashboardPasses
