/*
 * Fills a new SQLite file with invented but consistent business data: fixed tables give the
 * companies, users and accounts, and seeded random draws give the employees, materials, stock and
 * purchase requests. Generator::run calls one method per subject, and many of them leave lists in
 * the members (active warehouses, materials by warehouse, staff by company) that later ones draw
 * from, so the order of the calls is fixed. Rows go in through Insert, a prepared statement that
 * also counts them for the summary. createDemoDatabase replaces the old file, takes the indexes
 * out, runs the generator in one transaction and puts the indexes back.
 */
#include "database/sqlite/DemoData.h"

#include "database/sqlite/Bitmap.h"
#include "database/sqlite/KelmoDatabase.h"

#include "platform/db/Values.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace kelmodb {

namespace {

// ---------------------------------------------------------------------------------------------
// Deterministic random numbers (SplitMix64): the same seed gives the same data on every platform.

class Rng {
public:
    // Each generating method that draws numbers starts its own Rng with its own fixed seed, so one
    // more draw in one method leaves the random numbers of the others as they were.
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        // The state only ever advances by this constant; the two rounds below scramble a copy of
        // it. Unsigned arithmetic wraps by definition, which the algorithm relies on.
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 1 or less it answers 0 without drawing, so such a call doesn't
    // move the sequence.
    int below(int n) { return n <= 1 ? 0 : int(next() % uint64_t(n)); }
    // Both ends are included: between(2, 7) is 2 + below(6), so 2 to 7. A high below low gives
    // low.
    int between(int low, int high) { return low + below(high - low + 1); }
    // percent(0) is false and percent(100) true in every case, but both still take a number from
    // the sequence.
    bool percent(int p) { return below(100) < p; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        // The vector must hold at least one item: below answers 0 for an empty one too, and that
        // index would lie past its end.
        return items[size_t(below(int(items.size())))];
    }

private:
    uint64_t state_;
};

// ---------------------------------------------------------------------------------------------
// Inserting rows with one prepared statement.

struct Null {};
// Marks bytes to be bound as a BLOB, since a plain QByteArray is bound as text. It only refers to
// the bytes, so it should live no longer than the row() call it is written in.
struct Blob {
    const QByteArray& bytes;
};

// Reads the connection's last error, so it has to run before another call on `db` replaces that
// error.
[[noreturn]] void fail(sqlite3* db) {
    throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

// Takes several statements separated by semicolons and drops any rows they return; it stops at the
// first one that fails.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases it.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw db::DatabaseError(message);
    }
}

