/*
 * Serves a table's records by row position while holding a few pages of them in memory. A look at
 * a row goes through locate to a page and an offset, then through loaded or inMemory, which calls
 * read when the page holds no rows. read gets its span of rowids from requestFor and fills the
 * page to exactly its size, so positions hold whether or not a page is in memory. Reading happens
 * inside const methods, which is why the pages, the locate hint and the use clock are mutable.
 * Changes go through loadedForChange, whose mark exempts a page from dropUnusedPages.
 */
#include "data/engine/pagedrecords.h"

#include <QSet>
#include <QtDebug>
#include <algorithm>

#include "data/engine/errors.h"

namespace {

constexpr qint64 kBeforeAll = std::numeric_limits<qint64>::min();

// A page read again: each record the database still has goes back to the place it had; the
// places of records gone since hold blanks, and a record new to the range (which no writer
// of rowids in order makes) is left out, so no other record moves.
void putAtFormerPlaces(TRecordStore& rows, const std::vector<qint64>& places) {
    // Tells a record new to the range from one that belongs at a later place. With places 5, 7, 9
    // and rows 5, 6, 9 read: 5 matches, 6 is no former rowid and is removed, 9 is one, so a blank
    // goes in at 7's place and 9 matches next.
    const QSet<qint64> former(places.begin(), places.end());
    int at = 0;
    for (const qint64 rowid : places) {
        while (at < rows.count() && rows.rowid(at) != rowid && !former.contains(rows.rowid(at))) rows.remove(at);
        if (!(at < rows.count() && rows.rowid(at) == rowid)) rows.insertBlank(at);
        ++at;
    }
    while (rows.count() > at) rows.remove(at);
}

}  // namespace

// Lays out the pages by size alone; apart from the first, a page gets its rowid range when it is
// first needed. 10000 records with 4096 read already and pageRows 4096 give pages of 4096, 4096
// and 1808.
TPagedRecords::TPagedRecords(std::unique_ptr<TRecordStore> first, int records, qint64 highestRowid,
                             int pageRows, ReadPage readPage, ReadRowids readRowids, CountBefore countBefore)
    : TPageCache(kCleanPagesKept),
      highest_(highestRowid),
      readPage_(std::move(readPage)),
      readRowids_(std::move(readRowids)),
      countBefore_(std::move(countBefore)) {
    pageRows = std::max(1, pageRows);
    Page head;
    head.size = first->count();
    head.bounded = true;
    head.after = kBeforeAll;
    head.upTo = head.size > 0 ? first->rowid(head.size - 1) : kBeforeAll;
    head.rows = std::move(first);
    const int rest = std::max(0, records - head.size);
    pages_.push_back(std::move(head));
    for (int left = rest; left > 0; left -= pageRows) {
        Page page;
        page.size = std::min(left, pageRows);
        pages_.push_back(std::move(page));
    }
    // A single page is also the last one, so its range has to reach highest_ rather than end at
    // its last record. This also gives an empty table's page a proper upper end.
    if (pages_.size() == 1) pages_.front().upTo = highest_;
    for (const Page& page : pages_) total_ += page.size;
}

// Walks from the page found last instead of from the first. With sizes 4096, 4096, 1808 and the
// hint on page 0, row 5000 passes page 0 and gives page 1, offset 904. The forward walk stops at
// the last page, so row == count() lands there with offset equal to its size, which is where
// insertBlank appends.
TPagedRecords::Place TPagedRecords::locate(int row) const {
    const int last = int(pages_.size()) - 1;
    int page = hintPage_;
    int start = hintStart_;
    while (page > 0 && row < start) start -= pages_[size_t(--page)].size;
    while (page < last && row >= start + pages_[size_t(page)].size) start += pages_[size_t(page++)].size;
    hintPage_ = page;
    hintStart_ = start;
    return {page, row - start};
}

