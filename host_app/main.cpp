// The stand-in host: kelmo_host [--db FILE | --pg CONNINFO] [--create-demo] [--user NAME]
// [--language N] [--company N] [--library FILE] [--modal] [--screenshot FILE.png]
//
// On PostgreSQL the database user of the session is the login (the role named in CONNINFO, which
// the database answers as USER in capitals): --user, when given, must name that role.
#include "HostWindow.h"

#include "database/postgres/PostgresDemoData.h"
#include "database/postgres/PostgresHostDatabase.h"
#include "database/sqlite/DemoData.h"
#include "database/sqlite/KelmoDatabase.h"
#include "platform/db/Values.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// Returns 1 so that main can report and leave in one step, as in `return fail(message)`, or keep
// the value in rc while clean-up still has to run. openPostgres ignores the value and signals
// failure with nullptr.
int fail(const QString& message) {
    std::fprintf(stderr, "kelmo_host: %s\n", message.toUtf8().constData());
    return 1;
}

// The newest visible top-level window that the library opened.
QWidget* libraryWindow(const QWidget* host) {
    // The loop does not stop at the first match, so the last one in Qt's list wins. An open menu
    // is a top-level widget too, hence the QMenu test. With no match the result is nullptr, which
    // main reports as a missing screenshot.
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != host && w->isVisible() && !w->inherits("QMenu")) found = w;
    return found;
}

