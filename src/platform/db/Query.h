#pragma once

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;

// Statement text as a list of lines that code edits line by line. Every change runs `changed`.
class SqlLines {
public:
    int count() const { return int(lines_.size()); }
    const QString& operator[](int index) const { return lines_.at(index); }
    const QString& at(int index) const { return lines_.at(index); }
    const QStringList& lines() const { return lines_; }

    void add(const QString& line);
    void insert(int index, const QString& line);
    void set(int index, const QString& line);
    void removeAt(int index);
    void clear();
    // Whole text, lines joined by CR LF; setting it splits at line breaks.
    QString text() const;
    void setText(const QString& text);
    void setLines(const QStringList& lines);
    // Index of the first/last line containing `part` (case-sensitive), -1 when none.
    int indexOfContaining(const QString& part) const;
    int lastIndexOfContaining(const QString& part) const;

    // The comment lines that filters and sorts maintain in a statement: a filter replaces the lines
    // from the WHERE marker up to the ORDER BY marker, a sort those from the ORDER BY marker on.
    static const QString kWhereMarker;
    static const QString kOrderByMarker;
    // Replaces the lines from the last ORDER BY marker to the end by the marker and `orderBy`. A
    // statement without a WHERE marker first gets one, where a later filter goes.
    void replaceOrderBy(const QString& orderBy);

    std::function<void()> changed;

private:
    void touch() {
        textStale_ = true;
        if (changed) changed();
    }
    QStringList lines_;
    mutable QString text_;  // the joined text, kept until a line changes
    mutable bool textStale_ = true;
};

// A named parameter of a statement. A parameter never set is bound as Null.
class Param {
public:
    explicit Param(QString name) : name_(std::move(name)) {}
    const QString& name() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType type) { type_ = type; }
    const QVariant& value() const { return value_; }
    void setValue(const QVariant& value);
    bool isNull() const { return db::isNull(value_); }
    void clear() { value_ = QVariant(); }

    void setAsString(const QString& v) { set(FieldType::String, v); }
    void setAsInteger(qint64 v) { set(FieldType::Integer, qlonglong(v)); }
    void setAsFloat(double v) { set(FieldType::Float, v); }
    void setAsDateTime(const QDateTime& v) {
        set(FieldType::DateTime, v.isValid() ? QVariant(v) : QVariant());
    }
    void setAsBlob(const QByteArray& v) { set(FieldType::Blob, v.isNull() ? QVariant() : QVariant(v)); }
    // The bytes of a device that can seek (an open file), read while the statement runs.
    void setAsBlobStream(QIODevice& device);
    QString asString() const { return variantToString(value_); }
    double asFloat() const { return variantToFloat(value_); }
    qint64 asInteger() const { return variantToInteger(value_); }
    QDateTime asDateTime() const { return variantToDateTime(value_); }

private:
    void set(FieldType type, const QVariant& v) {
        type_ = type;
        value_ = v;
    }
    QString name_;
    FieldType type_ = FieldType::Unknown;
    QVariant value_;
};

// Parameters by name (case-insensitive); every occurrence of a name in the statement takes the value.
class Params {
public:
    int count() const { return int(list_.size()); }
    Param& at(int index) { return *list_.at(size_t(index)); }
    const Param& at(int index) const { return *list_.at(size_t(index)); }
    Param* find(const QString& name) const;
    // Raises DatabaseError naming the parameter when the statement has none of that name.
    Param& byName(const QString& name) const;
    // Rebuilds the list for new names, keeping the values of names that stay.
    void rebuild(const QStringList& names);

private:
    std::vector<std::unique_ptr<Param>> list_;
};

// Insert, modify and delete statements that write a dataset's cached changes. They name new
// values as :NAME and the values as read as :OLD_NAME. A statement of comments only does nothing.
class UpdateSql {
public:
    SqlLines insertSql;
    SqlLines modifySql;
    SqlLines deleteSql;
    // Optional. Before a record is modified or deleted: reads its row as stored, by its key as read,
    // under a lock held to the end of the transaction. Each column it returns must still hold the
    // value the field of that name was read with (dates to the second, numbers to the decimals
    // stored); otherwise, or without a row, RecordChangedError and nothing is written.
    SqlLines lockSql;
    // Optional. After a record is inserted or modified: reads its row again by its new key; the
    // columns it returns become the values of the fields of their names when the updates are
    // committed (what the database filled in, rounded or computed). Without a row nothing changes.
    SqlLines fetchRowSql;
    SqlLines& sqlFor(UpdateStatus kind);
};

// A statement on a database alias: a dataset for statements that return rows, execSQL for others.
class Query : public Dataset {
public:
    explicit Query(const QString& databaseName = kDataBase);
    ~Query() override;

    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& alias);
    Database& database() const;

    // Changing the statement closes the query.
    SqlLines& sql() { return sql_; }
    const SqlLines& sql() const { return sql_; }

    // The parameters named in the statement, read from its text when first asked after a change.
    Params& params() {
        syncParams();
        return params_;
    }
    Param& paramByName(const QString& name) { return params().byName(name); }

    // Runs a statement that returns no rows.
    void execSQL();
    qint64 rowsAffected() const { return rowsAffected_; }

protected:
    std::vector<ColumnInfo> openSource() override;
    bool fetchRow(RowBuilder& row) override;
    void closeSource() override;
    std::vector<QVariant> applyChange(UpdateStatus kind, const std::vector<QVariant>& values,
                                      const std::vector<QVariant>& oldValues) override;

private:
    // The update object's lock statement for a record read with `oldValues`; RecordChangedError when
    // its row changed or went.
    void checkRowAsRead(const QString& lockSql, const std::vector<QVariant>& oldValues);
    // The record's values with what the fetch statement reads back of its row; empty without one.
    std::vector<QVariant> rowAsStored(const QString& fetchSql, const std::vector<QVariant>& values);
    std::unique_ptr<Statement> prepareBound(Database& db);
    void syncParams();

    QString databaseName_;
    SqlLines sql_;
    Params params_;
    bool paramsStale_ = false;
    std::unique_ptr<Statement> statement_;
    Database* openOn_ = nullptr;
    qint64 rowsAffected_ = 0;
};

// Runs an update-object statement for one change: NAME binds the new value of field NAME,
// OLD_NAME the value as read.
void runUpdateStatement(Database& db, const QString& sql, const Dataset& dataset,
                        const std::vector<QVariant>& values, const std::vector<QVariant>& oldValues);

}  // namespace db
