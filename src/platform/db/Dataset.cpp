/*
 * Keeps the rows of an open source in memory, moves a cursor over them and edits them. Rows are
 * fetched one at a time as ensureRow needs them and stored packed in arena_; a slot in rows_
 * points to the packed row and, when the row has a pending edit, to an entry in changes_. An edit
 * is typed into buffer_ and reaches the rows in post, which has applyChange write it at once or,
 * with cached updates, records it for applyUpdates and then commitUpdates, or for cancelUpdates.
 * Moves call checkBrowseMode first, which ends a running edit. Data sources hear of the changes
 * through notify.
 */
#include "platform/db/Dataset.h"

#include "platform/db/DataSource.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace db {

namespace {

// The counter is shared by the datasets, so a number given to one is not given to another.
quint64 nextFieldsGeneration() {
    static std::atomic<quint64> last{0};
    return ++last;
}

}  // namespace

Dataset::Dataset() : fieldsGeneration_(nextFieldsGeneration()) {}

Dataset::~Dataset() {
    for (DataSource* s : sources_) s->datasetDestroyed();
}

// ---------------------------------------------------------------- opening

void Dataset::open() {
    if (active()) return;
    if (beforeOpen) beforeOpen(*this);
    std::vector<ColumnInfo> columns = openSource();
    sourceOpen_ = true;
    fetchedAll_ = false;

    // The old Field objects are kept for columns that come back, so pointers to them held
    // elsewhere stay valid. Going from A, B, C to A, C, field A stays in its place and C is found
    // by name and moves from index 2 to 1. Fields that found no column are freed when open
    // returns, after the listeners have heard of the new layout.
    std::vector<std::unique_ptr<Field>> previous = std::move(fields_);
    fields_.clear();
    bool layoutChanged = previous.size() != columns.size();
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = columns[i];
        // A list opened again has its fields in the same places.
        auto same =
            i < previous.size() && previous[i] && previous[i]->name_ == c.name
                ? previous.begin() + qsizetype(i)
                : std::find_if(previous.begin(), previous.end(), [&](const std::unique_ptr<Field>& f) {
                      return f && f->name_.compare(c.name, Qt::CaseInsensitive) == 0;
                  });
        if (same != previous.end()) {
            std::unique_ptr<Field> f = std::move(*same);
            layoutChanged |= f->index_ != int(i) || f->type_ != c.type;
            f->name_ = c.name;
            f->type_ = c.type;
            f->size_ = c.size;
            f->index_ = int(i);
            fields_.push_back(std::move(f));
        } else {
            layoutChanged = true;
            fields_.push_back(std::make_unique<Field>(this, c.name, c.type, c.size, int(i)));
        }
    }
    if (layoutChanged) {  // the same fields keep their index
        fieldIndex_.clear();
        fieldsGeneration_ = nextFieldsGeneration();
    }

    state_ = DatasetState::Browse;
    bof_ = true;
    try {
        // Reading the first row tells an empty list at once: eof_ is then true beside bof_.
        eof_ = !ensureRow(0);
    } catch (...) {
        // state_ is already Browse, so close() undoes the opening instead of returning at once.
        close();
        throw;
    }
    cursor_ = eof_ ? -1 : 0;
    if (layoutChanged) notify(DataEvent::LayoutChanged);
    notify(DataEvent::ActiveChanged);
    if (afterOpen) afterOpen(*this);
}

// Drops an unposted edit and unapplied cached changes without asking. The fields stay for the next
// open. closeSource also runs when sourceExhausted has already run it, so it must bear a second
// call.
void Dataset::close() {
    if (!active()) return;
    if (beforeClose) beforeClose(*this);
    state_ = DatasetState::Inactive;
    sourceOpen_ = false;
    closeSource();
    fetchedAll_ = true;
    clearRows();
    buffer_.clear();
    bufferModified_.clear();
    modified_ = false;
    notify(DataEvent::ActiveChanged);
    if (afterClose) afterClose(*this);
}

void Dataset::clearRows() {
    rows_.clear();
    rows_.shrink_to_fit();
    changes_.clear();
    arena_.clear();
    // The offsets cached by cellOf belong to a row address, and a later row may get the same
    // address from the arena.
    offsetsRow_ = nextRow_ = nullptr;
    cursor_ = -1;
    eof_ = bof_ = true;
}

