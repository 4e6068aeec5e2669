#include "data/find/search.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

namespace {

// The key the index gives a record (search.sql): day number, Id, ledger.
constexpr int kDayShift = 40;
constexpr qint64 kIdMask = (qint64(1) << 38) - 1;
// More trigrams than this for one short word make the index slower than checking records.
constexpr int kMostTermsPerWord = 400;
// Candidates looked up one by one before the rest of a search is read in a pass instead.
constexpr qint64 kMostCandidatesWalked = 16384;
// A name's code in the index: char(2), then its row in search_names in two digits of this base,
// from this character on (search.sql).
constexpr qint64 kCodeDigits = 6400;
constexpr qint64 kCodeBase = 0xE000;

qint64 dayNumber(const QDate& date) { return date.toJulianDay() - 1721059; }

TLedgerKind ledgerOfKey(qint64 key) { return TLedgerKind(key & 3); }
qint64 idOfKey(qint64 key) { return (key >> 2) & kIdMask; }

// A date as the ledgers keep it (yyyy-MM-dd, checked by the schema), read without the general
// date parser, which costs more than the rest of a hit.
QDate storedDate(QStringView text) {
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) return {};
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

qint64 keyOf(const TFindHit& hit) {
    const QDate date = storedDate(hit.date);
    const qint64 day = date.isValid() ? dayNumber(date) : 0;
    return (day << kDayShift) + (hit.id << 2) + qint64(hit.ledger);
}

// Each character of the Basic Multilingual Plane as the search compares it: the letters of
// the Latin script in small (accented ones too: É as é, Ǆ as ǆ, Ａ as ａ), every other
// character as it is. The index's trigrams fold the same letters the same way (and more,
// which only adds candidates that the check of each record then drops).
const std::array<char16_t, 0x10000>& latinFolding() {
    static const std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> folding{};
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t lower = QChar::script(c) == QChar::Script_Latin ? QChar::toLower(c) : c;
            folding[c] = char16_t(lower < 0x10000 && !QChar::isSurrogate(lower) ? lower : c);
        }
        return folding;
    }();
    return table;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The UTF-8 text with its Latin letters folded (latinFolding). Chinese characters, the most
// of a household's texts, are copied without a look-up: no Latin letter lies among them.
void foldInto(std::string& out, std::string_view text) {
    const std::array<char16_t, 0x10000>& folding = latinFolding();
    out.clear();
    out.reserve(text.size());
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            out += char(lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead);
            ++at;
        } else if (lead >= 0xC2 && lead < 0xE0 && end - at >= 2 && (at[1] & 0xC0) == 0x80) {
            appendUtf8(out, folding[((lead & 0x1F) << 6) | (at[1] & 0x3F)]);
            at += 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && end - at >= 3 && (at[1] & 0xC0) == 0x80 && (at[2] & 0xC0) == 0x80) {
            const char32_t c = ((lead & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F);
            if (c >= 0x3000 && c < 0xA000)
                out.append(reinterpret_cast<const char*>(at), 3);
            else
                appendUtf8(out, folding[c]);
            at += 3;
        } else {
            out += char(lead);  // four-byte characters and broken bytes as they are
            ++at;
        }
    }
}

// The same folding for a text held as UTF-16, character for character.
QString foldedLatin(const QString& text) {
    const std::array<char16_t, 0x10000>& folding = latinFolding();
    QString folded = text;
    for (QChar& c : folded)
        if (!c.isSurrogate()) c = QChar(folding[c.unicode()]);
    return folded;
}

// Whether a folded word holds a letter beyond ASCII that SQLite's lower() leaves as it is.
bool holdsWideLatinLetter(const QString& folded) {
    return std::any_of(folded.begin(), folded.end(),
                       [](QChar c) { return c.unicode() >= 0x80 && c.script() == QChar::Script_Latin; });
}

QStringList wordsOf(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace() || c.unicode() < 0x20) {
            if (!word.isEmpty()) words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) words << word;
    words.removeDuplicates();
    return words;
}

// A term of the index's query language: the text taken literally.
QString quotedTerm(const QList<uint>& codePoints, qsizetype at) {
    QString term = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData() + at), 3);
    return QLatin1Char('"') + term.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

