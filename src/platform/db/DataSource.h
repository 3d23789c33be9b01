#pragma once

#include "platform/db/Dataset.h"

#include <functional>
#include <vector>

namespace db {

// Something bound to a data source (a data-aware control, a grid).
class DataLink {
public:
    virtual ~DataLink() = default;
    // `field` for RecordChanged (null: every field), `row` for the row events (else -1).
    virtual void dataEvent(DataEvent event, Field* field, int row) = 0;
    // The source goes away (a window's members go before its child widgets); forget it.
    virtual void dataSourceDestroyed(DataSource* source) = 0;
};

// Links a dataset to the controls bound to it and passes on its notifications.
class DataSource {
public:
    explicit DataSource(Dataset* dataset = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    QString objectName;
    // Typing into a bound control puts a browsing dataset into edit state.
    bool autoEdit = true;

    Dataset* dataSet() const { return dataset_; }
    void setDataSet(Dataset* dataset);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    DatasetState state() const { return dataset_ ? dataset_->state() : DatasetState::Inactive; }

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    // Optional handlers, called after the links.
    std::function<void(DataSource&)> onStateChange;
    std::function<void(DataSource&, Field*)> onDataChange;

    // Called by the dataset.
    void notify(DataEvent event, Field* field, int row = -1);
    void datasetDestroyed() { dataset_ = nullptr; }

private:
    Dataset* dataset_ = nullptr;
    bool enabled_ = true;
    std::vector<DataLink*> links_;
};

}  // namespace db
