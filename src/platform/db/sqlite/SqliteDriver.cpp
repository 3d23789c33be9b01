/*
 * Runs Oracle SQL on an SQLite connection, either opened from a database file or handed over by a
 * host. The connection looks a text up in its cache, rewrites and prepares it on first use, and
 * lends a set of prepared statements to a statement object, which binds, executes, reads one row
 * ahead and gives the set back when destroyed. Both sides share one state object with the handle,
 * the catalog and the cache; once that is closed, statements refuse to bind or execute. Large
 * values can travel in pieces through SQLite's incremental blob calls, which need a table with
 * rowids.
 */
#include "platform/db/sqlite/SqliteDriver.h"

#include "platform/db/SqlLexer.h"
#include "platform/db/sqlite/OracleFunctions.h"
#include "platform/db/sqlite/OracleRewriter.h"
#include "platform/db/sqlite/PreparedStatement.h"

#include <QHash>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace db::sqlite {

namespace {

// Another connection (of this program or another one) held the database's lock past the wait.
ErrorCause causeOf(int rc) {
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xFF gives 5, SQLITE_BUSY.
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? ErrorCause::InUse : ErrorCause::Other;
}

// Throws the connection's latest error; rc counts only when there is no connection. Call it before
// another engine call on the same connection replaces the message and code.
[[noreturn]] void fail(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    throw DatabaseError(QString::fromUtf8(msg ? msg : sqlite3_errstr(rc)), code, causeOf(code));
}

// Runs SQL text that needs no parameters and whose rows, if it gives some, are ignored. A failure
// becomes a DatabaseError with the engine's message.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        // The message is already copied into msg, so the engine's buffer can go before the throw;
        // freeing null does nothing.
        sqlite3_free(err);
        throw DatabaseError(msg, rc, causeOf(rc));
    }
}

// A connection waits for another one's lock a bounded time: its own wait when it has one, else the
// layer's.
void boundLockWait(sqlite3* db) {
    // When the current wait cannot be read, it counts as 0 and the layer's own wait is set.
    sqlite3_stmt* st = nullptr;
    int current = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        current = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // The engine takes milliseconds.
    if (current <= 0) sqlite3_busy_timeout(db, kLockWaitSeconds * 1000);
}

// Maps a declared column type to a field type and puts the first number in its parentheses into
// size. NUMBER(10,2) splits into the base NUMBER and the rest "10,2)", which gives Float and size
// 10; VARCHAR2(30) gives String and 30. Without parentheses the size is 0.
FieldType typeFromDeclared(const char* declared, int* size) {
    *size = 0;
    // The engine reports no declared type for an expression; Unknown makes step() take the type
    // from the first row instead.
    if (!declared) return FieldType::Unknown;
    const QString d = QString::fromUtf8(declared).trimmed().toUpper();
    const int open = d.indexOf(QLatin1Char('('));
    const QString base = (open < 0 ? d : d.left(open)).trimmed();
    if (open >= 0)
        *size = d.mid(open + 1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(','), 0, 0).toInt();
    if (base == QLatin1String("DATE") || base.startsWith(QLatin1String("TIMESTAMP")) ||
        base == QLatin1String("DATETIME"))
        return FieldType::DateTime;
    // This test has to come before the text one: LONG RAW is binary, while LONG alone is text.
    if (base.contains(QLatin1String("BLOB")) || base.contains(QLatin1String("RAW")) ||
        base == QLatin1String("BYTEA"))
        return FieldType::Blob;
    if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT")) ||
        base.contains(QLatin1String("CLOB")) || base == QLatin1String("LONG"))
        return FieldType::String;
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("BIGINT") ||
        base == QLatin1String("SMALLINT"))
        return FieldType::Integer;
    if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") ||
        base == QLatin1String("DECIMAL") || base == QLatin1String("REAL") || base == QLatin1String("FLOAT") ||
        base.startsWith(QLatin1String("DOUBLE")))
        return FieldType::Float;
    return FieldType::Unknown;
}

// Stands in for a missing declared type. Text and NULL both end in the default, so a column whose
// first value is NULL is described as a string.
FieldType typeFromValue(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER:
            return FieldType::Integer;
        case SQLITE_FLOAT:
            return FieldType::Float;
        case SQLITE_BLOB:
            return FieldType::Blob;
        default:
            return FieldType::String;
    }
}

// A one-row INSERT ... VALUES into an ordinary table: where it writes, and the column that each
// parameter standing alone as a value (and nowhere else in the statement) fills. Such a parameter
// can take a large value in pieces once the row is in.
struct InsertTarget {
    // The schema that really holds the table, as found by rowidTableSchema, and not merely the one
    // written in the statement: sqlite3_blob_open needs it by name.
    QByteArray schema;
    QByteArray table;
    QHash<QString, QByteArray> columnOf;
};

