/*
 * Cuts a list of rowids into pages and fills a page's values only when they are needed. The rowids
 * stay in memory for every page, so rowid() and indexOf() answer without reading the database.
 * Each change therefore goes to two places, the page's loaded store and its rowids, which must
 * keep the same length and order.
 */
#include "data/engine/selectedrecords.h"

#include <algorithm>

TSelectedRecords::TSelectedRecords(const std::vector<qint64>& rowids, int pageRows, ReadRecords readRecords)
    : TPageCache(kCleanPagesKept), total_(int(rowids.size())), readRecords_(std::move(readRecords)) {
    // A page size of 0 would keep the loop below from advancing. With 300 rowids and 128 to a
    // page, the pages hold 128, 128 and 44.
    pageRows = std::max(1, pageRows);
    for (size_t first = 0; first < rowids.size(); first += size_t(pageRows)) {
        Page page;
        page.rowids.assign(rowids.begin() + qsizetype(first),
                           rowids.begin() + qsizetype(std::min(rowids.size(), first + size_t(pageRows))));
        pages_.push_back(std::move(page));
    }
    // An empty list still has a place to add a record at.
    if (pages_.empty()) pages_.emplace_back();
}

// Pages grow and shrink with inserts and removals, so a position is found by walking their sizes
// from the page found last, not by division. With pages of 128, 128 and 44, row 200 is page 1,
// offset 72. Row 300, one past the end, is page 2, offset 44, which is where insertBlank appends.
TSelectedRecords::Place TSelectedRecords::locate(int row) const {
    const int last = int(pages_.size()) - 1;
    int page = hintPage_;
    int start = hintStart_;
    while (page > 0 && row < start) start -= int(pages_[size_t(--page)].rowids.size());
    while (page < last && row >= start + int(pages_[size_t(page)].rowids.size()))
        start += int(pages_[size_t(page++)].rowids.size());
    hintPage_ = page;
    hintStart_ = start;
    return {page, row - start};
}

void TSelectedRecords::read(int page) const {
    Page& p = pages_[size_t(page)];
    auto rows = std::make_unique<TRecordStore>();
    // Must give one record per rowid, in order, as the loop below pairs them by position. If it
    // throws, the page stays as it was, since the store is handed over last.
    readRecords_(p.rowids, *rows);
    // Records deleted since the list was opened are blanks now.
    for (int row = 0; row < rows->count(); ++row) p.rowids[size_t(row)] = rows->rowid(row);
    p.rows = std::move(rows);
}

qint64 TSelectedRecords::rowid(int row) const {
    if (row < 0 || row >= total_) return 0;
    const Place place = locate(row);
    return pages_[size_t(place.page)].rowids[size_t(place.offset)];
}

void TSelectedRecords::setRecord(int row, const TRecord& record) {
    const Place place = locate(row);
    loadedForChange(place.page)->setRecord(place.offset, record);
    pages_[size_t(place.page)].rowids[size_t(place.offset)] = record.rowid;
}

void TSelectedRecords::insertBlank(int at) {
    const Place place = locate(at);
    loadedForChange(place.page)->insertBlank(place.offset);
    Page& p = pages_[size_t(place.page)];
    p.rowids.insert(p.rowids.begin() + place.offset, 0);
    ++total_;
    // Page 0 starts at 0 whatever the pages' sizes, so the next walk has a sure starting point.
    hintPage_ = hintStart_ = 0;
}

void TSelectedRecords::remove(int at) {
    const Place place = locate(at);
    loadedForChange(place.page)->remove(place.offset);
    Page& p = pages_[size_t(place.page)];
    p.rowids.erase(p.rowids.begin() + place.offset);
    --total_;
    hintPage_ = hintStart_ = 0;
}

int TSelectedRecords::indexOf(qint64 rowid, int near) const {
    // Blank records share rowid 0, so it identifies none of them.
    if (rowid == 0) return -1;
    if (near >= 0 && near < total_ && this->rowid(near) == rowid) return near;
    int start = 0;
    for (const Page& p : pages_) {
        const auto at = std::find(p.rowids.begin(), p.rowids.end(), rowid);
        if (at != p.rowids.end()) return start + int(at - p.rowids.begin());
        start += int(p.rowids.size());
    }
    return -1;
}
