// Both engines' rewriting of Oracle SQL: any text is rewritten or refused with an error; a statement
// whose string literals or quoted names say something else is rewritten alike except for those
// tokens; '' is rewritten as the word NULL.

#include "FuzzCheck.h"

#include "platform/db/OracleSyntax.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/Values.h"
#include "platform/db/postgres/PgRewriter.h"
#include "platform/db/sqlite/OracleRewriter.h"

#include <optional>

using db::sql::Token;
using db::sql::TokenKind;

namespace {

db::sqlite::Catalog sqliteCatalog() {
    db::sqlite::Catalog catalog;
    catalog.schemas = {QStringLiteral("KELMO"), QStringLiteral("KELMO_FIS"), QStringLiteral("KELMO_MAT")};
    catalog.functions = {
        QStringLiteral("KELMO.PKG_KELMO.GET_EMPRESA"), QStringLiteral("KELMO.PKG_KELMO.SET_EMPRESA"),
        QStringLiteral("KELMO.SET_NLS_PARAMETERS"), QStringLiteral("KELMO.PERMISSAO_EMPRESA")};
    return catalog;
}

db::postgres::Catalog postgresCatalog() {
    db::postgres::Catalog catalog;
    catalog.routines.insert(QStringLiteral("KELMO.PKG_KELMO.GET_EMPRESA"),
                            {QStringLiteral("kelmo.pkg_kelmo__get_empresa"), false});
    catalog.routines.insert(QStringLiteral("KELMO.PKG_KELMO.SET_EMPRESA"),
                            {QStringLiteral("kelmo.pkg_kelmo__set_empresa"), true});
    catalog.routines.insert(QStringLiteral("KELMO.SET_NLS_PARAMETERS"),
                            {QStringLiteral("kelmo.set_nls_parameters"), true});
    catalog.routines.insert(QStringLiteral("KELMO.PERMISSAO_EMPRESA"),
                            {QStringLiteral("kelmo.permissao_empresa"), false});
    return catalog;
}

// The content of a literal or quoted name said otherwise: letters and digits changed, quotes and
// everything else kept, so that the tokens stay as they were and an empty literal stays empty.
QString changed(const QString& text, QChar quote) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == quote) continue;
        if (c.isLower())
            out[i] = QLatin1Char('q');
        else if (c.isUpper())
            out[i] = QLatin1Char('Q');
        else if (c.isDigit())
            out[i] = QLatin1Char('7');
    }
    return out;
}

// The statement with every string literal and every quoted name that holds a small letter (a name
// no catalog, keyword or pseudo-column can mean) said otherwise.
QString withLiteralsChanged(const QString& sql) {
    QString out;
    for (const Token& t : db::sql::tokenize(sql)) {
        if (t.kind == TokenKind::String) {
            const qsizetype quote = t.text.indexOf(QLatin1Char('\''));
            out += t.text.left(quote) + changed(t.text.mid(quote), QLatin1Char('\''));
        } else if (t.kind == TokenKind::QuotedIdentifier &&
                   db::sql::partValue(t) != db::sql::partValue(t).toUpper()) {
            out += changed(t.text, QLatin1Char('"'));
        } else {
            out += t.text;
        }
    }
    return out;
}

// The statement with blanks around every string literal, which a literal needs none of (an
// unterminated one runs to the end of the text and gets none after it).
QString withSpacedLiterals(const QString& sql) {
    const std::vector<Token> tokens = db::sql::tokenize(sql);
    QString out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind != TokenKind::String) {
            out += t.text;
            continue;
        }
        out += QLatin1Char(' ') + t.text;
        if (i + 1 < tokens.size()) out += QLatin1Char(' ');
    }
    return out;
}

bool nameLike(const Token& t) {
    return t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier;
}

std::vector<Token> withoutBlanks(const QString& sql) {
    std::vector<Token> tokens = db::sql::tokenize(sql);
    std::erase_if(tokens, [](const Token& t) { return t.kind == TokenKind::Whitespace; });
    return tokens;
}

