/*
 * Turns Oracle SQL into PostgreSQL SQL with numbered parameters. PgRewriting supplies the engine's
 * part of the shared rewriting: a statement runs through NameRewriter, then TextRewriter, then
 * numberParameters. The order matters, because the second pass recognises the text functions
 * written by the first, and parameters keep their names until the last. The rewritten SQL calls
 * pg_temp functions, so the script from sessionSetupSql must have run in the session beforehand.
 * The remaining functions translate PostgreSQL names back to Oracle's form and write identifiers.
 */
#include "platform/db/postgres/PgRewriter.h"

#include "platform/db/OracleSyntax.h"
#include "platform/db/Values.h"

#include <QStringList>

namespace db::postgres {

using sql::fullName;
using sql::isOneOf;
using sql::nextSignificant;
using sql::partValue;
using sql::previousSignificant;
using sql::Token;
using sql::TokenKind;
using sql::unsupported;

namespace {

// The PostgreSQL name of an Oracle name.
QString postgresName(const QString& oracle) {
    // Each engine folds unquoted names its own way, so an all-upper name such as EMPRESA becomes
    // empresa, while a mixed-case name like Empresa was quoted on purpose and keeps its letters.
    // oracleName is the way back for both.
    return oracle == oracle.toUpper() ? oracle.toLower() : oracle;
}

bool plainAscii(const QString& name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // Upper-case letters are left out deliberately: PostgreSQL would fold them to lower case,
        // so a name holding one has to be quoted. Keywords are not tested here.
        const bool letter = (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = (c >= u'0' && c <= u'9') || c == u'$';
        if (!(letter || (i > 0 && digit))) return false;
    }
    return true;
}

// SQL text of one part of a name: quoted Oracle names stay quoted (they may be keywords), unquoted
// ASCII ones are written in lower case, others quoted in lower case.
QString partSql(const Token& t) {
    const QString name = postgresName(partValue(t));
    if (t.kind == TokenKind::QuotedIdentifier) return sql::quoteIdentifier(name);
    // Oracle allows # and accented letters in unquoted names; COD# fails the plain test and is
    // written as "cod#".
    return plainAscii(name) ? name : sql::quoteIdentifier(name);
}

// These functions are created by sessionSetupSql, and asText recognises the text function by its
// two name parts, so a new name has to be changed in all three places.
const QString kText = QStringLiteral("pg_temp.ora_text");
const QString kNumber = QStringLiteral("pg_temp.ora_number");

// ---------------------------------------------------------------------------------------------
// First pass: names, pseudo-columns, literals, derived tables, UPPER and LOWER, refused constructs.
// Parameters stay :NAME until the last pass.
// ---------------------------------------------------------------------------------------------

class NameRewriter : public sql::StatementPass {
public:
    NameRewriter(const std::vector<Token>& tokens, const Catalog& catalog)
        : StatementPass(tokens), catalog_(catalog) {}

private:
    // One entry per open parenthesis, holding what its closing parenthesis must add.
    struct Level {
        bool derived = false;     // a derived table: it needs an alias
        bool closeExtra = false;  // the argument list of a wrapped UPPER or LOWER
    };

    Level& level() { return levels_.back(); }

    int punctuation(int i) override {
        const Token& tok = at(i);
        if (tok.isSymbol("(")) {
            Level inner;
            const int p = previousSignificant(t_, i);
            // A parenthesis after FROM or JOIN, or after a comma in the FROM list, is taken as a
            // derived table. The clause test keeps the commas of a select list or of a call's
            // arguments from counting.
            inner.derived = p >= 0 && (at(p).isWord("FROM") || at(p).isWord("JOIN") ||
                                       (at(p).isSymbol(",") && clause() == sql::Clause::FromList));
            // The request left by word() for UPPER or LOWER is taken over and cleared, so
            // parentheses nested inside the argument do not get an extra closing one.
            inner.closeExtra = wrapNext_;
            wrapNext_ = false;
            levels_.push_back(inner);
            out_ += tok.text;
            return i + 1;
        }
        if (tok.isSymbol(")")) {
            // Copied before the pop, because the entry is still needed afterwards. The outermost
            // entry is kept even when a closing parenthesis has no partner, so level() has
            // something to return.
            const Level closing = level();
            if (levels_.size() > 1) levels_.pop_back();
            out_ += closing.closeExtra ? QStringLiteral("))") : QStringLiteral(")");
            // PostgreSQL before 16 wants an alias for every derived table.
            if (closing.derived && !aliasAt(i + 1).present)
                out_ += QStringLiteral(" AS ora_derived_%1").arg(++derivedTables_);
            return i + 1;
        }
        out_ += tok.text;
        return i + 1;
    }

