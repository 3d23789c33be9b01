// Many users on one PostgreSQL server: N sessions at once, each a process of its own that loads the
// library through its exports, opens the screen offscreen and, as a user would, creates a request
// through the editor ("&Novo", every save rule), changes it ("&Altera") and deletes every second
// one ("&Exclui"), a bounded number of times. The server is a throw-away one of this run, on the
// machine's own socket, with the demo database.
//
//   load_postgres [N ...]        the run for each N (8, 32 and 64 when none is given)
//
// For each N it prints the requests expected and found, duplicate numbers, what reached a user by
// kind, the deadlocks the server broke (each retried by the save), save latency p50 / p95 / p99,
// saves per second and the server's connections.
#include "PostgresServer.h"

#include "database/postgres/PostgresDemoData.h"
#include "database/postgres/PostgresHostDatabase.h"
#include "kelmo_solicitacao_compra.h"
#include "platform/db/Values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <libpq-fe.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr const char* kRolePassword = "papel-da-carga";
constexpr int kCycles = 6;           // requests each session creates
constexpr int kWorkerSeconds = 600;  // a session that takes longer is stopped and counted
constexpr const char* kEditor = "F_Detalhe_Solicitacao_Compra_Usuario";
constexpr const char* kBrowser = "F_Solicitacao_Compra_Usuario";

// LOAD_STATEMENTS set: after each round, the statements that took the server longest, in total.
bool statementsShown() {
    static const bool on = qEnvironmentVariableIsSet("LOAD_STATEMENTS");
    return on;
}

// LOAD_THINK_MS: the pause of a user before each action, on average (0: none, sessions as fast as
// they can go); each pause is drawn between half and one and a half of it.
int thinkMs() {
    static const int ms = qEnvironmentVariableIntValue("LOAD_THINK_MS");
    return ms;
}
void think() {
    if (thinkMs() > 0)
        QThread::msleep(QRandomGenerator::global()->bounded(thinkMs() / 2, thinkMs() * 3 / 2 + 1));
}

// LOAD_TRACE set: a session prints each window it answers to its error output.
bool tracing() {
    static const bool on = qEnvironmentVariableIsSet("LOAD_TRACE");
    return on;
}

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "load_postgres: %s\n", qPrintable(what));
    std::exit(2);
}

QStringList pgColumn(PGconn* conn, const char* sql) {
    PGresult* r = PQexec(conn, sql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw db::DatabaseError(message);
    }
    QStringList values;
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList row;
        for (int c = 0; c < PQnfields(r); ++c) row << QString::fromUtf8(PQgetvalue(r, i, c));
        values << row.join(QLatin1Char(' '));
    }
    PQclear(r);
    return values;
}

// ---------------------------------------------------------------- one session (a process)

// What a request of the run is filled with: the warehouse, material, quantity and commitment of a
// request of the user's own that the save rules let through.
struct Values {
    QString almoxarifado, material, quantidade, empenho;
    QStringList args() const { return {almoxarifado, material, quantidade, empenho}; }
};

// A session of the screen, driven as a user drives it: windows are found by name, fields typed into,
// buttons clicked; every dialog the library shows is answered as a user who wants the request saved
// would, and written down.
class Session : public QObject {
public:
    explicit Session(QWidget* browser) : browser_(browser) { qApp->installEventFilter(this); }

    // Clicks `button` of the browser; `inEditor` runs once the editor it opens is shown.
    void withEditor(const char* button, std::function<void(QWidget*)> inEditor) {
        inEditor_ = std::move(inEditor);
        click(browser_, button);
        inEditor_ = nullptr;
    }
    static void click(QWidget* window, const char* name) {
        auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!b) fail(QStringLiteral("no button %1").arg(QLatin1String(name)));
        b->click();
    }
    static void type(QWidget* window, const char* name, const QString& text) {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!edit) fail(QStringLiteral("no field %1").arg(QLatin1String(name)));
        window->activateWindow();
        edit->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    static QString text(QWidget* window, const char* name) {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        return edit ? edit->text() : QString();
    }

    QStringList said;  // what reached the user other than the questions of the usual path

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        QPointer<QDialog> shown(dialog);
        QTimer::singleShot(0, this, [this, shown] {
            if (shown && shown->isVisible()) answer(shown);
        });
        return false;
    }

