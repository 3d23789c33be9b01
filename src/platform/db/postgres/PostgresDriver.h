#pragma once

#include "platform/db/Driver.h"

struct pg_conn;

namespace db::postgres {

// The PostgreSQL driver, engine name "POSTGRESQL"; the native handle is libpq's PGconn*.
//
// Parameters it reads when it connects by itself:
//   SERVER NAME     host name, host:port, a socket folder, or a whole libpq connection string or URI
//   PORT            port, when SERVER NAME does not give one
//   DATABASE NAME   database
//   USER NAME       database user
//   PASSWORD        the user's password (never shown in a message)
//
// Every connection, attached or its own, reads and writes UTF-8, finds orafce's functions on its
// search path, reads dates day first and gets the session functions of the Oracle rewriting
// (see PgRewriter.h for the naming of the host database's objects).
//
// One result stream at a time: a query's rows come one by one while they are read; before any
// other statement on the connection the rows still to come are read into memory first.
// Inside a transaction every statement runs under a savepoint, so that a failed statement undoes
// only itself and the transaction stays usable, as on Oracle.
std::unique_ptr<Driver> makeDriver();

// Opens a connection from name=value lines as the driver does; for hosts, tests and benchmarks.
// The caller owns the handle (PQfinish).
pg_conn* openConnection(const QStringList& params);

}  // namespace db::postgres
