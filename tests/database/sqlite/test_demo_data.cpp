// The demo database: its rows satisfy every constraint, cover every status and rule the screens
// distinguish, come out the same every time, and work through the loadable extension.

#include "HostDatabaseFixture.h"

#include "database/sqlite/DemoData.h"

#include "platform/db/sqlite/SqliteDriver.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

// Builds one demo database file for the whole suite and examines it by three routes: raw SQLite
// counts on the handle, Oracle-style statements through the access layer, and a connection that
// the layer opens by itself. The suite setup creates the file once and keeps the summary that the
// generator returns. Before each test a fresh connection to that file is opened, logged on as
// KELMO and attached to the layer, and it is closed again afterwards. The tests therefore share
// one file, and sequence numbers drawn in one test stay used for the next. The reproducibility
// test builds two smaller files of its own and reads the shared one for comparison.
const QDate kToday(2025, 6, 15);
// Handed to the generator as the role's password and later put unquoted into a SET ROLE statement,
// so it has to stay a plain word of letters and digits.
const QString kPassword = QStringLiteral("DENY8SLKU7HXEEZYXG1319295236R");

// Creation and connection have different lifetimes here. The file and its summary are static and
// live as long as the suite, while the handle and the attached access layer belong to a single
// test. HostDatabaseTest, in contrast, makes a new folder and an empty schema for each test, so
// the demo rows would have to be generated again every time.
class DemoDataTest : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite. The folder must exist before
    // file() is called, because file() dereferences dir.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        kelmodb::DemoOptions options;
        // A fixed day instead of the system clock keeps the date window of the status test aligned
        // with the generated rows whenever the suite runs.
        options.today = kToday;
        options.rolePassword = kPassword;
        summary = new kelmodb::DemoSummary(kelmodb::createDemoDatabase(file(), options));
    }
    // Deleting the QTemporaryDir also removes the folder and the database in it. By then each test
    // has closed its own handle in TearDown.
    static void TearDownTestSuite() {
        delete summary;
        delete dir;
    }
    // Valid only between the suite's setup and teardown, as dir is null before that and dangling
    // afterwards.
    static QString file() { return dir->filePath(QStringLiteral("demo.db")); }

    // The file already exists, so it is opened with false, where HostDatabaseTest passes true to
    // start a new one. The login comes before the attach, so statements sent through the layer
    // find a session that already has a user.
    void SetUp() override {
        host = kelmodb::openHostDatabase(file(), false);
        kelmodb::login(host, QStringLiteral("KELMO"));
        database.attach(QStringLiteral("SQLITE"), host);
    }
    // The access layer lets go of the connection first; the raw handle is closed only when nothing
    // works through it any more.
    void TearDown() override {
        database.close();
        sqlite3_close(host);
    }

    // For queries whose answer is one integer. NULL or no row leaves scalarOn's QVariant invalid,
    // which becomes 0 here, so max() over an empty table also reads as 0.
    qint64 count(const char* sql) const { return scalarOn(host, sql).toLongLong(); }

    static QTemporaryDir* dir;
    static kelmodb::DemoSummary* summary;
    sqlite3* host = nullptr;
    db::Database database{db::kDataBase};
};

QTemporaryDir* DemoDataTest::dir = nullptr;
kelmodb::DemoSummary* DemoDataTest::summary = nullptr;

