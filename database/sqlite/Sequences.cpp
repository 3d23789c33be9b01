// Sequences. Their definitions are rows of "SYS.SEQUENCES" in the database; the last value handed
// out of each lives in a side file next to the database file, written through a connection of its
// own in short transactions of its own. So a value is never handed out twice, by any connection to
// the same database file, and a value drawn in a transaction that is rolled back stays used, as a
// sequence of the host database behaves.

#include "database/sqlite/KelmoDatabase.h"
#include "database/sqlite/Session.h"

#include <algorithm>

namespace kelmodb {

namespace {

struct Definition {
    double increment = 1;
    double start = 1;
    double max = 0;
};

QString sequenceName(const Args& args) {
    return args.text(0).trimmed().toUpper();
}

Definition definition(Session& s, const QString& name) {
    Sql q(s.db,
          R"(SELECT INCREMENT_BY, START_WITH, MAX_VALUE FROM "SYS.SEQUENCES" WHERE SEQUENCE_NAME = ?1)");
    q.bindText(1, name);
    if (!q.step()) throw OraError(QStringLiteral("ORA-02289: sequence does not exist"));
    return Definition{q.number(0), q.number(1), q.number(2)};
}

const QString& databaseId(Session& s) {
    if (!s.databaseIdRead) {
        Sql q(s.db,
              R"(SELECT PROPERTY_VALUE FROM "SYS.DATABASE_PROPERTIES" WHERE PROPERTY_NAME = 'DATABASE_ID')");
        if (q.step()) s.databaseId = q.text(0);
        s.databaseIdRead = true;
    }
    return s.databaseId;
}

sqlite3* counters(Session& s, const QString& path) {
    if (s.sequenceDb) return s.sequenceDb;
    sqlite3* side = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc =
        sqlite3_open_v2(file.constData(), &side, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(side ? sqlite3_errmsg(side) : sqlite3_errstr(rc));
        sqlite3_close_v2(side);
        throw OraError(QStringLiteral("ORA-01157: cannot identify/lock the sequence file - %1").arg(message));
    }
    sqlite3_busy_timeout(side, 30000);
    try {
        execute(side,
                "CREATE TABLE IF NOT EXISTS SEQUENCE_VALUE ("
                " DATABASE_ID TEXT NOT NULL, SEQUENCE_NAME TEXT NOT NULL, LAST_VALUE REAL NOT NULL,"
                " PRIMARY KEY (DATABASE_ID, SEQUENCE_NAME))");
    } catch (...) {
        sqlite3_close_v2(side);
        throw;
    }
    s.sequenceDb = side;
    return side;
}

double nextValue(Session& s, const QString& name) {
    const Definition def = definition(s, name);
    const char* file = sqlite3_db_filename(s.db, "main");
    double next = def.start;
    if (!file || !*file) {
        // A database without a file has no other connection: its counters live in the session.
        const auto it = s.memoryCounters.constFind(name);
        if (it != s.memoryCounters.constEnd()) next = std::max(*it + def.increment, def.start);
        if (next > def.max)
            throw OraError(
                QStringLiteral("ORA-08004: sequence %1.NEXTVAL exceeds MAXVALUE and cannot be instantiated")
                    .arg(name));
        s.memoryCounters.insert(name, next);
        return next;
    }
    const QString id = databaseId(s);
    sqlite3* side = counters(s, sequenceFilePath(QString::fromUtf8(file)));
    execute(side, "BEGIN IMMEDIATE");
    try {
        {
            Sql q(side,
                  "SELECT LAST_VALUE FROM SEQUENCE_VALUE WHERE DATABASE_ID = ?1 AND SEQUENCE_NAME = ?2");
            q.bindText(1, id.isEmpty() ? QStringLiteral("-") : id).bindText(2, name);
            if (q.step()) next = std::max(q.number(0) + def.increment, def.start);
        }
        if (next > def.max)
            throw OraError(
                QStringLiteral("ORA-08004: sequence %1.NEXTVAL exceeds MAXVALUE and cannot be instantiated")
                    .arg(name));
        Sql w(side,
              "INSERT OR REPLACE INTO SEQUENCE_VALUE (DATABASE_ID, SEQUENCE_NAME, LAST_VALUE) VALUES (?1, "
              "?2, ?3)");
        w.bindText(1, id.isEmpty() ? QStringLiteral("-") : id).bindText(2, name).bindDouble(3, next);
        w.run();
        execute(side, "COMMIT");
    } catch (...) {
        sqlite3_exec(side, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return next;
}

// ORA_NEXTVAL('SCHEMA.SEQUENCE')
void oraNextval(Session& s, const Args& args, Result& result) {
    const QString name = sequenceName(args);
    const double value = nextValue(s, name);
    s.currval.insert(name, value);
    result.number(value);
}

// ORA_CURRVAL('SCHEMA.SEQUENCE'): the value this session drew last.
void oraCurrval(Session& s, const Args& args, Result& result) {
    const QString name = sequenceName(args);
    definition(s, name);
    const auto it = s.currval.constFind(name);
    if (it == s.currval.constEnd())
        throw OraError(
            QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name));
    result.number(*it);
}

}  // namespace

const FunctionDef kSequenceFunctions[] = {
    {"ORA_NEXTVAL", 1, 0, oraNextval},
    {"ORA_CURRVAL", 1, SQLITE_INNOCUOUS, oraCurrval},
};
const int kSequenceFunctionCount = int(sizeof(kSequenceFunctions) / sizeof(kSequenceFunctions[0]));

}  // namespace kelmodb
