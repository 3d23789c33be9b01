#pragma once

#include "platform/db/Driver.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Dataset;

// The alias of the host's connection, on which every statement of the screens runs. A constant
// expression, so that objects built while the library loads already see it.
inline constexpr QLatin1StringView kDataBase{"Data_Base"};

// A database connection known by an alias. It either attaches a native connection that a host
// hands over (not owned; no connect event) or connects by itself from its parameter list and then
// runs its after-connect event.
class Database {
public:
    explicit Database(const QString& alias = QString());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The database registered under `alias` (case-insensitive), or nullptr.
    static Database* find(const QString& alias);

    const QString& databaseName() const { return alias_; }
    void setDatabaseName(const QString& alias);

    // Engine used when the database connects by itself (default "SQLITE").
    const QString& driverName() const { return driverName_; }
    void setDriverName(const QString& name) { driverName_ = name; }

    // name=value lines; replacing the list does not touch an open connection.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& params) { params_ = params; }
    QString param(const QString& key, const QString& fallback = QString()) const {
        return paramValue(params_, key, fallback);
    }

    // Runs after the database connected by itself; an exception reaches the operation that
    // opened the connection, which stays open.
    std::function<void(Database&)> afterConnect;
    // Run around every rollback the layer performs, just before it (the transaction still usable)
    // and just after it; an exception of either reaches the caller of rollback().
    std::function<void(Database&)> beforeRollback, afterRollback;

    bool connected() const { return connection_ != nullptr; }
    // Connects by itself unless connected.
    void open();
    // Closes every dataset open on it, then the connection (an attached one is only let go).
    void close();

    // Attaches a native connection of the named engine; refuses an unknown engine.
    void attach(const QString& engine, void* nativeHandle);
    bool attached() const { return attached_; }
    void* nativeHandle() const;

    // The open connection, connecting by itself first when needed.
    Connection& connection();

    // Writes a large value to `out` in pieces where the engine allows (nothing for Null); false when
    // no row has the key. Refuses names that are not plain (schema-qualified) names.
    bool saveBlobTo(const BlobCell& cell, QIODevice& out);

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    void closeDataSets();

    // Datasets register while they are open, so that closing and draining reach them.
    void registerDataset(Dataset* dataset);
    void unregisterDataset(Dataset* dataset);
    // Called before `statement` runs on the connection: datasets still reading their rows read
    // the rest first when the engine requires it. `except` is the dataset about to run it.
    void beforeStatement(const Statement& statement, const Dataset* except = nullptr);

private:
    void drainAll(const Dataset* except);

    QString alias_;
    QString driverName_ = QStringLiteral("SQLITE");
    QStringList params_;
    std::unique_ptr<Connection> connection_;
    bool attached_ = false;
    std::vector<Dataset*> datasets_;
};

}  // namespace db
