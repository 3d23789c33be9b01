#pragma once

struct sqlite3;

namespace db::sqlite {

// Registers the Oracle built-in functions that rewritten statements call on a SQLite connection.
// Returns SQLITE_OK or the error of the registration.
int registerOracleFunctions(sqlite3* db);

}  // namespace db::sqlite