// A page out of memory is unchanged, as changed pages are not dropped, so its size can stand for
// its count. In a held page, blanks (rowid 0) and rowids outside the range are left out.
qint64 TPagedRecords::databaseRecords(int page) const {
    const Page& p = pages_[size_t(page)];
    if (!p.rows) return p.size;
    qint64 records = 0;
    for (int row = 0; row < p.rows->count(); ++row) {
        const qint64 id = p.rows->rowid(row);
        if (id != 0 && id > p.after && id <= p.upTo) ++records;
    }
    return records;
}

// On false, the neighbour has no range yet and the value written to *after means nothing; upperEnd
// works the same way.
bool TPagedRecords::lowerEnd(int page, qint64* after) const {
    if (page == 0) {
        *after = kBeforeAll;
        return true;
    }
    const Page& below = pages_[size_t(page - 1)];
    *after = below.upTo;
    return below.bounded;
}

bool TPagedRecords::upperEnd(int page, qint64* upTo) const {
    if (page + 1 == int(pages_.size())) {
        *upTo = highest_;
        return true;
    }
    const Page& above = pages_[size_t(page + 1)];
    *upTo = above.after;
    return above.bounded;
}

// Called when neither neighbour has a range. It walks from whichever bounded end has fewer records
// in between: with ten full pages of 4096 and just page 0 bounded, page 8 is reached downwards
// from highest_ over 8192 rowids instead of upwards over 32768.
void TPagedRecords::fixRangesUpTo(int page) const {
    int below = page - 1;
    while (!pages_[size_t(below)].bounded) --below;  // the first page always has its range
    int above = page + 1;
    while (above < int(pages_.size()) && !pages_[size_t(above)].bounded) ++above;
    qint64 recordsBelow = 0, recordsAbove = 0;
    for (int j = below + 1; j <= page; ++j) recordsBelow += pages_[size_t(j)].size;
    for (int j = page; j < above; ++j) recordsAbove += pages_[size_t(j)].size;

    TPageRequest walk;
    walk.low = pages_[size_t(below)].upTo;
    walk.high = above < int(pages_.size()) ? pages_[size_t(above)].after : highest_;
    walk.descending = recordsAbove < recordsBelow;
    walk.limit = walk.descending ? recordsAbove : recordsBelow;
    const std::vector<qint64> rowids = readRowids_(walk);
    size_t taken = 0;
    if (!walk.descending) {
        qint64 end = walk.low;
        for (int j = below + 1; j <= page; ++j) {
            Page& p = pages_[size_t(j)];
            const size_t want = size_t(p.size);
            p.after = end;
            // Where the rowids run out, the rest of the span up to the next range is this page's.
            p.upTo = rowids.size() - taken >= want && want > 0 ? rowids[taken + want - 1] : walk.high;
            // Capped so that the unsigned rowids.size() - taken cannot wrap. Once the rowids run
            // out, the pages that follow get after == upTo == walk.high, an empty range.
            taken = std::min(rowids.size(), taken + want);
            p.bounded = true;
            end = p.upTo;
        }
    } else {
        qint64 end = walk.high;
        for (int j = above - 1; j >= page; --j) {
            Page& p = pages_[size_t(j)];
            const size_t want = size_t(p.size);
            p.upTo = end;
            // after is exclusive, hence the - 1. With pages of 2, walk.high 100 and rowids 100,
            // 99, 98, 97, the upper page gets 98 < rowid <= 100 and the one below 96 < rowid <=
            // 98.
            p.after = rowids.size() - taken >= want && want > 0 ? rowids[taken + want - 1] - 1 : walk.low;
            taken = std::min(rowids.size(), taken + want);
            p.bounded = true;
            end = p.after;
        }
    }
}

TPageRequest TPagedRecords::requestFor(int page) const {
    const Page& p = pages_[size_t(page)];
    TPageRequest request;
    request.limit = p.size;
    if (p.bounded) {
        request.low = p.after;
        request.high = p.upTo;
        return request;
    }
    qint64 after = 0, upTo = 0;
    const bool low = lowerEnd(page, &after);
    const bool high = upperEnd(page, &upTo);
    // fixRangesUpTo leaves this page bounded, so the second call returns from the branch above.
    if (!low && !high) {
        fixRangesUpTo(page);
        return requestFor(page);
    }
    request.low = low ? after : kBeforeAll;
    request.high = high ? upTo : highest_;
    // With just the upper end known, the page is the last p.size records below it; reading
    // downwards lets the limit cut at the far, unknown end.
    request.descending = !low;
    return request;
}

