/*
 * Cuts SQL text into tokens in one pass from left to right, and builds on that to list a
 * statement's parameters and to quote text and names. Each token starts where the one before
 * ended, so the token texts joined in order give the input back, spaces and comments included. The
 * scanning helpers take a start index and return the index just past the run. Input that breaks
 * off inside a quote or block comment raises no error: the last token runs to the end.
 */
#include "platform/db/SqlLexer.h"

#include <QHash>
#include <QSet>

namespace db::sql {

namespace {

bool isIdentifierStart(const QString& s, int i) {
    const QChar c = s.at(i);
    if (c.isLetter() || c == QLatin1Char('_')) return true;
    // Letters outside the basic plane arrive as surrogate pairs.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return QChar::isLetter(QChar::surrogateToUcs4(c, s.at(i + 1)));
    return false;
}

// Digits, $ and # count here but not at the start of an identifier, so 1A reads as a number and
// then a word.
bool isIdentifierPart(const QString& s, int i) {
    const QChar c = s.at(i);
    if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#'))
        return true;
    // Combining marks (a decomposed "Ç") belong to the letter before them.
    if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining) return true;
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, s.at(i + 1)));
    // The scan moves one UTF-16 unit at a time, so it also stops on the second half of a pair
    // whose first half was accepted.
    if (c.isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate()) return true;
    return false;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// End of a quoted run starting at `start` (the opening quote); a doubled quote stays inside.
int quotedEnd(const QString& s, int start, QChar quote) {
    // For 'it''s' the quotes at 3 and 4 are skipped as a pair and the one at 6 closes the run,
    // giving 7.
    int i = start + 1;
    while (i < s.size()) {
        if (s.at(i) == quote) {
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return int(s.size());
}

int numberEnd(const QString& s, int start) {
    int i = start;
    const int n = int(s.size());
    while (i < n && isDigit(s.at(i))) ++i;
    // A dot belongs to the number unless it starts a ".." range.
    if (i < n && s.at(i) == QLatin1Char('.') && !(i + 1 < n && s.at(i + 1) == QLatin1Char('.'))) {
        ++i;
        while (i < n && isDigit(s.at(i))) ++i;
    }
    // The exponent is taken only when a digit follows: 1.5e-3 ends at 6, but 2e+x ends at 1 and
    // leaves the e to start an identifier.
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-'))) ++j;
        if (j < n && isDigit(s.at(j))) {
            i = j;
            while (i < n && isDigit(s.at(i))) ++i;
        }
    }
    return i;
}

const char* const kTwoCharOperators[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>"};

}  // namespace

// A quoted identifier never matches, so a column written "ORDER" is not taken for the keyword.
bool Token::isWord(const char* word) const {
    return kind == TokenKind::Identifier && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isSymbol(const char* symbol) const {
    return (kind == TokenKind::Operator || kind == TokenKind::Punctuation) && text == QLatin1String(symbol);
}

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](TokenKind kind, int start, int end) {
        tokens.push_back(Token{kind, sql.mid(start, end - start), start});
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            int j = i + 1;
            while (j < n && sql.at(j).isSpace()) ++j;
            push(TokenKind::Whitespace, i, j);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            int j = i + 2;
            while (j < n && sql.at(j) != QLatin1Char('\n') && sql.at(j) != QLatin1Char('\r')) ++j;
            push(TokenKind::LineComment, i, j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            push(TokenKind::BlockComment, i, close < 0 ? n : close + 2);
        } else if (c == QLatin1Char('\'')) {
            push(TokenKind::String, i, quotedEnd(sql, i, c));
        } else if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && next == QLatin1Char('\'')) {
            push(TokenKind::String, i, quotedEnd(sql, i + 1, next));
        } else if (c == QLatin1Char('"')) {
            push(TokenKind::QuotedIdentifier, i, quotedEnd(sql, i, c));
        } else if (isIdentifierStart(sql, i)) {
            int j = i + 1;
            while (j < n && isIdentifierPart(sql, j)) ++j;
            push(TokenKind::Identifier, i, j);
        } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            push(TokenKind::Number, i, numberEnd(sql, i));
        } else if (c == QLatin1Char(':') && i + 1 < n && next != QLatin1Char('=') &&
                   (isIdentifierPart(sql, i + 1) || isIdentifierStart(sql, i + 1))) {
            // A digit may follow the colon, so :1 is a parameter too; := falls through to the
            // operators.
            int j = i + 1;
            while (j < n && isIdentifierPart(sql, j)) ++j;
            push(TokenKind::Parameter, i, j);
        } else if (QStringView(u"(),;.").contains(c)) {
            push(TokenKind::Punctuation, i, i + 1);
        } else {
            int length = 1;
            for (const char* op : kTwoCharOperators) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) length = 2;
            }
            push(TokenKind::Operator, i, i + length);
        }
    }
    return tokens;
}

namespace {

// Names come in order of first use, upper-cased: :id and :ID give one entry, ID. A colon inside a
// string or comment yields none, being part of that token.
QStringList readParameterNames(const QString& sql) {
    QStringList names;
    QSet<QString> seen;
    for (const Token& token : tokenize(sql)) {
        if (token.kind != TokenKind::Parameter) continue;
        const QString name = parameterName(token);
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    return names;
}

}  // namespace

// Each thread has its own cache, so no lock is needed.
QStringList parameterNames(const QString& sql) {
    // The same statements are built again and again (a handler's query per call): read each once.
    thread_local QHash<QString, QStringList> known;
    if (const auto it = known.constFind(sql); it != known.cend()) return *it;
    // Bounds the memory: a new statement arriving at 1024 entries empties the whole cache first.
    if (known.size() >= 1024) known.clear();
    return *known.insert(sql, readParameterNames(sql));
}

// Expects a Parameter token, whose text begins with the colon dropped here.
QString parameterName(const Token& token) {
    return token.text.mid(1).toUpper();
}

// Doubling matches what quotedEnd skips, so it's becomes 'it''s' and reads back as one String
// token.
QString quoteString(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace db::sql