// The name an identifier token stands for: a quoted one loses its outer quotes and its doubled
// inner ones, so "A""B" becomes A"B.
QString identifierText(const sql::Token& token) {
    if (!token.is(sql::TokenKind::QuotedIdentifier)) return token.text;
    return token.text.mid(1, token.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
}

// The schema holding an ordinary rowid table of that name (the one an unqualified name means),
// empty when there is none.
QByteArray rowidTableSchema(sqlite3* db, const QByteArray& schema, const QByteArray& table) {
    // wr = 0 leaves out WITHOUT ROWID tables and type = 'table' leaves out views and virtual
    // tables, none of which incremental blob calls can open by rowid. The ORDER BY terms are 0 for
    // a match and sort first, so temp wins over main and main over attached databases, as in the
    // engine's own name lookup.
    const StmtPtr st = prepareStatement(
        db,
        "SELECT schema FROM pragma_table_list WHERE name = ?1 COLLATE NOCASE AND type = 'table'"
        " AND wr = 0 AND (?2 IS NULL OR schema = ?2 COLLATE NOCASE)"
        " ORDER BY schema <> 'temp', schema <> 'main' LIMIT 1");
    if (!st) return {};
    // SQLITE_STATIC makes no copy: the bytes belong to the caller and outlive st, which is
    // finalized on return.
    sqlite3_bind_text(st.get(), 1, table.constData(), int(table.size()), SQLITE_STATIC);
    // Left unbound, ?2 reads as NULL and the schema condition lets every schema through.
    if (!schema.isEmpty())
        sqlite3_bind_text(st.get(), 2, schema.constData(), int(schema.size()), SQLITE_STATIC);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
    // The conversion to QByteArray copies the text before st is finalized and its column memory
    // goes.
    return reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
}

// Reads the statement token by token and gives up with nullopt at the first thing that does not
// fit the simple form with an explicit column list; the values are then bound whole. INSERT INTO T
// (A, B) VALUES (:ID, :DATA) maps ID to A and DATA to B.
std::optional<InsertTarget> insertTarget(sqlite3* db, const QString& sqliteSql) {
    std::vector<sql::Token> tokens;
    QHash<QString, int> uses;
    for (sql::Token& t : sql::tokenize(sqliteSql)) {
        if (t.isTrivia()) continue;
        // Counted over the whole statement, since a parameter used a second time would show the
        // placeholder zeros there instead of its value.
        if (t.is(sql::TokenKind::Parameter)) ++uses[sql::parameterName(t)];
        tokens.push_back(std::move(t));
    }
    size_t i = 0;
    auto at = [&](size_t k) { return k < tokens.size() ? &tokens[k] : nullptr; };
    // The three helpers below share the cursor i: each moves it past a token that matches and
    // leaves it where it was otherwise, so they can be chained with || and used as loop
    // conditions.
    auto word = [&](const char* w) { return at(i) && at(i)->isWord(w) && ++i; };
    auto symbol = [&](const char* s) { return at(i) && at(i)->isSymbol(s) && ++i; };
    auto name = [&](QString* out) {
        if (!at(i) || !(at(i)->is(sql::TokenKind::Identifier) || at(i)->is(sql::TokenKind::QuotedIdentifier)))
            return false;
        *out = identifierText(tokens[i++]);
        return true;
    };
    QString schema, table;
    if (!word("INSERT") || !word("INTO") || !name(&table)) return std::nullopt;
    if (symbol(".")) {
        schema = table;
        if (!name(&table)) return std::nullopt;
    }
    QStringList columns;
    if (!symbol("(")) return std::nullopt;
    // The column's position in this list is what pairs it with a value further down.
    do {
        if (!name(&columns.emplace_back())) return std::nullopt;
    } while (symbol(","));
    if (!symbol(")") || !word("VALUES") || !symbol("(")) return std::nullopt;
    InsertTarget target;
    int values = 0;
    do {
        const sql::Token* t = at(i);
        const sql::Token* after = at(i + 1);
        // A parameter qualifies only when a comma or the closing parenthesis follows directly; in
        // :A + 1 it is part of an expression and the other branch skips it.
        if (t && t->is(sql::TokenKind::Parameter) && after &&
            (after->isSymbol(",") || after->isSymbol(")"))) {
            const QString parameter = sql::parameterName(*t);
            // The check against columns.size() keeps the lookup in range when there are more
            // values than columns; the statement is turned down after the loop anyway.
            if (uses.value(parameter) == 1 && values < columns.size())
                target.columnOf.insert(parameter, columns[values].toUtf8());
            ++i;
        } else {
            // Skips one expression up to the comma or parenthesis that ends it. In ORA_CONCAT(:A,
            // 'x'), :B the first comma is passed at depth 1, the parenthesis brings the depth back
            // to 0, and the second comma stops the loop.
            for (int depth = 0; at(i); ++i) {
                if (at(i)->isSymbol("(")) ++depth;
                if (at(i)->isSymbol(")") && depth-- == 0) break;
                if (at(i)->isSymbol(",") && depth == 0) break;
            }
        }
        ++values;
    } while (symbol(","));
    // A statement with no parameter that could go in pieces has no use for a target, so it is
    // refused together with a mismatched value count.
    if (!symbol(")") || values != columns.size() || target.columnOf.isEmpty()) return std::nullopt;
    symbol(";");
    // Leftover tokens mean a second row of values or a further clause such as RETURNING or ON
    // CONFLICT, where one rowid and one column per parameter no longer tell the whole story.
    if (i != tokens.size()) return std::nullopt;
    target.table = table.toUtf8();
    target.schema = rowidTableSchema(db, schema.toUtf8(), target.table);
    if (target.schema.isEmpty()) return std::nullopt;
    return target;
}

// The table after the first FROM of a statement as stored: its schema (empty when not named) and name.
std::optional<std::pair<QByteArray, QByteArray>> tableAfterFrom(const QString& sqliteSql) {
    // Looks at the rewritten text, where an Oracle schema is part of a single quoted name: FROM
    // "S.TABLE" gives an empty schema and the name S.TABLE, while FROM main.T gives main and T.
    std::vector<sql::Token> tokens;
    for (sql::Token& t : sql::tokenize(sqliteSql))
        if (!t.isTrivia()) tokens.push_back(std::move(t));
    auto isName = [&](size_t i) {
        return i < tokens.size() &&
               (tokens[i].is(sql::TokenKind::Identifier) || tokens[i].is(sql::TokenKind::QuotedIdentifier));
    };
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].isWord("FROM")) continue;
        // A subquery after FROM starts with a parenthesis and names no table, so there is no
        // answer.
        if (!isName(i + 1)) return std::nullopt;
        if (i + 3 < tokens.size() && tokens[i + 2].isSymbol(".") && isName(i + 3))
            return std::pair(identifierText(tokens[i + 1]).toUtf8(), identifierText(tokens[i + 3]).toUtf8());
        return std::pair(QByteArray(), identifierText(tokens[i + 1]).toUtf8());
    }
    return std::nullopt;
}