void TPagedRecords::read(int page) const {
    Page& p = pages_[size_t(page)];
    auto rows = std::make_unique<TRecordStore>();
    const TPageRequest request = requestFor(page);
    readPage_(request, *rows);
    if (request.descending) rows->reverse();
    // The range comes from the first and last record read, so it is fixed after reverse has
    // restored ascending order and before any blank, with its rowid 0, is put in.
    if (!p.bounded) {
        // Read from one neighbour's range towards the other: the page ends at its last record,
        // or, read short, at the other end of the span.
        const bool full = request.limit > 0 && rows->count() >= request.limit;
        p.after = request.descending && full ? rows->rowid(0) - 1 : request.low;
        p.upTo = !request.descending && full ? rows->rowid(rows->count() - 1) : request.high;
        p.bounded = true;
    }
    if (!p.placesAtDrop.empty()) {
        putAtFormerPlaces(*rows, p.placesAtDrop);
        p.placesAtDrop.clear();
    }
    while (rows->count() > p.size) rows->remove(rows->count() - 1);
    while (rows->count() < p.size) rows->insertBlank(rows->count());
    // Handed over last: if readPage_ throws, the page still has no rows and keeps its former
    // places, and a later look tries again.
    p.rows = std::move(rows);
}

// Runs while the rows are still held. Blanks are noted as rowid 0, so they too keep their places
// when read puts the page together again.
void TPagedRecords::dropping(int page) const {
    Page& dropped = pages_[size_t(page)];
    dropped.placesAtDrop.resize(size_t(dropped.rows->count()));
    for (int row = 0; row < dropped.rows->count(); ++row) dropped.placesAtDrop[size_t(row)] = dropped.rows->rowid(row);
}

// 0 stands both for a blank record and for a page that could not be read.
qint64 TPagedRecords::rowid(int row) const {
    const Place place = locate(row);
    const TRecordStore* rows = loaded(place.page);
    return rows ? rows->rowid(place.offset) : 0;
}

void TPagedRecords::setRecord(int row, const TRecord& record) {
    const Place place = locate(row);
    loadedForChange(place.page)->setRecord(place.offset, record);
}

// The page is loaded first, because that may throw; the sizes then still agree with the rows.
void TPagedRecords::insertBlank(int at) {
    const Place place = locate(at);
    loadedForChange(place.page)->insertBlank(place.offset);
    ++pages_[size_t(place.page)].size;
    ++total_;
    // Page 0 starts at row 0 whatever the sizes are, so this hint stays right after a change.
    hintPage_ = hintStart_ = 0;
}

// A page emptied this way stays in pages_ with size 0, so page numbers hold and its range still
// serves its neighbours.
void TPagedRecords::remove(int at) {
    const Place place = locate(at);
    loadedForChange(place.page)->remove(place.offset);
    --pages_[size_t(place.page)].size;
    --total_;
    hintPage_ = hintStart_ = 0;
}

