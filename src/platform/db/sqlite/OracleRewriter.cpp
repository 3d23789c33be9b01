#include "platform/db/sqlite/OracleRewriter.h"

#include "platform/db/OracleSyntax.h"
#include "platform/db/Values.h"
#include "platform/db/sqlite/PreparedStatement.h"

#include <sqlite3.h>

namespace db::sqlite {

using sql::fullName;
using sql::isOneOf;
using sql::nextSignificant;
using sql::partValue;
using sql::Token;
using sql::TokenKind;
using sql::unsupported;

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
    enum class Clause { Other, SelectList, FromList };
    enum class Target { Query, Insert, Modify };  // what a table reference in this position is for
    struct Level {
        Clause clause = Clause::Other;
        bool expectTable = false;
        Target target = Target::Query;
    };

    Level& level() { return levels_.back(); }
    bool inSelectList() const override { return levels_.back().clause == Clause::SelectList; }

    int punctuation(int i) override {
        const Token& tok = at(i);
        if (tok.isSymbol("(")) {
            if (outerJoinMarker(i)) unsupported(QStringLiteral("(+) outer join"));
            level().expectTable = false;  // a derived table or a subquery
            levels_.push_back(Level{});
        } else if (tok.isSymbol(")")) {
            if (levels_.size() > 1) levels_.pop_back();
        } else if (tok.isSymbol(",")) {
            if (level().clause == Clause::FromList) {
                level().expectTable = true;
                level().target = Target::Query;
            }
        }
        out_ += tok.text;
        return i + 1;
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
        auto clauseWord = [&](Clause clause) {
            l.clause = clause;
            l.expectTable = false;
            out_ += upper;
            return i + 1;
        };
        if (tok.isWord("SELECT")) return clauseWord(Clause::SelectList);
        if (tok.isWord("FROM")) {
            out_ += upper;
            l.clause = deleting_ ? Clause::Other : Clause::FromList;
            l.expectTable = true;
            l.target = deleting_ ? Target::Modify : Target::Query;
            deleting_ = false;
            return i + 1;
        }
        if (tok.isWord("JOIN")) {
            out_ += upper;
            l.expectTable = true;
            l.target = Target::Query;
            return i + 1;
        }
        if (isOneOf(tok, {"ON", "USING"})) {
            l.expectTable = false;
            out_ += upper;
            return i + 1;
        }
        if (isOneOf(tok, {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "EXCEPT", "SET",
                          "VALUES", "RETURNING", "WINDOW", "LIMIT"}))
            return clauseWord(Clause::Other);
        if (tok.isWord("MINUS")) {
            out_ += QStringLiteral("EXCEPT");
            l.clause = Clause::Other;
            l.expectTable = false;
            return i + 1;
        }
        if ((tok.isWord("CONNECT") && nextIs(i + 1, "BY")) ||
            (tok.isWord("START") && nextIs(i + 1, "WITH")) || tok.isWord("PRIOR"))
            unsupported(QStringLiteral("CONNECT BY"));
        if (tok.isWord("FOR") && nextIs(i + 1, "UPDATE")) unsupported(QStringLiteral("FOR UPDATE"));
        if (tok.isWord("ROWNUM")) unsupported(QStringLiteral("ROWNUM"));
        if (i == first_ && tok.isWord("MERGE")) unsupported(QStringLiteral("MERGE"));
        if (tok.isWord("INTO")) {
            out_ += upper;
            l.expectTable = true;
            l.target = Target::Insert;
            return i + 1;
        }
        if (i == first_ && tok.isWord("UPDATE")) {
            out_ += upper;
            l.expectTable = true;
            l.target = Target::Modify;
            return i + 1;
        }
        if (i == first_ && tok.isWord("DELETE")) {
            out_ += upper;
            if (nextIs(i + 1, "FROM")) {
                deleting_ = true;
            } else {
                // Oracle's DELETE table WHERE ...
                out_ += QStringLiteral(" FROM");
                l.expectTable = true;
                l.target = Target::Modify;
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
            QStringList sqlParts;
            for (const Token& p : parts) sqlParts << partSql(p);
            out_ += sqlParts.join(QLatin1Char('.'));
        }
        if (l.target == Target::Modify && alias.present && !alias.withAs) out_ += QStringLiteral(" AS");
        return end;
    }

    // A name outside a table reference: a sequence value, a function, a table or a column.
    int qualifiedName(int i, const std::vector<Token>& parts, int end) {
        const size_t n = parts.size();
        const QString full = fullName(parts, n);
        const bool call = nextIs(end, "(");
        if (call && outerJoinMarker(next(end))) unsupported(QStringLiteral("(+) outer join"));
        const Token& last = parts.back();
        if (n >= 2 && (last.isWord("NEXTVAL") || last.isWord("CURRVAL"))) {
            const bool nextValue = last.isWord("NEXTVAL");
            out_ += (nextValue ? QStringLiteral("ORA_NEXTVAL(") : QStringLiteral("ORA_CURRVAL(")) +
                    sql::quoteString(fullName(parts, n - 1)) + QLatin1Char(')');
            if (wholeSelectItem(i, end)) out_ += QStringLiteral(" AS ") + last.text.toUpper();
            return end;
        }
        if (n >= 2 && catalog_.functions.contains(full)) {
            out_ += sql::quoteIdentifier(full);
            if (!call) {
                out_ += QStringLiteral("()");
                if (wholeSelectItem(i, end)) out_ += QStringLiteral(" AS ") + sql::quoteIdentifier(full);
            }
            return end;
        }
        if (n >= 2 && call) throw DatabaseError(QStringLiteral("unknown function %1").arg(full));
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
        QStringList sqlParts;
        for (const Token& p : parts) sqlParts << partSql(p);
        out_ += sqlParts.join(QLatin1Char('.'));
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

QString rewriteSql(const std::vector<Token>& tokens, const Catalog& catalog) {
    return ConcatRewriter(NameRewriter(tokens, catalog).run()).run();
}

QString rewriteSql(const QString& sql, const Catalog& catalog) {
    return rewriteSql(sql::tokenize(sql), catalog);
}

// ---------------------------------------------------------------------------------------------
// Anonymous blocks and SET ROLE
// ---------------------------------------------------------------------------------------------

// One statement of a block: a procedure call, or a DML statement that runs as it is.
QString blockStatement(const std::vector<Token>& t, int begin, int end, const Catalog& catalog) {
    const sql::BlockStatement statement = sql::blockStatement(t, begin, end);
    if (statement.dml) return rewriteSql(sql::textOf(t, statement.first, end).trimmed(), catalog);
    if (!catalog.functions.contains(statement.procedure))
        throw DatabaseError(QStringLiteral("unknown procedure %1").arg(statement.procedure));
    return rewriteSql(
        QStringLiteral("SELECT %1(%2)").arg(sql::quoteIdentifier(statement.procedure), statement.arguments),
        catalog);
}

Rewritten rewriteBlock(const std::vector<Token>& t, int begin, const Catalog& catalog) {
    Rewritten result;
    result.block = true;
    sql::forEachBlockStatement(t, begin, [&](int from, int to) {
        result.statements.push_back(blockStatement(t, from, to, catalog));
    });
    return result;
}

// SET ROLE role [IDENTIFIED BY password]. No message may show the password.
Rewritten rewriteSetRole(const std::vector<Token>& t, int set) {
    const sql::SetRole role = sql::setRole(t, set);
    Rewritten result;
    result.secret = role.password.has_value();
    result.statements.push_back(QStringLiteral("SELECT ORA_SET_ROLE(%1, %2)")
                                    .arg(sql::quoteString(role.role), role.password
                                                                          ? sql::quoteString(*role.password)
                                                                          : QStringLiteral("NULL")));
    return result;
}

}  // namespace

Rewritten rewriteOracle(const QString& oracleSql, const Catalog& catalog) {
    const std::vector<Token> tokens = sql::tokenize(oracleSql);
    const int first = nextSignificant(tokens, 0);
    switch (sql::statementKind(tokens, first)) {
        case sql::StatementKind::Block:
            return rewriteBlock(tokens, first, catalog);
        case sql::StatementKind::SetRole:
            return rewriteSetRole(tokens, first);
        case sql::StatementKind::Plain:
            break;
    }
    Rewritten result;
    result.statements.push_back(rewriteSql(tokens, catalog));
    return result;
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
