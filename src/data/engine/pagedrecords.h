#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "data/engine/recordstore.h"

// Pages of records in memory while they are looked at: a page is read when a position on it is
// first looked at; pages that nothing has changed are dropped again, the least recently used
// first, once more than a few are held. A changed page is the only copy of what the cursor
// holds and stays, and so does the page of the current record (keepInMemory).
class TPageCache : public TRecordList {
public:
    QVariant value(int row, int field) const override;
    TRecord record(int row) const override;
    void setValue(int row, int field, const QVariant& value) override;
    void keepInMemory(int row) override;
    // The last page, read now and kept (as a changed page is) until the records are added.
    void prepareAppend() override { loadedForChange(pageCount() - 1); }
    void appendRecord(const TRecord& record) override {
        insertBlank(count());
        setRecord(count() - 1, record);
    }

    // For tests and benchmarks: how many pages are in memory now.
    int pagesInMemory() const;

protected:
    struct Place {
        int page = -1;
        int offset = 0;
    };
    struct HeldPage {
        std::unique_ptr<TRecordStore> rows;
        // Edited, added to or removed from.
        bool changed = false;
        quint64 lastUse = 0;
    };

    explicit TPageCache(int cleanPagesKept) : cleanPagesKept_(cleanPagesKept) {}

    // The page and offset of a position (0 to count(); count() lands after the last record).
    virtual Place locate(int row) const = 0;
    virtual int pageCount() const = 0;
    virtual HeldPage& heldPage(int page) const = 0;
    // Reads the page's records into heldPage(page).rows; raises EDatabaseError.
    virtual void read(int page) const = 0;
    // Called before a page's records are dropped.
    virtual void dropping(int page) const { Q_UNUSED(page); }

    // The page in memory, read if need be; raises EDatabaseError when it cannot be read.
    TRecordStore* inMemory(int page) const;
    // The same for looks that may not raise: null when reading failed.
    TRecordStore* loaded(int page) const;
    TRecordStore* loadedForChange(int page);
    // Drops the least recently used clean pages beyond the few kept, never keep's.
    void dropUnusedPages(int keep) const;

private:
    int cleanPagesKept_;
    // The page of the current record, never dropped; -1 when none.
    int keptPage_ = -1;
    mutable quint64 useClock_ = 0;
};

// Which records of a table a page is read from: those with low < rowid <= high, in rowid
// order (or the reverse when descending), at most limit.
struct TPageRequest {
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = std::numeric_limits<qint64>::max();
    bool descending = false;
    qint64 limit = -1;
};

// The records of a large table, read from the database a page at a time when a position on
// the page is first looked at, so that opening costs one page whatever the table's size.
//
// The positions are those of a cursor opened on the table: its records as they were when
// opened (rowids up to the largest one then), in rowid order, with the cursor's own changes
// (records added, removed or edited) kept in memory. Every page is a range of rowids, fixed
// the first time the page is looked at and never after: the pages' ranges follow each other
// without gap or overlap, so every record of the database belongs to exactly one page, and
// another writer's deletions cannot shift a record into a second page. A page is found by
// its neighbours' ranges; a page far from every page read yet by one pass over the rowids
// between it and the nearest one (or the table's end), which fixes the ranges on the way.
// Pages that nothing has changed are dropped again, the least recently used first, once
// more than a few are held; a changed page stays for as long as the cursor, and so does the
// page of the current record (keepInMemory).
//
// A page read again puts every record that the database still has at the place it had;
// records that another writer deleted leave blank records of rowid 0 behind, so that no
// position moves, as do the missing records of a page first read short.
class TPagedRecords final : public TPageCache {
public:
    // Resets the store to the table's field types and reads the records of a request into
    // it; raises EDatabaseError on failure.
    using ReadPage = std::function<void(const TPageRequest&, TRecordStore&)>;
    // The number of records with rowid < the given one, up to the largest rowid at opening.
    using CountBefore = std::function<qint64(qint64 rowid, qint64 highest)>;
    // The rowids of a request, in its order.
    using ReadRowids = std::function<std::vector<qint64>(const TPageRequest&)>;

    // first: the table's first pageRows records, read already. records: how many the table
    // held when opened; highestRowid: its largest rowid then.
    TPagedRecords(std::unique_ptr<TRecordStore> first, int records, qint64 highestRowid, int pageRows,
                  ReadPage readPage, ReadRowids readRowids, CountBefore countBefore);

    static constexpr int kDefaultPageRows = 4096;
    // How many pages that nothing has changed are kept in memory at most.
    static constexpr int kCleanPagesKept = 32;

    int count() const override { return total_; }
    qint64 rowid(int row) const override;
    void setRecord(int row, const TRecord& record) override;
    void insertBlank(int at) override;
    void remove(int at) override;
    int indexOf(qint64 rowid, int near) const override;

private:
    struct Page : HeldPage {
        // Records at this page's positions: those in memory, or those in the database while not.
        int size = 0;
        // The page's range of rowids: after < rowid <= upTo, once fixed.
        bool bounded = false;
        qint64 after = 0;
        qint64 upTo = 0;
        // The rowids at the page's places when it was dropped: where its records go again.
        std::vector<qint64> placesAtDrop;
    };

    Place locate(int row) const override;
    int pageCount() const override { return int(pages_.size()); }
    HeldPage& heldPage(int page) const override { return pages_[size_t(page)]; }
    void read(int page) const override;
    void dropping(int page) const override;
    TPageRequest requestFor(int page) const;
    // Fixes the ranges of the pages from the nearest page with a range (or the table's end)
    // up to page, by one pass over their rowids.
    void fixRangesUpTo(int page) const;
    // Where a page's own range would begin and end, as its neighbours' ranges say.
    bool lowerEnd(int page, qint64* after) const;
    bool upperEnd(int page, qint64* upTo) const;
    // Records of the page that are in the database (not added by the cursor).
    qint64 databaseRecords(int page) const;

    qint64 highest_ = 0;
    int total_ = 0;
    ReadPage readPage_;
    ReadRowids readRowids_;
    CountBefore countBefore_;
    mutable std::vector<Page> pages_;
    // The last page located and its first position, where the next look usually lands.
    mutable int hintPage_ = 0;
    mutable int hintStart_ = 0;
};
