#pragma once

// What the parts of the PostgreSQL driver share: the server's types and the packing of its values
// (PgValues.cpp), the statement and its result stream (PgStatement.cpp), and the connection's
// state with its cache of rewritten statements (PostgresDriver.cpp). Not for use outside the driver.

#include "platform/db/Driver.h"
#include "platform/db/RowStore.h"
#include "platform/db/Values.h"
#include "platform/db/postgres/PgRewriter.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace db::postgres::detail {

// Built-in type OIDs.
constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kOid = 26, kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700, kVoid = 2278;

// Days from 1899-12-30 (the layer's day count) to 2000-01-01 (PostgreSQL's epoch).
constexpr qint64 kEpochDays = 36526;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// ---------------------------------------------------------------- errors, types and values

QByteArray sqlstateOf(const PGresult* r);
// The engine's message: the primary message only, which never quotes the statement.
DatabaseError errorOf(PGconn* conn, const PGresult* r);
bool failed(const PGresult* r);

FieldType fieldTypeOf(Oid type);
// Types read in binary; a result with any other type is read as text.
bool binaryReadable(Oid type);
// A bytea value as text ("\\x..." hex) in bytes.
QByteArray hexBytes(const char* p, int length);
// Values of one column as the server sends them.
void packCell(RowBuilder& row, const PGresult* r, int tuple, int column, Oid type, FieldType field,
              bool binary);
// Copies one packed row (as RowBuilder wrote it) into `row`.
const uint8_t* replayRow(const uint8_t* p, int cells, RowBuilder& row);

// The type a bound value is sent as: Blob and DateTime typed, the rest left for the server to
// infer from where the parameter stands (as Oracle converts implicitly), or typed when `typed`.
Oid parameterType(const QVariant& value, FieldType type, bool typed);

// ---------------------------------------------------------------- rewritten statements and the connection

// One server-side prepared statement for one choice of parameter types.
struct Prepared {
    QByteArray name;
    std::vector<ColumnInfo> columns;
    std::vector<Oid> columnTypes;
    bool binary = true;
};

// One statement of a rewritten text with its prepared forms by parameter types.
struct Part {
    RewrittenStatement rewritten;
    QHash<QByteArray, std::shared_ptr<Prepared>> prepared;
};

struct Entry {
    std::vector<Part> parts;
    QStringList parameterNames;
    bool writes = false;
    bool block = false;
    bool secret = false;  // not cached: its prepared forms go with its statement
};

class PgStatement;

// The connection's state, shared by the connection and its statements.
struct Shared {
    PGconn* conn = nullptr;
    bool owned = false;
    bool closed = false;
    Catalog catalog;
    QHash<QString, std::shared_ptr<Entry>> cache;
    PgStatement* streaming = nullptr;  // the statement whose rows are still coming
    bool streamInTransaction = false;  // the transaction state the host saw when that stream started

    ~Shared() { shutdown(); }

    // Ends the stream, drops the prepared statements of a host's connection and closes an own one.
    void shutdown();
    // Reads the rows of the stream still coming into memory, so that another statement can run.
    void settle();

    void checkOpen() const {
        if (closed) throw DatabaseError(QStringLiteral("The database connection is closed"));
    }

    // Runs a statement without parameters; raises the engine's error.
    Result command(const char* sql);
    void setupSession();
    void loadCatalog();
    std::shared_ptr<Entry> makeEntry(const QString& oracleSql);
    // The rewritten statement, rewriting it first; a name the catalog does not know yet makes it
    // read the catalog again once.
    std::shared_ptr<Entry> entryFor(const QString& oracleSql, bool refresh);
    // Statement names of this connection (on a host's connection they are dropped on closing).
    std::vector<QByteArray> preparedNames() const;
};

// ---------------------------------------------------------------- the statement

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<Shared> shared, QString oracleSql, std::shared_ptr<Entry> entry);
    ~PgStatement() override;

    const QStringList& parameterNames() const override { return entry_->parameterNames; }
    void bind(const QString& name, const QVariant& value, FieldType type) override;
    void execute() override;
    int columnCount() const override { return int(columns_.size()); }
    ColumnInfo column(int index) const override { return columns_.at(size_t(index)); }
    bool fetch(RowBuilder& row) override;
    void reset() override;
    qint64 rowsAffected() const override { return rowsAffected_; }
    bool writes() const override { return entry_->writes; }

    // Writes the first column of the first row, as the server sent it, to `out` (nothing for Null);
    // false when no row came. For a statement just executed.
    bool writeFirstValue(QIODevice& out);
    // Another statement needs the connection: the rows still coming are read into memory.
    void bufferRest();

private:
    struct Bound {
        QVariant value;
        FieldType type = FieldType::Unknown;
    };

    // Parameter values of one part in text form (bytea in binary).
    struct Values {
        std::vector<QByteArray> data;
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        std::vector<int> formats;
        QByteArray signature;  // parameter types, for the prepared statement
        std::vector<Oid> types;
        bool anyInferred = false;
    };

    // Drops the server's prepared forms of a statement that is not cached.
    void forgetPrepared();
    Values valuesOf(const Part& part, bool typed) const;
    // The prepared form of a part for the given parameter types, preparing it on the server first.
    // The server infers untyped parameters from where they stand; when it cannot, the part is
    // prepared again with every parameter typed by its value.
    std::shared_ptr<Prepared> preparedFor(Part& part, Values& values, bool inTransaction);
    void run();
    // Reads the next result of the stream: a row, the end, or an error.
    void advance();
    void packRow(const PGresult* r, RowBuilder& row) const;

    std::shared_ptr<Shared> shared_;
    QString oracleSql_;
    std::shared_ptr<Entry> entry_;
    std::vector<Bound> values_;
    std::shared_ptr<Prepared> prepared_;
    std::vector<ColumnInfo> columns_;
    Result pending_;               // the row read ahead
    std::vector<uint8_t> buffer_;  // packed rows read ahead for another statement
    size_t bufferAt_ = 0;
    std::optional<DatabaseError> deferred_;  // the stream's error, raised when reading reaches it
    bool savepoint_ = false;                 // a savepoint guards this statement until its rows are read
    bool retryable_ = false;
    QByteArray lastState_;
    qint64 rowsAffected_ = 0;
};

}  // namespace db::postgres::detail