    // One unquoted word: a keyword, a pseudo-column or a plain name.
    int word(int i) override {
        const Token& tok = at(i);
        if (clauseWord(tok)) {
            out_ += clauseKeyword(tok).toLower();
            return i + 1;
        }
        if (i == first_ && tok.isWord("DELETE")) {
            out_ += QStringLiteral("delete");
            // DELETE PEDIDOS WHERE becomes delete from pedidos where. Only the statement's first
            // word is treated this way, so a DELETE further on is left to the general rules.
            if (!nextIs(i + 1, "FROM")) out_ += QStringLiteral(" from");  // Oracle's DELETE table WHERE ...
            return i + 1;
        }
        // A word followed by a dot qualifies another name, so it is not taken for a pseudo-column
        // even when it is spelled like one.
        const bool qualifies = nextIs(i + 1, ".");
        // localtimestamp(0) has neither a zone nor fractions of a second, which matches what
        // Oracle's DATE can hold.
        if (tok.isWord("SYSDATE") && !qualifies && !nextIs(i + 1, "("))
            return pseudoColumn(i, i + 1, QStringLiteral("localtimestamp(0)"),
                                identifierSql(QStringLiteral("sysdate")));
        // ctid is the row's physical address, and PostgreSQL gives an updated row a new one. A
        // ROWID read earlier therefore finds the row only as long as it has not been updated.
        if (tok.isWord("ROWID") && !qualifies && !nextIs(i + 1, "("))
            return pseudoColumn(i, i + 1, QStringLiteral("CAST(ctid AS text)"), QStringLiteral("rowid"));
        if (tok.isWord("USER") && !qualifies) {
            // session_user is the login and stays the same after SET ROLE, unlike PostgreSQL's own
            // user. It is upper-cased because Oracle reports user names that way.
            if (userIsExpression(i))
                return pseudoColumn(i, i + 1, QStringLiteral("upper(CAST(session_user AS text))"),
                                    identifierSql(QStringLiteral("user")));
            // The quotes are needed because user is a reserved word in PostgreSQL, and partSql
            // would leave it bare.
            out_ += QStringLiteral("\"user\"");  // an alias or a column named USER
            return i + 1;
        }
        if ((tok.isWord("UPPER") || tok.isWord("LOWER")) && nextIs(i + 1, "(")) {
            // Numbers and dates turn into text as the session's NLS settings write them.
            out_ += tok.text.toLower() + QLatin1Char('(') + kText;
            // The next opening parenthesis belongs to the text function and its partner closes
            // both calls: UPPER(NOME) becomes upper(pg_temp.ora_text(nome)).
            wrapNext_ = true;
            return i + 1;
        }
        // Only the form without a format mask is replaced, because the session's function takes a
        // single argument. With a mask the call keeps its name and falls through to the general
        // case.
        if (tok.isWord("TO_NUMBER") && nextIs(i + 1, "(") && singleArgument(next(i + 1))) {
            out_ += kNumber;  // text read with the session's decimal separator
            return i + 1;
        }
        out_ += partSql(tok);
        return i + 1;
    }

    // The call whose argument list opens at `open` has one argument.
    bool singleArgument(int open) const {
        bool comma = false;
        // A parenthesis that is never closed also counts as not having one argument, so the call
        // is left under its own name.
        return closingParenthesis(t_, open, -1, &comma) >= 0 && !comma;
    }

