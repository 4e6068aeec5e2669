/*
 * Maps positions in one long list onto consecutive pages and fetches a page's rows through the
 * readPage_ callback when they are needed. A call turns its position into a page and offset with
 * locate, then takes the rows from loaded (null on failure), inMemory (raises) or loadedForChange
 * (raises, and pins the page). A page not in memory goes through read, which builds its query with
 * requestFor, pads the result and drops surplus pages. Page sizes, total_ and the locate hint must
 * stay in step, so inserting and removing update them together. Const lookups also change this
 * shared state.
 */
#include "data/pagedrecords.h"

#include <QtDebug>
#include <algorithm>

#include "data/errors.h"

// The head page takes whatever first holds and is pushed even when empty, so pages_ has at least
// one entry, as locate and prepareAppend need. The rest get sizes but no rows: 10000 records with
// 4096 read already and pageRows 4096 give pages of 4096, 4096 and 1808.
TPagedRecords::TPagedRecords(std::unique_ptr<TRecordStore> first, int records, qint64 highestRowid,
                             int pageRows, ReadPage readPage, CountBefore countBefore)
    : highest_(highestRowid), readPage_(std::move(readPage)), countBefore_(std::move(countBefore)) {
    pageRows = std::max(1, pageRows);
    Page head;
    head.size = first->count();
    head.rows = std::move(first);
    for (int row = 0; row < head.size; ++row) {
        const qint64 id = head.rows->rowid(row);
        if (!head.bounded) head.first = id;
        head.last = id;
        head.bounded = true;
    }
    const int rest = std::max(0, records - head.size);
    pages_.push_back(std::move(head));
    for (int left = rest; left > 0; left -= pageRows) {
        Page page;
        page.size = std::min(left, pageRows);
        pages_.push_back(std::move(page));
    }
    for (const Page& page : pages_) total_ += page.size;
}

// Walks from the last page found, back and then forward, adjusting start by each size passed. A
// position on a boundary belongs to the later page: with two pages of 4096, row 4096 is page 1,
// offset 0. The last page takes whatever lies beyond, which is how count() becomes an append
// position.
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

qint64 TPagedRecords::databaseRecords(int page) const {
    const Page& p = pages_[size_t(page)];
    if (!p.rows) return p.size;
    if (!p.bounded) return 0;
    qint64 records = 0;
    for (int row = 0; row < p.rows->count(); ++row) {
        const qint64 id = p.rows->rowid(row);
        // Records the cursor added past the page's end fall outside the bounds; the test for 0
        // leaves out blanks where the bounds span 0.
        if (id >= p.first && id <= p.last && id != 0) ++records;
    }
    return records;
}

TPageRequest TPagedRecords::requestFor(int page) const {
    const Page& p = pages_[size_t(page)];
    TPageRequest request;
    request.high = highest_;
    request.limit = p.size;
    if (p.bounded) {
        // Read before: the same records again, less any the database has lost since.
        request.low = p.first - 1;
        request.high = p.last;
    } else if (page > 0 && pages_[size_t(page - 1)].bounded) {
        // The bounds are those of the last read and stay when the cursor removes the end records,
        // so the neighbour's range still begins where this one stopped.
        request.low = pages_[size_t(page - 1)].last;
    } else if (page + 1 < int(pages_.size()) && pages_[size_t(page + 1)].bounded) {
        request.high = pages_[size_t(page + 1)].first - 1;
        request.descending = true;
    } else {
        // No neighbour read yet: counted from the nearer end of the table.
        qint64 before = 0, after = 0;
        for (int j = 0; j < int(pages_.size()); ++j) {
            if (j < page) before += databaseRecords(j);
            if (j > page) after += databaseRecords(j);
        }
        // With 40000 records in pages of 4096 and page 7 wanted, 28672 come before and 7232 after,
        // so the query runs descending and skips 7232.
        request.descending = after < before;
        request.offset = request.descending ? after : before;
    }
    return request;
}

void TPagedRecords::read(int page) const {
    Page& p = pages_[size_t(page)];
    auto rows = std::make_unique<TRecordStore>();
    const TPageRequest request = requestFor(page);
    // If this raises, the page is still untouched and a later look tries again.
    readPage_(request, *rows);
    if (request.descending) rows->reverse();
    // Bounds are taken before the padding below, so a blank's rowid 0 can't become one. A re-read
    // that finds fewer records narrows them; one that finds none leaves them as they were.
    for (int row = 0; row < rows->count(); ++row) {
        const qint64 id = rows->rowid(row);
        if (!p.bounded || row == 0) p.first = id;
        p.last = id;
        p.bounded = true;
    }
    while (rows->count() > p.size) rows->remove(rows->count() - 1);
    while (rows->count() < p.size) rows->insertBlank(rows->count());
    p.rows = std::move(rows);
    dropUnusedPages(page);
}

