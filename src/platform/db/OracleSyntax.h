#pragma once

// The analysis of Oracle SQL that every engine's rewriter shares: what the tokens of a statement are
// (names, pseudo-columns, table references, clauses, operands, blocks, SET ROLE), the constructs no
// engine rewrites, and the one entry point that reads what kind of statement a text is. Each
// rewriter keeps its own emission.

#include "platform/db/SqlLexer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace db::sql {

// Raises DatabaseError naming an Oracle construct that no rewriter knows.
[[noreturn]] void unsupported(const QString& construct);
// Raise DatabaseError naming a function or a block's procedure that the engine's catalog does not have.
[[noreturn]] void unknownFunction(const QString& name);
[[noreturn]] void unknownProcedure(const QString& name);

bool isName(const Token& t);
bool isOneOf(const Token& t, std::initializer_list<const char*> words);

// The Oracle name a part of a dotted name stands for: unquoted ones fold to upper case, quoted ones
// are taken as written.
QString partValue(const Token& t);
// The Oracle name of the first `count` parts, joined by dots ("KELMO.PKG_KELMO.GET_EMPRESA").
QString fullName(const std::vector<Token>& parts, size_t count);
// The parts of a name as SQL, each as the engine's `partSql` writes it, joined by dots.
QString dottedSql(const std::vector<Token>& parts, QString (*partSql)(const Token&));
// A sequence's value: S.Q.NEXTVAL or S.Q.CURRVAL.
bool isSequenceValue(const std::vector<Token>& parts);

// Words after which a table reference has no alias.
bool endsTableReference(const Token& t);
// Words after which USER is the pseudo-column, not a column alias.
bool introducesExpression(const Token& t);

// The first token at or after `from` that is no blank or comment; -1 when there is none.
int nextSignificant(const std::vector<Token>& t, int from);
// The last token before `before` that is no blank or comment; -1 when there is none.
int previousSignificant(const std::vector<Token>& t, int before);
// The ")" that closes the "(" at `open`, before `end` (-1: the end of the tokens); -1 when none does.
// `comma`, when given, tells whether a comma stands between them outside inner parentheses.
int closingParenthesis(const std::vector<Token>& t, int open, int end = -1, bool* comma = nullptr);
// The texts of the tokens [begin, end) as written.
QString textOf(const std::vector<Token>& tokens, int begin, int end);

// A dotted name: the name token it starts with and every ". name" that follows before `limit`.
struct DottedName {
    std::vector<Token> parts;
    int end = 0;  // index after the last part
};
DottedName dottedNameAt(const std::vector<Token>& t, int i, int limit);

// What a statement's first word makes of it.
enum class StatementKind {
    Plain,    // one statement, rewritten as a whole
    Block,    // an anonymous BEGIN ... END block (or one with DECLARE, which is refused)
    SetRole,  // SET ROLE role [IDENTIFIED BY password]
};
// `first` is the statement's first significant token (-1 for an empty text).
StatementKind statementKind(const std::vector<Token>& t, int first);

// ---------------------------------------------------------------------------------------------
// First pass: one statement's tokens from left to right.
// ---------------------------------------------------------------------------------------------

// What the words of one nesting level stand in.
enum class Clause { Other, SelectList, FromList };

// A word that an engine refuses besides those no engine rewrites: alone, or when `followedBy` follows
// it; the error names `construct`.
struct RefusedWord {
    const char* word;
    const char* followedBy;
    const char* construct;
};

// Walks the tokens of one statement and writes the engine's text. Blanks, comments, numbers, string
// literals (N'...' as a plain literal, '' as NULL since Oracle has no empty text), parameters (":NAME")
// and operators (^= as <>) read the same on every engine and are written here; punctuation, words and
// dotted names are the engine's. The pass refuses what no engine rewrites ((+) outer joins, CONNECT BY,
// ROWNUM, MERGE) and `refused`, and follows the clause of every nesting level.
class StatementPass {
public:
    explicit StatementPass(const std::vector<Token>& tokens, std::span<const RefusedWord> refused = {});
    virtual ~StatementPass() = default;
    StatementPass(const StatementPass&) = delete;
    StatementPass& operator=(const StatementPass&) = delete;

