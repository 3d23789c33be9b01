/*
 * Exercises the session helper functions against a test database, and two of them without one. The
 * fixture loads two companies, only one with a logo, and logs in a user; the helpers take no
 * connection argument, so their answers depend on that login and on the company set through the
 * database package. The database tests cover lookups, sequences, server time, parameter hand-over
 * and change detection, including empty and failing cases. The last two tests need no fixture, as
 * they work on plain widgets and values.
 */
#include "session/U_Funcoes.h"

#include "platform/ui/DataControls.h"
#include "platform/ui/ToolBar.h"
#include "support/HostDatabase.h"

#include <QBuffer>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace session;

namespace {

class SessionRoutines : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        QImage logo(4, 3, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // The buffer writes straight into the member `logoBytes`, which is bound as a parameter
        // below once the company rows exist.
        QBuffer bmp(&logoBytes);
        bmp.open(QIODevice::WriteOnly);
        logo.save(&bmp, "BMP");
        exec(
            R"(INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Kelmo Indústria Ltda'),
                                                                              (2, 'Filial Sul');
                INSERT INTO KELMO.USUARIO (USUARIO, NOME, CODIGO_EMPRESA) VALUES ('ANA', 'Ana Souza', 1))");
        run("UPDATE KELMO_FIS.EMPRESA SET LOGOTIPO = :logo WHERE CODIGO_EMPRESA = 1", {{"logo", logoBytes}});
        login("ANA");
    }
    // EmpresaAtual and RetornaLogotipoEmpresa take no company and follow the one set here, so a
    // test must call this before them.
    void setCompany(int company) {
        run("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;", {{"empresa", double(company)}});
    }
    QByteArray logoBytes;
};

TEST_F(SessionRoutines, CompanyNameLogoAndCurrentCompany) {
    // The name is stored in mixed case and comes back in capitals, the accented letter included.
    // An unknown company gives an empty text, not an error.
    EXPECT_EQ(RetornaNomeEmpresa(1), "KELMO INDÚSTRIA LTDA");
    EXPECT_EQ(RetornaNomeEmpresa(99), "");
    setCompany(1);
    EXPECT_EQ(EmpresaAtual().toLongLong(), 1);
    const QImage logo = RetornaLogotipoEmpresa();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(4, 3));
    setCompany(2);
    EXPECT_TRUE(RetornaLogotipoEmpresa().isNull());  // the company has no logo
    EXPECT_EQ(RetornaUsuarioBanco(), "ANA");

    // Zero or less answers without asking the database, even without a connection.
    database.close();
    EXPECT_EQ(RetornaNomeEmpresa(0), "<Todas>");
    EXPECT_EQ(RetornaNomeEmpresa(-3), "<Todas>");
    EXPECT_TRUE(RetornaLogotipoEmpresa().isNull());  // failures give no logo
}

TEST_F(SessionRoutines, LookupsAnswerNullWhenNothingIsFound) {
    EXPECT_EQ(BuscaCampo("KELMO_FIS.EMPRESA", "Razao_social", "Codigo_Empresa", "", 2).toString(),
              "Filial Sul");
    // Company 1 exists, but the extra condition excludes it, so the condition narrows the key
    // search rather than replacing it.
    EXPECT_EQ(BuscaCampo("KELMO_FIS.EMPRESA", "Razao_social", "Codigo_Empresa", "CODIGO_EMPRESA > 1", 1),
              QVariant());
    EXPECT_EQ(BuscaCampo("KELMO_FIS.EMPRESA", "Razao_social", "Codigo_Empresa", "", QVariant()), QVariant());
    EXPECT_EQ(BuscaConfig("Utiliza_Baixa_Solicit_Compra").toInt(), 0);
    // A missing column is an error, while a missing row, as after the DELETE below, gives a null
    // value.
    EXPECT_THROW(BuscaConfig("NAO_EXISTE"), db::DatabaseError);
    exec("DELETE FROM KELMO.CONFIG_KELMO");
    EXPECT_EQ(BuscaConfig("plano_contas_unificado"), QVariant());
}

TEST_F(SessionRoutines, SequencesUseTheTrimmedNameAlsoInTheirMessage) {
    const double first = ProximaSequencia("  KELMO_MAT.SQ_SOLICITACAO_COMPRA ");
    // Exactly one more than `first` shows that both spellings reach the same sequence and that
    // each call takes one number.
    EXPECT_EQ(ProximaSequencia("KELMO_MAT.SQ_SOLICITACAO_COMPRA"), first + 1);
    try {
        ProximaSequencia("  KELMO_MAT.SQ_NAO_EXISTE  ");
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Sequence KELMO_MAT.SQ_NAO_EXISTE não existe!");
    }
}

TEST_F(SessionRoutines, ServerTimeComesInWholeSeconds) {
    const QDateTime server = DataHoraServidor();
    EXPECT_EQ(server.time().msec(), 0);
    // The difference is in days, so 2.0 / 86400 allows two seconds either way. Cutting the
    // milliseconds can by itself use up almost one of them.
    EXPECT_LE(std::abs(db::dateTimeToDays(server) - db::dateTimeToDays(db::currentDateTime())), 2.0 / 86400);
}

