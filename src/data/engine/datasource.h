#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "data/engine/dataset.h"

// A control bound to a data source that may hold text not yet written into the record.
class TDataLink {
public:
    virtual ~TDataLink() = default;
    // Writes what the control holds into the dataset's current record; a text the field
    // refuses raises EConvertError, which goes on to the caller.
    virtual void UpdateData() = 0;
};

// Binds data-aware controls to one dataset. The controls listen to the source, so that a
// grid given another source shows another dataset; the source passes the dataset's
// signals on and says when it is switched to another dataset.
// The controls that hold text of their own register as links: when the dataset collects
// their texts (UpdateRecord) it calls them directly, so an error leaves through our own
// frames and never through Qt's signal machinery.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void setDataSet(TDataSet* dataSet);

    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);
    // Has every link write its text, in the order they were added.
    void UpdateData();

signals:
    void dataSetChanged();
    void dataChanged();
    void rowAboutToBeInserted(int position);
    void rowInserted();
    void rowAboutToBeRemoved(int position);
    void rowRemoved();
    void recordsAppended();
    void scrolled();
    void recordChanged(TField* field);
    void stateChanged();

private:
    QPointer<TDataSet> dataSet_;
    QList<TDataLink*> links_;
};