// Goes from cheap to costly: the row near, the pages in memory, a dropped page whose range holds
// the rowid, and last a count in the database.
int TPagedRecords::indexOf(qint64 rowid, int near) const {
    if (near >= 0 && near < total_ && this->rowid(near) == rowid) return near;
    int start = 0;
    for (const Page& p : pages_) {
        if (p.rows)
            if (const int at = p.rows->indexOf(rowid, -1); at >= 0) return start + at;
        start += p.size;
    }
    // Rowids above highest_ came after opening, so they could be found in the held pages alone.
    if (rowid <= 0 || rowid > highest_) return -1;
    // A page whose range holds it, or else the one that the count of records before it names.
    start = 0;
    for (int j = 0; j < int(pages_.size()); ++j) {
        const Page& p = pages_[size_t(j)];
        // Ranges do not overlap, so this page decides: if the record is not on it, or the page
        // cannot be read, the answer is -1.
        if (p.bounded && !p.rows && rowid > p.after && rowid <= p.upTo) {
            const TRecordStore* rows = loaded(j);
            const int at = rows ? rows->indexOf(rowid, -1) : -1;
            return at < 0 ? -1 : start + at;
        }
        start += p.size;
    }
    // With full pages of 4096 and 5000 records before the rowid, page 0 accounts for 4096, so page
    // 1 is read and searched first at 904.
    const qint64 before = countBefore_(rowid, highest_);
    qint64 counted = 0;
    start = 0;
    for (int j = 0; j < int(pages_.size()); ++j) {
        const qint64 records = databaseRecords(j);
        if (before < counted + records) {
            // Held pages were searched above, so the record is gone.
            if (pages_[size_t(j)].rows) return -1;
            const TRecordStore* rows = loaded(j);
            const int at = rows ? rows->indexOf(rowid, int(before - counted)) : -1;
            return at < 0 ? -1 : start + at;
        }
        counted += records;
        start += pages_[size_t(j)].size;
    }
    return -1;
}

// ---- TPageCache ----

TRecordStore* TPageCache::inMemory(int page) const {
    HeldPage& held = heldPage(page);
    if (!held.rows) {
        read(page);
        // The new page is passed as the one to keep: its lastUse is set further down, and until
        // then it could look like the oldest.
        dropUnusedPages(page);
    }
    held.lastUse = ++useClock_;
    return held.rows.get();
}

TRecordStore* TPageCache::loaded(int page) const {
    if (page < 0) return nullptr;
    // Reached from painting a grid, where nothing may be thrown: the positions of a page
    // that cannot be read show empty until a later look reads it.
    try {
        return inMemory(page);
    } catch (const Exception& error) {
        qWarning("Reading records failed: %s", qUtf8Printable(error.message()));
        return nullptr;
    }
}

TRecordStore* TPageCache::loadedForChange(int page) {
    if (page < 0) throw EDatabaseError(QStringLiteral("No record at this position"));
    TRecordStore* rows = inMemory(page);
    // Marked after the read succeeded, so a page that could not be read is not taken for a changed
    // one.
    heldPage(page).changed = true;
    return rows;
}

// Drops one page per round until at most cleanPagesKept_ clean ones are left. The page to keep and
// the current record's page count as clean but are not chosen, so the loop also ends when nothing
// else is left to drop.
void TPageCache::dropUnusedPages(int keep) const {
    for (;;) {
        int clean = 0;
        int oldest = -1;
        for (int j = 0; j < pageCount(); ++j) {
            const HeldPage& held = heldPage(j);
            if (!held.rows || held.changed) continue;
            ++clean;
            if (j != keep && j != keptPage_ && (oldest < 0 || held.lastUse < heldPage(oldest).lastUse)) oldest = j;
        }
        if (clean <= cleanPagesKept_ || oldest < 0) return;
        dropping(oldest);
        heldPage(oldest).rows.reset();
    }
}

// Notes the page without reading it; a row out of range, such as -1, lets go of the former one.
void TPageCache::keepInMemory(int row) { keptPage_ = row >= 0 && row < count() ? locate(row).page : -1; }

int TPageCache::pagesInMemory() const {
    int held = 0;
    for (int j = 0; j < pageCount(); ++j) held += heldPage(j).rows ? 1 : 0;
    return held;
}

QVariant TPageCache::value(int row, int field) const {
    const Place place = locate(row);
    const TRecordStore* rows = loaded(place.page);
    return rows ? rows->value(place.offset, field) : QVariant();
}

TRecord TPageCache::record(int row) const {
    // Taken to be written or compared: a page that cannot be read is an error here.
    const Place place = locate(row);
    return inMemory(place.page)->record(place.offset);
}

void TPageCache::setValue(int row, int field, const QVariant& value) {
    const Place place = locate(row);
    loadedForChange(place.page)->setValue(place.offset, field, value);
}
