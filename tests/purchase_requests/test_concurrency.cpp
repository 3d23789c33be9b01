// Several sessions of the host database at once, through the statements the request screens send.
#include "platform/db/ModuleStatements.h"
#include "platform/db/Values.h"
#include "support/HostDatabase.h"

#include <QSet>

#include <cstring>
#include <thread>

namespace {

// The statement of the modules that starts with `start`.
QString moduleStatement(const char* start) {
    for (const char* sql : kModuleStatements)
        if (std::strncmp(sql, start, std::strlen(start)) == 0) return QString::fromUtf8(sql);
    ADD_FAILURE() << "no module statement starts with " << start;
    return QString();
}

// ANA and BRUNO (companies 1 and 2, and 3), one material; each test opens the sessions it needs.
class Sessions : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        exec(R"(INSERT INTO KELMO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('BRUNO', 1);
                INSERT INTO KELMO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Consumo');
                INSERT INTO KELMO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Escritório');
                INSERT INTO KELMO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade');
                INSERT INTO KELMO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO,
                                                CODIGO_UNIDADE_MEDIDA) VALUES (100, 'Papel A4', 1, 1, 'UN'))");
    }

    // Writes a request of company 1 with the request editor's statement.
    static void insertRequest(const QString& alias, qint64 numero, double quantidade) {
        db::Query insert(alias);
        insert.sql().setText(moduleStatement("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA"));
        for (const auto& [name, v] : SqlParams{{"ANO_SOLICITACAO", 2026},
                                               {"NUMERO_SOLICITACAO", numero},
                                               {"CODIGO_MATERIAL", 100},
                                               {"DATA", db::currentDateTime()},
                                               {"QUANTIDADE", quantidade},
                                               {"APROVADO", "P"},
                                               {"TIPO", 1},
                                               {"CODIGO_EMPRESA", 1}})
            insert.paramByName(name).setValue(v);
        insert.execSQL();
    }

    // Draws the next request number and writes a request with it, as the request editor saves one,
    // inside the session's own transaction; commits or rolls back. The number drawn.
    static qint64 saveRequest(const QString& alias, bool commit = true) {
        db::Database& session = *db::Database::find(alias);
        session.startTransaction();
        try {
            db::Query number(alias);
            number.sql().setText(
                moduleStatement("SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL"));
            number.open();
            const qint64 drawn = number.fieldByName("NUMERO").asInteger();
            number.close();
            insertRequest(alias, drawn, 2);
            if (commit)
                session.commit();
            else
                session.rollback();
            return drawn;
        } catch (...) {
            session.rollback();
            throw;
        }
    }

    // Requests of company 1 as the browser lists them for the session's user.
    qint64 listedOn(const QString& alias) const {
        return valueOn(
                   alias,
                   "SELECT COUNT(*) FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S WHERE S.CODIGO_EMPRESA = 1")
            .toLongLong();
    }
};

TEST_F(Sessions, TwoSessionsSavingAtOnceDrawDifferentNumbersAndKeepEveryRequest) {
    const QString sessions[] = {openOther("ANA"), openOther("BRUNO")};
    constexpr int kEach = 25;
    QList<qint64> drawn[2];
    QString failures[2];
    std::thread workers[2];
    for (int s = 0; s < 2; ++s)
        workers[s] = std::thread([&, s] {
            try {
                for (int i = 0; i < kEach; ++i) drawn[s] << saveRequest(sessions[s]);
            } catch (const std::exception& e) {
                failures[s] = QString::fromUtf8(e.what());
            }
        });
    for (std::thread& w : workers) w.join();
    ASSERT_TRUE(failures[0].isEmpty() && failures[1].isEmpty())
        << failures[0].toStdString() << failures[1].toStdString();

    QSet<qint64> numbers;
    for (const QList<qint64>& list : drawn)
        for (qint64 n : list) numbers.insert(n);
    EXPECT_EQ(numbers.size(), 2 * kEach);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT NUMERO_SOLICITACAO) FROM KELMO_MAT.SOLICITACAO_COMPRA").toInt(),
              2 * kEach);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE CODIGO_USUARIO = 'ANA'").toInt(),
              kEach);
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE CODIGO_USUARIO = 'BRUNO'").toInt(),
        kEach);
}

TEST_F(Sessions, UncommittedRequestsStayInvisibleToOtherSessionsAndARolledBackNumberIsNotReused) {
    const QString ana = openOther("ANA"), bruno = openOther("BRUNO");
    db::Database& anaSession = *db::Database::find(ana);

    const qint64 rolledBack = saveRequest(ana, false);
    EXPECT_EQ(listedOn(ana), 0);

    // ANA's save is under way: her request is hers alone until she commits.
    anaSession.startTransaction();
    insertRequest(ana, 900, 1);
    EXPECT_EQ(listedOn(ana), 1);
    EXPECT_EQ(listedOn(bruno), 0);
    anaSession.commit();
    EXPECT_EQ(listedOn(bruno), 1);

    // Numbers drawn by a save that was undone are never drawn again, by any session.
    EXPECT_GT(saveRequest(bruno), rolledBack);
    EXPECT_EQ(listedOn(ana), 2);
}

TEST_F(Sessions, HandedOverRowsBelongToTheirSessionOnly) {
    const QString first = openOther("ANA"), second = openOther("ANA");
    for (const QString& alias : {first, second}) {
        db::Query q(alias);
        q.sql().setText(
            "INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', :v, 1)");
        q.paramByName("v").setAsString(alias);
        q.execSQL();
    }
    for (const QString& alias : {first, second}) {
        EXPECT_EQ(valueOn(alias, "SELECT COUNT(*) FROM KELMO.KELMO_SESSION").toInt(), 1);
        EXPECT_EQ(valueOn(alias, "SELECT C_VALUE FROM KELMO.KELMO_SESSION").toString(), alias);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO.KELMO_SESSION").toInt(), 0);
}

}  // namespace
