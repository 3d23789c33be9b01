// The Oracle text built-ins on SQLite: concatenation, UPPER and LOWER, LIKE, SUBSTR, INSTR, LENGTH,
// LPAD and RPAD, TRIM, LTRIM and RTRIM; they count characters (Unicode code points).

#include "platform/db/sqlite/OracleFunctionsCommon.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace db::sqlite::oracle {

namespace {

// The longest text of SQL (VARCHAR2), in characters.
constexpr qint64 kMaxTextLength = 4000;

// Characters outside the basic plane take two QString units but one entry here, so positions and
// lengths computed on the list count them once.
QList<uint> codePoints(const QString& text) {
    return text.toUcs4();
}
// from and count are in code points, and the caller keeps them within the list; a negative count
// means up to the end.
QString fromCodePoints(const QList<uint>& points, qsizetype from = 0, qsizetype count = -1) {
    if (count < 0) count = points.size() - from;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + from, count);
}

}  // namespace

// Unlike its neighbours, it has no early return for null arguments: each argument goes through
// textOf and adds what that yields.
void concatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Nls& nls = nlsOf(ctx);
    QString text;
    for (int i = 0; i < argc; ++i) text += textOf(argv[i], nls);
    resultText(ctx, text);
}

// Case mapping may change the length, as ß becomes SS, so the result need not have as many
// characters as the argument.
void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNullish(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0], nlsOf(ctx)).toUpper());
}

void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNullish(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0], nlsOf(ctx)).toLower());
}

namespace {

// Case-sensitive LIKE over characters: % any run, _ one character, `escape` makes the next one literal.
bool likeMatches(const QList<uint>& pattern, const QList<uint>& text, std::optional<uint> escape) {
    // starP is the pattern position after the latest %, and starT is where the text matched
    // against it begins. On a mismatch that % swallows one more character and matching resumes
    // there. With %ab on aab, the first try fails at the second a, and the retry from index 1
    // succeeds. Earlier % signs never need another try, as the latest one can absorb the same
    // characters.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const uint c = pattern.at(p);
            // Tested before the wildcards, so an escaped % or _ is compared literally. A pair that
            // does not match falls through to the retry below.
            if (escape && c == *escape) {
                if (p + 1 >= pattern.size())
                    throw FunctionError(
                        QStringLiteral("missing or illegal character following the escape character"));
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == '%') {
                // The run starts empty, with t left where it is, so % can match no characters at
                // all.
                starP = ++p;
                starT = t;
                continue;
            } else if (c == '_' || c == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        // Without a % behind it, the pattern has no other way to line up with the text.
        if (starP < 0) return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern.at(p) == '%') ++p;
    // The loop ends with the text, so a lone escape at the pattern's end may not have been reached
    // there; it raises the same error instead of counting as a mismatch.
    if (escape && p < pattern.size() && pattern.at(p) == *escape && p + 1 >= pattern.size())
        throw FunctionError(QStringLiteral("missing or illegal character following the escape character"));
    // Whatever is left of the pattern would need more characters than the text has.
    return p == pattern.size();
}

}  // namespace

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    std::optional<uint> escape;
    if (argc == 3) {
        const QList<uint> e = codePoints(textOf(argv[2], nls));
        // Counted in code points, so a character made of a surrogate pair is accepted as one.
        if (e.size() != 1) throw FunctionError(QStringLiteral("escape character must be a single character"));
        escape = e.front();
    }
    // The engine passes the pattern first: like(pattern, text).
    sqlite3_result_int(
        ctx, likeMatches(codePoints(textOf(argv[0], nls)), codePoints(textOf(argv[1], nls)), escape));
}

void substrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const QList<uint> text = codePoints(textOf(argv[0], nls));
    const qint64 length = text.size();
    qint64 start = integerArgument(argv[1], nls);
    // Zero is replaced before negative starts are converted. In the other order, -6 on a text of 5
    // would become 0 and then wrongly count as 1, instead of giving Null.
    if (start == 0) start = 1;
    // Negative starts count from the end: on a text of 5, -2 becomes 4, and the text is read
    // forwards from there.
    if (start < 0) start += length + 1;
    if (start < 1 || start > length) return sqlite3_result_null(ctx);
    qint64 count = length - start + 1;
    if (argc == 3) {
        const qint64 wanted = integerArgument(argv[2], nls);
        if (wanted < 1) return sqlite3_result_null(ctx);
        // The wanted count is compared with what remains rather than added to start, so a huge
        // count cannot overflow.
        count = std::min(count, wanted);
    }
    resultText(ctx, fromCodePoints(text, start - 1, count));
}

void instrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const QList<uint> text = codePoints(textOf(argv[0], nls));
    const QList<uint> needle = codePoints(textOf(argv[1], nls));
    const qint64 position = argc >= 3 ? integerArgument(argv[2], nls) : 1;
    const qint64 occurrence = argc >= 4 ? integerArgument(argv[3], nls) : 1;
    if (occurrence < 1) throw FunctionError(QStringLiteral("INSTR occurrence must be 1 or more"));
    const qint64 n = text.size(), m = needle.size();
    // Performs no bounds check of its own; both loops below keep i + m within the text.
    auto matchesAt = [&](qint64 i) { return std::equal(needle.begin(), needle.end(), text.begin() + i); };
    qint64 found = 0;
    // Besides answering out-of-range positions, this keeps n + position from overflowing for
    // extreme arguments. Position 0 passes, enters neither loop and also gives 0.
    if (position > n || position < -n) return sqlite3_result_int64(ctx, 0);
    if (position > 0) {
        // The search advances by one character after a match, so overlapping matches count: the
        // second aa in aaa is found at 2.
        for (qint64 i = position - 1; i + m <= n; ++i)
            if (matchesAt(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
    } else if (position < 0) {
        // A negative position searches backwards, starting no later than the last place where the
        // needle fits. For bc in abcabc from -1, the start is the smaller of 5 and 4, and the
        // result is 5, still counted from the left.
        for (qint64 i = std::min(n + position, n - m); i >= 0; --i)
            if (matchesAt(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int64(ctx, 0);
}

void lengthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNullish(argv[0])) return sqlite3_result_null(ctx);
    // Blobs are measured in bytes, since they have no characters to count.
    if (typeOf(argv[0]) == SQLITE_BLOB) return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    sqlite3_result_int64(ctx, codePoints(textOf(argv[0], nlsOf(ctx))).size());
}

namespace {

// LPAD and RPAD differ only in the side that gets the padding.
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const QList<uint> text = codePoints(textOf(argv[0], nls));
    // Text in SQL holds at most 4000 characters, and so does the padded text.
    const qint64 width = std::min<qint64>(integerArgument(argv[1], nls), kMaxTextLength);
    if (width < 1) return sqlite3_result_null(ctx);
    // Text that is too long loses its end in both functions; LPAD does not keep the right-hand
    // part.
    if (text.size() >= width) return resultText(ctx, fromCodePoints(text, 0, width));
    const QList<uint> filler = argc == 3 ? codePoints(textOf(argv[2], nls)) : QList<uint>{' '};
    if (filler.isEmpty()) return sqlite3_result_null(ctx);  // an empty filler (a blob of no bytes) is Null
    // The filler repeats from its first character and may be cut off midway: xyz padded to 7 with
    // ab gets abab, which makes ababxyz on the left.
    QList<uint> padding;
    while (padding.size() < width - text.size()) padding.append(filler.at(padding.size() % filler.size()));
    resultText(ctx, left ? fromCodePoints(padding) + fromCodePoints(text)
                         : fromCodePoints(text) + fromCodePoints(padding));
}

}  // namespace

void lpadFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}
void rpadFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

namespace {

// The second argument is a set of single characters, not a string to match as a whole: trimming
// xyxabc with xy leaves abc.
void trimSides(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool leading, bool trailing) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const QList<uint> text = codePoints(textOf(argv[0], nls));
    const QList<uint> set = argc == 2 ? codePoints(textOf(argv[1], nls)) : QList<uint>{' '};
    // Both loops stop when the ends meet, so text made up entirely of set characters shrinks to an
    // empty range instead of running past the list.
    qsizetype from = 0, to = text.size();
    while (leading && from < to && set.contains(text.at(from))) ++from;
    while (trailing && to > from && set.contains(text.at(to - 1))) --to;
    resultText(ctx, fromCodePoints(text, from, to - from));
}

}  // namespace

void trimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSides(ctx, argc, argv, true, true);
}
void ltrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSides(ctx, argc, argv, true, false);
}
void rtrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSides(ctx, argc, argv, false, true);
}

}  // namespace db::sqlite::oracle
