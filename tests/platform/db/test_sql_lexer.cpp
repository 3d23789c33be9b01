/*
 * Runs SQL texts through the lexer and compares the outcome with hand-written expectations.
 * describe() flattens the tokens of a text into one string by way of kindName(), so a table of
 * LexCase rows can state a whole token sequence as a literal; the parameterized test then walks
 * the raw tokens again to check that nothing was lost. The remaining tests cover what is built on
 * the tokens: parameter names, quoting, and comparing a token with a word or a symbol.
 */
#include "platform/db/SqlLexer.h"

#include <QStringList>

#include <gtest/gtest.h>

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace db::sql;

// The short names are the vocabulary of the expected strings in the LexCase table, so renaming one
// here means changing the table too.
QString kindName(TokenKind kind) {
    switch (kind) {
        case TokenKind::Whitespace:
            return QStringLiteral("ws");
        case TokenKind::LineComment:
            return QStringLiteral("line");
        case TokenKind::BlockComment:
            return QStringLiteral("block");
        case TokenKind::Identifier:
            return QStringLiteral("id");
        case TokenKind::QuotedIdentifier:
            return QStringLiteral("qid");
        case TokenKind::String:
            return QStringLiteral("str");
        case TokenKind::Number:
            return QStringLiteral("num");
        case TokenKind::Parameter:
            return QStringLiteral("param");
        case TokenKind::Operator:
            return QStringLiteral("op");
        case TokenKind::Punctuation:
            return QStringLiteral("punct");
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // checks enum switches can point out a new TokenKind that has no name yet.
    return QString();
}

// "kind:text" of every token but blanks, separated by " | ".
QString describe(const QString& sql) {
    // Blanks are dropped to keep the expected strings readable; the round trip in the
    // parameterized test still covers them.
    QStringList parts;
    for (const Token& t : tokenize(sql))
        if (t.kind != TokenKind::Whitespace) parts << kindName(t.kind) + QLatin1Char(':') + t.text;
    return parts.join(QStringLiteral(" | "));
}

// Both texts are UTF-8 literals, and `tokens` has the form that describe() returns.
struct LexCase {
    const char* sql;
    const char* tokens;
};

// Shows the SQL itself as the parameter when a case fails, instead of a dump of the struct's
// bytes.
void PrintTo(const LexCase& c, std::ostream* os) {
    *os << c.sql;
}

class SqlLexerTokens : public ::testing::TestWithParam<LexCase> {};

TEST_P(SqlLexerTokens, ClassifyAndKeepEveryCharacter) {
    const QString sql = QString::fromUtf8(GetParam().sql);
    EXPECT_EQ(describe(sql), QString::fromUtf8(GetParam().tokens));

    // Tokens must follow each other without gap or overlap, blanks included. Positions count
    // QString characters, not UTF-8 bytes: in "x := :p1" the tokens start at 0, 1, 2, 4 and 5, and
    // an accented letter such as "ó" advances the position by one.
    QString joined;
    int expectedPosition = 0;
    for (const Token& t : tokenize(sql)) {
        EXPECT_EQ(t.position, expectedPosition) << t.text.toStdString();
        expectedPosition += int(t.text.size());
        joined += t.text;
    }
    EXPECT_EQ(joined, sql);
}

// Besides plain statements the cases pin down the edges: ":=" is one operator and starts no
// parameter, a doubled quote stays inside its literal, the N prefix belongs to the string, "(+)"
// gives three tokens, and an unclosed string, comment or quoted name runs to the end of the text
// as a token of its own kind.
INSTANTIATE_TEST_SUITE_P(
    Oracle, SqlLexerTokens,
    ::testing::Values(
        LexCase{"SELECT e.codigo, \"Código\" FROM kelmo_fis.empresa e",
                "id:SELECT | id:e | punct:. | id:codigo | punct:, | qid:\"Código\" | id:FROM | id:kelmo_fis "
                "| punct:. | "
                "id:empresa | id:e"},
        LexCase{"WHERE Descrição = CÓDIGO AND a$b#c = 1",
                "id:WHERE | id:Descrição | op:= | id:CÓDIGO | id:AND | id:a$b#c | op:= | num:1"},
        LexCase{"x := :p1 || 'it''s' || N'abc'",
                "id:x | op::= | param::p1 | op:|| | str:'it''s' | op:|| | str:N'abc'"},
        LexCase{"f(1.5, .5, 1e3, 2E-2, 10.)",
                "id:f | punct:( | num:1.5 | punct:, | num:.5 | punct:, | num:1e3 | punct:, | num:2E-2 | "
                "punct:, | "
                "num:10. | punct:)"},
        LexCase{"a<=b<>c!=d^=e=>f>=g;",
                "id:a | op:<= | id:b | op:<> | id:c | op:!= | id:d | op:^= | id:e | op:=> | "
                "id:f | op:>= | id:g | punct:;"},
        LexCase{"SELECT /*PRG# 2076*/ 1 -- fim\nFROM dual",
                "id:SELECT | block:/*PRG# 2076*/ | num:1 | line:-- fim | id:FROM | id:dual"},
        LexCase{"\"a\"\"b\" ':x /* no */' /* ':y' */",
                "qid:\"a\"\"b\" | str:':x /* no */' | block:/* ':y' */"},
        LexCase{"t.x(+) = :1", "id:t | punct:. | id:x | punct:( | op:+ | punct:) | op:= | param::1"},
        LexCase{"select 'open", "id:select | str:'open"},
        LexCase{"select /* open", "id:select | block:/* open"},
        LexCase{"x = \"open", "id:x | op:= | qid:\"open"}));

TEST(SqlLexerParameters, AreDistinctUpperCaseNamesOutsideLiteralsAndComments) {
    const QString sql = QStringLiteral(
        "select :Empresa, :1, ':x', \":y\", /* :z */ -- :w\n x := 1, :empresa, :Data_Inicial, :1, :ação");
    // Names come in order of first appearance: ":empresa" and the second ":1" repeat earlier ones
    // and add nothing. The colon is dropped, and upper-casing reaches accented letters, so ":ação"
    // gives "AÇÃO".
    EXPECT_EQ(parameterNames(sql), (QStringList{QStringLiteral("EMPRESA"), QStringLiteral("1"),
                                                QStringLiteral("DATA_INICIAL"), QStringLiteral("AÇÃO")}));
    EXPECT_EQ(parameterName(Token{TokenKind::Parameter, QStringLiteral(":empresa"), 0}),
              QStringLiteral("EMPRESA"));
    EXPECT_TRUE(parameterNames(QStringLiteral("BEGIN x := 1; END;")).isEmpty());
}

TEST(SqlLexerQuoting, DoublesTheInnerQuote) {
    EXPECT_EQ(quoteString(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(quoteString(QString()), QStringLiteral("''"));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("Razão \"Social\"")),
              QStringLiteral("\"Razão \"\"Social\"\"\""));
    // What was quoted reads back as one token with the same text.
    const QString quoted = quoteString(QStringLiteral("a'--b/*"));
    ASSERT_EQ(tokenize(quoted).size(), 1u);
    EXPECT_EQ(tokenize(quoted).front().kind, TokenKind::String);
}

TEST(SqlLexerTokenTests, CompareWordsWithoutCaseAndSymbolsExactly) {
    const std::vector<Token> tokens = tokenize(QStringLiteral("select \"SELECT\" || 'select'"));
    // Blanks count as tokens: 0 is the word, 2 the quoted name, 4 the "||" and 6 the string, with
    // blanks at 1, 3 and 5.
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_TRUE(tokens[0].isWord("SELECT"));
    EXPECT_FALSE(tokens[2].isWord("SELECT"));  // a quoted identifier is no keyword
    EXPECT_FALSE(tokens[6].isWord("select"));
    EXPECT_TRUE(tokens[4].isSymbol("||"));
    EXPECT_FALSE(tokens[4].isSymbol("|"));
    EXPECT_TRUE(tokens[1].isTrivia());
}

}  // namespace
