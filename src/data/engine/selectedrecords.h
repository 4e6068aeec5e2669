#pragma once

#include <functional>
#include <vector>

#include "data/engine/pagedrecords.h"

// The records of a table that a selection lists (a month's, an account's), in the selection's
// order, read a page at a time when a position is first looked at: opening reads only which
// records are listed, their rowids, so a list of many records costs what its rows in view cost.
//
// The positions are fixed when opened. A page read later puts each listed record that the
// database still has at its place, with its values as they are then; a record deleted
// meanwhile leaves a blank record of rowid 0, so that no position moves. Pages are kept and
// dropped as TPageCache says.
class TSelectedRecords final : public TPageCache {
public:
    // Resets the store to the listed fields' types and reads into it the records of these
    // rowids in their order, a blank record of rowid 0 for each rowid that the database no
    // longer has (or 0); raises EDatabaseError on failure.
    using ReadRecords = std::function<void(const std::vector<qint64>& rowids, TRecordStore&)>;

    TSelectedRecords(const std::vector<qint64>& rowids, int pageRows, ReadRecords readRecords);

    // Few enough that a page of records scattered over the table reads in a few milliseconds.
    static constexpr int kDefaultPageRows = 128;
    static constexpr int kCleanPagesKept = 16;

    int count() const override { return total_; }
    qint64 rowid(int row) const override;
    void setRecord(int row, const TRecord& record) override;
    void insertBlank(int at) override;
    void remove(int at) override;
    int indexOf(qint64 rowid, int near) const override;

private:
    struct Page : HeldPage {
        // The rowids at the page's places; 0 where a record is blank.
        std::vector<qint64> rowids;
    };

    Place locate(int row) const override;
    int pageCount() const override { return int(pages_.size()); }
    HeldPage& heldPage(int page) const override { return pages_[size_t(page)]; }
    void read(int page) const override;

    int total_ = 0;
    ReadRecords readRecords_;
    mutable std::vector<Page> pages_;
    mutable int hintPage_ = 0;
    mutable int hintStart_ = 0;
};
