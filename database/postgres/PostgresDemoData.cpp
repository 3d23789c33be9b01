/*
 * Fills a PostgreSQL host database with demo rows by first generating them into a temporary SQLite
 * file and then streaming that file's tables across with COPY. The generator's file is opened
 * read-only, and the PostgreSQL catalog, not the file, decides which tables and columns are read
 * and in what order. Rows go first, then the sequences, the role password and the logins, since
 * the later steps read what the earlier ones stored. All changes made over the connection sit in
 * one transaction, so an exception at any step rolls them back before it reaches the caller.
 * Errors from either database surface as db::DatabaseError.
 */
#include "database/postgres/PostgresDemoData.h"

#include "database/postgres/PostgresHostDatabase.h"
#include "platform/db/Values.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kelmopg {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Prefers the server's primary message from the result. Without a result, or when the result has
// no such field, it falls back to the connection's last error, which is why callers may pass null
// for r.
[[noreturn]] void fail(pg_conn* conn, const PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw db::DatabaseError(QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed());
}

// Parameters travel as text, and the server infers their types from the SQL, hence the casts in
// the statements that use $1 and $2. A null QString arrives as an empty string, not as SQL NULL.
// Statuses other than a finished command or a row set throw, so a COPY cannot be started through
// this function.
Result exec(pg_conn* conn, const QString& sql, const QStringList& params = {}) {
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    bytes.reserve(static_cast<size_t>(params.size()));
    // The UTF-8 copies must outlive the PQexecParams call, because values holds only pointers into
    // them.
    for (const QString& p : params) bytes.push_back(p.toUtf8());
    for (const QByteArray& b : bytes) values.push_back(b.constData());
    Result r(PQexecParams(conn, sql.toUtf8().constData(), static_cast<int>(values.size()), nullptr,
                          values.data(), nullptr, nullptr, 0),
             PQclear);
    // libpq returns a null result when, for example, memory runs out, so null is treated as a
    // fatal error.
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(conn, r.get());
    return r;
}

// The generated demo file, read through SQLite's own interface.
class SqliteFile {
public:
    // SQLite usually hands back a handle even when opening fails. It is closed here because the
    // destructor does not run for a constructor that throws, and the message is copied first
    // because it belongs to that handle.
    explicit SqliteFile(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_close(db_);
            throw db::DatabaseError(message);
        }
    }
    ~SqliteFile() { sqlite3_close(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // The caller owns the returned statement and wraps it in Statement at once, so that it is
    // finalized before the file is closed.
    sqlite3_stmt* prepare(const QString& sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
        return stmt;
    }
    // Takes the result of sqlite3_step: a row and the end of the rows both count as success. Call
    // it before any other use of the handle, since the message describes the latest failure.
    void check(int rc) const {
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
    }

private:
    sqlite3* db_ = nullptr;
};

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// A table of the PostgreSQL schema with its columns in order and whether each is a date or binary.
struct Table {
    QString name;  // schema.table, lower case
    QStringList columns;
    // Runs parallel to columns: types.at(i) belongs to columns.at(i).
    QList<QString> types;  // information_schema data_type
};

// Limits both catalog queries in tablesInOrder. A schema that these tables refer to by foreign key
// must be listed too, because a table is placed only after all those it refers to have been
// placed.
const QStringList kSchemas = {QStringLiteral("kelmo"),     QStringLiteral("kelmo_fis"),
                              QStringLiteral("kelmo_ger"), QStringLiteral("kelmo_rh"),
                              QStringLiteral("kelmo_man"), QStringLiteral("kelmo_mat")};

// Tables whose rows stay those of the PostgreSQL schema: the error texts match each engine's own
// messages.
const QSet<QString> kKeptTables = {QStringLiteral("kelmo.mensagem_erro")};

// The tables of the schema in an order where every table follows those its foreign keys refer to.
QList<Table> tablesInOrder(pg_conn* conn) {
    // Builds a PostgreSQL array literal such as {kelmo,kelmo_fis}, so one text parameter can carry
    // the whole list.
    const QString schemas = QStringLiteral("{%1}").arg(kSchemas.join(QLatin1Char(',')));
    QMap<QString, Table> tables;
    {
        Result r =
            exec(conn,
                 QStringLiteral("SELECT c.table_schema || '.' || c.table_name, c.column_name, c.data_type"
                                "  FROM information_schema.columns c"
                                "  JOIN information_schema.tables t"
                                "    ON t.table_schema = c.table_schema AND t.table_name = c.table_name"
                                " WHERE t.table_type = 'BASE TABLE' AND c.table_schema = ANY ($1::text[])"
                                " ORDER BY 1, c.ordinal_position"),
                 {schemas});
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            // The first row of a table creates its entry and later rows append to it, so the
            // query's sort by ordinal position becomes the column order.
            Table& t = tables[QString::fromUtf8(PQgetvalue(r.get(), i, 0))];
            t.name = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
            t.columns << QString::fromUtf8(PQgetvalue(r.get(), i, 1));
            t.types << QString::fromUtf8(PQgetvalue(r.get(), i, 2));
        }
    }
    QMap<QString, QSet<QString>> refers;
    {
        Result r = exec(conn,
                        QStringLiteral("SELECT n.nspname || '.' || c.relname, fn.nspname || '.' || f.relname"
                                       "  FROM pg_catalog.pg_constraint k"
                                       "  JOIN pg_catalog.pg_class c ON c.oid = k.conrelid"
                                       "  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                       "  JOIN pg_catalog.pg_class f ON f.oid = k.confrelid"
                                       "  JOIN pg_catalog.pg_namespace fn ON fn.oid = f.relnamespace"
                                       " WHERE k.contype = 'f' AND n.nspname = ANY ($1::text[])"),
                        {schemas});
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            const QString from = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
            const QString to = QString::fromUtf8(PQgetvalue(r.get(), i, 1));
            // A table that refers to itself would otherwise wait for itself forever. Its rows
            // still load, because PostgreSQL checks an ordinary foreign key at the end of the COPY
            // statement, not row by row.
            if (from != to) refers[from].insert(to);
        }
    }
    QList<Table> ordered;
    QSet<QString> done;
    // Passes over the tables in name order until all are placed. If a refers to b and b to c, the
    // first pass places c, the second b and the third a. A table placed during a pass already
    // counts for those visited after it.
    while (done.size() < tables.size()) {
        bool progress = false;
        for (const Table& t : std::as_const(tables)) {
            if (done.contains(t.name)) continue;
            bool ready = true;
            for (const QString& to : refers.value(t.name))
                if (!done.contains(to)) ready = false;
            if (!ready) continue;
            ordered << t;
            done.insert(t.name);
            progress = true;
        }
        // A pass that places nothing would repeat without end, so it is turned into an error.
        if (!progress)
            throw db::DatabaseError(QStringLiteral("circular foreign keys among the host database tables"));
    }
    return ordered;
}

