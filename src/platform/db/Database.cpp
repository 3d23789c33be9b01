/*
 * Holds one engine connection, made on first need or taken over from the host, and the list of
 * datasets open on it. The databases themselves stand in a registry, where find looks them up by
 * alias. Before a transaction starts, before a rollback and before statements for which the engine
 * asks it, datasets still fetching are read to their end. Closing goes through the datasets first
 * and then lets the connection go.
 */
#include "platform/db/Database.h"

#include "platform/db/Dataset.h"
#include "platform/db/SqlLexer.h"

#include <algorithm>

namespace db {

namespace {

std::vector<Database*>& registry() {
    // Made at the first call, so a Database built during static initialisation finds it ready, and
    // it outlives that object.
    static std::vector<Database*> list;
    return list;
}

// A name of unquoted parts joined by dots.
bool plainName(const QString& name) {
    const std::vector<sql::Token> tokens = sql::tokenize(name);
    for (size_t i = 0; i < tokens.size(); ++i)
        if (i % 2 == 0 ? !tokens[i].is(sql::TokenKind::Identifier) : !tokens[i].isSymbol(".")) return false;
    // Names and dots alternate, so a whole name has an odd count: SCHEMA.TABELA has 3 tokens and
    // passes, "TABELA." has 2 and is refused, as is a name without tokens.
    return tokens.size() % 2 == 1;
}

}  // namespace

Database::Database(const QString& alias) : alias_(alias) {
    registry().push_back(this);
}

Database::~Database() {
    // An exception leaving a destructor would end the program; the registry entry must go in any
    // case, or find would return a dead object.
    try {
        close();
    } catch (...) {
    }
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Database* Database::find(const QString& alias) {
    // The most recently created database of that alias wins.
    auto& list = registry();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->alias_ == alias || (*it)->alias_.compare(alias, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

void Database::setDatabaseName(const QString& alias) {
    if (connected()) throw DatabaseError(QStringLiteral("Cannot rename a connected database"));
    alias_ = alias;
}

void Database::open() {
    if (connected()) return;
    Driver* driver = findDriver(driverName_);
    if (!driver) throw DatabaseError(QStringLiteral("Unknown database engine '%1'").arg(driverName_));
    // connection_ is set before afterConnect runs, so the handler can use connection() without
    // connecting again.
    connection_ = driver->connect(params_);
    attached_ = false;
    if (afterConnect) afterConnect(*this);
}

void Database::close() {
    closeDataSets();
    connection_.reset();
    attached_ = false;
}

void Database::attach(const QString& engine, void* nativeHandle) {
    Driver* driver = findDriver(engine);
    if (!driver) throw DatabaseError(QStringLiteral("Unknown database engine '%1'").arg(engine));
    if (!nativeHandle) throw DatabaseError(QStringLiteral("No native connection to attach"));
    // Done after both checks, so a refused call leaves the present connection and its datasets as
    // they are.
    close();
    connection_ = driver->attach(nativeHandle);
    attached_ = true;
}

void* Database::nativeHandle() const {
    return connection_ ? connection_->nativeHandle() : nullptr;
}

Connection& Database::connection() {
    open();
    return *connection_;
}

bool Database::saveBlobTo(const BlobCell& cell, QIODevice& out) {
    for (const QString* name : {&cell.table, &cell.column, &cell.keyColumn})
        if (!plainName(*name)) throw DatabaseError(QStringLiteral("'%1' is not a plain name").arg(*name));
    return connection().readBlob(cell, out);
}

void Database::startTransaction() {
    if (inTransaction()) throw DatabaseError(QStringLiteral("A transaction is already active"));
    // A transaction is begun to write: lists still being read are read to their end first, as before
    // any write, so that none of them holds the engine's view from before it (SQLite cannot begin
    // writing from a read that another connection's commit has overtaken).
    drainAll(nullptr);
    connection().startTransaction();
}

void Database::commit() {
    connection().commit();
}

void Database::rollback() {
    // Rows not yet fetched are read while the transaction they may belong to still stands.
    drainAll(nullptr);
    if (beforeRollback) beforeRollback(*this);
    connection().rollback();
    if (afterRollback) afterRollback(*this);
}

bool Database::inTransaction() const {
    return connection_ && connection_->inTransaction();
}

void Database::closeDataSets() {
    // A copy, as a dataset may unregister itself while it closes.
    const std::vector<Dataset*> open = datasets_;
    for (Dataset* d : open) d->close();
    datasets_.clear();
}

void Database::registerDataset(Dataset* dataset) {
    if (std::find(datasets_.begin(), datasets_.end(), dataset) == datasets_.end())
        datasets_.push_back(dataset);
}

void Database::unregisterDataset(Dataset* dataset) {
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), dataset), datasets_.end());
}

void Database::beforeStatement(const Statement& statement, const Dataset* except) {
    if (connection_ && connection_->mustDrainBefore(statement)) drainAll(except);
}

void Database::drainAll(const Dataset* except) {
    const std::vector<Dataset*> open = datasets_;
    for (Dataset* d : open)
        if (d != except && d->active() && !d->allRowsRead()) d->fetchAll();
}

}  // namespace db
