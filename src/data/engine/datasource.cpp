/*
 * Stands between one dataset and the controls bound to it. Signals travel from the dataset through
 * this object to the controls, while a request for unwritten text goes the other way, by direct
 * calls to the registered links. Switching datasets moves the registration and the connections
 * together, then announces the change.
 */
#include "data/engine/datasource.h"

TDataSource::~TDataSource() {
    // The QPointer is null if the dataset was destroyed first, so there is then nothing to
    // unregister from.
    if (dataSet_) dataSet_->unregisterSource(this);
}

void TDataSource::setDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) {
        // Without this the source would keep relaying the old dataset's signals beside the new
        // one's.
        disconnect(dataSet_, nullptr, this, nullptr);
        dataSet_->unregisterSource(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->registerSource(this);
        connect(dataSet_, &TDataSet::dataChanged, this, &TDataSource::dataChanged);
        connect(dataSet_, &TDataSet::rowAboutToBeInserted, this, &TDataSource::rowAboutToBeInserted);
        connect(dataSet_, &TDataSet::rowInserted, this, &TDataSource::rowInserted);
        connect(dataSet_, &TDataSet::rowAboutToBeRemoved, this, &TDataSource::rowAboutToBeRemoved);
        connect(dataSet_, &TDataSet::rowRemoved, this, &TDataSource::rowRemoved);
        connect(dataSet_, &TDataSet::recordsAppended, this, &TDataSource::recordsAppended);
        connect(dataSet_, &TDataSet::scrolled, this, &TDataSource::scrolled);
        connect(dataSet_, &TDataSet::recordChanged, this, &TDataSource::recordChanged);
        connect(dataSet_, &TDataSet::stateChanged, this, &TDataSource::stateChanged);
    }
    emit dataSetChanged();
}

void TDataSource::addLink(TDataLink* link) {
    if (link && !links_.contains(link)) links_.append(link);
}

void TDataSource::removeLink(TDataLink* link) { links_.removeAll(link); }

void TDataSource::UpdateData() {
    // A link's write may bind or unbind controls: only links still bound are asked.
    const QList<TDataLink*> links = links_;
    // A link added during this pass waits for the next call.
    for (TDataLink* link : links)
        if (links_.contains(link)) link->UpdateData();
}