// A digest of every row of the system's own tables, in the order they were written.
QByteArray contentDigest(sqlite3* db) {
    // Everything goes into one running SHA-256: the table name, then for each cell its type and
    // its bytes. Two databases get equal digests only if tables, row order, types and values
    // agree.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3_stmt* tables = nullptr;
    // The pattern takes in the KELMO tables and leaves out those named SYS. That matters for
    // SYS.ROLES, whose salt changes each time a password is set and would make otherwise equal
    // databases differ. Sorting by name makes the digest independent of the order in which the
    // tables were created.
    sqlite3_prepare_v2(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'KELMO%' ORDER BY name", -1,
        &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        // With the name in the digest, the same rows stored in a different table give a different
        // result.
        hash.addData(name);
        sqlite3_stmt* rows = nullptr;
        // The table names contain a dot, as in KELMO_MAT.MATERIAL, so they need the double quotes
        // to be read as one identifier. The order by rowid fixes the sequence of rows, which SQL
        // otherwise leaves open.
        const QByteArray sql = "SELECT * FROM \"" + name + "\" ORDER BY rowid";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &rows, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                // The type is read before the value, because fetching the value as a blob may
                // convert it and the type is undefined after a conversion.
                const int type = sqlite3_column_type(rows, c);
                // Without the type, NULL and an empty text would both add zero bytes, and the
                // integer 1 would look like the text '1', since SQLite hands out numbers as text
                // when asked for a blob.
                hash.addData(QByteArray::number(type));
                // The pointer is fetched before the length, because the conversion to a blob
                // decides how many bytes there are. For NULL it is a null pointer with length 0.
                const void* p = sqlite3_column_blob(rows, c);
                hash.addData(QByteArrayView(static_cast<const char*>(p), sqlite3_column_bytes(rows, c)));
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return hash.result();
}

TEST_F(DemoDataTest, EveryRowSatisfiesTheConstraints) {
    // Lists one row for each broken reference, whether or not foreign keys were enforced while the
    // rows were written. integrity_check does not look at foreign keys, so both checks are needed.
    EXPECT_EQ(count("SELECT count(*) FROM pragma_foreign_key_check"), 0);
    EXPECT_EQ(scalarOn(host, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    // Compares the generator's own bookkeeping with the tables. A key that names no existing table
    // fails as well, in scalarOn, when the statement is prepared.
    for (auto it = summary->rows.constBegin(); it != summary->rows.constEnd(); ++it) {
        const QByteArray sql = "SELECT count(*) FROM \"" + it.key().toUtf8() + "\"";
        EXPECT_EQ(count(sql.constData()), it.value()) << it.key().toStdString();
    }
    // The suite's options set neither requests nor materials, so 3000 and 500 are the generator's
    // defaults.
    EXPECT_EQ(summary->rows.value(QStringLiteral("KELMO_MAT.SOLICITACAO_COMPRA")), 3000);
    EXPECT_EQ(summary->rows.value(QStringLiteral("KELMO_MAT.MATERIAL")), 500);
}

TEST_F(DemoDataTest, EveryStatusTheBrowserColoursIsPresentInTheLastYear) {
    // The upper bound adds 0.99999 of a day, about 23:59:59, so requests made during the last day
    // count too. %1 receives one status condition, and the parentheses keep it a single operand
    // beside the date range.
    const QString sql = QStringLiteral(
        "SELECT count(*) N FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S "
        "WHERE S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999 AND (%1)");
    // The conditions may overlap, since each is counted on its own: a request with APROVADO 'P',
    // process 10 and no DATA_BAIXA meets both the first and the second. A NULL process and process
    // 0 are separate states, and a comparison such as > 0 is not true for NULL.
    const char* statuses[] = {
        "S.APROVADO = 'P' AND S.DATA_BAIXA IS NULL",
        "S.APROVADO = 'P' AND S.NUMERO_PROCESSO > 0",
        "S.APROVADO = 'S' AND S.NUMERO_PROCESSO IS NULL AND S.DATA_BAIXA IS NULL",
        "S.APROVADO = 'S' AND S.NUMERO_PROCESSO = 0",
        "S.APROVADO = 'N'",
        "S.NUMERO_PROCESSO > 0 AND S.ORDEM_COMPRA = 0 AND S.APROVADO = 'S'",
        "S.ORDEM_COMPRA > 0 AND S.DATA_BAIXA IS NULL",
        "S.DATA_BAIXA IS NOT NULL AND S.ORDEM_COMPRA = 0",
        "S.DATA_BAIXA IS NOT NULL AND S.ORDEM_COMPRA > 0",
        "S.TIPO = 2 AND S.SEQUENCIAL_ORDEM_SERVICO IS NOT NULL",
    };
    for (const char* status : statuses) {
        db::Query q;
        q.sql().setText(sql.arg(QLatin1String(status)));
        // The window runs from 2024-06-15 to 2025-06-15, counted back from the same day that the
        // generator was given.
        q.paramByName(QStringLiteral("DATA_INICIAL"))
            .setAsDateTime(QDateTime(kToday.addDays(-365), QTime(0, 0)));
        q.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(QDateTime(kToday, QTime(0, 0)));
        q.open();
        EXPECT_GT(q.field(0).asInteger(), 0) << status;
    }
}

TEST_F(DemoDataTest, TheCasesTheRequestRulesDistinguishAreAllPresent) {
    // Each pair is a label for the failure message and a count that must be above zero. The
    // statements run directly on the SQLite handle, hence the quoted names with a dot. Where a
    // history decides, the entry with the highest ID for the material counts as the latest, and a
    // missing right to change the commitment is read as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"company with branches", R"(SELECT count(*) FROM "KELMO_FIS.FILIAL")"},
        {"company logo", R"(SELECT count(*) FROM "KELMO_FIS.EMPRESA" WHERE LOGOTIPO IS NOT NULL)"},
        {"company without logo", R"(SELECT count(*) FROM "KELMO_FIS.EMPRESA" WHERE LOGOTIPO IS NULL)"},
        {"inactive group with materials",
         R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" M JOIN "KELMO_MAT.GRUPO" G
            ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO WHERE G.ATIVO = 0)"},
        {"group right without purchase",
         R"(SELECT count(*) FROM "KELMO_MAT.GRUPO_USUARIO" WHERE SOLICITA_COMPRA = 0)"},
        {"blocked, no history",
         R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" M WHERE SITUACAO = 'B' AND NOT EXISTS
            (SELECT 1 FROM "KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL" H WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL))"},
        {"blocked by the latest history entry",
         R"(SELECT count(*) FROM "KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL" H
            WHERE TIPO = 'B' AND ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT max(ID_HISTORICO_BLOQUEIO_MATERIAL)
            FROM "KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL" X WHERE X.CODIGO_MATERIAL = H.CODIGO_MATERIAL))"},
        {"unblocked by the latest history entry",
         R"(SELECT count(*) FROM "KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL" H
            WHERE TIPO = 'D' AND ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT max(ID_HISTORICO_BLOQUEIO_MATERIAL)
            FROM "KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL" X WHERE X.CODIGO_MATERIAL = H.CODIGO_MATERIAL))"},
        {"not released for purchase",
         R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" WHERE DATA_VISTO IS NULL)"},
        {"identification that may not be bought", R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" M
            JOIN "KELMO_MAT.IDENTIFICACAO" I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO WHERE I.COMPRA = 0)"},
        {"purchase needing approval", R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" M
            JOIN "KELMO_MAT.IDENTIFICACAO" I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO WHERE I.CONFIRMA = 1)"},
        {"direct application",
         R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" WHERE APLICACAO_DIRETA = 1 AND TIPO_MATERIAL = 'M')"},
        {"service", R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" WHERE TIPO_MATERIAL = 'S')"},
        {"lead time", R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" WHERE LEAD_TIME > 0)"},
        {"no lead time", R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" WHERE LEAD_TIME IS NULL)"},
        {"default unit", R"(SELECT count(*) FROM "KELMO_MAT.CONVERSAO_UNIDADE" WHERE UNIDADE_DEFAULT = 1)"},
        {"no default unit", R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" M WHERE NOT EXISTS (SELECT 1
            FROM "KELMO_MAT.CONVERSAO_UNIDADE" C WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND C.UNIDADE_DEFAULT = 1))"},
        {"material without stock rows", R"(SELECT count(*) FROM "KELMO_MAT.MATERIAL" M WHERE NOT EXISTS
            (SELECT 1 FROM "KELMO_MAT.ESTOQUE" E WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL))"},
        {"stock at a storage place",
         R"(SELECT count(*) FROM "KELMO_MAT.ESTOQUE" WHERE ID_ENDERECO_ALMOXARIFADO IS NOT NULL)"},
        {"employee who may change the commitment", R"(SELECT count(*) FROM "KELMO_RH.FUNCIONARIO"
            WHERE USERNAME IS NOT NULL AND ALTERAR_EMPENHO_SOLICIT_COMPRA = 1)"},
        {"employee who may not", R"(SELECT count(*) FROM "KELMO_RH.FUNCIONARIO"
            WHERE USERNAME IS NOT NULL AND COALESCE(ALTERAR_EMPENHO_SOLICIT_COMPRA, 0) <> 1)"},
        {"user's employee without cost object", R"(SELECT count(*) FROM "KELMO_RH.FUNCIONARIO"
            WHERE USERNAME IS NOT NULL AND CODIGO_OBJETO_CUSTO IS NULL)"},
        {"user without employee", R"(SELECT count(*) FROM "KELMO.USUARIO" U WHERE NOT EXISTS
            (SELECT 1 FROM "KELMO_RH.FUNCIONARIO" F WHERE F.USERNAME = U.USUARIO))"},
        {"locked user", R"(SELECT count(*) FROM "KELMO.USUARIO" WHERE ATIVO = 0)"},
        {"view-only user",
         R"(SELECT count(*) FROM "KELMO.PERMISSAO_TELA" WHERE TELA = 'F_SOLICITACAO_COMPRA_USUARIO'
            AND NO_INSERT = 1 AND NO_UPDATE = 1 AND NO_DELETE = 1)"},
        {"user who may not delete",
         R"(SELECT count(*) FROM "KELMO.PERMISSAO_TELA" WHERE TELA = 'F_SOLICITACAO_COMPRA_USUARIO'
            AND NO_INSERT = 0 AND NO_DELETE = 1)"},
        {"account without cost object",
         R"(SELECT count(*) FROM "KELMO_FIS.CONTA_CONTABIL" WHERE POSSUI_CENTRO_CUSTO = 0
            AND CODIGO_CONTA_CONTABIL_PAI IS NOT NULL)"},
        {"account with exactly one cost object",
         R"(SELECT count(*) FROM "KELMO_FIS.CONTA_CONTABIL" C WHERE POSSUI_CENTRO_CUSTO = 1
            AND (SELECT count(*) FROM "KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO" O WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) = 1)"},
        {"account with several cost objects",
         R"(SELECT count(*) FROM "KELMO_FIS.CONTA_CONTABIL" C WHERE POSSUI_CENTRO_CUSTO = 1
            AND (SELECT count(*) FROM "KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO" O WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) > 1)"},
        {"account requiring a cost object without rules",
         R"(SELECT count(*) FROM "KELMO_FIS.CONTA_CONTABIL" C WHERE POSSUI_CENTRO_CUSTO = 1
            AND NOT EXISTS (SELECT 1 FROM "KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO" O WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL))"},
        {"inactive commitment", R"(SELECT count(*) FROM "KELMO_GER.EMPENHO" WHERE ATIVO = 0)"},
        {"non-financial commitment",
         R"(SELECT count(*) FROM "KELMO_GER.EMPENHO" WHERE TIPO_EMPENHO_FINANCEIRO = 0)"},
        {"group with configured commitments", R"(SELECT count(*) FROM "KELMO_MAT.GRUPO_OBJETO_EMPENHO")"},
        {"inactive cost object", R"(SELECT count(*) FROM "KELMO_GER.OBJETO_CUSTO" WHERE ATIVO = 0)"},
        {"open service order",
         R"(SELECT count(*) FROM "KELMO_MAN.ORDEM_SERVICO" WHERE DATA_PRE_ENCERRAMENTO IS NULL
            AND DATA_ENCERRAMENTO IS NULL)"},
        {"pre-closed service order",
         R"(SELECT count(*) FROM "KELMO_MAN.ORDEM_SERVICO" WHERE DATA_PRE_ENCERRAMENTO IS NOT NULL
            AND DATA_ENCERRAMENTO IS NULL)"},
        {"closed service order",
         R"(SELECT count(*) FROM "KELMO_MAN.ORDEM_SERVICO" WHERE DATA_ENCERRAMENTO IS NOT NULL)"},
        {"open purchase order", R"(SELECT count(*) FROM "KELMO_MAT.ORDEM_COMPRA" WHERE SITUACAO = 'A')"},
        {"closed purchase order", R"(SELECT count(*) FROM "KELMO_MAT.ORDEM_COMPRA" WHERE SITUACAO = 'E')"},
        {"inactive warehouse", R"(SELECT count(*) FROM "KELMO_MAT.ALMOXARIFADO" WHERE ATIVO = 0)"},
        {"attachment to send",
         R"(SELECT count(*) FROM "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS" WHERE ENVIAR_FORNECEDOR = 1)"},
        {"attachment to keep",
         R"(SELECT count(*) FROM "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS" WHERE ENVIAR_FORNECEDOR = 0)"},
    };
    // EXPECT rather than ASSERT, so one run names all the cases that are absent.
    for (const auto& [what, sql] : cases) EXPECT_GT(count(sql), 0) << what;
}