// Writes an open large value to `out` in pieces.
void readPieces(sqlite3* db, sqlite3_blob* blob, QIODevice& out) {
    // Pieces of 1 MiB: a value of 2.5 MiB is written as two full pieces and one of half a MiB, and
    // an empty value writes nothing.
    constexpr int kPiece = 1 << 20;
    const int size = sqlite3_blob_bytes(blob);
    // A small value needs a buffer of just its own size.
    QByteArray piece(std::min(size, kPiece), Qt::Uninitialized);
    for (int offset = 0; offset < size; offset += kPiece) {
        const int n = std::min(kPiece, size - offset);
        const int rc = sqlite3_blob_read(blob, piece.data(), n, offset);
        if (rc != SQLITE_OK) fail(db, rc);
        writeToDevice(out, piece.constData(), n);
    }
}

// The engine's statements of one rewritten text, in order (a block has several).
using StmtSet = std::vector<StmtPtr>;

// One rewritten statement text with its idle prepared statements.
struct Entry {
    // The statement texts that prepareAll turns into one set; their order is also the order of the
    // statements in every set.
    Rewritten rewritten;
    // Upper-case names without the leading colon, each listed once in order of first appearance.
    QStringList parameterNames;
    // True for a block, and otherwise when the engine reports a statement that is not read-only.
    bool writes = false;
    // Set only for a single INSERT that insertTarget accepts; bind() sends a device value in
    // pieces only when it is present.
    std::optional<InsertTarget> insert;
    // Sets that no statement object is using. One moves out in prepare() and back in the
    // statement's destructor, so two open statements of the same text never share a set.
    std::vector<StmtSet> idle;
    // Names and declared types of the result's columns, read once: Unknown where the type comes
    // from the first row's value. Filled by the first execution.
    std::optional<std::vector<ColumnInfo>> declared;
    // Index of a parameter, by the name a caller binds it by, in each statement of a set (0 where a
    // statement does not have it); the same in every set of the text.
    QHash<QString, std::vector<int>> parameterIndex;
};

// State held jointly by a connection and its statements. A statement may outlive its connection;
// it then finds closed set and db null instead of a dangling handle.
struct Shared {
    sqlite3* db = nullptr;
    bool owned = false;
    bool closed = false;
    Catalog catalog;
    // No real function count is negative, so the first count that can be read differs from this
    // and makes refreshCatalog load the catalog.
    int catalogVersion = -1;
    int catalogFunctions = -1;
    QHash<QString, std::shared_ptr<Entry>> cache;

    ~Shared() { shutdown(); }

