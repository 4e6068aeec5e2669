#include "data/ledger/ledgerstats.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "data/engine/numbers.h"
#include "data/engine/rowscan.h"

namespace LedgerStats {

namespace {

template <class Sums>
std::vector<Sums> copiesPerName(const std::vector<int>& slotOfName, const std::vector<Sums>& sums) {
    std::vector<Sums> result;
    result.reserve(slotOfName.size());
    for (const int slot : slotOfName) result.push_back(sums[size_t(slot)]);
    return result;
}

// The slot of each distinct name by its UTF-8 bytes, which is how SQL's = compares texts;
// looked up once for most records of a pass, so it is an open-addressed table with a cheap
// hash rather than a map of nodes. A hit is always a byte-for-byte match.
class NameSlots {
public:
    explicit NameSlots(const QStringList& names) {
        names_.reserve(names.size());
        for (const QString& name : names) names_.push_back(name.toUtf8());
        size_t capacity = 8;
        while (capacity < 2 * names_.size()) capacity *= 2;
        table_.assign(capacity, -1);
        mask_ = capacity - 1;
        slotOfName_.reserve(names_.size());
        for (const QByteArray& name : names_) {
            const std::string_view key(name.constData(), size_t(name.size()));
            int slot = find(key);
            if (slot < 0) {
                slot = int(keys_.size());
                keys_.push_back(key);
                size_t at = hash(key) & mask_;
                while (table_[at] >= 0) at = (at + 1) & mask_;
                table_[at] = slot;
            }
            slotOfName_.push_back(slot);
        }
    }
    NameSlots(const NameSlots&) = delete;
    NameSlots& operator=(const NameSlots&) = delete;

    // The number of distinct names.
    size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

    // The slot of the name with exactly these bytes, or -1.
    int find(std::string_view text) const {
        for (size_t at = hash(text) & mask_;; at = (at + 1) & mask_) {
            const int slot = table_[at];
            if (slot < 0) return -1;
            if (keys_[size_t(slot)] == text) return slot;
        }
    }

    // One copy of its slot's sums per name, duplicates included, in the order of the names.
    template <class Sums>
    std::vector<Sums> perName(const std::vector<Sums>& sums) const {
        return copiesPerName(slotOfName_, sums);
    }

    const std::vector<int>& slotOfName() const { return slotOfName_; }

private:
    // Every byte counts, eight at a time.
    static size_t hash(std::string_view text) {
        quint64 h = quint64(text.size()) * 0x9e3779b97f4a7c15ull;
        size_t at = 0;
        for (; at + 8 <= text.size(); at += 8) {
            quint64 word;
            std::memcpy(&word, text.data() + at, 8);
            h = (h ^ word) * 0xff51afd7ed558ccdull;
        }
        if (at < text.size()) {
            quint64 word = 0;
            std::memcpy(&word, text.data() + at, text.size() - at);
            h = (h ^ word) * 0xff51afd7ed558ccdull;
        }
        return size_t(h ^ (h >> 32));
    }

    std::vector<QByteArray> names_;
    std::vector<int> slotOfName_;
    // Views of names_, one per slot.
    std::vector<std::string_view> keys_;
    // Power-of-two size, at most half full; -1 is a free place.
    std::vector<int> table_;
    size_t mask_ = 0;
};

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

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A stored date's form yyyy-MM-dd, told by its length and dashes alone.
bool isDateForm(std::string_view date) { return date.size() == 10 && date[4] == '-' && date[7] == '-'; }

// The amount, the date and the name of every record of a ledger.
const char* everyRecord(Ledger ledger) {
    return ledger == Ledger::Income ? "select jine, riqi, renyuan from income" : "select jine, riqi, xiangmu from payout";
}

// The same, with the record's rowid, for the records after a rowid, so many at most.
const char* everyRecordInSlices(Ledger ledger) {
    return ledger == Ledger::Income ? "select jine, riqi, renyuan, rowid from income where rowid > ? order by rowid limit ?"
                                    : "select jine, riqi, xiangmu, rowid from payout where rowid > ? order by rowid limit ?";
}

// The month of a date of the stored form as the bit 1 << month; 0 where its month is no
// number from 1 to 12.
unsigned formMonth(std::string_view date) {
    const char tens = date[5];
    const char ones = date[6];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
    const int month = (tens - '0') * 10 + (ones - '0');
    return month >= 1 && month <= 12 ? 1u << month : 0;
}

// The number of the four digits at the start of a date, or -1.
int leadingYear(std::string_view date) {
    int year = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = date[size_t(i)];
        if (c < '0' || c > '9') return -1;
        year = year * 10 + (c - '0');
    }
    return year;
}

// The year test of a pass: whether a date text contains the year text, and the months whose
// "<year>-<MM>" it contains. For a four-digit year and a date of the stored form, four digits
// in a row occur only at the start, so both are read off in place; any other text is searched.
class YearText {
public:
    explicit YearText(const QString& yearText)
        : year_(yearText.toUtf8()), yearDash_(year_ + '-'), fourDigits_(yearText.size() == 4 && allDigits(yearText)) {}

