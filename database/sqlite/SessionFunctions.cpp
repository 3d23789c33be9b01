// Functions of the database session: user, company, screen permissions, roles, error texts and
// the accounting inconsistencies of the session.

#include "database/sqlite/RolePassword.h"
#include "database/sqlite/Session.h"

#include <QStringList>

namespace kelmodb {

namespace {

// --- user and role

void oraLogin(Session& s, const Args& args, Result& result) {
    // Names are compared in capitals, so the rows of KELMO.USUARIO must hold them that way to be
    // found.
    const QString user = args.text(0).trimmed().toUpper();
    if (user.isEmpty()) throw OraError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    Sql q(s.db, R"(SELECT ATIVO, CODIGO_EMPRESA FROM "KELMO.USUARIO" WHERE USUARIO = ?1)");
    q.bindText(1, user);
    if (!q.step()) throw OraError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    // A Null ATIVO reads as 0 and therefore counts as locked too.
    if (q.integer(0) != 1) throw OraError(QStringLiteral("ORA-28000: the account is locked"));
    // The session changes only from here on, after the last check that can raise, so a refused
    // login leaves the previous user and state in place.
    s.user = user;
    s.empresa = q.isNull(1) ? std::nullopt : std::optional<qint64>(q.integer(1));
    s.tela.clear();
    s.roles.clear();
    // ORA_CURRVAL raises again until the new user draws a value. The counters behind ORA_NEXTVAL
    // are not touched, so numbering goes on.
    s.currval.clear();
    s.inconsistencias.clear();
    result.null();
}

void oraUser(Session& s, const Args&, Result& result) {
    result.text(s.requireUser());
}

// Adds a role to those the session holds; earlier ones stay until the next login.
void oraSetRole(Session& s, const Args& args, Result& result) {
    s.requireUser();
    const QString role = args.text(0).trimmed().toUpper();
    Sql q(s.db,
          R"(SELECT PASSWORD_SALT, PASSWORD_HASH, HASH_ITERATIONS FROM "SYS.ROLES" WHERE ROLE_NAME = ?1)");
    q.bindText(1, role);
    if (!q.step()) throw OraError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
    PasswordHash stored;
    // A role stored without salt or hash yields empty arrays here, which passwordMatches refuses
    // for any password. Such a role cannot be set.
    stored.salt = q.blob(0);
    stored.hash = q.blob(1);
    stored.iterations = int(q.integer(2));
    if (!passwordMatches(args.text(1), stored))
        throw OraError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
    s.roles.insert(role);
    result.null();
}

// --- KELMO.PKG_KELMO

void getEmpresa(Session& s, const Args&, Result& result) {
    if (s.empresa)
        result.integer(*s.empresa);
    else
        result.null();
}

void setEmpresa(Session& s, const Args& args, Result& result) {
    // A Null argument clears the company, and GET_EMPRESA then returns Null.
    s.empresa = args.integer(0);
    result.null();
}

void setTela(Session& s, const Args& args, Result& result) {
    s.tela = args.text(0).trimmed().toUpper();
    result.null();
}

void getTela(Session& s, const Args&, Result& result) {
    result.text(s.tela);
}

// The session's company and screen are kept by the connection, apart from its transactions: 1.
void estadoAutonomo(Session&, const Args&, Result& result) {
    result.integer(1);
}

// Shared by the three GET_NO_ functions. `sql` must select one column and take the user as ?1 and
// the screen as ?2. The result is Null when no screen is set, no row exists or the column is Null,
// so callers can tell "nothing recorded" from a stored 0. Without a logged-on user it raises, even
// when no screen is set.
void permissaoTela(Session& s, Result& result, const char* sql) {
    const QString& user = s.requireUser();
    if (s.tela.isEmpty()) {
        result.null();
        return;
    }
    Sql q(s.db, sql);
    q.bindText(1, user).bindText(2, s.tela);
    if (q.step() && !q.isNull(0))
        result.integer(q.integer(0));
    else
        result.null();
}

void getNoInsert(Session& s, const Args&, Result& result) {
    permissaoTela(s, result,
                  R"(SELECT NO_INSERT FROM "KELMO.PERMISSAO_TELA" WHERE USUARIO = ?1 AND TELA = ?2)");
}

void getNoUpdate(Session& s, const Args&, Result& result) {
    permissaoTela(s, result,
                  R"(SELECT NO_UPDATE FROM "KELMO.PERMISSAO_TELA" WHERE USUARIO = ?1 AND TELA = ?2)");
}

void getNoDelete(Session& s, const Args&, Result& result) {
    permissaoTela(s, result,
                  R"(SELECT NO_DELETE FROM "KELMO.PERMISSAO_TELA" WHERE USUARIO = ?1 AND TELA = ?2)");
}

// --- KELMO

void setNlsParameters(Session& s, const Args&, Result& result) {
    // ORA_SET_NLS is itself an SQL function, so it is reached by a query on the session's
    // connection; run() steps the query and drops its value.
    Sql q(s.db, "SELECT ORA_SET_NLS('DD/MM/YYYY', ',.')");
    q.run();
    result.null();
}

void permissaoEmpresa(Session& s, const Args& args, Result& result) {
    const QString& user = s.requireUser();
    const std::optional<double> empresa = args.number(0);
    // A missing company is answered with 0, not Null, so the result is always 0 or 1.
    if (!empresa) {
        result.integer(0);
        return;
    }
    Sql q(s.db, R"(SELECT 1 FROM "KELMO.USUARIO_EMPRESA" WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2)");
    q.bindText(1, user).bindDouble(2, *empresa);
    result.integer(q.step() ? 1 : 0);
}

// --- KELMO.PKG_ERRO

// LIKE matching, case-sensitive: '%' any text, '_' one character, '\' takes the next one literally.
bool likeMatches(const QString& pattern, const QString& text) {
    struct Token {
        enum Kind { Literal, One, Any } kind;
        QChar c;
    };
    // The pattern is split into tokens first, so that an escaped '%' or '_' is an ordinary literal
    // during matching.
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A backslash at the very end has nothing to escape and stands for itself.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            tokens.push_back({Token::Literal, pattern[++i]});
        else if (c == QLatin1Char('%'))
            tokens.push_back({Token::Any, c});
        else if (c == QLatin1Char('_'))
            tokens.push_back({Token::One, c});
        else
            tokens.push_back({Token::Literal, c});
    }
    // Matches greedily, remembering only the latest '%'. On a mismatch that '%' takes one more
    // character and matching resumes behind it. For "%ab" and "aab", the first 'a' matches but the
    // second is no 'b'; the '%' then takes the first 'a', and "ab" fits the rest.
    size_t p = 0;
    qsizetype t = 0;
    size_t starToken = size_t(-1);
    qsizetype starText = 0;
    while (t < text.size()) {
        // This test must come before the literal one: an Any token carries '%' as its character
        // and would otherwise match a '%' in the text as a literal.
        if (p < tokens.size() && tokens[p].kind == Token::Any) {
            starToken = p++;
            starText = t;
        } else if (p < tokens.size() && (tokens[p].kind == Token::One || tokens[p].c == text[t])) {
            ++p;
            ++t;
        } else if (starToken != size_t(-1)) {
            p = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::Any) ++p;
    // With the text used up, only '%' may be left over: "ab%" matches "ab", but "ab_" does not.
    return p == tokens.size();
}

// Turns a raw error into the stored message of the first matching pattern. Rows are tried by
// ascending ID, so a specific pattern needs a lower ID than a general one that also fits. An error
// without a match is returned unchanged.
void mensagemErro(Session& s, const Args& args, Result& result) {
    if (args.isNull(0)) {
        result.null();
        return;
    }
    const QString raw = args.text(0);
    Sql q(s.db, R"(SELECT PADRAO, MENSAGEM FROM "KELMO.MENSAGEM_ERRO" ORDER BY ID_MENSAGEM_ERRO)");
    while (q.step()) {
        if (!likeMatches(q.text(0), raw)) continue;
        // From "ORA-01400: A.B.NOME, x" the detail is "A.B.NOME, x" and the column "NOME": the
        // part before the first comma, then after its last dot. Without ": " the whole error is
        // the detail.
        const qsizetype colon = raw.indexOf(QLatin1String(": "));
        const QString detail = (colon < 0 ? raw : raw.mid(colon + 2)).trimmed();
        const QString column = detail.section(QLatin1Char(','), 0, 0).section(QLatin1Char('.'), -1).trimmed();
        QString message = q.text(1);
        message.replace(QLatin1String("{DETALHE}"), detail).replace(QLatin1String("{COLUNA}"), column);
        result.text(message);
        return;
    }
    result.text(raw);
}

// --- KELMO_FIS

void possuiFilhos(Session& s, const Args& args, Result& result) {
    Sql q(s.db, R"(SELECT 1 FROM "KELMO_FIS.CONTA_CONTABIL" WHERE CODIGO_CONTA_CONTABIL_PAI = ?1 LIMIT 1)");
    // A Null account is bound as Null, equals no parent code and so gives 0.
    q.bindNumber(1, args.number(0));
    result.integer(q.step() ? 1 : 0);
}

// Notes an inconsistency of the posting being made; it survives the posting's rollback.
void registraInconsistencia(Session& s, const Args& args, Result& result) {
    Inconsistencia item;
    item.empresa = args.value(0);
    // The Null test makes it valid to dereference the optional. Text that is no date raises here,
    // before anything is added to the list.
    item.data = args.isNull(1) ? QVariant() : QVariant(*args.date(1));
    item.chave = args.value(2);
    item.especie = args.value(3);
    item.documento = args.value(4);
    item.descricao = args.value(5);
    s.inconsistencias.push_back(std::move(item));
    result.null();
}

// Writes the noted inconsistencies into the session's KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO.
void gravaInconsistencia(Session& s, const Args&, Result& result) {
    // The list is kept after writing, so a second call inserts the same rows again until
    // ZERA_INCONSISTENCIA or a login empties it. The inserted rows belong to the connection's
    // transaction; the list does not, and can be written again after a rollback.
    for (const Inconsistencia& item : s.inconsistencias) {
        Sql q(s.db, R"(INSERT INTO "KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO"
                           (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
                       VALUES (?1, ?2, ?3, ?4, ?5, ?6))");
        q.bind(1, item.empresa)
            .bind(2, item.data)
            .bind(3, item.chave)
            .bind(4, item.especie)
            .bind(5, item.documento)
            .bind(6, item.descricao);
        q.run();
    }
    result.null();
}

void zeraInconsistencia(Session& s, const Args&, Result& result) {
    s.inconsistencias.clear();
    result.null();
}

}  // namespace

// Each arity must cover the arguments its function reads. SQLITE_DIRECTONLY keeps a function out
// of triggers and views; it marks login, roles, the session setters and the writing or clearing of
// inconsistencies. REGISTRA_INCONSISTENCIA changes the session too but has no such flag, so a
// trigger may call it.
const FunctionDef kSessionFunctions[] = {
    {"ORA_LOGIN", 1, SQLITE_DIRECTONLY, oraLogin},
    {"ORA_USER", 0, SQLITE_INNOCUOUS, oraUser},
    {"ORA_SET_ROLE", 2, SQLITE_DIRECTONLY, oraSetRole},
    {"KELMO.PKG_KELMO.GET_EMPRESA", 0, SQLITE_INNOCUOUS, getEmpresa},
    {"KELMO.PKG_KELMO.SET_EMPRESA", 1, SQLITE_DIRECTONLY, setEmpresa},
    {"KELMO.PKG_KELMO.SET_TELA", 1, SQLITE_DIRECTONLY, setTela},
    {"KELMO.PKG_KELMO.GET_TELA", 0, SQLITE_INNOCUOUS, getTela},
    {"KELMO.PKG_KELMO.ESTADO_AUTONOMO", 0, SQLITE_INNOCUOUS, estadoAutonomo},
    {"KELMO.PKG_KELMO.GET_NO_INSERT", 0, SQLITE_INNOCUOUS, getNoInsert},
    {"KELMO.PKG_KELMO.GET_NO_UPDATE", 0, SQLITE_INNOCUOUS, getNoUpdate},
    {"KELMO.PKG_KELMO.GET_NO_DELETE", 0, SQLITE_INNOCUOUS, getNoDelete},
    {"KELMO.SET_NLS_PARAMETERS", 0, SQLITE_DIRECTONLY, setNlsParameters},
    {"KELMO.PERMISSAO_EMPRESA", 1, SQLITE_INNOCUOUS, permissaoEmpresa},
    {"KELMO.PKG_ERRO.MENSAGEM_ERRO", 1, SQLITE_INNOCUOUS, mensagemErro},
    {"KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", 1, SQLITE_INNOCUOUS, possuiFilhos},
    {"KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA", 6, 0, registraInconsistencia},
    {"KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, SQLITE_DIRECTONLY, gravaInconsistencia},
    {"KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, SQLITE_DIRECTONLY, zeraInconsistencia},
};
// Computed here because the header declares the array without a size, so other files cannot use
// sizeof on it.
const int kSessionFunctionCount = int(sizeof(kSessionFunctions) / sizeof(kSessionFunctions[0]));

}  // namespace kelmodb
