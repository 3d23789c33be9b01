// The Oracle built-ins on SQLite that belong to no family (NVL, NVL2, DECODE, GREATEST, LEAST, the
// session's NLS setter), the value helpers all of them share, and their registration on a
// connection. The text, number, date and conversion built-ins are in OracleFunctions*.cpp.

#include "platform/db/sqlite/OracleFunctions.h"

#include "platform/db/sqlite/OracleFunctionsCommon.h"
#include "platform/db/sqlite/PreparedStatement.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <map>
#include <mutex>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>

namespace db::sqlite {

namespace oracle {

// ---------------------------------------------------------------------------------------------
// Session settings and values
// ---------------------------------------------------------------------------------------------

QString rawText(sqlite3_value* v) {
    // The text pointer is fetched before the byte count because sqlite3_value_text may convert the
    // value to UTF-8 first, and the count must describe the converted text. An SQL NULL gives a
    // null pointer, from which fromUtf8 makes a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

// An empty result is turned into SQL NULL here, so text functions that end in this helper need no
// empty check of their own and agree with isNullish on the way in.
void resultText(sqlite3_context* ctx, const QString& text) {
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; utf8 is destroyed on return,
    // so a static or borrowed pointer would dangle.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// False for an empty argument list, so variadic callers that need at least one argument must check
// argc themselves.
bool anyNullish(int argc, sqlite3_value** argv) {
    return std::any_of(argv, argv + argc, [](sqlite3_value* v) { return isNullish(v); });
}

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

namespace {

// The chosen argument is passed on unconverted, so the result may have the type of either
// argument. The engine enforces the count of two, which is why argc is ignored.
void nvlFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, isNullish(argv[0]) ? argv[1] : argv[0]);
}

void nvl2Function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The middle argument is the answer for a present value, the last one for a missing value:
    // NVL2('', 1, 2) gives 2, as '' counts as NULL.
    sqlite3_result_value(ctx, isNullish(argv[0]) ? argv[2] : argv[1]);
}

// DECODE matches NULL with NULL, numbers by value, text by its characters.
bool decodeMatches(sqlite3_value* a, sqlite3_value* b, const Nls& nls) {
    const bool aNull = isNullish(a), bNull = isNullish(b);
    // One missing side never matches a present one, and two missing sides do match, unlike SQL's
    // own NULL = NULL.
    if (aNull || bNull) return aNull && bNull;
    // Two integers are compared in 64 bits: as doubles, 9007199254740992 and 9007199254740993
    // would come out equal.
    if (typeOf(a) == SQLITE_INTEGER && typeOf(b) == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    // One number is enough to compare by value. Text for which parseNumber finds no number makes
    // the pair a mismatch rather than an error, so DECODE goes on to its next pair.
    if (isNumeric(a) || isNumeric(b)) {
        const auto number = [&](sqlite3_value* v) -> std::optional<double> {
            return isNumeric(v) ? std::optional<double>(sqlite3_value_double(v))
                                : parseNumber(rawText(v), nls);
        };
        const auto x = number(a), y = number(b);
        return x && y && *x == *y;
    }
    // Neither side is a number here. Going through textOf lets a blob take part as its hexadecimal
    // digits.
    return textOf(a, nls) == textOf(b, nls);
}

void decodeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The table registers DECODE for any argument count, so the engine does not enforce this
    // minimum.
    if (argc < 3) throw FunctionError(QStringLiteral("DECODE needs at least three arguments"));
    const Nls& nls = nlsOf(ctx);
    // Arguments after the first are read as pairs of search value and result, and the first match
    // wins. The bound i + 1 < argc keeps a lone trailing argument out of the pairs: with six
    // arguments the pairs start at 1 and 3, and argument 5 is left over.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i], nls)) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    // An even count means a default follows the pairs (1 + 2n + 1 arguments). With an odd count
    // nothing is left over and the result is NULL.
    if (argc % 2 == 0)
        sqlite3_result_value(ctx, argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

void setNlsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Nls& nls = nlsOf(ctx);
    // Changes are collected in a copy and stored at the end, so an exception from a later argument
    // leaves the session with its old settings rather than half of the new ones. A NULL or empty
    // argument keeps the current setting.
    Nls changed = nls;
    if (!isNullish(argv[0])) {
        changed.dateFormat = rawText(argv[0]);
        parseDateFormat(changed.dateFormat);  // refuses a format it could not use
    }
    if (!isNullish(argv[1])) {
        const QString characters = rawText(argv[1]);
        // The decimal character comes first, the group character second. Equal ones, letters or
        // digits are refused because number text could then not be read unambiguously.
        if (characters.size() != 2 || characters.at(0) == characters.at(1) ||
            characters.at(0).isLetterOrNumber() || characters.at(1).isLetterOrNumber())
            throw FunctionError(QStringLiteral("numeric characters must be two different separators"));
        changed.decimal = characters.at(0);
        changed.group = characters.at(1);
    }
    // The two-argument form has no argv[2], so argc is tested before it is read.
    if (argc == 3 && !isNullish(argv[2])) {
        const QString language = rawText(argv[2]).trimmed().toUpper();
        if (language == QLatin1String("AMERICAN") || language == QLatin1String("ENGLISH"))
            changed.portuguese = false;
        else if (language == QLatin1String("BRAZILIAN PORTUGUESE") || language == QLatin1String("PORTUGUESE"))
            changed.portuguese = true;
        else
            throw FunctionError(QStringLiteral("date language not supported"));
    }
    // nls refers to the object that the connection's functions share, so the assignment takes
    // effect for all of them.
    nls = changed;
    sqlite3_result_null(ctx);
}

// GREATEST and LEAST compare as numbers when the first argument is one, otherwise as text.
void extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest) {
    if (argc == 0 || anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    // The first argument alone picks the kind of comparison. GREATEST(9, '10') compares numbers
    // and gives 10, while GREATEST('9', 10) compares text and gives '9'.
    if (isNumeric(argv[0])) {
        // The index is kept beside the value so that the winning argument can be returned in its
        // own type. The strict comparison below keeps the earliest of equal arguments.
        int best = 0;
        double bestValue = sqlite3_value_double(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const double value = numberOf(argv[i], nls);
            if (greatest ? value > bestValue : value < bestValue) {
                best = i;
                bestValue = value;
            }
        }
        // When the first argument is a date the result is marked as one, even if an unmarked
        // number or a text won.
        if (isDateValue(argv[0])) return resultDate(ctx, bestValue);
        // Returning the original value keeps an integer an integer with all its digits; a winner
        // given as text has no numeric original and goes out as a double.
        if (isNumeric(argv[best])) return sqlite3_result_value(ctx, argv[best]);
        return sqlite3_result_double(ctx, bestValue);
    }
    QString bestText = textOf(argv[0], nls);
    for (int i = 1; i < argc; ++i) {
        const QString text = textOf(argv[i], nls);
        // QString compares by UTF-16 code values, not by language rules: 'B' (66) is less than 'a'
        // (97), so LEAST('a', 'B') is 'B'.
        if (greatest ? text > bestText : text < bestText) bestText = text;
    }
    resultText(ctx, bestText);
}

void greatestFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, true);
}
void leastFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, false);
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