std::string_view view(const TRowScan& rows, int column) { return rows.text(column); }

QString stringOf(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

const char* selectOf(TLedgerKind ledger) {
    switch (ledger) {
    case TLedgerKind::Income: return "SELECT Id, riqi, renyuan, xiangmu, NULL, jine, beizhu FROM income";
    case TLedgerKind::Payout: return "SELECT Id, riqi, renyuan, xiangmu, NULL, jine, beizhu FROM payout";
    case TLedgerKind::Bank: return "SELECT Id, riqi, renyuan, xiangmu, kahao, jine, beizhu FROM bank";
    }
    return "";
}

// A row of selectOf as a hit.
TFindHit hitOf(TLedgerKind ledger, const TRowScan& rows, const std::optional<double>& amount) {
    return {ledger, rows.integer(0), stringOf(view(rows, 1)), stringOf(view(rows, 2)), stringOf(view(rows, 3)),
            stringOf(view(rows, 4)), amount, stringOf(view(rows, 6))};
}

constexpr TLedgerKind kLedgers[] = {TLedgerKind::Income, TLedgerKind::Payout, TLedgerKind::Bank};

std::size_t slotOf(TLedgerKind ledger) { return std::size_t(ledger) - 1; }

const std::string& depositKind() {
    static const std::string deposit = QStringLiteral("存入").toStdString();
    return deposit;
}

// A record of the ledger with its amount and its item (a bank movement's kind; null: no data).
void countIn(TFindTotals& totals, TLedgerKind ledger, const std::optional<double>& amount, std::string_view kind) {
    ++totals.counts[slotOf(ledger)];
    if (!amount) return;
    totals.sums[slotOf(ledger)].add(*amount);
    if (ledger != TLedgerKind::Bank || !kind.data()) return;
    (kind == depositKind() ? totals.bankDeposits : totals.bankOthers).add(*amount);
}

void countRowIn(TFindTotals& totals, TLedgerKind ledger, const TRowScan& rows, const std::optional<double>& amount) {
    countIn(totals, ledger, amount, rows.text(3));
}

// Whether a row of selectOf holds every word in its person, item and card number: such records
// are counted by their group in find_totals, the others through their notes.
bool namesHoldEveryWord(const TFindRule& rule, const TRowScan& rows) {
    return rule.holdsEveryWord({view(rows, 2), view(rows, 3), view(rows, 4)});
}

// The first (last) day of a month that a range from (to) a date holds; an invalid date is open.
QString firstDayIn(const QString& month, const QDate& from) {
    const QString first = month + QStringLiteral("-01");
    return from.isValid() ? std::max(first, from.toString(QStringLiteral("yyyy-MM-dd"))) : first;
}

QString lastDayIn(const QString& month, const QDate& to) {
    const QString last = month + QStringLiteral("-31");
    return to.isValid() ? std::min(last, to.toString(QStringLiteral("yyyy-MM-dd"))) : last;
}

// The index's term for the name in row id of search_names.
QString codeTerm(qint64 id) {
    const char32_t code[] = {2, char32_t(kCodeBase + id % kCodeDigits), char32_t(kCodeBase + id / kCodeDigits)};
    return QLatin1Char('"') + QString::fromUcs4(code, 3) + QLatin1Char('"');
}

QString anyOf(const QSet<QString>& terms) {
    QStringList sorted(terms.begin(), terms.end());
    sorted.sort();
    return QLatin1Char('(') + sorted.join(QLatin1String(" OR ")) + QLatin1Char(')');
}

QString idList(const QList<qint64>& ids) {
    QString json = QStringLiteral("[");
    for (qint64 id : ids) json += QString::number(id) + QLatin1Char(',');
    json.back() = QLatin1Char(']');
    return ids.isEmpty() ? QStringLiteral("[]") : json;
}

}  // namespace

QString LedgerTableName(TLedgerKind ledger) {
    switch (ledger) {
    case TLedgerKind::Income: return QStringLiteral("income");
    case TLedgerKind::Payout: return QStringLiteral("payout");
    case TLedgerKind::Bank: return QStringLiteral("bank");
    }
    return {};
}

