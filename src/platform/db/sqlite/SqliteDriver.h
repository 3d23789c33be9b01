#pragma once

#include "platform/db/Driver.h"

struct sqlite3;

namespace db::sqlite {

// Parameters the SQLite driver reads when it connects by itself:
//   SERVER NAME   path of the database file (it must exist)
//   EXTENSION     optional loadable extension with the host database's functions
//   USER NAME     database user of the session, handed to ORA_LOGIN when the database has it
std::unique_ptr<Driver> makeDriver();

// Opens a database file with the settings the driver relies on; for hosts and tests.
sqlite3* openDatabaseFile(const QString& path, bool create);

}  // namespace db::sqlite