TEST_F(DemoDataTest, PicturesAreWindowsBitmaps) {
    sqlite3_stmt* st = nullptr;
    // UNION ALL keeps identical pictures as separate rows, so a logo shared by two companies is
    // checked and counted twice.
    ASSERT_EQ(sqlite3_prepare_v2(host,
                                 R"(SELECT LOGOTIPO FROM "KELMO_FIS.EMPRESA" WHERE LOGOTIPO IS NOT NULL
                                    UNION ALL SELECT ANEXO FROM "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS" WHERE NOME_ARQUIVO LIKE '%.bmp')",
                                 -1, &st, nullptr),
              SQLITE_OK);
    int pictures = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Makes a copy, because SQLite's pointer is valid only until the next step or the
        // finalize.
        const QByteArray bmp(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                             sqlite3_column_bytes(st, 0));
        // The file header of 14 bytes and the info header of 40 make 54. ASSERT leaves the test
        // here, so the reads below, which reach up to byte 25, stay within the data.
        ASSERT_GE(bmp.size(), 54);
        // Reads a little-endian number: the bytes 36 01 00 00 (hex) give 0x136, or 310. The cast
        // to uchar stops bytes from 0x80 upwards being extended with their sign.
        auto u32 = [&bmp](int at) {
            return quint32(uchar(bmp[at])) | quint32(uchar(bmp[at + 1])) << 8 |
                   quint32(uchar(bmp[at + 2])) << 16 | quint32(uchar(bmp[at + 3])) << 24;
        };
        EXPECT_TRUE(bmp.startsWith("BM"));
        EXPECT_EQ(u32(2), quint32(bmp.size()));
        const quint32 width = u32(18), height = u32(22);
        // Expects 24 bits per pixel with each row padded to a multiple of four bytes. A picture 10
        // wide and 8 high has rows of 30 bytes padded to 32, so 54 + 32 * 8 = 310 bytes. A
        // negative height, which marks a top-down bitmap, would not pass.
        EXPECT_EQ(quint32(bmp.size()), 54 + ((width * 3 + 3) & ~3u) * height);
        ++pictures;
    }
    sqlite3_finalize(st);
    // Fails if the loop saw too few pictures, as its checks would otherwise pass without testing
    // anything.
    EXPECT_GT(pictures, 4);
}

