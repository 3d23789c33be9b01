#pragma once

#include "platform/db/RowStore.h"
#include "platform/db/Values.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace db {

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;  // declared text length, 0 when unknown
};

// Where a large value is kept: `column` of the row of `table` whose `keyColumn` equals `key`. The
// names are the system's own Oracle names (never names a user typed); they go into a statement as
// they stand.
struct BlobCell {
    QString table;
    QString column;
    QString keyColumn;
    QVariant key;
};

// A prepared statement of one engine. The text given to the connection is Oracle SQL; the driver
// rewrites it for its engine. Parameters are bound by upper-case name, without the colon.
class Statement {
public:
    virtual ~Statement() = default;

    // Parameter names of the statement (upper case, distinct, in order of first appearance).
    virtual const QStringList& parameterNames() const = 0;
    // Binds every occurrence of the named parameter; a null QVariant binds Null.
    virtual void bind(const QString& name, const QVariant& value, FieldType type) = 0;

    // Runs the statement. For a statement returning rows the cursor stands before the first row.
    virtual void execute() = 0;
    virtual int columnCount() const = 0;
    virtual ColumnInfo column(int index) const = 0;
    // Appends the next row to `row`; false at the end of the rows.
    virtual bool fetch(RowBuilder& row) = 0;
    // Ends reading; the statement may be executed again.
    virtual void reset() = 0;

    virtual qint64 rowsAffected() const = 0;
    // Whether the statement may write (DML, DDL, procedure calls).
    virtual bool writes() const = 0;
};

// One connection of an engine, attached to a native handle or opened by the driver.
class Connection {
public:
    virtual ~Connection() = default;

    virtual QString engineName() const = 0;
    virtual void* nativeHandle() const = 0;

    virtual std::unique_ptr<Statement> prepare(const QString& oracleSql) = 0;
    // Writes a large value to `out` (nothing for Null); false when no row has the key. An engine
    // reads it in pieces where it can; by default the value is read whole through prepare().
    virtual bool readBlob(const BlobCell& cell, QIODevice& out);

    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Whether statements still being read must be read to the end before `next` runs on this
    // connection (SQLite: before anything writes; engines with one result stream: always).
    virtual bool mustDrainBefore(const Statement& next) const = 0;
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual QString name() const = 0;  // upper case, e.g. "SQLITE"
    // Attaches to a connection that the caller owns and keeps open.
    virtual std::unique_ptr<Connection> attach(void* nativeHandle) = 0;
    // Opens a connection of its own from name=value parameter lines.
    virtual std::unique_ptr<Connection> connect(const QStringList& params) = 0;
};

// Drivers by name (case-insensitive). The SQLite driver is always registered.
Driver* findDriver(const QString& name);
void registerDriver(std::unique_ptr<Driver> driver);

// The type a driver binds a value as: `declared`, or for Unknown and a value that is not Null the
// type the value holds (whole numbers and booleans, numbers, dates, bytes; anything else as text).
FieldType bindingType(const QVariant& value, FieldType declared);

// Value of `key` in name=value lines (key compared case-insensitively); `fallback` when absent.
QString paramValue(const QStringList& params, const QString& key, const QString& fallback = QString());

}  // namespace db