    // Called by the connection's destructor and again by ~Shared; the flag makes the second call
    // do nothing.
    void shutdown() {
        if (closed) return;
        closed = true;
        // Entries may outlive the cache in statements still open: their idle sets go now.
        for (auto& e : cache) e->idle.clear();
        cache.clear();
        // The v2 form accepts statements that are still open: the handle lingers until the last of
        // them is finalized. An attached handle stays with its host.
        if (owned && db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // First column of the first row as an integer, or -1 when the query does not prepare or gives
    // no row.
    int pragmaInt(const char* sql) {
        const StmtPtr st = prepareStatement(db, sql);
        return st && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : -1;
    }

    // Reloads the catalog only when something moved: the schema version changes with the tables
    // and views, and the function count rises when an extension or a host adds functions after the
    // last load.
    void refreshCatalog() {
        const int version = pragmaInt("PRAGMA schema_version");
        const int functions = pragmaInt("SELECT count(*) FROM pragma_function_list");
        if (version == catalogVersion && functions == catalogFunctions) return;
        catalog = loadCatalog(db);
        // Recorded only after the load succeeded; if loadCatalog throws, the next call tries
        // again.
        catalogVersion = version;
        catalogFunctions = functions;
    }
};

// One use of a text, working on a set borrowed from its entry. After execute() the last statement
// of the set stands on the first row, and each fetch() hands out the current row and moves on.
// Values stay bound across reset(), so the statement can run again without binding anew.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(std::shared_ptr<Shared> shared, std::shared_ptr<Entry> entry, StmtSet stmts)
        : shared_(std::move(shared)), entry_(std::move(entry)), stmts_(std::move(stmts)) {}

    // The statements go back to their entry for the next use of the text, or are finalized with
    // stmts_ (before the connection they belong to, which shared_ may be the last to hold).
    ~SqliteStatement() override {
        // Bindings are dropped so that the next user of the set does not inherit old values and
        // large ones do not stay in memory.
        for (const StmtPtr& s : stmts_) {
            sqlite3_reset(s.get());
            sqlite3_clear_bindings(s.get());
        }
        // An entry keeps at most four idle sets from here; a fifth is finalized with this object.
        // After a shutdown nothing goes back, since no one would empty the entry again.
        if (!shared_->closed && !entry_->rewritten.secret && entry_->idle.size() < 4)
            entry_->idle.push_back(std::move(stmts_));
    }

    const QStringList& parameterNames() const override { return entry_->parameterNames; }

    // Binds a value in every statement of the set that has the parameter; a name that none of them
    // has is passed over. A statement still standing on a row must be reset first, because the
    // engine refuses to bind to it.
    void bind(const QString& name, const QVariant& value, FieldType type) override {
        checkOpen();
        const BlobStream* stream = blobStreamOf(value);
        // The short path holds only while no stream is waiting: an ordinary value for a parameter
        // that had a stream must go below, where the old stream is removed.
        if (!stream && streams_.isEmpty()) {
            const std::vector<int>& indexes = parameterIndexes(name);
            for (size_t i = 0; i < stmts_.size(); ++i)
                if (indexes[i] > 0) bindOne(stmts_[i].get(), indexes[i], value, type);
            return;
        }
        const QString upper = name.toUpper();
        const QByteArray key = ':' + upper.toUtf8();
        // A large value from a device goes in as zeros, written in pieces once the row is in.
        const bool inPieces =
            stream && stream->size > 0 && entry_->insert && entry_->insert->columnOf.contains(upper);
        // A new value replaces whatever was bound before, so an earlier stream must not be written
        // over it after the insert.
        streams_.remove(upper);
        if (inPieces) streams_.insert(upper, *stream);
        for (const StmtPtr& s : stmts_) {
            const int index = sqlite3_bind_parameter_index(s.get(), key.constData());
            // Index 0 means this statement of the block does not use the parameter.
            if (index <= 0) continue;
            if (!inPieces) {
                bindOne(s.get(), index, value, type);
            } else if (const int rc = sqlite3_bind_zeroblob64(s.get(), index, sqlite3_uint64(stream->size));
                       rc != SQLITE_OK) {
                fail(shared_->db, rc);
            }
        }
    }

    void execute() override {
        checkOpen();
        if (streams_.isEmpty()) return step();
        // One statement with the pieces written after it: all of it or nothing.
        sqlite3* db = shared_->db;
        // A savepoint works both inside a caller's transaction and on its own, where it opens one.
        exec(db, "SAVEPOINT kelmo_blob");
        try {
            step();
            // A trigger may have kept the row out; then there is no row to write into.
            if (rowsAffected_ == 1) {
                // Read at once: another insert on this connection would replace it.
                const sqlite3_int64 row = sqlite3_last_insert_rowid(db);
                for (auto s = streams_.cbegin(); s != streams_.cend(); ++s)
                    writePieces(row, entry_->insert->columnOf.value(s.key()), s.value());
            }
            // When this savepoint is the outermost transaction, releasing it commits the row
            // together with its pieces.
            exec(db, "RELEASE kelmo_blob");
        } catch (...) {
            // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so RELEASE must
            // follow. Errors here are ignored so that the caller gets the first one.
            sqlite3_exec(db, "ROLLBACK TO kelmo_blob; RELEASE kelmo_blob", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // The engine's statement standing on the first row, null when there is none. For a statement just
    // executed.
    sqlite3_stmt* firstRow() const { return hasRow_ ? stmts_.back().get() : nullptr; }
    // The statement as the engine runs it (the last of a block).
    const QString& sqliteText() const { return entry_->rewritten.statements.back(); }

    // The columns are filled in by execute(); before it the count is 0.
    int columnCount() const override { return int(columns_.size()); }
    ColumnInfo column(int index) const override { return columns_.at(size_t(index)); }

    // Reads one row ahead. With two rows, the first call packs row 1 and steps to row 2, the
    // second packs row 2, meets the end and still returns true, and the third returns false.
    bool fetch(RowBuilder& row) override {
        if (!hasRow_) return false;
        sqlite3_stmt* s = stmts_.back().get();
        const int n = int(columns_.size());
        // Packing has to come before the step, which invalidates the current row's values.
        for (int c = 0; c < n; ++c) pack(row, s, c, columns_[size_t(c)].type);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        hasRow_ = false;
        if (rc != SQLITE_DONE) failStep(s);
        // Resetting as soon as the last row is packed ends the read and its lock without waiting
        // for the caller to ask for one more row.
        sqlite3_reset(s);
        return true;
    }

    void reset() override {
        hasRow_ = false;
        // With the connection closed there is nothing to run again, and the destructor resets the
        // statements itself.
        if (shared_->closed) return;
        for (const StmtPtr& s : stmts_) sqlite3_reset(s.get());
    }

    qint64 rowsAffected() const override { return rowsAffected_; }
    bool writes() const override { return entry_->writes; }

private:
    void checkOpen() const {
        if (shared_->closed) throw DatabaseError(QStringLiteral("The database connection is closed"));
    }

    // Runs the set in order. Statements before the last are run to their end and their rows
    // dropped; the last stops at its first row, which fetch() picks up.
    void step() {
        hasRow_ = false;
        columns_.clear();
        rowsAffected_ = 0;
        const size_t last = stmts_.size() - 1;
        for (size_t i = 0; i < stmts_.size(); ++i) {
            sqlite3_stmt* s = stmts_[i].get();
            sqlite3_reset(s);
            int rc = sqlite3_step(s);
            if (i < last || sqlite3_column_count(s) == 0) {
                while (rc == SQLITE_ROW) rc = sqlite3_step(s);
            }
            if (rc == SQLITE_ROW) {
                hasRow_ = true;
            } else if (rc != SQLITE_DONE) {
                failStep(s);
            }
            rowsAffected_ += sqlite3_changes64(shared_->db);
            if (!hasRow_ && i < last) sqlite3_reset(s);
        }
        sqlite3_stmt* s = stmts_.back().get();
        // Asked after the step, because the engine prepares a statement again inside sqlite3_step
        // when the schema has changed.
        columns_ = declaredColumns(s);
        // Works on this object's copy: the entry keeps Unknown, so each execution settles the type
        // from its own first row.
        for (size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].type == FieldType::Unknown)
                columns_[c].type =
                    hasRow_ ? typeFromValue(sqlite3_column_type(s, int(c))) : FieldType::String;
        // A statement without rows to fetch is reset now so that it holds no lock while idle.
        if (!hasRow_) sqlite3_reset(s);
    }

    // Looks the name up once per spelling and keeps the result in the entry; "id" and "ID" get
    // separate records with the same indexes. The reference is for immediate use, since a later
    // insert may move it.
    const std::vector<int>& parameterIndexes(const QString& name) {
        const auto known = entry_->parameterIndex.constFind(name);
        if (known != entry_->parameterIndex.cend()) return *known;
        // The engine compares the whole name, colon and case included.
        const QByteArray key = ':' + name.toUpper().toUtf8();
        std::vector<int> indexes;
        for (const StmtPtr& s : stmts_)
            indexes.push_back(sqlite3_bind_parameter_index(s.get(), key.constData()));
        return *entry_->parameterIndex.insert(name, std::move(indexes));
    }

    // The result's columns as declared, kept with the text's entry; a statement the engine prepared
    // again after a schema change answers afresh.
    const std::vector<ColumnInfo>& declaredColumns(sqlite3_stmt* s) {
        // The 0 leaves the counter standing, so a statement once prepared again keeps reading its
        // columns anew at every execution.
        const bool reprepared = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0) != 0;
        if (entry_->declared && !reprepared) return *entry_->declared;
        std::vector<ColumnInfo> columns(size_t(sqlite3_column_count(s)));
        for (size_t c = 0; c < columns.size(); ++c) {
            columns[c].name = QString::fromUtf8(sqlite3_column_name(s, int(c)));
            // The declared type is null for an expression, which becomes Unknown.
            columns[c].type = typeFromDeclared(sqlite3_column_decltype(s, int(c)), &columns[c].size);
        }
        entry_->declared = std::move(columns);
        return *entry_->declared;
    }

    // Fills the zeros that bind() reserved in one column of the new row. An exception from here
    // makes execute() undo the insert.
    void writePieces(sqlite3_int64 row, const QByteArray& column, const BlobStream& stream) {
        sqlite3* db = shared_->db;
        const InsertTarget& target = *entry_->insert;
        sqlite3_blob* blob = nullptr;
        const int rc = sqlite3_blob_open(db, target.schema.constData(), target.table.constData(),
                                         column.constData(), row, 1, &blob);
        // Set before the check so that every way out closes the handle; closing null does nothing.
        const auto close = qScopeGuard([blob] { sqlite3_blob_close(blob); });
        if (rc != SQLITE_OK) fail(db, rc);
        // Each piece lands behind the previous one. An incremental write cannot make the value
        // longer, so data beyond the announced size ends in an error.
        int offset = 0;
        readBlobStream(stream, [&](const char* data, qint64 n) {
            const int written = sqlite3_blob_write(blob, data, int(n), offset);
            if (written != SQLITE_OK) fail(db, written);
            offset += int(n);
        });
    }

    // Leaves the statement reset, so it can be executed again after the failure.
    [[noreturn]] void failStep(sqlite3_stmt* s) {
        hasRow_ = false;
        sqlite3_reset(s);  // the error code and message of the step stay readable after the reset
        fail(shared_->db, sqlite3_errcode(shared_->db));
    }

    // Binds one value in the storage form that bindingType picks from the value and the requested
    // type. Being static, it finds the connection for an error through the statement.
    static void bindOne(sqlite3_stmt* s, int index, const QVariant& value, FieldType type) {
        int rc = SQLITE_OK;
        if (isNull(value)) {
            rc = sqlite3_bind_null(s, index);
        } else {
            switch (bindingType(value, type)) {
                case FieldType::Integer:
                    rc = sqlite3_bind_int64(s, index, variantToInteger(value));
                    break;
                case FieldType::Float:
                    rc = sqlite3_bind_double(s, index, variantToFloat(value));
                    break;
                case FieldType::DateTime:
                    // Dates are stored as a number of days, the form that pack() hands to
                    // addDateTime when the column is declared as a date.
                    rc = sqlite3_bind_double(s, index, dateTimeToDays(variantToDateTime(value)));
                    break;
                case FieldType::Blob: {
                    // The buffer ends with this case, so SQLITE_TRANSIENT has the engine take its
                    // own copy; the text case below does the same.
                    const QByteArray b = variantToBytes(value);
                    rc = b.isEmpty() ? sqlite3_bind_null(s, index)
                                     : sqlite3_bind_blob64(s, index, b.constData(), sqlite3_uint64(b.size()),
                                                           SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // An empty text is Null in the host database.
                    const QByteArray u = variantToString(value).toUtf8();
                    rc = u.isEmpty() ? sqlite3_bind_null(s, index)
                                     : sqlite3_bind_text64(s, index, u.constData(), sqlite3_uint64(u.size()),
                                                           SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
            }
        }
        if (rc != SQLITE_OK) fail(sqlite3_db_handle(s), rc);
    }

    // The stored value decides the form, since SQLite lets each row of a column hold another type;
    // the column's type only turns numbers into dates or floats and text into dates. A whole
    // number 5 in a NUMBER column goes out as 5.0.
    static void pack(RowBuilder& row, sqlite3_stmt* s, int c, FieldType type) {
        // One column call, then value calls, which take no connection mutex.
        sqlite3_value* v = sqlite3_column_value(s, c);
        switch (sqlite3_value_type(v)) {
            case SQLITE_NULL:
                row.addNull();
                return;
            case SQLITE_INTEGER: {
                const sqlite3_int64 i = sqlite3_value_int64(v);
                if (type == FieldType::DateTime)
                    row.addDateTime(double(i));
                else if (type == FieldType::Float)
                    row.addFloat(double(i));
                else
                    row.addInteger(i);
                return;
            }
            case SQLITE_FLOAT:
                if (type == FieldType::DateTime)
                    row.addDateTime(sqlite3_value_double(v));
                else
                    row.addFloat(sqlite3_value_double(v));
                return;
            case SQLITE_BLOB: {
                // The pointer is taken before the length, since fetching the value may convert it
                // and change its byte count; the text case keeps the same order.
                const void* p = sqlite3_value_blob(v);
                row.addBlob(p, size_t(sqlite3_value_bytes(v)));
                return;
            }
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int n = sqlite3_value_bytes(v);
                if (n == 0) {
                    row.addNull();  // an empty text is Null in the host database
                } else if (type == FieldType::DateTime) {
                    // ISO text such as 2024-01-31 in a date column becomes days like a numeric
                    // date; text that does not parse is passed on as it is.
                    const QDateTime dt = QDateTime::fromString(QString::fromUtf8(p, n), Qt::ISODate);
                    dt.isValid() ? row.addDateTime(dateTimeToDays(dt)) : row.addText(p, size_t(n));
                } else {
                    row.addText(p, size_t(n));
                }
                return;
            }
        }
    }

    // Members are destroyed in reverse order, so stmts_ must stay declared after shared_ to be
    // finalized before the handle can close.
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Entry> entry_;
    StmtSet stmts_;
    std::vector<ColumnInfo> columns_;
    bool hasRow_ = false;
    qint64 rowsAffected_ = 0;
    QHash<QString, BlobStream> streams_;  // large values written in pieces, by parameter
};

// Connection over a handle it either owns or borrows from a host. It must remove what it added to
// a borrowed one and must not close it.
class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, bool owned) : shared_(std::make_shared<Shared>()) {
        // Handle and ownership are recorded first: if a later step of the constructor throws,
        // ~Shared closes an owned handle.
        shared_->db = db;
        shared_->owned = owned;
        // Double-quoted text is always an identifier, as in the host database.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        boundLockWait(db);
        // A connection handed over by a host keeps the host's own Oracle functions when it has
        // them; functions registered here are removed again when the connection is let go, so
        // that the host's connection never calls into code that may be unloaded.
        if (owned || !oracleFunctionsRegistered(db)) {
            const int rc = registerOracleFunctions(db);
            if (rc != SQLITE_OK) fail(db, rc);
            exec(db, "PRAGMA case_sensitive_like = ON");  // LIKE as in the host database
            // Only a borrowed connection needs the cleanup; an owned one takes its functions with
            // it when it closes.
            ownFunctions_ = !owned;
        }
    }

    ~SqliteConnection() override {
        // Taken before shutdown(), which sets the shared handle to null.
        sqlite3* db = shared_->db;
        // The idle statements must be finalized first: the engine refuses to change functions
        // while statements are running.
        shared_->shutdown();
        if (ownFunctions_) {
            unregisterOracleFunctions(db);
            sqlite3_exec(db, "PRAGMA case_sensitive_like = OFF", nullptr, nullptr, nullptr);
        }
    }

    QString engineName() const override { return QStringLiteral("SQLITE"); }
    void* nativeHandle() const override { return shared_->db; }

    // Finds or builds the entry for this exact text, then takes an idle set or prepares a new one.
    // Texts with a password skip the cache, so their entry ends with the statement.
    std::unique_ptr<Statement> prepare(const QString& oracleSql) override {
        if (shared_->closed) throw DatabaseError(QStringLiteral("The database connection is closed"));
        std::shared_ptr<Entry> entry = shared_->cache.value(oracleSql);
        if (!entry) {
            entry = makeEntry(oracleSql);
            if (!entry->rewritten.secret) shared_->cache.insert(oracleSql, entry);
        }
        StmtSet stmts;
        // A new entry always comes with one idle set from makeEntry, so a first use prepares the
        // text just once.
        if (!entry->idle.empty()) {
            stmts = std::move(entry->idle.back());
            entry->idle.pop_back();
        } else {
            stmts = prepareAll(*entry);
        }
        return std::make_unique<SqliteStatement>(shared_, entry, std::move(stmts));
    }

    // A value of an ordinary table is read in pieces straight from its row; any other (Null, a table
    // without rowid) whole.
    bool readBlob(const BlobCell& cell, QIODevice& out) override {
        const QString from = QStringLiteral(" FROM %1 WHERE %2 = :KEY").arg(cell.table, cell.keyColumn);
        // Prepared but never executed: it serves to get the rewritten text, which shows the table
        // name as stored.
        const std::unique_ptr<Statement> value = prepare(QStringLiteral("SELECT ") + cell.column + from);
        const auto table = tableAfterFrom(static_cast<SqliteStatement&>(*value).sqliteText());
        const QByteArray schema =
            table ? rowidTableSchema(shared_->db, table->first, table->second) : QByteArray();
        if (schema.isEmpty()) return Connection::readBlob(cell, out);
        const std::unique_ptr<Statement> rowid = prepare(QStringLiteral("SELECT ROWID") + from);
        auto& row = static_cast<SqliteStatement&>(*rowid);
        row.bind(QStringLiteral("KEY"), cell.key, FieldType::Unknown);
        row.execute();
        // No row has this key, which the caller learns from false.
        if (!row.firstRow()) return false;
        sqlite3_blob* blob = nullptr;
        // The 0 opens the value for reading only. The rowid is read from the statement while it
        // still stands on its row.
        const int rc = sqlite3_blob_open(shared_->db, schema.constData(), table->second.constData(),
                                         cell.column.toUtf8().constData(),
                                         sqlite3_column_int64(row.firstRow(), 0), 0, &blob);
        const auto close = qScopeGuard([blob] { sqlite3_blob_close(blob); });
        // The open also fails for a value that is neither text nor blob, such as Null; the general
        // way handles those.
        if (rc != SQLITE_OK) return Connection::readBlob(cell, out);
        readPieces(shared_->db, blob, out);
        return true;
    }

    // IMMEDIATE takes the write lock right here. The rewriter drops FOR UPDATE on the strength of
    // this; a plain BEGIN would wait until the first write and let another writer in between.
    void startTransaction() override { exec(shared_->db, "BEGIN IMMEDIATE"); }
    void commit() override { exec(shared_->db, "COMMIT"); }
    void rollback() override {
        // The engine ends a transaction by itself after some errors, such as a full disk, and a
        // ROLLBACK would then fail.
        if (inTransaction()) exec(shared_->db, "ROLLBACK");
    }
    // Autocommit is off from BEGIN, or from an outermost savepoint, until the transaction ends.
    bool inTransaction() const override { return !shared_->closed && !sqlite3_get_autocommit(shared_->db); }

    // Depends on the next statement alone; a block always counts as writing.
    bool mustDrainBefore(const Statement& next) const override { return next.writes(); }

private:
    // Rewrites a text and prepares it once, so an invalid text fails here and never reaches the
    // cache.
    std::shared_ptr<Entry> makeEntry(const QString& oracleSql) {
        // Must precede the rewriting, which tells schemas and functions from plain names by the
        // catalog.
        shared_->refreshCatalog();
        auto entry = std::make_shared<Entry>();
        entry->rewritten = rewriteOracle(oracleSql, shared_->catalog);
        if (entry->rewritten.statements.empty()) throw DatabaseError(QStringLiteral("Empty SQL statement"));
        StmtSet first = prepareAll(*entry);
        // The calls of a block are SELECTs, which look read-only to the engine although the
        // functions they call may write.
        entry->writes = entry->rewritten.block;
        if (entry->rewritten.statements.size() == 1 && !entry->rewritten.block)
            entry->insert = insertTarget(shared_->db, entry->rewritten.statements.front());
        for (const StmtPtr& s : first) {
            entry->writes = entry->writes || !sqlite3_stmt_readonly(s.get());
            // Parameter indexes start at 1.
            for (int i = 1; i <= sqlite3_bind_parameter_count(s.get()); ++i) {
                const char* name = sqlite3_bind_parameter_name(s.get(), i);
                if (!name) continue;
                // Skips the prefix character: :ID is listed as ID.
                const QString n = QString::fromUtf8(name + 1).toUpper();
                if (!entry->parameterNames.contains(n)) entry->parameterNames << n;
            }
        }
        entry->idle.push_back(std::move(first));
        return entry;
    }

    // Prepares the whole set or throws; statements already prepared are finalized by their owners
    // on the way out.
    StmtSet prepareAll(const Entry& entry) {
        StmtSet stmts;
        for (const QString& text : entry.rewritten.statements) {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_stmt* s = nullptr;
            // The flag tells the engine that the statement will be kept for a long time, as the
            // idle sets are.
            const int rc = sqlite3_prepare_v3(shared_->db, utf8.constData(), int(utf8.size()),
                                              SQLITE_PREPARE_PERSISTENT, &s, nullptr);
            StmtPtr owner(s);
            if (rc != SQLITE_OK) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(shared_->db)), rc);
            // Text with nothing but blanks or comments prepares without an error and without a
            // statement.
            if (!owner) throw DatabaseError(QStringLiteral("Empty SQL statement"), rc);
            stmts.push_back(std::move(owner));
        }
        return stmts;
    }

