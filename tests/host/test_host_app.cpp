// The stand-in host program as the README runs it: it creates the demo database, opens the
// purchase-request screen through the library and renders it, on the engine of the run.
#include "PostgresServerEnvironment.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode = -1;
    QString output;  // stdout and stderr
};

class HostApp : public ::testing::Test {
protected:
    static bool onPostgres() { return qEnvironmentVariable("KELMO_TEST_ENGINE").toUpper() == "POSTGRESQL"; }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (!onPostgres()) return;
        PostgresServer& server = PostgresServer::instance();
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        database = server.createDatabase();
        ASSERT_FALSE(database.isEmpty());
    }
    void TearDown() override {
        if (!database.isEmpty()) PostgresServer::instance().dropDatabase(database);
    }

    // Runs the host with the database options of the engine, as `login` (the demo's creator when
    // empty), with the role password given.
    HostRun host(const QStringList& arguments, const QString& login, const QString& rolePassword) const {
        QStringList args = arguments;
        if (onPostgres()) {
            QString conninfo = PostgresServer::instance().conninfo(database);
            if (!login.isEmpty()) conninfo += QStringLiteral(" user=") + login.toLower();
            args << QStringLiteral("--pg") << conninfo;
        } else {
            args << QStringLiteral("--db") << dir.filePath(QStringLiteral("demo.db"));
            if (!login.isEmpty()) args << QStringLiteral("--user") << login;
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KELMO_ROLE_PASSWORD"), rolePassword);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(KELMO_HOST_APP), args);
        HostRun run;
        // A window left waiting for an answer would keep the program open: give up after a long while.
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            run.output = QStringLiteral("the host did not finish: ") + QString::fromUtf8(process.readAll());
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromUtf8(process.readAll());
        return run;
    }

    QTemporaryDir dir;
    QString database;  // PostgreSQL: the run's database
};

TEST_F(HostApp, CreatesTheDemoAndShowsTheScreenToAUserWhoTakesTheRole) {
    const QString secret = QStringLiteral("papel-da-demo-42");
    const QString shot = dir.filePath(QStringLiteral("screen.png"));
    HostRun created = host({QStringLiteral("--create-demo"), QStringLiteral("--screenshot"), shot},
                           onPostgres() ? QString() : QStringLiteral("ANA"), secret);
    ASSERT_EQ(created.exitCode, 0) << created.output.toStdString();
    EXPECT_TRUE(created.output.contains(QStringLiteral("Creating the demo"))) << created.output.toStdString();

    QFile::remove(shot);
    const HostRun ana = host({QStringLiteral("--screenshot"), shot}, QStringLiteral("ANA"), secret);
    ASSERT_EQ(ana.exitCode, 0) << ana.output.toStdString();
    EXPECT_TRUE(ana.output.contains(QStringLiteral("Screenshot of \"Solicitação de Compra Usuário\"")))
        << ana.output.toStdString();
    const QImage image(shot);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);
    EXPECT_FALSE(ana.output.contains(secret));

    if (onPostgres()) {
        // Without the role's password ANA's login reads nothing: the host says so and stops.
        const HostRun wrong = host({QStringLiteral("--screenshot"), shot}, QStringLiteral("ANA"),
                                   QStringLiteral("senha-errada-77"));
        EXPECT_NE(wrong.exitCode, 0);
        EXPECT_TRUE(wrong.output.contains(QStringLiteral("ORA-01979"))) << wrong.output.toStdString();
        EXPECT_FALSE(wrong.output.contains(QStringLiteral("senha-errada-77")));
    }
}

}  // namespace