std::optional<TLedgerKind> LedgerFromName(const QString& name) {
    for (TLedgerKind ledger : kLedgers)
        if (LedgerTableName(ledger) == name) return ledger;
    return std::nullopt;
}

bool TFindCriteria::isBlank() const {
    return wordsOf(text).isEmpty() && !from.isValid() && !to.isValid() && !minAmount && !maxAmount &&
           person.isEmpty() && item.isEmpty() && card.isEmpty();
}

TFindRule::TFindRule(const TFindCriteria& criteria)
    : words_(wordsOf(criteria.text)),
      ledger_(criteria.ledger),
      from_(criteria.from.isValid() ? criteria.from.toString(QStringLiteral("yyyy-MM-dd")).toStdString() : std::string()),
      to_(criteria.to.isValid() ? criteria.to.toString(QStringLiteral("yyyy-MM-dd")).toStdString() : std::string()),
      person_(criteria.person.toStdString()),
      item_(criteria.item.toStdString()),
      card_(criteria.card.toStdString()),
      hasPerson_(!criteria.person.isEmpty()),
      hasItem_(!criteria.item.isEmpty()),
      hasCard_(!criteria.card.isEmpty()),
      minAmount_(criteria.minAmount),
      maxAmount_(criteria.maxAmount) {
    for (const QString& word : words_) foldedWords_.push_back(foldedLatin(word).toStdString());
}

bool TFindRule::covers(TLedgerKind ledger) const {
    // Only bank movements have an account.
    if (hasCard_ && ledger != TLedgerKind::Bank) return false;
    return !ledger_ || *ledger_ == ledger;
}

QStringList TFindRule::sqlConditions(QVariantList& values) const {
    QStringList conditions;
    const auto add = [&](const char* condition, const QVariant& value) {
        conditions << QLatin1String(condition);
        values << value;
    };
    if (minAmount_) add("jine >= ?", *minAmount_);
    if (maxAmount_) add("jine <= ?", *maxAmount_);
    if (hasPerson_) add("renyuan = ?", QString::fromStdString(person_));
    if (hasItem_) add("xiangmu = ?", QString::fromStdString(item_));
    if (hasCard_) add("kahao = ?", QString::fromStdString(card_));
    return conditions;
}

bool TFindRule::matches(TLedgerKind ledger, std::string_view date, std::string_view person, std::string_view item,
                        std::string_view card, const std::optional<double>& amount, std::string_view note) const {
    if (!covers(ledger)) return false;
    if ((!from_.empty() || !to_.empty()) && !date.data()) return false;
    if (!from_.empty() && date < from_) return false;
    if (!to_.empty() && date > to_) return false;
    if (hasPerson_ && person != person_) return false;
    if (hasItem_ && item != item_) return false;
    if (hasCard_ && (!card.data() || card != card_)) return false;
    if ((minAmount_ || maxAmount_) && !amount) return false;
    if (minAmount_ && *amount < *minAmount_) return false;
    if (maxAmount_ && *amount > *maxAmount_) return false;
    return holdsEveryWord({person, item, card, note});
}

bool TFindRule::holdsEveryWord(std::initializer_list<std::string_view> fields) const {
    if (foldedWords_.empty()) return true;
    std::vector<bool> found(foldedWords_.size(), false);
    for (std::string_view field : fields) {
        if (field.empty()) continue;
        foldInto(folded_, field);
        for (std::size_t i = 0; i < foldedWords_.size(); ++i)
            if (!found[i] && folded_.find(foldedWords_[i]) != std::string::npos) found[i] = true;
    }
    return std::all_of(found.begin(), found.end(), [](bool f) { return f; });
}

QSet<QString> TFinder::nameCodesHolding(const QString& folded) const {
    QSet<QString> codes;
    if (holdsWideLatinLetter(folded)) {
        // lower() folds ASCII only: the names, which are few, are folded here instead.
        TRowScan names(source_, "SELECT id, word FROM search_names", {});
        while (names.next() && codes.size() <= kMostTermsPerWord)
            if (foldedLatin(stringOf(view(names, 1))).contains(folded)) codes.insert(codeTerm(names.integer(0)));
        return codes;
    }
    TRowScan names(source_, "SELECT id FROM search_names WHERE instr(lower(word), ?) > 0", {folded});
    while (names.next() && codes.size() <= kMostTermsPerWord) codes.insert(codeTerm(names.integer(0)));
    return codes;
}