void Dataset::sourceExhausted() {
    fetchedAll_ = true;
    if (sourceOpen_) {
        sourceOpen_ = false;
        closeSource();
    }
}

bool Dataset::fetchOne() {
    if (fetchedAll_) return false;
    builder_.clear();
    bool got = false;
    try {
        got = fetchRow(builder_);
    } catch (...) {
        // After an error the source counts as read to its end: the rows fetched so far stay and no
        // further fetch is tried.
        sourceExhausted();
        throw;
    }
    if (!got) {
        sourceExhausted();
        return false;
    }
    rows_.push_back(Slot{arena_.commit(builder_.size()), -1, nextId_++});
    return true;
}

bool Dataset::ensureRow(int index) {
    // With 2 rows in memory, index 4 fetches up to 3 more. A negative index fetches nothing and
    // gives false.
    while (int(rows_.size()) <= index && fetchOne()) {
    }
    return index >= 0 && index < int(rows_.size());
}

void Dataset::fetchAll() {
    while (fetchOne()) {
    }
}

void Dataset::checkActive() const {
    if (!active()) throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::checkCanModify() const {
    if (!canModify()) throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// ---------------------------------------------------------------- navigation

void Dataset::scrolled(int from) {
    // afterScroll runs even when the cursor stayed, as at the end of the list; data sources are
    // told just of a real move.
    if (cursor_ != from) notify(DataEvent::Scrolled);
    if (afterScroll) afterScroll(*this);
}

void Dataset::first() {
    checkActive();
    // Comes before cursor_ is read, since posting a new row moves the cursor to it.
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    const int from = cursor_;
    eof_ = !ensureRow(0);
    cursor_ = eof_ ? -1 : 0;
    bof_ = true;
    scrolled(from);
}

void Dataset::next() {
    checkActive();
    checkBrowseMode();
    if (eof_) return;
    if (beforeScroll) beforeScroll(*this);
    const int from = cursor_;
    if (ensureRow(cursor_ + 1)) {
        ++cursor_;
        bof_ = false;
    } else {
        // The cursor stays on the last row; eof_ alone tells that the move went past it.
        eof_ = true;
    }
    scrolled(from);
}

void Dataset::prior() {
    checkActive();
    checkBrowseMode();
    if (bof_) return;
    if (beforeScroll) beforeScroll(*this);
    const int from = cursor_;
    if (cursor_ > 0) {
        --cursor_;
        eof_ = false;
    } else {
        bof_ = true;
    }
    scrolled(from);
}

void Dataset::last() {
    checkActive();
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    const int from = cursor_;
    fetchAll();
    cursor_ = int(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    scrolled(from);
}

int Dataset::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    if (beforeScroll) beforeScroll(*this);
    const int from = cursor_;
    // With 10 rows and the cursor at 7, a move by 5 aims at 12, stops at 9, sets eof_ and returns
    // 2. From 2, a move by -5 aims at -3, stops at 0, sets bof_ and returns -2.
    int target = cursor_ + distance;
    if (distance > 0) {
        if (!ensureRow(target)) {
            target = int(rows_.size()) - 1;
            eof_ = true;
        }
        if (target != from) bof_ = false;
    } else {
        if (target < 0) {
            target = rows_.empty() ? -1 : 0;
            bof_ = true;
        }
        if (target != from) eof_ = false;
    }
    cursor_ = target;
    scrolled(from);
    return cursor_ - from;
}

bool Dataset::isEmpty() {
    if (!active()) return true;
    // A row being typed in counts, though rows_ does not hold it before post.
    return !ensureRow(0) && state_ != DatasetState::Insert;
}

int Dataset::recordCount() {
    if (!active()) return 0;
    fetchAll();
    return int(rows_.size());
}

int Dataset::recNo() const {
    if (state_ == DatasetState::Insert) return insertAt_ + 1;
    return cursor_ >= 0 ? cursor_ + 1 : 0;
}

void Dataset::setRecNo(int recNo) {
    checkActive();
    checkBrowseMode();
    // recNo counts from 1. A number outside the list, 0 included, leaves the cursor where it is.
    if (!ensureRow(recNo - 1)) return;
    if (beforeScroll) beforeScroll(*this);
    const int from = cursor_;
    cursor_ = recNo - 1;
    eof_ = bof_ = false;
    scrolled(from);
}

namespace {

// Null matches Null alone. A value that cannot be converted is no match and not an error, and
// dates match with their time. partialKey and caseInsensitive affect the text comparison alone.
bool valuesMatch(const QVariant& have, const QVariant& want, FieldType type, LocateOptions options) {
    if (isNull(want) || isNull(have)) return isNull(want) && isNull(have);
    switch (type) {
        case FieldType::Integer:
        case FieldType::Float:
            try {
                return variantToFloat(have) == variantToFloat(want);
            } catch (const ConversionError&) {
                return false;
            }
        case FieldType::DateTime:
            try {
                return variantToDateTime(have) == variantToDateTime(want);
            } catch (const ConversionError&) {
                return false;
            }
        default: {
            const QString h = variantToString(have);
            const QString w = variantToString(want);
            const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            return options.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
        }
    }
}

}  // namespace

bool Dataset::locate(const QString& keyFields, const QVariantList& values, LocateOptions options) {
    checkActive();
    checkBrowseMode();
    std::vector<Field*> keys;
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.push_back(&fieldByName(name.trimmed()));
    if (keys.size() != size_t(values.size()))
        throw DatabaseError(
            QStringLiteral("Locate: %1 fields and %2 values").arg(keys.size()).arg(values.size()));
    // Searches from the first row, wherever the cursor is, and fetches as it goes. A search
    // without a match has therefore read the whole list, and leaves the cursor in place.
    for (int row = 0; ensureRow(row); ++row) {
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k)
            all = valuesMatch(slotValue(rows_[size_t(row)], keys[k]->index()), values[qsizetype(k)],
                              keys[k]->dataType(), options);
        if (all) {
            if (beforeScroll) beforeScroll(*this);
            const int from = cursor_;
            cursor_ = row;
            eof_ = bof_ = false;
            scrolled(from);
            return true;
        }
    }
    return false;
}

// Bookmarks are slot ids and not positions, so they hold while rows before them come and go.
Dataset::Bookmark Dataset::bookmark() const {
    return cursor_ >= 0 && cursor_ < int(rows_.size()) ? rows_[size_t(cursor_)].id : 0;
}

bool Dataset::bookmarkValid(Bookmark bookmark) {
    return bookmark != 0 &&
           std::any_of(rows_.begin(), rows_.end(), [&](const Slot& s) { return s.id == bookmark; });
}

void Dataset::gotoBookmark(Bookmark bookmark) {
    checkActive();
    checkBrowseMode();
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Slot& s) { return s.id == bookmark; });
    if (it == rows_.end()) throw DatabaseError(QStringLiteral("Record not found"));
    if (beforeScroll) beforeScroll(*this);
    const int from = cursor_;
    cursor_ = int(it - rows_.begin());
    eof_ = bof_ = false;
    scrolled(from);
}

