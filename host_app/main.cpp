// The stand-in host: kelmo_host [--db FILE] [--create-demo] [--user NAME] [--language N]
// [--company N] [--library FILE] [--modal] [--screenshot FILE.png]
#include "HostWindow.h"

#include "database/sqlite/DemoData.h"
#include "database/sqlite/KelmoDatabase.h"
#include "platform/db/Values.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "kelmo_host: %s\n", message.toUtf8().constData());
    return 1;
}

// The newest visible top-level window that the library opened.
QWidget* libraryWindow(const QWidget* host) {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != host && w->isVisible() && !w->inherits("QMenu")) found = w;
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelmo_host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in ERP host for the purchase-request library."));
    parser.addHelpOption();
    const QCommandLineOption dbOption({"d", "db"}, "Host database file.", "file", "kelmo-demo.db");
    const QCommandLineOption createOption("create-demo", "Create the demo database when the file does not exist.");
    const QCommandLineOption userOption({"u", "user"}, "Database user of the session.", "name", "ANA");
    const QCommandLineOption languageOption({"l", "language"}, "1 Portuguese, 2 Spanish, 3 English.", "n", "1");
    const QCommandLineOption companyOption({"c", "company"}, "Company made current (0: the user's own).", "n", "0");
    const QCommandLineOption libraryOption("library", "The library file to load.", "file", KELMO_LIBRARY_FILE);
    const QCommandLineOption modalOption("modal", "Open the screen modally.");
    const QCommandLineOption shotOption("screenshot", "Open the screen, save it as a PNG and quit.", "file");
    parser.addOptions({dbOption, createOption, userOption, languageOption, companyOption, libraryOption, modalOption,
                       shotOption});
    parser.process(app);

    HostOptions options;
    options.database = QFileInfo(parser.value(dbOption)).absoluteFilePath();
    options.user = parser.value(userOption).toUpper();
    options.language = parser.value(languageOption).toInt();
    options.company = parser.value(companyOption).toInt();
    options.library = parser.value(libraryOption);
    options.screenshot = parser.value(shotOption);
    options.modal = parser.isSet(modalOption);

    sqlite3* connection = nullptr;
    try {
        if (!QFileInfo::exists(options.database)) {
            if (!parser.isSet(createOption)) return fail(QStringLiteral("no database file %1").arg(options.database));
            kelmodb::DemoOptions demo;
            demo.rolePassword = qEnvironmentVariable("KELMO_ROLE_PASSWORD");
            std::printf("Creating the demo database %s ...\n", options.database.toUtf8().constData());
            kelmodb::createDemoDatabase(options.database, demo);
        }
        connection = kelmodb::openHostDatabase(options.database, false);
        kelmodb::login(connection, options.user);
        char* err = nullptr;
        const QByteArray setup =
            QStringLiteral(R"(SELECT "KELMO.PKG_KELMO.SET_TELA"('F_SOLICITACAO_COMPRA_USUARIO');)").toUtf8() +
            (options.company > 0
                 ? QStringLiteral(R"( SELECT "KELMO.PKG_KELMO.SET_EMPRESA"(%1);)").arg(options.company).toUtf8()
                 : QByteArray());
        if (sqlite3_exec(connection, setup.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString message = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            sqlite3_close(connection);
            return fail(message);
        }
    } catch (const db::Error& e) {
        if (connection) sqlite3_close(connection);
        return fail(e.message());
    }

    int rc = 0;
    {
        HostWindow window(options, connection);
        QString error;
        if (!window.start(&error)) {
            window.stop();
            sqlite3_close(connection);
            return fail(error);
        }
        if (!options.screenshot.isEmpty()) {
            // Headless check of the main job: open the screen, render it, quit.
            window.show();
            QString problem;
            const bool opened = window.openScreen(false, &problem);
            QApplication::processEvents();
            QWidget* shown = opened ? libraryWindow(&window) : &window;
            if (!opened) std::printf("%s\n", problem.toUtf8().constData());
            if (!shown || !shown->grab().save(options.screenshot)) rc = fail(QStringLiteral("no screenshot written"));
            else std::printf("Screenshot of \"%s\" written to %s\n", shown->windowTitle().toUtf8().constData(),
                             options.screenshot.toUtf8().constData());
        } else {
            window.show();
            if (options.modal) QTimer::singleShot(0, &window, [&window] {
                QString problem;
                window.openScreen(true, &problem);
            });
            rc = app.exec();
        }
        window.stop();
    }
    sqlite3_close(connection);
    return rc;
}
