#pragma once

struct sqlite3;

namespace db::sqlite {

// Registers the Oracle built-in functions that rewritten statements call on a SQLite connection.
// Oracle functions whose names SQLite's own functions bear (UPPER, SUBSTR, ROUND ...) are
// registered as ORA_UPPER, ORA_SUBSTR ...: the rewriter calls those, and the engine's own
// functions stay untouched on the connection. Oracle's case-sensitive LIKE is the engine's LIKE
// with PRAGMA case_sensitive_like on (ORA_LIKE(pattern, text[, escape]) compares Unicode text).
// Returns SQLITE_OK or the error of the registration.
int registerOracleFunctions(sqlite3* db);

// Whether a connection already has the Oracle functions (registered by this code or by the host).
bool oracleFunctionsRegistered(sqlite3* db);

// Removes the Oracle functions from a connection, so that nothing on it refers to this code any
// more (a library that is about to be unloaded lets go of its host's connection this way).
void unregisterOracleFunctions(sqlite3* db);

}  // namespace db::sqlite