// ---------------------------------------------------------------- fields and values

Field* Dataset::findField(const QString& name) const {
    // Handlers look fields up by name all the time. Few fields are compared in place; more get an
    // index, made at the first lookup.
    constexpr size_t kComparedInPlace = 8;
    if (fields_.size() <= kComparedInPlace) {
        for (const auto& f : fields_)
            if (f->name_.size() == name.size() &&
                (f->name_ == name || f->name_.compare(name, Qt::CaseInsensitive) == 0))
                return f.get();
        return nullptr;
    }
    if (fieldIndex_.isEmpty()) {
        for (const auto& f : fields_) {
            const QString key = f->name_.toCaseFolded();
            if (fieldIndex_.contains(key)) continue;  // the first field of a name wins
            fieldIndex_.insert(key, f.get());
            // The name as written too: code asks by the names the fields have, mostly unfolded.
            if (f->name_ != key) fieldIndex_.insert(f->name_, f.get());
        }
    }
    // The spelling as given is tried first, which spares folding the name when it is the one the
    // field has.
    if (Field* f = fieldIndex_.value(name, nullptr)) return f;
    return fieldIndex_.value(name.toCaseFolded(), nullptr);
}

Field& Dataset::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f) {
        const QString owner = objectName.isEmpty() ? QString() : objectName + QStringLiteral(": ");
        throw DatabaseError(owner + QStringLiteral("Field '%1' not found").arg(name));
    }
    return *f;
}

QStringList Dataset::fieldNames() const {
    QStringList names;
    for (const auto& f : fields_) names << f->fieldName();
    return names;
}