// One value in COPY's text format.
void appendText(QByteArray& out, const QByteArray& text) {
    for (const char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += ch;
        }
    }
}

// A date of the embedded engine (days since 1899-12-30, the fraction the time of day) as a
// timestamp's text.
QByteArray timestampText(double days) {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Rounds to whole seconds, since a fraction of a day is seldom exact in binary. For example,
    // 2.25 days give 194400 seconds, which is 1900-01-01 06:00:00. Working in UTC keeps daylight
    // saving shifts out of the result.
    const auto seconds = static_cast<qint64>(std::llround(days * 86400.0));
    return epoch.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// SQLite types each value, not the column, so the storage class is asked for per value. The
// PostgreSQL type matters only for numbers, which may stand for dates.
void appendValue(QByteArray& out, sqlite3_stmt* stmt, int column, const QString& type) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            out += "\\N";
            return;
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            const QByteArray blob(data, sqlite3_column_bytes(stmt, column));
            // Writes two backslashes and an x. COPY reduces them to \x, the prefix of bytea's hex
            // form, so the bytes 01 FF are sent as \\x01ff and an empty blob as \\x.
            out += "\\\\x";
            out += blob.toHex();
            return;
        }
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date")) {
                out += timestampText(sqlite3_column_double(stmt, column));
            } else if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER) {
                // Integers skip the detour through double, which would lose digits above 2^53.
                out += QByteArray::number(sqlite3_column_int64(stmt, column));
            } else {
                // The shortest form that reads back as the same double, so 0.1 is sent as 0.1 and
                // not as a long run of digits.
                out += QByteArray::number(sqlite3_column_double(stmt, column), 'g',
                                          QLocale::FloatingPointShortest);
            }
            return;
        default: {
            // The text is fetched before its length, because fetching it may convert the value and
            // the length must be that of the UTF-8 form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            appendText(out, QByteArray(text, sqlite3_column_bytes(stmt, column)));
        }
    }
}

// Copies one table; returns its row count.
qint64 copyTable(pg_conn* conn, const SqliteFile& file, const Table& table) {
    // In the SQLite file the schema and table form one name with a dot in it, such as
    // KELMO.USUARIO, so the query quotes it as a whole.
    const QString sqliteName = table.name.toUpper();
    Statement stmt(
        file.prepare(
            QStringLiteral("SELECT %1 FROM \"%2\"").arg(table.columns.join(QLatin1Char(',')), sqliteName)),
        sqlite3_finalize);
    // Rows already present are replaced, not added to, which avoids duplicate keys with the
    // generated ones.
    exec(conn, QStringLiteral("DELETE FROM %1").arg(table.name));
    const QString copy =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table.name, table.columns.join(QLatin1Char(',')));
    // Uses PQexec directly because success here is PGRES_COPY_IN, which exec would treat as a
    // failure.
    Result started(PQexec(conn, copy.toUtf8().constData()), PQclear);
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN) fail(conn, started.get());
    qint64 rows = 0;
    QByteArray buffer;
    const int columns = static_cast<int>(table.columns.size());
    auto flush = [&] {
        if (!buffer.isEmpty() &&
            PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size())) != 1)
            fail(conn, nullptr);
        buffer.clear();
    };
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) buffer += '\t';
            appendValue(buffer, stmt.get(), c, table.types.at(c));
        }
        buffer += '\n';
        ++rows;
        // Sends after a complete row once the buffer passes 1048576 bytes, so memory stays near
        // one megabyte plus one row, whatever the table's size.
        if (buffer.size() > (1 << 20)) flush();
    }
    // The loop also ends on a read error. Checking before PQputCopyEnd keeps a partly read table
    // from being accepted as complete.
    file.check(rc);
    flush();
    if (PQputCopyEnd(conn, nullptr) != 1) fail(conn, nullptr);
    // The outcome of the COPY arrives only now, including malformed values and broken constraints.
    // The loop below reads on until libpq returns null, because the connection takes no new
    // command before that.
    Result done(PQgetResult(conn), PQclear);
    if (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK) fail(conn, done.get());
    while (PGresult* extra = PQgetResult(conn)) PQclear(extra);
    return rows;
}

