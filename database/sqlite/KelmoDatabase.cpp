/*
 * Turns a plain SQLite connection into the host database, builds its schema and keeps its role
 * passwords. Opening a file ends in kelmoRegisterDatabase, which installs the SQL functions and
 * the session tables; createSchema, setRolePassword and login then work on that open connection,
 * and login needs the functions to be there. The functions of one connection share one Session,
 * owned jointly by their bindings. Engine errors become db::DatabaseError, except in
 * kelmoRegisterDatabase, which returns the SQLite code.
 */
#include "database/sqlite/KelmoDatabase.h"

#include "database/sqlite/EmbeddedSql.h"
#include "database/sqlite/RolePassword.h"
#include "database/sqlite/Session.h"

#include "platform/db/Values.h"
#include "platform/db/sqlite/OracleFunctions.h"

#include <QUuid>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace kelmodb {

namespace {

// User data of one registered function: the session shared by every function of the connection.
struct Binding {
    // Each binding holds a share, so the session lives until SQLite has released the last function
    // of the connection.
    std::shared_ptr<Session> session;
    Function function;
};

// The single C callback behind every registered function; the user data tells which C++ function
// to run. Exceptions become SQL errors here because they must not unwind through SQLite's C
// frames.
void call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* binding = static_cast<Binding*>(sqlite3_user_data(ctx));
    try {
        Args args(argc, argv);
        Result result(ctx);
        binding->function(*binding->session, args, result);
    } catch (const std::exception& e) {
        // SQLite copies the text, so it may outlive the exception; -1 means it is read up to its
        // terminator.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void release(void* p) {
    delete static_cast<Binding*>(p);
}

// Registering a name and arity again replaces the old function, and SQLite then calls release on
// the old binding. The caller's own share keeps the session alive meanwhile.
int registerAll(sqlite3* db, const std::shared_ptr<Session>& session, const FunctionDef* defs, int count) {
    for (int i = 0; i < count; ++i) {
        auto* binding = new Binding{session, defs[i].function};
        const int rc =
            sqlite3_create_function_v2(db, defs[i].name, defs[i].arity, SQLITE_UTF8 | defs[i].flags, binding,
                                       call, nullptr, nullptr, release);
        if (rc != SQLITE_OK) return rc;  // SQLite has released the binding
    }
    return SQLITE_OK;
}

// Reads the connection's latest error, so call it before any other statement runs on that
// connection.
[[noreturn]] void fail(sqlite3* db) {
    throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db));
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is copied before sqlite3_free; when SQLite supplies none, the generic text
        // for the code is used.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw db::DatabaseError(message, rc);
    }
}

const char* embeddedFile(const char* name) {
    for (int i = 0; i < kEmbeddedSqlFileCount; ++i)
        if (std::strcmp(kEmbeddedSqlFiles[i].name, name) == 0) return kEmbeddedSqlFiles[i].text;
    return nullptr;
}

}  // namespace

sqlite3* openHostDatabase(const QString& path, bool create) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("%1: %2").arg(
            QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), path);
        // A failed open usually still yields a handle, which must be closed; its message is copied
        // first because it belongs to the handle. Closing null does nothing.
        sqlite3_close_v2(db);
        throw db::DatabaseError(message, rc);
    }
    // Waits up to 10 seconds for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_extended_result_codes(db, 1);
    // Double-quoted text is always an identifier, as in the host database.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (kelmoRegisterDatabase(db) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw db::DatabaseError(message);
    }
    return db;
}

