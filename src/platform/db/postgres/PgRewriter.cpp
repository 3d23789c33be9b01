#include "platform/db/postgres/PgRewriter.h"

#include "platform/db/SqlLexer.h"
#include "platform/db/Values.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace db::postgres {

using sql::Token;
using sql::TokenKind;

namespace {

[[noreturn]] void unsupported(const QString& construct) {
    throw DatabaseError(QStringLiteral("Oracle construct not supported: %1").arg(construct));
}

bool isName(const Token& t) {
    return t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier;
}

bool isOneOf(const Token& t, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return t.isWord(w); });
}

// The Oracle name a part of a dotted name stands for: unquoted ones fold to upper case.
QString partValue(const Token& t) {
    if (t.kind == TokenKind::QuotedIdentifier) {
        const bool closed = t.text.size() >= 2 && t.text.endsWith(QLatin1Char('"'));
        QString inner = t.text.mid(1, t.text.size() - (closed ? 2 : 1));
        return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    return t.text.toUpper();
}

// The PostgreSQL name of an Oracle name.
QString postgresName(const QString& oracle) {
    return oracle == oracle.toUpper() ? oracle.toLower() : oracle;
}

bool plainAscii(const QString& name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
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
    return plainAscii(name) ? name : sql::quoteIdentifier(name);
}

QString fullName(const std::vector<Token>& parts, size_t count) {
    QStringList names;
    for (size_t i = 0; i < count; ++i) names << partValue(parts[i]);
    return names.join(QLatin1Char('.'));
}

// Words after which a table reference has no alias.
bool endsTableReference(const Token& t) {
    return isOneOf(t,
                   {"WHERE", "ON",      "USING",   "JOIN",      "INNER",     "LEFT",   "RIGHT",  "FULL",
                    "CROSS", "NATURAL", "OUTER",   "GROUP",     "ORDER",     "HAVING", "UNION",  "INTERSECT",
                    "MINUS", "EXCEPT",  "CONNECT", "START",     "SET",       "VALUES", "FOR",    "WITH",
                    "LIMIT", "OFFSET",  "FETCH",   "RETURNING", "PARTITION", "SELECT", "WINDOW", "DEFAULT"});
}

// Words after which USER is the pseudo-column, not a column alias.
bool introducesExpression(const Token& t) {
    return isOneOf(t, {"SELECT",  "DISTINCT", "UNIQUE", "ALL",    "WHERE",  "AND",    "OR",   "NOT",
                       "WHEN",    "THEN",     "ELSE",   "CASE",   "ON",     "HAVING", "BY",   "LIKE",
                       "BETWEEN", "IN",       "SET",    "RETURN", "ESCAPE", "ANY",    "SOME", "VALUES"});
}

int nextSignificant(const std::vector<Token>& t, int from) {
    for (int i = std::max(from, 0); i < int(t.size()); ++i)
        if (!t[size_t(i)].isTrivia()) return i;
    return -1;
}

int previousSignificant(const std::vector<Token>& t, int before) {
    for (int i = before - 1; i >= 0; --i)
        if (!t[size_t(i)].isTrivia()) return i;
    return -1;
}

QString textOf(const std::vector<Token>& tokens, int begin, int end) {
    QString text;
    for (int i = begin; i < end; ++i) text += tokens[size_t(i)].text;
    return text;
}

const QString kText = QStringLiteral("pg_temp.ora_text");

// ---------------------------------------------------------------------------------------------
// First pass: names, pseudo-columns, literals, derived tables, UPPER and LOWER, refused constructs.
// Parameters stay :NAME until the last pass.
// ---------------------------------------------------------------------------------------------

class NameRewriter {
public:
    NameRewriter(const std::vector<Token>& tokens, const Catalog& catalog)
        : t_(tokens), catalog_(catalog), first_(nextSignificant(tokens, 0)) {}

    QString run() {
        int i = 0;
        while (i < int(t_.size())) i = step(i);
        return out_;
    }

private:
    enum class Clause { Other, SelectList, FromList };
    struct Level {
        Clause clause = Clause::Other;
        bool derived = false;     // a derived table: it needs an alias
        bool closeExtra = false;  // the argument list of a wrapped UPPER or LOWER
    };

    const Token& at(int i) const { return t_[size_t(i)]; }
    Level& level() { return levels_.back(); }
    int next(int from) const { return nextSignificant(t_, from); }
    bool nextIs(int from, const char* word) const {
        const int k = next(from);
        return k >= 0 && (at(k).isWord(word) || at(k).isSymbol(word));
    }

    int step(int i) {
        const Token& tok = at(i);
        switch (tok.kind) {
            case TokenKind::Whitespace:
            case TokenKind::LineComment:
            case TokenKind::BlockComment:
            case TokenKind::Number:
                out_ += tok.text;
                return i + 1;
            case TokenKind::String:
                out_ += stringSql(tok);
                return i + 1;
            case TokenKind::Parameter:
                out_ += QLatin1Char(':') + sql::parameterName(tok);
                return i + 1;
            case TokenKind::Operator:
                out_ += tok.text == QLatin1String("^=") ? QStringLiteral("<>") : tok.text;
                return i + 1;
            case TokenKind::Punctuation:
                return punctuation(i);
            case TokenKind::Identifier:
            case TokenKind::QuotedIdentifier:
                return name(i);
        }
        return i + 1;
    }

    static QString stringSql(const Token& tok) {
        QString text = tok.text;
        if (!text.startsWith(QLatin1Char('\''))) text.remove(0, 1);  // N'...' is a plain literal here
        // Oracle has no empty text: '' is NULL.
        return text == QLatin1String("''") ? QStringLiteral("NULL") : text;
    }

    // (+) after a column: Oracle's old outer join notation.
    bool outerJoinMarker(int open) const {
        if (open < 0 || !at(open).isSymbol("(")) return false;
        const int plus = next(open + 1);
        return plus >= 0 && at(plus).isSymbol("+") && nextIs(plus + 1, ")");
    }

    bool aliasFollows(int from) const {
        const int k = next(from);
        if (k < 0) return false;
        const Token& t = at(k);
        return t.isWord("AS") || t.kind == TokenKind::QuotedIdentifier ||
               (t.kind == TokenKind::Identifier && !endsTableReference(t));
    }

    int punctuation(int i) {
        const Token& tok = at(i);
        if (tok.isSymbol("(")) {
            if (outerJoinMarker(i)) unsupported(QStringLiteral("(+) outer join"));
            Level inner;
            const int p = previousSignificant(t_, i);
            inner.derived = p >= 0 && (at(p).isWord("FROM") || at(p).isWord("JOIN") ||
                                       (at(p).isSymbol(",") && level().clause == Clause::FromList));
            inner.closeExtra = wrapNext_;
            wrapNext_ = false;
            levels_.push_back(inner);
            out_ += tok.text;
            return i + 1;
        }
        if (tok.isSymbol(")")) {
            const Level closing = level();
            if (levels_.size() > 1) levels_.pop_back();
            out_ += closing.closeExtra ? QStringLiteral("))") : QStringLiteral(")");
            // PostgreSQL before 16 wants an alias for every derived table.
            if (closing.derived && !aliasFollows(i + 1))
                out_ += QStringLiteral(" AS ora_derived_%1").arg(++derivedTables_);
            return i + 1;
        }
        out_ += tok.text;
        return i + 1;
    }

    int name(int i) {
        std::vector<Token> parts{at(i)};
        int end = i + 1;
        while (end + 1 < int(t_.size()) && at(end).isSymbol(".") && isName(at(end + 1))) {
            parts.push_back(at(end + 1));
            end += 2;
        }
        const bool afterDot = i > 0 && at(i - 1).isSymbol(".");
        if (parts.size() == 1 && parts[0].kind == TokenKind::Identifier && !afterDot) return word(i);
        return dottedName(i, parts, end);
    }

    // One unquoted word: a keyword, a pseudo-column or a plain name.
    int word(int i) {
        const Token& tok = at(i);
        Level& l = level();
        auto clauseWord = [&](Clause clause) {
            l.clause = clause;
            out_ += partSql(tok);
            return i + 1;
        };
        if (tok.isWord("SELECT")) return clauseWord(Clause::SelectList);
        if (tok.isWord("FROM")) return clauseWord(Clause::FromList);
        if (isOneOf(tok, {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "EXCEPT", "SET",
                          "VALUES", "RETURNING", "WINDOW", "LIMIT", "INTO"}))
            return clauseWord(Clause::Other);
        if (tok.isWord("MINUS")) {
            out_ += QStringLiteral("except");
            l.clause = Clause::Other;
            return i + 1;
        }
        if ((tok.isWord("CONNECT") && nextIs(i + 1, "BY")) ||
            (tok.isWord("START") && nextIs(i + 1, "WITH")) || tok.isWord("PRIOR"))
            unsupported(QStringLiteral("CONNECT BY"));
        if (tok.isWord("ROWNUM")) unsupported(QStringLiteral("ROWNUM"));
        if (i == first_ && tok.isWord("MERGE")) unsupported(QStringLiteral("MERGE"));
        if (i == first_ && tok.isWord("DELETE")) {
            out_ += QStringLiteral("delete");
            if (!nextIs(i + 1, "FROM")) out_ += QStringLiteral(" from");  // Oracle's DELETE table WHERE ...
            return i + 1;
        }
        const bool qualifies = nextIs(i + 1, ".");
        if (tok.isWord("SYSDATE") && !qualifies && !nextIs(i + 1, "("))
            return pseudoColumn(i, i + 1, QStringLiteral("localtimestamp(0)"), QStringLiteral("sysdate"));
        if (tok.isWord("USER") && !qualifies) {
            if (userIsExpression(i))
                return pseudoColumn(i, i + 1, QStringLiteral("upper(CAST(current_user AS text))"),
                                    QStringLiteral("user"));
            out_ += QStringLiteral("\"user\"");  // an alias or a column named USER
            return i + 1;
        }
        if ((tok.isWord("UPPER") || tok.isWord("LOWER")) && nextIs(i + 1, "(")) {
            // Numbers and dates turn into text as the session's NLS settings write them.
            out_ += tok.text.toLower() + QLatin1Char('(') + kText;
            wrapNext_ = true;
            return i + 1;
        }
        out_ += partSql(tok);
        return i + 1;
    }

    bool userIsExpression(int i) const {
        const int p = previousSignificant(t_, i);
        if (p < 0) return false;
        const Token& prev = at(p);
        if (prev.isSymbol("(") || prev.isSymbol(",") || prev.kind == TokenKind::Operator) return true;
        return introducesExpression(prev);
    }

    // The tokens [begin, end) form a whole item of a select list, without an alias.
    bool wholeSelectItem(int begin, int end) const {
        if (levels_.back().clause != Clause::SelectList) return false;
        const int p = previousSignificant(t_, begin);
        if (p < 0 || !(at(p).isSymbol(",") || isOneOf(at(p), {"SELECT", "DISTINCT", "UNIQUE", "ALL"})))
            return false;
        const int n = next(end);
        return n < 0 || at(n).isSymbol(",") || at(n).isSymbol(")") || at(n).isSymbol(";") ||
               at(n).isWord("FROM");
    }

    // A pseudo-column keeps its Oracle column name when it stands alone in a select list.
    int pseudoColumn(int begin, int end, const QString& replacement, const QString& columnName) {
        out_ += replacement;
        if (wholeSelectItem(begin, end)) out_ += QStringLiteral(" AS ") + identifierSql(columnName);
        return end;
    }

    int dottedName(int i, const std::vector<Token>& parts, int end) {
        const size_t n = parts.size();
        const QString full = fullName(parts, n);
        // INSERT INTO table (columns): the parenthesis is no call.
        const int before = previousSignificant(t_, i);
        const bool call = nextIs(end, "(") && !(before >= 0 && at(before).isWord("INTO"));
        if (call && outerJoinMarker(next(end))) unsupported(QStringLiteral("(+) outer join"));
        const Token& last = parts.back();
        if (n >= 2 && (last.isWord("NEXTVAL") || last.isWord("CURRVAL"))) {
            QStringList sequence;
            for (size_t k = 0; k + 1 < n; ++k) sequence << partSql(parts[k]);
            out_ += (last.isWord("NEXTVAL") ? QStringLiteral("nextval(") : QStringLiteral("currval(")) +
                    sql::quoteString(sequence.join(QLatin1Char('.'))) + QLatin1Char(')');
            if (wholeSelectItem(i, end)) out_ += QStringLiteral(" AS ") + last.text.toLower();
            return end;
        }
        if (n >= 2) {
            const auto routine = catalog_.routines.constFind(full);
            if (routine != catalog_.routines.constEnd()) {
                out_ += routine->sql;
                if (!call) {
                    out_ += QStringLiteral("()");
                    if (wholeSelectItem(i, end)) out_ += QStringLiteral(" AS ") + sql::quoteIdentifier(full);
                }
                return end;
            }
            if (call) throw DatabaseError(QStringLiteral("unknown function %1").arg(full));
        }
        QStringList sqlParts;
        for (const Token& p : parts) sqlParts << partSql(p);
        out_ += sqlParts.join(QLatin1Char('.'));
        return end;
    }

    const std::vector<Token>& t_;
    const Catalog& catalog_;
    const int first_;
    std::vector<Level> levels_{Level{}};
    bool wrapNext_ = false;
    int derivedTables_ = 0;
    QString out_;
};

// ---------------------------------------------------------------------------------------------
// Second pass: a || b || c becomes nullif(concat(...), '') so that NULL reads as empty text, and the
// operand before LIKE turns into text as the session writes it.
// ---------------------------------------------------------------------------------------------

// Words that never start an operand (an operand ends before them).
bool isBoundaryWord(const Token& t) {
    return isOneOf(
        t, {"SELECT",    "FROM",    "WHERE",    "AND",       "OR",      "NOT",     "AS",        "WHEN",
            "THEN",      "ELSE",    "END",      "IS",        "LIKE",    "ESCAPE",  "BETWEEN",   "IN",
            "EXISTS",    "ORDER",   "GROUP",    "BY",        "HAVING",  "UNION",   "INTERSECT", "MINUS",
            "EXCEPT",    "ALL",     "DISTINCT", "UNIQUE",    "ON",      "JOIN",    "INNER",     "LEFT",
            "RIGHT",     "FULL",    "OUTER",    "CROSS",     "NATURAL", "USING",   "INTO",      "VALUES",
            "SET",       "ASC",     "DESC",     "NULLS",     "WITH",    "INSERT",  "UPDATE",    "DELETE",
            "FOR",       "LIMIT",   "OFFSET",   "RETURNING", "ANY",     "SOME",    "PRIOR",     "CONNECT",
            "START",     "COLLATE", "ILIKE",    "SIMILAR",   "ISNULL",  "NOTNULL", "OVER",      "WINDOW",
            "PARTITION", "ROWS",    "RANGE",    "FETCH",     "DEFAULT", "CASE",    "CALL"});
}

class TextRewriter {
public:
    explicit TextRewriter(const QString& sql) : t_(sql::tokenize(sql)), match_(t_.size(), -1) {
        std::vector<int> open;
        for (int i = 0; i < int(t_.size()); ++i) {
            const Token& t = t_[size_t(i)];
            if (t.isSymbol("(") || t.isWord("CASE")) {
                open.push_back(i);
            } else if (!open.empty() && ((t.isSymbol(")") && t_[size_t(open.back())].isSymbol("(")) ||
                                         (t.isWord("END") && t_[size_t(open.back())].isWord("CASE")))) {
                match_[size_t(open.back())] = i;
                open.pop_back();
            } else if (t.isSymbol(")")) {
                // An unbalanced parenthesis: leave what is open as plain tokens.
                while (!open.empty() && !t_[size_t(open.back())].isSymbol("(")) open.pop_back();
                if (!open.empty()) {
                    match_[size_t(open.back())] = i;
                    open.pop_back();
                }
            }
        }
    }

    QString run() { return emitRange(0, int(t_.size())); }

private:
    // An item of one nesting level: a token, or a group from '(' to ')' or from CASE to END.
    struct Item {
        int begin;
        int end;  // exclusive
    };
    using Items = std::vector<Item>;

    const Token& token(const Item& item) const { return t_[size_t(item.begin)]; }
    bool isGroup(const Item& item) const {
        return item.end - item.begin > 1 || match_[size_t(item.begin)] >= 0;
    }
    bool isParenGroup(const Item& item) const { return isGroup(item) && token(item).isSymbol("("); }
    bool isTrivia(const Item& item) const { return !isGroup(item) && token(item).isTrivia(); }
    bool isSymbol(const Items& items, int k, const char* symbol) const {
        return k < int(items.size()) && !isGroup(items[size_t(k)]) &&
               token(items[size_t(k)]).isSymbol(symbol);
    }
    bool isWordAt(const Items& items, int k, const char* word) const {
        return k < int(items.size()) && !isGroup(items[size_t(k)]) && token(items[size_t(k)]).isWord(word);
    }

    Items itemsOf(int begin, int end) const {
        Items items;
        for (int i = begin; i < end;) {
            const int m = match_[size_t(i)];
            const int itemEnd = m >= 0 && m < end ? m + 1 : i + 1;
            items.push_back({i, itemEnd});
            i = itemEnd;
        }
        return items;
    }

    QString emitItem(const Item& item) const {
        if (!isGroup(item)) return token(item).text;
        const int close = item.end - 1;
        return token(item).text + emitRange(item.begin + 1, close) + t_[size_t(close)].text;
    }

    // Items [begin, end) as text; DECODE(...) becomes a CASE that matches Null with Null as Oracle does
    // (orafce's DECODE wants the expression and the search values of one type, where Oracle converts).
    QString emitSequence(const Items& items, int begin, int end) const {
        QString text;
        for (int k = begin; k < end; ++k) {
            const int open = skipTrivia(items, k + 1);
            if (isWordAt(items, k, "DECODE") && open < end && isParenGroup(items[size_t(open)])) {
                text += decodeSql(items[size_t(open)]);
                k = open;
                continue;
            }
            text += emitItem(items[size_t(k)]);
        }
        return text;
    }

    QString decodeSql(const Item& group) const {
        const int close = group.end - 1;
        const Items inner = itemsOf(group.begin + 1, close);
        QStringList arguments;
        int start = 0;
        for (int k = 0; k <= int(inner.size()); ++k) {
            if (k < int(inner.size()) && !isSymbol(inner, k, ",")) continue;
            const int from = start < int(inner.size()) ? inner[size_t(start)].begin : close;
            const int to = k < int(inner.size()) ? inner[size_t(k)].begin : close;
            arguments << emitRange(from, to).trimmed();
            start = k + 1;
        }
        if (arguments.size() < 3) unsupported(QStringLiteral("DECODE with fewer than three arguments"));
        QString text = QStringLiteral("CASE");
        const QString expression = QLatin1Char('(') + arguments.front() + QLatin1Char(')');
        qsizetype k = 1;
        for (; k + 1 < arguments.size(); k += 2)
            text += QStringLiteral(" WHEN %1 IS NOT DISTINCT FROM (%2) THEN %3")
                        .arg(expression, arguments.at(k), arguments.at(k + 1));
        if (k < arguments.size()) text += QStringLiteral(" ELSE ") + arguments.at(k);
        return text + QStringLiteral(" END");
    }

    int skipTrivia(const Items& items, int k) const {
        while (k < int(items.size()) && isTrivia(items[size_t(k)])) ++k;
        return k;
    }

    bool startsPrimary(const Item& item) const {
        if (isGroup(item)) return true;
        const Token& t = token(item);
        switch (t.kind) {
            case TokenKind::String:
            case TokenKind::Number:
            case TokenKind::Parameter:
            case TokenKind::QuotedIdentifier:
                return true;
            case TokenKind::Identifier:
                return !isBoundaryWord(t);
            default:
                return false;
        }
    }

    // [unary sign...] primary [.name | (arguments) | OVER (...)]...; returns the end or -1.
    int parseOperand(const Items& items, int k) const {
        while (isSymbol(items, k, "+") || isSymbol(items, k, "-")) k = skipTrivia(items, k + 1);
        if (k >= int(items.size()) || !startsPrimary(items[size_t(k)])) return -1;
        bool callable = !isGroup(items[size_t(k)]) && isName(token(items[size_t(k)]));
        int end = k + 1;
        for (;;) {
            if (isSymbol(items, end, ".") && end + 1 < int(items.size()) &&
                !isGroup(items[size_t(end + 1)]) &&
                (isName(token(items[size_t(end + 1)])) || token(items[size_t(end + 1)]).isSymbol("*"))) {
                end += 2;
                callable = true;
                continue;
            }
            const int after = skipTrivia(items, end);
            if (callable && after < int(items.size()) && isParenGroup(items[size_t(after)])) {
                end = after + 1;
                callable = false;
                continue;
            }
            if (isWordAt(items, after, "OVER")) {
                const int window = skipTrivia(items, after + 1);
                if (window < int(items.size()) && isParenGroup(items[size_t(window)])) {
                    end = window + 1;
                    continue;
                }
            }
            return end;
        }
    }

    // operand [(* | /) operand]...
    int parseTerm(const Items& items, int k) const {
        int end = parseOperand(items, k);
        if (end < 0) return -1;
        for (;;) {
            const int op = skipTrivia(items, end);
            if (!isSymbol(items, op, "*") && !isSymbol(items, op, "/")) return end;
            const int right = parseOperand(items, skipTrivia(items, op + 1));
            if (right < 0) return end;
            end = right;
        }
    }

    // term [(+ | - | ||) term]...: operands between the additive operators at `ops`.
    struct Additive {
        std::vector<int> ops;
        int end = 0;
        bool concatenates = false;
    };

    Additive parseAdditive(const Items& items, int k) const {
        Additive a;
        a.end = parseTerm(items, k);
        for (;;) {
            const int op = skipTrivia(items, a.end);
            const bool concat = isSymbol(items, op, "||");
            if (!concat && !isSymbol(items, op, "+") && !isSymbol(items, op, "-")) return a;
            const int right = parseTerm(items, skipTrivia(items, op + 1));
            if (right < 0) return a;
            a.ops.push_back(op);
            a.end = right;
            a.concatenates = a.concatenates || concat;
        }
    }

    // An operand's text without the blanks around it; comments stay.
    QString operandSql(const Items& items, int begin, int end) const {
        while (begin < end && isTrivia(items[size_t(begin)]) &&
               token(items[size_t(begin)]).is(TokenKind::Whitespace))
            ++begin;
        while (end > begin && isTrivia(items[size_t(end - 1)]) &&
               token(items[size_t(end - 1)]).is(TokenKind::Whitespace))
            --end;
        QString text = emitSequence(items, begin, end);
        if (end > begin && isTrivia(items[size_t(end - 1)]) &&
            token(items[size_t(end - 1)]).is(TokenKind::LineComment))
            text += QLatin1Char('\n');
        return text;
    }

    // An operand as text the way the session writes it; literals and texts made here are text already.
    static QString asText(const QString& operand) {
        const std::vector<Token> tokens = sql::tokenize(operand);
        const int first = nextSignificant(tokens, 0);
        if (first < 0) return operand;
        if (nextSignificant(tokens, first + 1) < 0 && tokens[size_t(first)].is(TokenKind::String))
            return operand;
        // One call of nullif(concat(...)), upper, lower or the session's text function, and nothing after it.
        int open = nextSignificant(tokens, first + 1);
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
            int depth = 0, close = open;
            for (; close < int(tokens.size()); ++close) {
                if (tokens[size_t(close)].isSymbol("(")) ++depth;
                if (tokens[size_t(close)].isSymbol(")") && --depth == 0) break;
            }
            if (close < int(tokens.size()) && nextSignificant(tokens, close + 1) < 0) return operand;
        }
        return kText + QLatin1Char('(') + operand + QLatin1Char(')');
    }

    static QString concatSql(const QStringList& pieces) {
        QStringList texts;
        for (const QString& p : pieces) texts << asText(p);
        return QStringLiteral("nullif(concat(%1), '')").arg(texts.join(QStringLiteral(", ")));
    }

    QString additiveSql(const Items& items, int begin, const Additive& a) const {
        QString result = operandSql(items, begin, a.ops.front());
        QStringList pieces;
        bool concatenating = false;
        for (size_t m = 0; m < a.ops.size(); ++m) {
            const int op = a.ops[m];
            const int operandEnd = m + 1 < a.ops.size() ? a.ops[m + 1] : a.end;
            const QString operand = operandSql(items, op + 1, operandEnd);
            const QString opText = token(items[size_t(op)]).text;
            if (opText == QLatin1String("||")) {
                if (!concatenating) pieces = QStringList{result};
                concatenating = true;
                pieces << operand;
                continue;
            }
            if (concatenating) result = concatSql(pieces);
            concatenating = false;
            result += QLatin1Char(' ') + opText + QLatin1Char(' ') + operand;
        }
        if (concatenating) result = concatSql(pieces);
        return result;
    }

    // Whether [NOT] LIKE follows the item at k.
    bool likeFollows(const Items& items, int k) const {
        int w = skipTrivia(items, k);
        if (isWordAt(items, w, "NOT")) w = skipTrivia(items, w + 1);
        return isWordAt(items, w, "LIKE");
    }

    QString emitRange(int begin, int end) const {
        const Items items = itemsOf(begin, end);
        QString out;
        int k = 0;
        while (k < int(items.size())) {
            if (!isTrivia(items[size_t(k)]) && parseTerm(items, k) >= 0) {
                const Additive a = parseAdditive(items, k);
                QString text;
                if (a.concatenates) {
                    text = additiveSql(items, k, a);
                } else {
                    text = emitSequence(items, k, a.end);
                }
                out += likeFollows(items, a.end) ? asText(text) : text;
                k = a.end;
                continue;
            }
            out += emitItem(items[size_t(k)]);
            ++k;
        }
        return out;
    }

    std::vector<Token> t_;
    std::vector<int> match_;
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
        qsizetype index = names.indexOf(name);
        if (index < 0) {
            names << name;
            statement.placeholders.push_back(Placeholder{name, QVariant()});
            index = names.size() - 1;
        }
        statement.sql += QLatin1Char('$') + QString::number(index + 1);
    }
    return statement;
}