// Keeps one compiled statement for many rows and counts those that went in. Each instance lives
// inside one generating method, so its statement is finalized before createDemoDatabase closes the
// connection, also when an exception unwinds. sqlite3_close would refuse to close with a statement
// still open.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : db_(db) {
        // The PERSISTENT hint tells SQLite that the statement will be kept and reused many times.
        // When prepare fails, stmt_ stays null, so nothing is left to finalize although the
        // destructor doesn't run.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            fail(db);
    }
    ~Insert() { sqlite3_finalize(stmt_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Binds one value per placeholder and runs the statement. The caller must pass exactly as many
    // values as there are placeholders, because sqlite3_reset keeps the old bindings and a missing
    // value would repeat the one of the previous row.
    template <typename... T>
    void row(const T&... values) {
        // Parameter numbers start at 1 in SQLite, hence the increment before each bind; the comma
        // fold runs from left to right.
        int index = 0;
        (bind(++index, values), ...);
        // The statements used here return no rows, so SQLITE_DONE is the only good outcome.
        if (sqlite3_step(stmt_) != SQLITE_DONE) fail(db_);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(stmt_);
        ++count_;
    }
    qint64 count() const { return count_; }

private:
    void bind(int i, Null) { sqlite3_bind_null(stmt_, i); }
    void bind(int i, int v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. That works because
    // the arguments of row() live until the whole call ends, which is after sqlite3_step.
    void bind(int i, const char* v) { sqlite3_bind_text(stmt_, i, v, -1, SQLITE_STATIC); }
    // Empty bytes become NULL, so callers pass QByteArray() for a missing brand or note. A const
    // char* takes the overload above and would keep an empty text as it is.
    void bind(int i, const QByteArray& v) {
        if (v.isEmpty())
            sqlite3_bind_null(stmt_, i);
        else
            sqlite3_bind_text(stmt_, i, v.constData(), int(v.size()), SQLITE_STATIC);
    }
    void bind(int i, const Blob& v) {
        sqlite3_bind_blob(stmt_, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
    }
    // GCC 12 takes the value of an engaged optional for a possibly uninitialized one here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    // An empty optional is stored as NULL; a filled one goes to the overload for its own type, so
    // optional<int> ends up as an integer and optional<double> as a floating-point number.
    template <typename T>
    void bind(int i, const std::optional<T>& v) {
        if (v)
            bind(i, *v);
        else
            sqlite3_bind_null(stmt_, i);
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    qint64 count_ = 0;
};

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}
QByteArray upper(const QString& s) {
    return s.toUpper().toUtf8();
}

// ---------------------------------------------------------------------------------------------
// The catalogue the data is drawn from.

struct CompanyDef {
    int code;
    const char* razaoSocial;
    const char* fantasia;
    const char* cnpj;
    const char* cidade;
    const char* uf;
    uint32_t color;  // 0: no logo
    int head;        // head company of a branch, 0 for a head company
    int weight;      // share of the requests, in percent
};

// Two rules hold for this table. Entries stand in the order of their codes, starting at 1, because
// warehouses() finds a company at index code - 1. The weights add up to 100 (40 + 20 + 15 + 20 +
// 5), which lets pickCompany map a draw of 0 to 99 to exactly one company.
const std::vector<CompanyDef> kCompanies = {
    {1, "Kelmo Indústria Metalúrgica Ltda", "Kelmo Metalúrgica", "12.345.678/0001-90", "Joinville", "SC",
     0x1f4e79, 0, 40},
    {2, "Kelmo Indústria Metalúrgica Ltda - Filial Curitiba", "Kelmo Curitiba", "12.345.678/0002-71",
     "Curitiba", "PR", 0x2e75b6, 1, 20},
    {3, "Kelmo Indústria Metalúrgica Ltda - Filial Campinas", "Kelmo Campinas", "12.345.678/0003-52",
     "Campinas", "SP", 0x8f3b1b, 1, 15},
    {4, "Vale Verde Agroindustrial S.A.", "Vale Verde", "23.456.789/0001-01", "Chapecó", "SC", 0x548235, 0,
     20},
    {5, "Transportes Serra Azul Ltda", "Serra Azul", "34.567.890/0001-12", "Lages", "SC", 0, 0, 5},
};

struct UserDef {
    const char* user;
    const char* nome;
    // Company of the user record and of the employee record made from it.
    int empresa;
    // Copied to the rows and nothing more: an inactive user still gets permissions, group rights
    // and an employee record.
    bool ativo;
    // Companies the user may work in; authors() lets the user write requests for these.
    std::vector<int> empresas;
    int noInsert, noUpdate, noDelete;  // -1: no permission row for the screen
    // Employee record: -1 none; otherwise the cost object (0: none) and the commitment right.
    int objetoCusto;
    std::optional<int> alteraEmpenho;
    // Further cost objects, written to OBJETO_CUSTO_FUNCIONARIO if the user has an employee
    // record.
    std::vector<int> outrosObjetos;
    // At 100 the user gets each group, and the right to request in all of them; see catalogue().
    int groupsPercent;  // share of the groups the user may request from
};

// The first entry lists all the companies, so authors() finds at least one name for each, which
// the pick of an author in requests() depends on.
const std::vector<UserDef> kUsers = {
    {"KELMO",
     "Administrador do Sistema",
     1,
     true,
     {1, 2, 3, 4, 5},
     0,
     0,
     0,
     101,
     1,
     {102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114},
     100},
    {"ANA", "Ana Paula Souza", 1, true, {1, 2, 3}, 0, 0, 0, 103, 1, {104, 106}, 90},
    {"BRUNO", "Bruno Henrique Lima", 2, true, {2}, 0, 0, 1, 102, 0, {103}, 60},
    {"CARLA", "Carla Regina Ferreira", 4, true, {4, 5}, 1, 1, 1, 105, 1, {107}, 50},
    {"DANIEL", "Daniel Oliveira Rocha", 1, true, {1}, -1, -1, -1, -1, std::nullopt, {}, 70},
    {"EDUARDO", "Eduardo Martins Santos", 3, true, {1, 3}, 0, 1, 0, 0, std::nullopt, {}, 40},
    {"FERNANDA", "Fernanda Costa Ribeiro", 1, false, {1, 2, 3}, 0, 0, 0, 101, 1, {}, 80},
};

// Code 115 is the one that costObjects() writes as inactive. The other codes are referred to by
// number in the user, account, group and warehouse tables, so a change of code has to be made
// there too.
const std::vector<std::pair<int, const char*>> kCostObjects = {
    {101, "Administração Geral"},
    {102, "Manutenção Mecânica"},
    {103, "Produção - Linha 1"},
    {104, "Produção - Linha 2"},
    {105, "Fábrica de Rações"},
    {106, "Logística e Expedição"},
    {107, "Frota"},
    {108, "Qualidade"},
    {109, "Tecnologia da Informação"},
    {110, "Segurança do Trabalho"},
    {111, "Recursos Humanos"},
    {112, "Ferramentaria"},
    {113, "Manutenção Predial"},
    {114, "Projetos de Engenharia"},
    {115, "Antiga Filial Blumenau"},
};

struct AccountDef {
    // Account number. It also serves as CODIGO_EMPENHO when the account has a commitment, so
    // families and groups can name a commitment by its account number.
    int conta;
    const char* classificacao;
    const char* descricao;
    // The parent has to stand earlier in kAccounts and exist in the same companies, since
    // accounts() looks its code up among those already written.
    int parent;  // conta of the parent, 0 for none
    int possuiCentroCusto;
    // Cost objects linked to the account, written again for each head company that has the
    // account.
    std::vector<int> objetos;
    int empenho;        // -1: no commitment; 0: non-financial commitment; 1: financial; 2: inactive financial
    unsigned empresas;  // bit per head company: 1, 4, 5
};

// Bits of AccountDef::empresas for the head companies 1, 4 and 5: kC1 | kC4 is 3.
constexpr unsigned kC1 = 1, kC4 = 2, kC5 = 4;

// The position in this list is part of each account's code (see accounts()), so a new entry in the
// middle shifts the codes of all entries after it.
const std::vector<AccountDef> kAccounts = {
    {11, "1.1", "Ativo Circulante", 0, 0, {}, -1, kC1 | kC4},
    {1104, "1.1.04", "Estoques", 11, 0, {}, -1, kC1 | kC4},
    {110401, "1.1.04.001", "Estoque de Matéria-Prima", 1104, 0, {}, 0, kC1 | kC4},
    {110402, "1.1.04.002", "Estoque de Materiais Auxiliares", 1104, 0, {}, 0, kC1 | kC4},
    {110403, "1.1.04.003", "Estoque de Peças de Reposição", 1104, 0, {}, 0, kC1 | kC4},
    {31, "3.1", "Custos de Produção", 0, 0, {}, -1, kC1 | kC4},
    {3101, "3.1.01", "Materiais Aplicados na Produção", 31, 0, {}, 1, kC1 | kC4},
    {310101, "3.1.01.001", "Material de Consumo", 3101, 1, {103, 104, 105, 106}, 1, kC1 | kC4},
    {310102, "3.1.01.002", "Material de Manutenção", 3101, 1, {102}, 1, kC1},
    {310103, "3.1.01.003", "Ferramentas e Utensílios", 3101, 0, {}, 1, kC1 | kC4},
    {310104, "3.1.01.004", "Equipamentos de Proteção Individual", 3101, 1, {}, 1, kC1 | kC4},
    {310105, "3.1.01.005", "Combustíveis e Lubrificantes", 3101, 1, {102, 106, 107}, 1, kC1 | kC4},
    {310199, "3.1.01.099", "Material de Consumo (descontinuado)", 3101, 0, {}, 2, kC1},
    {41, "4.1", "Despesas Operacionais", 0, 0, {}, -1, kC1 | kC4 | kC5},
    {4101, "4.1.01", "Despesas Administrativas", 41, 0, {}, 1, kC1 | kC4 | kC5},
    {410101, "4.1.01.001", "Material de Escritório", 4101, 0, {}, 1, kC1 | kC4 | kC5},
    {410102, "4.1.01.002", "Material de Limpeza e Higiene", 4101, 1, {101}, 1, kC1 | kC4},
    {410103, "4.1.01.003", "Suprimentos de Informática", 4101, 1, {101, 109, 111}, 1, kC1 | kC4},
    {410104, "4.1.01.004", "Serviços de Terceiros", 4101, 0, {}, 1, kC1 | kC4 | kC5},
    {410105, "4.1.01.005", "Manutenção Predial", 4101, 1, {101, 113}, 1, kC1},
};

struct GroupDef {
    const char* nome;
    // materials() takes one of these and joins it with one of the family's specs and one of its
    // finishes.
    std::vector<const char*> nouns;
    const char* unidade;
    int diretaPercent;  // share of materials for direct application
    bool ativo;
    std::vector<std::pair<int, int>> empenhos;  // configured commitments with their cost object (0: none)
};

struct FamilyDef {
    const char* nome;
    // 0 means no stock account: the groups then get no GRUPO_CONTA_CONTABIL rows, and requests use
    // `empenho` whatever their type.
    int contaEstoque;  // stock account number
    int empenho;       // the groups' own commitment
    // Services get TIPO_MATERIAL "S". They have stock rows like other materials, but no stock
    // movements.
    bool servico;
    std::vector<const char*> specs;
    std::vector<const char*> finishes;
    std::vector<GroupDef> groups;
};

// Family and group codes are the positions in these lists, starting at 1: the second group of the
// third family is 3/2. FlatGroup keeps pointers into this table, which is constant and outlives
// each Generator.
const std::vector<FamilyDef> kFamilies = {
    {"Elementos de Fixação",
     110402,
     310101,
     false,
     {"M6 x 20", "M8 x 30", "M10 x 40", "M12 x 50", "1/4\" x 1\"", "3/8\" x 2\"", "5/16\" x 1.1/2\""},
     {"Zincado", "Aço Inox 304", "Galvanizado a Fogo", "Aço Carbono Classe 8.8", "Bicromatizado"},
     {{"Parafusos",
       {"Parafuso Sextavado", "Parafuso Allen Cabeça Cilíndrica", "Parafuso Francês",
        "Parafuso Autoatarraxante"},
       "UN",
       0,
       true,
       {}},
      {"Porcas e Arruelas",
       {"Porca Sextavada", "Porca Autotravante", "Arruela Lisa", "Arruela de Pressão"},
       "UN",
       0,
       true,
       {}},
      {"Rebites e Chumbadores",
       {"Rebite de Repuxo", "Bucha de Nylon", "Chumbador Parabolt"},
       "UN",
       0,
       true,
       {}}}},
    {"Ferramentas",
     110402,
     310103,
     false,
     {"6 mm", "8 mm", "10 mm", "13 mm", "4.1/2\"", "7\"", "1/2\"", "Jogo com 8 Peças"},
     {"Tramontina", "Gedore", "Bosch", "Makita", "Vonder", "Starrett"},
     {{"Ferramentas Manuais",
       {"Chave Combinada", "Chave de Fenda", "Alicate Universal", "Martelo de Bola", "Chave Allen"},
       "PC",
       0,
       true,
       {{310103, 112}}},
      {"Ferramentas Elétricas",
       {"Furadeira de Impacto", "Esmerilhadeira Angular", "Parafusadeira a Bateria", "Serra Tico-Tico"},
       "PC",
       60,
       true,
       {{310103, 112}, {310101, 0}}},
      {"Ferramentas de Corte",
       {"Broca Aço Rápido", "Disco de Corte", "Serra Copo Bimetálica", "Macho Manual"},
       "PC",
       0,
       true,
       {}},
      {"Ferramentas Pneumáticas",
       {"Chave de Impacto Pneumática", "Lixadeira Pneumática"},
       "PC",
       0,
       false,
       {}}}},
    {"Material Elétrico",
     110402,
     310102,
     false,
     {"2,5 mm²", "4 mm²", "10 A", "25 A", "40 W", "100 W", "1 CV", "5 CV", "220/380 V"},
     {"WEG", "Schneider", "Siemens", "Steck", "Philips", "Prysmian"},
     {{"Cabos e Fios", {"Cabo Flexível", "Cabo PP", "Fio Rígido"}, "M", 0, true, {}},
      {"Disjuntores e Proteção",
       {"Disjuntor Termomagnético", "Contator Tripolar", "Relé Térmico", "Fusível NH"},
       "UN",
       0,
       true,
       {{310102, 102}}},
      {"Iluminação",
       {"Lâmpada LED Tubular", "Luminária LED", "Refletor LED", "Reator Eletrônico"},
       "UN",
       0,
       true,
       {}},
      {"Motores e Acionamentos",
       {"Motor Elétrico Trifásico", "Inversor de Frequência", "Soft-Starter"},
       "UN",
       80,
       true,
       {{310102, 102}, {310101, 103}}},
      {"Lâmpadas Incandescentes", {"Lâmpada Incandescente", "Lâmpada Halógena"}, "UN", 0, false, {}}}},
    {"Material Hidráulico",
     110402,
     310102,
     false,
     {"20 mm", "25 mm", "32 mm", "1/2\"", "3/4\"", "1\"", "2\""},
     {"Tigre", "Amanco", "Docol", "Latão", "Inox"},
     {{"Tubos e Conexões",
       {"Tubo PVC Soldável", "Joelho 90°", "Tê Soldável", "Luva de Correr"},
       "PC",
       0,
       true,
       {}},
      {"Válvulas e Registros",
       {"Válvula Esfera", "Registro de Gaveta", "Válvula de Retenção"},
       "PC",
       0,
       true,
       {}}}},
    {"Equipamentos de Proteção Individual",
     110402,
     310104,
     false,
     {"Tamanho P", "Tamanho M", "Tamanho G", "Tamanho 40", "Tamanho 42", "Tamanho Único"},
     {"3M", "Danny", "Marluvas", "Volk", "Kalipso"},
     {{"Proteção das Mãos",
       {"Luva de Vaqueta", "Luva Nitrílica", "Luva Anticorte"},
       "PAR",
       0,
       true,
       {{310104, 110}}},
      {"Proteção da Cabeça e Face",
       {"Capacete de Segurança", "Óculos de Proteção", "Protetor Facial", "Protetor Auricular"},
       "UN",
       0,
       true,
       {}},
      {"Calçados e Vestimentas",
       {"Botina de Segurança", "Avental de Raspa", "Uniforme de Brim"},
       "PAR",
       0,
       true,
       {}}}},
    {"Lubrificantes e Combustíveis",
     110402,
     310105,
     false,
     {"ISO VG 46", "ISO VG 68", "SAE 90", "SAE 15W40", "NLGI 2"},
     {"Lubrax", "Mobil", "Shell", "Ipiranga"},
     {{"Óleos Lubrificantes", {"Óleo Hidráulico", "Óleo de Engrenagem", "Óleo de Motor"}, "L", 0, true, {}},
      {"Graxas", {"Graxa de Lítio", "Graxa Grafitada"}, "KG", 0, true, {}},
      {"Combustíveis", {"Óleo Diesel S10", "Gasolina Comum"}, "L", 90, true, {{310105, 107}}}}},
    {"Material de Escritório",
     110402,
     410101,
     false,
     {"75 g/m²", "Azul", "Preta", "26/6", "Ofício", "Modelo 85A"},
     {"Chamex", "Bic", "Faber-Castell", "HP", "Brother"},
     {{"Papelaria",
       {"Papel Sulfite A4", "Caneta Esferográfica", "Grampeador", "Pasta Suspensa", "Envelope Pardo"},
       "PCT",
       0,
       true,
       {}},
      {"Suprimentos de Impressão",
       {"Toner", "Cartucho de Tinta", "Cilindro Fotocondutor"},
       "UN",
       0,
       true,
       {{410103, 109}}},
      {"Formulários Contínuos", {"Formulário Contínuo 80 Colunas"}, "CX", 0, false, {}}}},
    {"Material de Limpeza",
     110402,
     410102,
     false,
     {"5 L", "1 L", "100 L", "200 ml", "Fardo"},
     {"Ypê", "Veja", "Santher", "Neve"},
     {{"Produtos de Limpeza",
       {"Detergente Neutro", "Desinfetante", "Álcool 70%", "Sabonete Líquido"},
       "L",
       0,
       true,
       {}},
      {"Descartáveis",
       {"Papel Toalha Interfolhado", "Papel Higiênico em Rolo", "Saco de Lixo", "Copo Descartável"},
       "FD",
       0,
       true,
       {}}}},
    {"Informática",
     110402,
     410103,
     false,
     {"8 GB", "16 GB", "240 GB", "480 GB", "24\"", "24 Portas"},
     {"Dell", "Logitech", "Kingston", "Samsung", "HP", "TP-Link"},
     {{"Periféricos", {"Mouse Óptico", "Teclado USB", "Monitor LED", "Headset"}, "UN", 0, true, {}},
      {"Componentes", {"Memória DDR4", "SSD", "Fonte ATX", "Cabo de Rede Cat6"}, "UN", 0, true, {}},
      {"Equipamentos de Informática",
       {"Notebook", "Desktop", "Impressora Multifuncional", "Switch Gerenciável"},
       "UN",
       85,
       true,
       {{410103, 109}, {410104, 111}}}}},
    {"Rolamentos e Transmissão",
     110403,
     310102,
     false,
     {"6204 2RS", "6205 ZZ", "6305", "32208", "UCP 205", "A-42", "B-55", "ASA 40"},
     {"SKF", "NSK", "FAG", "Gates", "Timken"},
     {{"Rolamentos",
       {"Rolamento Rígido de Esferas", "Rolamento de Rolos Cônicos", "Mancal com Rolamento"},
       "PC",
       0,
       true,
       {}},
      {"Correias e Correntes",
       {"Correia em V", "Correia Sincronizadora", "Corrente de Rolos", "Engrenagem"},
       "PC",
       0,
       true,
       {}},
      {"Acoplamentos", {"Acoplamento Elástico", "Luva de Acoplamento"}, "PC", 0, false, {}}}},
    {"Matéria-Prima",
     110401,
     310101,
     false,
     {"1/8\"", "3/16\"", "1/4\"", "2 mm", "3 mm", "SAE 1020", "SAE 1045", "50 x 50 x 3 mm"},
     {"Gerdau", "Usiminas", "CSN", "ArcelorMittal"},
     {{"Chapas e Bobinas",
       {"Chapa de Aço Carbono", "Chapa Galvanizada", "Bobina Laminada a Frio"},
       "KG",
       0,
       true,
       {}},
      {"Barras e Perfis",
       {"Barra Redonda Trefilada", "Cantoneira Abas Iguais", "Tubo Industrial Quadrado", "Perfil U"},
       "KG",
       0,
       true,
       {}}}},
    {"Serviços",
     0,
     410104,
     true,
     {"Peça Simples", "Peça Complexa", "Por Hora", "Mensal", "Por Viagem", "Por Amostra"},
     {"Conforme Desenho", "Com Laudo Técnico", "Urgente", "Programado"},
     {{"Serviços de Manutenção",
       {"Serviço de Usinagem", "Serviço de Solda", "Rebobinamento de Motor", "Calibração de Instrumento"},
       "SV",
       100,
       true,
       {{410104, 0}, {310102, 102}}},
      {"Serviços Gerais",
       {"Serviço de Dedetização", "Lavação de Uniformes", "Frete Dedicado", "Análise Laboratorial"},
       "SV",
       100,
       true,
       {{410104, 101}}}}},
};

// Holds the unit codes that kFamilies and kPackUnits use; a unit added there belongs here too, so
// that materials refer to an existing row.
const std::vector<std::pair<const char*, const char*>> kUnits = {
    {"UN", "Unidade"}, {"PC", "Peça"},       {"PAR", "Par"},  {"JG", "Jogo"},    {"CX", "Caixa"},
    {"PCT", "Pacote"}, {"KG", "Quilograma"}, {"L", "Litro"},  {"M", "Metro"},    {"RL", "Rolo"},
    {"GL", "Galão"},   {"TB", "Tambor"},     {"FD", "Fardo"}, {"SV", "Serviço"}, {"H", "Hora"},
};

// Second units a material may also be bought in, with their factor.
const std::vector<std::pair<const char*, double>> kPackUnits = {
    {"CX", 12}, {"PCT", 10}, {"JG", 6}, {"RL", 100}, {"GL", 5}, {"TB", 200},
};

struct WarehouseDef {
    int code;
    const char* nome;
    int empresa;
    int objetoCusto;  // 0: none
    const char* logradouro;
    bool ativo;
};

// Each company has at least one active warehouse. requests() depends on it, as it picks from the
// active ones without looking for an empty list.
const std::vector<WarehouseDef> kWarehouses = {
    {1, "Almoxarifado Central - Joinville", 1, 0, "Rua Dona Francisca, 8300", true},
    {2, "Almoxarifado de Manutenção - Joinville", 1, 102, "Rua Dona Francisca, 8300 - Galpão 4", true},
    {3, "Almoxarifado de Matéria-Prima - Joinville", 1, 103, "Rua Dona Francisca, 8300 - Galpão 1", true},
    {4, "Almoxarifado Central - Curitiba", 2, 0, "Rodovia BR-116, 15400", true},
    {5, "Almoxarifado de Manutenção - Curitiba", 2, 102, "Rodovia BR-116, 15400 - Bloco B", true},
    {6, "Almoxarifado Central - Campinas", 3, 0, "Avenida John Boyd Dunlop, 3900", true},
    {7, "Depósito de Obras - Campinas", 3, 114, "Rua Joaquim Vilac, 120", false},
    {8, "Almoxarifado Central - Chapecó", 4, 0, "Rodovia SC-283, km 12", true},
    {9, "Almoxarifado da Fábrica de Rações", 4, 105, "Rodovia SC-283, km 12 - Fábrica 2", true},
    {10, "Almoxarifado da Oficina - Lages", 5, 107, "Avenida Papa João XXIII, 2100", true},
};

const std::vector<const char*> kFirstNames = {
    "Adriana", "Alexandre", "Aline",    "André",   "Beatriz", "Carlos",  "Cláudia",  "Diego",
    "Eliane",  "Fábio",     "Gabriela", "Gustavo", "Helena",  "Igor",    "Jéssica",  "João",
    "Juliana", "Leonardo",  "Luana",    "Marcelo", "Mariana", "Matheus", "Patrícia", "Paulo",
    "Rafael",  "Renata",    "Rodrigo",  "Sandra",  "Thiago",  "Vanessa",
};
const std::vector<const char*> kLastNames = {
    "Almeida",   "Barbosa", "Cardoso", "Carvalho",  "Castro", "Correia",  "Dias",
    "Fernandes", "Gomes",   "Lopes",   "Machado",   "Melo",   "Moreira",  "Nascimento",
    "Oliveira",  "Pereira", "Ramos",   "Rodrigues", "Silva",  "Teixeira",
};
const std::vector<const char*> kJobs = {
    "Mecânico de Manutenção",
    "Eletricista",
    "Operador de Produção",
    "Assistente Administrativo",
    "Comprador",
    "Almoxarife",
    "Técnico de Segurança",
    "Analista de Sistemas",
    "Supervisor de Produção",
    "Motorista",
};
const std::vector<const char*> kServiceActions = {
    "Manutenção corretiva", "Manutenção preventiva",    "Troca de rolamentos",  "Reforma geral",
    "Inspeção periódica",   "Substituição de vedações", "Ajuste e alinhamento",
};
const std::vector<const char*> kEquipments = {
    "Prensa Hidráulica 03",    "Torno CNC 02",         "Compressor de Ar 01", "Esteira Transportadora 2",
    "Ponte Rolante 10 t",      "Caldeira 01",          "Empilhadeira 04",     "Misturador de Ração 1",
    "Caminhão Placa MKL-4521", "Subestação Principal",
};
const std::vector<const char*> kObservations = {
    "Urgente - equipamento parado",
    "Reposição de estoque mínimo",
    "Conforme orçamento anexo",
    "Entregar no almoxarifado central",
    "Material para a parada programada",
    "Solicitado pela manutenção",
    "Comprar a mesma marca da última compra",
};
const std::vector<const char*> kInternalUses = {
    "Centro de trabalho 1020",        "Aplicação na linha de pintura", "Reposição do kit de manutenção",
    "Projeto de ampliação do galpão", "Uso na oficina de caminhões",
};
const std::vector<const char*> kBrands = {
    "Tramontina", "Gedore", "3M", "WEG", "Schneider", "SKF", "Bosch", "Vonder", "Belzer", "Ciser",
};
const std::vector<const char*> kSuppliers = {
    "Comercial Parafusos Joinville Ltda",
    "Distribuidora Elétrica Sul Ltda",
    "Ferramentas Paraná Ltda",
    "Rolamentos Catarinense Ltda",
    "Papelaria Central Ltda",
    "Lubrificantes do Vale Ltda",
    "Aços Gerais Distribuidora S.A.",
    "Info Sul Tecnologia Ltda",
    "EPI Brasil Comércio Ltda",
    "Hidráulica Moderna Ltda",
};

// ---------------------------------------------------------------------------------------------

struct Material {
    int grupo;  // index into the flat group list
    int familia;
    QByteArray nome;
    QByteArray unidadePedido;  // default unit of purchase (or the material's unit)
    int aplicacaoDireta;       // 0, 1, or -1 for Null
    // Days from the request to the expected delivery. 0 means the same day, which differs from no
    // value at all.
    std::optional<int> leadTime;
    // Warehouses with a stock row for the material, without duplicates; empty for about one
    // material in a hundred.
    std::vector<int> almoxarifados;
    // Base price. Later stock entries and order items vary around it, from 10 percent less to 19
    // percent more.
    double preco;
};

struct FlatGroup {
    int familia;  // index into kFamilies
    int codigoFamilia;
    int codigoGrupo;
    const GroupDef* def;
};

// What requests() needs of an employee to fill in the requester and the cost object.
struct Employee {
    int codigo;
    int empresa;
    std::optional<int> objetoCusto;
};

// The purchase order a company is currently filling; numero 0 means that none has been opened yet.
struct OpenOrder {
    int ano = 0;
    int numero = 0;
    // Day of the order relative to today, so 0 or negative.
    int day = 0;
    int items = 0;
};

class Generator {
public:
    // Works out the sizes once. Counts of 0 or less mean "use the default", which grows with the
    // scale: scale 3 gives 1500 materials, 9000 requests, 120 employees and 180 service orders. A
    // scale below 1 counts as 1, and explicit counts of materials and requests aren't multiplied
    // by it.
    Generator(sqlite3* db, const DemoOptions& options) : db_(db) {
        today_ = options.today.isValid() ? options.today : QDate::currentDate();
        // Whole day number of today's midnight. Dates are written as this number plus an offset in
        // days, with the time of day as the fraction: 0.75 is 18:00.
        todayDays_ = int(db::dateTimeToDays(QDateTime(today_, QTime(0, 0))));
        const int scale = std::max(1, options.scale);
        materialCount_ = options.materials > 0 ? options.materials : 500LL * scale;
        requestCount_ = options.requests > 0 ? options.requests : 3000LL * scale;
        employeeCount_ = 40 * scale;
        serviceOrderCount_ = 60 * scale;
    }

    // costObjects() must precede employees(), which draws cost objects, and accounts() must
    // precede catalogue(), which looks up stock accounts. materials() needs the shelves of
    // warehouses() and the groups of catalogue(). sequences() comes last because it continues
    // after the numbers that requests() has used.
    void run() {
        configuration();
        companies();
        users();
        costObjects();
        accounts();
        employees();
        serviceOrders();
        warehouses();
        catalogue();
        materials();
        requests();
        sequences();
    }

    DemoSummary summary;

private:
    // Day `offset` counted from today, at midnight: day(-1) + 0.5 is yesterday at noon.
    double day(int offset) const { return double(todayDays_ + offset); }
    // Takes an absolute day number, not an offset, so callers add todayDays_ first.
    int yearOf(int dayNumber) const { return db::daysToDateTime(double(dayNumber)).date().year(); }
    // Adds instead of assigning, so several statements on one table would be summed. It must be
    // called after the last row(), since it reads the counter at that moment.
    void counted(const char* table, const Insert& insert) {
        summary.rows[QString::fromLatin1(table)] += insert.count();
    }

    void configuration() {
        // It updates and doesn't insert, so the settings row has to exist beforehand; without one
        // the statement succeeds and changes nothing.
        exec(db_,
             R"(UPDATE "KELMO.CONFIG_KELMO"
                   SET UTILIZA_BAIXA_SOLICIT_COMPRA = 1, PLANO_CONTAS_UNIFICADO = 1, UTILIZA_REPLICACAO_DADOS = 0,
                       DATA_SOLICITACAO_COMPRA = 1, UTILIZA_LEAD_TIME = 1, UTILIZA_GRUPO_CONTAS = 0)");
    }

    void companies() {
        Insert empresa(db_, R"(INSERT INTO "KELMO_FIS.EMPRESA"
            (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, CIDADE, UF, LOGOTIPO) VALUES (?,?,?,?,?,?,?))");
        Insert filial(
            db_, R"(INSERT INTO "KELMO_FIS.FILIAL" (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (?,?))");
        for (const CompanyDef& c : kCompanies) {
            if (c.color == 0) {
                empresa.row(c.code, c.razaoSocial, c.fantasia, c.cnpj, c.cidade, c.uf, Null{});
            } else {
                // Blob refers to these bytes, so they must outlive the row() call.
                const QByteArray logo = companyLogo(c.color, c.code);
                empresa.row(c.code, c.razaoSocial, c.fantasia, c.cnpj, c.cidade, c.uf, Blob{logo});
            }
            // A head company has head 0 and gets no branch row; company 2 gives the pair (1, 2).
            if (c.head) filial.row(c.head, c.code);
        }
        counted("KELMO_FIS.EMPRESA", empresa);
        counted("KELMO_FIS.FILIAL", filial);
    }

    // A 96 x 48 picture: the company's colour, a light band and a block of stripes that differ by company.
    static QByteArray companyLogo(uint32_t color, int code) {
        return windowsBitmap(96, 48, [color, code](int x, int y) -> uint32_t {
            // The tests are tried in order, and the points they leave over get the background. The
            // band covers rows 36 to 39.
            if (y >= 36 && y < 40) return 0xf2f2f2;
            // Stripes are 2 + code pixels wide and alternate by x. For company 1 they are 3 wide,
            // so x = 8 (8 / 3 = 2, even) has the company's colour and x = 9 to 11 (3, odd) is
            // white.
            if (x >= 8 && x < 40 && y >= 8 && y < 32) return ((x / (2 + code)) % 2) ? 0xffffff : color;
            // A ramp of 0 to 23 is added to each channel, so the colour brightens along the
            // diagonal and starts over every 24 steps. min keeps a channel from running into the
            // next one: 0xf0 + 23 would be 263 and is cut to 255.
            const int shade = (x + y) % 24;
            const uint32_t r = std::min(255u, ((color >> 16) & 0xff) + uint32_t(shade));
            const uint32_t g = std::min(255u, ((color >> 8) & 0xff) + uint32_t(shade));
            const uint32_t b = std::min(255u, (color & 0xff) + uint32_t(shade));
            return (r << 16) | (g << 8) | b;
        });
    }

    void users() {
        Insert usuario(
            db_, R"(INSERT INTO "KELMO.USUARIO" (USUARIO, NOME, CODIGO_EMPRESA, ATIVO) VALUES (?,?,?,?))");
        Insert empresa(db_, R"(INSERT INTO "KELMO.USUARIO_EMPRESA" (USUARIO, CODIGO_EMPRESA) VALUES (?,?))");
        Insert tela(db_,
                    R"(INSERT INTO "KELMO.PERMISSAO_TELA" (USUARIO, TELA, NO_INSERT, NO_UPDATE, NO_DELETE)
                            VALUES (?,?,?,?,?))");
        for (const UserDef& u : kUsers) {
            usuario.row(u.user, u.nome, u.empresa, u.ativo ? 1 : 0);
            for (int e : u.empresas) empresa.row(u.user, e);
            // -1 leaves out the row for the demo screen, which gives a user without any entry
            // there.
            if (u.noInsert >= 0) tela.row(u.user, kDemoScreen, u.noInsert, u.noUpdate, u.noDelete);
            // Another screen of the host, so that rows of several screens coexist.
            tela.row(u.user, "F_ORDEM_COMPRA", 1, u.noUpdate < 0 ? 1 : u.noUpdate, 1);
        }
        counted("KELMO.USUARIO", usuario);
        counted("KELMO.USUARIO_EMPRESA", empresa);
        counted("KELMO.PERMISSAO_TELA", tela);
    }

    void costObjects() {
        Insert objeto(
            db_,
            R"(INSERT INTO "KELMO_GER.OBJETO_CUSTO" (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (?,?,?))");
        for (const auto& [code, nome] : kCostObjects) {
            objeto.row(code, nome, code == 115 ? 0 : 1);
            // Later steps pick from this list, so the records they generate never get the inactive
            // object.
            if (code != 115) activeCostObjects_.push_back(code);
        }
        counted("KELMO_GER.OBJETO_CUSTO", objeto);
    }

    void accounts() {
        // Commitments are written once for the whole database; accounts are written again for each
        // head company that uses them.
        Insert empenho(
            db_,
            R"(INSERT INTO "KELMO_GER.EMPENHO" (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO)
                               VALUES (?,?,?,?))");
        Insert conta(db_,
                     R"(INSERT INTO "KELMO_FIS.CONTA_CONTABIL" (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA,
                                 CLASSIFICACAO, DESCRICAO, CODIGO_CONTA_CONTABIL_PAI, POSSUI_CENTRO_CUSTO) VALUES (?,?,?,?,?,?,?))");
        Insert objeto(
            db_,
            R"(INSERT INTO "KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO" (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO)
                              VALUES (?,?))");
        for (const AccountDef& a : kAccounts) {
            // `empenho` becomes two flags, ATIVO and TIPO_EMPENHO_FINANCEIRO: 0 gives (1, 0), 1
            // gives (1, 1) and 2 gives (0, 1). -1 writes no commitment.
            if (a.empenho >= 0)
                empenho.row(a.conta, a.descricao, a.empenho == 2 ? 0 : 1, a.empenho == 0 ? 0 : 1);
        }
        // Two commitments that belong to no account in kAccounts.
        empenho.row(900001, "Empenho Orçamentário - Obras Civis", 1, 0);
        empenho.row(900002, "Empenho Orçamentário - Expansão Fabril", 1, 0);
        // Branches get no accounts of their own; only the head companies do.
        const std::pair<int, unsigned> heads[] = {{1, kC1}, {4, kC4}, {5, kC5}};
        for (const auto& [empresa, bit] : heads) {
            QHash<int, int> codes;  // conta -> CODIGO_CONTA_CONTABIL
            int index = 0;
            for (const AccountDef& a : kAccounts) {
                // Skipped accounts are counted too, so an account has the same last digits in each
                // company: the fourth entry is 1004 in company 1 and 4004 in company 4.
                ++index;
                if (!(a.empresas & bit)) continue;
                const int code = empresa * 1000 + index;
                codes.insert(a.conta, code);
                // `codes` holds the accounts written so far for this company, and value() would
                // answer 0 for a parent not among them. Account 4101 in company 5 gets code 5015
                // and parent 5014.
                const std::optional<int> parent =
                    a.parent ? std::optional<int>(codes.value(a.parent)) : std::optional<int>();
                conta.row(code, empresa, a.conta, a.classificacao, a.descricao, parent, a.possuiCentroCusto);
                for (int o : a.objetos) objeto.row(code, o);
            }
            // catalogue() reads the stock accounts of companies 1 and 4 from here.
            stockAccounts_[empresa] = codes;
        }
        counted("KELMO_GER.EMPENHO", empenho);
        counted("KELMO_FIS.CONTA_CONTABIL", conta);
        counted("KELMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO", objeto);
    }

    void employees() {
        Rng rng(0x5eed0001);
        Insert funcionario(
            db_, R"(INSERT INTO "KELMO_RH.FUNCIONARIO" (CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA,
                                       CODIGO_OBJETO_CUSTO, ALTERAR_EMPENHO_SOLICIT_COMPRA, CARGO, DATA_ADMISSAO, ATIVO)
                                   VALUES (?,?,?,?,?,?,?,?,?))");
        Insert outros(
            db_, R"(INSERT INTO "KELMO_GER.OBJETO_CUSTO_FUNCIONARIO" (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO)
                              VALUES (?,?))");
        // The first code used is 1001. Users with an employee record come first, and the generated
        // employees go on from there.
        int codigo = 1000;
        for (const UserDef& u : kUsers) {
            if (u.objetoCusto < 0) continue;
            ++codigo;
            // 0 means an employee without a cost object, stored as NULL.
            const std::optional<int> objeto =
                u.objetoCusto ? std::optional<int>(u.objetoCusto) : std::nullopt;
            funcionario.row(codigo, u.nome, u.user, u.empresa, objeto, u.alteraEmpenho, "Comprador",
                            day(-rng.between(400, 4000)), u.ativo ? 1 : 0);
            for (int o : u.outrosObjetos) outros.row(o, codigo);
            // Lets requests() find the author's own employee record by user name.
            userEmployee_.insert(QByteArray(u.user), codigo);
            // Added even for an inactive user, unlike the generated employees below, of whom only
            // the active ones can become requesters.
            employeesByCompany_[u.empresa].push_back({codigo, u.empresa, objeto});
        }
        for (int i = 0; i < employeeCount_; ++i) {
            ++codigo;
            const int empresa = pickCompany(rng);
            const QByteArray nome = utf8(QStringLiteral("%1 %2 %3")
                                             .arg(QString::fromUtf8(rng.pick(kFirstNames)),
                                                  QString::fromUtf8(rng.pick(kLastNames)),
                                                  QString::fromUtf8(rng.pick(kLastNames))));
            const std::optional<int> objeto =
                rng.percent(80) ? std::optional<int>(rng.pick(activeCostObjects_)) : std::nullopt;
            // Comes to 20 percent with the right, 40 percent without it and 40 percent NULL, since
            // the second draw halves the remaining 80.
            const std::optional<int> altera = rng.percent(20)
                                                  ? std::optional<int>(1)
                                                  : (rng.percent(50) ? std::optional<int>(0) : std::nullopt);
            const int ativo = rng.percent(95) ? 1 : 0;
            funcionario.row(codigo, nome, Null{}, empresa, objeto, altera, rng.pick(kJobs),
                            day(-rng.between(30, 9000)), ativo);
            if (rng.percent(30)) {
                const int extra = rng.pick(activeCostObjects_);
                // An extra object equal to the main one is skipped, so the employee doesn't have
                // it twice. Without a main object each extra one is kept.
                if (!objeto || extra != *objeto) outros.row(extra, codigo);
            }
            if (ativo) employeesByCompany_[empresa].push_back({codigo, empresa, objeto});
        }
        counted("KELMO_RH.FUNCIONARIO", funcionario);
        counted("KELMO_GER.OBJETO_CUSTO_FUNCIONARIO", outros);
    }

    int pickCompany(Rng& rng) const {
        // Walks through the weights and subtracts each one it passes: a draw of 65 becomes 25
        // after company 1 and 5 after company 2, which is below 15, so company 3 is chosen.
        int r = rng.below(100);
        for (const CompanyDef& c : kCompanies) {
            if (r < c.weight) return c.code;
            r -= c.weight;
        }
        // Reached only if the weights add up to less than 100.
        return 1;
    }

    void serviceOrders() {
        Rng rng(0x5eed0002);
        Insert os(db_, R"(INSERT INTO "KELMO_MAN.ORDEM_SERVICO" (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA,
                              DESCRICAO_ORDEM_SERVICO, DATA_ABERTURA, DATA_PRE_ENCERRAMENTO, DATA_ENCERRAMENTO)
                          VALUES (?,?,?,?,?,?))");
        for (int i = 1; i <= serviceOrderCount_; ++i) {
            // Companies 1 to 4 only, so company 5 has no service orders and its requests never
            // refer to one.
            const int empresa = 1 + rng.below(4);
            const int aberta = -rng.between(0, 700);
            // Opened between 7:00 and 18:00, written as the fraction of a day.
            const double abertura = day(aberta) + rng.between(7 * 3600, 18 * 3600) / 86400.0;
            const QByteArray descricao = utf8(QStringLiteral("%1 - %2").arg(
                QString::fromUtf8(rng.pick(kServiceActions)), QString::fromUtf8(rng.pick(kEquipments))));
            const int kind = rng.below(100);
            std::optional<double> pre, fim;
            // About 45 percent get a preliminary closing and 30 percent are closed as well.
            // Whatever is drawn, order 1 has at least the preliminary closing and order 2 is
            // closed, so both states are sure to occur.
            if (kind >= 55 || i <= 2) {
                // Never after today: an order opened 10 days ago with a draw of 30 gives day 0,
                // not day 20.
                const int preDay = std::min(0, aberta + rng.between(2, 30));
                // Set to 18:00 of that day; max keeps it from lying before the opening.
                pre = std::max(abertura, day(preDay) + 0.75);
                if (kind >= 70 || i == 2) fim = *pre + rng.between(1, 5);
                // A closing after today is moved back to the preliminary one. Today at 18:00 plus
                // one day lies past the limit of 0.99 (about 23:45 today), so both get the same
                // time.
                if (fim && *fim > day(0) + 0.99) fim = *pre;
            }
            os.row(i, empresa, descricao, abertura, pre, fim);
            serviceOrdersByCompany_[empresa].push_back(i);
        }
        counted("KELMO_MAN.ORDEM_SERVICO", os);
    }

    void warehouses() {
        Insert almox(db_, R"(INSERT INTO "KELMO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA,
                                 CODIGO_OBJETO_CUSTO, LOGRADOURO, CIDADE, UF, ATIVO) VALUES (?,?,?,?,?,?,?,?))");
        Insert endereco(db_, R"(INSERT INTO "KELMO_MAT.ENDERECO_ALMOXARIFADO" (ID_ENDERECO_ALMOXARIFADO,
                                    CODIGO_ALMOXARIFADO, ENDERECO, DESCRICAO) VALUES (?,?,?,?))");
        // Address ids run on over all warehouses: 4 aisles, 5 shelves and 3 levels make 60 each,
        // so warehouse 2 has 61 to 120.
        int id = 0;
        for (const WarehouseDef& w : kWarehouses) {
            const CompanyDef& c = kCompanies[size_t(w.empresa - 1)];
            almox.row(w.code, w.nome, w.empresa,
                      w.objetoCusto ? std::optional<int>(w.objetoCusto) : std::nullopt, w.logradouro,
                      c.cidade, c.uf, w.ativo ? 1 : 0);
            std::vector<int>& places = addresses_[w.code];
            for (char rua : {'A', 'B', 'C', 'D'}) {
                for (int prateleira = 1; prateleira <= 5; ++prateleira) {
                    for (int nivel = 1; nivel <= 3; ++nivel) {
                        ++id;
                        // Shelves are padded to two digits: aisle B, shelf 3, level 2 is "B-03-2".
                        const QByteArray code = QStringLiteral("%1-%2-%3")
                                                    .arg(QLatin1Char(rua))
                                                    .arg(prateleira, 2, 10, QLatin1Char('0'))
                                                    .arg(nivel)
                                                    .toUtf8();
                        const QByteArray text = utf8(QStringLiteral("Rua %1, Prateleira %2, Nível %3")
                                                         .arg(QLatin1Char(rua))
                                                         .arg(prateleira, 2, 10, QLatin1Char('0'))
                                                         .arg(nivel));
                        endereco.row(id, w.code, code, text);
                        places.push_back(id);
                    }
                }
            }
            // An inactive warehouse keeps its addresses and can hold stock, but no request is made
            // for it.
            if (w.ativo) warehousesByCompany_[w.empresa].push_back(w.code);
        }
        counted("KELMO_MAT.ALMOXARIFADO", almox);
        counted("KELMO_MAT.ENDERECO_ALMOXARIFADO", endereco);
    }

    void catalogue() {
        Insert unidade(
            db_, R"(INSERT INTO "KELMO_MAT.UNIDADE_MEDIDA" (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (?,?))");
        for (const auto& [code, nome] : kUnits) unidade.row(code, nome);
        Insert identificacao(
            db_, R"(INSERT INTO "KELMO_MAT.IDENTIFICACAO" (CODIGO_IDENTIFICACAO, DESCRICAO, CONFIRMA, COMPRA)
                                     VALUES (?,?,?,?))");
        identificacao.row(1, "Compra direta", 0, 1);
        identificacao.row(2, "Compra com aprovação", 1, 1);
        identificacao.row(3, "Fabricação própria - não comprar", 0, 0);
        identificacao.row(4, "Compra centralizada na matriz", 1, 1);
        Insert familia(db_, R"(INSERT INTO "KELMO_MAT.FAMILIA" (CODIGO_FAMILIA, NOME) VALUES (?,?))");
        Insert grupo(
            db_, R"(INSERT INTO "KELMO_MAT.GRUPO" (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO, CODIGO_EMPENHO,
                                 CONTA_CONTABIL) VALUES (?,?,?,?,?,?))");
        Insert configurado(db_, R"(INSERT INTO "KELMO_MAT.GRUPO_OBJETO_EMPENHO" (CODIGO_FAMILIA, CODIGO_GRUPO,
                                       CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO) VALUES (?,?,?,?))");
        Insert contaGrupo(
            db_,
            R"(INSERT INTO "KELMO_MAT.GRUPO_CONTA_CONTABIL" (CODIGO_EMPRESA, CODIGO_FAMILIA, CODIGO_GRUPO,
                                      CONTA_ESTOQUE) VALUES (?,?,?,?))");
        for (size_t f = 0; f < kFamilies.size(); ++f) {
            const FamilyDef& fam = kFamilies[f];
            const int codigoFamilia = int(f) + 1;
            familia.row(codigoFamilia, fam.nome);
            for (size_t g = 0; g < fam.groups.size(); ++g) {
                const GroupDef& gr = fam.groups[g];
                const int codigoGrupo = int(g) + 1;
                // Every third group has no commitment of its own.
                const std::optional<int> empenho =
                    (g % 3 == 2) ? std::nullopt : std::optional<int>(fam.empenho);
                const std::optional<int> contaEstoque =
                    fam.contaEstoque ? std::optional<int>(fam.contaEstoque) : std::nullopt;
                // CONTA_CONTABIL holds the account number here, while GRUPO_CONTA_CONTABIL below
                // takes the code of that account in one company: 110402 here, 1004 and 4004 there.
                grupo.row(codigoFamilia, codigoGrupo, gr.nome, gr.ativo ? 1 : 0, empenho, contaEstoque);
                for (const auto& [codigoEmpenho, objeto] : gr.empenhos)
                    configurado.row(codigoFamilia, codigoGrupo, codigoEmpenho,
                                    objeto ? std::optional<int>(objeto) : std::nullopt);
                // Stock accounts exist in companies 1 and 4 only. Both must have the family's
                // account, or value() would answer 0.
                if (fam.contaEstoque) {
                    for (int empresa : {1, 4})
                        contaGrupo.row(empresa, codigoFamilia, codigoGrupo,
                                       stockAccounts_[empresa].value(fam.contaEstoque));
                }
                // Material::grupo refers to the position in groups_. Inactive groups are kept, so
                // materials can belong to them.
                groups_.push_back({int(f), codigoFamilia, codigoGrupo, &gr});
            }
        }
        Insert direitos(
            db_,
            R"(INSERT INTO "KELMO_MAT.GRUPO_USUARIO" (CODIGO_FAMILIA, CODIGO_GRUPO, USUARIO, SOLICITA_COMPRA)
                                VALUES (?,?,?,?))");
        Rng rng(0x5eed0004);
        for (const UserDef& u : kUsers) {
            for (const FlatGroup& g : groups_) {
                // Drawn for each user and group, so a user with 60 percent gets about 60 percent
                // of the groups, not an exact number.
                if (!rng.percent(u.groupsPercent)) continue;
                // Some rights are only for consulting: no purchase requests.
                const int solicita = (u.groupsPercent == 100 || rng.percent(85)) ? 1 : 0;
                direitos.row(g.codigoFamilia, g.codigoGrupo, u.user, solicita);
            }
        }
        counted("KELMO_MAT.UNIDADE_MEDIDA", unidade);
        counted("KELMO_MAT.IDENTIFICACAO", identificacao);
        counted("KELMO_MAT.FAMILIA", familia);
        counted("KELMO_MAT.GRUPO", grupo);
        counted("KELMO_MAT.GRUPO_OBJETO_EMPENHO", configurado);
        counted("KELMO_MAT.GRUPO_CONTA_CONTABIL", contaGrupo);
        counted("KELMO_MAT.GRUPO_USUARIO", direitos);
    }

    void materials() {
        // Each material takes a varying number of draws from this one sequence, so a change to one
        // step below alters the materials that follow as well.
        Rng rng(0x5eed0005);
        Insert material(
            db_, R"(INSERT INTO "KELMO_MAT.MATERIAL" (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO,
                                    CODIGO_UNIDADE_MEDIDA, CODIGO_IDENTIFICACAO, CODIGO_ALMOXARIFADO, APLICACAO_DIRETA,
                                    TIPO_MATERIAL, SITUACAO, DATA_VISTO, LEAD_TIME, ESTOQUE_MINIMO, ESTOQUE_MAXIMO)
                                VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?))");
        Insert historico(
            db_, R"(INSERT INTO "KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL" (ID_HISTORICO_BLOQUEIO_MATERIAL,
                                     CODIGO_MATERIAL, DATA, TIPO, MOTIVO, USUARIO) VALUES (?,?,?,?,?,?))");
        Insert conversao(
            db_, R"(INSERT INTO "KELMO_MAT.CONVERSAO_UNIDADE" (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO,
                                     FATOR_CONVERSAO, UNIDADE_DEFAULT) VALUES (?,?,?,?))");
        Insert estoque(
            db_,
            R"(INSERT INTO "KELMO_MAT.ESTOQUE" (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ID_ENDERECO_ALMOXARIFADO,
                                   ESTOQUE_MINIMO, ESTOQUE_MAXIMO, ATIVO) VALUES (?,?,?,?,?,?))");
        Insert movimento(
            db_, R"(INSERT INTO "KELMO_MAT.MOVIMENTO_ESTOQUE" (ID_MOVIMENTO_ESTOQUE, CODIGO_ALMOXARIFADO,
                                     CODIGO_MATERIAL, DATA, TIPO_MOVIMENTO, QUANTIDADE, VALOR_UNITARIO)
                                 VALUES (?,?,?,?,?,?,?))");
        const std::vector<int> leadTimes = {3, 5, 7, 10, 15, 20, 30, 45, 60};
        const std::vector<int> minimos = {0, 2, 5, 10, 20, 50, 100};
        const QString reasons[] = {QStringLiteral("Material com defeito de fabricação"),
                                   QStringLiteral("Substituído por novo código"),
                                   QStringLiteral("Aguardando homologação do fornecedor")};
        // Includes the inactive warehouse, so that it can have stock too.
        std::vector<int> allWarehouses;
        for (const WarehouseDef& w : kWarehouses) allWarehouses.push_back(w.code);
        qint64 historyId = 0, movementId = 0;
        materials_.reserve(size_t(materialCount_));
        // Material i ends up at materials_[i - 1]; requests() turns a code into an index that way,
        // so no number may be skipped here.
        for (qint64 i = 1; i <= materialCount_; ++i) {
            Material m;
            // Each group is equally likely, inactive ones included.
            m.grupo = rng.below(int(groups_.size()));
            const FlatGroup& g = groups_[size_t(m.grupo)];
            const FamilyDef& fam = kFamilies[size_t(g.familia)];
            m.familia = g.familia;
            // Gives names such as "PARAFUSO SEXTAVADO M8 X 30 ZINCADO". Nothing compares them, so
            // a name can occur more than once.
            m.nome = upper(
                QStringLiteral("%1 %2 %3")
                    .arg(QString::fromUtf8(g.def->nouns[size_t(rng.below(int(g.def->nouns.size())))]),
                         QString::fromUtf8(rng.pick(fam.specs)), QString::fromUtf8(rng.pick(fam.finishes))));
            const int r = rng.below(100);
            // Shares of 55, 35, 5 and 5 percent for the codes 1 to 4 that catalogue() wrote to
            // IDENTIFICACAO.
            const int identificacao = r < 55 ? 1 : r < 90 ? 2 : r < 95 ? 3 : 4;
            // Materials not chosen by the group's own share fall through to more draws: 8 percent
            // of them become 1 all the same, a tenth of the rest (about 9 percent) -1 for NULL,
            // and what remains 0.
            if (rng.percent(g.def->diretaPercent))
                m.aplicacaoDireta = 1;
            else
                m.aplicacaoDireta = rng.percent(8) ? 1 : rng.percent(10) ? -1 : 0;
            const int roll = rng.below(100);
            // 35 percent have no lead time, 10 percent have 0 and the rest get one from the list.
            m.leadTime = roll < 35   ? std::nullopt
                         : roll < 45 ? std::optional<int>(0)
                                     : std::optional<int>(rng.pick(leadTimes));
            // From 5.00 to 2004.99, rounded to whole cents.
            m.preco = std::round((5.0 + double(rng.below(200000)) / 100.0) * 100.0) / 100.0;
            // Stock rows: usually one to three warehouses; a few materials have none.
            if (!rng.percent(1)) {
                m.almoxarifados.push_back(rng.pick(allWarehouses));
                // A second warehouse is tried in 35 percent of the cases, and a third in 10
                // percent of those, because the break ends the loop at the first miss. A warehouse
                // drawn twice is dropped, so a material has at most one stock row in each.
                for (int extra : {35, 10}) {
                    if (!rng.percent(extra)) break;
                    const int w = rng.pick(allWarehouses);
                    if (std::find(m.almoxarifados.begin(), m.almoxarifados.end(), w) == m.almoxarifados.end())
                        m.almoxarifados.push_back(w);
                }
            }
            // The default warehouse is one with a stock row if the material has any.
            const int almoxPadrao =
                m.almoxarifados.empty() ? rng.pick(allWarehouses) : m.almoxarifados.front();
            const bool bloqueado = rng.percent(3);
            const std::optional<double> visto =
                rng.percent(95) ? std::optional<double>(day(-rng.between(30, 2500))) : std::nullopt;
            std::optional<double> minimo, maximo;
            if (!rng.percent(15)) {
                // The maximum is always above the minimum: 20 with a factor of 3 gives 70, and 0
                // gives 10 with any factor.
                minimo = double(rng.pick(minimos));
                maximo = *minimo * rng.between(2, 5) + 10;
            }
            const char* unidade = g.def->unidade;
            // SITUACAO is drawn apart from the blocking history below, so the two can disagree.
            material.row(i, m.nome, g.codigoFamilia, g.codigoGrupo, unidade, identificacao, almoxPadrao,
                         m.aplicacaoDireta < 0 ? std::nullopt : std::optional<int>(m.aplicacaoDireta),
                         fam.servico ? "S" : "M", bloqueado ? "B" : "A", visto, m.leadTime, minimo, maximo);

            // Blocking history of a few materials; the latest entry decides over SITUACAO.
            if (rng.percent(6)) {
                // Sequences of blocking (B) and release (D), oldest first. "D" alone is a release
                // with no blocking before it.
                static const char* const patterns[] = {"B", "BD", "BDB", "D"};
                const char* pattern = patterns[rng.below(4)];
                int when = -rng.between(200, 900);
                for (const char* t = pattern; *t; ++t) {
                    // Each entry is 5 to 150 days after the one before. `when` can run past today,
                    // which is why the date written is capped at day 0.
                    when += rng.between(5, 150);
                    // One character and its terminator, since t points into the pattern and would
                    // read on to the pattern's end.
                    const char tipo[2] = {*t, 0};
                    historico.row(++historyId, i, day(std::min(when, 0)), QByteArray(tipo),
                                  *t == 'B' ? utf8(reasons[rng.below(3)])
                                            : utf8(QStringLiteral("Liberado pela engenharia")),
                                  "KELMO");
                }
            }

            // Units of purchase: usually a default one, sometimes a pack as well; a few lack a default.
            const int units = rng.below(100);
            // Requests use the material's own unit in each case, also when no default row is
            // written.
            m.unidadePedido = unidade;
            if (units < 94) conversao.row(i, unidade, 1.0, 1);
            if (units < 24 || units >= 94) {
                const auto& [pack, factor] = rng.pick(kPackUnits);
                // A pack equal to the own unit is left out, as it would be a second row for the
                // same unit. A material without a default can then end up with no conversion at
                // all.
                if (QByteArray(pack) != unidade) conversao.row(i, pack, factor, 0);
            }

            for (int w : m.almoxarifados) {
                // Addresses of this warehouse only, so a stock row never points to a shelf in
                // another one.
                const std::vector<int>& places = addresses_[w];
                const std::optional<int> place =
                    rng.percent(80) ? std::optional<int>(places[size_t(rng.below(int(places.size())))])
                                    : std::nullopt;
                std::optional<double> eMin, eMax;
                // The draw comes first, so it is made for materials without limits too. The values
                // are half of the material's, with 1 added to the maximum: 20 and 70 give 10 and
                // 36.
                if (rng.percent(40) && minimo) {
                    eMin = *minimo / 2;
                    eMax = *maximo / 2 + 1;
                }
                estoque.row(w, i, place, eMin, eMax, rng.percent(97) ? 1 : 0);
                // Filled even when the stock row is inactive, so such materials can be requested
                // too.
                materialsByWarehouse_[w].push_back(int(i));
                if (fam.servico) continue;
                // Movements over the last two years: a first entry, then exits and a few more entries.
                int when = -rng.between(400, 700);
                // Running balance of this material in this warehouse. It starts with the first
                // entry and helps to decide which movement comes next.
                double saldo = rng.between(50, 500);
                // The first entry is at 9:00 and has the base price unchanged.
                movimento.row(++movementId, w, i, day(when) + 0.375, "E", saldo, m.preco);
                const int count = rng.between(2, 7);
                // Ends early once a movement has reached today, so that several can't pile up on
                // day 0.
                for (int k = 0; k < count && when < 0; ++k) {
                    when = std::min(0, when + rng.between(20, 120));
                    const double t = day(when) + rng.between(7 * 3600, 18 * 3600) / 86400.0;
                    // With less than 5 left an entry is forced; otherwise about one movement in
                    // five is an entry.
                    if (rng.percent(20) || saldo < 5) {
                        const double q = rng.between(20, 300);
                        saldo += q;
                        // The unit value lies between 90 and 119 percent of the base price: 10.00
                        // gives 9.00 to 11.90.
                        movimento.row(++movementId, w, i, t, "E", q,
                                      std::round(m.preco * (0.9 + rng.below(30) / 100.0) * 100) / 100);
                    } else {
                        // An exit takes at most what is there, so the balance never drops below
                        // zero: with 12 left and a draw of 30, 12 go out and the next movement is
                        // an entry.
                        const double q = std::min(saldo, double(rng.between(1, 40)));
                        saldo -= q;
                        movimento.row(++movementId, w, i, t, "S", q, Null{});
                    }
                }
            }
            materials_.push_back(std::move(m));
        }
        counted("KELMO_MAT.MATERIAL", material);
        counted("KELMO_MAT.HISTORICO_BLOQUEIO_MATERIAL", historico);
        counted("KELMO_MAT.CONVERSAO_UNIDADE", conversao);
        counted("KELMO_MAT.ESTOQUE", estoque);
        counted("KELMO_MAT.MOVIMENTO_ESTOQUE", movimento);
    }

    // Users who write the requests of a company (active or not: old requests keep their author).
    std::vector<QByteArray> authors(int empresa) const {
        std::vector<QByteArray> out;
        for (const UserDef& u : kUsers)
            if (std::find(u.empresas.begin(), u.empresas.end(), empresa) != u.empresas.end())
                out.emplace_back(u.user);
        return out;
    }

    void requests() {
        Rng rng(0x5eed0006);
        Insert solicitacao(
            db_, R"(INSERT INTO "KELMO_MAT.SOLICITACAO_COMPRA" (ID_SOLICITACAO_COMPRA, ANO_SOLICITACAO,
            NUMERO_SOLICITACAO, CODIGO_EMPRESA, ORIGEM, TIPO, DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA,
            CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, CODIGO_FUNCIONARIO,
            SEQUENCIAL_ORDEM_SERVICO, APROVADO, DATA_APROVACAO, AUTORIZANTE, ANO_PROCESSO, NUMERO_PROCESSO, ORDEM_COMPRA,
            ID_ITEM_COMPRA, DATA_BAIXA, PREVISAO_ENTREGA, MARCA, FORMA, PRIORIDADE, OBSERVACAO, USO_INTERNO, CODIGO_USUARIO)
            VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?))");
        Insert ordem(
            db_,
            R"(INSERT INTO "KELMO_MAT.ORDEM_COMPRA" (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, DATA,
                                 FORNECEDOR, SITUACAO) VALUES (?,?,?,?,?,?))");
        Insert item(
            db_,
            R"(INSERT INTO "KELMO_MAT.ITEM_ORDEM_COMPRA" (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,
                                CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO)
                            VALUES (?,?,?,?,?,?,?,?))");
        Insert anexo(
            db_,
            R"(INSERT INTO "KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS" (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO,
                                 NUMERO_SOLICITACAO, NOME_ARQUIVO, OBSERVACAO, ANEXO, ENVIAR_FORNECEDOR, USUARIO, DATA)
                             VALUES (?,?,?,?,?,?,?,?,?))");
        std::map<int, std::vector<QByteArray>> authorsByCompany;
        for (const CompanyDef& c : kCompanies) authorsByCompany[c.code] = authors(c.code);
        // Converted once to QByteArray, so that a picked text and the empty QByteArray(), which is
        // stored as NULL, have one type in the conditional expressions further down.
        std::vector<QByteArray> observacoes, usos, marcas;
        for (const char* t : kObservations) observacoes.emplace_back(t);
        for (const char* t : kInternalUses) usos.emplace_back(t);
        for (const char* t : kBrands) marcas.emplace_back(t);
        const QByteArray approvers[] = {"KELMO", "FERNANDA"};
        // One counter per year for purchase processes and purchase orders together, so a process
        // and an order never take the same number from it separately.
        std::map<int, int> processByYear;
        // The order being filled, by company. Items of one order thus belong to requests of one
        // company.
        std::map<int, OpenOrder> openOrders;
        qint64 itemId = 0, attachmentId = 0;
        // Days covered before today; span + 1 counts today as well.
        const int span = 730;
        for (qint64 i = 0; i < requestCount_; ++i) {
            // Serves as both id and number. It runs on over the years and doesn't start again in
            // January.
            const qint64 numero = i + 1;
            // Dated in order over the last two years; the very last one at 23:59 of its day.
            const int offset = -span + int((i * (span + 1)) / std::max<qint64>(1, requestCount_));
            // Example for the offset with 3000 requests: i = 1500 gives 1500 * 731 / 3000 = 365,
            // so 365 days ago, and i = 2999 gives 730, so today. With fewer than 731 requests the
            // last one falls before today.
            const bool last = i == requestCount_ - 1;
            // The other requests fall between 7:00 and 18:59. Within one day their times needn't
            // follow their numbers.
            const double data = day(offset) + (last ? (23 * 3600 + 59 * 60) / 86400.0
                                                    : rng.between(7 * 3600, 18 * 3600 + 59 * 60) / 86400.0);
            // Taken from the day of the request, not from today.
            const int ano = yearOf(todayDays_ + offset);
            const int age = -offset;

            const int empresa = pickCompany(rng);
            const std::vector<int>& almoxs = warehousesByCompany_[empresa];
            const int almox = almoxs[size_t(rng.below(int(almoxs.size())))];
            const std::vector<int>& stocked = materialsByWarehouse_[almox];
            // Prefers a material with a stock row in that warehouse; only when there is none can
            // it be any material.
            const int codigoMaterial = stocked.empty() ? 1 + rng.below(int(materialCount_))
                                                       : stocked[size_t(rng.below(int(stocked.size())))];
            const Material& m = materials_[size_t(codigoMaterial - 1)];
            const FlatGroup& g = groups_[size_t(m.grupo)];
            const FamilyDef& fam = kFamilies[size_t(g.familia)];
            // Type 2 stands for direct application. Materials marked for it always get it, the
            // others in 12 percent of the cases.
            const int tipo = (m.aplicacaoDireta == 1 || rng.percent(12)) ? 2 : 1;
            // Goods measured by weight, volume or length are requested in half steps from 1 to
            // 500, the others in whole numbers from 1 to 50.
            const bool granel = m.unidadePedido == "KG" || m.unidadePedido == "L" || m.unidadePedido == "M";
            const double quantidade = granel ? rng.between(2, 1000) / 2.0 : rng.between(1, 50);

            const QByteArray& autor = rng.pick(authorsByCompany[empresa]);
            std::optional<int> funcionario, objeto;
            const auto own = userEmployee_.constFind(autor);
            const std::vector<Employee>& staff = employeesByCompany_[empresa];
            // An author with an employee record is the requester in 60 percent of the cases;
            // otherwise an employee of the company is drawn. If the company has no staff, that
            // second case leaves the requester NULL.
            if (own != userEmployee_.constEnd() && rng.percent(60)) {
                funcionario = *own;
            } else if (!staff.empty()) {
                const Employee& e = staff[size_t(rng.below(int(staff.size())))];
                funcionario = e.codigo;
                objeto = e.objetoCusto;
            }
            // Covers an employee without a cost object and also an author who is the requester,
            // since that branch doesn't fill in objeto.
            if (!objeto) objeto = rng.pick(activeCostObjects_);
            // Commitments share their numbers with the accounts, so a stock account number can
            // stand here. In the first family a request of type 1 gets 110402 and one of type 2
            // gets 310101. Services have no stock account and use the family's commitment with
            // either type.
            const int empenho = (tipo == 1 && fam.contaEstoque) ? fam.contaEstoque : fam.empenho;
            std::optional<int> os;
            const std::vector<int>& orders = serviceOrdersByCompany_[empresa];
            // Any order of the company can be chosen, open or closed.
            if (tipo == 2 && !orders.empty() && rng.percent(50))
                os = orders[size_t(rng.below(int(orders.size())))];
            // 3 marks a request with a service order. Without one the shares are 90 percent for 1,
            // 7 for 2 and 3 for 4.
            const int origem = os ? 3 : rng.percent(90) ? 1 : rng.percent(70) ? 2 : 4;

            // Status: older requests have mostly gone through purchasing.
            const int r = rng.below(100);
            // Used only inside this loop and never stored; it decides which of the columns below
            // are filled.
            enum Status { Aguardando, Aprovada, NaoAprovada, EmCompra, Comprada, Baixada } status;
            // r is compared with running totals. Over 60 days old: 5 percent Aguardando, 10
            // Aprovada, 8 NaoAprovada, 12 EmCompra, 10 Baixada and 55 Comprada. Newer ones: 35
            // Aguardando, 25 Aprovada, 10 NaoAprovada, 15 EmCompra and 15 Comprada, with no
            // Baixada.
            if (age > 60)
                status = r < 5    ? Aguardando
                         : r < 15 ? Aprovada
                         : r < 23 ? NaoAprovada
                         : r < 35 ? EmCompra
                         : r < 45 ? Baixada
                                  : Comprada;
            else
                status = r < 35   ? Aguardando
                         : r < 60 ? Aprovada
                         : r < 70 ? NaoAprovada
                         : r < 85 ? EmCompra
                                  : Comprada;
            // An order is dated 2 to 10 days after its request, or today if that is sooner, so
            // requests of the last five days are kept in purchasing instead.
            if (age <= 5 && status == Comprada) status = EmCompra;

            QByteArray aprovado = "S";
            std::optional<double> dataAprovacao, baixa;
            std::optional<QByteArray> autorizante;
            std::optional<int> anoProcesso, numeroProcesso, idItem;
            // A request without an order gets 0 here, not NULL.
            int ordemCompra = 0;
            // Up to three days after the request, but not after today.
            const int approvalDay = std::min(0, offset + rng.between(0, 3));
            if (status == Aguardando) {
                aprovado = "P";
                if (rng.percent(3)) {  // a process opened before the approval came
                    anoProcesso = ano;
                    numeroProcesso = ++processByYear[ano];
                }
            } else {
                aprovado = status == NaoAprovada ? "N" : "S";
                dataAprovacao = day(approvalDay) + rng.between(8 * 3600, 17 * 3600) / 86400.0;
                // On the same day the drawn hour can lie before the request. The approval is then
                // put ten minutes after it: requested at 15:00, drawn 9:00, stored 15:10.
                if (*dataAprovacao < data) dataAprovacao = data + 600 / 86400.0;
                autorizante = approvers[rng.below(2)];
            }
            // ANO_PROCESSO stays NULL in this case; only the number is filled, with 0.
            if (status == Aprovada && rng.percent(3)) numeroProcesso = 0;  // process cleared
            if (status == EmCompra) {
                anoProcesso = ano;
                numeroProcesso = ++processByYear[ano];
            }
            // Settled without a purchase order, at noon of a day 5 to 30 days after the request,
            // or today at the latest.
            if (status == Baixada) baixa = day(std::min(0, offset + rng.between(5, 30))) + 0.5;
            if (status == Comprada) {
                const int orderDay = std::min(0, offset + rng.between(2, 10));
                const int orderYear = yearOf(todayDays_ + orderDay);
                // A reference, so the changes below stay in the map for the company's next
                // request. The first access creates an entry with numero 0.
                OpenOrder& open = openOrders[empresa];
                // A new order is opened when there is none yet, the current one has five items, it
                // is more than 10 days older than this order day, or the year differs. An order of
                // day -100 still takes an item of day -90, but not one of day -89.
                if (open.numero == 0 || open.items >= 5 || orderDay - open.day > 10 ||
                    open.ano != orderYear) {
                    open.ano = orderYear;
                    open.numero = ++processByYear[orderYear];
                    open.day = orderDay;
                    open.items = 0;
                    // An order more than 45 days old counts as closed and gets SITUACAO "E", a
                    // newer one "A".
                    const bool fechada = -orderDay > 45;
                    ordem.row(open.ano, open.numero, empresa, day(orderDay) + 0.6, rng.pick(kSuppliers),
                              fechada ? "E" : "A");
                }
                ++open.items;
                // Judged by the day the order was opened, not by this request's own order day, so
                // that all items agree with the SITUACAO already written.
                const bool fechada = -open.day > 45;
                // A closed order is fully received. In an open one 30 percent of the items have
                // half, rounded down (7 gives 3, 1 gives 0), and the others nothing.
                const double recebida =
                    fechada ? quantidade : (rng.percent(30) ? std::floor(quantidade / 2) : 0.0);
                const double preco = std::round(m.preco * (0.9 + rng.below(30) / 100.0) * 100) / 100;
                item.row(++itemId, open.ano, open.numero, codigoMaterial, almox, quantidade, recebida, preco);
                // The order's year and number double as those of the process.
                anoProcesso = open.ano;
                numeroProcesso = open.numero;
                ordemCompra = open.numero;
                idItem = itemId;
                // Of the items in closed orders 40 percent are settled, 10 to 40 days after the
                // order; those in open orders never are.
                if (fechada && rng.percent(40))
                    baixa = day(std::min(0, open.day + rng.between(10, 40))) + 0.5;
            }
            // Expected delivery, counted from the day of the request, so it may lie in the future.
            // A lead time of 0 gives the same day. Without a lead time 60 percent get 15 days and
            // the rest NULL.
            std::optional<double> previsao;
            if (m.leadTime)
                previsao = day(offset + *m.leadTime);
            else if (rng.percent(60))
                previsao = day(offset + 15);

            // The values follow the column list of the statement one by one. `objeto` fills both
            // CODIGO_OBJETO_CUSTO and CODIGO_OBJETO_CUSTO_ORCAMENTO.
            solicitacao.row(numero, ano, numero, empresa, origem, tipo, data, codigoMaterial, quantidade,
                            m.unidadePedido, almox, objeto, objeto, empenho, funcionario, os, aprovado,
                            dataAprovacao, autorizante, anoProcesso, numeroProcesso, ordemCompra, idItem,
                            baixa, previsao, rng.percent(25) ? rng.pick(marcas) : QByteArray(), 1,
                            rng.percent(10) ? 1 : 0, rng.percent(30) ? rng.pick(observacoes) : QByteArray(),
                            rng.percent(10) ? rng.pick(usos) : QByteArray(), autor);

            // Attachments of a few requests.
            if (rng.percent(3) || i < 3) {
                // Besides the random 3 percent the first three requests always have files. They
                // start with kind 0, 1 and 2, so three requests are enough to show each kind.
                const int files = rng.between(1, 2);
                for (int k = 0; k < files; ++k) {
                    // With two files the kinds are neighbours and so never the same, which keeps
                    // the file names within one request different.
                    const int kind = (int(i) + k) % 3;
                    QByteArray nome, conteudo, observacao;
                    if (kind == 0) {
                        nome = QByteArray("orcamento_") + QByteArray::number(numero) + ".txt";
                        conteudo = utf8(
                            QStringLiteral("Orçamento %1/%2\r\nFornecedor: %3\r\nMaterial: %4\r\n"
                                           "Quantidade: %5\r\nValor unitário: R$ %6\r\nValidade: 15 dias\r\n")
                                .arg(numero)
                                .arg(ano)
                                .arg(QString::fromUtf8(rng.pick(kSuppliers)), QString::fromUtf8(m.nome))
                                .arg(quantidade)
                                .arg(m.preco, 0, 'f', 2));
                        observacao = utf8(QStringLiteral("Orçamento do fornecedor"));
                    } else if (kind == 1) {
                        nome = QByteArray("foto_") + QByteArray::number(numero) + ".bmp";
                        // Seven tints by number, from 0x303030 to 0xae904e. The steps are small
                        // enough that no channel overflows into the next: the highest reaches 0x30
                        // + 6 * 0x15 = 0xae.
                        const uint32_t tint = uint32_t(0x303030 + (numero % 7) * 0x151005);
                        // A chessboard of 4 x 4 pixel fields, 6 across and 4 down.
                        conteudo = windowsBitmap(24, 16, [tint](int x, int y) -> uint32_t {
                            return ((x / 4 + y / 4) % 2) ? tint : 0xe0e0e0;
                        });
                        observacao =
                            rng.percent(50) ? utf8(QStringLiteral("Foto do item danificado")) : QByteArray();
                    } else {
                        nome = QByteArray("especificacao_") + QByteArray::number(numero) + ".txt";
                        conteudo = utf8(
                            QStringLiteral("Especificação técnica\r\nMaterial: %1\r\nNorma: ABNT NBR 8800\r\n"
                                           "Observação: fornecer certificado de qualidade.\r\n")
                                .arg(QString::fromUtf8(m.nome)));
                        observacao = utf8(QStringLiteral("Especificação técnica"));
                    }
                    // Up to two days after the request, with today as the latest; no time of day
                    // is added.
                    const double quando = day(std::min(0, offset + rng.between(0, 2)));
                    // The two text files are marked for sending to the supplier, the photo isn't.
                    anexo.row(++attachmentId, ano, numero, nome, observacao, Blob{conteudo},
                              kind == 1 ? 0 : 1, autor, quando);
                }
            }
        }
        // Numbers run from 1 without gaps, so the last one equals the count.
        lastRequestNumber_ = requestCount_;
        lastAttachmentId_ = attachmentId;
        counted("KELMO_MAT.SOLICITACAO_COMPRA", solicitacao);
        counted("KELMO_MAT.ORDEM_COMPRA", ordem);
        counted("KELMO_MAT.ITEM_ORDEM_COMPRA", item);
        counted("KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS", anexo);
    }

    void sequences() {
        // The numbered placeholders let row() take the name first, although START_WITH comes first
        // in the SQL. These updates go through Insert as well, but aren't reported in the summary.
        Insert seq(db_, R"(UPDATE "SYS.SEQUENCES" SET START_WITH = ?2 WHERE SEQUENCE_NAME = ?1)");
        // The next number handed out has to follow the last one used here, or it would meet an
        // existing row: after 3000 requests the sequence starts with 3001.
        seq.row("KELMO_MAT.SQ_SOLICITACAO_COMPRA", lastRequestNumber_ + 1);
        seq.row("KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS", lastAttachmentId_ + 1);
    }

    // Borrowed from createDemoDatabase, which opens and closes it.
    sqlite3* db_;
    QDate today_;
    int todayDays_ = 0;
    qint64 materialCount_ = 0, requestCount_ = 0;
    int employeeCount_ = 0, serviceOrderCount_ = 0;
    qint64 lastRequestNumber_ = 0, lastAttachmentId_ = 0;
    std::vector<int> activeCostObjects_;
    // By head company: account number to CODIGO_CONTA_CONTABIL. It holds all accounts of the
    // company, not only those for stock.
    std::map<int, QHash<int, int>> stockAccounts_;
    QHash<QByteArray, int> userEmployee_;
    std::map<int, std::vector<Employee>> employeesByCompany_;
    std::map<int, std::vector<int>> serviceOrdersByCompany_;
    std::map<int, std::vector<int>> warehousesByCompany_;
    // Address ids by warehouse, from which materials() picks a shelf.
    std::map<int, std::vector<int>> addresses_;
    // Material codes by warehouse, each at most once in a list.
    std::map<int, std::vector<int>> materialsByWarehouse_;
    std::vector<FlatGroup> groups_;
    std::vector<Material> materials_;
};