TEST_F(SessionRoutines, HandedOverParametersAreReadInOrderAndDeletedWithoutCommit) {
    // Rows are inserted with N_VALUE 3, 1, 2 and must be read as 1, 2, 3. Every "*BDE*" is removed
    // from a name, so "*BDE*USER *BDE*NAME" becomes "USER NAME". The marker must stand at the
    // start and in capitals, so the last two rows are neither read nor deleted: 5 - 3 = 2 remain.
    exec(R"(INSERT INTO KELMO.KELMO_SESSION (NAME, C_VALUE, N_VALUE) VALUES
              ('*BDE*LANGUAGE', '2', 3), ('*BDE*SERVER NAME', 'ORCL', 1), ('*BDE*USER *BDE*NAME', 'ANA', 2),
              ('OUTRO*BDE*', 'x', 0), ('*bde*MINUSCULO', 'y', 4))");
    hostExec("BEGIN");  // the host's open transaction
    EXPECT_EQ(ParametrosBDE(), "SERVER NAME=ORCL\r\nUSER NAME=ANA\r\nLANGUAGE=2");
    EXPECT_EQ(value("select count(*) from kelmo.kelmo_session").toInt(), 2);
    hostExec("ROLLBACK");  // the deletion stayed part of the host's transaction
    EXPECT_EQ(value("select count(*) from kelmo.kelmo_session").toInt(), 5);
}

TEST_F(SessionRoutines, ChangesOfTheCurrentRecordAreRealOnlyWhenValuesDiffer) {
    db::Query q;
    q.sql().setText("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO FROM KELMO_FIS.EMPRESA ORDER BY 1");
    db::UpdateSql memory;
    // The update statements hold nothing but a comment, so they could not write the edits to the
    // table.
    memory.modifySql.setText("/* */");
    memory.insertSql.setText("/* */");
    q.setCachedUpdates(true);
    q.setUpdateObject(&memory);
    // No dataset, a closed one and an open one that is not being edited all count as unchanged.
    EXPECT_FALSE(HouveAlteracao(nullptr));
    EXPECT_FALSE(HouveAlteracao(&q));
    q.open();
    EXPECT_FALSE(HouveAlteracao(&q));
    q.edit();
    q.fieldByName("RAZAO_SOCIAL").setAsString("Outra");
    EXPECT_TRUE(HouveAlteracao(&q));
    // ORDER BY 1 puts company 1 first, so this text equals the stored value and the comparison
    // finds no difference.
    q.fieldByName("RAZAO_SOCIAL").setAsString("Kelmo Indústria Ltda");
    EXPECT_FALSE(HouveAlteracao(&q));  // changed and changed back
    q.fieldByName("LOGOTIPO").setAsBytes(q.fieldByName("LOGOTIPO").asBytes());
    EXPECT_TRUE(HouveAlteracao(&q));  // a picture counts once assigned
    q.cancel();
    // On a new record any value counts as a change, even one set by the program, while the bare
    // insert does not.
    q.insert();
    EXPECT_FALSE(HouveAlteracao(&q));
    q.fieldByName("CODIGO_EMPRESA").setAsFloat(1);  // a defaulted value
    EXPECT_TRUE(HouveAlteracao(&q));
}

TEST(HabilitaCampos, DisablingKeepsEditBoxesEnabledButReadOnly) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* group = new QGroupBox(&window);
    // The controls inside the group show that the routine goes down through nested containers, not
    // just the window's direct children.
    auto* dataEdit = new ui::DBEdit("DBEdit1", group);
    auto* date = new ui::DBDateEdit("AdrockDBDateTimeEdit1", group);
    auto* button = new ui::ToolButton("SpeedButton6", "", group);
    auto* push = new QPushButton("OK", group);
    auto* radio = new QRadioButton("Estoque", group);  // not a kind the routine knows
    auto* label = new QLabel("Material", group);
    HabilitaCampos(&window, false);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(dataEdit->isEnabled());
    EXPECT_TRUE(dataEdit->isReadOnly());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(push->isEnabled());
    EXPECT_TRUE(radio->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    // The group must stay enabled, because Qt disables all children of a disabled widget and
    // `dataEdit` would then fail its check above.
    EXPECT_TRUE(group->isEnabled());
    HabilitaCampos(&window, true);
    EXPECT_FALSE(dataEdit->isReadOnly());
    EXPECT_TRUE(date->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}

TEST(IIf, ChoosesByTheConditionReadAsBoolean) {
    EXPECT_EQ(IIf(true, 1, 2).toInt(), 1);
    // The condition goes through the usual variant conversion: 0 and an empty variant both count
    // as false and select the last argument.
    EXPECT_EQ(IIf(0, 1, 2).toInt(), 2);
    EXPECT_EQ(IIf(QVariant(), "a", "b").toString(), "b");
}

}  // namespace
