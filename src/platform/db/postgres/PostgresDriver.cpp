/*
 * Opens or adopts a libpq connection and keeps the state that the connection and its statements
 * share. A new connection first gets its session settings, then the list of the server's routines,
 * which the rewriting of Oracle SQL looks names up in. Preparing a text takes its rewritten form
 * from the cache or builds it, and hands it to a PgStatement that co-owns the shared state. PQexec
 * discards the results of a query still being read, so transaction commands and a reload of the
 * catalog first move those rows into memory. Closing marks the shared state closed, since
 * statements may outlive the connection object.
 */
#include "platform/db/postgres/PostgresDriver.h"

#include "platform/db/postgres/PostgresPrivate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace db::postgres {

namespace detail {

// The result frees itself, also on the throw; errorOf reads its fields before that happens.
Result Shared::command(const char* sql) {
    Result r(PQexec(conn, sql));
    if (failed(r.get())) throw errorOf(conn, r.get());
    return r;
}

void Shared::setupSession() {
    // The comparison saves a round trip when the session is in UTF-8 already. PQsetClientEncoding
    // returns 0 on success.
    if (PQclientEncoding(conn) != pg_char_to_encoding("UTF8") && PQsetClientEncoding(conn, "UTF8") != 0)
        throw errorOf(conn, nullptr);
    command(sessionSetupSql().toUtf8().constData());
}

void Shared::loadCatalog() {
    catalog = postgres::loadCatalog(conn);
}

// Builds a fresh entry whose parts have no prepared forms yet; it neither reads nor fills the
// cache. Parameter names keep the order of their first use and appear once: a text using :A, :B
// and :A again gives A, B. Placeholders without a name are left out, so there may be more
// placeholders than names.
std::shared_ptr<Entry> Shared::makeEntry(const QString& oracleSql) {
    const Rewritten rewritten = rewriteOracle(oracleSql, catalog);
    if (rewritten.statements.empty()) throw DatabaseError(QStringLiteral("Empty SQL statement"));
    auto entry = std::make_shared<Entry>();
    entry->writes = rewritten.writes;
    entry->secret = rewritten.secret;
    entry->block = rewritten.block;
    for (const RewrittenStatement& s : rewritten.statements) {
        entry->parts.push_back(Part{s, {}});
        for (const Placeholder& p : s.placeholders)
            if (!p.name.isEmpty() && !entry->parameterNames.contains(p.name)) entry->parameterNames << p.name;
    }
    return entry;
}

// With `refresh` the cached entry is passed over and replaced, while statements holding the old
// one keep it alive through their own pointer.
std::shared_ptr<Entry> Shared::entryFor(const QString& oracleSql, bool refresh) {
    if (!refresh) {
        const auto found = cache.constFind(oracleSql);
        if (found != cache.constEnd()) return *found;
    }
    std::shared_ptr<Entry> entry;
    try {
        entry = makeEntry(oracleSql);
    } catch (const DatabaseError& e) {
        // The test relies on the wording of the rewriter's message: changing that prefix would end
        // the second attempt. With `refresh` the error goes straight to the caller, and a failure
        // of the second attempt does too.
        if (refresh || !e.message().startsWith(QLatin1String("unknown "))) throw;
        // Must come before loadCatalog, whose PQexec would throw away rows an open reader has yet
        // to fetch.
        settle();
        loadCatalog();
        entry = makeEntry(oracleSql);
    }
    if (!entry->secret) cache.insert(oracleSql, entry);
    return entry;
}

// Each name is listed once, even when several entries or parameter signatures hold it: a second
// DEALLOCATE of the same name would fail and keep the ones after it from running.
std::vector<QByteArray> Shared::preparedNames() const {
    std::vector<QByteArray> names;
    for (const auto& entry : cache)
        for (const Part& part : entry->parts)
            for (const auto& p : part.prepared)
                if (std::find(names.begin(), names.end(), p->name) == names.end()) names.push_back(p->name);
    return names;
}

void Shared::settle() {
    if (streaming) streaming->bufferRest();
}

// Runs from destructors, so errors of the stream are swallowed, and a second call returns at once.
// The names are collected before the cache is cleared, and the handle is used for the last time
// before it is finished or given back.
void Shared::shutdown() {
    if (closed) return;
    if (streaming) {
        try {
            streaming->reset();
        } catch (...) {
        }
        streaming = nullptr;
    }
    // Only an idle session is tidied: in a failed transaction the server would refuse DEALLOCATE,
    // and a busy one cannot take a command. An owned connection needs none of this, as its
    // prepared statements end with its session.
    if (!owned && conn && PQtransactionStatus(conn) == PQTRANS_IDLE) {
        // Leave the host's session without this connection's prepared statements.
        QByteArray sql;
        for (const QByteArray& name : preparedNames()) sql += "DEALLOCATE " + name + ';';
        if (!sql.isEmpty()) PQclear(PQexec(conn, sql.constData()));
    }
    closed = true;
    cache.clear();
    if (owned && conn) PQfinish(conn);
    conn = nullptr;
}

}  // namespace detail

