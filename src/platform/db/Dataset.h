#pragma once

#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/RowStore.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSource;
class UpdateSql;

enum class DatasetState { Inactive, Browse, Insert, Edit };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// What a dataset tells its data sources. Row events carry the row's position (0-based, counted as
// rowValue counts: a record being inserted stands at its own position).
enum class DataEvent {
    ActiveChanged,   // opened or closed
    DataSetChanged,  // any row may have changed: redisplay everything
    RowInserted,     // a row went in at the position; rows from there on moved down one
    RowDeleted,      // the row at the position left; rows after it moved up one
    RowChanged,      // the values of the row at the position changed
    Scrolled,        // the current record moved
    RecordChanged,   // a value of the current record changed (field given, or all)
    StateChanged,    // browse, insert, edit
    UpdateRecord,    // about to post: controls write their pending text into the fields
    LayoutChanged,   // the fields changed
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

using DatasetEvent = std::function<void(class Dataset&)>;

// Records read from a source as they are needed, with navigation, edit states, events and cached
// updates. Values live packed in memory; a changed record keeps its values apart until the
// cached updates are committed.
class Dataset {
public:
    Dataset();
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    QString objectName;

    // --- opening and state
    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    bool active() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    bool editing() const { return state_ == DatasetState::Insert || state_ == DatasetState::Edit; }

    // --- navigation
    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty();
    // Reads every remaining row first.
    int recordCount();
    // 1-based number of the current record, 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    bool locate(const QString& keyFields, const QVariantList& values, LocateOptions options = {});
    // Rows read so far from the source; the rest are read when needed.
    int rowsRead() const { return int(rows_.size()); }
    bool allRowsRead() const { return fetchedAll_; }
    // Reads every row still to be read from the source.
    void fetchAll();

    using Bookmark = uint32_t;  // 0 is no bookmark
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark);
    void gotoBookmark(Bookmark bookmark);

    // --- fields
    int fieldCount() const { return int(fields_.size()); }
    // Changes whenever the field objects change (an open with other columns); no two datasets share
    // a value, so a field found once can be kept while it stays the same.
    quint64 fieldsGeneration() const { return fieldsGeneration_; }
    Field& field(int index) const { return *fields_.at(size_t(index)); }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const;
    QStringList fieldNames() const;

    // --- editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit, or cancels one that changed nothing.
    void checkBrowseMode();
    bool modified() const { return editing() && modified_; }
    bool canModify() const { return cachedUpdates_ || updateObject_ != nullptr; }

    // --- cached updates
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on);
    UpdateSql* updateObject() const { return updateObject_; }
    void setUpdateObject(UpdateSql* object) { updateObject_ = object; }
    // Writes every cached change through the update object, in the order the changes were made,
    // in the database's current transaction. On failure the cache stays as it was.
    void applyUpdates();
    // Applied changes become the stored state.
    void commitUpdates();
    // Discards every cached change.
    void cancelUpdates();
    bool updatesPending() const;
    UpdateStatus updateStatus() const;

    // --- events; an exception thrown by a "before" event stops the operation
    DatasetEvent beforeOpen, afterOpen, beforeClose, afterClose;
    DatasetEvent beforeInsert, afterInsert, beforeEdit, afterEdit;
    DatasetEvent beforePost, afterPost, beforeCancel, afterCancel;
    DatasetEvent beforeDelete, afterDelete, beforeScroll, afterScroll;
    DatasetEvent onNewRecord;

    // --- data sources
    void addDataSource(DataSource* source);
    void removeDataSource(DataSource* source);
    void disableControls() { ++controlsDisabled_; }
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    // Used by fields. A row as read is decoded here, the rest out of line.
    QVariant currentValue(int index, FieldType type) const {
        if (!editing() && cursor_ >= 0 && size_t(cursor_) < rows_.size()) {
            const Slot& slot = rows_[size_t(cursor_)];
            if (slot.change < 0 && slot.data) {
                // Cells read in order: where one ends, the next starts.
                const uint8_t* cell = slot.data == nextRow_ && uint32_t(index) == nextIndex_
                                          ? nextCell_
                                          : cellOf(slot.data, index);
                nextRow_ = slot.data;
                nextIndex_ = uint32_t(index) + 1;
                return RowReader::value(cell, type, nextCell_);
            }
        }
        return changedValue(index);
    }
    QVariant originalValue(int index) const;
    void setCurrentValue(int index, const QVariant& value);
    bool fieldModified(int index) const;
    void notify(DataEvent event, Field* field = nullptr, int row = -1);

    // Value of column `index` of the row at position `row` (0-based), reading rows as needed;
    // for grids. Null past the end.
    QVariant rowValue(int row, int index);
    UpdateStatus rowStatus(int row);

    // Bytes held for the rows read (packed rows, row table, changed records).
    size_t memoryUsed() const;