private:
    void answer(QDialog* dialog) {
        if (tracing()) std::fprintf(stderr, "shown: %s\n", qPrintable(dialog->objectName()));
        if (dialog->objectName() == QLatin1String(kEditor)) {
            if (inEditor_) {
                auto run = std::move(inEditor_);
                inEditor_ = nullptr;
                run(dialog);
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            const QString message = box->text();
            if (tracing()) std::fprintf(stderr, "  %s\n", qPrintable(message));
            // The questions of the usual path: the delete's, and the one about requests of the same
            // material already pending (the other sessions ask for it too). A question whether to
            // save on leaving is answered no.
            const bool yes = message.startsWith(QStringLiteral("Deseja excluir")) ||
                             message.startsWith(QStringLiteral("Já existem Solicitações"));
            if (!yes) said << message;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == (yes ? QStringLiteral("&Sim") : QStringLiteral("&Não"))) {
                    b->click();
                    return;
                }
            box->reject();
            return;
        }
        if (dialog->objectName() == QLatin1String("F_Erro")) {
            auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            said << (memo ? memo->toPlainText() : QStringLiteral("(an error)"));
            dialog->reject();
        }
    }

    QWidget* browser_;
    std::function<void(QWidget*)> inEditor_;
};

QWidget* findWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    return nullptr;
}

using DBSyncFn = void KELMO_CALL (*)(int32_t, const KelmoDbHandle*, int32_t);
using ScreenFn = void KELMO_CALL (*)(int32_t, uint8_t);
using LibExitFn = void KELMO_CALL (*)();
using LastErrorFn = const char* KELMO_CALL (*)();

// A session's process: prints "ready", waits for "go" on its input, then runs `cycles` requests
// and prints one line per event ("save MS", "created N", "deleted N", "said TEXT"); with `cycles`
// 0 it only tries `values` once and prints "ok" or what was said.
// The host's session as the host opens it: the login, the library's role and the screen's name.
PGconn* connectAsTheHost(const QString& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) fail(QString::fromUtf8(PQerrorMessage(conn)));
    try {
        kelmopg::queryValue(conn, "SELECT 1 FROM (SELECT kelmo.ora_set_role('KELMO_USER', $1)) r",
                            {QString::fromLatin1(kRolePassword)});
        kelmopg::queryValue(conn, "SELECT kelmo.pkg_kelmo__set_tela($1)",
                            {QString::fromLatin1(kelmodb::kDemoScreen)});
    } catch (const db::Error& e) {
        fail(e.message());
    }
    return conn;
}

// Hands the connection to the library through its exports and opens the screen modelessly; the
// browser's window, and the export that releases the library.
QWidget* openScreenThroughExports(QLibrary& library, PGconn* conn, LibExitFn* libExit) {
    if (!library.load()) fail(library.errorString());
    auto dbSync = reinterpret_cast<DBSyncFn>(library.resolve("DBSync"));
    auto screen = reinterpret_cast<ScreenFn>(library.resolve("ex_solicitacao_compra_usuario"));
    *libExit = reinterpret_cast<LibExitFn>(library.resolve("LibExit"));
    auto lastError = reinterpret_cast<LastErrorFn>(library.resolve("kelmo_last_error"));
    if (!dbSync || !screen || !*libExit || !lastError) fail(QStringLiteral("the library lacks its exports"));
    const KelmoDbHandle handle{"POSTGRESQL", conn};
    dbSync(0, &handle, 0);
    if (*lastError()) fail(QString::fromUtf8(lastError()));
    screen(0, 0);
    if (*lastError()) fail(QString::fromUtf8(lastError()));
    QApplication::processEvents();
    QWidget* browser = findWindow(kBrowser);
    if (!browser) fail(QStringLiteral("the screen did not open"));
    return browser;
}

