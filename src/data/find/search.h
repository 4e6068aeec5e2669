#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ledger/exactsum.h"
#include "data/engine/rowscan.h"

// Finding records in the three ledgers by any part of their person, item, card number and
// note, through the search index (search.sql), with the filters of the find view and the
// command line. Both read only.

enum class TLedgerKind { Income = 1, Payout = 2, Bank = 3 };

// The ledger's table and its name on the command line and in exports: income, payout, bank.
QString LedgerTableName(TLedgerKind ledger);
std::optional<TLedgerKind> LedgerFromName(const QString& name);

struct TFindCriteria {
    // Words separated by blanks; a record matches when each word is part of one of its texts.
    // Latin letters match in either case; everything else exactly.
    QString text;
    // Empty: every ledger.
    std::optional<TLedgerKind> ledger;
    // Invalid: open on that side.
    QDate from, to;
    std::optional<double> minAmount, maxAmount;
    // Empty: any. Otherwise the record's person (item) is exactly this text.
    QString person, item;
    // Empty: any. Otherwise the record is a bank movement of exactly this account (card number).
    QString card;

    // Nothing to look for: no word and no filter that narrows the records.
    bool isBlank() const;
};

struct TFindHit {
    TLedgerKind ledger = TLedgerKind::Income;
    qint64 id = 0;
    QString date, person, item, card;
    std::optional<double> amount;
    QString note;
};

struct TFindTotals {
    qint64 count(TLedgerKind ledger) const { return counts[std::size_t(ledger) - 1]; }
    double sum(TLedgerKind ledger) const { return sums[std::size_t(ledger) - 1].value(); }
    qint64 count() const { return counts[0] + counts[1] + counts[2]; }

    std::array<qint64, 3> counts{};
    std::array<TExactSum, 3> sums{};
    // The matching bank movements' amounts by kind, as an account's balance takes them: its
    // deposits ("存入") and its other movements (any other kind; a movement without a kind
    // counts in neither).
    TExactSum bankDeposits, bankOthers;
};

// The rule a record must meet, prepared once per search: what the index finds is always
// checked against it, and a pass over the ledgers applies it alone.
class TFindRule {
public:
    explicit TFindRule(const TFindCriteria& criteria);

    const QStringList& words() const { return words_; }
    bool covers(TLedgerKind ledger) const;
    bool limitsAmount() const { return minAmount_ || maxAmount_; }
    // The amount bounds and the exact person, item and account as conditions on a ledger's columns, their
    // values appended: a pass then reads only the records within them (each is still checked
    // by matches).
    QStringList sqlConditions(QVariantList& values) const;
    // Every word is part of one of these texts.
    bool holdsEveryWord(std::initializer_list<std::string_view> fields) const;
    // The record's values as the engine gives them (UTF-8); a null text has no data.
    bool matches(TLedgerKind ledger, std::string_view date, std::string_view person, std::string_view item,
                 std::string_view card, const std::optional<double>& amount, std::string_view note) const;

private:
    QStringList words_;
    std::vector<std::string> foldedWords_;
    std::optional<TLedgerKind> ledger_;
    std::string from_, to_, person_, item_, card_;
    bool hasPerson_ = false, hasItem_ = false, hasCard_ = false;
    std::optional<double> minAmount_, maxAmount_;
    mutable std::string folded_;
};

// A search given up through TFinder::setStop.
struct EFindStopped {};

class TFinder {
public:
    explicit TFinder(const TScanSource& source) : source_(source) {}

    // A flag another thread may raise to end a search early: the search then raises
    // EFindStopped. The flag must outlive the finder.
    void setStop(const std::atomic<bool>* stop) { stop_ = stop; }

    // The first `limit` matching records, newest first (by date, then Id).
    QList<TFindHit> first(const TFindCriteria& criteria, int limit) const;
    // How many records match and their amounts' exact sum, per ledger.
    TFindTotals totals(const TFindCriteria& criteria) const;
    // The same totals from a pass over every record, without the index: for criteria the
    // index cannot narrow, and as the measure the index is held to.
    TFindTotals totalsByPass(const TFindCriteria& criteria) const;
    // Every matching record from a pass over the ledgers, newest first.
    QList<TFindHit> everyByPass(const TFindCriteria& criteria) const;
    // Every matching record, newest first, each handed to `take` as soon as it is read; `take`
    // returns false to stop. Only one batch of the index's candidates is held at a time, so the
    // memory does not grow with the number of matches.
    void eachNewestFirst(const TFindCriteria& criteria, const std::function<bool(const TFindHit&)>& take) const;

private:
    struct IndexQuery;
    IndexQuery indexQueryFor(const TFindRule& rule, const TFindCriteria& criteria) const;
    // The index's terms for the persons, items and card numbers that hold a word.
    QSet<QString> nameCodesHolding(const QString& folded) const;
    // The index's term for exactly this name; empty when no record has held it.
    QString nameCode(const QString& name) const;
    // The index's terms for the notes that hold a word of one or two characters.
    QSet<QString> noteTrigramsHolding(const QString& folded) const;
    QList<TFindHit> fetchChecked(const TFindRule& rule, const std::vector<qint64>& keys) const;
    // The first `count` matching records with keys in a range, newest first, from a pass.
    QList<TFindHit> firstByPass(const TFindRule& rule, qint64 lowKey, qint64 highKey, qsizetype count) const;
    // Totals from the records the index names, each read and checked.
    TFindTotals totalsOfCandidates(const TFindRule& rule, const IndexQuery& query) const;
    // Totals from the kept counts (findtotals.sql) for the records whose names hold every word,
    // plus the records matched through their notes alone.
    TFindTotals totalsFromGroups(const TFindRule& rule, const TFindCriteria& criteria, const IndexQuery& query) const;
    // The records of one month (empty: without a date) within the date range whose names hold
    // every word.
    void addMonthByRecords(const TFindRule& rule, const TFindCriteria& criteria, TLedgerKind ledger, const QString& month,
                           TFindTotals& totals) const;
    void addNoteOnlyMatches(const TFindRule& rule, const IndexQuery& query, TFindTotals& totals) const;
    // The index's candidates by ledger, read and checked; a ledger with many read whole.
    template <typename Visit>
    void passOverCandidates(const TFindRule& rule, const IndexQuery& query, const QString& match, Visit visit) const;
    template <typename Visit>
    void passOver(const TFindRule& rule, TLedgerKind ledger, const QList<qint64>& ids, Visit visit) const;
    // The records meeting the conditions (ANDed; none: every record) and the rule.
    template <typename Visit>
    void passOver(const TFindRule& rule, TLedgerKind ledger, QStringList conditions, QVariantList values,
                  Visit visit) const;

    void checkStop() const {
        if (stop_ && stop_->load(std::memory_order_relaxed)) throw EFindStopped{};
    }

    TScanSource source_;
    const std::atomic<bool>* stop_ = nullptr;
};
