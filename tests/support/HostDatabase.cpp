/*
 * Gives each test a database of its own and one native connection to it, handle_, which the
 * fixture owns and lends to the access layer. SetUp() makes the database, the schema and the
 * role's password before it attaches the connection. After that, statements go either through a
 * db::Query on a layer alias or, for hostExec() and logins, straight to the native connection. The
 * layer has to let a connection go before the connection is closed, and TearDown(), handOff() and
 * reopenHostConnection() keep that order.
 */
#include "HostDatabase.h"

#include "PostgresServerEnvironment.h"

#include "database/postgres/PostgresHostDatabase.h"
#include "database/sqlite/KelmoDatabase.h"

#include <QDir>
#include <QLockFile>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Splits fixture text at the semicolons outside quotes, leaving out "--" comments.
QStringList statements(const QString& text) {
    QStringList list;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only the quote character that opened the text ends it. A doubled quote closes and
        // reopens it at once, so 'a'';b' stays in one statement.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('-') && text.mid(i, 2) == QLatin1String("--")) {
            while (i + 1 < text.size() && text[i + 1] != QLatin1Char('\n')) ++i;
            // i stands on the comment's last character here, so the loop goes on with the newline,
            // which is kept and still separates the words around the comment.
            continue;
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty()) list << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement needs no closing semicolon.
    if (!current.trimmed().isEmpty()) list << current.trimmed();
    return list;
}

// Sends `param` as the text value of $1 when `withParam` is set. A failure is recorded without
// ending the test, so the result is cleared either way.
void pgCommand(PGconn* conn, const char* sql, const QByteArray& param = QByteArray(),
               bool withParam = false) {
    const char* values[] = {param.constData()};
    PGresult* r =
        withParam ? PQexecParams(conn, sql, 1, nullptr, values, nullptr, nullptr, 0) : PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(r) << sql;
    PQclear(r);
}

void prepare(db::Query& q, const QString& sql, const SqlParams& params) {
    q.sql().setText(sql);
    for (const auto& [name, v] : params) q.paramByName(name).setValue(v);
}

}  // namespace

// Surrounding blanks and letter case don't matter: " postgresql " gives POSTGRESQL, and an unset
// or blank variable gives SQLITE.
QString HostDatabaseTest::engine() {
    const QString named = qEnvironmentVariable("KELMO_TEST_ENGINE").trimmed().toUpper();
    return named.isEmpty() ? QStringLiteral("SQLITE") : named;
}

void HostDatabaseTest::SetUp() {
    if (onPostgres()) {
        PostgresServer& server = this->server();
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        pgName_ = server.createDatabase();
        // A failed ASSERT leaves SetUp() at once, but TearDown() still runs, so it must cope with
        // a null handle_ and an empty pgName_.
        ASSERT_FALSE(pgName_.isEmpty());
        handle_ = openConnection();
        ASSERT_NE(handle_, nullptr);
        auto* conn = static_cast<PGconn*>(handle_);
        kelmopg::createSchema(conn);
        kelmopg::setRolePassword(conn, QStringLiteral("KELMO_USER"), QString::fromLatin1(kRolePassword));
        database.attach(QStringLiteral("POSTGRESQL"), handle_);
    } else {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("host.db"));
        sqlite3* host = kelmodb::openHostDatabase(path_, true);
        handle_ = host;
        // With a write-ahead log, the sessions of openOther() can read while another one writes.
        // The mode is stored in the file, so later connections get it too.
        sqlite3_exec(host, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        kelmodb::createSchema(host);
        kelmodb::setRolePassword(host, QStringLiteral("KELMO_USER"), QString::fromLatin1(kRolePassword));
        database.attach(QStringLiteral("SQLITE"), handle_);
    }
}

// Other sessions go first, then the host's connection, and the PostgreSQL database is dropped
// last, when the fixture holds no connection to it. The SQLite file goes with its temporary
// folder.
void HostDatabaseTest::TearDown() {
    database.close();
    for (Other& other : others_) {
        other.database->close();
        other.database.reset();
        closeConnection(other.handle);
    }
    others_.clear();
    closeConnection(handle_);
    handle_ = nullptr;
    if (!pgName_.isEmpty()) server().dropDatabase(pgName_);
}

QString HostDatabaseTest::location() const {
    return onPostgres() ? server().conninfo(pgName_) : path_;
}

// The caller owns the new connection and must pass it to closeConnection().
void* HostDatabaseTest::openConnection() const {
    if (onPostgres()) return server().connect(pgName_);
    return kelmodb::openHostDatabase(path_, false);
}

void HostDatabaseTest::closeConnection(void* handle) const {
    if (!handle) return;
    if (onPostgres())
        PQfinish(static_cast<PGconn*>(handle));
    else
        sqlite3_close(static_cast<sqlite3*>(handle));
}

void HostDatabaseTest::exec(const QString& oracleSql) const {
    for (const QString& statement : statements(oracleSql)) run(statement);
}