// Reports an exception of a function body as the function's error: none may unwind into the engine.
template <Body body>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The body is a template argument, so each instantiation is a plain function whose address
    // SQLite can take as a callback. bad_alloc must be caught first, as the handler for
    // std::exception would take it too.
    try {
        body(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        // SQLite copies the message before the call returns, so it may come from an exception that
        // dies with this handler; -1 means it ends at its NUL.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// SQLITE_SUBTYPE declares that a function may read the subtypes of its arguments, which
// isDateValue does to tell a date from an ordinary REAL.
constexpr int kPure = SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS | SQLITE_SUBTYPE;
// Functions that mark their result as a date say so to engines that check it.
#ifdef SQLITE_RESULT_SUBTYPE
constexpr int kDates = kPure | SQLITE_RESULT_SUBTYPE;
// The clock changes between calls, so SQLITE_DETERMINISTIC is left out. SQLITE_SUBTYPE is too, as
// there are no arguments to inspect.
constexpr int kSysdate = SQLITE_INNOCUOUS | SQLITE_RESULT_SUBTYPE;
#else
constexpr int kDates = kPure;
constexpr int kSysdate = SQLITE_INNOCUOUS;
#endif

// One row describes one name with one argument count. SQLite keeps such pairs apart, so a function
// with an optional argument has a row for each count it accepts.
struct Definition {
    const char* name;
    int arguments;  // -1: any number
    Body body;
    int flags;
};

// Registration and removal both walk this table, so a row added here is covered by both. Bodies go
// in through guarded, and those that may call resultDate carry kDates. ORA_SET_NLS has no flags
// because it changes the session instead of computing a value.
const Definition kFunctions[] = {
    {"NVL", 2, guarded<nvlFunction>, kPure},
    {"NVL2", 3, guarded<nvl2Function>, kPure},
    {"DECODE", -1, guarded<decodeFunction>, kPure},
    {"TRUNC", 1, guarded<truncFunction>, kDates},
    {"TRUNC", 2, guarded<truncFunction>, kDates},
    {"ORA_ROUND", 1, guarded<roundFunction>, kDates},
    {"ORA_ROUND", 2, guarded<roundFunction>, kDates},
    {"ADD_MONTHS", 2, guarded<addMonthsFunction>, kDates},
    {"LAST_DAY", 1, guarded<lastDayFunction>, kDates},
    {"MONTHS_BETWEEN", 2, guarded<monthsBetweenFunction>, kPure},
    {"TO_CHAR", 1, guarded<toCharFunction>, kPure},
    {"TO_CHAR", 2, guarded<toCharFunction>, kPure},
    {"TO_DATE", 1, guarded<toDateFunction>, kDates},
    {"TO_DATE", 2, guarded<toDateFunction>, kDates},
    {"TO_NUMBER", 1, guarded<toNumberFunction>, kPure},
    {"TO_NUMBER", 2, guarded<toNumberFunction>, kPure},
    {"ORA_SET_NLS", 2, guarded<setNlsFunction>, 0},
    {"ORA_SET_NLS", 3, guarded<setNlsFunction>, 0},
    {"ORA_SYSDATE", 0, guarded<sysdateFunction>, kSysdate},
    {"ORA_CONCAT", -1, guarded<concatFunction>, kPure},
    {"ORA_UPPER", 1, guarded<upperFunction>, kPure},
    {"ORA_LOWER", 1, guarded<lowerFunction>, kPure},
    {"ORA_LIKE", 2, guarded<likeFunction>, kPure},
    {"ORA_LIKE", 3, guarded<likeFunction>, kPure},
    {"ORA_SUBSTR", 2, guarded<substrFunction>, kPure},
    {"ORA_SUBSTR", 3, guarded<substrFunction>, kPure},
    {"ORA_INSTR", 2, guarded<instrFunction>, kPure},
    {"ORA_INSTR", 3, guarded<instrFunction>, kPure},
    {"ORA_INSTR", 4, guarded<instrFunction>, kPure},
    {"ORA_LENGTH", 1, guarded<lengthFunction>, kPure},
    {"LPAD", 2, guarded<lpadFunction>, kPure},
    {"LPAD", 3, guarded<lpadFunction>, kPure},
    {"RPAD", 2, guarded<rpadFunction>, kPure},
    {"RPAD", 3, guarded<rpadFunction>, kPure},
    {"ORA_TRIM", 1, guarded<trimFunction>, kPure},
    {"ORA_TRIM", 2, guarded<trimFunction>, kPure},
    {"ORA_LTRIM", 1, guarded<ltrimFunction>, kPure},
    {"ORA_LTRIM", 2, guarded<ltrimFunction>, kPure},
    {"ORA_RTRIM", 1, guarded<rtrimFunction>, kPure},
    {"ORA_RTRIM", 2, guarded<rtrimFunction>, kPure},
    {"GREATEST", -1, guarded<greatestFunction>, kDates},
    {"LEAST", -1, guarded<leastFunction>, kDates},
};

// SQLite calls this when a function is replaced, removed or closed with its connection, and also
// when its registration fails. It drops one reference; the settings themselves go with the last.
void releaseSettings(void* settings) {
    delete static_cast<SharedNls*>(settings);
}

}  // namespace

}  // namespace oracle