    bool containedIn(std::string_view date) const {
        if (fourDigits_ && isDateForm(date)) return std::memcmp(date.data(), year_.constData(), 4) == 0;
        return date.find(std::string_view(year_.constData(), size_t(year_.size()))) != std::string_view::npos;
    }

    // For a date that contains the year.
    unsigned months(std::string_view date) const {
        if (fourDigits_ && isDateForm(date)) return formMonth(date);
        return monthsMatched(date, std::string_view(yearDash_.constData(), size_t(yearDash_.size())));
    }

private:
    QByteArray year_;
    QByteArray yearDash_;
    bool fourDigits_;
};

}  // namespace

unsigned monthsMatched(std::string_view date, std::string_view yearDash) {
    return unsigned(twoDigitsAfter(date, yearDash, 12));
}

quint64 daysMatched(std::string_view date, std::string_view yearMonthDash, int days) {
    return twoDigitsAfter(date, yearMonthDash, days);
}

LedgerScan scanLedger(const TScanSource& source, Ledger ledger, const QStringList& names,
                      const QString& yearText) {
    const NameSlots nameSlots(names);
    std::vector<MonthSums> sums(nameSlots.size(), MonthSums{});
    // The year text is digits, for which LIKE '%text%' is exactly "contains": there is no
    // case to fold and no wildcard in it.
    const YearText year(yearText);

    LedgerScan scan;
    TRowScan rows(source, everyRecord(ledger));
    while (rows.next()) {
        const TExactSum::Amount amount(rows.real(0));
        scan.totals.all.add(amount);
        const std::string_view date = rows.text(1);
        if (!date.data() || !year.containedIn(date)) continue;
        scan.totals.year.add(amount);
        if (nameSlots.empty()) continue;
        const std::string_view name = rows.text(2);
        if (!name.data()) continue;
        const int slot = nameSlots.find(name);
        if (slot < 0) continue;
        const unsigned months = year.months(date);
        for (int m = 1; m <= 12; ++m)
            if (months & (1u << m)) sums[size_t(slot)][m - 1].add(amount);
    }
    scan.columns = nameSlots.perName(sums);
    return scan;
}

std::optional<LedgerScan> YearBook::scanOf(const QString& yearText) const {
    if (irregular_ || yearText.size() != 4 || !allDigits(yearText)) return std::nullopt;
    LedgerScan scan;
    scan.totals.all = all_;
    const int block = blockOfYear_[size_t(yearText.toInt())];
    if (block < 0) {
        scan.columns.assign(slotOfName_.size(), MonthSums{});
        return scan;
    }
    scan.totals.year = yearTotals_[size_t(block)];
    std::vector<MonthSums> columns(slotCount_);
    const size_t first = size_t(block) * blockSize();
    for (size_t slot = 0; slot < slotCount_; ++slot)
        for (size_t month = 0; month < 12; ++month) columns[slot][month] = cells_.at(first + month * columnCount() + slot);
    scan.columns = copiesPerName(slotOfName_, columns);
    return scan;
}

