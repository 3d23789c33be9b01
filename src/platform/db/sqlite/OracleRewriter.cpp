#include "platform/db/sqlite/OracleRewriter.h"

#include "platform/db/SqlLexer.h"
#include "platform/db/Values.h"

#include <sqlite3.h>

#include <algorithm>
#include <initializer_list>

namespace db::sqlite {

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

// The name a part of a dotted name stands for: unquoted ones fold to upper case.
QString partValue(const Token& t) {
    if (t.kind == TokenKind::QuotedIdentifier) {
        const bool closed = t.text.size() >= 2 && t.text.endsWith(QLatin1Char('"'));
        QString inner = t.text.mid(1, t.text.size() - (closed ? 2 : 1));
        return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    return t.text.toUpper();
}

// SQL text of a part: unquoted names upper-cased, quoted ones as written.
QString partSql(const Token& t) {
    return t.kind == TokenKind::QuotedIdentifier ? t.text : t.text.toUpper();
}

QString fullName(const std::vector<Token>& parts, size_t count) {
    QStringList names;
    for (size_t i = 0; i < count; ++i) names << partValue(parts[i]);
    return names.join(QLatin1Char('.'));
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

// ---------------------------------------------------------------------------------------------
// First pass: names, pseudo-columns, DUAL, literals and parameters, refused constructs.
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
    enum class Target { Query, Insert, Modify };  // what a table reference in this position is for
    struct Level {
        Clause clause = Clause::Other;
        bool expectTable = false;
        Target target = Target::Query;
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

    int punctuation(int i) {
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

    int name(int i) {
        std::vector<Token> parts{at(i)};
        int end = i + 1;
        while (end + 1 < int(t_.size()) && at(end).isSymbol(".") && isName(at(end + 1))) {
            parts.push_back(at(end + 1));
            end += 2;
        }
        const bool afterDot = i > 0 && at(i - 1).isSymbol(".");
        if (parts.size() == 1 && parts[0].kind == TokenKind::Identifier && !afterDot) return word(i);
        if (level().expectTable) return tableReference(parts, end);
        return dottedName(i, parts, end);
    }

    // One unquoted word: a keyword, a pseudo-column or a plain name.
    int word(int i) {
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
            return pseudoColumn(i, i + 1, QStringLiteral("ORA_SYSDATE()"), upper);
        if (tok.isWord("USER") && !nextIs(i + 1, ".") && userIsExpression(i))
            return pseudoColumn(i, i + 1, QStringLiteral("ORA_USER()"), upper);
        if (nextIs(i + 1, "(") && isOneOf(tok, {"UPPER", "LOWER", "SUBSTR", "INSTR", "LENGTH", "TRIM", "LTRIM", "RTRIM",
                                                "ROUND"})) {
            // Oracle's versions of functions the engine has under the same name.
            out_ += QStringLiteral("ORA_") + upper;
            return i + 1;
        }
        out_ += upper;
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

    struct Alias {
        bool present = false;
        bool withAs = false;
    };

    Alias aliasAt(int from) const {
        const int k = next(from);
        if (k < 0) return {};
        const Token& t = at(k);
        if (t.isWord("AS")) return {true, true};
        if (t.kind == TokenKind::QuotedIdentifier ||
            (t.kind == TokenKind::Identifier && !endsTableReference(t)))
            return {true, false};
        return {};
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

    int dottedName(int i, const std::vector<Token>& parts, int end) {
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

    const std::vector<Token>& t_;
    const Catalog& catalog_;
    const int first_;
    std::vector<Level> levels_{Level{}};
    bool deleting_ = false;
    QString out_;
};

// ---------------------------------------------------------------------------------------------
// Second pass: a || b || c becomes ORA_CONCAT(a, b, c), so that NULL reads as empty text.
// ---------------------------------------------------------------------------------------------

// Words that never start an operand of || (an operand ends before them).
bool isBoundaryWord(const Token& t) {
    return isOneOf(
        t, {"SELECT", "FROM",      "WHERE",    "AND",       "OR",      "NOT",     "AS",        "WHEN",
            "THEN",   "ELSE",      "END",      "IS",        "LIKE",    "ESCAPE",  "BETWEEN",   "IN",
            "EXISTS", "ORDER",     "GROUP",    "BY",        "HAVING",  "UNION",   "INTERSECT", "MINUS",
            "EXCEPT", "ALL",       "DISTINCT", "UNIQUE",    "ON",      "JOIN",    "INNER",     "LEFT",
            "RIGHT",  "FULL",      "OUTER",    "CROSS",     "NATURAL", "USING",   "INTO",      "VALUES",
            "SET",    "ASC",       "DESC",     "NULLS",     "WITH",    "INSERT",  "UPDATE",    "DELETE",
            "FOR",    "LIMIT",     "OFFSET",   "RETURNING", "ANY",     "SOME",    "PRIOR",     "CONNECT",
            "START",  "COLLATE",   "GLOB",     "REGEXP",    "MATCH",   "ISNULL",  "NOTNULL",   "OVER",
            "WINDOW", "PARTITION", "ROWS",     "RANGE",     "FETCH",   "DEFAULT", "CASE"});
}

class ConcatRewriter {
  public:
    explicit ConcatRewriter(const QString& sql) : t_(sql::tokenize(sql)), match_(t_.size(), -1) {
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
            if (after < int(items.size()) && !isGroup(items[size_t(after)]) &&
                token(items[size_t(after)]).isWord("OVER")) {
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
        QString text;
        for (int k = begin; k < end; ++k) text += emitItem(items[size_t(k)]);
        if (end > begin && isTrivia(items[size_t(end - 1)]) &&
            token(items[size_t(end - 1)]).is(TokenKind::LineComment))
            text += QLatin1Char('\n');
        return text;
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
            if (concatenating)
                result = QStringLiteral("ORA_CONCAT(%1)").arg(pieces.join(QStringLiteral(", ")));
            concatenating = false;
            result += QLatin1Char(' ') + opText + QLatin1Char(' ') + operand;
        }
        if (concatenating) result = QStringLiteral("ORA_CONCAT(%1)").arg(pieces.join(QStringLiteral(", ")));
        return result;
    }

    QString emitRange(int begin, int end) const {
        const Items items = itemsOf(begin, end);
        QString out;
        int k = 0;
        while (k < int(items.size())) {
            if (!isTrivia(items[size_t(k)]) && parseTerm(items, k) >= 0) {
                const Additive a = parseAdditive(items, k);
                if (a.concatenates) {
                    out += additiveSql(items, k, a);
                } else {
                    for (int m = k; m < a.end; ++m) out += emitItem(items[size_t(m)]);
                }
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

QString rewriteSql(const std::vector<Token>& tokens, const Catalog& catalog) {
    return ConcatRewriter(NameRewriter(tokens, catalog).run()).run();
}

QString rewriteSql(const QString& sql, const Catalog& catalog) {
    return rewriteSql(sql::tokenize(sql), catalog);
}

QString textOf(const std::vector<Token>& tokens, int begin, int end) {
    QString text;
    for (int i = begin; i < end; ++i) text += tokens[size_t(i)].text;
    return text;
}

// ---------------------------------------------------------------------------------------------
// Anonymous blocks and SET ROLE
// ---------------------------------------------------------------------------------------------

// One statement of a block: a procedure call, or a DML statement that runs as it is.
QString blockStatement(const std::vector<Token>& t, int begin, int end, const Catalog& catalog) {
    const int first = nextSignificant(t, begin);
    const Token& head = t[size_t(first)];
    if (isOneOf(head, {"INSERT", "UPDATE", "DELETE"}))
        return rewriteSql(textOf(t, first, end).trimmed(), catalog);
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
    if (!catalog.functions.contains(procedure))
        throw DatabaseError(QStringLiteral("unknown procedure %1").arg(procedure));
    return rewriteSql(QStringLiteral("SELECT %1(%2)").arg(sql::quoteIdentifier(procedure), arguments),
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

// SET ROLE role [IDENTIFIED BY password]. No message may show the password.
Rewritten rewriteSetRole(const std::vector<Token>& t, int set) {
    const int roleAt = nextSignificant(t, nextSignificant(t, set + 1) + 1);
    if (roleAt < 0 || !isName(t[size_t(roleAt)]) || t[size_t(roleAt)].isWord("ALL") ||
        t[size_t(roleAt)].isWord("NONE"))
        unsupported(QStringLiteral("SET ROLE without a role name"));
    const QString role = partValue(t[size_t(roleAt)]);
    QString password;
    bool hasPassword = false;
    int rest = nextSignificant(t, roleAt + 1);
    if (rest >= 0 && t[size_t(rest)].isWord("IDENTIFIED")) {
        const int by = nextSignificant(t, rest + 1);
        const int secret = by < 0 ? -1 : nextSignificant(t, by + 1);
        if (by < 0 || !t[size_t(by)].isWord("BY") || secret < 0)
            unsupported(QStringLiteral("SET ROLE ... IDENTIFIED without BY and a password"));
        int end = secret;
        if (t[size_t(secret)].kind == TokenKind::QuotedIdentifier) {
            password = partValue(t[size_t(secret)]);
            end = secret + 1;
        } else {
            // An unquoted password is taken as written; digits and letters may lex as several tokens.
            while (end < int(t.size()) &&
                   (t[size_t(end)].kind == TokenKind::Identifier || t[size_t(end)].kind == TokenKind::Number))
                password += t[size_t(end++)].text;
            if (end == secret) unsupported(QStringLiteral("SET ROLE with a password that is not a name"));
        }
        hasPassword = true;
        rest = nextSignificant(t, end);
    }
    if (rest >= 0 && t[size_t(rest)].isSymbol(";")) rest = nextSignificant(t, rest + 1);
    if (rest >= 0) {
        if (t[size_t(rest)].isSymbol(",")) unsupported(QStringLiteral("SET ROLE with more than one role"));
        unsupported(QStringLiteral("SET ROLE clause"));
    }
    Rewritten result;
    result.statements.push_back(
        QStringLiteral("SELECT ORA_SET_ROLE(%1, %2)")
            .arg(sql::quoteString(role), hasPassword ? sql::quoteString(password) : QStringLiteral("NULL")));
    return result;
}

}  // namespace

Rewritten rewriteOracle(const QString& oracleSql, const Catalog& catalog) {
    const std::vector<Token> tokens = sql::tokenize(oracleSql);
    const int first = nextSignificant(tokens, 0);
    if (first >= 0) {
        const Token& head = tokens[size_t(first)];
        if (head.isWord("BEGIN") || head.isWord("DECLARE")) return rewriteBlock(tokens, first, catalog);
        if (head.isWord("SET") && nextSignificant(tokens, first + 1) >= 0 &&
            tokens[size_t(nextSignificant(tokens, first + 1))].isWord("ROLE"))
            return rewriteSetRole(tokens, first);
    }
    Rewritten result;
    result.statements.push_back(rewriteSql(tokens, catalog));
    return result;
}

Catalog loadCatalog(sqlite3* db) {
    Catalog catalog;
    auto each = [db](const char* query, auto&& use) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            use(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                  sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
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
