#pragma once

#include <QObject>
#include <QPointer>

#include "data/dataset.h"

// Binds data-aware controls to one dataset. The controls listen to the source, so that a
// grid given another source shows another dataset; the source passes the dataset's
// signals on and says when it is switched to another dataset.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}

    TDataSet* DataSet() const { return dataSet_; }
    void setDataSet(TDataSet* dataSet);

signals:
    void dataSetChanged();
    void dataChanged();
    void scrolled();
    void recordChanged(TField* field);
    void stateChanged();
    void updateRecordRequested();

private:
    QPointer<TDataSet> dataSet_;
};
