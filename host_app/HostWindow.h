#pragma once

#include "kelmo_solicitacao_compra.h"

#include <QLabel>
#include <QLibrary>
#include <QMainWindow>

struct sqlite3;
struct pg_conn;

// What the host was asked to do on its command line.
struct HostOptions {
    QString database;  // SQLite file, or the PostgreSQL database's name
    QString user = QStringLiteral("ANA");
    int language = 1;
    int company = 0;  // 0: the user's own
    QString library;
    QString screenshot;  // headless: render the opened screen to this PNG and quit
    bool modal = false;
};

// The host's main window: it owns the database connection and the loaded library, and offers the
// purchase-request screen modal and modeless.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // Exactly one connection: the SQLite file's or, when `postgres` is given, the PostgreSQL one.
    HostWindow(const HostOptions& options, sqlite3* connection, pg_conn* postgres = nullptr);
    ~HostWindow() override;

    // Loads the library and hands the connection over; false with a message when that fails.
    bool start(QString* error);
    // Opens the screen through the library's export; false when the library has none.
    bool openScreen(bool modal, QString* error);
    // Calls LibExit and unloads the library.
    void stop();

private:
    // False with the server's message when PostgreSQL refuses a row.
    bool leaveHandOverRows(QString* error);

    HostOptions options_;
    sqlite3* connection_;
    pg_conn* postgres_;
    KelmoDbHandle handle_{"SQLITE", nullptr};
    QLibrary library_;
    QLabel* status_;
    void(KELMO_CALL* dbSync_)(int32_t, const KelmoDbHandle*, int32_t) = nullptr;
    void(KELMO_CALL* openScreen_)(int32_t, uint8_t) = nullptr;
    void(KELMO_CALL* libExit_)() = nullptr;
    const char*(KELMO_CALL* lastError_)() = nullptr;
};
