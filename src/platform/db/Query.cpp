/*
 * Runs editable SQL text on a database found by name, either as an open result read row by row or
 * as a single execution, and writes changed records back through separate SQL texts. A change to
 * the SQL lines closes the query, drops its statement and marks the parameters stale; they are
 * rebuilt when a statement is next prepared. Opening and executing share the same preparation and
 * binding, and every execution first tells the database through beforeStatement. Record changes go
 * through three steps in order: compare the row with the values read, write it, then read back
 * what was stored.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/SqlLexer.h"

#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace db {

// ---------------------------------------------------------------- SqlLines

void SqlLines::add(const QString& line) {
    lines_.append(line);
    touch();
}

void SqlLines::insert(int index, const QString& line) {
    lines_.insert(index, line);
    touch();
}

void SqlLines::set(int index, const QString& line) {
    lines_[index] = line;
    touch();
}

void SqlLines::removeAt(int index) {
    lines_.removeAt(index);
    touch();
}

void SqlLines::clear() {
    lines_.clear();
    touch();
}

// The joined text is cached until textStale_ is set again. Every line gets a line break, the last
// one too: lines A and B give "A\r\nB\r\n", which is why the reserved length counts two more
// characters per line.
QString SqlLines::text() const {
    if (!textStale_) return text_;
    qsizetype length = 0;
    for (const QString& line : lines_) length += line.size() + 2;
    QString t;
    t.reserve(length);
    for (const QString& line : lines_) {
        t += line;
        t += QLatin1String("\r\n");
    }
    text_ = std::move(t);
    textStale_ = false;
    return text_;
}

void SqlLines::setText(const QString& text) {
    // "\r\n" must come first among the alternatives, or a Windows line break would split twice and
    // leave an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Only one trailing empty line goes, so text() and setText() round-trip: "A\r\nB\r\n" splits
    // into A, B and an empty piece, and the last is dropped. An empty text likewise becomes no
    // lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    lines_ = lines;
    touch();
}

void SqlLines::setLines(const QStringList& lines) {
    lines_ = lines;
    touch();
}

int SqlLines::indexOfContaining(const QString& part) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].contains(part)) return i;
    return -1;
}

int SqlLines::lastIndexOfContaining(const QString& part) const {
    for (int i = int(lines_.size()) - 1; i >= 0; --i)
        if (lines_[i].contains(part)) return i;
    return -1;
}

// Both markers are SQL comments, so they can stay in the text that runs while replaceOrderBy finds
// its place by them.
const QString SqlLines::kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString SqlLines::kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

void SqlLines::replaceOrderBy(const QString& orderBy) {
    const int orderAt = lastIndexOfContaining(kOrderByMarker);
    if (orderAt >= 0)
        while (count() > orderAt) removeAt(count() - 1);
    if (indexOfContaining(kWhereMarker) < 0) add(kWhereMarker);
    add(kOrderByMarker);
    add(orderBy);
}

// ---------------------------------------------------------------- Params

void Param::setValue(const QVariant& value) {
    value_ = value;
    // The first value that is not Null decides the type, and later values keep it: after 5 the
    // parameter stays Integer even if text is set. A Null leaves an unknown type open for the next
    // value.
    if (type_ != FieldType::Unknown || isNull()) return;
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            type_ = FieldType::Integer;
            break;
        case QMetaType::Double:
            type_ = FieldType::Float;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            type_ = FieldType::DateTime;
            break;
        case QMetaType::QByteArray:
            type_ = FieldType::Blob;
            break;
        default:
            type_ = FieldType::String;
            break;
    }
}

void Param::setAsBlobStream(QIODevice& device) {
    set(FieldType::Blob, QVariant::fromValue(BlobStream{&device, device.size()}));
}

// The leading colon is optional. The result points into the list and stays valid until rebuild
// drops that name; nullptr means no such parameter.
Param* Params::find(const QString& name) const {
    const QStringView n = name.startsWith(QLatin1Char(':')) ? QStringView(name).mid(1) : QStringView(name);
    // Names are read in capitals, as statements and handlers mostly write them; the list has each once.
    for (const auto& p : list_)
        if (QStringView(p->name()) == n) return p.get();
    for (const auto& p : list_)
        if (p->name().compare(n, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

Param& Params::byName(const QString& name) const {
    Param* p = find(name);
    if (!p) throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

void Params::rebuild(const QStringList& names) {
    std::vector<std::unique_ptr<Param>> next;
    for (const QString& n : names) {
        // A parameter whose name survives is moved over with its value, type and address; those no
        // longer named are destroyed with the old list. Entries already moved leave a null pointer
        // behind, hence the test of p before its name is read.
        auto same = std::find_if(list_.begin(), list_.end(), [&](const std::unique_ptr<Param>& p) {
            return p && p->name().compare(n, Qt::CaseInsensitive) == 0;
        });
        next.push_back(same != list_.end() ? std::move(*same) : std::make_unique<Param>(n));
    }
    list_ = std::move(next);
}

// ---------------------------------------------------------------- UpdateSql

SqlLines& UpdateSql::sqlFor(UpdateStatus kind) {
    switch (kind) {
        case UpdateStatus::Inserted:
            return insertSql;
        case UpdateStatus::Deleted:
            return deleteSql;
        default:
            return modifySql;
    }
}

namespace {

// True when the text holds nothing but comments and blanks.
bool onlyComments(const QString& sql) {
    // Most texts start with a word: no need to read them as tokens.
    for (const QChar c : sql) {
        if (c.isSpace()) continue;
        // Only '-' or '/' can begin a comment, so SELECT is answered at its first letter. A text
        // such as "-- note" followed by a statement still needs the tokens.
        if (c != QLatin1Char('-') && c != QLatin1Char('/')) return false;
        break;
    }
    for (const sql::Token& t : sql::tokenize(sql))
        if (!t.isTrivia()) return false;
    return true;
}

// The field an update statement's parameter names: :OLD_NAME the value NAME was read with (unless the
// dataset has a field OLD_NAME), :NAME the new value.
struct RecordParameter {
    const Field& field;
    bool old;
};

// For :OLD_CODE the field CODE is tried first and gives the old value; if there is none, a field
// really called OLD_CODE gives its new value. The returned reference belongs to the dataset.
RecordParameter recordParameter(const Dataset& dataset, const QString& name) {
    const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
    Field* f = old ? dataset.findField(name.mid(4)) : nullptr;
    if (!f) f = dataset.findField(name);
    if (!f) throw DatabaseError(QStringLiteral("Field '%1' not found for parameter :%1").arg(name));
    // Comparing names tells which lookup succeeded: a field found without the prefix has a
    // different name from the parameter.
    return {*f, old && f->fieldName().compare(name, Qt::CaseInsensitive) != 0};
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// The engine keeps a number to its column's scale: a value written with more decimals reads back
// rounded to the decimals the stored one has.
bool sameNumber(double stored, double known) {
    if (stored == known) return true;
    // Finds the fewest decimals that express the stored number and rounds the known one to them.
    // Stored 2.35 fails at 0 and 1 decimals and fits at 2, where 2.346 also rounds to 2.35 and
    // counts as equal. Beyond 10 decimals only exact equality counts.
    for (int decimals = 0; decimals <= 10; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        if (std::round(stored * scale) / scale == stored) return std::round(known * scale) / scale == stored;
    }
    return false;
}

// Whether `stored`, read from the row now, is still the value `known` as the engine keeps it: Null and
// empty text alike, dates to the second, numbers to their scale.
bool sameStoredValue(const QVariant& stored, const QVariant& known) {
    const bool storedNull =
        isNull(stored) || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty());
    const bool knownNull =
        isNull(known) || (known.typeId() == QMetaType::QString && known.toString().isEmpty());
    // Once either side is Null, they match only if both are; the conversions below therefore never
    // see a Null.
    if (storedNull || knownNull) return storedNull == knownNull;
    if (stored.typeId() == QMetaType::QDateTime || known.typeId() == QMetaType::QDateTime)
        return std::abs(variantToDateTime(stored).msecsTo(variantToDateTime(known))) < 1000;
    if (isNumber(stored) || isNumber(known)) return sameNumber(variantToFloat(stored), variantToFloat(known));
    return stored.toString() == known.toString();
}

// A statement about a record, its parameters bound as an update statement's.
std::unique_ptr<Statement> prepareForRecord(Database& db, const QString& text, const Dataset& dataset,
                                            const std::vector<QVariant>& values,
                                            const std::vector<QVariant>& oldValues) {
    std::unique_ptr<Statement> st = db.connection().prepare(text);
    for (const QString& name : st->parameterNames()) {
        const RecordParameter r = recordParameter(dataset, name);
        // Both value lists are indexed by field position, so they need an entry for each field the
        // statement names.
        const size_t i = size_t(r.field.index());
        st->bind(name, r.old ? oldValues[i] : values[i], r.field.dataType());
    }
    return st;
}

// A value of the record's row as a statement reads it, for the field of the column's name.
struct StoredValue {
    size_t field;
    QVariant value;
};

// The first row of a statement that reads a record's row: the columns that name a field of the
// dataset, with their values; nothing without a row.
std::optional<std::vector<StoredValue>> recordRow(Database& db, const QString& text, const Dataset& dataset,
                                                  const std::vector<QVariant>& values,
                                                  const std::vector<QVariant>& oldValues) {
    const std::unique_ptr<Statement> st = prepareForRecord(db, text, dataset, values, oldValues);
    db.beforeStatement(*st, nullptr);
    st->execute();
    RowBuilder row;
    const bool found = st->fetch(row);
    std::vector<StoredValue> stored;
    const uint8_t* cell = row.data();
    // Decoding a value also moves `cell` to the next one, so columns must be read in order,
    // including those that match no field.
    for (int c = 0; found && c < st->columnCount(); ++c) {
        const ColumnInfo column = st->column(c);
        QVariant value = RowReader::value(cell, column.type, cell);
        if (const Field* f = dataset.findField(column.name))
            stored.push_back({size_t(f->index()), std::move(value)});
    }
    st->reset();
    // No row differs from a row without matching columns, which returns an empty list:
    // checkRowAsRead rejects the first and accepts the second.
    if (!found) return std::nullopt;
    return stored;
}

}  // namespace

void runUpdateStatement(Database& db, const QString& text, const Dataset& dataset,
                        const std::vector<QVariant>& values, const std::vector<QVariant>& oldValues) {
    if (onlyComments(text)) return;
    std::unique_ptr<Statement> st = prepareForRecord(db, text, dataset, values, oldValues);
    // The dataset itself is read to its end too: a list still being read must not meet the row
    // written under it.
    db.beforeStatement(*st, nullptr);
    st->execute();
}

// ---------------------------------------------------------------- Query

Query::Query(const QString& databaseName) : databaseName_(databaseName) {
    // The handler captures this object, so it holds only while the query stays at its address.
    // Closing comes before the statement is dropped.
    sql_.changed = [this] {
        close();
        statement_.reset();
        paramsStale_ = true;  // statements built line by line are read once, when used
    };
}

void Query::syncParams() {
    if (!paramsStale_) return;
    params_.rebuild(sql::parameterNames(sql_.text()));
    // Cleared only after the rebuild, so an exception there leaves the parameters to be read
    // again.
    paramsStale_ = false;
}

Query::~Query() {
    // A destructor must not let an exception out. If closing fails, the database may still list
    // this query, so it is taken off the list below before its memory goes.
    try {
        close();
    } catch (...) {
    }
    if (openOn_) openOn_->unregisterDataset(this);
}

void Query::setDatabaseName(const QString& alias) {
    close();
    databaseName_ = alias;
}

Database& Query::database() const {
    Database* db = Database::find(databaseName_);
    if (!db) throw DatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName_));
    return *db;
}

std::unique_ptr<Statement> Query::prepareBound(Database& db) {
    const QString text = sql_.text();
    if (text.trimmed().isEmpty()) throw DatabaseError(QStringLiteral("No SQL statement available"));
    std::unique_ptr<Statement> st = db.connection().prepare(text);
    // Values set earlier survive for names still in the text. A statement parameter without a
    // match is bound as Null of unknown type.
    syncParams();
    for (const QString& name : st->parameterNames()) {
        const Param* p = params_.find(name);
        st->bind(name, p ? p->value() : QVariant(), p ? p->dataType() : FieldType::Unknown);
    }
    return st;
}

std::vector<ColumnInfo> Query::openSource() {
    Database& db = database();
    std::unique_ptr<Statement> st = prepareBound(db);
    db.beforeStatement(*st, this);
    st->execute();
    std::vector<ColumnInfo> columns;
    for (int i = 0; i < st->columnCount(); ++i) columns.push_back(st->column(i));
    if (columns.empty()) throw DatabaseError(QStringLiteral("The statement returns no rows to open"));
    // Kept and registered only once the statement has run and has columns; an exception before
    // this frees the statement and leaves no registration behind.
    statement_ = std::move(st);
    openOn_ = &db;
    db.registerDataset(this);
    return columns;
}

bool Query::fetchRow(RowBuilder& row) {
    return statement_ && statement_->fetch(row);
}

void Query::closeSource() {
    if (statement_) {
        statement_->reset();
        statement_.reset();
    }
    // A query stays listed while open, so that closing the database reaches it.
    if (openOn_ && !active()) {
        openOn_->unregisterDataset(this);
        openOn_ = nullptr;
    }
}

void Query::execSQL() {
    close();
    Database& db = database();
    std::unique_ptr<Statement> st = prepareBound(db);
    db.beforeStatement(*st, this);
    st->execute();
    rowsAffected_ = st->rowsAffected();
    st->reset();
}

std::vector<QVariant> Query::applyChange(UpdateStatus kind, const std::vector<QVariant>& values,
                                         const std::vector<QVariant>& oldValues) {
    UpdateSql* object = updateObject();
    if (!object)
        throw DatabaseError(QStringLiteral("No update object to write the changes of %1").arg(objectName));
    // An inserted record has no earlier row to compare. The check must precede the write, which
    // would itself change the row.
    if (kind != UpdateStatus::Inserted) checkRowAsRead(object->lockSql.text(), oldValues);
    runUpdateStatement(database(), object->sqlFor(kind).text(), *this, values, oldValues);
    // An empty result means there are no stored values to take over, as after a deletion or when
    // the read-back finds nothing.
    if (kind == UpdateStatus::Deleted) return {};
    return rowAsStored(object->fetchRowSql.text(), values);
}

void Query::checkRowAsRead(const QString& lockSql, const std::vector<QVariant>& oldValues) {
    if (onlyComments(lockSql)) return;
    // The old values serve for both :NAME and :OLD_NAME, so the row is sought as it was read. Only
    // columns this SQL returns are compared, and a missing row counts as changed.
    const auto row = recordRow(database(), lockSql, *this, oldValues, oldValues);
    const bool same = row && std::all_of(row->begin(), row->end(), [&](const StoredValue& v) {
                          return sameStoredValue(v.value, oldValues[v.field]);
                      });
    if (!same)
        throw RecordChangedError(
            QStringLiteral("The record of %1 was changed or deleted by another user since it was read")
                .arg(objectName));
}

std::vector<QVariant> Query::rowAsStored(const QString& fetchSql, const std::vector<QVariant>& values) {
    if (onlyComments(fetchSql)) return {};
    // Here the new values serve for both forms: if CODE went from 5 to 7, :OLD_CODE also binds 7
    // and finds the row just written.
    const auto row = recordRow(database(), fetchSql, *this, values, values);
    if (!row) return {};
    // Starts from the values written, so fields that the SQL does not return keep them.
    std::vector<QVariant> stored = values;
    for (const StoredValue& v : *row) stored[v.field] = v.value;
    return stored;
}

}  // namespace db
