/*
 * Passes a dataset's events on to the links bound to it and then to the optional handlers. The
 * source joins and leaves its dataset's list as the dataset is changed, and the links enter and
 * leave its own list; neither list owns its entries. A disabled source lets just ActiveChanged
 * through.
 */
#include "platform/db/DataSource.h"

#include <QVarLengthArray>

#include <algorithm>

namespace db {

DataSource::DataSource(Dataset* dataset) { setDataSet(dataset); }

DataSource::~DataSource() {
    if (dataset_) dataset_->removeDataSource(this);
    // links_ is emptied first, so a link that calls removeLink while told changes an empty list
    // and not the one being walked.
    const std::vector<DataLink*> links = links_;
    links_.clear();
    for (DataLink* l : links) l->dataSourceDestroyed(this);
}

void DataSource::setDataSet(Dataset* dataset) {
    if (dataset == dataset_) return;
    if (dataset_) dataset_->removeDataSource(this);
    dataset_ = dataset;
    if (dataset_) dataset_->addDataSource(this);
    notify(DataEvent::ActiveChanged, nullptr);
}

void DataSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // ActiveChanged passes the enabled_ test in notify, so links learn of the switching off too.
    notify(DataEvent::ActiveChanged, nullptr);
}

void DataSource::addLink(DataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

void DataSource::notify(DataEvent event, Field* field, int row) {
    if (!enabled_ && event != DataEvent::ActiveChanged) return;
    // A copy: a link may remove itself or others while told. Windows have some dozens of links.
    const QVarLengthArray<DataLink*, 128> links(links_.begin(), links_.end());
    for (DataLink* l : links) l->dataEvent(event, field, row);
    switch (event) {
        case DataEvent::StateChanged:
            if (onStateChange) onStateChange(*this);
            break;
        case DataEvent::RecordChanged:
        case DataEvent::DataSetChanged:
        case DataEvent::RowInserted:
        case DataEvent::RowDeleted:
        case DataEvent::RowChanged:
        case DataEvent::Scrolled:
            if (onDataChange) onDataChange(*this, field);
            break;
        default:
            break;
    }
}

}  // namespace db