QString TFinder::nameCode(const QString& name) const {
    TRowScan names(source_, "SELECT id FROM search_names WHERE word = ?", {name});
    return names.next() ? codeTerm(names.integer(0)) : QString();
}

QSet<QString> TFinder::noteTrigramsHolding(const QString& folded) const {
    // Each note holding the word, framed as in the index, is named by one of its trigrams that
    // hold the word: any record holding that trigram holds the word. Of a note's choices, the
    // one most notes share is taken, so that few terms name them all.
    const QList<uint> wordPoints = folded.toUcs4();
    const qsizetype length = wordPoints.size();
    const auto packed = [](const uint* points) { return (quint64(points[0]) << 42) | (quint64(points[1]) << 21) | points[2]; };
    std::vector<std::vector<quint64>> choicesPerNote;
    QHash<quint64, int> notesSharing;
    // lower() folds ASCII only: for a word with a wider Latin letter every note is read, and
    // the comparison below, on folded texts, picks the ones that hold it.
    TRowScan notes(source_,
                   holdsWideLatinLetter(folded) ? "SELECT word FROM search_notes WHERE ? IS NOT NULL"
                                                : "SELECT word FROM search_notes WHERE instr(lower(word), ?) > 0",
                   {folded});
    for (qint64 read = 0; notes.next(); ++read) {
        if (read % 4096 == 0) checkStop();
        const QString framed = QChar(1) + stringOf(view(notes, 0)) + QChar(1);
        const QList<uint> framedPoints = framed.toUcs4();
        const QList<uint> foldedPoints = foldedLatin(framed).toUcs4();
        const qsizetype lastStart = framedPoints.size() - 3;
        std::vector<quint64> choices;
        for (auto at = foldedPoints.begin();
             (at = std::search(at, foldedPoints.end(), wordPoints.begin(), wordPoints.end())) != foldedPoints.end(); ++at) {
            const qsizetype place = at - foldedPoints.begin();
            for (qsizetype first = std::max<qsizetype>(0, place + length - 3); first <= std::min(place, lastStart); ++first) {
                const quint64 trigram = packed(framedPoints.constData() + first);
                if (std::find(choices.begin(), choices.end(), trigram) != choices.end()) continue;
                choices.push_back(trigram);
                ++notesSharing[trigram];
            }
        }
        if (!choices.empty()) choicesPerNote.push_back(std::move(choices));
    }
    QSet<quint64> chosen;
    for (const std::vector<quint64>& choices : choicesPerNote) {
        chosen.insert(*std::max_element(choices.begin(), choices.end(), [&](quint64 a, quint64 b) {
            return notesSharing.value(a) < notesSharing.value(b);
        }));
        if (chosen.size() > kMostTermsPerWord) break;
    }
    QSet<QString> trigrams;
    for (const quint64 trigram : chosen) {
        const QList<uint> points{uint(trigram >> 42), uint(trigram >> 21) & 0x1FFFFF, uint(trigram) & 0x1FFFFF};
        trigrams.insert(quotedTerm(points, 0));
    }
    return trigrams;
}

// What the index is asked: the records holding each word's trigrams, within a key range.
struct TFinder::IndexQuery {
    // What every candidate holds: when the index cannot narrow the words, the trigram that
    // every record holds.
    QString match;
    qint64 lowKey = 0;
    qint64 highKey = std::numeric_limits<qint64>::max();
    // Some word is held by no text at all.
    bool nothing = false;
    // The words narrow the candidates; otherwise match names every record.
    bool narrows = false;
    // What a record holding some word in its note alone holds: empty when no note holds a word.
    QString noteMatch;
    // Some word lies in so many notes that noteMatch cannot name them.
    bool notesTooMany = false;
};