using namespace oracle;

int registerOracleFunctions(sqlite3* db) {
    // Registering again on a connection keeps the session's settings: a host may have set them
    // before it hands its connection over. The entry expires with the connection's functions.
    static std::mutex lock;
    // The map holds weak references, so it never keeps settings alive. If a later connection gets
    // the address of a closed one, the old entry has expired and lock() returns null, which leads
    // to fresh settings.
    static std::map<sqlite3*, std::weak_ptr<Nls>> sessions;
    SharedNls settings;
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::weak_ptr<Nls>& known = sessions[db];
        settings = known.lock();
        if (!settings) {
            settings = std::make_shared<Nls>();
            known = settings;
        }
        // The sweep runs after the current entry is filled, and settings holds a strong reference,
        // so it removes other connections' leftovers but not this one.
        for (auto it = sessions.begin(); it != sessions.end();)
            it = it->second.expired() ? sessions.erase(it) : ++it;
    }
    // Replacing a function releases its old reference at once. The local settings pointer keeps
    // the object alive until the new functions hold theirs.
    for (const Definition& f : kFunctions) {
        // Each registration holds its own reference; the engine releases it with the function.
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.arguments, SQLITE_UTF8 | f.flags,
                                       new SharedNls(settings), f.body, nullptr, nullptr, releaseSettings);
        // Stops at the first failure; functions registered before it stay on the connection.
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

bool oracleFunctionsRegistered(sqlite3* db) {
    // One function stands for the whole set. SQLite stores function names in lower case, hence the
    // spelling in the query. A statement that cannot be prepared counts as not registered.
    const StmtPtr probe =
        prepareStatement(db, "SELECT 1 FROM pragma_function_list WHERE name = 'ora_concat'");
    return probe && sqlite3_step(probe.get()) == SQLITE_ROW;
}

void unregisterOracleFunctions(sqlite3* db) {
    // Removing an application function brings the engine's own function of that name back.
    for (const Definition& f : kFunctions)
        sqlite3_create_function_v2(db, f.name, f.arguments, SQLITE_UTF8 | f.flags, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

}  // namespace db::sqlite
