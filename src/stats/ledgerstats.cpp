#include "stats/ledgerstats.h"

#include <string_view>
#include <unordered_map>

#include "data/rowscan.h"

namespace LedgerStats {

namespace {

// Slot of each distinct name by its UTF-8 bytes, which is how SQL's = compares texts.
std::unordered_map<std::string_view, int> byteSlots(const QStringList& names, std::vector<QByteArray>& keep) {
    keep.clear();
    keep.reserve(names.size());
    std::unordered_map<std::string_view, int> slotOf;
    int next = 0;
    for (const QString& name : names) {
        keep.push_back(name.toUtf8());
        const std::string_view key(keep.back().constData(), size_t(keep.back().size()));
        if (slotOf.emplace(key, next).second) ++next;
    }
    return slotOf;
}

// One copy of its slot's sums per name, duplicates included, in the order of names.
template <class Sums>
std::vector<Sums> perName(const std::vector<QByteArray>& keep,
                          const std::unordered_map<std::string_view, int>& slotOf,
                          const std::vector<Sums>& sums) {
    std::vector<Sums> result;
    result.reserve(keep.size());
    for (const QByteArray& name : keep)
        result.push_back(sums[slotOf.at(std::string_view(name.constData(), size_t(name.size())))]);
    return result;
}

}  // namespace

unsigned monthsMatched(std::string_view date, std::string_view yearDash) {
    // Usually one hit at the start of a yyyy-MM-dd text; the loop keeps the rule of a text
    // match ("contains") for any text a record might hold.
    unsigned months = 0;
    for (size_t at = date.find(yearDash); at != std::string_view::npos && at + yearDash.size() + 2 <= date.size();
         at = date.find(yearDash, at + 1)) {
        const char tens = date[at + yearDash.size()];
        const char ones = date[at + yearDash.size() + 1];
        if (tens < '0' || tens > '1' || ones < '0' || ones > '9') continue;
        const int month = (tens - '0') * 10 + (ones - '0');
        if (month >= 1 && month <= 12) months |= 1u << month;
    }
    return months;
}

LedgerScan scanLedger(TConnection* connection, Ledger ledger, const QStringList& names,
                      const QString& yearText) {
    std::vector<QByteArray> keep;
    const auto slotOf = byteSlots(names, keep);
    std::vector<MonthSums> sums(slotOf.size(), MonthSums{});
    // The year text is digits, for which LIKE '%text%' is exactly "contains": there is no
    // case to fold and no wildcard in it.
    const QByteArray year = yearText.toUtf8();
    const QByteArray yearDashBytes = year + '-';
    const std::string_view yearView(year.constData(), size_t(year.size()));
    const std::string_view yearDash(yearDashBytes.constData(), size_t(yearDashBytes.size()));

    LedgerScan scan;
    TRowScan rows(connection, ledger == Ledger::Income
                                  ? "select jine, riqi, renyuan from income order by rowid"
                                  : "select jine, riqi, xiangmu from payout order by rowid");
    while (rows.next()) {
        const double amount = rows.real(0);
        scan.totals.all += amount;
        if (rows.isNull(1)) continue;
        const std::string_view date = rows.text(1);
        if (date.find(yearView) == std::string_view::npos) continue;
        scan.totals.year += amount;
        if (slotOf.empty() || rows.isNull(2)) continue;
        const auto slot = slotOf.find(rows.text(2));
        if (slot == slotOf.end()) continue;
        const unsigned months = monthsMatched(date, yearDash);
        for (int m = 1; m <= 12; ++m)
            if (months & (1u << m)) sums[slot->second][m - 1] += amount;
    }
    scan.columns = perName(keep, slotOf, sums);
    return scan;
}

std::vector<AccountSums> sumsByAccount(TConnection* connection, const QStringList& accounts) {
    std::vector<QByteArray> keep;
    const auto slotOf = byteSlots(accounts, keep);
    std::vector<AccountSums> sums(slotOf.size());
    if (!slotOf.empty()) {
        const QByteArray depositBytes = QStringLiteral("存入").toUtf8();
        const std::string_view deposit(depositBytes.constData(), size_t(depositBytes.size()));
        TRowScan movements(connection, "select kahao, xiangmu, jine from bank order by rowid");
        while (movements.next()) {
            // A null kind is neither equal nor unequal to "存入" in SQL: it counts nowhere.
            if (movements.isNull(0) || movements.isNull(1)) continue;
            const auto slot = slotOf.find(movements.text(0));
            if (slot == slotOf.end()) continue;
            const double amount = movements.real(2);
            if (movements.text(1) == deposit)
                sums[slot->second].deposits += amount;
            else
                sums[slot->second].others += amount;
        }
    }
    return perName(keep, slotOf, sums);
}

}  // namespace LedgerStats