// Cells have varying sizes and lie end to end, so a cell is reached by adding up the ones before
// it. The sums are kept for the row last asked for. With cells of 5, 9 and 3 bytes, index 2 fills
// offsets_ with 0, 5, 14 and returns row + 14; index 1 then needs no further work. Code that frees
// or reuses row memory must reset offsetsRow_.
const uint8_t* Dataset::cellOf(const uint8_t* row, int index) const {
    if (offsetsRow_ != row) {
        if (offsets_.size() <= fields_.size()) offsets_.resize(fields_.size() + 1);
        offsetsRow_ = row;
        offsets_[0] = 0;
        offsetsKnown_ = 1;
    }
    while (offsetsKnown_ <= uint32_t(index)) {
        const uint32_t at = offsets_[offsetsKnown_ - 1];
        offsets_[offsetsKnown_++] = at + uint32_t(RowReader::cellSize(row + at));
    }
    return row + offsets_[size_t(index)];
}

QVariant Dataset::slotValue(const Slot& slot, int index) const {
    // Pending values win over the packed row, which still holds the row as last read or stored.
    if (slot.change >= 0) return changes_[size_t(slot.change)].values[size_t(index)];
    if (!slot.data) return QVariant();
    return RowReader::value(cellOf(slot.data, index), fields_[size_t(index)]->dataType());
}

std::vector<QVariant> Dataset::slotValues(const Slot& slot) const {
    std::vector<QVariant> values(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) values[i] = slotValue(slot, int(i));
    return values;
}

std::vector<QVariant> Dataset::originalValues(const Slot& slot) const {
    // A pending change keeps the packed row it started from in original; for an inserted row that
    // is null and the values stay Null.
    const uint8_t* data = slot.change >= 0 ? changes_[size_t(slot.change)].original : slot.data;
    std::vector<QVariant> values(fields_.size());
    if (data)
        for (size_t i = 0; i < fields_.size(); ++i)
            values[i] = RowReader::value(cellOf(data, int(i)), fields_[i]->dataType());
    return values;
}

QVariant Dataset::changedValue(int index) const {
    if (editing()) return buffer_[size_t(index)];
    if (cursor_ < 0 || cursor_ >= int(rows_.size())) return QVariant();
    return slotValue(rows_[size_t(cursor_)], index);
}

QVariant Dataset::originalValue(int index) const {
    if (state_ == DatasetState::Insert || cursor_ < 0 || cursor_ >= int(rows_.size())) return QVariant();
    const Slot& slot = rows_[size_t(cursor_)];
    const uint8_t* data = slot.change >= 0 ? changes_[size_t(slot.change)].original : slot.data;
    if (!data) return QVariant();
    return RowReader::value(cellOf(data, index), fields_[size_t(index)]->dataType());
}

void Dataset::setCurrentValue(int index, const QVariant& value) {
    Field& f = *fields_.at(size_t(index));
    if (!editing())
        throw DatabaseError(
            QStringLiteral("Dataset not in edit or insert mode (field '%1')").arg(f.fieldName()));
    if (f.readOnly()) throw DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f.fieldName()));
    buffer_[size_t(index)] = f.coerce(value);
    bufferModified_[size_t(index)] = true;
    modified_ = true;
    notify(DataEvent::RecordChanged, &f);
}

bool Dataset::fieldModified(int index) const {
    return editing() && bufferModified_[size_t(index)];
}

QVariant Dataset::rowValue(int row, int index) {
    if (editing() && row == (state_ == DatasetState::Insert ? insertAt_ : cursor_))
        return buffer_[size_t(index)];
    // A row being inserted moves the later ones down by one: with insertAt_ 2, row 2 shows the
    // buffer and row 3 is rows_[2].
    if (state_ == DatasetState::Insert && row > insertAt_) --row;
    if (!ensureRow(row)) return QVariant();
    return slotValue(rows_[size_t(row)], index);
}

UpdateStatus Dataset::rowStatus(int row) {
    if (!ensureRow(row)) return UpdateStatus::Unmodified;
    const Slot& s = rows_[size_t(row)];
    return s.change >= 0 ? changes_[size_t(s.change)].kind : UpdateStatus::Unmodified;
}