    // The cases are tried in order: sequence value, known routine, row address, plain name. The
    // result is the index of the token after the name, where the pass goes on.
    int dottedName(int i, const std::vector<Token>& parts, int end) override {
        const size_t n = parts.size();
        const QString full = fullName(parts, n);
        // INSERT INTO table (columns): the parenthesis is no call.
        const int before = previousSignificant(t_, i);
        const bool call = nextIs(end, "(") && !(before >= 0 && at(before).isWord("INTO"));
        const Token& last = parts.back();
        // ESTOQUE.SEQ_ITEM.NEXTVAL becomes nextval('estoque.seq_item'): the last part picks the
        // function and the others form its text argument. Parts that need double quotes keep them
        // inside the literal, because PostgreSQL parses that text as a name.
        if (sql::isSequenceValue(parts)) {
            QStringList sequence;
            for (size_t k = 0; k + 1 < n; ++k) sequence << partSql(parts[k]);
            out_ += (last.isWord("NEXTVAL") ? QStringLiteral("nextval(") : QStringLiteral("currval(")) +
                    sql::quoteString(sequence.join(QLatin1Char('.'))) + QLatin1Char(')');
            // When the value is a select item of its own, the alias gives the result column the
            // name it has in Oracle.
            if (wholeSelectItem(i, end)) out_ += QStringLiteral(" AS ") + last.text.toLower();
            return end;
        }
        if (n >= 2) {
            const auto routine = catalog_.routines.constFind(full);
            if (routine != catalog_.routines.constEnd()) return routineName(i, end, full, routine->sql, call);
            // An unlisted name is refused only when it is called; without parentheses it may
            // simply be a table and its column, and goes on below.
            if (call) sql::unknownFunction(full);
        }
        // The qualifier stays with ctid so that, in a join, the address comes from the table that
        // was asked for.
        if (n == 2 && !call && last.isWord("ROWID")) {  // alias.ROWID: the row's address as text
            out_ += QStringLiteral("CAST(%1.ctid AS text)").arg(partSql(parts.front()));
            if (wholeSelectItem(i, end)) out_ += QStringLiteral(" AS rowid");
            return end;
        }
        out_ += sql::dottedSql(parts, partSql);
        return end;
    }

    // Held by reference, so the catalog must outlive the pass.
    const Catalog& catalog_;
    // Starts with one entry for the text outside any parenthesis.
    std::vector<Level> levels_{Level{}};
    // Set by UPPER or LOWER and good for the one parenthesis that follows directly.
    bool wrapNext_ = false;
    int derivedTables_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Second pass: a || b || c becomes nullif(concat(...), '') so that NULL reads as empty text, and the
// operand before LIKE turns into text as the session writes it.
// ---------------------------------------------------------------------------------------------

class TextRewriter : public sql::OperandPass {
public:
    using OperandPass::OperandPass;

private:
    // PostgreSQL's own operators, and the CALL of a block's procedure, end an operand too.
    bool engineBoundaryWord(const Token& t) const override {
        return isOneOf(t, {"ILIKE", "SIMILAR", "CALL"});
    }

    // Items [begin, end) as text; DECODE(...) becomes a CASE that matches Null with Null as Oracle does
    // (orafce's DECODE wants the expression and the search values of one type, where Oracle converts).
    QString sequenceSql(const Items& items, int begin, int end) const override {
        QString text;
        for (int k = begin; k < end; ++k) {
            const int open = skipTrivia(items, k + 1);
            // Trivia may stand between the name and its parenthesis. DECODE without a parenthesis
            // is an ordinary name and is copied like the other items.
            if (isWordAt(items, k, "DECODE") && open < end && isParenGroup(items[size_t(open)])) {
                text += decodeSql(items[size_t(open)]);
                // Jumps to the argument list just written; the loop's own step then moves past it.
                k = open;
                continue;
            }
            text += emitItem(items[size_t(k)]);
        }
        return text;
    }