RewrittenStatement rewriteStatement(const std::vector<Token>& tokens, const Catalog& catalog) {
    return numberParameters(TextRewriter(NameRewriter(tokens, catalog).run()).run());
}

RewrittenStatement rewriteStatement(const QString& sql, const Catalog& catalog) {
    return rewriteStatement(sql::tokenize(sql), catalog);
}

// ---------------------------------------------------------------------------------------------
// Anonymous blocks and SET ROLE
// ---------------------------------------------------------------------------------------------

// One statement of a block: a procedure call, or a DML statement that runs as it is.
RewrittenStatement blockStatement(const std::vector<Token>& t, int begin, int end, const Catalog& catalog) {
    const int first = nextSignificant(t, begin);
    const Token& head = t[size_t(first)];
    if (isOneOf(head, {"INSERT", "UPDATE", "DELETE"}))
        return rewriteStatement(textOf(t, first, end).trimmed(), catalog);
    if (head.kind == TokenKind::Operator) unsupported(QStringLiteral("label in a PL/SQL block"));
    if (!isName(head)) unsupported(QStringLiteral("statement in a PL/SQL block"));
    if (isOneOf(head, {"IF",        "LOOP",   "WHILE", "FOR",    "CASE",     "BEGIN",     "DECLARE",
                       "EXCEPTION", "RETURN", "RAISE", "EXIT",   "CONTINUE", "GOTO",      "EXECUTE",
                       "OPEN",      "FETCH",  "CLOSE", "COMMIT", "ROLLBACK", "SAVEPOINT", "SELECT",
                       "MERGE",     "PRAGMA", "LOCK",  "FORALL"}))
        unsupported(head.text.toUpper() + QStringLiteral(" in a PL/SQL block"));
    std::vector<Token> parts{head};
    int i = first + 1;
    while (i + 1 < end && t[size_t(i)].isSymbol(".") && isName(t[size_t(i + 1)])) {
        parts.push_back(t[size_t(i + 1)]);
        i += 2;
    }
    int after = nextSignificant(t, i);
    if (after >= end) after = -1;
    if (after >= 0 && t[size_t(after)].isSymbol(":="))
        unsupported(QStringLiteral("assignment in a PL/SQL block"));
    QString arguments;
    if (after >= 0 && t[size_t(after)].isSymbol("(")) {
        int depth = 0, close = after;
        for (; close < end; ++close) {
            if (t[size_t(close)].isSymbol("(")) ++depth;
            if (t[size_t(close)].isSymbol(")") && --depth == 0) break;
        }
        if (close >= end) unsupported(QStringLiteral("unbalanced parentheses in a PL/SQL block"));
        arguments = textOf(t, after + 1, close);
        after = nextSignificant(t, close + 1);
        if (after >= end) after = -1;
    }
    if (after >= 0) unsupported(QStringLiteral("statement in a PL/SQL block"));
    const QString procedure = fullName(parts, parts.size());
    const auto routine = catalog.routines.constFind(procedure);
    if (routine == catalog.routines.constEnd())
        throw DatabaseError(QStringLiteral("unknown procedure %1").arg(procedure));
    return rewriteStatement(QStringLiteral("%1 %2(%3)")
                                .arg(routine->procedure ? QStringLiteral("CALL") : QStringLiteral("SELECT"),
                                     textOf(t, first, i), arguments),
                            catalog);
}

