// The company and the screen a session names: state of the database session, which a rollback of
// the transaction that named them leaves alone.

#include "session/SessionState.h"
#include "support/HostDatabase.h"

namespace {

class SessionStateTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        exec(R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES
                    ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1, 0, 1), ('ANA', 'F_OUTRA', 0, 1, 0))");
        login("ANA");
    }
    void name(double empresa, const QString& tela) const {
        run(QStringLiteral("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:e); KELMO.PKG_KELMO.SET_TELA(:t); END;"),
            {{QStringLiteral("e"), empresa}, {QStringLiteral("t"), tela}});
    }
    // Company, then the flags for inserting, changing and deleting.
    QStringList state() const {
        db::Query q;
        q.sql().setText(QStringLiteral(
            "SELECT KELMO.PKG_KELMO.GET_EMPRESA EMPRESA, NVL(kelmo.pkg_kelmo.get_NO_INSERT,0) NO_INSERT, "
            "NVL(kelmo.pkg_kelmo.get_NO_UPDATE,0) NO_UPDATE, NVL(kelmo.pkg_kelmo.get_NO_DELETE,0) NO_DELETE "
            "from DUAL"));
        q.open();
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i) values << q.field(i).asString();
        return values;
    }
};

TEST_F(SessionStateTest, CompanyAndScreenNamedInATransactionOutliveItsRollback) {
    const QStringList named = {"1", "1", "0", "1"};
    struct Case {
        const char* how;
        bool hostsTransaction;  // begun by the host on its connection, or by the layer
    };
    for (const Case& c : {Case{"layer", false}, Case{"host", true}}) {
        SCOPED_TRACE(c.how);
        name(2, QStringLiteral("F_OUTRA"));
        if (c.hostsTransaction)
            hostExec("BEGIN");
        else
            database.startTransaction();
        name(1, QStringLiteral("F_SOLICITACAO_COMPRA_USUARIO"));
        EXPECT_EQ(state(), named);
        run(QStringLiteral("INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Desfeita')"));
        if (c.hostsTransaction)
            hostExec("ROLLBACK");
        else
            database.rollback();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KELMO_MAT.FAMILIA")).toInt(), 0);
        EXPECT_EQ(state(), named);
    }
    // Named again outside a transaction, the new names hold.
    name(2, QStringLiteral("F_OUTRA"));
    EXPECT_EQ(state(), QStringList({"2", "0", "1", "0"}));
}

TEST_F(SessionStateTest, EachSessionKeepsItsOwnCompanyAndScreen) {
    const QString other = openOther("ANA");
    name(1, QStringLiteral("F_SOLICITACAO_COMPRA_USUARIO"));
    const QString screen = QStringLiteral("SELECT NVL(kelmo.pkg_kelmo.get_NO_INSERT,0) FROM DUAL");
    EXPECT_EQ(valueOn(other, QStringLiteral("SELECT KELMO.PKG_KELMO.GET_EMPRESA FROM DUAL")).toInt(), 2);
    EXPECT_EQ(valueOn(other, screen).toInt(), 0);
    EXPECT_EQ(state(), QStringList({"1", "1", "0", "1"}));
}

// A server that asks every connection for a password (scram-sha-256), as servers in production do,
// leaves the session no connection of its own: the company and the screen are written within the
// transaction, and a rollback takes them back. The library then names them again after every
// rollback it performs.
class SessionStateOnAPasswordServer : public SessionStateTest {
protected:
    PostgresServer& server() const override {
        if (!own_) own_ = PostgresServer::startOwn(QStringLiteral("senha-do-servidor"));
        return *own_;
    }
    static void TearDownTestSuite() { own_.reset(); }
    static std::unique_ptr<PostgresServer> own_;
};
std::unique_ptr<PostgresServer> SessionStateOnAPasswordServer::own_;

TEST_F(SessionStateOnAPasswordServer, CompanyAndScreenOutliveTheRollbacksOfTheLibrary) {
    if (!onPostgres()) GTEST_SKIP() << "an embedded database keeps the session's state in the connection";
    ASSERT_TRUE(server().error().isEmpty()) << server().error().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT KELMO.PKG_KELMO.ESTADO_AUTONOMO FROM DUAL")).toInt(), 0);
    const QStringList before = {"2", "0", "1", "0"};
    const QStringList named = {"1", "1", "0", "1"};
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept by the library" : "left to the server");
        if (kept) session::keepSessionStateAcrossRollbacks(database);
        name(2, QStringLiteral("F_OUTRA"));
        database.startTransaction();
        name(1, QStringLiteral("F_SOLICITACAO_COMPRA_USUARIO"));
        run(QStringLiteral("INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Desfeita')"));
        EXPECT_ANY_THROW(run(QStringLiteral("INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Repetida')")));
        database.rollback();  // a save that failed
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KELMO_MAT.FAMILIA")).toInt(), 0);
        EXPECT_EQ(state(), kept ? named : before);
    }
}

}  // namespace
