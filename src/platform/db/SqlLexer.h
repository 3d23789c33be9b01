#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace db::sql {

// Lexical classes of Oracle SQL text. Whitespace and comments are kept as tokens so that the
// concatenated texts of all tokens give back the input exactly.
enum class TokenKind {
    Whitespace,
    LineComment,       // -- up to the end of the line
    BlockComment,      // /* ... */
    Identifier,        // unquoted name or keyword (letters incl. accented ones, digits, _, $, #)
    QuotedIdentifier,  // "name" with "" as an inner quote
    String,            // 'text' with '' as an inner quote; also N'text'
    Number,            // 12, 1.5, .5, 1e3
    Parameter,         // :name or :1 (text includes the colon)
    Operator,          // || <= >= <> != ^= := => + - * / = < > % @
    Punctuation,       // ( ) , ; .
};

struct Token {
    TokenKind kind;
    QString text;
    int position;  // offset of the first character in the input

    bool is(TokenKind k) const { return kind == k; }
    // Case-insensitive comparison of an identifier or operator/punctuation text.
    bool isWord(const char* word) const;
    bool isSymbol(const char* symbol) const;
    bool isTrivia() const {
        return kind == TokenKind::Whitespace || kind == TokenKind::LineComment || kind == TokenKind::BlockComment;
    }
};

// Splits the text into tokens. An unterminated string, quoted identifier or block comment is one
// token running to the end of the text (the engine reports the syntax error later).
std::vector<Token> tokenize(const QString& sql);

// Distinct parameter names in order of first appearance, upper-cased, without the colon.
QStringList parameterNames(const QString& sql);

// Upper-cased name of a parameter token (":empresa" -> "EMPRESA").
QString parameterName(const Token& token);

// SQL text with its string literal; inner quotes doubled.
QString quoteString(const QString& text);
// Double-quoted identifier, inner double quotes doubled.
QString quoteIdentifier(const QString& name);

}  // namespace db::sql
