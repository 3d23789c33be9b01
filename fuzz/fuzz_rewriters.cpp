// Both engines' rewriting of Oracle SQL: any text is rewritten or refused with an error, and a
// statement whose string literals or quoted names say something else is rewritten alike except for
// those tokens.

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

bool nameLike(const Token& t) {
    return t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier;
}

// Two rewritten texts differ only in string literals and names.
void checkAlike(const QString& a, const QString& b) {
    const std::vector<Token> x = db::sql::tokenize(a), y = db::sql::tokenize(b);
    fuzz::check(x.size() == y.size(), "changed literals leave the rewritten statement's tokens");
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].text == y[i].text) continue;
        const bool literals = x[i].kind == TokenKind::String && y[i].kind == TokenKind::String;
        fuzz::check(literals || (nameLike(x[i]) && nameLike(y[i])),
                    "changed literals change nothing but literals and names in the rewritten statement");
    }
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

void checkSqlite(const QString& sql, const QString& other) {
    static const db::sqlite::Catalog catalog = sqliteCatalog();
    const auto rewrite = [](const QString& text) { return db::sqlite::rewriteOracle(text, catalog); };
    const auto a = rewriteOrRefuse(rewrite, sql);
    const auto b = rewriteOrRefuse(rewrite, other);
    fuzz::check(a.has_value() == b.has_value(), "changed literals neither refuse nor admit a statement");
    if (!a) return;
    fuzz::check(
        a->statements.size() == b->statements.size() && a->block == b->block && a->secret == b->secret,
        "changed literals give as many statements of the same kind");
    for (size_t i = 0; i < a->statements.size(); ++i) checkAlike(a->statements[i], b->statements[i]);
}

void checkPostgres(const QString& sql, const QString& other) {
    static const db::postgres::Catalog catalog = postgresCatalog();
    const auto rewrite = [](const QString& text) { return db::postgres::rewriteOracle(text, catalog); };
    const auto a = rewriteOrRefuse(rewrite, sql);
    const auto b = rewriteOrRefuse(rewrite, other);
    fuzz::check(a.has_value() == b.has_value(), "changed literals neither refuse nor admit a statement");
    if (!a) return;
    fuzz::check(a->statements.size() == b->statements.size() && a->block == b->block &&
                    a->writes == b->writes && a->secret == b->secret,
                "changed literals give as many statements of the same kind");
    for (size_t i = 0; i < a->statements.size(); ++i) {
        const auto& x = a->statements[i];
        const auto& y = b->statements[i];
        checkAlike(x.sql, y.sql);
        fuzz::check(x.placeholders.size() == y.placeholders.size(), "changed literals keep the placeholders");
        for (size_t k = 0; k < x.placeholders.size(); ++k)
            fuzz::check(x.placeholders[k].name == y.placeholders[k].name,
                        "changed literals keep the parameters");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = fuzz::textOf(data, size);
    const QString other = withLiteralsChanged(sql);
    checkSqlite(sql, other);
    checkPostgres(sql, other);
    return 0;
}