TFinder::IndexQuery TFinder::indexQueryFor(const TFindRule& rule, const TFindCriteria& criteria) const {
    IndexQuery query;
    if (criteria.from.isValid()) query.lowKey = dayNumber(criteria.from) << kDayShift;
    if (criteria.to.isValid()) query.highKey = ((dayNumber(criteria.to) + 1) << kDayShift) - 1;
    QStringList groups, noteGroups;
    for (const QString& word : rule.words()) {
        const QString folded = foldedLatin(word);
        QSet<QString> noteTerms;
        const QList<uint> points = word.toUcs4();
        if (points.size() >= 3) {
            // Names are held as codes, so the word's own trigrams are found in notes only.
            QStringList trigrams;
            for (qsizetype at = 0; at + 3 <= points.size(); ++at) trigrams << quotedTerm(points, at);
            trigrams.removeDuplicates();
            noteTerms.insert(QLatin1Char('(') + trigrams.join(QLatin1String(" AND ")) + QLatin1Char(')'));
        } else {
            noteTerms = noteTrigramsHolding(folded);
        }
        if (noteTerms.size() > kMostTermsPerWord)
            query.notesTooMany = true;
        else if (!noteTerms.isEmpty())
            noteGroups << anyOf(noteTerms);
        const QSet<QString> terms = nameCodesHolding(folded).unite(noteTerms);
        if (terms.isEmpty()) {
            query.nothing = true;
            return query;
        }
        if (terms.size() > kMostTermsPerWord) continue;  // checked on each record instead
        groups << anyOf(terms);
    }
    // A record of the chosen person or item holds its code.
    for (const QString& name : {criteria.person, criteria.item, criteria.card}) {
        if (name.isEmpty()) continue;
        const QString code = nameCode(name);
        if (code.isEmpty()) {
            query.nothing = true;
            return query;
        }
        groups << code;
    }
    // Without a word or name to narrow them, every record in the range is a candidate.
    query.narrows = !groups.isEmpty();
    query.match = groups.isEmpty() ? QStringLiteral("\"\3\3\3\"") : groups.join(QLatin1String(" AND "));
    query.noteMatch = noteGroups.join(QLatin1String(" OR "));
    return query;
}

template <typename Visit>
void TFinder::passOver(const TFindRule& rule, TLedgerKind ledger, const QList<qint64>& ids, Visit visit) const {
    if (ids.isEmpty())
        passOver(rule, ledger, {}, {}, visit);
    else
        passOver(rule, ledger, {QStringLiteral("Id IN (SELECT value FROM json_each(?))")}, {idList(ids)}, visit);
}

template <typename Visit>
void TFinder::passOver(const TFindRule& rule, TLedgerKind ledger, QStringList conditions, QVariantList values,
                       Visit visit) const {
    // The engine skips the records outside the amounts and names without handing them over.
    conditions << rule.sqlConditions(values);
    QByteArray sql = selectOf(ledger);
    if (!conditions.isEmpty()) sql += " WHERE " + conditions.join(QLatin1String(" AND ")).toUtf8();
    TRowScan rows(source_, sql.constData(), values);
    for (qint64 read = 0; rows.next(); ++read) {
        if (read % 4096 == 0) checkStop();
        const std::optional<double> amount = rows.isNull(5) ? std::nullopt : std::optional<double>(rows.real(5));
        if (rule.matches(ledger, view(rows, 1), view(rows, 2), view(rows, 3), view(rows, 4), amount, view(rows, 6)))
            visit(rows, amount);
    }
}

QList<TFindHit> TFinder::fetchChecked(const TFindRule& rule, const std::vector<qint64>& keys) const {
    QHash<qint64, TFindHit> found;
    for (TLedgerKind ledger : kLedgers) {
        QList<qint64> ids;
        for (qint64 key : keys)
            if (ledgerOfKey(key) == ledger) ids << idOfKey(key);
        if (ids.isEmpty()) continue;
        passOver(rule, ledger, ids, [&](const TRowScan& rows, const std::optional<double>& amount) {
            const TFindHit hit = hitOf(ledger, rows, amount);
            found.insert(keyOf(hit), hit);
        });
    }
    QList<TFindHit> hits;
    for (qint64 key : keys)
        if (const auto at = found.constFind(key); at != found.cend()) hits << *at;
    return hits;
}