using namespace detail;

namespace {

class PgConnection final : public Connection {
public:
    // When a step here throws, ~PgConnection does not run, but the finished member shared_ is
    // destroyed, and ~Shared then closes an owned handle. An attached handle stays open for its
    // host.
    PgConnection(PGconn* conn, bool owned) : shared_(std::make_shared<Shared>()) {
        shared_->conn = conn;
        shared_->owned = owned;
        if (PQstatus(conn) != CONNECTION_OK) throw errorOf(conn, nullptr);
        if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
            throw DatabaseError(QStringLiteral("The database connection is busy with another statement"));
        shared_->setupSession();
        shared_->loadCatalog();
    }

    // Called explicitly because statements may still hold the shared state; they then find it
    // closed instead of using a finished handle.
    ~PgConnection() override { shared_->shutdown(); }

    QString engineName() const override { return QStringLiteral("POSTGRESQL"); }
    void* nativeHandle() const override { return shared_->conn; }

    std::unique_ptr<Statement> prepare(const QString& oracleSql) override {
        shared_->checkOpen();
        return std::make_unique<PgStatement>(shared_, oracleSql, shared_->entryFor(oracleSql, false));
    }

    // A value comes from the server in one message: the row's value, read in binary.
    bool readBlob(const BlobCell& cell, QIODevice& out) override {
        const std::unique_ptr<Statement> statement = prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :KEY").arg(cell.column, cell.table, cell.keyColumn));
        // The cast holds because prepare above makes nothing but a PgStatement; writeFirstValue is
        // not part of the Statement interface.
        auto& value = static_cast<PgStatement&>(*statement);
        value.bind(QStringLiteral("KEY"), cell.key, FieldType::Unknown);
        value.execute();
        return value.writeFirstValue(out);
    }

    void startTransaction() override {
        shared_->checkOpen();
        shared_->settle();
        shared_->command("BEGIN");
    }

    void commit() override {
        shared_->checkOpen();
        shared_->settle();
        Result r = shared_->command("COMMIT");
        // PostgreSQL answers COMMIT in a failed transaction with success and the command tag
        // ROLLBACK, so only the tag shows that the work was lost.
        if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
            throw DatabaseError(QStringLiteral("The transaction was rolled back"));
    }

    void rollback() override {
        shared_->checkOpen();
        shared_->settle();
        // Without an open transaction this does nothing.
        if (inTransaction()) shared_->command("ROLLBACK");
    }

    bool inTransaction() const override {
        if (shared_->closed) return false;
        switch (PQtransactionStatus(shared_->conn)) {
            case PQTRANS_INTRANS:
            // A failed transaction still counts as open, since it lasts until it is rolled back.
            case PQTRANS_INERROR:
                return true;
            case PQTRANS_ACTIVE:
                // While rows are streaming libpq reports only "active", whether or not a
                // transaction is open, so the state noted at the start of the stream answers.
                return shared_->streaming && shared_->streamInTransaction;
            default:
                return false;
        }
    }

    // One result stream at a time: whatever runs next, open readers read their rows first.
    bool mustDrainBefore(const Statement&) const override { return true; }

private:
    std::shared_ptr<Shared> shared_;
};

class PgDriver final : public Driver {
public:
    QString name() const override { return QStringLiteral("POSTGRESQL"); }

