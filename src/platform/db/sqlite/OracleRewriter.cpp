#include "platform/db/sqlite/OracleRewriter.h"

#include "platform/db/OracleSyntax.h"
#include "platform/db/Values.h"
#include "platform/db/sqlite/PreparedStatement.h"

#include <sqlite3.h>

#include <utility>

namespace db::sqlite {

using sql::fullName;
using sql::isOneOf;
using sql::partValue;
using sql::Token;
using sql::TokenKind;

namespace {

// SQL text of a part: unquoted names upper-cased, quoted ones as written.
QString partSql(const Token& t) {
    return t.kind == TokenKind::QuotedIdentifier ? t.text : t.text.toUpper();
}

// An identifier as SQL text: bare when the engine reads it back unchanged, otherwise quoted.
QString identifierSql(const QString& name) {
    bool plain = !name.isEmpty() && !name.at(0).isDigit();
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.isLower()) plain = false;
    }
    const QByteArray utf8 = name.toUtf8();
    if (plain && sqlite3_keyword_check(utf8.constData(), int(utf8.size()))) plain = false;
    return plain ? name : sql::quoteIdentifier(name);
}

// ---------------------------------------------------------------------------------------------
// First pass: names, pseudo-columns, DUAL, literals and parameters, refused constructs.
// ---------------------------------------------------------------------------------------------

class NameRewriter : public sql::StatementPass {
public:
    NameRewriter(const std::vector<Token>& tokens, const Catalog& catalog)
        : StatementPass(tokens), catalog_(catalog) {}

private:
    using Clause = sql::Clause;
    enum class Target { Query, Insert, Modify };  // what a table reference in this position is for
    struct Level {
        bool expectTable = false;
        Target target = Target::Query;
    };

    Level& level() { return levels_.back(); }

    int punctuation(int i) override {
        const Token& tok = at(i);
        if (tok.isSymbol("(")) {
            level().expectTable = false;  // a derived table or a subquery
            levels_.push_back(Level{});
        } else if (tok.isSymbol(")")) {
            if (levels_.size() > 1) levels_.pop_back();
        } else if (tok.isSymbol(",")) {
            if (clause() == Clause::FromList) {
                level().expectTable = true;
                level().target = Target::Query;
            }
        }
        out_ += tok.text;
        return i + 1;
    }

    // FOR UPDATE [OF ...] [NOWAIT | WAIT n | SKIP LOCKED] ends a query. SQLite has no row locks: a
    // transaction takes the database's write lock as it starts (BEGIN IMMEDIATE), which excludes every
    // other writer until it ends, and a statement on its own runs as a transaction of its own. The
    // clause goes; elsewhere than at the end of the outermost query it is refused.
    int rowLock() {
        if (levels_.size() > 1) sql::unsupported(QStringLiteral("FOR UPDATE"));
        while (out_.endsWith(QLatin1Char(' ')) || out_.endsWith(QLatin1Char('\n')) ||
               out_.endsWith(QLatin1Char('\r')) || out_.endsWith(QLatin1Char('\t')))
            out_.chop(1);
        return int(t_.size());
    }

    int dottedName(int i, const std::vector<Token>& parts, int end) override {
        if (level().expectTable) return tableReference(parts, end);
        return qualifiedName(i, parts, end);
    }

    // One unquoted word: a keyword, a pseudo-column or a plain name.
    int word(int i) override {
        const Token& tok = at(i);
        const QString upper = tok.text.toUpper();
        Level& l = level();
        if (tok.isWord("FOR") && nextIs(i + 1, "UPDATE")) return rowLock();
        if (tok.isWord("FROM")) {
            const bool deleting = std::exchange(deleting_, false);
            if (deleting) setClause(Clause::Other);
            return tableFollows(i, deleting ? Target::Modify : Target::Query);
        }
        if (tok.isWord("INTO")) return tableFollows(i, Target::Insert);
        if (tok.isWord("JOIN")) return tableFollows(i, Target::Query);
        if (i == first_ && tok.isWord("UPDATE")) return tableFollows(i, Target::Modify);
        if (clauseWord(tok) || isOneOf(tok, {"ON", "USING"})) {  // no table follows
            out_ += clauseKeyword(tok);
            l.expectTable = false;
            return i + 1;
        }
        if (i == first_ && tok.isWord("DELETE")) {
            out_ += upper;
            if (nextIs(i + 1, "FROM")) {
                deleting_ = true;
            } else {
                // Oracle's DELETE table WHERE ...
                out_ += QStringLiteral(" FROM");
                expectTable(Target::Modify);
            }
            return i + 1;
        }
        if (l.expectTable) return tableReference({tok}, i + 1);
        if (tok.isWord("SYSDATE") && !nextIs(i + 1, "."))
            return pseudoColumn(i, i + 1, QStringLiteral("ORA_SYSDATE()"), identifierSql(upper));
        if (tok.isWord("USER") && !nextIs(i + 1, ".") && userIsExpression(i))
            return pseudoColumn(i, i + 1, QStringLiteral("ORA_USER()"), identifierSql(upper));
        if (nextIs(i + 1, "(") && isOneOf(tok, {"UPPER", "LOWER", "SUBSTR", "INSTR", "LENGTH", "TRIM",
                                                "LTRIM", "RTRIM", "ROUND"})) {
            // Oracle's versions of functions the engine has under the same name.
            out_ += QStringLiteral("ORA_") + upper;
            return i + 1;
        }
        out_ += upper;
        return i + 1;
    }

    void expectTable(Target target) {
        level().expectTable = true;
        level().target = target;
    }

    // Writes the word at `i`, after which a table reference for `target` follows.
    int tableFollows(int i, Target target) {
        out_ += at(i).text.toUpper();
        expectTable(target);
        return i + 1;
    }

