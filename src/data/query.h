#pragma once

#include <QStringList>
#include <QVariantMap>

#include "data/dataset.h"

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

    // Binds a value to the parameter :name of the statement.
    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const { return parameters_.value(name); }

    bool ReadOnly() const override { return true; }

protected:
    std::unique_ptr<TRecordList> openCursor(std::vector<std::unique_ptr<TField>>& fields) override;

private:
    QStringList sql_;
    QVariantMap parameters_;
};
