// The lexer gives back any text exactly, token by token; any text quoted as a literal or as a name
// is one token that reads back as it was.

#include "FuzzCheck.h"

#include "platform/db/OracleSyntax.h"
#include "platform/db/SqlLexer.h"

using namespace db::sql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = fuzz::textOf(data, size);
    QString joined;
    for (const Token& token : tokenize(sql)) {
        fuzz::check(!token.text.isEmpty(), "no token is empty");
        fuzz::check(token.position == joined.size(), "a token's position is where its text starts");
        joined += token.text;
    }
    fuzz::check(joined == sql, "the tokens give back the text");

    const std::vector<Token> literal = tokenize(quoteString(sql));
    fuzz::check(literal.size() == 1 && literal[0].kind == TokenKind::String, "a quoted text is one literal");
    const std::vector<Token> name = tokenize(quoteIdentifier(sql));
    fuzz::check(name.size() == 1 && name[0].kind == TokenKind::QuotedIdentifier,
                "a quoted name is one quoted identifier");
    fuzz::check(partValue(name[0]) == sql, "a quoted name reads back as it was");
    for (const QString& parameter : parameterNames(sql))
        fuzz::check(parameter == parameter.toUpper(), "parameter names are upper case");
    return 0;
}
