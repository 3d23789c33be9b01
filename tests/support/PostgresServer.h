#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct pg_conn;

// A PostgreSQL server for tests and benchmarks, made by scripts/postgres-test-server.sh.
//
// When the state file that ctest's server fixture writes names a running server, that one is used;
// otherwise the first use starts a throw-away cluster of this process, stopped by stop() (a test
// binary calls it from a test environment's tear-down) or at exit. Every case works in a database
// of its own, copied from the server's template with the orafce extension.
class PostgresServer {
public:
    // The server, started on first use. Empty error() when it runs.
    static PostgresServer& instance();
    // A cluster of the caller's own, started now and stopped with the object: for a test that makes
    // its server fail (crash()) while the shared one goes on, or (with a password) one that asks every
    // connection for the password, as servers in production do.
    static std::unique_ptr<PostgresServer> startOwn(const QString& password = QString());

    const QString& error() const { return error_; }
    bool running() const { return error_.isEmpty() && !host_.isEmpty(); }

    // A new empty database with orafce; its name.
    QString createDatabase();
    void dropDatabase(const QString& name);

    // Connection parameters for the driver (name=value lines) and a libpq connection string; over
    // the server's socket, or over TCP on 127.0.0.1 when `tcp`.
    QStringList params(const QString& database, bool tcp = false) const;
    QString conninfo(const QString& database, bool tcp = false) const;
    // A connection as a host opens it; the caller PQfinish-es it. Null on failure.
    pg_conn* connect(const QString& database, bool tcp = false) const;

    // Stops a cluster this process started.
    void stop();
    // Stops it at once (-m immediate), as a server that fails; its connections break. stop() still
    // removes it.
    bool crash();
    // Stops the server's own cluster if instance() started one; starts nothing.
    static void shutdown();

    ~PostgresServer();

private:
    PostgresServer();
    PostgresServer(const QString& ownState, const QString& password);
    bool readState(const QString& path);
    bool reachable() const;

    QString host_, port_, user_, template_, password_;
    QString ownState_;  // state file of a cluster this process started
    QString error_;
    int databases_ = 0;
};
