#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "data/recordstore.h"

// Which records of a table a page is read from: those with low < rowid <= high, in rowid
// order (or the reverse when descending), skipping offset of them, at most limit.
struct TPageRequest {
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = std::numeric_limits<qint64>::max();
    bool descending = false;
    qint64 limit = -1;
    qint64 offset = 0;
};

// The records of a large table, read from the database a page at a time when a position on
// the page is first looked at, so that opening costs one page whatever the table's size.
//
// The positions are those of a cursor opened on the table: its records as they were when
// opened (rowids up to the largest one then), in rowid order, with the cursor's own changes
// (records added, removed or edited) kept in memory. Pages read once know the rowids at
// their ends, so their neighbours and their own re-reading are found by rowid, never by
// counting again. Pages that nothing has changed are dropped again, the least recently used
// first, once more than a few are held; a changed page stays for as long as the cursor.
//
// A page that the database no longer has in full (another copy of the program deleted some
// of its records) is filled up with blank records of rowid 0, so that no position moves.
class TPagedRecords final : public TRecordList {
public:
    // Resets the store to the table's field types and reads the records of a request into
    // it; raises EDatabaseError on failure.
    using ReadPage = std::function<void(const TPageRequest&, TRecordStore&)>;
    // The number of records with rowid < the given one, up to the largest rowid at opening.
    using CountBefore = std::function<qint64(qint64 rowid, qint64 highest)>;

    // first: the table's first pageRows records, read already. records: how many the table
    // held when opened; highestRowid: its largest rowid then.
    TPagedRecords(std::unique_ptr<TRecordStore> first, int records, qint64 highestRowid, int pageRows,
                  ReadPage readPage, CountBefore countBefore);

    static constexpr int kDefaultPageRows = 4096;
    // How many pages that nothing has changed are kept in memory at most.
    static constexpr int kCleanPagesKept = 32;

    int count() const override { return total_; }
    qint64 rowid(int row) const override;
    QVariant value(int row, int field) const override;
    void setValue(int row, int field, const QVariant& value) override;
    TRecord record(int row) const override;
    void setRecord(int row, const TRecord& record) override;
    void insertBlank(int at) override;
    void remove(int at) override;
    void appendRecord(const TRecord& record) override;
    void prepareAppend() override;
    int indexOf(qint64 rowid, int near) const override;

    // For tests and benchmarks: how many pages are in memory now.
    int pagesInMemory() const;

private:
    struct Page {
        // Records at this page's positions: those in memory, or those in the database while not.
        int size = 0;
        // The rowids of the first and last database record read onto the page.
        bool bounded = false;
        qint64 first = 0;
        qint64 last = 0;
        std::unique_ptr<TRecordStore> rows;
        // Edited, added to or removed from: it is the only copy of what the cursor holds.
        bool changed = false;
        quint64 lastUse = 0;
    };
    struct Place {
        int page = -1;
        int offset = 0;
    };

    // The page and offset of a position (0 to count(); count() lands after the last record).
    Place locate(int row) const;
    // The page in memory, read if need be; raises EDatabaseError when it cannot be read.
    TRecordStore* inMemory(int page) const;
    // The same for looks that may not raise: null when reading failed.
    TRecordStore* loaded(int page) const;
    TRecordStore* loadedForChange(int page);
    void read(int page) const;
    TPageRequest requestFor(int page) const;
    // Records of the page that are in the database (not added by the cursor).
    qint64 databaseRecords(int page) const;
    void dropUnusedPages(int keep) const;

    qint64 highest_ = 0;
    int total_ = 0;
    ReadPage readPage_;
    CountBefore countBefore_;
    mutable std::vector<Page> pages_;
    mutable quint64 useClock_ = 0;
    // The last page located and its first position, where the next look usually lands.
    mutable int hintPage_ = 0;
    mutable int hintStart_ = 0;
};