    bool isSchema(const Token& t) const { return catalog_.schemas.contains(partValue(t)); }

    int tableReference(const std::vector<Token>& parts, int end) {
        Level& l = level();
        l.expectTable = false;
        const Alias alias = aliasAt(end);
        // UPDATE and DELETE take an alias only after AS in the engine's grammar.
        const QString aliasLead = l.target == Target::Modify ? QStringLiteral(" AS ") : QStringLiteral(" ");
        if (parts.size() == 1 && parts[0].isWord("DUAL")) {
            out_ += QStringLiteral("(SELECT 'X' AS DUMMY)");
            if (!alias.present) out_ += QStringLiteral(" DUAL");
            return end;
        }
        if (parts.size() == 2 && isSchema(parts[0])) {
            const QString table = partValue(parts[1]);
            out_ += sql::quoteIdentifier(partValue(parts[0]) + QLatin1Char('.') + table);
            if (l.target == Target::Insert) return end;
            // Without an alias the bare table name still qualifies its columns.
            if (!alias.present) {
                out_ += aliasLead + identifierSql(table);
                return end;
            }
        } else {
            out_ += sql::dottedSql(parts, partSql);
        }
        if (l.target == Target::Modify && alias.present && !alias.withAs) out_ += QStringLiteral(" AS");
        return end;
    }

    // A name outside a table reference: a sequence value, a function, a table or a column.
    int qualifiedName(int i, const std::vector<Token>& parts, int end) {
        const size_t n = parts.size();
        const QString full = fullName(parts, n);
        const bool call = nextIs(end, "(");
        const Token& last = parts.back();
        if (sql::isSequenceValue(parts)) {
            const bool nextValue = last.isWord("NEXTVAL");
            out_ += (nextValue ? QStringLiteral("ORA_NEXTVAL(") : QStringLiteral("ORA_CURRVAL(")) +
                    sql::quoteString(fullName(parts, n - 1)) + QLatin1Char(')');
            if (wholeSelectItem(i, end)) out_ += QStringLiteral(" AS ") + last.text.toUpper();
            return end;
        }
        if (n >= 2 && catalog_.functions.contains(full))
            return routineName(i, end, full, sql::quoteIdentifier(full), call);
        if (n >= 2 && call) sql::unknownFunction(full);
        if (n >= 2 && isSchema(parts[0])) {
            if (n == 2 && nextIs(end, ".")) {
                // schema.table.* selects the columns of the table.
                out_ += identifierSql(partValue(parts[1]));
                return end;
            }
            if (n == 2) {
                out_ += sql::quoteIdentifier(full);
                return end;
            }
            if (n == 3) {
                // schema.table.column: the table stands under its bare name.
                out_ += identifierSql(partValue(parts[1])) + QLatin1Char('.') + partSql(parts[2]);
                return end;
            }
        }
        out_ += sql::dottedSql(parts, partSql);
        return end;
    }

    const Catalog& catalog_;
    std::vector<Level> levels_{Level{}};
    bool deleting_ = false;
};

// ---------------------------------------------------------------------------------------------
// Second pass: a || b || c becomes ORA_CONCAT(a, b, c), so that NULL reads as empty text.
// ---------------------------------------------------------------------------------------------

class ConcatRewriter : public sql::OperandPass {
public:
    using OperandPass::OperandPass;

private:
    // SQLite's own operators end an operand too.
    bool engineBoundaryWord(const Token& t) const override { return isOneOf(t, {"GLOB", "REGEXP", "MATCH"}); }

    QString concatenationSql(const QStringList& operands) const override {
        return QStringLiteral("ORA_CONCAT(%1)").arg(operands.join(QStringLiteral(", ")));
    }
};

// ---------------------------------------------------------------------------------------------
// Statements, block calls and SET ROLE
// ---------------------------------------------------------------------------------------------

class SqliteRewriting final : public sql::EngineRewriting<Rewritten> {
public:
    explicit SqliteRewriting(const Catalog& catalog) : catalog_(catalog) {}

private:
    QString statement(const std::vector<Token>& tokens) const override {
        return ConcatRewriter(NameRewriter(tokens, catalog_).run()).run();
    }

    // A procedure runs as a function called in a query.
    std::optional<QString> callText(const sql::BlockStatement& call) const override {
        if (!catalog_.functions.contains(call.procedure)) return std::nullopt;
        return QStringLiteral("SELECT %1(%2)").arg(sql::quoteIdentifier(call.procedure), call.arguments);
    }

    // The password goes into the text as a literal: the driver keeps nothing of a secret statement.
    QString setRoleStatement(const sql::SetRole& role) const override {
        return QStringLiteral("SELECT ORA_SET_ROLE(%1, %2)")
            .arg(sql::quoteString(role.role),
                 role.password ? sql::quoteString(*role.password) : QStringLiteral("NULL"));
    }

    const Catalog& catalog_;
};

}  // namespace

Rewritten rewriteOracle(const QString& oracleSql, const Catalog& catalog) {
    return SqliteRewriting(catalog).rewrite(oracleSql);
}

Catalog loadCatalog(sqlite3* db) {
    Catalog catalog;
    auto each = [db](const char* query, auto&& use) {
        const StmtPtr statement = prepareStatement(db, query);
        if (!statement)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
            use(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                                  sqlite3_column_bytes(statement.get(), 0)));
        if (rc != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
    };
    each("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')", [&](const QString& name) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0) catalog.schemas.insert(name.left(dot).toUpper());
    });
    each("SELECT DISTINCT name FROM pragma_function_list",
         [&](const QString& name) { catalog.functions.insert(name.toUpper()); });
    return catalog;
}

}  // namespace db::sqlite