void HostDatabaseTest::hostExec(const char* sql) const {
    if (onPostgres()) {
        pgCommand(static_cast<PGconn*>(handle_), sql);
        return;
    }
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(static_cast<sqlite3*>(handle_), sql, nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "") << sql;
    // The message is allocated by SQLite and stays null on success, which sqlite3_free() accepts.
    sqlite3_free(err);
}

// On PostgreSQL the two resets return the session to the user it connected as, so that a second
// login doesn't act with the rights of the first. The role is taken last, as the new user.
void HostDatabaseTest::loginOn(void* handle, const char* user) const {
    if (!onPostgres()) {
        kelmodb::login(static_cast<sqlite3*>(handle), QString::fromUtf8(user));
        return;
    }
    auto* conn = static_cast<PGconn*>(handle);
    pgCommand(conn, "RESET ROLE");
    pgCommand(conn, "RESET SESSION AUTHORIZATION");
    {
        // Logins belong to the whole server, which test processes share: one makes them at a time.
        QLockFile lock(QDir::temp().filePath(QStringLiteral("kelmo-test-logins.lock")));
        lock.lock();
        kelmopg::createLogin(conn, QString::fromUtf8(user));
    }
    // A quoted identifier keeps its case, so the name is lowered first: ANA becomes "ana". libpq
    // allocates the result, hence PQfreemem().
    char* login = PQescapeIdentifier(conn, QByteArray(user).toLower().constData(), qstrlen(user));
    pgCommand(conn, (QByteArrayLiteral("SET SESSION AUTHORIZATION ") + login).constData());
    PQfreemem(login);
    pgCommand(conn, "SELECT kelmo.ora_set_role('KELMO_USER', $1)", kRolePassword, true);
}

void HostDatabaseTest::login(const char* user) const {
    loginOn(handle_, user);
}

QVariant HostDatabaseTest::value(const QString& oracleSql, const SqlParams& params) const {
    return valueOn(database.databaseName(), oracleSql, params);
}

// A result without rows gives an invalid QVariant.
QVariant HostDatabaseTest::valueOn(const QString& alias, const QString& oracleSql,
                                   const SqlParams& params) const {
    db::Query q(alias);
    prepare(q, oracleSql, params);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

void HostDatabaseTest::run(const QString& oracleSql, const SqlParams& params) const {
    db::Query q(database.databaseName());
    prepare(q, oracleSql, params);
    q.execSQL();
}

// Only db::DatabaseError is turned into text; another exception goes on to the test.
QString HostDatabaseTest::errorOf(const QString& oracleSql, const SqlParams& params) const {
    try {
        db::Query q(database.databaseName());
        prepare(q, oracleSql, params);
        q.open();
    } catch (const db::DatabaseError& e) {
        return e.message();
    }
    return QString();
}

// Aliases count up from Other1. Entries leave others_ only in TearDown(), so an alias isn't given
// twice within a test.
QString HostDatabaseTest::openOther(const char* user) {
    void* handle = openConnection();
    EXPECT_NE(handle, nullptr);
    if (user) loginOn(handle, user);
    const QString alias = QStringLiteral("Other%1").arg(others_.size() + 1);
    auto other = std::make_unique<db::Database>(alias);
    other->attach(engine(), handle);
    others_.push_back({handle, std::move(other)});
    return alias;
}

// Renaming the fixture's layer object frees its alias for the library, while the native connection
// stays open in handle_. A second call does nothing, as the layer is no longer attached.
void HostDatabaseTest::handOff() {
    if (!database.attached()) return;
    database.close();
    database.setDatabaseName(QStringLiteral("Fixture"));
}

// The result points into the fixture: engineName_ holds the bytes of the engine's name, so the
// handle is good only while the fixture lives.
KelmoDbHandle* HostDatabaseTest::dbSyncHandle() {
    handOff();
    engineName_ = engine().toLatin1();
    dbSyncHandle_ = {engineName_.constData(), handle_};
    return &dbSyncHandle_;
}

// The new connection is neither attached to the layer nor logged in, and a handle taken earlier
// from dbSyncHandle() still holds the closed one.
void HostDatabaseTest::reopenHostConnection() {
    database.close();
    closeConnection(handle_);
    handle_ = openConnection();
}

// ANA's own row names company 2, the branch, though she may also use company 1. ZECA has no row in
// USUARIO_EMPRESA.
void HostDatabaseTest::companiesAndUsers() const {
    exec(R"(INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES
                (1, 'Matriz Ltda'), (2, 'Matriz Ltda - Filial'), (3, 'Outra S.A.');
            INSERT INTO KELMO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2);
            INSERT INTO KELMO.USUARIO (USUARIO, NOME, CODIGO_EMPRESA, ATIVO) VALUES
                ('ANA', 'Ana', 2, 1), ('BRUNO', 'Bruno', 3, 1), ('ZECA', 'Zeca', 1, 0);
            INSERT INTO KELMO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES
                ('ANA', 1), ('ANA', 2), ('BRUNO', 3))");
}