std::shared_ptr<const YearBook> bookLedger(const TScanSource& source, Ledger ledger, const QStringList& names,
                                           const std::atomic<bool>* stop) {
    const NameSlots nameSlots(names);
    auto book = std::make_shared<YearBook>();
    book->blockOfYear_.assign(10000, -1);
    book->slotOfName_ = nameSlots.slotOfName();
    book->slotCount_ = nameSlots.size();
    const size_t columns = book->columnCount();
    const size_t unlisted = book->slotCount_;
    // Records of no year count in the all-time total alone.
    TExactSum noYear;
    // A slice of records at a time, each slice a statement of its own: the engine's read lock
    // is held while one slice is read, so a save made meanwhile waits milliseconds rather than
    // the whole reading. A write between two slices changes the file's data version, and the
    // books are kept under the version read before them, so books read across a write are
    // never taken.
    constexpr int kRecordsPerSlice = 20000;
    qint64 after = std::numeric_limits<qint64>::min();
    unsigned count = 0;
    for (int inSlice = kRecordsPerSlice; inSlice == kRecordsPerSlice;) {
        inSlice = 0;
        TRowScan rows(source, everyRecordInSlices(ledger), {after, kRecordsPerSlice});
        while (rows.next()) {
            ++inSlice;
            after = rows.integer(3);
            if (stop && ++count % 4096 == 0 && stop->load(std::memory_order_relaxed)) return nullptr;
            const TExactSum::Amount amount(rows.real(0));
            const std::string_view date = rows.text(1);
            if (!date.data()) {
                noYear.add(amount);
                continue;
            }
            if (!isDateForm(date)) {
                // Such a text may hold a year anywhere; only a pass of its own can tell.
                book->irregular_ = true;
                noYear.add(amount);
                continue;
            }
            const int yearNumber = leadingYear(date);
            if (yearNumber < 0) {
                noYear.add(amount);
                continue;
            }
            int& block = book->blockOfYear_[size_t(yearNumber)];
            if (block < 0) {
                block = int(book->cells_.size() / book->blockSize());
                book->cells_.grow(book->blockSize());
            }
            size_t slot = unlisted;
            if (!nameSlots.empty()) {
                const std::string_view name = rows.text(2);
                const int found = name.data() ? nameSlots.find(name) : -1;
                if (found >= 0) slot = size_t(found);
            }
            const unsigned month = formMonth(date);
            const size_t row = month ? size_t(std::countr_zero(month) - 1) : 12;
            book->cells_.add(size_t(block) * book->blockSize() + row * columns + slot, amount);
        }
    }
    // A year's total is the sum of its cells, the all-time total that of every year and the
    // records of none: the same records, each added once, so the same exact sums.
    const size_t blocks = book->cells_.size() / book->blockSize();
    book->yearTotals_.resize(blocks);
    for (size_t block = 0; block < blocks; ++block) {
        TExactSum& total = book->yearTotals_[block];
        for (size_t at = block * book->blockSize(); at < (block + 1) * book->blockSize(); ++at)
            total.add(book->cells_.at(at));
        book->all_.add(total);
    }
    book->all_.add(noYear);
    return book;
}

std::vector<DaySums> scanPayoutDays(const TScanSource& source, const QStringList& items,
                                    const QString& yearText, const QString& monthText, int days) {
    const NameSlots nameSlots(items);
    std::vector<DaySums> sums(nameSlots.size(), DaySums{});
    days = std::clamp(days, 0, 31);
    if (nameSlots.empty() || days == 0) return nameSlots.perName(sums);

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
    TRowScan rows(source,
                  wholeDates ? "select jine, riqi, xiangmu from payout where riqi between ? and ?"
                             : "select jine, riqi, xiangmu from payout where instr(riqi, ?) > 0",
                  wholeDates ? QVariantList{prefixText + QStringLiteral("01"), prefixText + QStringLiteral("31")}
                             : QVariantList{prefixText});
    while (rows.next()) {
        const std::string_view item = rows.text(2);
        if (!item.data()) continue;
        const int slot = nameSlots.find(item);
        if (slot < 0) continue;
        const quint64 matched = daysMatched(rows.text(1), prefix, days);
        if (!matched) continue;
        const TExactSum::Amount amount(rows.real(0));
        DaySums& cells = sums[size_t(slot)];
        for (int d = 1; d <= days; ++d)
            if (matched & (quint64(1) << d)) cells[d - 1].add(amount);
    }
    return nameSlots.perName(sums);
}

std::vector<AccountSums> sumsByAccount(const TScanSource& source, const QStringList& accounts) {
    const NameSlots nameSlots(accounts);
    std::vector<AccountSums> sums(nameSlots.size());
    if (!nameSlots.empty()) {
        const QByteArray depositBytes = QStringLiteral("存入").toUtf8();
        const std::string_view deposit(depositBytes.constData(), size_t(depositBytes.size()));
        TRowScan movements(source, "select kahao, xiangmu, jine from bank");
        while (movements.next()) {
            const std::string_view account = movements.text(0);
            if (!account.data()) continue;
            const int slot = nameSlots.find(account);
            if (slot < 0) continue;
            // A null kind is neither equal nor unequal to "存入" in SQL: it counts nowhere.
            const std::string_view kind = movements.text(1);
            if (!kind.data()) continue;
            const double amount = movements.real(2);
            if (kind == deposit)
                sums[size_t(slot)].deposits.add(amount);
            else
                sums[size_t(slot)].others.add(amount);
        }
    }
    return nameSlots.perName(sums);
}