QList<TFindHit> TFinder::first(const TFindCriteria& criteria, int limit) const {
    QList<TFindHit> hits;
    if (criteria.isBlank() || limit <= 0) return hits;
    const TFindRule rule(criteria);
    const IndexQuery query = indexQueryFor(rule, criteria);
    if (query.nothing) return hits;
    const char* sql = "SELECT rowid FROM search_index WHERE search_index MATCH ? AND rowid BETWEEN ? AND ? "
                      "ORDER BY rowid DESC LIMIT ?";
    qint64 highKey = query.highKey, walked = 0;
    // Few candidates are asked for first, since most words find their records at once.
    for (qint64 batch = 128; hits.size() < limit; batch = std::min<qint64>(batch * 4, 16384)) {
        // Each candidate costs a lookup: once many have not filled the list, the rest of the
        // range is read in a pass, which the engine filters itself.
        if (walked >= kMostCandidatesWalked) {
            hits << firstByPass(rule, query.lowKey, highKey, limit - hits.size());
            break;
        }
        const QVariantList values{query.match, query.lowKey, highKey, batch};
        std::vector<qint64> keys;
        qint64 read = 0;
        {
            TRowScan rows(source_, sql, values);
            while (rows.next()) {
                ++read, ++walked;
                highKey = rows.integer(0) - 1;
                if (rule.covers(ledgerOfKey(rows.integer(0)))) keys.push_back(rows.integer(0));
            }
        }
        for (const TFindHit& hit : fetchChecked(rule, keys)) {
            if (hits.size() == limit) break;
            hits << hit;
        }
        if (read < batch) break;
    }
    return hits;
}

QList<TFindHit> TFinder::firstByPass(const TFindRule& rule, qint64 lowKey, qint64 highKey, qsizetype count) const {
    std::vector<std::pair<qint64, TFindHit>> found;
    const std::size_t trimAt = std::size_t(std::min<qsizetype>(count, qsizetype(1) << 24)) * 2 + 1024;
    const auto newer = [](const auto& a, const auto& b) { return a.first > b.first; };
    for (TLedgerKind ledger : kLedgers) {
        if (!rule.covers(ledger)) continue;
        passOver(rule, ledger, {}, {}, [&](const TRowScan& rows, const std::optional<double>& amount) {
            TFindHit hit = hitOf(ledger, rows, amount);
            const qint64 key = keyOf(hit);
            if (key < lowKey || key > highKey) return;
            found.emplace_back(key, std::move(hit));
            // Only the newest `count` are kept (all of them when more are asked for than memory holds).
            if (found.size() >= trimAt && found.size() > std::size_t(count)) {
                std::nth_element(found.begin(), found.begin() + count, found.end(), newer);
                found.resize(std::size_t(count));
            }
        });
    }
    std::sort(found.begin(), found.end(), newer);
    QList<TFindHit> hits;
    for (std::size_t i = 0; i < found.size() && hits.size() < count; ++i) hits << found[i].second;
    return hits;
}

TFindTotals TFinder::totals(const TFindCriteria& criteria) const {
    if (criteria.isBlank()) return {};
    const TFindRule rule(criteria);
    const IndexQuery query = indexQueryFor(rule, criteria);
    if (query.nothing) return {};
    // The kept counts know no single amount, and a word in too many notes leaves the records
    // matched through their notes unnamed.
    if (!rule.limitsAmount() && !query.notesTooMany) return totalsFromGroups(rule, criteria, query);
    if (!query.narrows) return totalsByPass(criteria);
    return totalsOfCandidates(rule, query);
}

