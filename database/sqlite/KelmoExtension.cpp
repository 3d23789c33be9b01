// Loadable extension with the host database's functions, for the sqlite3 shell (".load
// libkelmo_sqlite_ext") and for the database layer's own connect (parameter EXTENSION). The
// extension calls the same SQLite library as the program that loads it.

#include "database/sqlite/KelmoDatabase.h"

#include <sqlite3.h>

#if defined(_WIN32)
#define KELMO_EXTENSION_EXPORT __declspec(dllexport)
#else
#define KELMO_EXTENSION_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KELMO_EXTENSION_EXPORT int sqlite3_kelmosqliteext_init(sqlite3* db, char** errorMessage,
                                                                  const sqlite3_api_routines* /*api*/) {
    const int rc = kelmoRegisterDatabase(db);
    if (rc != SQLITE_OK && errorMessage) *errorMessage = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    return rc;
}