namespace {

// A group's month as kept: '' for records without a date, else yyyy-MM of a stored date.
// Its month number, 0 for no date, or -1 for a key of another form.
int keptMonth(std::string_view month) {
    if (month.empty()) return 0;
    if (month.size() != 7 || month[4] != '-' || leadingYear(month) < 0) return -1;
    const unsigned bit = formMonth(month);
    return bit ? std::countr_zero(bit) : -1;
}

bool holdsEmptyName(const QStringList& names) {
    return std::any_of(names.begin(), names.end(), [](const QString& name) { return name.isEmpty(); });
}

// One ledger's year figures, added up group by group.
class YearFromGroups {
public:
    YearFromGroups(const QStringList& names, const QByteArray& year)
        : names_(names), sums_(names_.size(), MonthSums{}), year_(year) {}

    // False where the group's month is not of the stored form.
    bool add(std::string_view month, std::string_view name, qint64 units) {
        const int monthNumber = keptMonth(month);
        if (monthNumber < 0) return false;
        scan_.totals.all.addScaled(units);
        // A stored date contains a four-digit year text only at its start.
        if (monthNumber == 0 || std::memcmp(month.data(), year_.constData(), 4) != 0) return true;
        scan_.totals.year.addScaled(units);
        const int slot = names_.empty() ? -1 : names_.find(name);
        if (slot >= 0) sums_[size_t(slot)][size_t(monthNumber - 1)].addScaled(units);
        return true;
    }

    LedgerScan take() {
        scan_.columns = names_.perName(sums_);
        return std::move(scan_);
    }

private:
    const NameSlots names_;
    std::vector<MonthSums> sums_;
    const QByteArray& year_;
    LedgerScan scan_;
};

}  // namespace

std::optional<YearFigures> yearFiguresFromTotals(const TScanSource& source, const QStringList& members,
                                                 const QStringList& items, const QStringList& accounts,
                                                 const QString& yearText) {
    if (yearText.size() != 4 || !allDigits(yearText) || holdsEmptyName(members) || holdsEmptyName(items) ||
        holdsEmptyName(accounts))
        return std::nullopt;
    const QByteArray year = yearText.toUtf8();
    YearFromGroups income(members, year);
    YearFromGroups payout(items, year);
    const NameSlots accountSlots(accounts);
    std::vector<AccountSums> accountSums(accountSlots.size());
    const QByteArray depositBytes = QStringLiteral("存入").toUtf8();
    const std::string_view deposit(depositBytes.constData(), size_t(depositBytes.size()));
    TRowScan groups(source,
                    "SELECT ledger, month, person, item, card, units, others > 0 OR typeof(units) <> 'integer' "
                    "FROM find_totals WHERE ledger BETWEEN 1 AND 3");
    while (groups.next()) {
        if (groups.integer(6)) return std::nullopt;
        const qint64 units = groups.integer(5);
        switch (groups.integer(0)) {
        case 1:
            if (!income.add(groups.text(1), groups.text(2), units)) return std::nullopt;
            break;
        case 2:
            if (!payout.add(groups.text(1), groups.text(3), units)) return std::nullopt;
            break;
        default: {
            const int slot = accountSlots.empty() ? -1 : accountSlots.find(groups.text(4));
            if (slot < 0) break;
            const std::string_view kind = groups.text(3);
            if (kind.empty()) return std::nullopt;
            AccountSums& sums = accountSums[size_t(slot)];
            (kind == deposit ? sums.deposits : sums.others).addScaled(units);
        }
        }
    }
    return YearFigures{income.take(), payout.take(), accountSlots.perName(accountSums)};
}

double shown(const TExactSum& sum) { return StrToFloat(FloatToStr(sum.value())); }

double balanceShown(const AccountSums& sums) { return ExactDifference(shown(sums.deposits), shown(sums.others)); }

namespace {

QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The bank list's accounts in the order the home page lists them.
QStringList accountTexts(const TScanSource& source) {
    QStringList accounts;
    TRowScan rows(source, "SELECT yhmc, zh FROM Bank_Option ORDER BY rowid");
    while (rows.next()) accounts << textOf(rows.text(0)) + QLatin1Char('-') + textOf(rows.text(1));
    return accounts;
}

}  // namespace

WholeLedgerFigures wholeLedgerFigures(const TScanSource& source) {
    WholeLedgerFigures figures;
    figures.income = scanLedger(source, Ledger::Income, {}, QString()).totals.all.value();
    figures.payout = scanLedger(source, Ledger::Payout, {}, QString()).totals.all.value();
    // The bank table's total row adds the balances as its cells show them.
    TExactSum bank;
    for (const AccountSums& sums : sumsByAccount(source, accountTexts(source)))
        bank.add(StrToFloat(FloatToStr(balanceShown(sums))));
    figures.bank = bank.value();
    return figures;
}

}  // namespace LedgerStats