void createSchema(sqlite3* db) {
    // Stands outside the try block: if BEGIN fails, for instance inside a caller's transaction,
    // nothing is rolled back.
    exec(db, "BEGIN");
    try {
        // The files run in array order, which is name order, so the number prefix decides what is
        // created first: "05_kelmo_mat.sql" runs here, "sessao.sql" is skipped.
        for (int i = 0; i < kEmbeddedSqlFileCount; ++i) {
            // Numbered files build the database; the others are run per connection.
            if (kEmbeddedSqlFiles[i].name[0] < '0' || kEmbeddedSqlFiles[i].name[0] > '9') continue;
            exec(db, kEmbeddedSqlFiles[i].text);
        }
        const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               R"(INSERT INTO "SYS.DATABASE_PROPERTIES" (PROPERTY_NAME, PROPERTY_VALUE)
                                  VALUES ('DATABASE_ID', ?1))",
                               -1, &st, nullptr) != SQLITE_OK)
            fail(db);
        sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        // Finalizing keeps the error of the failed step on the connection, so fail still reports
        // it.
        if (rc != SQLITE_DONE) fail(db);
        exec(db, "COMMIT");
    } catch (...) {
        // Calls SQLite directly and ignores the result, so a failing rollback cannot replace the
        // original exception.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void setRolePassword(sqlite3* db, const QString& role, const QString& password) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db,
            R"(INSERT INTO "SYS.ROLES" (ROLE_NAME, PASSWORD_SALT, PASSWORD_HASH, HASH_ITERATIONS)
                              VALUES (?1, ?2, ?3, ?4)
                              ON CONFLICT (ROLE_NAME) DO UPDATE
                                 SET PASSWORD_SALT = excluded.PASSWORD_SALT,
                                     PASSWORD_HASH = excluded.PASSWORD_HASH,
                                     HASH_ITERATIONS = excluded.HASH_ITERATIONS)",
            -1, &st, nullptr) != SQLITE_OK)
        fail(db);
    // Role names are stored trimmed and in upper case: " kelmo_user " becomes "KELMO_USER".
    const QByteArray name = role.trimmed().toUpper().toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // With an empty password, parameters 2 to 4 stay unbound and therefore NULL, and the upsert
    // overwrites any earlier salt and hash with NULL.
    if (!password.isEmpty()) {
        const PasswordHash stored = hashPassword(password);
        sqlite3_bind_blob(st, 2, stored.salt.constData(), int(stored.salt.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 3, stored.hash.constData(), int(stored.hash.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, stored.iterations);
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(db);
}

void login(sqlite3* db, const QString& user) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ORA_LOGIN(?1)", -1, &st, nullptr) != SQLITE_OK) fail(db);
    const QByteArray name = user.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // An exception thrown by ORA_LOGIN arrives as a failed step; the value it returns is not
    // looked at.
    if (rc != SQLITE_ROW) fail(db);
}

QString sequenceFilePath(const QString& databasePath) {
    return databasePath + QStringLiteral("-seq");
}

}  // namespace kelmodb

int kelmoRegisterDatabase(sqlite3* db) {
    using namespace kelmodb;
    int rc = db::sqlite::registerOracleFunctions(db);
    if (rc != SQLITE_OK) return rc;
    // LIKE compares case-sensitively, as in Oracle.
    rc = sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Registering again on the same connection (the extension loaded by a host that registered
    // already) keeps the session: its user, company and screen stay as they were.
    static std::mutex mutex;
    // Weak pointers, so the map never keeps a session alive after its connection is gone.
    // Otherwise a new connection at the same address would inherit the old user.
    static std::map<sqlite3*, std::weak_ptr<Session>> sessions;
    std::shared_ptr<Session> session;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (auto it = sessions.begin(); it != sessions.end();)
            it = it->second.expired() ? sessions.erase(it) : ++it;
        // A connection not seen before gets an empty entry here, whose lock gives null and leads
        // to a new session.
        session = sessions[db].lock();
        if (!session) {
            session = std::make_shared<Session>(db);
            sessions[db] = session;
        }
    }
    const std::pair<const FunctionDef*, int> tables[] = {{kSessionFunctions, kSessionFunctionCount},
                                                         {kMaterialFunctions, kMaterialFunctionCount},
                                                         {kSequenceFunctions, kSequenceFunctionCount}};
    for (const auto& [defs, count] : tables) {
        rc = registerAll(db, session, defs, count);
        if (rc != SQLITE_OK) return rc;
    }
    const char* sessao = embeddedFile("sessao.sql");
    rc = sqlite3_exec(db, sessao, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    int enabled = 0;
    return sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &enabled);
}