TEST_F(DemoDataTest, NewNumbersContinueAfterTheDemoRowsAndTheRolePasswordWorks) {
    // Both maxima are read before anything is drawn, so the comparison is with the rows the
    // generator wrote.
    const qint64 lastNumber = count(R"(SELECT max(NUMERO_SOLICITACAO) FROM "KELMO_MAT.SOLICITACAO_COMPRA")");
    const qint64 lastAttachment =
        count(R"(SELECT max(ID_SOLICITACAO_COMPRA_ANEXOS) FROM "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS")");
    db::Query q;
    q.sql().setText(
        QStringLiteral("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL A, "
                       "KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS.NEXTVAL B FROM DUAL"));
    q.open();
    // Only "greater than" is required; gaps are allowed, because other draws from the shared file
    // may have used numbers up.
    EXPECT_GT(q.field(0).asInteger(), lastNumber);
    EXPECT_GT(q.field(1).asInteger(), lastAttachment);
    // The same query object runs the role statement next, so its result set is closed first.
    q.close();

    q.sql().setText(QStringLiteral("SET ROLE KELMO_USER IDENTIFIED BY %1").arg(kPassword));
    EXPECT_NO_THROW(q.execSQL());
}

TEST_F(DemoDataTest, TheSameOptionsGiveTheSameData) {
    QTemporaryDir other;
    kelmodb::DemoOptions options;
    options.today = kToday;
    // Both sizes are set away from the defaults, which also shows that the generator honours them.
    options.requests = 400;
    options.materials = 120;
    const QString a = other.filePath(QStringLiteral("a.db")), b = other.filePath(QStringLiteral("b.db"));
    const kelmodb::DemoSummary first = kelmodb::createDemoDatabase(a, options);
    kelmodb::createDemoDatabase(b, options);
    EXPECT_EQ(first.rows.value(QStringLiteral("KELMO_MAT.SOLICITACAO_COMPRA")), 400);
    EXPECT_EQ(first.rows.value(QStringLiteral("KELMO_MAT.MATERIAL")), 120);
    sqlite3* da = kelmodb::openHostDatabase(a, false);
    sqlite3* dbb = kelmodb::openHostDatabase(b, false);
    EXPECT_EQ(contentDigest(da), contentDigest(dbb));
    // The shared file has 3000 requests instead of 400, so its digest has to differ. This guards
    // against a digest that does not react to the content, for which the equality above would
    // prove nothing.
    EXPECT_NE(contentDigest(da), contentDigest(host));
    // Closed before the function ends, because the destructor of the temporary folder then deletes
    // both files.
    sqlite3_close(da);
    sqlite3_close(dbb);
}

// The database layer's own connect loads the extension and logs the user on.
TEST_F(DemoDataTest, TheLoadableExtensionServesTheLayersOwnConnect) {
    // A separate alias, so this connection exists beside the one the fixture attached and uses
    // none of its handle or login.
    db::Database own(QStringLiteral("Propria"));
    // Here the test calls neither openHostDatabase nor login: the layer gets only the file, the
    // path of the extension and a user name in lower case, and has to do the rest in open().
    own.setParams({QStringLiteral("SERVER NAME=%1").arg(file()),
                   QStringLiteral("EXTENSION=%1").arg(QStringLiteral(KELMO_EXTENSION_PATH)),
                   QStringLiteral("USER NAME=carla")});
    own.open();
    db::Query q(QStringLiteral("Propria"));
    q.sql().setText(QStringLiteral("SELECT USER U, KELMO.PKG_KELMO.GET_EMPRESA E FROM DUAL"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("CARLA"));
    // Company 4 is current without any SET_EMPRESA, so it can only have been set by the logon.
    EXPECT_EQ(q.field(1).asInteger(), 4);
    q.close();
    own.close();
}

}  // namespace
