#include "stats/ledgerstats.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "data/errors.h"

#include <dlfcn.h>

#include <string_view>
#include <unordered_map>

namespace LedgerStats {

bool readEngineDirectly = true;

namespace {

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) throw EDatabaseError(query.lastError().text());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw EDatabaseError(query.lastError().text());
    return query;
}

void checkEnd(const QSqlQuery& query) {
    if (query.lastError().isValid()) throw EDatabaseError(query.lastError().text());
}

// Rows read straight from the SQLite engine behind the Qt connection. A row through
// QSqlQuery costs a few hundred nanoseconds (variants, UTF-16 copies of every text); the
// engine hands out UTF-8 bytes and doubles in place, which keeps a million-record pass well
// under a second. The engine is the library the Qt driver has already loaded; its entry
// points are looked up at run time, and without them the QSqlQuery path is used.
struct sqlite3;
struct sqlite3_stmt;

class Engine {
public:
    static const Engine* get() {
        if (!readEngineDirectly) return nullptr;
        static const Engine engine;
        return engine.ok_ ? &engine : nullptr;
    }

    class Statement {
    public:
        Statement(const Engine* e, sqlite3* db, const char* sql) : e_(e), db_(db) {
            if (e_->prepare(db, sql, -1, &stmt_, nullptr) != 0) fail();
        }
        ~Statement() { e_->finalize(stmt_); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool next() {
            const int rc = e_->step(stmt_);
            if (rc == 100) return true;   // a row
            if (rc == 101) return false;  // done
            fail();
            return false;
        }
        bool isNull(int col) const { return e_->columnType(stmt_, col) == 5; }
        double real(int col) const { return e_->columnDouble(stmt_, col); }
        // The value as UTF-8 text, as SQL compares and matches it; empty view for a null.
        std::string_view text(int col) const {
            const auto* p = e_->columnText(stmt_, col);
            if (!p) return {};
            return {reinterpret_cast<const char*>(p), size_t(e_->columnBytes(stmt_, col))};
        }

    private:
        [[noreturn]] void fail() const { throw EDatabaseError(QString::fromUtf8(e_->errmsg(db_))); }
        const Engine* e_;
        sqlite3* db_;
        sqlite3_stmt* stmt_ = nullptr;
    };

    static sqlite3* handleOf(const QSqlDatabase& db) {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
        return *static_cast<sqlite3* const*>(handle.constData());
    }

private:
    Engine() {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return;
        ok_ = load(lib, prepare, "sqlite3_prepare_v2") && load(lib, step, "sqlite3_step") &&
              load(lib, finalize, "sqlite3_finalize") && load(lib, columnType, "sqlite3_column_type") &&
              load(lib, columnDouble, "sqlite3_column_double") &&
              load(lib, columnText, "sqlite3_column_text") && load(lib, columnBytes, "sqlite3_column_bytes") &&
              load(lib, errmsg, "sqlite3_errmsg");
    }
    template <class F>
    static bool load(void* lib, F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(lib, name));
        return f != nullptr;
    }

    bool ok_ = false;
    int (*prepare)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
    int (*step)(sqlite3_stmt*) = nullptr;
    int (*finalize)(sqlite3_stmt*) = nullptr;
    int (*columnType)(sqlite3_stmt*, int) = nullptr;
    double (*columnDouble)(sqlite3_stmt*, int) = nullptr;
    const unsigned char* (*columnText)(sqlite3_stmt*, int) = nullptr;
    int (*columnBytes)(sqlite3_stmt*, int) = nullptr;
    const char* (*errmsg)(sqlite3*) = nullptr;
};

bool allAsciiDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    return true;
}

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

