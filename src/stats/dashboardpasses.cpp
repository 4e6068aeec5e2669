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

// A pass on a thread of its own, reading on its own handle. The request outlives the thread:
// run() waits for every future before it returns or raises.
template <class Pass>
auto onThread(TReadHandle& handle, Pass pass) {
    return std::async(std::launch::async, [&handle, pass] { return pass(TScanSource(handle)); });
}

// The result of a pass that has ended, or its failure, raised here on the calling thread.
template <class T>
T take(std::future<T>& pass, const TConnection* connection) {
    try {
        return pass.get();
    } catch (const EEngineFault& fault) {
        throw fault.wordedBy(connection);
    }
}

}  // namespace

Figures run(TConnection* connection, const Request& request) {
    if (connection->InTransaction()) return oneAfterAnother(connection, request);

    // Opened here, on the connection's thread, so a file that cannot be opened is reported
    // as the connection words it; each handle then belongs to its pass's thread alone.
    TReadHandle incomeHandle(connection);
    TReadHandle payoutHandle(connection);
    TReadHandle bankHandle(connection);
    // Declared after the handles: a future's destructor waits for its thread, so every pass
    // has ended before a handle closes, also when a launch or a take raises.
    auto income = onThread(incomeHandle, [&request](const TScanSource& source) {
        return LedgerStats::scanLedger(source, LedgerStats::Ledger::Income, request.members, request.yearText);
    });
    auto payout = onThread(payoutHandle, [&request](const TScanSource& source) {
        return LedgerStats::scanLedger(source, LedgerStats::Ledger::Payout, request.items, request.yearText);
    });
    auto bank = onThread(bankHandle, [&request](const TScanSource& source) {
        return LedgerStats::sumsByAccount(source, request.accounts);
    });
    income.wait();
    payout.wait();
    bank.wait();
    Figures figures;
    figures.income = take(income, connection);
    figures.payout = take(payout, connection);
    figures.accounts = take(bank, connection);
    return figures;
}

}  // namespace DashboardPasses