    QString run();

protected:
    // Each writes what stands at `i` and returns the index after it. A parenthesis opens or closes a
    // nesting level once the engine has written it.
    virtual int punctuation(int i) = 0;
    // One unquoted word that follows no dot: a keyword, a pseudo-column or a plain name. Its level
    // has moved to the clause the word starts by then.
    virtual int word(int i) = 0;
    // Any other name: `parts` from `i` up to `end` (a quoted name or a name after a dot has one part).
    virtual int dottedName(int i, const std::vector<Token>& parts, int end) = 0;

    // The clause of the current nesting level; an engine may set it where its grammar differs.
    Clause clause() const { return clauses_.back(); }
    void setClause(Clause clause) { clauses_.back() = clause; }
    bool inSelectList() const { return clause() == Clause::SelectList; }
    // SELECT, FROM, INTO, MINUS and the words that end a select or FROM list (WHERE, GROUP, ...).
    static bool clauseWord(const Token& t);
    // A clause word as SQL in capitals: MINUS is EXCEPT.
    static QString clauseKeyword(const Token& t);

    const Token& at(int i) const { return t_[size_t(i)]; }
    int next(int from) const { return nextSignificant(t_, from); }
    bool nextIs(int from, const char* word) const;
    // (+) after a column, opening at `open`: Oracle's old outer join notation.
    bool outerJoinMarker(int open) const;
    // USER at `i` is the pseudo-column, not an alias.
    bool userIsExpression(int i) const;
    // The tokens [begin, end) form a whole item of a select list, without an alias.
    bool wholeSelectItem(int begin, int end) const;
    // Writes `replacement` for a pseudo-column at [begin, end); alone in a select list it keeps its
    // Oracle column name, given as SQL text.
    int pseudoColumn(int begin, int end, const QString& replacement, const QString& columnSql);
    // Writes `routineSql` for a routine of the catalog at [begin, end) named `full`: without an
    // argument list (`call` false) it is called with none, and alone in a select list it keeps its
    // Oracle name.
    int routineName(int begin, int end, const QString& full, const QString& routineSql, bool call);

    // The alias that may follow a table reference ending before `from`.
    struct Alias {
        bool present = false;
        bool withAs = false;
    };
    Alias aliasAt(int from) const;

    const std::vector<Token>& t_;
    const int first_;  // the statement's first significant token
    QString out_;

private:
    int step(int i);
    int name(int i);
    void refuseWord(int i) const;
    void enterClause(const Token& t);

    std::span<const RefusedWord> refused_;
    std::vector<Clause> clauses_{Clause::Other};
};

// ---------------------------------------------------------------------------------------------
// Second pass: the operands of + - || at every nesting level.
// ---------------------------------------------------------------------------------------------

// Reads the text of the first pass again and finds, at every nesting level (parentheses, CASE ... END),
// the operands of the additive operators, so that an engine writes a || b || c its own way (Oracle
// reads Null as empty text there). Everything else is written as it is.
class OperandPass {
public:
    explicit OperandPass(const QString& sql);
    virtual ~OperandPass() = default;

    QString run() const { return emitRange(0, int(t_.size())); }

protected:
    // An item of one nesting level: a token, or a group from '(' to ')' or from CASE to END.
    struct Item {
        int begin;
        int end;  // exclusive
    };
    using Items = std::vector<Item>;

    // Words of the engine's own SQL that never start an operand, besides Oracle's.
    virtual bool engineBoundaryWord(const Token&) const { return false; }
    // The items [begin, end) as text.
    virtual QString sequenceSql(const Items& items, int begin, int end) const;
    // a || b || c from the texts of its operands.
    virtual QString concatenationSql(const QStringList& operands) const = 0;
    // The text of one additive expression (or a lone operand), `text`, that ends before items[end].
    virtual QString expressionSql(const Items&, int, const QString& text) const { return text; }

    const Token& token(const Item& item) const { return t_[size_t(item.begin)]; }
    bool isGroup(const Item& item) const;
    bool isParenGroup(const Item& item) const { return isGroup(item) && token(item).isSymbol("("); }
    bool isTrivia(const Item& item) const { return !isGroup(item) && token(item).isTrivia(); }
    bool isSymbol(const Items& items, int k, const char* symbol) const;
    bool isWordAt(const Items& items, int k, const char* word) const;
    int skipTrivia(const Items& items, int k) const;