// END [label] closes the block at the semicolon `close` (or the end of the text); only blanks,
// comments or a closing slash may follow.
void checkBlockEnd(const std::vector<Token>& t, int end, int close) {
    const int label = nextSignificant(t, end + 1);
    if (label >= 0 && label < close) {
        const int after = nextSignificant(t, label + 1);
        if (t[size_t(label)].kind != TokenKind::Identifier || (after >= 0 && after < close))
            unsupported(QStringLiteral("text after the END of a PL/SQL block"));
    }
    int rest = close < int(t.size()) ? nextSignificant(t, close + 1) : -1;
    while (rest >= 0 && t[size_t(rest)].isSymbol("/")) rest = nextSignificant(t, rest + 1);
    if (rest >= 0) unsupported(QStringLiteral("text after the END of a PL/SQL block"));
}

Rewritten rewriteBlock(const std::vector<Token>& t, int begin, const Catalog& catalog) {
    if (t[size_t(begin)].isWord("DECLARE")) unsupported(QStringLiteral("DECLARE section in a PL/SQL block"));
    Rewritten result;
    result.block = true;
    result.writes = true;
    const int n = int(t.size());
    int start = begin + 1, depth = 0;
    for (int i = start; i <= n; ++i) {
        if (i < n) {
            if (t[size_t(i)].isSymbol("(")) ++depth;
            if (t[size_t(i)].isSymbol(")")) --depth;
            if (depth != 0 || !t[size_t(i)].isSymbol(";")) continue;
        }
        // The statement [start, i).
        const int head = nextSignificant(t, start);
        if (head >= 0 && head < i) {
            if (t[size_t(head)].isWord("END")) {
                checkBlockEnd(t, head, i);
                return result;
            }
            const int afterHead = nextSignificant(t, head + 1);
            const bool nullStatement = t[size_t(head)].isWord("NULL") && (afterHead < 0 || afterHead >= i);
            if (!nullStatement) result.statements.push_back(blockStatement(t, start, i, catalog));
        }
        start = i + 1;
    }
    unsupported(QStringLiteral("PL/SQL block without END"));
}