int worker(const QString& conninfo, const QString& id, int cycles, const Values& values) {
    PGconn* conn = connectAsTheHost(conninfo);
    QLibrary library(QStringLiteral(KELMO_LIBRARY_FILE));
    LibExitFn libExit = nullptr;
    QWidget* browser = openScreenThroughExports(library, conn, &libExit);
    Session session(browser);

    auto out = [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    auto report = [&] {
        for (const QString& s : std::as_const(session.said))
            out(QStringLiteral("said ") + QString(s).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        session.said.clear();
    };
    // Clicks "&Grava" of the editor; true when the editor closed (the request saved).
    auto save = [&](QWidget* editor) {
        QElapsedTimer t;
        t.start();
        Session::click(editor, "B_Grava");
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (editor->isVisible()) {
            Session::click(editor, "B_Sair");  // refused: the user gives up
            return false;
        }
        out(QStringLiteral("save %1").arg(ms, 0, 'f', 3));
        return true;
    };
    auto create = [&]() -> QString {
        QString numero;
        session.withEditor("B_Novo", [&](QWidget* editor) {
            Session::type(editor, "DBEdit13", values.almoxarifado);
            Session::type(editor, "DBEdit2", values.material);
            Session::type(editor, "DBEdit3", values.quantidade);
            Session::type(editor, "DBEdit14", values.empenho);
            Session::type(editor, "DBEdit5",
                          cycles == 0 ? QStringLiteral("Prova") : QStringLiteral("Carga %1").arg(id));
            const QString drawn = Session::text(editor, "DBEdit7");
            if (save(editor)) numero = drawn;
        });
        return numero;
    };

    if (cycles == 0) {
        const QString numero = create();
        report();
        out(numero.isEmpty() ? QStringLiteral("refused") : QStringLiteral("ok ") + numero);
        libExit();
        PQfinish(conn);
        return 0;
    }

    // Warmed up as a user's screen is after its first minutes: the editor's window made and its
    // statements prepared (a new request opened and left, which leaves a gap in the numbering).
    session.withEditor("B_Novo", [](QWidget* editor) { Session::click(editor, "B_Sair"); });
    session.said.removeAll(QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    report();
    out(QStringLiteral("ready"));
    char go[16];
    if (!std::fgets(go, sizeof go, stdin)) return 1;
    for (int i = 0; i < cycles; ++i) {
        think();
        const QString numero = create();
        report();
        if (numero.isEmpty()) continue;
        out(QStringLiteral("created ") + numero);
        think();
        session.withEditor("B_Altera", [&](QWidget* editor) {
            if (Session::text(editor, "DBEdit7") != numero) {
                session.said << QStringLiteral("the editor opened on request %1, not on %2")
                                    .arg(Session::text(editor, "DBEdit7"), numero);
                Session::click(editor, "B_Sair");
                return;
            }
            Session::type(editor, "DBEdit5", QStringLiteral("Carga %1 alterada %2").arg(id).arg(i));
            save(editor);
        });
        report();
        if (i % 2 == 1) {
            think();
            QElapsedTimer t;
            t.start();
            Session::click(browser, "B_Exclui");
            out(QStringLiteral("delete %1").arg(double(t.nsecsElapsed()) / 1e6, 0, 'f', 3));
            const bool refused = !session.said.isEmpty();
            report();
            if (!refused) out(QStringLiteral("deleted ") + numero);
        }
    }
    out(QStringLiteral("done"));
    libExit();
    PQfinish(conn);
    return 0;
}

// ---------------------------------------------------------------- the run (coordinator)

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// `id` names the session within its round ("N.i"): the brand of its requests.
QStringList workerArgs(const QString& conninfo, const QString& id, int cycles, const Values& values) {
    return QStringList{QStringLiteral("--worker"), conninfo, id, QString::number(cycles)} + values.args();
}

// The first request of the user's own, among the newest of stock, whose values a new request saves
// with: tried through a session, as the runs will.
Values chooseValues(PGconn* admin, const QString& conninfo) {
    const QStringList candidates = pgColumn(admin, R"(
        SELECT s.codigo_almoxarifado, s.codigo_material, s.quantidade, s.codigo_empenho
          FROM kelmo_mat.solicitacao_compra s
          JOIN kelmo_rh.funcionario f ON f.codigo_funcionario = s.codigo_funcionario
         WHERE upper(f.username) = 'ANA' AND s.tipo = 1 AND s.codigo_empenho IS NOT NULL
         ORDER BY s.data DESC, s.numero_solicitacao DESC
         LIMIT 12)");
    for (const QString& row : candidates) {
        const QStringList v = row.split(QLatin1Char(' '));
        const Values values{v[0], v[1], QString(v[2]).replace(QLatin1Char('.'), QLatin1Char(',')), v[3]};
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(),
                    workerArgs(conninfo, QStringLiteral("0"), 0, values));
        probe.waitForFinished(120000);
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        if (output.contains(QLatin1String("\nok ")) || output.startsWith(QLatin1String("ok "))) return values;
        std::printf("(values %s refused: %s)\n", qPrintable(row), qPrintable(output.simplified()));
    }
    fail(QStringLiteral("no request of the user's own passes the save rules"));
}

// CPU seconds (user and system) of the server: its postmaster and every backend it has waited for.
double serverCpuSeconds(PGconn* admin) {
    QFile pidFile(kelmopg::queryValue(admin, "SHOW data_directory") + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return 0;
    const QByteArray pid = pidFile.readLine().trimmed();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: utime, stime, cutime, cstime are 14 to 17.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 15) return 0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (f[11].toDouble() + f[12].toDouble() + f[13].toDouble() + f[14].toDouble()) / ticks;
}

// CPU seconds of a running process.
double processCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13) return 0;
    return (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds of this process's children that have ended: the sessions.
double sessionsCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Round {
    int sessions = 0;
    std::vector<double> saves, deletes;
    QSet<QString> created, deleted;
    QMap<QString, int> said;
    int duplicates = 0, unfinished = 0;
    double seconds = 0;
};

void run(PGconn* admin, const QString& conninfo, const Values& values, int sessions) {
    Round round;
    round.sessions = sessions;
    const double sessionsCpuBefore = sessionsCpuSeconds();
    const QString sessionsBefore = kelmopg::queryValue(
        admin, "SELECT sessions FROM pg_stat_database WHERE datname = current_database()");
    const QString deadlocksBefore = kelmopg::queryValue(
        admin, "SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()");
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int id = 1; id <= sessions; ++id) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 workerArgs(conninfo, QStringLiteral("%1.%2").arg(sessions).arg(id), kCycles, values));
        workers.push_back(std::move(p));
    }
    for (auto& p : workers)
        if (!p->waitForStarted(60000)) fail(QStringLiteral("a session did not start: ") + p->errorString());
    for (auto& p : workers)
        while (!p->canReadLine() && p->state() == QProcess::Running) p->waitForReadyRead(1000);
    int connections = 0;
    auto sample = [&] {
        connections = std::max(connections, kelmopg::queryValue(admin,
                                                                "SELECT count(*) FROM pg_stat_activity WHERE "
                                                                "datname = current_database()")
                                                .toInt());
    };
    sample();
    // CPU from here on: what the sessions and the server spent before (starting, opening the screen)
    // is left out.
    double sessionsCpuAtGo = 0;
    for (auto& p : workers) sessionsCpuAtGo += processCpuSeconds(p->processId());
    const double serverCpuAtGo = serverCpuSeconds(admin);
    if (statementsShown()) kelmopg::queryValue(admin, "SELECT pg_stat_statements_reset()");
    QElapsedTimer wall;
    wall.start();
    // Written through at once: a process's output buffer is otherwise flushed only while that process
    // is waited for, and the sessions would start one after another.
    for (auto& p : workers) {
        p->write("go\n");
        p->waitForBytesWritten(10000);
    }
    for (auto& p : workers) {
        while (p->state() == QProcess::Running && wall.elapsed() < kWorkerSeconds * 1000) {
            p->waitForFinished(200);
            sample();
        }
        if (p->state() == QProcess::Running) {
            p->kill();
            p->waitForFinished();
        }
    }
    round.seconds = double(wall.elapsed()) / 1000;
    for (auto& p : workers) {
        bool done = false;
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString rest = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(QLatin1String("save "))) round.saves.push_back(rest.toDouble());
            if (line.startsWith(QLatin1String("delete "))) round.deletes.push_back(rest.toDouble());
            if (line.startsWith(QLatin1String("created "))) {
                if (round.created.contains(rest)) ++round.duplicates;
                round.created.insert(rest);
            }
            if (line.startsWith(QLatin1String("deleted "))) round.deleted.insert(rest);
            if (line.startsWith(QLatin1String("said "))) ++round.said[rest];
            if (line == QLatin1String("done")) done = true;
        }
        if (!done) ++round.unfinished;
    }

    // What the database holds of the run: every created request not deleted, once.
    const QSet<QString> expected = round.created - round.deleted;
    QSet<QString> found;
    const QByteArray ofRound =
        "SELECT numero_solicitacao FROM kelmo_mat.solicitacao_compra WHERE marca LIKE 'Carga " +
        QByteArray::number(sessions) + ".%'";
    for (const QString& n : pgColumn(admin, ofRound.constData())) found.insert(n);
    const int duplicateRows = kelmopg::queryValue(admin, R"(
        SELECT count(*) FROM (SELECT ano_solicitacao, numero_solicitacao FROM kelmo_mat.solicitacao_compra
                               GROUP BY ano_solicitacao, numero_solicitacao HAVING count(*) > 1) d)")
                                  .toInt();
    const int deadlocks =
        kelmopg::queryValue(admin,
                            "SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()")
            .toInt() -
        deadlocksBefore.toInt();
    const double serverCpu = serverCpuSeconds(admin) - serverCpuAtGo;
    const double sessionsCpu = sessionsCpuSeconds() - sessionsCpuBefore - sessionsCpuAtGo;
    const int connected =
        kelmopg::queryValue(admin, "SELECT sessions FROM pg_stat_database WHERE datname = current_database()")
            .toInt() -
        sessionsBefore.toInt();
    const QSet<QString> lost = expected - found;
    const QSet<QString> stray = found - expected;
    int saidCount = 0;
    for (int n : std::as_const(round.said)) saidCount += n;

    std::printf(
        "\nN = %d sessions, %d requests each (create, change, delete every second), %d ms to think before "
        "each action\n",
        sessions, kCycles, thinkMs());
    std::printf(
        "  requests: %d expected, %lld found, %lld lost, %lld left that should not be; %d sessions "
        "unfinished\n",
        int(expected.size()), qsizetype(found.size()), qsizetype(lost.size()), qsizetype(stray.size()),
        round.unfinished);
    std::printf("  duplicate numbers: %d among the sessions, %d in the table\n", round.duplicates,
                duplicateRows);
    std::printf("  deadlocks the server broke: %d (each retried by the save)\n", deadlocks);
    std::printf("  messages that reached a user: %d\n", saidCount);
    for (auto it = round.said.cbegin(); it != round.said.cend(); ++it)
        std::printf("    %4d x %s\n", it.value(), qPrintable(it.key().left(160)));
    std::printf("  saves: %zu, p50 %.1f ms, p95 %.1f ms, p99 %.1f ms; %.1f saves/s over %.1f s\n",
                round.saves.size(), percentile(round.saves, 0.50), percentile(round.saves, 0.95),
                percentile(round.saves, 0.99), double(round.saves.size()) / round.seconds, round.seconds);
    std::printf("  deletes: %zu, p50 %.1f ms, p99 %.1f ms\n", round.deletes.size(),
                percentile(round.deletes, 0.5), percentile(round.deletes, 0.99));
    std::printf("  server connections to the database: at most %d at once, %d made (max_connections %s)\n",
                connections, connected, qPrintable(kelmopg::queryValue(admin, "SHOW max_connections")));
    std::printf(
        "  CPU from \"go\" to the end: the sessions' processes %.1f s, the server %.1f s, of %.1f s "
        "on %d cores\n",
        sessionsCpu, serverCpu, round.seconds, QThread::idealThreadCount());
    std::fflush(stdout);
    if (statementsShown()) {
        std::printf("  statements by the server's total time (ms, calls, text):\n");
        for (const QString& row : pgColumn(admin, R"(
                SELECT round(total_exec_time::numeric, 1), calls,
                       regexp_replace(left(query, 150), '\s+', ' ', 'g')
                  FROM pg_stat_statements ORDER BY total_exec_time DESC LIMIT 15)"))
            std::printf("    %s\n", qPrintable(row));
    }
    static double p50At8 = 0;
    if (sessions == 8) p50At8 = percentile(round.saves, 0.50);
    if (p50At8 > 0 && sessions > 8)
        std::printf("  p99 here / p50 at 8 sessions: %.2fx\n", percentile(round.saves, 0.99) / p50At8);
}