// The comparison is case-sensitive, so the name must be passed in upper case, as the caller does.
// Quotes in it are doubled because it is placed inside a string literal.
bool sqliteHasTable(const SqliteFile& file, const QString& name) {
    Statement stmt(
        file.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                         .arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''")))),
        sqlite3_finalize);
    const int rc = sqlite3_step(stmt.get());
    file.check(rc);
    return rc == SQLITE_ROW;
}

// The sequences continue where the embedded engine's would (its next values), and never below the
// values the copied rows hold.
void setSequences(pg_conn* conn, const SqliteFile& file) {
    Statement stmt(file.prepare(QStringLiteral(R"(SELECT SEQUENCE_NAME, START_WITH FROM "SYS.SEQUENCES")")),
                   sqlite3_finalize);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0))).toLower();
        const QString next = QString::number(sqlite3_column_int64(stmt.get(), 1));
        // With false as the third argument, the next nextval returns exactly this number: after
        // setting 57 it gives 57, not 58. A name without a matching sequence fails the cast and so
        // ends the whole load.
        exec(conn, QStringLiteral("SELECT setval(CAST($1 AS regclass), CAST($2 AS bigint), false)"),
             {name, next});
    }
    file.check(rc);
    // Set from the rows alone, whatever the loop stored: a highest id of 40 gives 41, and an empty
    // table gives 1.
    exec(conn, QStringLiteral("SELECT setval('kelmo_mat.sq_id_solicitacao_compra',"
                              " CAST(coalesce(max(id_solicitacao_compra), 0) + 1 AS bigint), false)"
                              "  FROM kelmo_mat.solicitacao_compra"));
    // Takes the larger of the highest id plus one and the sequence's own next value, so it must
    // follow the loop. If the loop set 12, a highest id of 14 gives 15 while a highest id of 9
    // leaves 12. The CASE is needed because last_value has already been handed out only when
    // is_called is true.
    exec(conn, QStringLiteral("SELECT setval('kelmo_mat.sq_solicitacao_compra_anexos',"
                              " CAST(greatest(coalesce(max(id_solicitacao_compra_anexos), 0) + 1,"
                              "          (SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END"
                              "             FROM kelmo_mat.sq_solicitacao_compra_anexos)) AS bigint), false)"
                              "  FROM kelmo_mat.solicitacao_compra_anexos"));
}

}  // namespace

// The connection must not be inside a transaction already, since the BEGIN and COMMIT here would
// then end the caller's own.
kelmodb::DemoSummary createDemoDatabase(pg_conn* conn, const kelmodb::DemoOptions& options) {
    // Declared before file, so the SQLite handle is closed before the folder is removed on the way
    // out.
    QTemporaryDir dir;
    if (!dir.isValid()) throw db::DatabaseError(QStringLiteral("no temporary folder for the demo data"));
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    kelmodb::DemoOptions generated = options;
    generated.rolePassword.clear();  // the role's password is set on PostgreSQL only
    kelmodb::createDemoDatabase(path, generated);

    kelmodb::DemoSummary summary;
    // Generating and opening the file come before BEGIN, so a failure there leaves PostgreSQL
    // untouched.
    const SqliteFile file(path);
    exec(conn, QStringLiteral("BEGIN"));
    try {
        for (const Table& table : tablesInOrder(conn)) {
            // Skipped tables keep their present rows and get no entry in the summary.
            if (kKeptTables.contains(table.name) || !sqliteHasTable(file, table.name.toUpper())) continue;
            summary.rows[table.name.toUpper()] = copyTable(conn, file, table);
        }
        setSequences(conn, file);
        setRolePassword(conn, QStringLiteral("KELMO_USER"), options.rolePassword);
        // Calls the function once per user whose ativo is 1, so it has to wait until the user rows
        // are copied.
        exec(conn, QStringLiteral("SELECT kelmo.cria_login(usuario) FROM kelmo.usuario WHERE ativo = 1"));
        exec(conn, QStringLiteral("COMMIT"));
    } catch (...) {
        // Calls PQexec directly because exec could throw and replace the error being handled.
        // PQexec also ends a COPY that was still under way when the exception was thrown.
        Result(PQexec(conn, "ROLLBACK"), PQclear);
        throw;
    }
    return summary;
}

}  // namespace kelmopg