// An estimate: text and other data that the QVariants hold on the heap is not counted.
size_t Dataset::memoryUsed() const {
    size_t bytes =
        arena_.bytesReserved() + rows_.capacity() * sizeof(Slot) + changes_.capacity() * sizeof(Change);
    for (const Change& c : changes_) bytes += c.values.capacity() * sizeof(QVariant);
    return bytes;
}

// ---------------------------------------------------------------- editing

void Dataset::resetBuffer() {
    buffer_.assign(fields_.size(), QVariant());
    bufferModified_.assign(fields_.size(), false);
    modified_ = false;
}

void Dataset::checkBrowseMode() {
    if (!editing()) return;
    // Lets bound controls write what was typed into the buffer; this may set modified_, so the
    // flag is read afterwards. An exception from post stops the caller's move as well.
    notify(DataEvent::UpdateRecord);
    if (modified_)
        post();
    else
        cancel();
}

void Dataset::insert() {
    startInsert(false);
}

void Dataset::append() {
    startInsert(true);
}

// rows_ gets no new slot until post: the new row lives in buffer_ and insertAt_ remembers its
// place, before the current row or, for append, after the last one, for which the list is fetched
// to its end.
void Dataset::startInsert(bool atEnd) {
    checkActive();
    checkCanModify();
    checkBrowseMode();
    if (beforeInsert) beforeInsert(*this);
    if (atEnd) fetchAll();
    insertAt_ = atEnd ? int(rows_.size()) : (cursor_ < 0 ? 0 : cursor_);
    resetBuffer();
    state_ = DatasetState::Insert;
    if (onNewRecord) onNewRecord(*this);
    // Defaults set by onNewRecord do not count as typing, so a new row the user has not touched is
    // cancelled by checkBrowseMode and not posted.
    modified_ = false;
    notify(DataEvent::RowInserted, nullptr, insertAt_);
    notify(DataEvent::StateChanged);
    if (afterInsert) afterInsert(*this);
}

void Dataset::edit() {
    checkActive();
    if (editing()) return;
    if (isEmpty()) {
        insert();
        return;
    }
    checkCanModify();
    if (beforeEdit) beforeEdit(*this);
    buffer_ = slotValues(rows_[size_t(cursor_)]);
    bufferModified_.assign(fields_.size(), false);
    modified_ = false;
    state_ = DatasetState::Edit;
    notify(DataEvent::StateChanged);
    if (afterEdit) afterEdit(*this);
}

// Writes one change to the database and packs the row to show for it: the values read back if
// applyChange returns some, else those sent. Earlier bytes of an edited row stay in the arena
// until clearRows.
const uint8_t* Dataset::applyOneNow(UpdateStatus kind, const std::vector<QVariant>& values,
                                    const std::vector<QVariant>& oldValues) {
    const std::vector<QVariant> stored = applyChange(kind, values, oldValues);
    if (kind == UpdateStatus::Deleted) return nullptr;
    const std::vector<QVariant>& row = stored.empty() ? values : stored;
    builder_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) builder_.addVariant(row[i], fields_[i]->dataType());
    return arena_.commit(builder_.size());
}

void Dataset::post() {
    if (!editing()) return;
    notify(DataEvent::UpdateRecord);
    if (beforePost) beforePost(*this);

    if (state_ == DatasetState::Insert) {
        const uint32_t id = nextId_++;
        if (cachedUpdates_) {
            changes_.push_back(Change{UpdateStatus::Inserted, buffer_, nullptr, id, insertAt_, true});
            rows_.insert(rows_.begin() + insertAt_, Slot{nullptr, int32_t(changes_.size() - 1), id});
        } else {
            // The database comes first: if it refuses, the exception leaves the new row out of
            // rows_ and the edit still open.
            const uint8_t* row =
                applyOneNow(UpdateStatus::Inserted, buffer_, std::vector<QVariant>(fields_.size()));
            rows_.insert(rows_.begin() + insertAt_, Slot{row, -1, id});
        }
        cursor_ = insertAt_;
    } else {
        Slot& slot = rows_[size_t(cursor_)];
        if (cachedUpdates_) {
            // A row already changed keeps its one entry and its kind, so a row inserted and then
            // edited is still sent as a single insert.
            if (slot.change >= 0) {
                changes_[size_t(slot.change)].values = buffer_;
            } else {
                changes_.push_back(
                    Change{UpdateStatus::Modified, buffer_, slot.data, slot.id, cursor_, true});
                slot.change = int32_t(changes_.size() - 1);
            }
        } else {
            // The row is looked up anew, since slot would dangle if fetching during applyChange
            // made rows_ grow.
            rows_[size_t(cursor_)].data = applyOneNow(UpdateStatus::Modified, buffer_, originalValues(slot));
        }
    }
    state_ = DatasetState::Browse;
    buffer_.clear();
    bufferModified_.clear();
    modified_ = false;
    eof_ = bof_ = false;
    // startInsert has already announced a new row, so it counts as a changed one here.
    notify(DataEvent::RowChanged, nullptr, cursor_);
    notify(DataEvent::StateChanged);
    if (afterPost) afterPost(*this);
}