    // DECODE(A, 1, 'X', 'Y') becomes CASE WHEN (a) IS NOT DISTINCT FROM (1) THEN 'X' ELSE 'Y' END.
    // IS NOT DISTINCT FROM treats two nulls as equal, where a plain equals sign would match
    // nothing.
    QString decodeSql(const Item& group) const {
        const int close = group.end - 1;
        const Items inner = itemsOf(group.begin + 1, close);
        QStringList arguments;
        int start = 0;
        // Runs one step past the last item so that the final argument, which no comma ends, is
        // collected too. Commas inside nested parentheses belong to a group item and do not split.
        for (int k = 0; k <= int(inner.size()); ++k) {
            if (k < int(inner.size()) && !isSymbol(inner, k, ",")) continue;
            const int from = start < int(inner.size()) ? inner[size_t(start)].begin : close;
            const int to = k < int(inner.size()) ? inner[size_t(k)].begin : close;
            // Each argument is written by the same pass, so a concatenation or another DECODE
            // inside it is converted as well.
            arguments << emitRange(from, to).trimmed();
            start = k + 1;
        }
        if (arguments.size() < 3) unsupported(QStringLiteral("DECODE with fewer than three arguments"));
        QString text = QStringLiteral("CASE");
        // The parentheses keep an expression with operators whole when it is repeated in each
        // WHEN.
        const QString expression = QLatin1Char('(') + arguments.front() + QLatin1Char(')');
        qsizetype k = 1;
        for (; k + 1 < arguments.size(); k += 2)
            text += QStringLiteral(" WHEN %1 IS NOT DISTINCT FROM (%2) THEN %3")
                        .arg(expression, arguments.at(k), arguments.at(k + 1));
        // An argument left over after the pairs is the default. Without one the CASE has no ELSE
        // and yields Null, as DECODE does.
        if (k < arguments.size()) text += QStringLiteral(" ELSE ") + arguments.at(k);
        return text + QStringLiteral(" END");
    }

    // An operand as text the way the session writes it; literals and texts made here are text already.
    static QString asText(const QString& operand) {
        const std::vector<Token> tokens = sql::tokenize(operand);
        const int first = nextSignificant(tokens, 0);
        // An operand with nothing but trivia is returned as it came, since there is nothing to
        // wrap.
        if (first < 0) return operand;
        if (nextSignificant(tokens, first + 1) < 0 && tokens[size_t(first)].is(TokenKind::String))
            return operand;
        // One call of nullif(concat(...)), upper, lower or the session's text function, and nothing after it.
        int open = nextSignificant(tokens, first + 1);
        // The session's function takes three tokens, pg_temp, the dot and ora_text, so the search
        // for the parenthesis starts after the third. Any other function of that schema is not
        // taken as text.
        if (tokens[size_t(first)].isWord("PG_TEMP") && open >= 0 && tokens[size_t(open)].isSymbol(".")) {
            const int name = nextSignificant(tokens, open + 1);
            if (name < 0 || !tokens[size_t(name)].isWord("ORA_TEXT"))
                open = -1;
            else
                open = nextSignificant(tokens, name + 1);
        } else if (!isOneOf(tokens[size_t(first)], {"NULLIF", "UPPER", "LOWER"})) {
            open = -1;
        }
        if (open >= 0 && tokens[size_t(open)].isSymbol("(")) {
            const int close = closingParenthesis(tokens, open);
            // The call must reach to the operand's end. For upper(a) it does and the operand
            // stays; for a bare column such as preco the result is pg_temp.ora_text(preco).
            if (close >= 0 && nextSignificant(tokens, close + 1) < 0) return operand;
        }
        return kText + QLatin1Char('(') + operand + QLatin1Char(')');
    }

    // PostgreSQL's || gives Null as soon as one side is Null, while concat skips nulls: Null and
    // 'x' give 'x'. When nothing is left, nullif turns the empty text into Null, because Oracle
    // does not tell the two apart.
    QString concatenationSql(const QStringList& operands) const override {
        QStringList texts;
        // concat would write numbers and dates in PostgreSQL's own format, so each operand is
        // first turned into text by the session's settings.
        for (const QString& p : operands) texts << asText(p);
        return QStringLiteral("nullif(concat(%1), '')").arg(texts.join(QStringLiteral(", ")));
    }

    // Whether [NOT] LIKE follows the item at k.
    bool likeFollows(const Items& items, int k) const {
        int w = skipTrivia(items, k);
        // NOT LIKE needs the same conversion, so the word is stepped over before the test.
        if (isWordAt(items, w, "NOT")) w = skipTrivia(items, w + 1);
        return isWordAt(items, w, "LIKE");
    }