// SET ROLE role [IDENTIFIED BY password]. No message may show the password, and the password never
// enters the statement text: it is bound.
Rewritten rewriteSetRole(const std::vector<Token>& t, int set) {
    const int roleAt = nextSignificant(t, nextSignificant(t, set + 1) + 1);
    if (roleAt < 0 || !isName(t[size_t(roleAt)]) || t[size_t(roleAt)].isWord("ALL") ||
        t[size_t(roleAt)].isWord("NONE"))
        unsupported(QStringLiteral("SET ROLE without a role name"));
    const QString role = partValue(t[size_t(roleAt)]);
    QVariant password;
    int rest = nextSignificant(t, roleAt + 1);
    if (rest >= 0 && t[size_t(rest)].isWord("IDENTIFIED")) {
        const int by = nextSignificant(t, rest + 1);
        const int secret = by < 0 ? -1 : nextSignificant(t, by + 1);
        if (by < 0 || !t[size_t(by)].isWord("BY") || secret < 0)
            unsupported(QStringLiteral("SET ROLE ... IDENTIFIED without BY and a password"));
        int end = secret;
        QString text;
        if (t[size_t(secret)].kind == TokenKind::QuotedIdentifier) {
            text = partValue(t[size_t(secret)]);
            end = secret + 1;
        } else {
            // An unquoted password is taken as written; digits and letters may lex as several tokens.
            while (end < int(t.size()) &&
                   (t[size_t(end)].kind == TokenKind::Identifier || t[size_t(end)].kind == TokenKind::Number))
                text += t[size_t(end++)].text;
            if (end == secret) unsupported(QStringLiteral("SET ROLE with a password that is not a name"));
        }
        password = text;
        rest = nextSignificant(t, end);
    }
    if (rest >= 0 && t[size_t(rest)].isSymbol(";")) rest = nextSignificant(t, rest + 1);
    if (rest >= 0) {
        if (t[size_t(rest)].isSymbol(",")) unsupported(QStringLiteral("SET ROLE with more than one role"));
        unsupported(QStringLiteral("SET ROLE clause"));
    }
    Rewritten result;
    result.writes = true;
    RewrittenStatement statement;
    statement.sql = QStringLiteral("SELECT kelmo.ora_set_role($1, $2)");
    statement.placeholders = {Placeholder{QString(), role}, Placeholder{QString(), password}};
    result.statements.push_back(statement);
    return result;
}

}  // namespace

