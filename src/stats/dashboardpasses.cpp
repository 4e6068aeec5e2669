#include "stats/dashboardpasses.h"

#include <future>

#include "data/connection.h"
#include "data/rowscan.h"

namespace DashboardPasses {

namespace {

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

}  // namespace

Figures run(TConnection* connection, const Request& request) {
    if (connection->InTransaction()) return oneAfterAnother(connection, request);
    return connection->readRecoveringJournal([&] { return onThreads(connection, request); });
}

}  // namespace DashboardPasses