    QString expressionSql(const Items& items, int end, const QString& text) const override {
        // PostgreSQL has no LIKE for numbers: CODIGO LIKE '1%' works only once the left side has
        // become pg_temp.ora_text(codigo). Other expressions keep their type.
        return likeFollows(items, end) ? asText(text) : text;
    }
};

// ---------------------------------------------------------------------------------------------
// Last pass: named parameters become $1..$n.
// ---------------------------------------------------------------------------------------------

RewrittenStatement numberParameters(const QString& sql) {
    RewrittenStatement statement;
    QStringList names;
    for (const Token& t : sql::tokenize(sql)) {
        if (t.kind != TokenKind::Parameter) {
            statement.sql += t.text;
            continue;
        }
        const QString name = sql::parameterName(t);
        // A repeated name reuses its number: :A + :B + :A gives $1 + $2 + $1 with two
        // placeholders. Names are compared upper-cased, so :a and :A are one parameter.
        qsizetype index = names.indexOf(name);
        if (index < 0) {
            names << name;
            // The names and the placeholders grow together, so $n belongs to the placeholder at
            // index n - 1.
            statement.placeholders.push_back(Placeholder{name, QVariant()});
            index = names.size() - 1;
        }
        // $n right after a word would read as part of it (THEN:P is no then$1).
        const QChar before = statement.sql.isEmpty() ? QChar() : statement.sql.back();
        if (before.isLetterOrNumber() || before == QLatin1Char('_') || before == QLatin1Char('$'))
            statement.sql += QLatin1Char(' ');
        statement.sql += QLatin1Char('$') + QString::number(index + 1);
    }
    return statement;
}

// ---------------------------------------------------------------------------------------------
// Statements, block calls and SET ROLE
// ---------------------------------------------------------------------------------------------

class PgRewriting final : public sql::EngineRewriting<Rewritten> {
public:
    // The catalog is only referenced, so it must live as long as the rewriting does.
    explicit PgRewriting(const Catalog& catalog) : catalog_(catalog) {}

private:
    RewrittenStatement statement(const std::vector<Token>& tokens) const override {
        // Read from the inside out: names first, then text operands, then numbering.
        return numberParameters(TextRewriter(NameRewriter(tokens, catalog_).run()).run());
    }

    // A procedure runs with CALL, a function in a query.
    std::optional<QString> callText(const sql::BlockStatement& call) const override {
        const auto routine = catalog_.routines.constFind(call.procedure);
        // An unlisted routine gives no text, because without its catalog entry it is not known
        // whether CALL or SELECT applies.
        if (routine == catalog_.routines.constEnd()) return std::nullopt;
        return QStringLiteral("%1 %2(%3)")
            .arg(routine->procedure ? QStringLiteral("CALL") : QStringLiteral("SELECT"), call.procedureText,
                 call.arguments);
    }

    // The password never enters the statement text: it is bound.
    RewrittenStatement setRoleStatement(const sql::SetRole& role) const override {
        RewrittenStatement statement;
        statement.sql = QStringLiteral("SELECT kelmo.ora_set_role($1, $2)");
        // The order matches $1 and $2 in the text. These placeholders have no name and carry their
        // values already; a role without a password binds Null.
        statement.placeholders = {
            Placeholder{QString(), role.role},
            Placeholder{QString(), role.password ? QVariant(*role.password) : QVariant()}};
        return statement;
    }

