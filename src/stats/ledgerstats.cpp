#include "stats/ledgerstats.h"

#include <algorithm>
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

// Bits 1 << n for each number n in 1 .. last written as two digits right after an
// occurrence of prefix in text. Usually one hit at the start of a yyyy-MM-dd text; the loop
// keeps the rule of a text match ("contains") for any text a record might hold.
quint64 twoDigitsAfter(std::string_view text, std::string_view prefix, int last) {
    quint64 found = 0;
    for (size_t at = text.find(prefix); at != std::string_view::npos && at + prefix.size() + 2 <= text.size();
         at = text.find(prefix, at + 1)) {
        const char tens = text[at + prefix.size()];
        const char ones = text[at + prefix.size() + 1];
        if (tens < '0' || tens > '9' || ones < '0' || ones > '9') continue;
        const int number = (tens - '0') * 10 + (ones - '0');
        if (number >= 1 && number <= last) found |= quint64(1) << number;
    }
    return found;
}

}  // namespace

unsigned monthsMatched(std::string_view date, std::string_view yearDash) {
    return unsigned(twoDigitsAfter(date, yearDash, 12));
}

quint64 daysMatched(std::string_view date, std::string_view yearMonthDash, int days) {
    return twoDigitsAfter(date, yearMonthDash, days);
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

namespace {

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::vector<DaySums> scanPayoutDays(TConnection* connection, const QStringList& items,
                                    const QString& yearText, const QString& monthText, int days) {
    std::vector<QByteArray> keep;
    const auto slotOf = byteSlots(items, keep);
    std::vector<DaySums> sums(slotOf.size(), DaySums{});
    days = std::clamp(days, 0, 31);
    if (slotOf.empty() || days == 0) return perName(keep, slotOf, sums);

    // Every day text of the month begins with "<year>-<month>-"; the days are told apart here.
    const QString prefixText = yearText + QLatin1Char('-') + monthText + QLatin1Char('-');
    const QByteArray prefixBytes = prefixText.toUtf8();
    const std::string_view prefix(prefixBytes.constData(), size_t(prefixBytes.size()));
    // A stored date is always a whole yyyy-MM-dd text (the schema checks it), so for a
    // four-digit year and a two-digit month "contains the day text" means "is the day": the
    // month's dates are a range that the date index finds without reading the whole ledger.
    // Other texts take every record whose date holds the prefix; digits and '-' read the same
    // to instr() as to LIKE, which folds only the case of letters.
    const bool wholeDates = yearText.size() == 4 && monthText.size() == 2 && allDigits(yearText) && allDigits(monthText);
    TRowScan rows(connection,
                  wholeDates ? "select rowid, jine, riqi, xiangmu from payout where riqi between ? and ?"
                             : "select rowid, jine, riqi, xiangmu from payout where instr(riqi, ?) > 0",
                  wholeDates ? QVariantList{prefixText + QStringLiteral("01"), prefixText + QStringLiteral("31")}
                             : QVariantList{prefixText});
    struct Match {
        qint64 rowid;
        int slot;
        quint64 days;
        double amount;
    };
    std::vector<Match> matches;
    while (rows.next()) {
        if (rows.isNull(3)) continue;
        const auto slot = slotOf.find(rows.text(3));
        if (slot == slotOf.end()) continue;
        const quint64 matched = daysMatched(rows.text(2), prefix, days);
        if (matched) matches.push_back({rows.integer(0), slot->second, matched, rows.real(1)});
    }
    // The index hands the records over in date order; they are added up in record order.
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.rowid < b.rowid; });
    for (const Match& match : matches) {
        DaySums& cells = sums[match.slot];
        for (int d = 1; d <= days; ++d)
            if (match.days & (quint64(1) << d)) cells[d - 1] += match.amount;
    }
    return perName(keep, slotOf, sums);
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
