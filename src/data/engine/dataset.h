#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

#include "data/engine/connection.h"
#include "data/engine/field.h"
#include "data/engine/recordstore.h"



class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A static cursor over the records of a table or a query: Open takes the records as they
// are (a large table reads them a page at a time as they are looked at); the cursor moves
// over that copy; Post and Delete write through to the database.
// Movements end a pending insert or edit first (posted if changed, dropped if not).
class TDataSet : public QObject {
    Q_OBJECT
public:
    TDataSet(TConnection* connection, QObject* parent = nullptr);
    ~TDataSet() override;

    TConnection* Connection() const { return connection_; }

    // Marks the datasets that the data module opens, refreshes and clears as a group.
    int Tag = 0;

    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    TDataSetState State() const { return state_; }
    // Inserting or editing: a record is pending.
    bool Editing() const { return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert; }

    // Ends a pending insert or edit (posted if changed), then reads the records again,
    // keeping the current record where it still exists.
    void Refresh();

    void First();
    void Prior();
    void Next();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int MoveBy(int distance);

    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // 1-based number of the current record, -1 when there is none.
    int RecNo() const;
    void setRecNo(int recNo);

    // The rowid of the current record; 0 when there is none or it is not written yet.
    qint64 CurrentRowid() const;
    // Makes the record of this rowid current, as a move of the cursor would. False when the
    // cursor holds no such record, or when a pending record may not be left.
    bool LocateRowid(qint64 rowid);

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const { return fields_.at(index).get(); }
    TField* FindField(const QString& fieldName) const;
    // Raises EDatabaseError naming the field when there is none of that name.
    TField* FieldByName(const QString& fieldName) const;

    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    // Removes the current record; during an insert it cancels instead.
    void Delete();
    bool Modified() const { return modified_; }
    // Asks bound controls to write what they hold into the current record; a text a field
    // refuses raises EConvertError here.
    void UpdateRecord();
    // Posts a changed pending record, drops an unchanged one.
    void CheckBrowseMode();

    virtual bool ReadOnly() const { return false; }

    // A dataset whose pending records belong to an editor: only Post and Cancel end an
    // insert or edit. While one is pending, movements leave the current record where it
    // is, Refresh and CheckBrowseMode leave the dataset as it is, and Append and Insert are
    // refused, so that no other window and no later read can store a half-entered record.
    bool EditorOwned() const { return editorOwned_; }
    void setEditorOwned(bool owned) { editorOwned_ = owned; }

    // For grids: the records in cursor order, the pending new one included.
    int bufferCount() const { return records_->count(); }
    int bufferIndex() const { return current_; }
    QVariant bufferValue(int row, int fieldIndex) const;
    // The rowid of a record in cursor order (for a query, its place in the result, unless it
    // lists a table's records), and the place of a rowid; 0 and -1 when there is none.
    qint64 bufferRowid(int row) const;
    int bufferIndexOf(qint64 rowid) const;
    void moveToBufferIndex(int row);

    // Field access for TField.
    QVariant currentValue(int fieldIndex) const;
    void setCurrentValue(int fieldIndex, const QVariant& value);

signals:
    void opened();
    void closed();
    // The set of records changed: opened, closed, refreshed, added or removed.
    void dataChanged();
    // One record is added at, or removed from, a position. Each pair comes before the
    // dataChanged it causes, so that a list can move its rows instead of rebuilding them.
    void rowAboutToBeInserted(int position);
    void rowInserted();
    void rowAboutToBeRemoved(int position);
    void rowRemoved();
    // Records written by a batch were added after the last; the current record and what
    // it holds are unchanged, so controls showing it keep what they show.
    void recordsAppended();
    // The current record moved to another record.
    void scrolled();
    // A value of the current record changed; field is null when the whole record did.
    void recordChanged(TField* field);
    void stateChanged();

public:
    // The data sources on this dataset, which UpdateRecord asks in turn.
    void registerSource(TDataSource* source);
    void unregisterSource(TDataSource* source);

protected:
    using Row = TRecord;

    // Reads fields and records from the database (all of them, or what the returned list
    // reads on demand); raises EDatabaseError on failure.
    virtual std::unique_ptr<TRecordList> openCursor(std::vector<std::unique_ptr<TField>>& fields) = 0;
    // Writes a new record, returns its rowid and its stored values.
    virtual Row insertRow(const Row& row);
    // Update and delete find the record by its rowid and by the values it had when read;
    // false when no record matches (another copy changed or deleted it): nothing written.
    virtual bool updateRow(const Row& original, const Row& changed);
    virtual bool deleteRow(const Row& row);

    // Readies the records in memory for addWrittenRecords, which then cannot fail: called
    // before the write, since nothing after a commit may report the write as failed.
    void prepareToAddRecords();
    // Adds records already written to the database after the last record. While browsing,
    // the last of them becomes current; a pending insert or edit keeps its record.
    void addWrittenRecords(const std::vector<Row>& rows);

    void checkActive(const char* operation) const;
    void checkWritable() const;
    TField* addField(std::vector<std::unique_ptr<TField>>& fields, const QString& name,
                     TFieldType type, int size = 0);

private:
    void setState(TDataSetState state);
    void beginInsert(int position);
    void setCurrent(int index);
    // Sets the current record without telling anyone; its page stays in memory.
    void placeCurrent(int index);
    void removeCurrentRow();
    void readAll();
    // Reads the records again, keeping the current record where it still exists.
    void reread();
    // After a refused update: the records read again, the user's values kept pending on the
    // record as it is now, or as a new record when it is gone. True when it is gone.
    bool rereadKeepingEdit();
    // A pending record that only Post or Cancel may end.
    bool pendingHeld() const { return editorOwned_ && Editing(); }

    QPointer<TConnection> connection_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::unique_ptr<TRecordList> records_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    bool editorOwned_ = false;
    Row editOriginal_;
    QList<TDataSource*> sources_;
};
