#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/recordstore.h"

// The records of a table that a selection lists (a month's, an account's), in the selection's
// order, read a page at a time when a position is first looked at: opening reads only which
// records are listed, their rowids, so a list of many records costs what its rows in view cost.
//
// The positions are fixed when opened. A page read later puts each listed record that the
// database still has at its place, with its values as they are then; a record deleted
// meanwhile leaves a blank record of rowid 0, so that no position moves. Pages that nothing
// has changed are dropped again, the least recently used first, once more than a few are
// held; a changed page stays, and so does the page of the current record (keepInMemory).
class TSelectedRecords final : public TRecordList {
public:
    // Resets the store to the listed fields' types and reads into it the records of these
    // rowids that the database has, in any order; raises EDatabaseError on failure.
    using ReadRecords = std::function<void(const std::vector<qint64>& rowids, TRecordStore&)>;

    TSelectedRecords(const std::vector<qint64>& rowids, int pageRows, ReadRecords readRecords);

    // Few enough that a page of records scattered over the table reads in a few milliseconds.
    static constexpr int kDefaultPageRows = 128;
    static constexpr int kCleanPagesKept = 16;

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
    void keepInMemory(int row) override;

    // For tests and benchmarks: how many pages are in memory now.
    int pagesInMemory() const;

private:
    struct Page {
        // The rowids at the page's places; 0 where a record is blank.
        std::vector<qint64> rowids;
        std::unique_ptr<TRecordStore> rows;
        bool changed = false;
        quint64 lastUse = 0;
    };
    struct Place {
        int page = -1;
        int offset = 0;
    };

    Place locate(int row) const;
    TRecordStore* inMemory(int page) const;
    // For looks that may not raise (a grid painting): null when reading failed.
    TRecordStore* loaded(int page) const;
    TRecordStore* loadedForChange(int page);
    void read(int page) const;
    void dropUnusedPages(int keep) const;

    int total_ = 0;
    ReadRecords readRecords_;
    int keptPage_ = -1;
    mutable std::vector<Page> pages_;
    mutable quint64 useClock_ = 0;
    mutable int hintPage_ = 0;
    mutable int hintStart_ = 0;
};
