/*
 * Finds or starts a PostgreSQL server through the server script and hands out databases and
 * connections on it. The script writes a state file, from which readState() takes the host, port,
 * user and template that later connections use. ownState_ tells the two kinds of server apart: it
 * is set only for a cluster this object started, and stop() and crash() leave a server alone when
 * it is empty.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cerrno>
#include <memory>

#include <signal.h>

#ifndef KELMO_PG_SERVER_SCRIPT
#error "KELMO_PG_SERVER_SCRIPT must name scripts/postgres-test-server.sh"
#endif
#ifndef KELMO_PG_STATE_FILE
#define KELMO_PG_STATE_FILE ""
#endif

namespace {

// Returns an empty string on success, otherwise the reason. The password travels in the
// environment and so stays off the command line. The script gets 180000 ms, three minutes, and its
// error output is merged in so that the message shows it.
QString runScript(const QString& action, const QString& state, const QString& password = QString()) {
    QProcess script;
    if (!password.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PG_TEST_PASSWORD"), password);
        script.setProcessEnvironment(environment);
    }
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(KELMO_PG_SERVER_SCRIPT), action, state});
    if (!script.waitForFinished(180000)) return QStringLiteral("the server script did not finish");
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QStringLiteral("the server script failed: ") +
               QString::fromLocal8Bit(script.readAll()).trimmed();
    return QString();
}

// Quotes a value for a libpq connection string. Backslashes are doubled first, or those added
// before the quotes would be doubled too: a'b becomes 'a\'b'.
QString quoted(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Set by instance() alone, so shutdown() can tell that no server was asked for and needn't create
// one.
PostgresServer* created = nullptr;

// Stops the clusters that test processes which have ended (a crash, a kill) left running.
void stopAbandonedClusters() {
    const QDir temp = QDir::temp();
    for (const QString& name : temp.entryList({QStringLiteral("kelmo-pg-*.state")}, QDir::Files)) {
        bool number = false;
        // Cuts the process id out of the name: 9 characters of "kelmo-pg-" and 6 of ".state" leave
        // 1234 from kelmo-pg-1234.state.
        const qint64 pid = name.mid(9, name.size() - 9 - 6).toLongLong(&number);
        if (!number || pid <= 0 || pid == QCoreApplication::applicationPid()) continue;
        // Signal 0 only checks that the process exists. An error other than ESRCH, such as a
        // missing permission, means it may still run, so its cluster is left alone.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // its process still runs
        runScript(QStringLiteral("stop"), temp.filePath(name));
    }
}

}  // namespace

PostgresServer& PostgresServer::instance() {
    static PostgresServer server;
    created = &server;
    return server;
}

void PostgresServer::shutdown() {
    if (created) created->stop();
}

// Returning early leaves ownState_ empty, so the shared server is not stopped from here.
PostgresServer::PostgresServer() {
    const QString shared = QString::fromUtf8(KELMO_PG_STATE_FILE);
    if (!shared.isEmpty() && readState(shared) && reachable()) return;
    stopAbandonedClusters();
    // An unreachable shared server may have left its host here, and running() relies on host_.
    host_.clear();
    ownState_ =
        QDir::temp().filePath(QStringLiteral("kelmo-pg-%1.state").arg(QCoreApplication::applicationPid()));
    error_ = runScript(QStringLiteral("start"), ownState_);
    if (error_.isEmpty() && !readState(ownState_))
        error_ = QStringLiteral("the server script wrote no state");
}

PostgresServer::PostgresServer(const QString& ownState, const QString& password)
    : password_(password), ownState_(ownState) {
    error_ = runScript(QStringLiteral("start"), ownState_, password_);
    if (error_.isEmpty() && !readState(ownState_))
        error_ = QStringLiteral("the server script wrote no state");
}

// The counter keeps the clusters of one process apart, as in kelmo-own-pg-1234-1.state and
// kelmo-own-pg-1234-2.state. The prefix also keeps these files out of the search in
// stopAbandonedClusters().
std::unique_ptr<PostgresServer> PostgresServer::startOwn(const QString& password) {
    static int clusters = 0;
    return std::unique_ptr<PostgresServer>(
        new PostgresServer(QDir::temp().filePath(QStringLiteral("kelmo-own-pg-%1-%2.state")
                                                     .arg(QCoreApplication::applicationPid())
                                                     .arg(++clusters)),
                           password));
}

// False for a shared server. ownState_ is kept, so that stop() can still run the script for this
// cluster.
bool PostgresServer::crash() {
    return !ownState_.isEmpty() && runScript(QStringLiteral("crash"), ownState_).isEmpty();
}

PostgresServer::~PostgresServer() {
    stop();
}

// Clearing ownState_ makes a second call do nothing, as when the destructor runs after shutdown().
void PostgresServer::stop() {
    if (ownState_.isEmpty()) return;
    runScript(QStringLiteral("stop"), ownState_);
    ownState_.clear();
    host_.clear();
}

bool PostgresServer::readState(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QString key = text.section(QLatin1Char('='), 0, 0);
        // Takes all that follows the first '=', so a value may contain that sign itself.
        const QString value = text.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host")) host_ = value;
        if (key == QLatin1String("port")) port_ = value;
        if (key == QLatin1String("user")) user_ = value;
        if (key == QLatin1String("template")) template_ = value;
    }
    return !host_.isEmpty() && !port_.isEmpty();
}

bool PostgresServer::reachable() const {
    pg_conn* conn = connect(QStringLiteral("postgres"));
    const bool ok = conn != nullptr;
    // PQfinish() accepts the null of a failed connection.
    PQfinish(conn);
    return ok;
}

// The values are filled in by one arg() call, so a "%1" inside a path or name isn't taken for a
// placeholder.
QString PostgresServer::conninfo(const QString& database, bool tcp) const {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
               .arg(tcp ? QStringLiteral("127.0.0.1") : quoted(host_), port_, quoted(user_),
                    quoted(database)) +
           (password_.isEmpty() ? QString() : QStringLiteral(" password=") + quoted(password_));
}

// Each value stands in a string of its own, so it isn't quoted as in conninfo().
QStringList PostgresServer::params(const QString& database, bool tcp) const {
    QStringList params{QStringLiteral("SERVER NAME=") + (tcp ? QStringLiteral("127.0.0.1") : host_),
                       QStringLiteral("PORT=") + port_, QStringLiteral("DATABASE NAME=") + database,
                       QStringLiteral("USER NAME=") + user_};
    if (!password_.isEmpty()) params << QStringLiteral("PASSWORD=") + password_;
    return params;
}

pg_conn* PostgresServer::connect(const QString& database, bool tcp) const {
    PGconn* conn = PQconnectdb(conninfo(database, tcp).toUtf8().constData());
    // libpq returns an object even for a failed connection, and it has to be freed as well.
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

// The process id keeps apart the processes that share a server, and the counter the databases of
// one process: kelmo_1234_1, then kelmo_1234_2. Returns an empty string on failure.
QString PostgresServer::createDatabase() {
    const QString name =
        QStringLiteral("kelmo_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databases_);
    // Connects to "postgres" because PostgreSQL refuses to copy a template that has other sessions
    // on it.
    std::unique_ptr<PGconn, decltype(&PQfinish)> admin(connect(QStringLiteral("postgres")), &PQfinish);
    if (!admin) return QString();
    PGresult* r =
        PQexec(admin.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, template_).toUtf8());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok ? name : QString();
}

// FORCE ends sessions still connected to the database, which would otherwise block the drop. A
// failure is ignored.
void PostgresServer::dropDatabase(const QString& name) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> admin(connect(QStringLiteral("postgres")), &PQfinish);
    if (!admin) return;
    PQclear(
        PQexec(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name).toUtf8()));
}
