/*
 * Reads tokenized Oracle SQL and either rewrites it for another engine or raises a DatabaseError
 * that names the construct it cannot carry over. StatementPass goes through the tokens from left
 * to right, appends to out_ and keeps a stack of clauses, one entry for each open parenthesis
 * above a base entry. OperandPass tokenizes a text itself, groups its operands by precedence and
 * rebuilds the chains joined by ||. The block functions cut an anonymous block into statements and
 * sort them into data changes and procedure calls, while setRole() reads a role and its password.
 * Positions are token indices, and the searches return -1 when they find nothing.
 */
#include "platform/db/OracleSyntax.h"

#include "platform/db/Values.h"

#include <algorithm>

namespace db::sql {

// Throws on every call, and callers count on that: setRole() and blockStatement() use an index
// right after the check that refuses it when it is -1.
void unsupported(const QString& construct) {
    throw DatabaseError(QStringLiteral("Oracle construct not supported: %1").arg(construct));
}

void unknownFunction(const QString& name) {
    throw DatabaseError(QStringLiteral("unknown function %1").arg(name));
}

void unknownProcedure(const QString& name) {
    throw DatabaseError(QStringLiteral("unknown procedure %1").arg(name));
}

// Keywords are Identifier tokens as well, so SELECT passes this test; callers that must not take a
// keyword for a name have to exclude it themselves.
bool isName(const Token& t) {
    return t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier;
}

bool isOneOf(const Token& t, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return t.isWord(w); });
}