    const Catalog& catalog_;
};

}  // namespace

Rewritten rewriteOracle(const QString& oracleSql, const Catalog& catalog) {
    return PgRewriting(catalog).rewrite(oracleSql);
}

QString oracleName(const QString& postgresName) {
    // A name with any upper-case letter was quoted when it was created and is passed on unchanged.
    return postgresName == postgresName.toLower() ? postgresName.toUpper() : postgresName;
}

QString oracleRoutineName(const QString& schema, const QString& name) {
    // PostgreSQL has no packages, so a package routine is stored under both names joined by two
    // underscores: schema estoque with pkg__baixa gives ESTOQUE.PKG.BAIXA. The first pair splits
    // the name, so a__b__c becomes A.B__C.
    const qsizetype split = name.indexOf(QLatin1String("__"));
    QString routine = oracleName(name);
    // Both sides of the split must hold something; a name that begins or ends with the two
    // underscores is kept whole.
    if (split > 0 && split + 2 < name.size())
        routine = oracleName(name.left(split)) + QLatin1Char('.') + oracleName(name.mid(split + 2));
    return oracleName(schema) + QLatin1Char('.') + routine;
}

// Expects a name already in PostgreSQL's case: it adds quotes where they are needed but does not
// fold letters as partSql does.
QString identifierSql(const QString& postgresName) {
    return plainAscii(postgresName) ? postgresName : sql::quoteIdentifier(postgresName);
}

// The script can run again in the same session: settings the host has chosen are kept, and the
// functions are created only when ora_text(bigint) is missing. That one function stands for the
// whole set. With a comma as separator ora_text writes 0.50 as ,5, dropping the leading zero as
// Oracle does, and ora_number reads 1,5 as 1.5 but raises an error for 1.5.
QString sessionSetupSql() {
    // The lock wait is filled in with arg, giving 10s from the present constant. A percent sign
    // followed by a digit anywhere else in the script would be taken for a place to fill, so
    // additions must avoid it.
    return QStringLiteral(R"sql(
SELECT set_config('search_path', 'oracle, pg_catalog, ' || current_setting('search_path'), false)
 WHERE NOT ('oracle' = ANY (current_schemas(false)));
SET DateStyle = 'ISO, DMY';
SET standard_conforming_strings = on;
SELECT set_config('orafce.nls_date_format', 'DD/MM/YYYY', false)
 WHERE coalesce(current_setting('orafce.nls_date_format', true), '') = '';
SELECT set_config('kelmo.nls_numeric_characters', ',.', false)
 WHERE coalesce(current_setting('kelmo.nls_numeric_characters', true), '') = '';
-- A statement waits for another session's lock a bounded time, unless the host set a wait of its own.
SELECT set_config('lock_timeout', '%1s', false) WHERE current_setting('lock_timeout') = '0';
-- Once per session: a second attach (another login may hold the session by then) finds them.
DO $setup$
BEGIN
 IF pg_catalog.to_regprocedure('pg_temp.ora_text(bigint)') IS NULL THEN
  CREATE FUNCTION pg_temp.ora_text(text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT $1';
  CREATE FUNCTION pg_temp.ora_text(timestamp) RETURNS text
    LANGUAGE sql STABLE PARALLEL SAFE AS
    $$SELECT pg_catalog.to_char($1, coalesce(nullif(current_setting('orafce.nls_date_format', true), ''),
                                             'DD/MM/YYYY'))$$;
  CREATE FUNCTION pg_temp.ora_text(date) RETURNS text
    LANGUAGE sql STABLE PARALLEL SAFE AS 'SELECT pg_temp.ora_text(CAST($1 AS timestamp))';
  CREATE FUNCTION pg_temp.ora_text(numeric) RETURNS text
    LANGUAGE sql STABLE PARALLEL SAFE AS
    $$SELECT pg_catalog.translate(pg_catalog.regexp_replace(CAST(pg_catalog.trim_scale($1) AS text), '^(-?)0\.', '\1.'),
                                  '.', pg_catalog.left(coalesce(nullif(current_setting('kelmo.nls_numeric_characters', true), ''), ','), 1))$$;
  CREATE FUNCTION pg_temp.ora_text(double precision) RETURNS text
    LANGUAGE sql STABLE PARALLEL SAFE AS 'SELECT pg_temp.ora_text(CAST($1 AS numeric))';
  CREATE FUNCTION pg_temp.ora_text(bigint) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT CAST($1 AS text)';
  CREATE FUNCTION pg_temp.ora_number(text) RETURNS numeric
    LANGUAGE plpgsql STABLE PARALLEL SAFE AS
    $$DECLARE
       d text := pg_catalog.left(coalesce(nullif(current_setting('kelmo.nls_numeric_characters', true), ''),
                                          ','), 1);
      BEGIN
       IF d <> '.' AND pg_catalog.strpos($1, '.') > 0 THEN
        RAISE invalid_text_representation USING MESSAGE = pg_catalog.format('invalid number: "%s"', $1);
       END IF;
       RETURN CAST(pg_catalog.replace(pg_catalog.btrim($1), d, '.') AS numeric);
      END$$;
  CREATE FUNCTION pg_temp.ora_number(numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT $1';
  CREATE FUNCTION pg_temp.ora_number(double precision) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT CAST($1 AS numeric)';
 END IF;
END
$setup$;
)sql")
        .arg(kLockWaitSeconds);
}

}  // namespace db::postgres