void Dataset::cancel() {
    if (!editing()) return;
    if (beforeCancel) beforeCancel(*this);
    const bool inserting = state_ == DatasetState::Insert;
    const int row = inserting ? insertAt_ : cursor_;
    state_ = DatasetState::Browse;
    buffer_.clear();
    bufferModified_.clear();
    modified_ = false;
    if (cursor_ >= int(rows_.size())) cursor_ = int(rows_.size()) - 1;
    eof_ = bof_ = rows_.empty();
    // For a new row this takes back the RowInserted sent by startInsert; an edited row merely
    // returns to its values.
    notify(inserting ? DataEvent::RowDeleted : DataEvent::RowChanged, nullptr, row);
    notify(DataEvent::StateChanged);
    if (afterCancel) afterCancel(*this);
}

void Dataset::deleteRecord() {
    checkActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty()) throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    if (state_ == DatasetState::Edit) cancel();
    if (beforeDelete) beforeDelete(*this);

    Slot slot = rows_[size_t(cursor_)];
    if (cachedUpdates_) {
        if (slot.change >= 0) {
            Change& c = changes_[size_t(slot.change)];
            if (c.kind == UpdateStatus::Inserted) {
                // The pending insert is then simply not sent. Its entry is marked and not erased,
                // because slots refer to changes_ by index.
                c.live = false;
            } else {
                c.kind = UpdateStatus::Deleted;
                c.position = cursor_;
            }
        } else {
            changes_.push_back(Change{UpdateStatus::Deleted, {}, slot.data, slot.id, cursor_, true});
        }
    } else {
        const std::vector<QVariant> old = originalValues(slot);
        applyOneNow(UpdateStatus::Deleted, old, old);
    }
    const int row = cursor_;
    rows_.erase(rows_.begin() + row);
    // The cursor keeps its index and so lands on the following row, fetched if need be; after
    // deleting the last row it steps back. Of 5 rows, deleting index 2 leaves it at 2, deleting
    // index 4 moves it to 3.
    if (!ensureRow(cursor_)) cursor_ = int(rows_.size()) - 1;
    eof_ = bof_ = rows_.empty();
    notify(DataEvent::RowDeleted, nullptr, row);
    if (afterDelete) afterDelete(*this);
}

// ---------------------------------------------------------------- cached updates

void Dataset::setCachedUpdates(bool on) {
    if (on == cachedUpdates_) return;
    if (active() && updatesPending())
        throw DatabaseError(QStringLiteral("Cannot turn cached updates off while changes are pending"));
    cachedUpdates_ = on;
}

bool Dataset::updatesPending() const {
    return std::any_of(changes_.begin(), changes_.end(), [](const Change& c) { return c.live; });
}

UpdateStatus Dataset::updateStatus() const {
    if (state_ == DatasetState::Insert) return UpdateStatus::Inserted;
    if (cursor_ < 0 || cursor_ >= int(rows_.size())) return UpdateStatus::Unmodified;
    const Slot& s = rows_[size_t(cursor_)];
    return s.change >= 0 ? changes_[size_t(s.change)].kind : UpdateStatus::Unmodified;
}

// Sends the live changes in the order in which their rows were first changed. The entries stay
// pending, so a second call sends them again; commitUpdates settles them and cancelUpdates undoes
// them in memory.
void Dataset::applyUpdates() {
    checkActive();
    checkBrowseMode();
    // Values read back by an earlier attempt must not pass for those of this one.
    for (Change& c : changes_) c.stored.clear();
    for (Change& c : changes_) {
        if (!c.live) continue;
        std::vector<QVariant> old(fields_.size());
        if (c.original)
            for (size_t i = 0; i < fields_.size(); ++i)
                old[i] = RowReader::value(cellOf(c.original, int(i)), fields_[i]->dataType());
        c.stored = applyChange(c.kind, c.kind == UpdateStatus::Deleted ? old : c.values, old);
    }
}

