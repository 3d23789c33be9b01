/*
 * Runs SQL on a libpq connection that the caller owns and turns each failed command into a
 * db::DatabaseError. Every result passes through check, and Result frees it even when check
 * throws. Statements with values bind them as text parameters, while createSchema wraps its
 * scripts in one transaction.
 */
#include "database/postgres/PostgresHostDatabase.h"

#include "platform/db/Values.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace kelmopg {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Raises the server's error of a failed command.
void check(pg_conn* conn, const Result& r) {
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    // A null result, as when libpq runs out of memory, carries no fields, so the text then comes
    // from the connection.
    const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw db::DatabaseError(QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed());
}

void exec(pg_conn* conn, const char* sql) {
    check(conn, Result(PQexec(conn, sql), PQclear));
}

}  // namespace

QString queryValue(pg_conn* conn, const char* sql, const QStringList& params) {
    QList<QByteArray> bytes;
    std::vector<const char*> values;
    for (const QString& p : params) bytes << p.toUtf8();
    // The pointers borrow from `bytes`, which must stay unchanged until PQexecParams returns.
    for (const QByteArray& b : bytes) values.push_back(b.constData());
    const Result r(PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
                   PQclear);
    check(conn, r);
    // A NULL value also reads as empty text here.
    return PQntuples(r.get()) > 0 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
}

void createSchema(pg_conn* conn) {
    exec(conn, "BEGIN");
    try {
        for (int i = 0; i < kSqlFileCount; ++i) exec(conn, kSqlFiles[i].text);
        exec(conn, "COMMIT");
    } catch (...) {
        // The rollback's own result is dropped, so the caller gets the error that stopped the
        // script.
        Result(PQexec(conn, "ROLLBACK"), PQclear);
        throw;
    }
}

void setRolePassword(pg_conn* conn, const QString& role, const QString& password) {
    const QByteArray name = role.toUtf8();
    const QByteArray secret = password.toUtf8();
    const char* values[] = {name.constData(), secret.constData()};
    check(conn, Result(PQexecParams(conn, "SELECT kelmo.set_role_password($1, $2)", 2, nullptr, values,
                                    nullptr, nullptr, 0),
                       PQclear));
}

void createLogin(pg_conn* conn, const QString& user) {
    const QByteArray name = user.toUtf8();
    const char* values[] = {name.constData()};
    check(conn, Result(PQexecParams(conn, "SELECT kelmo.cria_login($1)", 1, nullptr, values, nullptr, nullptr, 0),
                       PQclear));
}

}  // namespace kelmopg
