#pragma once

#include <QSet>
#include <QString>

#include <vector>

struct sqlite3;

namespace db::sqlite {

// What the rewriter needs to know of the database it rewrites for.
struct Catalog {
    // Upper-case schema names: tables of schema S are stored under the single name "S.TABLE".
    QSet<QString> schemas;
    // Upper-case names of the functions known on the connection (e.g. "KELMO.PKG_KELMO.GET_EMPRESA").
    QSet<QString> functions;
};

struct Rewritten {
    // SQLite statements to run in order (an anonymous block gives one per call in it).
    std::vector<QString> statements;
    // The text was an anonymous block: its calls may write.
    bool block = false;
    // The text holds a password (SET ROLE): the driver keeps nothing of it after it runs.
    bool secret = false;
};

// Rewrites one Oracle statement for SQLite. Raises DatabaseError naming a construct it does not know.
Rewritten rewriteOracle(const QString& oracleSql, const Catalog& catalog);

// The catalog of a connection: schemas from the names "S.TABLE" of its tables and views, functions from
// the engine's function list. Raises DatabaseError when the engine cannot be read.
Catalog loadCatalog(sqlite3* db);

}  // namespace db::sqlite