protected:
    // Runs the source and returns its columns; rows then come from fetchRow.
    virtual std::vector<ColumnInfo> openSource() = 0;
    // Appends the next row of the source to `row`; false at the end.
    virtual bool fetchRow(RowBuilder& row) = 0;
    // Ends reading the source (also when rows remain).
    virtual void closeSource() = 0;
    // Runs one update statement of the update object for a change. Returns the record's values as
    // stored once written, where the update object reads them back; nothing otherwise.
    virtual std::vector<QVariant> applyChange(UpdateStatus kind, const std::vector<QVariant>& values,
                                              const std::vector<QVariant>& oldValues) = 0;

    // For descendants that run statements on the same connection.
    void sourceExhausted();

private:
    struct Slot {
        const uint8_t* data;  // packed row as read or as last committed (nullptr for a new row)
        int32_t change;       // index into changes_, -1 when unchanged
        uint32_t id;          // bookmark
    };
    struct Change {
        UpdateStatus kind;
        std::vector<QVariant> values;  // current values (Modified, Inserted)
        const uint8_t* original;       // packed row as read (nullptr for Inserted)
        uint32_t slotId;
        int position;  // where a deleted row stood
        bool live;
        std::vector<QVariant> stored = {};  // the values read back once applied, until committed
    };

    // Insert state for a new record at the cursor, or after the last row.
    void startInsert(bool atEnd);
    bool fetchOne();
    bool ensureRow(int index);
    void setCursor(int index);
    void clearRows();
    void resetBuffer();
    void checkActive() const;
    void checkCanModify() const;
    // The cell of column `index` of a packed row; where cells start is found once per row, as far as
    // it was asked for.
    const uint8_t* cellOf(const uint8_t* row, int index) const;
    QVariant changedValue(int index) const;
    QVariant slotValue(const Slot& slot, int index) const;
    std::vector<QVariant> slotValues(const Slot& slot) const;
    std::vector<QVariant> originalValues(const Slot& slot) const;
    void storeChange(UpdateStatus kind, std::vector<QVariant> values);
    // Writes a change at once (no cached updates) and packs the row as it is stored.
    const uint8_t* applyOneNow(UpdateStatus kind, const std::vector<QVariant>& values,
                               const std::vector<QVariant>& oldValues);
    void scrolled(int from);

    std::vector<std::unique_ptr<Field>> fields_;
    // Case-folded and written name to field (the first of a name wins), made when first needed.
    mutable QHash<QString, Field*> fieldIndex_;
    quint64 fieldsGeneration_;
    std::vector<Slot, LargeAllocator<Slot>> rows_;
    std::vector<Change> changes_;
    RowArena arena_;
    RowBuilder builder_{&arena_};  // writes rows in place in arena_
    uint32_t nextId_ = 1;

    DatasetState state_ = DatasetState::Inactive;
    int cursor_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool fetchedAll_ = true;
    bool sourceOpen_ = false;

    // Edit buffer of the current record in insert or edit state.
    std::vector<QVariant> buffer_;
    std::vector<bool> bufferModified_;
    bool modified_ = false;
    int insertAt_ = -1;

    bool cachedUpdates_ = false;
    UpdateSql* updateObject_ = nullptr;

    std::vector<DataSource*> sources_;
    int controlsDisabled_ = 0;

    // Offsets of the cells of the last row looked up out of order.
    mutable const uint8_t* offsetsRow_ = nullptr;
    mutable std::vector<uint32_t> offsets_;  // of offsetsRow_'s first offsetsKnown_ cells
    mutable uint32_t offsetsKnown_ = 0;
    // The cell after the one currentValue read last, and its row and column.
    mutable const uint8_t* nextRow_ = nullptr;
    mutable const uint8_t* nextCell_ = nullptr;
    mutable uint32_t nextIndex_ = 0;
};

inline QVariant Field::value() const {
    return dataset_->currentValue(index_, type_);
}

}  // namespace db
