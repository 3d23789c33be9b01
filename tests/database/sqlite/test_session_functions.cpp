// Session functions of the host database: user, company, screen permissions, company rights,
// the session table, the NLS formats and error texts.

#include "HostDatabaseFixture.h"

#include <QDateTime>

namespace {

// Exercises what a connection remembers about its session: the user, the current company, the
// screen being opened and a private table of names and values. The fixture fills in companies and
// users but logs nobody on, so each test picks its own user. Oracle statements go through the
// access layer on the main handle, while extra handles on the same file play other workstations
// and show that nothing spills over. The final tests cover the NLS formats and the translation of
// raw errors into readable texts. In this query NVL turns a missing permission row into 0, which
// means not restricted.
const QString kFlags = QStringLiteral(
    "SELECT NVL(kelmo.pkg_kelmo.get_NO_INSERT,0) NO_INSERT, NVL(kelmo.pkg_kelmo.get_NO_UPDATE,0) NO_UPDATE, "
    "NVL(kelmo.pkg_kelmo.get_NO_DELETE,0) NO_DELETE from DUAL");
const QString kEmpresaAtual = QStringLiteral("select KELMO.PKG_KELMO.Get_Empresa EMPRESA from dual");
const QString kSetEmpresa = QStringLiteral("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;");

class SessionFunctionsTest : public HostDatabaseTest {
protected:
    // No login here, unlike in the sequence and role fixtures, because several tests need a
    // session that has no user yet.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
    }