void Dataset::commitUpdates() {
    std::vector<int> readBack;  // rows that now hold other values, read back from the database
    // A builder of its own, as builder_ still holds the row that is about to be committed.
    RowBuilder shown;
    for (size_t row = 0; row < rows_.size(); ++row) {
        Slot& slot = rows_[row];
        if (slot.change < 0) continue;
        const Change& c = changes_[size_t(slot.change)];
        const std::vector<QVariant>& values = c.stored.empty() ? c.values : c.stored;
        builder_.clear();
        for (size_t i = 0; i < fields_.size(); ++i) builder_.addVariant(values[i], fields_[i]->dataType());
        if (!c.stored.empty()) {
            // Compared as the fields keep them: a number read back as another type is the same value.
            shown.clear();
            for (size_t i = 0; i < fields_.size(); ++i) shown.addVariant(c.values[i], fields_[i]->dataType());
            if (shown.size() != builder_.size() ||
                std::memcmp(shown.data(), builder_.data(), shown.size()) != 0)
                readBack.push_back(int(row));
        }
        slot.data = arena_.commit(builder_.size());
        slot.change = -1;
    }
    // Entries of deleted rows have no slot and go with the rest. By now no slot refers to
    // changes_, so the listeners told below read the settled rows.
    changes_.clear();
    offsetsRow_ = nextRow_ = nullptr;
    // Rows hold the values they showed, unless read back otherwise.
    for (int row : readBack) {
        notify(DataEvent::RowChanged, nullptr, row);
        if (row == cursor_) notify(DataEvent::RecordChanged);
    }
}

// Each row that goes, comes back or returns to its values as read is told at its position, one
// step at a time, so that a listener reading rows meanwhile sees them as told.
void Dataset::cancelUpdates() {
    if (editing()) cancel();
    auto keepCursorOnARow = [this] {
        if (cursor_ >= int(rows_.size())) cursor_ = int(rows_.size()) - 1;
        if (cursor_ < 0 && !rows_.empty()) cursor_ = 0;
        eof_ = bof_ = rows_.empty();
    };
    // Runs from the end, so erasing a row does not shift those still to be visited. Cached edits
    // left slot.data alone, so dropping the change brings back the row as read.
    for (int row = int(rows_.size()) - 1; row >= 0; --row) {
        Slot& s = rows_[size_t(row)];
        if (s.change < 0) continue;
        if (changes_[size_t(s.change)].kind == UpdateStatus::Inserted) {
            rows_.erase(rows_.begin() + row);
            keepCursorOnARow();
            notify(DataEvent::RowDeleted, nullptr, row);
        } else {
            s.change = -1;
            notify(DataEvent::RowChanged, nullptr, row);
        }
    }
    // Deletions are undone in reverse, since a position was taken with earlier deletions already
    // made. From A, B, C, deleting A and then B notes 0 twice; B goes back at 0, then A at 0,
    // which gives A, B, C again. Inserted rows are gone by now, so a position may lie past the end
    // and is clamped.
    for (auto c = changes_.rbegin(); c != changes_.rend(); ++c) {
        if (!c->live || c->kind != UpdateStatus::Deleted) continue;
        const int at = std::clamp(c->position, 0, int(rows_.size()));
        rows_.insert(rows_.begin() + at, Slot{c->original, -1, c->slotId});
        keepCursorOnARow();
        notify(DataEvent::RowInserted, nullptr, at);
    }
    changes_.clear();
}

// ---------------------------------------------------------------- data sources

void Dataset::addDataSource(DataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Dataset::removeDataSource(DataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Dataset::enableControls() {
    // Events held back are not sent later; one DataSetChanged stands for them when the count
    // returns to 0.
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0) notify(DataEvent::DataSetChanged);
}

void Dataset::notify(DataEvent event, Field* field, int row) {
    // UpdateRecord passes even now, because post needs what was typed in the controls.
    if (controlsDisabled_ > 0 && event != DataEvent::UpdateRecord) return;
    // A copy: a source may be removed while told.
    const QVarLengthArray<DataSource*, 8> sources(sources_.begin(), sources_.end());
    for (DataSource* s : sources) s->notify(event, field, row);
}

}  // namespace db
