#include "data/ledger/keptcheck.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <sqlite3.h>

#include "data/engine/connection.h"
#include "data/find/search.h"
#include "data/ledger/schema.h"

namespace {

// Appends a text and a separator no text holds.
void appendPart(std::string& key, std::string_view text) {
    key.append(text.data() ? text : std::string_view());
    key.push_back('\0');
}

// The key columns (the first `columns` of a row) as one byte string.
std::string keyOf(const TRowScan& rows, int columns) {
    std::string key;
    for (int column = 0; column < columns; ++column) appendPart(key, rows.text(column));
    return key;
}

// Counts by key, looked up with a buffer that is copied only for a key met the first time.
template <typename Value>
using Tally = std::unordered_map<std::string, Value>;

// A group of find_totals: its records, the exact sum of their amounts in scaled form (in units
// of 10^-4) and how many amounts are in another form.
struct GroupSums {
    qint64 records = 0;
    __int128 units = 0;
    qint64 others = 0;
};

// What the ledgers hold, gathered in one pass over each: the groups of find_totals, how many
// records hold each name (the search index's codes) and each note under its item (note_use).
struct LedgerContents {
    Tally<GroupSums> groups;
    Tally<qint64> names;
    Tally<qint64> notes;
};

// An amount in the scaled form of find_totals, as the engine tells it in find_totals_source
// (findtotals.sql): below 450359962737.0496 in magnitude and round(jine * 10000) / 10000.0 = jine,
// round() as the engine rounds, half away from zero through a 64-bit integer.
bool scaledUnits(double amount, qint64& units) {
    if (!(std::fabs(amount) < 450359962737.0496)) return false;
    const double scaled = amount * 10000;
    const double rounded = scaled < 0 ? -double(qint64(-scaled + 0.5)) : double(qint64(scaled + 0.5));
    if (rounded / 10000.0 != amount) return false;
    units = qint64(rounded);
    return true;
}

void gatherLedger(const TScanSource& source, TLedgerKind ledger, LedgerContents& contents) {
    const bool bank = ledger == TLedgerKind::Bank;
    TRowScan rows(source, qPrintable(QStringLiteral("SELECT riqi, renyuan, xiangmu, %1, jine, beizhu FROM %2")
                                         .arg(QLatin1String(bank ? "kahao" : "NULL"), LedgerTableName(ledger))));
    const std::string ledgerNumber(1, char('0' + int(ledger)));
    const QByteArray ledgerName = LedgerTableName(ledger).toUtf8();
    std::string key;
    while (rows.next()) {
        const std::string_view date = rows.text(0), person = rows.text(1), item = rows.text(2), card = rows.text(3),
                               note = rows.text(5);
        key.assign(ledgerNumber).push_back('\0');
        appendPart(key, date.data() ? date.substr(0, 7) : std::string_view());
        appendPart(key, person);
        appendPart(key, item);
        appendPart(key, card);
        GroupSums& group = contents.groups[key];
        ++group.records;
        if (!rows.isNull(4)) {
            qint64 units = 0;
            if (scaledUnits(rows.real(4), units))
                group.units += units;
            else
                ++group.others;
        }
        // A record holds each of its names' codes once, however many of its names are one.
        const auto held = [](std::string_view name) { return name.data() && !name.empty(); };
        const auto countName = [&](std::string_view name) { ++contents.names[key.assign(name)]; };
        if (held(person)) countName(person);
        if (held(item) && item != person) countName(item);
        if (held(card) && card != person && card != item) countName(card);
        if (held(note)) {
            key.assign(ledgerName.constData(), size_t(ledgerName.size())).push_back('\0');
            appendPart(key, item);
            appendPart(key, note);
            ++contents.notes[key];
        }
    }
}

// Sums of integers that could pass the engine's 64 bits are asked for in two parts, the bits
// from `shift` up and those below, each of which no realistic count of rows makes overflow.
__int128 joined(const TRowScan& rows, int high, int low, int shift) {
    return __int128(rows.integer(high)) * (__int128(1) << shift) + rows.integer(low);
}

bool findTotalsDrifted(const TScanSource& source, const Tally<GroupSums>& groups) {
    TRowScan rows(source, "SELECT ledger, month, person, item, card, records, others, typeof(units), "
                          "units >> 26, units & 67108863 FROM find_totals");
    std::size_t kept = 0;
    while (rows.next()) {
        ++kept;
        std::string key = std::to_string(rows.integer(0));
        key.push_back('\0');
        for (int column = 1; column < 5; ++column) appendPart(key, rows.text(column));
        const auto found = groups.find(key);
        if (found == groups.end() || found->second.records != rows.integer(5) || found->second.others != rows.integer(6))
            return true;
        // A real is what an addition past the engine's integers left: never exact. A group
        // without units is one whose records are read, never wrong.
        const std::string_view type = rows.text(7);
        if (type == "real" || (type == "integer" && joined(rows, 8, 9, 26) != found->second.units)) return true;
    }
    return kept != groups.size();
}

// What the index lists for every record, its key (search.sql), from the ledgers themselves.
constexpr const char* kRecordKeys =
    "SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 1) AS key FROM income "
    "UNION ALL SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 2) FROM payout "
    "UNION ALL SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 3) FROM bank";

bool searchIndexDrifted(const TScanSource& source, const Tally<qint64>& names) {
    const auto countAndSum = [&source](const char* sql, const QVariantList& values) {
        TRowScan rows(source, sql, values);
        rows.next();
        return std::pair<qint64, __int128>(rows.integer(0), joined(rows, 1, 2, 32));
    };
    // Every record holds the trigram char(3, 3, 3).
    if (countAndSum("SELECT count(*), sum(rowid >> 32), sum(rowid & 4294967295) FROM search_index "
                    "WHERE search_index MATCH ?",
                    {QStringLiteral("\"\3\3\3\"")}) !=
        countAndSum(qPrintable(QStringLiteral("SELECT count(*), sum(key >> 32), sum(key & 4294967295) FROM (%1)")
                                   .arg(QLatin1String(kRecordKeys))),
                    {}))
        return true;

    TRowScan rows(source, "SELECT word, (SELECT count(*) FROM search_index WHERE search_index MATCH "
                          "'\"' || char(2, 57344 + id % 6400, 57344 + id / 6400) || '\"') FROM search_names");
    std::size_t listed = 0;
    while (rows.next()) {
        const auto found = names.find(std::string(rows.text(0)));
        const qint64 held = found == names.end() ? 0 : found->second;
        if (held > 0) ++listed;
        if (held != rows.integer(1)) return true;
    }
    // A name missing from the list has no code for the index to give.
    return listed != names.size();
}

bool suggestionsDrifted(const TScanSource& source, const Tally<qint64>& notes) {
    TRowScan rows(source, "SELECT ledger, item, note, uses FROM note_use");
    std::size_t kept = 0;
    while (rows.next()) {
        ++kept;
        const auto found = notes.find(keyOf(rows, 3));
        if (found == notes.end() || found->second != rows.integer(3)) return true;
    }
    return kept != notes.size();
}

// One read transaction on a handle of its own (TReadSnapshot makes it on a connection's), so the
// three comparisons see one moment of the file whatever the program writes meanwhile.
class HandleSnapshot {
public:
    explicit HandleSnapshot(TReadHandle* handle) : db_(handle ? handle->get() : nullptr) {
        if (db_ && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EEngineFault(QString::fromUtf8(sqlite3_errmsg(db_)), sqlite3_extended_errcode(db_));
    }
    ~HandleSnapshot() {
        if (db_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    HandleSnapshot(const HandleSnapshot&) = delete;
    HandleSnapshot& operator=(const HandleSnapshot&) = delete;

private:
    sqlite3* db_;
};

}  // namespace

TKeptDrift CompareKeptTables(const TScanSource& source) {
    const HandleSnapshot snapshot(source.handle());
    std::optional<TReadSnapshot> connectionSnapshot;
    if (source.connection()) connectionSnapshot.emplace(source.connection());
    LedgerContents contents;
    for (TLedgerKind ledger : {TLedgerKind::Income, TLedgerKind::Payout, TLedgerKind::Bank})
        gatherLedger(source, ledger, contents);
    TKeptDrift drift;
    drift.findTotals = findTotalsDrifted(source, contents.groups);
    drift.searchIndex = searchIndexDrifted(source, contents.names);
    drift.suggestions = suggestionsDrifted(source, contents.notes);
    return drift;
}

void RebuildKeptTables(const QSqlDatabase& db, const TKeptDrift& drift) {
    if (drift.findTotals) RebuildFindTotals(db);
    if (drift.searchIndex) RebuildSearchIndex(db);
    if (drift.suggestions) RebuildSuggestions(db);
}

QString KeptTablesRebuiltMessage(const TKeptDrift& drift) {
    QStringList parts;
    if (drift.findTotals) parts << QCoreApplication::translate("KeptCheck", "查找的合计");
    if (drift.searchIndex) parts << QCoreApplication::translate("KeptCheck", "查找的索引");
    if (drift.suggestions) parts << QCoreApplication::translate("KeptCheck", "备注的提示");
    return QCoreApplication::translate("KeptCheck", "%1与账本不符，已按账本重建。")
        .arg(parts.join(QCoreApplication::translate("KeptCheck", "、")));
}

TKeptCheck::TKeptCheck(TConnection* connection, QObject* parent) : QObject(parent), connection_(connection) {}

TKeptCheck::~TKeptCheck() { stop(); }

void TKeptCheck::stop() {
    stop_ = true;
    {
        const std::lock_guard<std::mutex> lock(handleMutex_);
        if (handle_) sqlite3_interrupt(handle_);
    }
    if (thread_.joinable()) thread_.join();
    stop_ = false;
}

void TKeptCheck::start() {
    stop();
    const int generation = ++generation_;
    const TReadHandle::Target target = TReadHandle::targetOf(connection_);
    thread_ = std::thread([this, target, generation] {
        TKeptDrift drift;
        bool compared = false;
        try {
            TReadHandle handle(target);
            {
                const std::lock_guard<std::mutex> lock(handleMutex_);
                handle_ = handle.get();
            }
            // Forgotten before the handle is closed, so stop() never interrupts a closed one.
            const auto forget = qScopeGuard([this] {
                const std::lock_guard<std::mutex> lock(handleMutex_);
                handle_ = nullptr;
            });
            if (!stop_) {
                drift = CompareKeptTables(handle);
                compared = true;
            }
        } catch (const Exception&) {
            // Interrupted, or the file not readable now: the next start compares again.
        }
        if (stop_) return;
        QMetaObject::invokeMethod(this, [this, generation, drift, compared] { takeResult(generation, drift, compared); },
                                  Qt::QueuedConnection);
    });
}

void TKeptCheck::takeResult(int generation, TKeptDrift drift, bool compared) {
    if (generation != generation_) return;  // a later start has replaced this comparison
    if (thread_.joinable()) thread_.join();
    if (compared && drift.any() && connection_ && connection_->Connected()) {
        try {
            TTransaction transaction(connection_);
            RebuildKeptTables(connection_->database(), drift);
            transaction.commit();
            emit rebuilt(KeptTablesRebuiltMessage(drift));
        } catch (const Exception&) {
            // A damaged or busy file is told by the write that meets it; the next start
            // compares again.
        }
    }
    emit finished();
}