template <typename Visit>
void TFinder::passOverCandidates(const TFindRule& rule, const IndexQuery& query, const QString& match,
                                 Visit visit) const {
    std::array<QList<qint64>, 3> ids;
    {
        TRowScan rows(source_, "SELECT rowid FROM search_index WHERE search_index MATCH ? AND rowid BETWEEN ? AND ?",
                      {match, query.lowKey, query.highKey});
        for (qint64 read = 0; rows.next(); ++read) {
            if (read % 4096 == 0) checkStop();
            const qint64 key = rows.integer(0);
            if (rule.covers(ledgerOfKey(key))) ids[slotOf(ledgerOfKey(key))] << idOfKey(key);
        }
    }
    for (TLedgerKind ledger : kLedgers) {
        QList<qint64>& candidates = ids[slotOf(ledger)];
        if (candidates.isEmpty()) continue;
        // In Id order the lookups walk the ledger's pages forward instead of jumping about.
        std::sort(candidates.begin(), candidates.end());
        // Looking up many records one by one costs more than reading the whole ledger.
        qint64 rows = 0;
        {
            TRowScan last(source_, qPrintable(QStringLiteral("SELECT max(rowid) FROM %1").arg(LedgerTableName(ledger))));
            if (last.next()) rows = last.integer(0);
        }
        const bool readAll = candidates.size() * 4 > rows;
        passOver(rule, ledger, readAll ? QList<qint64>() : candidates,
                 [&](const TRowScan& row, const std::optional<double>& amount) { visit(ledger, row, amount); });
    }
}

TFindTotals TFinder::totalsOfCandidates(const TFindRule& rule, const IndexQuery& query) const {
    TFindTotals totals;
    passOverCandidates(rule, query, query.match, [&](TLedgerKind ledger, const TRowScan& rows, const std::optional<double>& amount) {
        countRowIn(totals, ledger, rows, amount);
    });
    return totals;
}

TFindTotals TFinder::totalsFromGroups(const TFindRule& rule, const TFindCriteria& criteria, const IndexQuery& query) const {
    const QString monthFormat = QStringLiteral("yyyy-MM");
    const QString from = criteria.from.toString(monthFormat), to = criteria.to.toString(monthFormat);
    // A range's months are whole but at its edges, unless it starts on a first or ends on a last day.
    QSet<QString> edges;
    if (criteria.from.isValid() && criteria.from.day() != 1) edges << from;
    if (criteria.to.isValid() && criteria.to.day() != criteria.to.daysInMonth()) edges << to;
    // Records without a date ('') fall in no range.
    const QString lowest = criteria.from.isValid() ? from : criteria.to.isValid() ? QStringLiteral("0") : QString();
    const QString highest = criteria.to.isValid() ? to : QStringLiteral("9999-99");
    const int firstLedger = criteria.ledger ? int(*criteria.ledger) : 1, lastLedger = criteria.ledger ? int(*criteria.ledger) : 3;

    struct Group {
        TLedgerKind ledger;
        QString month;
        qint64 records, units;
        bool deposits;
    };
    std::vector<Group> groups;
    // The months whose records are read and checked one by one, by ledger.
    std::array<QSet<QString>, 3> monthsToRead;
    {
        TRowScan rows(source_,
                      "SELECT ledger, month, person, item, card, records, units, others > 0 OR typeof(units) <> 'integer' "
                      "FROM find_totals WHERE ledger BETWEEN ? AND ? AND month BETWEEN ? AND ? "
                      "AND (? = '' OR person = ?) AND (? = '' OR item = ?) AND (? = '' OR card = ?)",
                      {firstLedger, lastLedger, lowest, highest, criteria.person, criteria.person, criteria.item,
                       criteria.item, criteria.card, criteria.card});
        for (qint64 read = 0; rows.next(); ++read) {
            if (read % 4096 == 0) checkStop();
            if (!rule.holdsEveryWord({view(rows, 2), view(rows, 3), view(rows, 4)})) continue;
            const auto ledger = TLedgerKind(rows.integer(0));
            const QString month = stringOf(view(rows, 1));
            // A bank group without a kind holds movements of an empty kind and of none, which
            // an account's balance tells apart.
            const bool kindUnknown = ledger == TLedgerKind::Bank && view(rows, 3).empty();
            if (rows.integer(7) || edges.contains(month) || kindUnknown)
                monthsToRead[slotOf(ledger)].insert(month);
            else
                groups.push_back({ledger, month, rows.integer(5), rows.integer(6), view(rows, 3) == depositKind()});
        }
    }
    TFindTotals totals;
    for (const Group& group : groups) {
        if (monthsToRead[slotOf(group.ledger)].contains(group.month)) continue;
        totals.counts[slotOf(group.ledger)] += group.records;
        totals.sums[slotOf(group.ledger)].addScaled(group.units);
        if (group.ledger == TLedgerKind::Bank) (group.deposits ? totals.bankDeposits : totals.bankOthers).addScaled(group.units);
    }
    for (TLedgerKind ledger : kLedgers)
        for (const QString& month : monthsToRead[slotOf(ledger)])
            addMonthByRecords(rule, criteria, ledger, month, totals);
    addNoteOnlyMatches(rule, query, totals);
    return totals;
}

