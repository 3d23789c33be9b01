#pragma once

// A host database for the tests of everything that runs the library's statements, on the engine
// that KELMO_TEST_ENGINE names: SQLITE (the default), a file in a temporary folder, or POSTGRESQL,
// a database of its own on the tests' throw-away server. The host's connection is attached to the
// alias "Data_Base" of the database access layer, as DBSync leaves it.
//
// Fixture rows are written in Oracle SQL through the layer, so the same text serves both engines.

#include "kelmo_solicitacao_compra.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/PostgresServer.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using SqlParams = std::vector<std::pair<QString, QVariant>>;

class HostDatabaseTest : public ::testing::Test {
protected:
    // The password of the role KELMO_USER in the test databases.
    static constexpr const char* kRolePassword = "papel-dos-testes";

    void SetUp() override;
    void TearDown() override;

    // "SQLITE" or "POSTGRESQL".
    static QString engine();
    // The PostgreSQL server the case's database is made on: the shared one, unless a fixture needs
    // a server of its own.
    virtual PostgresServer& server() const { return PostgresServer::instance(); }
    static bool onPostgres() { return engine() == QLatin1String("POSTGRESQL"); }

    // Fixture statements in Oracle SQL, separated by semicolons, run one by one through the layer.
    void exec(const QString& oracleSql) const;
    // Runs a statement in the engine's own SQL directly on the host's connection, as the host
    // itself does (e.g. "BEGIN", "ROLLBACK" of the host's transaction).
    void hostExec(const char* sql) const;

    // The session becomes the database user's: on PostgreSQL the user's login, with the role
    // KELMO_USER taken with its password.
    void login(const char* user) const;

    // The first column of the first row of an Oracle statement run through the layer.
    QVariant value(const QString& oracleSql, const SqlParams& params = {}) const;
    // Runs an Oracle statement that returns no rows through the layer.
    void run(const QString& oracleSql, const SqlParams& params = {}) const;
    // The message of the database error a statement raises; empty when it raises none.
    QString errorOf(const QString& oracleSql, const SqlParams& params = {}) const;

    // Another session on the same database, as another workstation has, logged in as `user` when
    // given; the alias of its layer connection for valueOn().
    QString openOther(const char* user = nullptr);
    QVariant valueOn(const QString& alias, const QString& oracleSql, const SqlParams& params = {}) const;

    // Closes the host's connection (the layer must have let it go) and opens a new one.
    void reopenHostConnection();

    // The host's native connection (sqlite3* or PGconn*).
    void* hostHandle() const { return handle_; }
    // The fixture's layer lets the host's connection go, so that the library's own "Data_Base" is
    // the only one on it (read through valueOn("Data_Base", ...) from then on).
    void handOff();
    // The handle the host gives DBSync; hands the connection off first.
    KelmoDbHandle* dbSyncHandle();
    // Where the database is, as the library's own connection setting names it: the file, or the
    // PostgreSQL connection string.
    QString location() const;

    // Companies 1 (head), 2 (its branch) and 3; users ANA (companies 1 and 2), BRUNO (company 3) and the
    // locked ZECA.
    void companiesAndUsers() const;

    db::Database database{db::kDataBase};

private:
    void* openConnection() const;
    void closeConnection(void* handle) const;
    void loginOn(void* handle, const char* user) const;

    QTemporaryDir dir_;
    QString path_;    // SQLite: the database file
    QString pgName_;  // PostgreSQL: the database's name
    void* handle_ = nullptr;
    QByteArray engineName_;
    KelmoDbHandle dbSyncHandle_{"SQLITE", nullptr};
    struct Other {
        void* handle;
        std::unique_ptr<db::Database> database;
    };
    std::vector<Other> others_;
};