    // Gives the message of a refused login, or an empty string when the login succeeds.
    QString loginError(const char* user) const {
        try {
            login(user);
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(SessionFunctionsTest, LoginNamesTheUserAndMakesHisDefaultCompanyCurrent) {
    EXPECT_TRUE(errorOf(QStringLiteral("SELECT USER FROM DUAL")).startsWith(QStringLiteral("ORA-01012")));

    // Typed in lower case, while USER must return the name as it is stored, in capitals.
    login("ana");
    EXPECT_EQ(value(QStringLiteral("SELECT USER \"USER\" FROM DUAL")).toString(), QStringLiteral("ANA"));
    // ANA has been granted companies 1 and 2; the 2 comes from CODIGO_EMPRESA in her user row, not
    // from the order of the grants.
    EXPECT_EQ(value(kEmpresaAtual).toInt(), 2);
    run(kSetEmpresa, {{QStringLiteral("empresa"), 1.0}});
    EXPECT_EQ(value(kEmpresaAtual).toInt(), 1);

    // Another session keeps its own user and company.
    sqlite3* other = openOther("BRUNO");
    EXPECT_EQ(scalarOn(other, "SELECT ORA_USER()").toString(), QStringLiteral("BRUNO"));
    EXPECT_EQ(scalarOn(other, R"(SELECT "KELMO.PKG_KELMO.GET_EMPRESA"())").toInt(), 3);
    EXPECT_EQ(value(kEmpresaAtual).toInt(), 1);

    // NULL clears the current company, and reading it back gives NULL rather than the user's
    // default.
    run(kSetEmpresa, {{QStringLiteral("empresa"), QVariant()}});
    EXPECT_TRUE(value(kEmpresaAtual).isNull());
}

TEST_F(SessionFunctionsTest, RegisteringAgainOnTheSameConnectionKeepsTheSession) {
    login("ANA");
    run(kSetEmpresa, {{QStringLiteral("empresa"), 1.0}});
    // Adds a row to the session table as a third piece of state, beside the user and the changed
    // company.
    run(QStringLiteral("INSERT INTO kelmo.kelmo_session (NAME, C_VALUE) VALUES ('*BDE*LANGUAGE', '3')"));
    // Registering a second time must not set up a fresh session: the three values below would then
    // be lost. Company 1 tells the two apart, since a new login would have put 2 back.
    ASSERT_EQ(kelmoRegisterDatabase(host), SQLITE_OK);
    EXPECT_EQ(value(QStringLiteral("SELECT USER \"USER\" FROM DUAL")).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(value(kEmpresaAtual).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT C_VALUE FROM kelmo.kelmo_session")).toString(),
              QStringLiteral("3"));
}

TEST_F(SessionFunctionsTest, LoginRefusesUnknownAndLockedUsers) {
    EXPECT_TRUE(loginError("NINGUEM").startsWith(QStringLiteral("ORA-01017")));
    // An empty name is answered with the same code as an unknown one.
    EXPECT_TRUE(loginError("").startsWith(QStringLiteral("ORA-01017")));
    // The name is matched without regard to case before the lock is looked at; otherwise the
    // lower-case spelling would give ORA-01017.
    EXPECT_TRUE(loginError("zeca").startsWith(QStringLiteral("ORA-28000")));
    // After three refused attempts the session still has no user.
    EXPECT_TRUE(errorOf(QStringLiteral("SELECT USER FROM DUAL")).startsWith(QStringLiteral("ORA-01012")));
}

TEST_F(SessionFunctionsTest, PermissionFlagsFollowTheUserAndTheScreenBeingOpened) {
    // ANA has opposite flags on two screens, and BRUNO differs from her on the same screen, so a
    // lookup that ignored either the user or the screen would return wrong flags.
    exec(R"(INSERT INTO "KELMO.PERMISSAO_TELA" (USUARIO, TELA, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES
                ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1, 0, 1),
                ('ANA', 'F_ORDEM_COMPRA', 0, 1, 0),
                ('BRUNO', 'F_SOLICITACAO_COMPRA_USUARIO', 0, 0, 1))");
    struct Case {
        const char* user;
        const char* screen;  // nullptr: no screen named
        int noInsert, noUpdate, noDelete;
    };
    // The cases run one after another on a single connection. A screen without a row gives 0 for
    // all three flags, and so does a login after which no screen is named.
    const Case cases[] = {
        {"ANA", "F_SOLICITACAO_COMPRA_USUARIO", 1, 0, 1},
        {"ANA", "f_solicitacao_compra_usuario", 1, 0, 1},
        {"ANA", "F_ORDEM_COMPRA", 0, 1, 0},
        {"ANA", "F_SEM_PERMISSAO_CADASTRADA", 0, 0, 0},
        {"ANA", nullptr, 0, 0, 0},
        {"BRUNO", "F_SOLICITACAO_COMPRA_USUARIO", 0, 0, 1},
    };
    for (const Case& c : cases) {
        // fromLatin1 accepts a null pointer and returns a null string, so the case without a
        // screen can be traced as well.
        SCOPED_TRACE(QStringLiteral("%1 / %2")
                         .arg(QString::fromLatin1(c.user), QString::fromLatin1(c.screen))
                         .toStdString());
        login(c.user);
        // The screen is set after the login and before the flags are read, because the flags
        // belong to that pair of user and screen.
        if (c.screen)
            run(QStringLiteral("BEGIN KELMO.PKG_KELMO.SET_TELA(:tela); END;"),
                {{QStringLiteral("tela"), QString::fromLatin1(c.screen)}});
        db::Query q;
        q.sql().setText(kFlags);
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("NO_INSERT")).asInteger(), c.noInsert);
        EXPECT_EQ(q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger(), c.noUpdate);
        EXPECT_EQ(q.fieldByName(QStringLiteral("NO_DELETE")).asInteger(), c.noDelete);
    }
}

TEST_F(SessionFunctionsTest, CompanyPermissionFollowsTheCompaniesGrantedToTheUser) {
    // The permission function is called inside the WHERE clause, once for each company row, so it
    // must work with column values as well as with parameters.
    const QString list = QStringLiteral(
        "select codigo_empresa from kelmo_fis.empresa where kelmo.permissao_empresa(empresa.codigo_empresa) "
        "= 1 "
        "order by codigo_empresa");
    // Walks the whole result and collects the codes in query order; the ORDER BY makes the
    // comparison with a fixed list possible.
    auto codes = [&]() {
        db::Query q;
        q.sql().setText(list);
        q.open();
        QList<int> out;
        for (; !q.eof(); q.next()) out << int(q.field(0).asInteger());
        return out;
    };
    login("ANA");
    EXPECT_EQ(codes(), (QList<int>{1, 2}));
    const QString one = QStringLiteral("SELECT KELMO.PERMISSAO_EMPRESA(:empresa) P FROM DUAL");
    EXPECT_EQ(value(one, {{QStringLiteral("empresa"), 2.0}}).toInt(), 1);
    EXPECT_EQ(value(one, {{QStringLiteral("empresa"), 3.0}}).toInt(), 0);
    // Company 99 does not exist, and the answer is a plain 0 rather than an error.
    EXPECT_EQ(value(one, {{QStringLiteral("empresa"), 99.0}}).toInt(), 0);
    EXPECT_EQ(value(one, {{QStringLiteral("empresa"), QVariant()}}).toInt(), 0);
    // The second login on the same connection replaces the first, so ANA's companies must no
    // longer be listed.
    login("BRUNO");
    EXPECT_EQ(codes(), (QList<int>{3}));
}

TEST_F(SessionFunctionsTest, SessionTableIsPrivateToEachConnection) {
    login("ANA");
    sqlite3* other = openOther("BRUNO");
    run(QStringLiteral(
        "INSERT INTO kelmo.kelmo_session (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '2', 1)"));
    // Same name, different value: if the two sessions shared the table, one of the reads below
    // would show the other's row.
    execOn(other,
           R"(INSERT INTO "KELMO.KELMO_SESSION" (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '3', 1))");

    const QString read =
        QStringLiteral("select C_VALUE from kelmo.kelmo_session where name like '*BDE*%' order by n_value");
    EXPECT_EQ(value(read).toString(), QStringLiteral("2"));
    // group_concat would return both values, such as 2,3, if a foreign row were visible, where a
    // plain read could miss it.
    EXPECT_EQ(scalarOn(other, R"(SELECT group_concat(C_VALUE) FROM "KELMO.KELMO_SESSION")").toString(),
              QStringLiteral("3"));

    // Oracle allows DELETE without FROM, which SQLite does not, so the access layer has to
    // translate this form too.
    run(QStringLiteral("delete kelmo.kelmo_session where name like '*BDE*%'"));
    EXPECT_TRUE(value(read).isNull());
    EXPECT_EQ(scalarOn(other, R"(SELECT count(*) FROM "KELMO.KELMO_SESSION")").toInt(), 1);
    // Nothing of it is in the database file: a new session starts empty.
    EXPECT_EQ(scalarOn(openOther(), R"(SELECT count(*) FROM "KELMO.KELMO_SESSION")").toInt(), 0);
    // sqlite_master lists the objects of the main database file, so a count of 0 shows that the
    // table itself is not stored there either.
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'KELMO.KELMO_SESSION'").toInt(), 0);
}

TEST_F(SessionFunctionsTest, NlsParametersGiveTheHostsDateAndNumberFormats) {
    login("ANA");
    run(QStringLiteral("BEGIN KELMO.SET_NLS_PARAMETERS; END;"));
    // The value carries a time, but the session's default format prints only day, month and year.
    EXPECT_EQ(
        value(QStringLiteral(
                  "SELECT TO_CHAR(TO_DATE('2024-01-31 10:20:30', 'YYYY-MM-DD HH24:MI:SS')) D FROM DUAL"))
            .toString(),
        QStringLiteral("31/01/2024"));
    // The decimal separator is a comma after the call, so 1.5 is written as 1,5.
    EXPECT_EQ(value(QStringLiteral("SELECT TO_CHAR(1.5) N FROM DUAL")).toString(), QStringLiteral("1,5"));
}

TEST_F(SessionFunctionsTest, ErrorTextsComeFromTheMessageTable) {
    login("ANA");
    // Raw messages of real failures of this database.
    const QString duplicate = errorOf(
        QStringLiteral("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'X')"));
    // Leaves out RAZAO_SOCIAL, which is mandatory. The next two break a reference, as company 99
    // does not exist, and a CHECK rule, as a company may not be its own branch.
    const QString missing =
        errorOf(QStringLiteral("INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (7)"));
    const QString orphan = errorOf(QStringLiteral(
        "INSERT INTO KELMO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 99)"));
    const QString rule = errorOf(
        QStringLiteral("INSERT INTO KELMO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 1)"));
    // errorOf returns an empty string when nothing was raised. Stopping here shows that a
    // statement unexpectedly succeeded, instead of a confusing mismatch in the translation.
    ASSERT_FALSE(duplicate.isEmpty());
    ASSERT_FALSE(missing.isEmpty());
    ASSERT_FALSE(orphan.isEmpty());
    ASSERT_FALSE(rule.isEmpty());

    // Raw text on the left, expected text on the right. Constraint failures are reworded with the
    // column or rule name taken from the message, while the unique key of year and number has a
    // sentence of its own. For ORA-20001 only the code is stripped and the rest is kept. The last
    // entries show that matching depends on case and that a code of four digits is not recognised.
    const std::pair<QString, QString> cases[] = {
        {duplicate, QStringLiteral("Registro já cadastrado: já existe um registro com o mesmo valor em "
                                   "KELMO_FIS.EMPRESA.CODIGO_EMPRESA.")},
        {missing, QStringLiteral("O campo RAZAO_SOCIAL é de preenchimento obrigatório.")},
        {orphan, QStringLiteral(
                     "Operação não permitida: o registro faz referência a um cadastro inexistente ou possui "
                     "registros dependentes.")},
        {rule, QStringLiteral("Valor inválido: o registro não atende à regra CK_FILIAL_DISTINTA.")},
        {QStringLiteral("UNIQUE constraint failed: KELMO_MAT.SOLICITACAO_COMPRA.ANO_SOLICITACAO, "
                        "KELMO_MAT.SOLICITACAO_COMPRA.NUMERO_SOLICITACAO"),
         QStringLiteral("Já existe uma solicitação de compra com este ano e número.")},
        {QStringLiteral("ORA-01979: missing or invalid password for role 'KELMO_USER'"),
         QStringLiteral(
             "Senha inválida para o papel de acesso do sistema. Contate o administrador do banco de dados.")},
        {QStringLiteral("ORA-20001: Conta contábil bloqueada para lançamentos"),
         QStringLiteral("Conta contábil bloqueada para lançamentos")},
        // Unknown texts, and near misses of the patterns, come back unchanged.
        {QStringLiteral("Sequence KELMO_MAT.SQ_X não existe!"),
         QStringLiteral("Sequence KELMO_MAT.SQ_X não existe!")},
        {QStringLiteral("ora-01979: lower case"), QStringLiteral("ora-01979: lower case")},
        {QStringLiteral("ORA-2000: too short a code"), QStringLiteral("ORA-2000: too short a code")},
    };
    const QString translate = QStringLiteral("select kelmo.pkg_erro.mensagem_erro(:1) mensagem from dual");
    for (const auto& [raw, readable] : cases)
        EXPECT_EQ(value(translate, {{QStringLiteral("1"), raw}}).toString(), readable) << raw.toStdString();
    // NULL stays NULL and is not turned into some general message.
    EXPECT_TRUE(value(translate, {{QStringLiteral("1"), QVariant()}}).isNull());
}

}  // namespace