    std::unique_ptr<Connection> attach(void* nativeHandle) override {
        return std::make_unique<PgConnection>(static_cast<PGconn*>(nativeHandle), false);
    }

    std::unique_ptr<Connection> connect(const QStringList& params) override {
        // The connection owns the handle from here on, also when setting it up fails.
        return std::make_unique<PgConnection>(openConnection(params), true);
    }
};

}  // namespace

Catalog loadCatalog(pg_conn* conn) {
    // The backslash makes the underscore literal in LIKE: a schema pg_toast is left out, one named
    // pgtools is kept.
    Result r(PQexec(
        conn,
        "SELECT n.nspname, p.proname, p.prokind = 'p' FROM pg_catalog.pg_proc p"
        " JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
        " WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%'"));
    if (failed(r.get())) throw errorOf(conn, r.get());
    Catalog catalog;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const QString schema = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        const QString name = QString::fromUtf8(PQgetvalue(r.get(), i, 1));
        Routine routine;
        routine.sql = identifierSql(schema) + QLatin1Char('.') + identifierSql(name);
        // PQexec returns values as text, so a boolean arrives as "t" or "f".
        routine.procedure = PQgetvalue(r.get(), i, 2)[0] == 't';
        catalog.routines.insert(oracleRoutineName(schema, name), routine);
    }
    return catalog;
}

pg_conn* openConnection(const QStringList& params) {
    std::vector<QByteArray> keys, values;
    // An empty value is not passed on, which leaves libpq to its own default for that keyword.
    auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty()) return;
        keys.emplace_back(key);
        values.push_back(value.toUtf8());
    };
    QString server = paramValue(params, QStringLiteral("SERVER NAME")).trimmed();
    const bool whole = server.contains(QLatin1Char('=')) || server.startsWith(QLatin1String("postgres"));
    if (whole) {
        add("dbname", server);  // expanded as a connection string
    } else {
        // "db1:5433" gives port 5433 and host db1. A leading slash means a socket folder, where a
        // colon belongs to the path.
        const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && !server.startsWith(QLatin1Char('/'))) {
            add("port", server.mid(colon + 1));
            server = server.left(colon);
        }
        add("host", server);
    }
    add("port", paramValue(params, QStringLiteral("PORT")).trimmed());
    add("dbname", paramValue(params, QStringLiteral("DATABASE NAME")).trimmed());
    // Oracle's user names are case-insensitive (kept in capitals); the server's logins of them are in
    // small letters, as every unquoted name. A name in mixed case is taken as written.
    QString user = paramValue(params, QStringLiteral("USER NAME")).trimmed();
    // "SCOTT" equals its own upper case and becomes "scott"; "Scott" does not and stays.
    if (user == user.toUpper()) user = user.toLower();
    add("user", user);
    add("password", paramValue(params, QStringLiteral("PASSWORD")));
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("kelmo"));
    // A server that does not answer is given up after a bounded wait, and a connection whose server
    // went away without a word is found dead by the system's keepalives instead of waited on forever.
    add("connect_timeout", QString::number(kLockWaitSeconds));
    // After 30 idle seconds, three unanswered probes 10 seconds apart end the connection, so a
    // vanished server is noticed after about 60 seconds.
    add("keepalives_idle", QStringLiteral("30"));
    add("keepalives_interval", QStringLiteral("10"));
    add("keepalives_count", QStringLiteral("3"));
    // These pointers borrow from `keys` and `values`, which must stay unchanged until the connect
    // call returns. The null entries end the lists.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(k.data(), v.data(), whole ? 1 : 0);
    if (!conn) throw DatabaseError(QStringLiteral("Out of memory opening a database connection"));
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the handle, so it is copied before PQfinish; libpq returns a
        // handle to be finished even when connecting fails.
        const DatabaseError error = errorOf(conn, nullptr);
        PQfinish(conn);
        throw error;
    }
    return conn;
}

std::unique_ptr<Driver> makeDriver() {
    return std::make_unique<PgDriver>();
}

}  // namespace db::postgres
