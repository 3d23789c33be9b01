#pragma once

// Demo data for the host database on PostgreSQL: the same rows the embedded engine's generator
// writes (database/sqlite/DemoData.h), for the same options.

#include "database/sqlite/DemoData.h"

struct pg_conn;

namespace kelmopg {

// Fills a database whose schema createSchema made (and that holds no other rows than its base
// rows) with the demo data, in one transaction: builds the demo with the embedded engine's
// generator in a temporary file and copies every table of it, in the order of their foreign keys.
// The readable error texts stay those of PostgreSQL. The sequences continue after the copied
// values; the role KELMO_USER gets options.rolePassword (empty: it stays locked) and every active
// user becomes a login of the server (kelmopg::createLogin). Returns the rows
// written, by table ("SCHEMA.TABLE" in capitals). Raises db::DatabaseError.
kelmodb::DemoSummary createDemoDatabase(pg_conn* conn, const kelmodb::DemoOptions& options);

}  // namespace kelmopg
