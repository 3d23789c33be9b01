#pragma once

// The host database on SQLite: registration of its functions on a connection, creation of its
// schema, and the settings of its roles.

#include <QString>

struct sqlite3;

// Registers, on one connection, the Oracle built-ins (db::sqlite::registerOracleFunctions) and the
// host database's own functions: the package functions (KELMO.PKG_KELMO.GET_EMPRESA ...), the
// sequences (ORA_NEXTVAL, ORA_CURRVAL), the session's user (ORA_LOGIN, ORA_USER) and roles
// (ORA_SET_ROLE); creates the session's private tables ("KELMO.KELMO_SESSION" ...) and turns the
// checking of foreign keys on. Returns SQLITE_OK or the engine's error code.
int kelmoRegisterDatabase(sqlite3* db);

namespace kelmodb {

// Opens (or creates) a database file with the settings the host database relies on and registers
// its functions. The caller closes it with sqlite3_close. Raises db::DatabaseError.
sqlite3* openHostDatabase(const QString& path, bool create);

// Creates the tables, views, triggers and base rows of the host database on an empty database,
// in one transaction. Raises db::DatabaseError.
void createSchema(sqlite3* db);

// Stores a role's password as a random salt and its salted hash (the password itself is never
// stored). An empty password locks the role: every SET ROLE for it is then refused.
void setRolePassword(sqlite3* db, const QString& role, const QString& password);

// Logs the session on as `user` (ORA_LOGIN). Raises db::DatabaseError.
void login(sqlite3* db, const QString& user);

// The file that keeps the sequence counters of the database file `databasePath`.
QString sequenceFilePath(const QString& databasePath);

}  // namespace kelmodb