// Opens the PostgreSQL session of the host: the schema and the demo data when they are missing
// and `createDemo`, the screen's name and the company. Returns the connection; nullptr after
// printing why.
PGconn* openPostgres(const QString& conninfo, bool createDemo, const QString& wantedUser,
                     HostOptions& options) {
    // libpq hands back a connection object even when connecting fails. Its error text lives in
    // that object, so the text is read first and PQfinish comes after.
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        fail(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        PQfinish(conn);
        return nullptr;
    }
    // From here on a failure arrives as db::Error, and the handler below closes the connection.
    // The caller becomes its owner through the final return alone.
    try {
        // The query asks NOT EXISTS, so "t" means that the table is missing. With the table in
        // place nothing is created, even under --create-demo.
        if (kelmopg::queryValue(
                conn,
                "SELECT NOT EXISTS (SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = 'kelmo_mat' "
                "AND tablename = 'solicitacao_compra')") == QLatin1String("t")) {
            if (!createDemo)
                throw db::DatabaseError(QStringLiteral("the database has no host schema (--create-demo)"));
            kelmodb::DemoOptions demo;
            demo.rolePassword = qEnvironmentVariable("KELMO_ROLE_PASSWORD");
            std::printf("Creating the demo data in database %s ...\n", PQdb(conn));
            kelmopg::createSchema(conn);
            kelmopg::createDemoDatabase(conn, demo);
        }
        // The host's session takes the library's role, as the host does on Oracle; a login that does
        // not may read nothing.
        const QString rolePassword = qEnvironmentVariable("KELMO_ROLE_PASSWORD");
        // The role is taken after the demo data was created, so creation runs with the login's own
        // rights. An empty or unset variable skips this step. The password travels as parameter
        // $1, not inside the statement text.
        if (!rolePassword.isEmpty())
            kelmopg::queryValue(conn, "SELECT 1 FROM (SELECT kelmo.ora_set_role('KELMO_USER', $1)) r",
                                {rolePassword});
        // The database's answer replaces the command-line value in options.user. With `--user bob`
        // on a session that answers ANA, wantedUser is BOB, the comparison fails and the message
        // says to connect as bob to work as BOB.
        options.user = kelmopg::queryValue(conn, "SELECT kelmo.ora_user()");
        if (!wantedUser.isEmpty() && wantedUser != options.user)
            throw db::DatabaseError(
                QStringLiteral("on PostgreSQL the login is the user: connect as %1 to work as %2")
                    .arg(wantedUser.toLower(), wantedUser));
        // Replaces the SQLite path that main had put here before it knew which engine would be
        // used.
        options.database = QString::fromUtf8(PQdb(conn));
        kelmopg::queryValue(conn, "SELECT kelmo.pkg_kelmo__set_tela($1)",
                            {QString::fromLatin1(kelmodb::kDemoScreen)});
        // Zero leaves the user's own company current; a negative number is treated the same way.
        if (options.company > 0)
            kelmopg::queryValue(conn, "SELECT kelmo.pkg_kelmo__set_empresa($1)",
                                {QString::number(options.company)});
    } catch (const db::Error& e) {
        fail(e.message());
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

}  // namespace

// Reads the options, opens one of the two databases, prepares its session and then runs the
// window, either for one screenshot or in the event loop. Up to the window each failure returns 1
// after closing what was opened; afterwards rc carries the result to the common clean-up.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelmo_host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in ERP host for the purchase-request library."));
    parser.addHelpOption();
    const QCommandLineOption dbOption({"d", "db"}, "Host database file.", "file", "kelmo-demo.db");
    const QCommandLineOption pgOption("pg", "PostgreSQL connection string (libpq); the login is the user.",
                                      "conninfo");
    const QCommandLineOption createOption(
        "create-demo",
        "Create the demo database when the file (or the PostgreSQL schema) does "
        "not exist.");
    const QCommandLineOption userOption({"u", "user"}, "Database user of the session.", "name", "ANA");
    const QCommandLineOption languageOption({"l", "language"}, "1 Portuguese, 2 Spanish, 3 English.", "n",
                                            "1");
    const QCommandLineOption companyOption({"c", "company"}, "Company made current (0: the user's own).", "n",
                                           "0");
    const QCommandLineOption libraryOption("library", "The library file to load.", "file",
                                           KELMO_LIBRARY_FILE);
    const QCommandLineOption modalOption("modal", "Open the screen modally.");
    const QCommandLineOption shotOption("screenshot", "Open the screen, save it as a PNG and quit.", "file");
    parser.addOptions({dbOption, pgOption, createOption, userOption, languageOption, companyOption,
                       libraryOption, modalOption, shotOption});
    // Ends the process itself for --help and for unknown options, so it runs before a connection
    // exists that would need closing.
    parser.process(app);

    HostOptions options;
    options.database = QFileInfo(parser.value(dbOption)).absoluteFilePath();
    // Capitals, because openPostgres compares this name with the database's answer, which comes in
    // capitals.
    options.user = parser.value(userOption).toUpper();
    // toInt gives 0 for text that is not a number, here and for the company, where 0 already means
    // the user's own.
    options.language = parser.value(languageOption).toInt();
    options.company = parser.value(companyOption).toInt();
    options.library = parser.value(libraryOption);
    options.screenshot = parser.value(shotOption);
    options.modal = parser.isSet(modalOption);

    PGconn* postgres = nullptr;
    if (parser.isSet(pgOption)) {
        // The conditional yields a copy of options.user. That matters because openPostgres
        // overwrites options.user before comparing it with this argument: a plain reference to the
        // field would then always compare equal.
        postgres = openPostgres(parser.value(pgOption), parser.isSet(createOption),
                                parser.isSet(userOption) ? options.user : QString(), options);
        if (!postgres) return 1;
    }

    sqlite3* connection = nullptr;
    // The try block is the body of the if: with PostgreSQL it is skipped whole and connection
    // stays null.
    if (!postgres) try {
            if (!QFileInfo::exists(options.database)) {
                if (!parser.isSet(createOption))
                    return fail(QStringLiteral("no database file %1").arg(options.database));
                kelmodb::DemoOptions demo;
                demo.rolePassword = qEnvironmentVariable("KELMO_ROLE_PASSWORD");
                std::printf("Creating the demo database %s ...\n", options.database.toUtf8().constData());
                kelmodb::createDemoDatabase(options.database, demo);
            }
            connection = kelmodb::openHostDatabase(options.database, false);
            kelmodb::login(connection, options.user);
            char* err = nullptr;
            // The function names contain dots, so they are quoted to be read as one identifier.
            // sqlite3_exec runs several statements from one string: company 3 adds a second SELECT
            // with the argument 3, company 0 adds nothing.
            const QByteArray setup =
                QStringLiteral(R"(SELECT "KELMO.PKG_KELMO.SET_TELA"('F_SOLICITACAO_COMPRA_USUARIO');)")
                    .toUtf8() +
                (options.company > 0 ? QStringLiteral(R"( SELECT "KELMO.PKG_KELMO.SET_EMPRESA"(%1);)")
                                           .arg(options.company)
                                           .toUtf8()
                                     : QByteArray());
            // SQLite allocates the error text and may leave it null. It is copied into a QString
            // before sqlite3_free releases it.
            if (sqlite3_exec(connection, setup.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
                const QString message = QString::fromUtf8(err ? err : "");
                sqlite3_free(err);
                sqlite3_close(connection);
                return fail(message);
            }
        } catch (const db::Error& e) {
            // Still null when creating or opening the file was what failed.
            if (connection) sqlite3_close(connection);
            return fail(e.message());
        }

    int rc = 0;
    {
        // The window keeps raw pointers to the connection, so this inner block destroys it before
        // the connection is closed below.
        HostWindow window(options, connection, postgres);
        QString error;
        if (!window.start(&error)) {
            window.stop();
            // One of the two pointers is null here; both close functions accept that and do
            // nothing.
            sqlite3_close(connection);
            PQfinish(postgres);
            return fail(error);
        }
        if (!options.screenshot.isEmpty()) {
            // Headless check of the main job: open the screen, render it, quit.
            window.show();
            QString problem;
            // Opened modeless whatever --modal says: control has to come back here for the picture
            // to be taken.
            const bool opened = window.openScreen(false, &problem);
            // Lets pending layout and paint events run before the window is grabbed.
            QApplication::processEvents();
            // When the screen did not open, the host window is saved instead, but rc stays 1 even
            // if the PNG is written.
            QWidget* shown = opened ? libraryWindow(&window) : &window;
            if (!opened) rc = fail(problem);
            if (!shown || !shown->grab().save(options.screenshot))
                rc = fail(QStringLiteral("no screenshot written"));
            else
                std::printf("Screenshot of \"%s\" written to %s\n", shown->windowTitle().toUtf8().constData(),
                            options.screenshot.toUtf8().constData());
        } else {
            window.show();
            // The zero timer fires once app.exec() is running, so the modal screen opens inside a
            // live event loop. Passing the window as context cancels the call if the window is
            // gone by then.
            if (options.modal)
                QTimer::singleShot(0, &window, [&window] {
                    QString problem;
                    window.openScreen(true, &problem);
                });
            rc = app.exec();
        }
        // Runs LibExit while the connection is still open, since the library has yet to remove
        // what it registered there.
        window.stop();
    }
    sqlite3_close(connection);
    PQfinish(postgres);
    return rc;
}