// A missing file is fine. One that can't be deleted, for example because another program holds it,
// stops the run before the new database is opened.
void removeFile(const QString& path) {
    if (QFile::exists(path) && !QFile::remove(path))
        throw db::DatabaseError(QStringLiteral("Cannot replace the file %1").arg(path));
}

// Drops the indexes created by CREATE INDEX and answers their statements.
QStringList withdrawIndexes(sqlite3* db) {
    QStringList names, statements;
    sqlite3_stmt* st = nullptr;
    // sql is NULL for the indexes SQLite makes itself for PRIMARY KEY and UNIQUE. Those can't be
    // dropped and stay in place.
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL",
                           -1, &st, nullptr) != SQLITE_OK)
        fail(db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        statements << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    // The query must be finished before the first DROP INDEX, because SQLite refuses to drop an
    // index while a statement is still reading. That is why the names are collected first.
    sqlite3_finalize(st);
    for (const QString& name : names) {
        QString quoted = name;
        // Inside a quoted SQL name a double quote is written twice.
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        exec(db, QStringLiteral("DROP INDEX \"%1\"").arg(quoted).toUtf8().constData());
    }
    return statements;
}

}  // namespace

// On failure it closes the connection and passes the error on. An incomplete file can be left
// behind, which the next call with the same path removes.
DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options) {
    // The side files go with the main one: a journal or WAL left from the old database could
    // otherwise be applied to the new file of the same name.
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        removeFile(path + suffix);
    removeFile(sequenceFilePath(path));
    // Outside the try block: if this throws, there is no connection here to close.
    sqlite3* db = openHostDatabase(path, true);
    try {
        // These settings have to come before BEGIN, since within a transaction SQLite ignores
        // foreign_keys and doesn't switch the journal off. Without a journal a failed run can't be
        // rolled back. A negative cache size is in KiB, here 256 MiB.
        exec(db,
             "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF; PRAGMA "
             "cache_size = -262144");
        createSchema(db);
        // One transaction for all rows spares a commit for each of them.
        exec(db, "BEGIN");
        // Secondary indexes are built once the rows are in: sorting beats inserting entry by entry.
        const QStringList indexes = withdrawIndexes(db);
        Generator generator(db, options);
        generator.run();
        // These are the statements withdrawIndexes read, so the indexes come back with the same
        // names and columns. A UNIQUE one among them would report duplicate rows only at this
        // point.
        for (const QString& sql : indexes) exec(db, sql.toUtf8().constData());
        setRolePassword(db, QStringLiteral("KELMO_USER"), options.rolePassword);
        exec(db, "COMMIT");
        // Collects statistics for the query planner, so it needs the finished rows and indexes.
        exec(db, "ANALYZE");
        // Both need the transaction to be over. WAL mode is stored in the file and holds for later
        // connections, whereas foreign_keys applies to this connection alone.
        exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL");
        DemoSummary summary = generator.summary;
        sqlite3_close(db);
        return summary;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

}  // namespace kelmodb