unsigned monthsMatchedBytes(std::string_view date, std::string_view yearDash) {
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

// A null amount reads 0, as a dataset field's float value does.
inline double amountOf(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

// Index of each distinct name; duplicates of the list share one slot.
QHash<QString, int> slotIndex(const QStringList& names, std::vector<int>& slotOfName) {
    QHash<QString, int> slotByName;
    slotOfName.clear();
    for (const QString& name : names) {
        auto it = slotByName.constFind(name);
        if (it == slotByName.constEnd()) it = slotByName.insert(name, int(slotByName.size()));
        slotOfName.push_back(*it);
    }
    return slotByName;
}

}  // namespace

unsigned monthsMatched(const QString& dateText, const QString& yearDash) {
    // Usually one hit at the start of a yyyy-MM-dd text; the loop keeps the rule of a text
    // match ("contains") for any text a record might hold.
    unsigned months = 0;
    const qsizetype last = dateText.size() - yearDash.size() - 2;
    for (qsizetype at = dateText.indexOf(yearDash); at >= 0 && at <= last;
         at = dateText.indexOf(yearDash, at + 1)) {
        const QChar tens = dateText.at(at + yearDash.size());
        const QChar ones = dateText.at(at + yearDash.size() + 1);
        if (!tens.isDigit() || !ones.isDigit() || tens.unicode() > '1') continue;
        const int month = (tens.unicode() - '0') * 10 + (ones.unicode() - '0');
        if (month >= 1 && month <= 12) months |= 1u << month;
    }
    return months;
}

namespace {

// The year text of the dashboard is digits, for which "contains" is exactly what LIKE
// '%text%' does (no case to fold, no wildcard); other texts take the SQL path.
bool scanDirect(const QSqlDatabase& db, Ledger ledger, const QStringList& names,
                const QString& yearText, LedgerScan& scan) {
    const Engine* engine = Engine::get();
    sqlite3* handle = Engine::handleOf(db);
    if (!engine || !handle || !allAsciiDigits(yearText)) return false;

    std::vector<QByteArray> keep;
    const auto slotOf = byteSlots(names, keep);
    std::vector<MonthSums> sums(slotOf.size(), MonthSums{});
    const QByteArray year = yearText.toLatin1();
    const QByteArray yearDashBytes = year + '-';
    const std::string_view yearView(year.constData(), size_t(year.size()));
    const std::string_view yearDash(yearDashBytes.constData(), size_t(yearDashBytes.size()));

    Engine::Statement rows(engine, handle,
                           ledger == Ledger::Income
                               ? "select jine, riqi, renyuan from income order by rowid"
                               : "select jine, riqi, xiangmu from payout order by rowid");
    while (rows.next()) {
        const double amount = rows.isNull(0) ? 0.0 : rows.real(0);
        scan.totals.all += amount;
        if (rows.isNull(1)) continue;
        const std::string_view date = rows.text(1);
        if (date.find(yearView) == std::string_view::npos) continue;
        scan.totals.year += amount;
        if (slotOf.empty() || rows.isNull(2)) continue;
        const auto slot = slotOf.find(rows.text(2));
        if (slot == slotOf.end()) continue;
        const unsigned months = monthsMatchedBytes(date, yearDash);
        for (int m = 1; m <= 12; ++m)
            if (months & (1u << m)) sums[slot->second][m - 1] += amount;
    }
    scan.columns.reserve(names.size());
    for (const QByteArray& name : keep)
        scan.columns.push_back(sums[slotOf.at(std::string_view(name.constData(), size_t(name.size())))]);
    return true;
}

bool accountsDirect(const QSqlDatabase& db, const QStringList& accounts, std::vector<AccountSums>& rows) {
    const Engine* engine = Engine::get();
    sqlite3* handle = Engine::handleOf(db);
    if (!engine || !handle) return false;
    std::vector<QByteArray> keep;
    const auto slotOf = byteSlots(accounts, keep);
    std::vector<AccountSums> sums(slotOf.size());
    if (!slotOf.empty()) {
        const QByteArray depositBytes = QStringLiteral("存入").toUtf8();
        const std::string_view deposit(depositBytes.constData(), size_t(depositBytes.size()));
        Engine::Statement movements(engine, handle, "select kahao, xiangmu, jine from bank order by rowid");
        while (movements.next()) {
            // A null kind is neither equal nor unequal to "存入" in SQL: it counts nowhere.
            if (movements.isNull(0) || movements.isNull(1)) continue;
            const auto slot = slotOf.find(movements.text(0));
            if (slot == slotOf.end()) continue;
            const double amount = movements.isNull(2) ? 0.0 : movements.real(2);
            if (movements.text(1) == deposit)
                sums[slot->second].deposits += amount;
            else
                sums[slot->second].others += amount;
        }
    }
    rows.reserve(accounts.size());
    for (const QByteArray& name : keep)
        rows.push_back(sums[slotOf.at(std::string_view(name.constData(), size_t(name.size())))]);
    return true;
}

}  // namespace

LedgerScan scanLedger(const QSqlDatabase& db, Ledger ledger, const QStringList& names,
                      const QString& yearText) {
    LedgerScan direct;
    if (scanDirect(db, ledger, names, yearText, direct)) return direct;
    std::vector<int> slotOfName;
    const QHash<QString, int> slotByName = slotIndex(names, slotOfName);
    std::vector<MonthSums> sums(slotByName.size(), MonthSums{});
    LedgerTotals totals;

    // Every record passes for the all-time total, but only those of the year bring their name
    // and date along: texts are what makes a row expensive. The year text is digits, so
    // LIKE's case folding and wildcards play no part in the month match made below.
    const bool matrix = !slotByName.isEmpty();
    QString sql;
    if (ledger == Ledger::Income)
        sql = matrix ? QStringLiteral("select jine, riqi like ?, iif(riqi like ?, renyuan, null), "
                                      "iif(riqi like ?, riqi, null) from income order by rowid")
                     : QStringLiteral("select jine, riqi like ? from income order by rowid");
    else
        sql = matrix ? QStringLiteral("select jine, riqi like ?, iif(riqi like ?, xiangmu, null), "
                                      "iif(riqi like ?, riqi, null) from payout order by rowid")
                     : QStringLiteral("select jine, riqi like ? from payout order by rowid");
    const QString yearPattern = QStringLiteral("%") + yearText + QStringLiteral("%");
    const QString monthsPattern = QStringLiteral("%") + yearText + QStringLiteral("-%");
    QVariantList values{yearPattern};
    if (matrix) values << monthsPattern << monthsPattern;
    QSqlQuery query = run(db, sql, values);
    const QString yearDash = yearText + QLatin1Char('-');
    while (query.next()) {
        const double amount = amountOf(query.value(0));
        totals.all += amount;
        if (query.value(1).toInt() != 1) continue;
        totals.year += amount;
        if (!matrix) continue;
        const QVariant name = query.value(2);
        if (name.isNull()) continue;
        const auto slot = slotByName.constFind(name.toString());
        if (slot == slotByName.constEnd()) continue;
        const unsigned months = monthsMatched(query.value(3).toString(), yearDash);
        for (int m = 1; m <= 12; ++m)
            if (months & (1u << m)) sums[*slot][m - 1] += amount;
    }
    checkEnd(query);

    LedgerScan scan;
    scan.totals = totals;
    scan.columns.reserve(names.size());
    for (int slot : slotOfName) scan.columns.push_back(sums[slot]);
    return scan;
}

std::vector<AccountSums> sumsByAccount(const QSqlDatabase& db, const QStringList& accounts) {
    std::vector<AccountSums> direct;
    if (accountsDirect(db, accounts, direct)) return direct;
    std::vector<int> slotOfName;
    const QHash<QString, int> slotByName = slotIndex(accounts, slotOfName);
    std::vector<AccountSums> sums(slotByName.size());

    if (!slotByName.isEmpty()) {
        QSqlQuery query = run(db, QStringLiteral("select kahao, xiangmu, jine from bank order by rowid"), {});
        const QString deposit = QStringLiteral("存入");
        while (query.next()) {
            const QVariant card = query.value(0);
            const QVariant kind = query.value(1);
            // A null kind is neither equal nor unequal to "存入" in SQL: it counts nowhere.
            if (card.isNull() || kind.isNull()) continue;
            const auto slot = slotByName.constFind(card.toString());
            if (slot == slotByName.constEnd()) continue;
            const double amount = amountOf(query.value(2));
            if (kind.toString() == deposit)
                sums[*slot].deposits += amount;
            else
                sums[*slot].others += amount;
        }
        checkEnd(query);
    }

    std::vector<AccountSums> rows;
    rows.reserve(accounts.size());
    for (int slot : slotOfName) rows.push_back(sums[slot]);
    return rows;
}

}  // namespace LedgerStats
