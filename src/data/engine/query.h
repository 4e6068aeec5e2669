#pragma once

#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <optional>

#include "data/engine/dataset.h"

// A dataset over the result of a select statement. The text is set while the query is
// closed and runs at the next Open; values are bound as named parameters (:name).
class TQuery : public TDataSet {
    Q_OBJECT
public:
    TQuery(TConnection* connection, QObject* parent = nullptr);

    // The statement's lines. Changing them closes the query and forgets the parameters.
    const QStringList& SQL() const { return sql_; }
    void SQL_Clear();
    void SQL_Add(const QString& line);
    void setSQL(const QString& text);

    // Lists the records of one table that a condition selects, in an order, without reading
    // them all: Open reads which records are listed (their rowids, in that order), and their
    // values are read a page at a time when looked at, so that a list of many records opens
    // as fast as its rows in view are read. The fields are the table's columns, as "select *"
    // gives them. Table, condition and order are the caller's own SQL; its values are bound
    // with setParameter. Changing the SQL ends it.
    void setTableSelection(const QString& table, const QString& condition, const QString& order);
    // How many records of a table selection are read at a time.
    void setPageRows(int rows) { pageRows_ = std::max(1, rows); }

    // Binds a value to the parameter :name of the statement.
    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const { return parameters_.value(name); }

    bool ReadOnly() const override { return true; }

protected:
    std::unique_ptr<TRecordList> openCursor(std::vector<std::unique_ptr<TField>>& fields) override;

private:
    std::unique_ptr<TRecordList> openSelection(std::vector<std::unique_ptr<TField>>& fields);

    struct TableSelection {
        QString table;
        QString condition;
        QString order;
    };

    QStringList sql_;
    QVariantMap parameters_;
    std::optional<TableSelection> selection_;
    int pageRows_;
};