// Gives the name as Oracle stores it: an unquoted emp becomes EMP, while a quoted name keeps its
// case and has doubled quotes undone, so "a""b" becomes a"b.
QString partValue(const Token& t) {
    if (t.kind == TokenKind::QuotedIdentifier) {
        // The length test keeps a lone quote character from counting as both the opening and the
        // closing one.
        const bool closed = t.text.size() >= 2 && t.text.endsWith(QLatin1Char('"'));
        QString inner = t.text.mid(1, t.text.size() - (closed ? 2 : 1));
        return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    return t.text.toUpper();
}

// The count lets a caller name only the leading parts: for app.seq.NEXTVAL a count of 2 gives
// APP.SEQ. It must not exceed the number of parts.
QString fullName(const std::vector<Token>& parts, size_t count) {
    QStringList names;
    for (size_t i = 0; i < count; ++i) names << partValue(parts[i]);
    return names.join(QLatin1Char('.'));
}

QString dottedSql(const std::vector<Token>& parts, QString (*partSql)(const Token&)) {
    QStringList names;
    for (const Token& p : parts) names << partSql(p);
    return names.join(QLatin1Char('.'));
}

// At least two parts are needed, so a column that is itself called NEXTVAL is not taken for a
// sequence.
bool isSequenceValue(const std::vector<Token>& parts) {
    return parts.size() >= 2 && (parts.back().isWord("NEXTVAL") || parts.back().isWord("CURRVAL"));
}

// aliasAt() relies on this list: a word missing from it that follows a table would be read as the
// table's alias, as WHERE would be in "FROM t WHERE".
bool endsTableReference(const Token& t) {
    return isOneOf(t,
                   {"WHERE", "ON",      "USING",   "JOIN",      "INNER",     "LEFT",   "RIGHT",  "FULL",
                    "CROSS", "NATURAL", "OUTER",   "GROUP",     "ORDER",     "HAVING", "UNION",  "INTERSECT",
                    "MINUS", "EXCEPT",  "CONNECT", "START",     "SET",       "VALUES", "FOR",    "WITH",
                    "LIMIT", "OFFSET",  "FETCH",   "RETURNING", "PARTITION", "SELECT", "WINDOW", "DEFAULT"});
}

bool introducesExpression(const Token& t) {
    return isOneOf(t, {"SELECT",  "DISTINCT", "UNIQUE", "ALL",    "WHERE",  "AND",    "OR",   "NOT",
                       "WHEN",    "THEN",     "ELSE",   "CASE",   "ON",     "HAVING", "BY",   "LIKE",
                       "BETWEEN", "IN",       "SET",    "RETURN", "ESCAPE", "ANY",    "SOME", "VALUES"});
}

// A negative start is read as 0, so passing on a failed search plus one restarts at the first
// token instead of failing. Check for -1 in between where that matters.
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

// Expects open to be the index of a "(", which takes the depth to 1. A negative end means the
// whole vector. The comma flag is set only at depth 1: "(a, b)" sets it, "(f(a, b))" does not.
int closingParenthesis(const std::vector<Token>& t, int open, int end, bool* comma) {
    if (end < 0) end = int(t.size());
    // Cleared before the scan, so the flag has a defined value even when no closing parenthesis is
    // found.
    if (comma) *comma = false;
    int depth = 0;
    for (int i = open; i < end; ++i) {
        if (t[size_t(i)].isSymbol("("))
            ++depth;
        else if (t[size_t(i)].isSymbol(")") && --depth == 0)
            return i;
        else if (comma && depth == 1 && t[size_t(i)].isSymbol(","))
            *comma = true;
    }
    return -1;
}

QString textOf(const std::vector<Token>& tokens, int begin, int end) {
    QString text;
    for (int i = begin; i < end; ++i) text += tokens[size_t(i)].text;
    return text;
}

// The result's end is one past the last token taken: a.b.c gives three parts and i + 5. Dots must
// touch their names, so "a . b" stops after a, and in "t.*" only t is taken because * is no name.
DottedName dottedNameAt(const std::vector<Token>& t, int i, int limit) {
    DottedName name{{t[size_t(i)]}, i + 1};
    while (name.end + 1 < limit && t[size_t(name.end)].isSymbol(".") && isName(t[size_t(name.end + 1)])) {
        name.parts.push_back(t[size_t(name.end + 1)]);
        name.end += 2;
    }
    return name;
}

// Whatever does not open with SELECT, WITH or a parenthesis counts as writing, so an unfamiliar
// statement lands on the writing side. A text of blanks and comments does not.
bool writesData(const std::vector<Token>& t, int first) {
    if (first < 0) return false;
    const Token& head = t[size_t(first)];
    return !head.isWord("SELECT") && !head.isWord("WITH") && !head.isSymbol("(");
}

StatementKind statementKind(const std::vector<Token>& t, int first) {
    if (first < 0) return StatementKind::Plain;
    const Token& head = t[size_t(first)];
    if (head.isWord("BEGIN") || head.isWord("DECLARE")) return StatementKind::Block;
    // SET alone does not decide: only SET followed by ROLE is a role change, other SET statements
    // stay Plain.
    const int second = nextSignificant(t, first + 1);
    if (head.isWord("SET") && second >= 0 && t[size_t(second)].isWord("ROLE")) return StatementKind::SetRole;
    return StatementKind::Plain;
}

// ---------------------------------------------------------------------------------------------
// StatementPass
// ---------------------------------------------------------------------------------------------

namespace {

// A character that continues an unquoted word or number.
bool isWordCharacter(QChar c) {
    // A character outside the basic plane is stored as two surrogates, neither of which counts as
    // a letter by itself.
    return c.isLetterOrNumber() || c.isSurrogate() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// Two characters that read as one token when written side by side: a word (or a parameter's colon)
// and a word, or two quotes (an inner quote of one literal).
bool runTogether(QChar before, QChar after) {
    if (before == QLatin1Char('\'') && after == QLatin1Char('\'')) return true;
    return (isWordCharacter(before) || before == QLatin1Char(':')) && isWordCharacter(after);
}

QString stringSql(const Token& tok) {
    QString text = tok.text;
    // The prefix is removed before the comparison below, so N'' becomes NULL as well.
    if (!text.startsWith(QLatin1Char('\''))) text.remove(0, 1);  // N'...' is a plain literal here
    // Oracle has no empty text: '' is NULL.
    return text == QLatin1String("''") ? QStringLiteral("NULL") : text;
}

}  // namespace

// first_ is -1 for a text without significant tokens; refuseWord() compares against it to refuse
// MERGE only as the statement's first word.
StatementPass::StatementPass(const std::vector<Token>& tokens, std::span<const RefusedWord> refused)
    : t_(tokens), first_(nextSignificant(tokens, 0)), refused_(refused) {}

// Each step returns the index to go on from and may take several tokens at once. It has to be
// greater than the index passed in, or this loop does not end.
QString StatementPass::run() {
    int i = 0;
    while (i < int(t_.size())) i = step(i);
    return out_;
}

int StatementPass::step(int i) {
    const Token& tok = at(i);
    switch (tok.kind) {
        case TokenKind::Whitespace:
        case TokenKind::LineComment:
        case TokenKind::BlockComment:
        case TokenKind::Number:
            out_ += tok.text;
            return i + 1;
        case TokenKind::String: {
            // '' becomes the word NULL and N'...' loses its N: what stands right before or after the
            // literal must not run into it.
            const QString sql = stringSql(tok);
            // In SELECT''FROM the T would meet the N of NULL and the L would meet the F, so a
            // blank goes in on both sides: SELECT NULL FROM.
            if (!out_.isEmpty() && runTogether(out_.back(), sql.front())) out_ += QLatin1Char(' ');
            out_ += sql;
            if (i + 1 < int(t_.size()) && runTogether(sql.back(), at(i + 1).text.front()))
                out_ += QLatin1Char(' ');
            return i + 1;
        }
        case TokenKind::Parameter:
            out_ += QLatin1Char(':') + parameterName(tok);
            return i + 1;
        case TokenKind::Operator:
            out_ += tok.text == QLatin1String("^=") ? QStringLiteral("<>") : tok.text;
            return i + 1;
        case TokenKind::Punctuation: {
            const bool open = tok.isSymbol("(");
            // Refused before punctuation() gets to see the parenthesis.
            if (open && outerJoinMarker(i)) unsupported(QStringLiteral("(+) outer join"));
            // Runs before the stack changes, so at "(" the clause in force is still the outer one
            // and at ")" still the inner one.
            const int after = punctuation(i);
            // A group starts as Other until a word inside it says more, and its end brings back
            // the clause around it: in "SELECT (SELECT a FROM t), b" the b is again in a select
            // list. The base entry is never popped, so a surplus ")" cannot empty the stack.
            if (open)
                clauses_.push_back(Clause::Other);  // a subquery, a derived table or any other group
            else if (tok.isSymbol(")") && clauses_.size() > 1)
                clauses_.pop_back();
            return after;
        }
        case TokenKind::Identifier:
        case TokenKind::QuotedIdentifier:
            return name(i);
    }
    return i + 1;
}

// Only a single unquoted word outside a dotted name can act as a keyword. A quoted "ROWNUM" or
// t.ROWNUM is a plain name and skips both the refusals and the clause tracking.
int StatementPass::name(int i) {
    const DottedName dotted = dottedNameAt(t_, i, int(t_.size()));
    // A blank before the dot ends dottedNameAt() early: in "t .ROWNUM" the last word comes here
    // alone but still belongs to a name.
    const bool afterDot = i > 0 && at(i - 1).isSymbol(".");
    if (dotted.parts.size() == 1 && dotted.parts[0].kind == TokenKind::Identifier && !afterDot) {
        // Refusal comes first, and the clause is switched before word() runs, so at FROM the FROM
        // list is already in force.
        refuseWord(i);
        enterClause(at(i));
        return word(i);
    }
    // A name followed by (+) reads as a call: refused before an engine looks the name up.
    if (outerJoinMarker(next(dotted.end))) unsupported(QStringLiteral("(+) outer join"));
    return dottedName(i, dotted.parts, dotted.end);
}

// An entry with a second word applies only when that word follows: START is refused before WITH,
// while a column called start passes. The entries given to the constructor are added to the list
// below and do not replace it.
void StatementPass::refuseWord(int i) const {
    static constexpr RefusedWord kOnEveryEngine[] = {
        {"CONNECT", "BY", "CONNECT BY"},
        {"START", "WITH", "CONNECT BY"},
        {"PRIOR", nullptr, "CONNECT BY"},
        {"ROWNUM", nullptr, "ROWNUM"},
    };
    const Token& tok = at(i);
    const auto refuse = [&](const RefusedWord& r) {
        if (tok.isWord(r.word) && (!r.followedBy || nextIs(i + 1, r.followedBy)))
            unsupported(QString::fromLatin1(r.construct));
    };
    for (const RefusedWord& r : kOnEveryEngine) refuse(r);
    for (const RefusedWord& r : refused_) refuse(r);
    if (i == first_ && tok.isWord("MERGE")) unsupported(QStringLiteral("MERGE"));
}

namespace {

// Words after which a select or FROM list has ended.
bool endsList(const Token& t) {
    return isOneOf(t, {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "EXCEPT", "SET", "VALUES",
                       "RETURNING", "WINDOW", "LIMIT", "INTO", "MINUS"});
}

}  // namespace

bool StatementPass::clauseWord(const Token& t) {
    return t.isWord("SELECT") || t.isWord("FROM") || endsList(t);
}

QString StatementPass::clauseKeyword(const Token& t) {
    // MINUS is Oracle's word for the standard EXCEPT; the other words are only put in upper case.
    return t.isWord("MINUS") ? QStringLiteral("EXCEPT") : t.text.toUpper();
}

// Words not listed leave the clause as it is, so a FROM list goes on through JOIN and ON until a
// word such as WHERE ends it.
void StatementPass::enterClause(const Token& t) {
    if (t.isWord("SELECT"))
        setClause(Clause::SelectList);
    else if (t.isWord("FROM"))
        setClause(Clause::FromList);
    else if (endsList(t))
        setClause(Clause::Other);
}

// Accepts a word or a symbol and looks past blanks and comments; at the end of the text the answer
// is false.
bool StatementPass::nextIs(int from, const char* word) const {
    const int k = next(from);
    return k >= 0 && (at(k).isWord(word) || at(k).isSymbol(word));
}

// Blanks and comments may stand between the three tokens, so "( + )" is a marker too. Accepts -1,
// which lets callers pass the result of next() unchecked.
bool StatementPass::outerJoinMarker(int open) const {
    if (open < 0 || !at(open).isSymbol("(")) return false;
    const int plus = next(open + 1);
    return plus >= 0 && at(plus).isSymbol("+") && nextIs(plus + 1, ")");
}

// The token before decides: after "(", a comma, an operator or a word such as SELECT or WHERE an
// expression is expected, whereas after FROM or at the start of the text a name is.
bool StatementPass::userIsExpression(int i) const {
    const int p = previousSignificant(t_, i);
    if (p < 0) return false;
    const Token& prev = at(p);
    if (prev.isSymbol("(") || prev.isSymbol(",") || prev.kind == TokenKind::Operator) return true;
    return introducesExpression(prev);
}

// True when nothing but this item stands between its separators. In "SELECT x, x + 1 FROM t" the
// first x qualifies, and the second does not because + follows. An item that already has an alias
// fails as well, so it never gets a second one.
bool StatementPass::wholeSelectItem(int begin, int end) const {
    if (!inSelectList()) return false;
    const int p = previousSignificant(t_, begin);
    if (p < 0 || !(at(p).isSymbol(",") || isOneOf(at(p), {"SELECT", "DISTINCT", "UNIQUE", "ALL"})))
        return false;
    const int n = next(end);
    return n < 0 || at(n).isSymbol(",") || at(n).isSymbol(")") || at(n).isSymbol(";") || at(n).isWord("FROM");
}

// The alias keeps the result column's name when the replacement stands alone in a select list;
// inside a larger expression an AS would be a syntax error.
int StatementPass::pseudoColumn(int begin, int end, const QString& replacement, const QString& columnSql) {
    out_ += replacement;
    if (wholeSelectItem(begin, end)) out_ += QStringLiteral(" AS ") + columnSql;
    return end;
}

// Oracle lets a function without arguments be called by its bare name. Such a use gets "()" here
// and, as a whole select item, an alias with its full name. With call set only the name is
// written, and the tokens from end on follow in later steps.
int StatementPass::routineName(int begin, int end, const QString& full, const QString& routineSql,
                               bool call) {
    out_ += routineSql;
    if (!call) {
        out_ += QStringLiteral("()");
        if (wholeSelectItem(begin, end)) out_ += QStringLiteral(" AS ") + quoteIdentifier(full);
    }
    return end;
}

// The first value says whether an alias follows, the second whether AS introduces it. A quoted
// name is an alias even when it spells a keyword; an unquoted one must not be a word that ends the
// table reference.
StatementPass::Alias StatementPass::aliasAt(int from) const {
    const int k = next(from);
    if (k < 0) return {};
    const Token& t = at(k);
    if (t.isWord("AS")) return {true, true};
    if (t.kind == TokenKind::QuotedIdentifier || (t.kind == TokenKind::Identifier && !endsTableReference(t)))
        return {true, false};
    return {};
}

// ---------------------------------------------------------------------------------------------
// OperandPass
// ---------------------------------------------------------------------------------------------

namespace {

// Words that never start an operand (an operand ends before them).
bool isBoundaryWord(const Token& t) {
    return isOneOf(t,
                   {"SELECT", "FROM",    "WHERE",    "AND",       "OR",      "NOT",    "AS",        "WHEN",
                    "THEN",   "ELSE",    "END",      "IS",        "LIKE",    "ESCAPE", "BETWEEN",   "IN",
                    "EXISTS", "ORDER",   "GROUP",    "BY",        "HAVING",  "UNION",  "INTERSECT", "MINUS",
                    "EXCEPT", "ALL",     "DISTINCT", "UNIQUE",    "ON",      "JOIN",   "INNER",     "LEFT",
                    "RIGHT",  "FULL",    "OUTER",    "CROSS",     "NATURAL", "USING",  "INTO",      "VALUES",
                    "SET",    "ASC",     "DESC",     "NULLS",     "WITH",    "INSERT", "UPDATE",    "DELETE",
                    "FOR",    "LIMIT",   "OFFSET",   "RETURNING", "ANY",     "SOME",   "PRIOR",     "CONNECT",
                    "START",  "COLLATE", "ISNULL",   "NOTNULL",   "OVER",    "WINDOW", "PARTITION", "ROWS",
                    "RANGE",  "FETCH",   "DEFAULT",  "CASE"});
}

}  // namespace

// Records for each "(" and CASE the index of its closing token, and leaves -1 for the rest: in
// "(a+b)" match_[0] is 4. The stack makes sure that END closes only a CASE and ")" only a
// parenthesis.
OperandPass::OperandPass(const QString& sql) : t_(tokenize(sql)), match_(t_.size(), -1) {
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

bool OperandPass::isGroup(const Item& item) const {
    return item.end - item.begin > 1 || match_[size_t(item.begin)] >= 0;
}

// An index past the last item gives false, so the parsers can probe ahead without a bounds check.
// A group never matches, even by its opening token.
bool OperandPass::isSymbol(const Items& items, int k, const char* symbol) const {
    return k < int(items.size()) && !isGroup(items[size_t(k)]) && token(items[size_t(k)]).isSymbol(symbol);
}

bool OperandPass::isWordAt(const Items& items, int k, const char* word) const {
    return k < int(items.size()) && !isGroup(items[size_t(k)]) && token(items[size_t(k)]).isWord(word);
}

int OperandPass::skipTrivia(const Items& items, int k) const {
    while (k < int(items.size()) && isTrivia(items[size_t(k)])) ++k;
    return k;
}

// Each item is one token or a whole group, so the parsers see a parenthesis as a single operand:
// "a || (b + c)" gives five items, two of them blanks.
OperandPass::Items OperandPass::itemsOf(int begin, int end) const {
    Items items;
    for (int i = begin; i < end;) {
        const int m = match_[size_t(i)];
        const int itemEnd = m >= 0 && m < end ? m + 1 : i + 1;
        items.push_back({i, itemEnd});
        i = itemEnd;
    }
    return items;
}

// The inside of a group goes back through emitRange(), so concatenations nested in parentheses or
// in CASE ... END are rewritten as well.
QString OperandPass::emitItem(const Item& item) const {
    if (!isGroup(item)) return token(item).text;
    const int close = item.end - 1;
    return token(item).text + emitRange(item.begin + 1, close) + t_[size_t(close)].text;
}

QString OperandPass::sequenceSql(const Items& items, int begin, int end) const {
    QString text;
    for (int k = begin; k < end; ++k) text += emitItem(items[size_t(k)]);
    return text;
}

// At each operand the longest additive expression is taken. It is rebuilt if it contains ||,
// otherwise its tokens are kept and only nested groups are processed. Everything between
// expressions, such as keywords and commas, is copied item by item.
QString OperandPass::emitRange(int begin, int end) const {
    const Items items = itemsOf(begin, end);
    QString out;
    int k = 0;
    while (k < int(items.size())) {
        // This check is what parseAdditive() depends on: it does not test its first term for -1.
        // It also guarantees that a.end lies beyond k, so the loop advances.
        if (!isTrivia(items[size_t(k)]) && parseTerm(items, k) >= 0) {
            const Additive a = parseAdditive(items, k);
            const QString text = a.concatenates ? additiveSql(items, k, a) : sequenceSql(items, k, a.end);
            const QString expression = expressionSql(items, a.end, text);
            // A rewritten expression starts with a word where the operand may have started with a quote.
            if (!out.isEmpty() && !expression.isEmpty() && runTogether(out.back(), expression.front()))
                out += QLatin1Char(' ');
            out += expression;
            k = a.end;
            continue;
        }
        out += emitItem(items[size_t(k)]);
        ++k;
    }
    return out;
}

bool OperandPass::startsPrimary(const Item& item) const {
    // A closed CASE ... END is a group and passes here, before its word is looked up; CASE among
    // the boundary words therefore stops only one without a matching END.
    if (isGroup(item)) return true;
    const Token& t = token(item);
    switch (t.kind) {
        case TokenKind::String:
        case TokenKind::Number:
        case TokenKind::Parameter:
        case TokenKind::QuotedIdentifier:
            return true;
        case TokenKind::Identifier:
            return !isBoundaryWord(t) && !engineBoundaryWord(t);
        default:
            return false;
    }
}

// [unary sign...] primary [.name | (arguments) | OVER (...)]...; returns the end or -1.
int OperandPass::parseOperand(const Items& items, int k) const {
    while (isSymbol(items, k, "+") || isSymbol(items, k, "-")) k = skipTrivia(items, k + 1);
    if (k >= int(items.size()) || !startsPrimary(items[size_t(k)])) return -1;
    // Only a name can take an argument list. The flag drops after one list, so a second
    // parenthesis is not swallowed, and comes back after ".name", as in f(a).g(b).
    bool callable = !isGroup(items[size_t(k)]) && isName(token(items[size_t(k)]));
    int end = k + 1;
    for (;;) {
        // The * is accepted after a dot so that t.* stays one operand and its star is not read as
        // a multiplication.
        if (isSymbol(items, end, ".") && end + 1 < int(items.size()) && !isGroup(items[size_t(end + 1)]) &&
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
        // A window belongs to the function before it; ending the operand at OVER would tear the
        // two apart in a rewritten concatenation.
        if (isWordAt(items, after, "OVER")) {
            const int window = skipTrivia(items, after + 1);
            if (window < int(items.size()) && isParenGroup(items[size_t(window)])) {
                end = window + 1;
                continue;
            }
        }
        // Returns end and not after, so trailing blanks and comments stay outside the operand.
        return end;
    }
}

// operand [(* | /) operand]...
int OperandPass::parseTerm(const Items& items, int k) const {
    // An operator without an operand to its right is not consumed; the term ends before it and the
    // operator is copied as it stands. parseAdditive() does the same.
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

// The operators ||, + and - share one precedence level and bind from left to right. ops holds
// their item indices, from which additiveSql() finds the operands again.
OperandPass::Additive OperandPass::parseAdditive(const Items& items, int k) const {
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
QString OperandPass::operandSql(const Items& items, int begin, int end) const {
    while (begin < end && isTrivia(items[size_t(begin)]) &&
           token(items[size_t(begin)]).is(TokenKind::Whitespace))
        ++begin;
    while (end > begin && isTrivia(items[size_t(end - 1)]) &&
           token(items[size_t(end - 1)]).is(TokenKind::Whitespace))
        --end;
    QString text = sequenceSql(items, begin, end);
    // A line comment runs to the end of its line, and the blanks after it were just trimmed.
    // Without this break, whatever is put behind the operand would become part of the comment.
    if (end > begin && isTrivia(items[size_t(end - 1)]) &&
        token(items[size_t(end - 1)]).is(TokenKind::LineComment))
        text += QLatin1Char('\n');
    return text;
}

// Works from left to right and hands each run of || to concatenationSql() as one list. For "a || b
// + 1 || c" the pieces a and b are joined first, "+ 1" is added to that, and the sum becomes the
// first piece of a list with c. Needs at least one operator, which holds whenever concatenates is
// set.
QString OperandPass::additiveSql(const Items& items, int begin, const Additive& a) const {
    QString result = operandSql(items, begin, a.ops.front());
    QStringList pieces;
    bool concatenating = false;
    for (size_t m = 0; m < a.ops.size(); ++m) {
        const int op = a.ops[m];
        const int operandEnd = m + 1 < a.ops.size() ? a.ops[m + 1] : a.end;
        const QString operand = operandSql(items, op + 1, operandEnd);
        const QString opText = token(items[size_t(op)]).text;
        if (opText == QLatin1String("||")) {
            // A new run starts with everything built so far as its first piece, which keeps the
            // left-to-right order.
            if (!concatenating) pieces = QStringList{result};
            concatenating = true;
            pieces << operand;
            continue;
        }
        if (concatenating) result = concatenationSql(pieces);
        concatenating = false;
        result += QLatin1Char(' ') + opText + QLatin1Char(' ') + operand;
    }
    if (concatenating) result = concatenationSql(pieces);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Anonymous blocks and SET ROLE
// ---------------------------------------------------------------------------------------------

namespace {

// END [label] closes the block at the semicolon `close` (or the end of the text); only blanks,
// comments or a closing slash may follow.
void checkBlockEnd(const std::vector<Token>& t, int end, int close) {
    // Without a final semicolon close equals the token count, so the tests below cover the rest of
    // the text either way. A label is a single unquoted name.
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

}  // namespace

// Cuts the block at semicolons outside parentheses and calls back with each half-open range; begin
// must be the index of BEGIN or DECLARE. END is recognized only as the first word of a statement.
// A nested BEGIN is not opened here but passed on as part of a statement, which blockStatement()
// refuses.
void forEachBlockStatement(const std::vector<Token>& t, int begin,
                           const std::function<void(int begin, int end)>& statement) {
    if (t[size_t(begin)].isWord("DECLARE")) unsupported(QStringLiteral("DECLARE section in a PL/SQL block"));
    const int n = int(t.size());
    int start = begin + 1, depth = 0;
    // Runs one past the last token, so that a final END without a semicolon is still handled as a
    // statement.
    for (int i = start; i <= n; ++i) {
        if (i < n) {
            if (t[size_t(i)].isSymbol("(")) ++depth;
            if (t[size_t(i)].isSymbol(")")) --depth;
            if (depth != 0 || !t[size_t(i)].isSymbol(";")) continue;
        }
        // The statement [start, i).
        const int head = nextSignificant(t, start);
        // Fails for an empty statement, as between two semicolons: the next significant token then
        // lies at or beyond i.
        if (head >= 0 && head < i) {
            if (t[size_t(head)].isWord("END")) {
                checkBlockEnd(t, head, i);
                return;
            }
            const int afterHead = nextSignificant(t, head + 1);
            // Only NULL standing alone is the statement that does nothing, and it is dropped
            // without a callback.
            const bool nullStatement = t[size_t(head)].isWord("NULL") && (afterHead < 0 || afterHead >= i);
            if (!nullStatement) statement(start, i);
        }
        start = i + 1;
    }
    // Reached only when the text runs out first. By then the earlier statements have been passed
    // to the callback, so a caller that acts on each at once has already acted on them.
    unsupported(QStringLiteral("PL/SQL block without END"));
}

// The range must hold at least one significant token, which forEachBlockStatement() ensures, since
// result.first is used unchecked. What is accepted is INSERT, UPDATE, DELETE or a procedure call
// with or without arguments; anything else throws.
BlockStatement blockStatement(const std::vector<Token>& t, int begin, int end) {
    BlockStatement result;
    result.first = nextSignificant(t, begin);
    const Token& head = t[size_t(result.first)];
    if (isOneOf(head, {"INSERT", "UPDATE", "DELETE"})) {
        result.dml = true;
        return result;
    }
    if (head.kind == TokenKind::Operator) unsupported(QStringLiteral("label in a PL/SQL block"));
    if (!isName(head)) unsupported(QStringLiteral("statement in a PL/SQL block"));
    // Without this list a bare COMMIT or EXIT would pass the checks below as a call of a procedure
    // with that name.
    if (isOneOf(head, {"IF",        "LOOP",   "WHILE", "FOR",    "CASE",     "BEGIN",     "DECLARE",
                       "EXCEPTION", "RETURN", "RAISE", "EXIT",   "CONTINUE", "GOTO",      "EXECUTE",
                       "OPEN",      "FETCH",  "CLOSE", "COMMIT", "ROLLBACK", "SAVEPOINT", "SELECT",
                       "MERGE",     "PRAGMA", "LOCK",  "FORALL"}))
        unsupported(head.text.toUpper() + QStringLiteral(" in a PL/SQL block"));
    const DottedName name = dottedNameAt(t, result.first, end);
    int after = nextSignificant(t, name.end);
    // The search runs over the whole vector, so a hit at or beyond end belongs to a later
    // statement and counts as nothing.
    if (after >= end) after = -1;
    if (after >= 0 && t[size_t(after)].isSymbol(":="))
        unsupported(QStringLiteral("assignment in a PL/SQL block"));
    if (after >= 0 && t[size_t(after)].isSymbol("(")) {
        const int close = closingParenthesis(t, after, end);
        if (close < 0) unsupported(QStringLiteral("unbalanced parentheses in a PL/SQL block"));
        result.arguments = textOf(t, after + 1, close);
        after = nextSignificant(t, close + 1);
        if (after >= end) after = -1;
    }
    if (after >= 0) unsupported(QStringLiteral("statement in a PL/SQL block"));
    // The first form is for comparing, upper-cased and without quotes; the second keeps the name
    // as it was written.
    result.procedure = fullName(name.parts, name.parts.size());
    result.procedureText = textOf(t, result.first, name.end);
    return result;
}

// Expects the index of a SET that statementKind() found followed by ROLE: the inner search is
// taken to land on ROLE and is not checked.
SetRole setRole(const std::vector<Token>& t, int set) {
    const int roleAt = nextSignificant(t, nextSignificant(t, set + 1) + 1);
    if (roleAt < 0 || !isName(t[size_t(roleAt)]) || t[size_t(roleAt)].isWord("ALL") ||
        t[size_t(roleAt)].isWord("NONE"))
        unsupported(QStringLiteral("SET ROLE without a role name"));
    SetRole result;
    result.role = partValue(t[size_t(roleAt)]);
    int rest = nextSignificant(t, roleAt + 1);
    if (rest >= 0 && t[size_t(rest)].isWord("IDENTIFIED")) {
        const int by = nextSignificant(t, rest + 1);
        const int secret = by < 0 ? -1 : nextSignificant(t, by + 1);
        if (by < 0 || !t[size_t(by)].isWord("BY") || secret < 0)
            unsupported(QStringLiteral("SET ROLE ... IDENTIFIED without BY and a password"));
        int end = secret;
        QString password;
        // A quoted password loses its quotes and keeps its case. An unquoted one is joined from
        // adjacent tokens, so 12ab is complete even if it lexes as 12 and ab, and a blank ends it.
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
        // A statement's lines end at a line break (a lone CR or LF comes back as CRLF) and an engine's
        // text at a NUL: such a password would not arrive as it was given.
        if (password.contains(QChar(0)) || password.contains(QLatin1Char('\r')) ||
            password.contains(QLatin1Char('\n')))
            throw DatabaseError(QStringLiteral(
                "The role's password holds a line break or a NUL character, which a statement cannot carry"));
        result.password = password;
        rest = nextSignificant(t, end);
    }
    // One closing semicolon is allowed; whatever comes after it is refused.
    if (rest >= 0 && t[size_t(rest)].isSymbol(";")) rest = nextSignificant(t, rest + 1);
    if (rest >= 0) {
        if (t[size_t(rest)].isSymbol(",")) unsupported(QStringLiteral("SET ROLE with more than one role"));
        unsupported(QStringLiteral("SET ROLE clause"));
    }
    return result;
}

}  // namespace db::sql