Rewritten rewriteOracle(const QString& oracleSql, const Catalog& catalog) {
    const std::vector<Token> tokens = sql::tokenize(oracleSql);
    const int first = nextSignificant(tokens, 0);
    if (first >= 0) {
        const Token& head = tokens[size_t(first)];
        if (head.isWord("BEGIN") || head.isWord("DECLARE")) return rewriteBlock(tokens, first, catalog);
        const int second = nextSignificant(tokens, first + 1);
        if (head.isWord("SET") && second >= 0 && tokens[size_t(second)].isWord("ROLE"))
            return rewriteSetRole(tokens, first);
    }
    Rewritten result;
    result.writes = first >= 0 && !tokens[size_t(first)].isWord("SELECT") &&
                    !tokens[size_t(first)].isWord("WITH") && !tokens[size_t(first)].isSymbol("(");
    result.statements.push_back(rewriteStatement(tokens, catalog));
    return result;
}

QString oracleName(const QString& postgresName) {
    return postgresName == postgresName.toLower() ? postgresName.toUpper() : postgresName;
}

QString oracleRoutineName(const QString& schema, const QString& name) {
    const qsizetype split = name.indexOf(QLatin1String("__"));
    QString routine = oracleName(name);
    if (split > 0 && split + 2 < name.size())
        routine = oracleName(name.left(split)) + QLatin1Char('.') + oracleName(name.mid(split + 2));
    return oracleName(schema) + QLatin1Char('.') + routine;
}