TRecordStore* TPagedRecords::inMemory(int page) const {
    Page& p = pages_[size_t(page)];
    if (!p.rows) read(page);
    // Stamped after read, whose dropping of pages still sees the old stamp; that is why read names
    // its own page as the one to keep.
    p.lastUse = ++useClock_;
    return p.rows.get();
}

TRecordStore* TPagedRecords::loaded(int page) const {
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

TRecordStore* TPagedRecords::loadedForChange(int page) {
    if (page < 0) throw EDatabaseError(QStringLiteral("No record at this position"));
    TRecordStore* rows = inMemory(page);
    // Set only once the rows are in memory, and before the caller edits them, so no later read can
    // drop the edit.
    pages_[size_t(page)].changed = true;
    return rows;
}

// Removes one page per pass until the limit holds. The page just read counts towards the limit but
// is not a candidate.
void TPagedRecords::dropUnusedPages(int keep) const {
    for (;;) {
        int clean = 0;
        int oldest = -1;
        for (int j = 0; j < int(pages_.size()); ++j) {
            const Page& p = pages_[size_t(j)];
            if (!p.rows || p.changed) continue;
            ++clean;
            if (j != keep && (oldest < 0 || p.lastUse < pages_[size_t(oldest)].lastUse)) oldest = j;
        }
        if (clean <= kCleanPagesKept || oldest < 0) return;
        // Size and bounds stay, so positions hold and the page can be fetched again by rowid.
        pages_[size_t(oldest)].rows.reset();
    }
}

int TPagedRecords::pagesInMemory() const {
    return int(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return bool(p.rows); }));
}

qint64 TPagedRecords::rowid(int row) const {
    const Place place = locate(row);
    const TRecordStore* rows = loaded(place.page);
    return rows ? rows->rowid(place.offset) : 0;
}

QVariant TPagedRecords::value(int row, int field) const {
    const Place place = locate(row);
    const TRecordStore* rows = loaded(place.page);
    return rows ? rows->value(place.offset, field) : QVariant();
}

TRecord TPagedRecords::record(int row) const {
    // Taken to be written or compared: a page that cannot be read is an error here.
    const Place place = locate(row);
    return inMemory(place.page)->record(place.offset);
}

void TPagedRecords::setValue(int row, int field, const QVariant& value) {
    const Place place = locate(row);
    loadedForChange(place.page)->setValue(place.offset, field, value);
}

void TPagedRecords::setRecord(int row, const TRecord& record) {
    const Place place = locate(row);
    loadedForChange(place.page)->setRecord(place.offset, record);
}

void TPagedRecords::insertBlank(int at) {
    const Place place = locate(at);
    loadedForChange(place.page)->insertBlank(place.offset);
    ++pages_[size_t(place.page)].size;
    ++total_;
    hintPage_ = hintStart_ = 0;
}

void TPagedRecords::remove(int at) {
    const Place place = locate(at);
    loadedForChange(place.page)->remove(place.offset);
    --pages_[size_t(place.page)].size;
    --total_;
    hintPage_ = hintStart_ = 0;
}

// The last page, read now and kept (as a changed page is) until the records are added.
void TPagedRecords::prepareAppend() { loadedForChange(int(pages_.size()) - 1); }

void TPagedRecords::appendRecord(const TRecord& record) {
    // At total_, locate gives the end of the last page; the insert raises total_, so the new blank
    // is then at total_ - 1.
    insertBlank(total_);
    setRecord(total_ - 1, record);
}

// Tries the caller's guess, then the pages in memory, and asks the database last. Returns -1 when
// the record isn't found or its page can't be read.
int TPagedRecords::indexOf(qint64 rowid, int near) const {
    if (near >= 0 && near < total_ && this->rowid(near) == rowid) return near;
    int start = 0;
    for (const Page& p : pages_) {
        if (p.rows)
            if (const int at = p.rows->indexOf(rowid, -1); at >= 0) return start + at;
        start += p.size;
    }
    // Rowids above the opening maximum belong to no unread page, so the search of memory has
    // settled them.
    if (rowid <= 0 || rowid > highest_) return -1;
    // Not in memory: the database says how many records come before it, which names the page.
    const qint64 before = countBefore_(rowid, highest_);
    // counted follows database records and start follows positions; they part when the cursor adds
    // rows. With 2 added to a first page of 4096, a rowid with 5000 before it is at offset 904 of
    // page 1, position 4098 + 904 = 5002.
    qint64 counted = 0;
    start = 0;
    for (int j = 0; j < int(pages_.size()); ++j) {
        const qint64 records = databaseRecords(j);
        if (before < counted + records) {
            // This page was searched above, so the record is gone from it.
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
