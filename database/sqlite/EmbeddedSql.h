#pragma once

namespace kelmodb {

// An SQL file of database/sqlite/sql, built into the library.
struct EmbeddedSqlFile {
    const char* name;  // file name, e.g. "05_kelmo_mat.sql"
    const char* text;  // UTF-8, zero-terminated
};

// The files in name order.
extern const EmbeddedSqlFile kEmbeddedSqlFiles[];
extern const int kEmbeddedSqlFileCount;

}  // namespace kelmodb