// Two rewritten texts differ only in string literals and names.
void checkAlike(const QString& a, const QString& b) {
    const std::vector<Token> x = withoutBlanks(a), y = withoutBlanks(b);
    fuzz::check(x.size() == y.size(), "changed literals leave the rewritten statement's tokens");
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].text == y[i].text) continue;
        const bool literals = x[i].kind == TokenKind::String && y[i].kind == TokenKind::String;
        fuzz::check(literals || (nameLike(x[i]) && nameLike(y[i])),
                    "changed literals change nothing but literals and names in the rewritten statement");
    }
}

// Two rewritten texts are the same but for blanks.
void checkSame(const QString& a, const QString& b) {
    const std::vector<Token> x = withoutBlanks(a), y = withoutBlanks(b);
    fuzz::check(x.size() == y.size(), "blanks around literals change nothing");
    for (size_t i = 0; i < x.size(); ++i)
        fuzz::check(x[i].text == y[i].text, "blanks around literals change nothing");
}

template <class Rewrite>
auto rewriteOrRefuse(Rewrite rewrite, const QString& sql) -> std::optional<decltype(rewrite(sql))> {
    try {
        return rewrite(sql);
    } catch (const db::DatabaseError& e) {
        fuzz::check(!e.message().isEmpty(), "a refusal says why");
        return std::nullopt;
    }
}

const QString& sqlOf(const QString& statement) {
    return statement;
}
const QString& sqlOf(const db::postgres::RewrittenStatement& statement) {
    return statement.sql;
}

// The checks on one engine's rewriting of `sql`; `other` is `sql` with its literals changed.
template <class Rewrite>
void checkEngine(Rewrite rewrite, const QString& sql, const QString& other) {
    const auto a = rewriteOrRefuse(rewrite, sql);
    const auto b = rewriteOrRefuse(rewrite, other);
    const auto spaced = rewriteOrRefuse(rewrite, withSpacedLiterals(sql));
    fuzz::check(a.has_value() == b.has_value(), "changed literals neither refuse nor admit a statement");
    fuzz::check(a.has_value() == spaced.has_value(),
                "blanks around literals neither refuse nor admit a statement");
    if (!a) return;
    fuzz::check(a->statements.size() == b->statements.size() && a->block == b->block &&
                    a->secret == b->secret && a->statements.size() == spaced->statements.size(),
                "changed literals give as many statements of the same kind");
    for (size_t i = 0; i < a->statements.size(); ++i) {
        checkAlike(sqlOf(a->statements[i]), sqlOf(b->statements[i]));
        checkSame(sqlOf(a->statements[i]), sqlOf(spaced->statements[i]));
    }
}

// PostgreSQL binds the values it takes out of the text: the same parameters in the same places.
void checkPlaceholders(const db::postgres::Rewritten& a, const db::postgres::Rewritten& b) {
    for (size_t i = 0; i < a.statements.size() && i < b.statements.size(); ++i) {
        const auto& x = a.statements[i].placeholders;
        const auto& y = b.statements[i].placeholders;
        fuzz::check(x.size() == y.size(), "changed literals keep the placeholders");
        for (size_t k = 0; k < x.size() && k < y.size(); ++k)
            fuzz::check(x[k].name == y[k].name, "changed literals keep the parameters");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const db::sqlite::Catalog sqlite = sqliteCatalog();
    static const db::postgres::Catalog postgres = postgresCatalog();
    const QString sql = fuzz::textOf(data, size);
    const QString other = withLiteralsChanged(sql);
    checkEngine([](const QString& text) { return db::sqlite::rewriteOracle(text, sqlite); }, sql, other);
    const auto pg = [](const QString& text) { return db::postgres::rewriteOracle(text, postgres); };
    checkEngine(pg, sql, other);
    const auto a = rewriteOrRefuse(pg, sql);
    const auto b = rewriteOrRefuse(pg, other);
    if (a && b) checkPlaceholders(*a, *b);
    return 0;
}
