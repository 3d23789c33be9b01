/*
 * Main window of a demonstration host: it loads a library at run time, gives it an open SQLite or
 * PostgreSQL connection and opens its screen from two buttons. start() loads the library, looks up
 * its entry points, writes the hand-over rows and only then calls DBSync. Failures of DBSync and
 * of the screen are read afterwards from the library's last-error text, where empty means success.
 * stop(), which the destructor also runs, calls LibExit before unloading.
 */
#include "HostWindow.h"

#include "database/sqlite/DemoData.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <libpq-fe.h>
#include <sqlite3.h>

HostWindow::HostWindow(const HostOptions& options, sqlite3* connection, pg_conn* postgres)
    : options_(options), connection_(connection), postgres_(postgres), library_(options.library) {
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Kelmo ERP — estação de demonstração"));
    // A non-null PostgreSQL connection wins over the SQLite one; leaveHandOverRows makes the same
    // test, so the rows go into the database the handle names.
    if (postgres_)
        handle_ = {"POSTGRESQL", postgres_};
    else
        handle_.connection = connection_;
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    auto* modal = new QPushButton(QStringLiteral("Solicitação de Compra Usuário"), central);
    auto* modeless = new QPushButton(QStringLiteral("Solicitação de Compra Usuário (não modal)"), central);
    status_ = new QLabel(central);
    status_->setWordWrap(true);
    column->addWidget(modal);
    column->addWidget(modeless);
    column->addWidget(status_);
    column->addStretch(1);
    setCentralWidget(central);
    resize(460, 200);
    // Both click handlers hold their own copy of this lambda, so it outlives the constructor.
    auto open = [this](bool asModal) {
        QString error;
        if (!openScreen(asModal, &error)) QMessageBox::warning(this, windowTitle(), error);
    };
    connect(modal, &QPushButton::clicked, this, [open] { open(true); });
    connect(modeless, &QPushButton::clicked, this, [open] { open(false); });
}

HostWindow::~HostWindow() {
    stop();
}

// Inserts four name and value rows, numbered 1 to 4 in N_VALUE in the order listed. A company of 0
// or less is written as 1.
bool HostWindow::leaveHandOverRows(QString* error) {
    // The host leaves its connection parameters and the user's language for the library.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("*BDE*SERVER NAME"), options_.database},
        {QStringLiteral("*BDE*USER NAME"), options_.user},
        {QStringLiteral("*BDE*LANGUAGE"), QString::number(options_.language)},
        {QStringLiteral("*BDE*DEFAULT COMPANY"),
         QString::number(options_.company > 0 ? options_.company : 1)},
    };
    int order = 0;
    for (const auto& [name, value] : rows) {
        if (postgres_) {
            // These byte arrays own the text that values points to, so they must live until
            // PQexecParams returns. The number goes as text too, and the server infers the
            // parameter types.
            const QByteArray n = name.toUtf8(), v = value.toUtf8(), o = QByteArray::number(++order);
            const char* values[] = {n.constData(), v.constData(), o.constData()};
            PGresult* r = PQexecParams(
                postgres_, "INSERT INTO kelmo.kelmo_session (name, c_value, n_value) VALUES ($1, $2, $3)", 3,
                nullptr, values, nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            // The message belongs to the result, so it is copied before PQclear frees it.
            if (!ok) *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            if (!ok) return false;
            continue;
        }
        sqlite3_stmt* st = nullptr;
        // The double quotes make the table's name a single identifier with a dot in it, not a
        // table in a schema.
        sqlite3_prepare_v2(connection_,
                           R"(INSERT INTO "KELMO.KELMO_SESSION"(NAME, C_VALUE, N_VALUE) VALUES (?1, ?2, ?3))",
                           -1, &st, nullptr);
        const QByteArray n = name.toUtf8(), v = value.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, ++order);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    return true;
}

bool HostWindow::start(QString* error) {
    if (!library_.load()) {
        *error = QStringLiteral("A biblioteca não pôde ser carregada: ") + library_.errorString();
        return false;
    }
    dbSync_ = reinterpret_cast<decltype(dbSync_)>(library_.resolve("DBSync"));
    openScreen_ = reinterpret_cast<decltype(openScreen_)>(library_.resolve("ex_solicitacao_compra_usuario"));
    libExit_ = reinterpret_cast<decltype(libExit_)>(library_.resolve("LibExit"));
    lastError_ = reinterpret_cast<decltype(lastError_)>(library_.resolve("kelmo_last_error"));
    // The screen's entry point is not required here: without it start() can still succeed, and
    // openScreen() reports that the screen is unavailable.
    if (!dbSync_ || !libExit_ || !lastError_) {
        *error = QStringLiteral("A biblioteca não exporta DBSync, LibExit e kelmo_last_error.");
        return false;
    }
    QString refused;
    if (!leaveHandOverRows(&refused)) {
        *error = QStringLiteral("As linhas de passagem não foram gravadas: ") + refused;
        return false;
    }
    // The library receives the address of a member, which stays valid as long as the window does.
    dbSync_(0, &handle_, 0);
    const QString failed = QString::fromUtf8(lastError_());
    if (!failed.isEmpty()) {
        *error = QStringLiteral("DBSync falhou: ") + failed;
        return false;
    }
    status_->setText(QStringLiteral("Conectado como %1 em %2.").arg(options_.user, options_.database));
    return true;
}

bool HostWindow::openScreen(bool modal, QString* error) {
    if (!openScreen_) {
        *error = QStringLiteral(
            "Esta versão da biblioteca ainda não exporta ex_solicitacao_compra_usuario: a tela "
            "\"Solicitação de Compra Usuário\" não está disponível.");
        return false;
    }
    openScreen_(0, modal ? 1 : 0);
    const QString failed = QString::fromUtf8(lastError_());
    if (!failed.isEmpty()) {
        *error = failed;
        return false;
    }
    return true;
}

// Returns at once when nothing is loaded, so the destructor may follow an explicit call. libExit_
// can be null if start() found no such export.
void HostWindow::stop() {
    if (!library_.isLoaded()) return;
    if (libExit_) libExit_();
    libExit_ = nullptr;
    library_.unload();
}
