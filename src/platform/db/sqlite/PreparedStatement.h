#pragma once

#include <sqlite3.h>

#include <memory>

namespace db::sqlite {

// Finalizes a prepared statement when its owner lets it go.
struct StmtFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Owner of a prepared statement.
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Prepares one statement of `sql`; null when it does not prepare (sqlite3_errmsg says why).
inline StmtPtr prepareStatement(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);  // null on failure
    return StmtPtr(statement);
}

}  // namespace db::sqlite
