#pragma once

#include <QVariantHash>
#include <algorithm>
#include <functional>

#include "data/engine/dataset.h"
#include "data/engine/pagedrecords.h"

class QSqlQuery;

// A dataset over one whole table, records in rowid order.
class TTable : public TDataSet {
    Q_OBJECT
public:
    TTable(TConnection* connection, QObject* parent = nullptr);

    const QString& TableName() const { return tableName_; }
    void setTableName(const QString& name) { tableName_ = name; }

    // Persistent fields: when any are declared the dataset exposes exactly those, and
    // opening fails with an error naming a column the table lacks.
    void addPersistentField(const QString& componentName, const QString& fieldName,
                            TFieldType type, int size = 0);

    // A table of more records than this is read a page of them at a time, when looked at.
    int PageRows() const { return pageRows_; }
    void setPageRows(int rows) { pageRows_ = std::max(1, rows); }

    // Raises EDatabaseError when the table or a persistent field's column is missing.
    void CheckSchema() const;

    // Writes new records, each given as values by field name, in one transaction: all of
    // them, or on any failure none. Written, they follow the last record in the order given.
    // Raises EDatabaseError with the engine's text; the records in memory then stay as they
    // were, as does the database. A pending insert or edit stays pending and untouched,
    // and the controls bound to it keep what they hold, so the write never depends on it.
    // Once the write is committed nothing raises. alsoWrite, when given, runs after the
    // records are written and before they are committed, with their Ids, for a write that
    // must stand or fall with them; what it raises undoes the records too.
    void AppendRecords(const QList<QVariantHash>& records,
                       const std::function<void(const QList<qint64>& ids)>& alsoWrite = {});

    // Deletes every record of the table in the database; the cursor keeps its copy until
    // the next Refresh.
    void EmptyTable();

    // A ledger's table moves a record that Delete removes into the trash (data/trash.h), in
    // the same transaction, instead of destroying it.
    bool DeletesToTrash() const { return deletesToTrash_; }
    void setDeletesToTrash(bool toTrash) { deletesToTrash_ = toTrash; }

protected:
    std::unique_ptr<TRecordList> openCursor(std::vector<std::unique_ptr<TField>>& fields) override;
    Row insertRow(const Row& row) override;
    bool updateRow(const Row& original, const Row& changed) override;
    bool deleteRow(const Row& row) override;

private:
    struct FieldDef {
        QString componentName;
        QString fieldName;
        TFieldType type;
        int size;
    };
    struct Column {
        QString name;
        QString declaredType;
    };
    QList<Column> tableColumns() const;
    QString quotedName() const;
    QString columnList() const;
    Row readRow(qint64 rowid) const;
    void readRecords(const TPageRequest& request, TRecordStore& records) const;
    std::vector<qint64> readRowids(const TPageRequest& request) const;
    Row rowOf(const QVariantHash& values) const;
    // "rowid = ? AND "f1" IS ? AND ...": the record as it was read, nulls included.
    QString asReadCondition() const;
    void bindAsRead(QSqlQuery& query, const Row& original) const;
    QVariantList valuesAsRead(const Row& original) const;
    bool moveRowToTrash(const Row& row);

    QString tableName_;
    QList<FieldDef> persistent_;
    QStringList fieldNames_;
    QVector<TFieldType> types_;
    int pageRows_;
    bool deletesToTrash_ = false;
};