int coordinator(const QList<int>& rounds) {
    // A cluster of the run's own, with room for every session and the connections of their own that
    // the sessions' state is written on.
    qputenv("PG_TEST_MAX_CONNECTIONS",
            QByteArray::number(std::max(60, 3 * *std::max_element(rounds.begin(), rounds.end()) + 10)));
    if (statementsShown())
        qputenv("PG_TEST_SERVER_OPTIONS", "-c shared_preload_libraries=pg_stat_statements");
    const std::unique_ptr<PostgresServer> own = PostgresServer::startOwn();
    PostgresServer& server = *own;
    if (!server.running()) fail(QStringLiteral("no PostgreSQL server: ") + server.error());
    const QString name = server.createDatabase();
    PGconn* admin = server.connect(name);
    if (!admin) fail(QStringLiteral("no connection to the server"));
    try {
        if (statementsShown()) kelmopg::queryValue(admin, "CREATE EXTENSION pg_stat_statements");
        kelmopg::createSchema(admin);
        kelmodb::DemoOptions demo;
        demo.rolePassword = QString::fromLatin1(kRolePassword);
        const kelmodb::DemoSummary summary = kelmopg::createDemoDatabase(admin, demo);
        std::printf("demo: %lld requests, %lld materials; server %s\n",
                    summary.rows.value(QStringLiteral("KELMO_MAT.SOLICITACAO_COMPRA")),
                    summary.rows.value(QStringLiteral("KELMO_MAT.MATERIAL")),
                    qPrintable(kelmopg::queryValue(admin, "SHOW server_version")));
        const QString conninfo = server.conninfo(name) + QStringLiteral(" user=ana");
        const Values values = chooseValues(admin, conninfo);
        std::printf("each request: warehouse %s, material %s, quantity %s, commitment %s\n",
                    qPrintable(values.almoxarifado), qPrintable(values.material),
                    qPrintable(values.quantidade), qPrintable(values.empenho));
        for (int sessions : rounds) run(admin, conninfo, values, sessions);
    } catch (const db::Error& e) {
        fail(e.message());
    }
    PQfinish(admin);
    server.dropDatabase(name);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 9 && QByteArray(argv[1]) == "--worker") {
        QApplication app(argc, argv);
        const QStringList a = app.arguments();
        return worker(a[2], a[3], a[4].toInt(), Values{a[5], a[6], a[7], a[8]});
    }
    QCoreApplication app(argc, argv);
    QList<int> rounds;
    for (int i = 1; i < argc; ++i) rounds << QByteArray(argv[i]).toInt();
    if (rounds.isEmpty()) rounds = {8, 32, 64};
    return coordinator(rounds);
}