    std::shared_ptr<Shared> shared_;
    // True only when this object registered the functions on a borrowed handle and so has to
    // remove them.
    bool ownFunctions_ = false;
};

// Hands out connections: attach() borrows a host's open handle, connect() opens a file and owns
// the result.
class SqliteDriver final : public Driver {
public:
    QString name() const override { return QStringLiteral("SQLITE"); }

    std::unique_ptr<Connection> attach(void* nativeHandle) override {
        return std::make_unique<SqliteConnection>(static_cast<sqlite3*>(nativeHandle), false);
    }

    std::unique_ptr<Connection> connect(const QStringList& params) override {
        const QString path = paramValue(params, QStringLiteral("SERVER NAME")).trimmed();
        if (path.isEmpty())
            throw DatabaseError(QStringLiteral("No database file given (parameter SERVER NAME)"));
        // The false refuses to create a file, so a mistyped path is an error and not a new empty
        // database.
        sqlite3* db = openDatabaseFile(path, false);
        // From here the connection owns the handle, and every throw below closes it.
        auto connection = std::make_unique<SqliteConnection>(db, true);
        const QString extension = paramValue(params, QStringLiteral("EXTENSION")).trimmed();
        if (!extension.isEmpty()) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
            char* err = nullptr;
            const int rc = sqlite3_load_extension(db, extension.toUtf8().constData(), nullptr, &err);
            // Loading is switched off before the result is looked at, so it does not stay on after
            // a failure either.
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
            if (rc != SQLITE_OK) {
                const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
                sqlite3_free(err);
                throw DatabaseError(msg, rc);
            }
        }
        const QString user = paramValue(params, QStringLiteral("USER NAME")).trimmed();
        if (!user.isEmpty()) {
            // Comes after the extension, which may supply the function. Where the connection has
            // no ORA_LOGIN the probe does not prepare and no login call is made; an error raised
            // by the function makes connect() fail.
            if (const StmtPtr probe = prepareStatement(db, "SELECT ORA_LOGIN(?1)")) {
                const QByteArray u = user.toUtf8();
                sqlite3_bind_text(probe.get(), 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                const int rc = sqlite3_step(probe.get());
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db, rc);
            }
        }
        return connection;
    }
};

}  // namespace

// Opens a database file and returns a handle that the caller must close. NOMUTEX leaves out the
// engine's own locking of the connection, so two threads must not use it at the same time.
sqlite3* openDatabaseFile(const QString& path, bool create) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QStringLiteral("%1: %2").arg(
            QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), path);
        // The engine usually returns a handle even when opening fails; it carries the message and
        // still has to be closed.
        sqlite3_close_v2(db);
        throw DatabaseError(msg, rc);
    }
    sqlite3_busy_timeout(db, kLockWaitSeconds * 1000);
    // Makes calls return extended codes, which causeOf reduces to their primary part.
    sqlite3_extended_result_codes(db, 1);
    return db;
}

std::unique_ptr<Driver> makeDriver() {
    return std::make_unique<SqliteDriver>();
}

}  // namespace db::sqlite
