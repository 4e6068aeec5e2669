/*
 * Moves the source's signal connections from the old dataset to the new one, then announces the
 * switch.
 */
#include "data/datasource.h"

void TDataSource::setDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    // Otherwise the old dataset's signals would still reach this source's controls. A null dataSet
    // only disconnects.
    if (dataSet_) disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    if (dataSet_) {
        connect(dataSet_, &TDataSet::dataChanged, this, &TDataSource::dataChanged);
        connect(dataSet_, &TDataSet::scrolled, this, &TDataSource::scrolled);
        connect(dataSet_, &TDataSet::recordChanged, this, &TDataSource::recordChanged);
        connect(dataSet_, &TDataSet::stateChanged, this, &TDataSource::stateChanged);
        connect(dataSet_, &TDataSet::updateRecordRequested, this,
                &TDataSource::updateRecordRequested);
    }
    emit dataSetChanged();
}