    Items itemsOf(int begin, int end) const;
    QString emitItem(const Item& item) const;
    QString emitRange(int begin, int end) const;

private:
    // term [(+ | - | ||) term]...: operands between the additive operators at `ops`.
    struct Additive {
        std::vector<int> ops;
        int end = 0;
        bool concatenates = false;
    };

    bool startsPrimary(const Item& item) const;
    int parseOperand(const Items& items, int k) const;
    int parseTerm(const Items& items, int k) const;
    Additive parseAdditive(const Items& items, int k) const;
    QString operandSql(const Items& items, int begin, int end) const;
    QString additiveSql(const Items& items, int begin, const Additive& a) const;

    std::vector<Token> t_;
    std::vector<int> match_;  // index of the closing token of a group's first token, else -1
};

// ---------------------------------------------------------------------------------------------
// Anonymous blocks and SET ROLE
// ---------------------------------------------------------------------------------------------

// Calls `statement(begin, end)` for every statement of the block whose BEGIN stands at `begin`, in
// order; NULL; statements are left out. Raises DatabaseError for a DECLARE section, a block without
// END, and text after END other than a label, blanks, comments or a closing slash.
void forEachBlockStatement(const std::vector<Token>& t, int begin,
                           const std::function<void(int begin, int end)>& statement);

// One statement [begin, end) of a block: a DML statement that runs as it is, or a procedure call.
struct BlockStatement {
    int first = -1;  // its first significant token
    bool dml = false;
    // A call: the procedure's Oracle name, its name as written and the text between its parentheses.
    QString procedure;
    QString procedureText;
    QString arguments;
};
// Raises DatabaseError for any other statement.
BlockStatement blockStatement(const std::vector<Token>& t, int begin, int end);

// SET ROLE role [IDENTIFIED BY password], with SET at `set`. No message shows the password.
struct SetRole {
    QString role;
    std::optional<QString> password;
};
SetRole setRole(const std::vector<Token>& t, int set);

// ---------------------------------------------------------------------------------------------
// The entry point of every engine's rewriting
// ---------------------------------------------------------------------------------------------

// A plain statement whose first significant token is `first` may change data: it is no query.
bool writesData(const std::vector<Token>& t, int first);

// Rewrites one Oracle text for an engine: what kind of statement it is, and each statement of a block,
// are read here; the engine writes each statement. `Result` holds the engine's `statements` in order
// and the flags `block` and `secret`, and `writes` (the text may change data) where it has one.
template <class Result>
class EngineRewriting {
public:
    using Statement = typename decltype(Result::statements)::value_type;

    virtual ~EngineRewriting() = default;

    Result rewrite(const QString& oracleSql) const {
        const std::vector<Token> tokens = tokenize(oracleSql);
        const int first = nextSignificant(tokens, 0);
        const StatementKind kind = statementKind(tokens, first);
        Result result;
        if constexpr (requires(Result r) { r.writes; })
            result.writes = kind != StatementKind::Plain || writesData(tokens, first);
        switch (kind) {
            case StatementKind::Block:
                result.block = true;
                forEachBlockStatement(tokens, first, [&](int from, int to) {
                    result.statements.push_back(blockPart(tokens, from, to));
                });
                break;
            case StatementKind::SetRole: {
                const SetRole role = setRole(tokens, first);
                result.secret = role.password.has_value();
                result.statements.push_back(setRoleStatement(role));
                break;
            }
            case StatementKind::Plain:
                result.statements.push_back(statement(tokens));
                break;
        }
        return result;
    }

protected:
    // One statement, as the engine runs it.
    virtual Statement statement(const std::vector<Token>& tokens) const = 0;
    // The Oracle text that calls the procedure of a block's statement the engine's way; none when the
    // engine's catalog does not have it.
    virtual std::optional<QString> callText(const BlockStatement& call) const = 0;
    // SET ROLE, as the engine runs it.
    virtual Statement setRoleStatement(const SetRole& role) const = 0;

private:
    // One statement of a block: a DML statement that runs as it is, or a procedure call.
    Statement blockPart(const std::vector<Token>& t, int begin, int end) const {
        const BlockStatement part = blockStatement(t, begin, end);
        if (part.dml) return statement(tokenize(textOf(t, part.first, end).trimmed()));
        const std::optional<QString> call = callText(part);
        if (!call) unknownProcedure(part.procedure);
        return statement(tokenize(*call));
    }
};

}  // namespace db::sql