QString identifierSql(const QString& postgresName) {
    return plainAscii(postgresName) ? postgresName : sql::quoteIdentifier(postgresName);
}

QString sessionSetupSql() {
    return QStringLiteral(R"sql(
SELECT set_config('search_path', 'oracle, pg_catalog, ' || current_setting('search_path'), false)
 WHERE NOT ('oracle' = ANY (current_schemas(false)));
SET DateStyle = 'ISO, DMY';
SELECT set_config('orafce.nls_date_format', 'DD/MM/YYYY', false)
 WHERE coalesce(current_setting('orafce.nls_date_format', true), '') = '';
SELECT set_config('kelmo.nls_numeric_characters', ',.', false)
 WHERE coalesce(current_setting('kelmo.nls_numeric_characters', true), '') = '';
CREATE OR REPLACE FUNCTION pg_temp.ora_text(text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT $1';
CREATE OR REPLACE FUNCTION pg_temp.ora_text(timestamp) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS
  $$SELECT pg_catalog.to_char($1, coalesce(nullif(current_setting('orafce.nls_date_format', true), ''),
                                           'DD/MM/YYYY'))$$;
CREATE OR REPLACE FUNCTION pg_temp.ora_text(date) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS 'SELECT pg_temp.ora_text(CAST($1 AS timestamp))';
CREATE OR REPLACE FUNCTION pg_temp.ora_text(numeric) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS
  $$SELECT pg_catalog.translate(pg_catalog.regexp_replace(CAST(pg_catalog.trim_scale($1) AS text), '^(-?)0\.', '\1.'),
                                '.', pg_catalog.left(coalesce(nullif(current_setting('kelmo.nls_numeric_characters', true), ''), ','), 1))$$;
CREATE OR REPLACE FUNCTION pg_temp.ora_text(double precision) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS 'SELECT pg_temp.ora_text(CAST($1 AS numeric))';
CREATE OR REPLACE FUNCTION pg_temp.ora_text(bigint) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT CAST($1 AS text)';
)sql");
}

}  // namespace db::postgres
