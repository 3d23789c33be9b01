#pragma once

// The host database on PostgreSQL: creation of its schema on a connection and the passwords of its
// roles. Its objects follow the naming rules of platform/db/postgres/PgRewriter.h.

#include <QString>
#include <QStringList>

struct pg_conn;

namespace kelmopg {

// An SQL file of database/postgres/sql, built into the library.
struct SqlFile {
    const char* name;  // file name, e.g. "05_kelmo_mat.sql"
    const char* text;  // UTF-8, zero-terminated
};

// The files in name order.
extern const SqlFile kSqlFiles[];
extern const int kSqlFileCount;

// The first value of the first row of a statement run on the host's connection, its parameters
// ($1, $2, ...) bound as text; empty text when no row comes back. Raises db::DatabaseError with
// the server's message.
QString queryValue(pg_conn* conn, const char* sql, const QStringList& params = {});

// Creates the schemas, tables, views, sequences, functions, triggers and base rows of the host
// database on a database without them, in one transaction. Raises db::DatabaseError.
void createSchema(pg_conn* conn);

// Stores a role's password as its salted hash (the password itself is never stored). An empty
// password locks the role: kelmo.ora_set_role refuses every password for it. Raises
// db::DatabaseError, whose message never holds the password.
void setRolePassword(pg_conn* conn, const QString& role, const QString& password);

// Makes a database user (a user name of KELMO.USUARIO) a login of the server that may take the role
// kelmo_user (kelmo.cria_login); a login that exists only joins the role. Logins belong to the
// whole server. Needs the right to create roles. Raises db::DatabaseError.
void createLogin(pg_conn* conn, const QString& user);

}  // namespace kelmopg
