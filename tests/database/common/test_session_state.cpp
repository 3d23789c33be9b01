// The company and the screen a session names: state of the database session, which a rollback of
// the transaction that named them leaves alone.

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

}  // namespace