void TFinder::addMonthByRecords(const TFindRule& rule, const TFindCriteria& criteria, TLedgerKind ledger,
                                const QString& month, TFindTotals& totals) const {
    const auto count = [&](const TRowScan& rows, const std::optional<double>& amount) {
        if (namesHoldEveryWord(rule, rows)) countRowIn(totals, ledger, rows, amount);
    };
    if (month.isEmpty())
        passOver(rule, ledger, {QStringLiteral("riqi IS NULL")}, {}, count);
    else
        passOver(rule, ledger, {QStringLiteral("riqi BETWEEN ? AND ?")},
                 {firstDayIn(month, criteria.from), lastDayIn(month, criteria.to)}, count);
}

void TFinder::addNoteOnlyMatches(const TFindRule& rule, const IndexQuery& query, TFindTotals& totals) const {
    if (rule.words().isEmpty() || query.noteMatch.isEmpty()) return;  // no word lies in a note
    // A single word's note terms are part of query.match already: asking for both would make
    // the index go through them twice.
    const QString match = rule.words().size() == 1
                              ? query.noteMatch
                              : QLatin1Char('(') + query.match + QLatin1String(") AND (") + query.noteMatch + QLatin1Char(')');
    passOverCandidates(rule, query, match, [&](TLedgerKind ledger, const TRowScan& rows, const std::optional<double>& amount) {
        if (!namesHoldEveryWord(rule, rows)) countRowIn(totals, ledger, rows, amount);
    });
}

TFindTotals TFinder::totalsByPass(const TFindCriteria& criteria) const {
    TFindTotals totals;
    if (criteria.isBlank()) return totals;
    const TFindRule rule(criteria);
    for (TLedgerKind ledger : kLedgers) {
        if (!rule.covers(ledger)) continue;
        passOver(rule, ledger, {}, [&](const TRowScan& rows, const std::optional<double>& amount) {
            countRowIn(totals, ledger, rows, amount);
        });
    }
    return totals;
}

QList<TFindHit> TFinder::everyByPass(const TFindCriteria& criteria) const {
    if (criteria.isBlank()) return {};
    return firstByPass(TFindRule(criteria), 0, std::numeric_limits<qint64>::max(), std::numeric_limits<qsizetype>::max());
}

void TFinder::eachNewestFirst(const TFindCriteria& criteria, const std::function<bool(const TFindHit&)>& take) const {
    if (criteria.isBlank()) return;
    const TFindRule rule(criteria);
    const IndexQuery query = indexQueryFor(rule, criteria);
    if (query.nothing) return;
    // The largest batch: each costs one query of the index and holds its hits until handed over.
    constexpr qint64 kLargestBatch = 16384;
    qint64 highKey = query.highKey;
    for (qint64 batch = 128;; batch = std::min(batch * 4, kLargestBatch)) {
        checkStop();
        std::vector<qint64> keys;
        qint64 read = 0;
        {
            TRowScan rows(source_,
                          "SELECT rowid FROM search_index WHERE search_index MATCH ? AND rowid BETWEEN ? AND ? "
                          "ORDER BY rowid DESC LIMIT ?",
                          {query.match, query.lowKey, highKey, batch});
            while (rows.next()) {
                ++read;
                highKey = rows.integer(0) - 1;
                if (rule.covers(ledgerOfKey(rows.integer(0)))) keys.push_back(rows.integer(0));
            }
        }
        for (const TFindHit& hit : fetchChecked(rule, keys))
            if (!take(hit)) return;
        if (read < batch) return;
    }
}
