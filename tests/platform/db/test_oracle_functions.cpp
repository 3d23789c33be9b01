/*
 * Table-driven checks of the SQL functions that registerOracleFunctions adds to a SQLite
 * connection. A row pairs a SQL expression with its expected text or error fragment; the
 * parameterized tests open a new in-memory connection, run the expression through Connection::eval
 * and compare strings. Values and errors have separate row types and tests, and the suites below
 * feed rows into them. The last tests hold their connections by name, because they check state
 * that outlives one statement: session formats set through ORA_SET_NLS, repeated registration and
 * the clock.
 */
#include "platform/db/sqlite/OracleFunctions.h"

#include <QDate>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using db::sqlite::registerOracleFunctions;

// One in-memory connection with the Oracle functions registered.
class Connection {
public:
    // Uses EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor. A failure here is recorded and the test goes on.
    Connection() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_EQ(registerOracleFunctions(db_), SQLITE_OK);
    }
    // sqlite3_close refuses to close while a prepared statement is still open, so eval must
    // finalize what it prepares.
    ~Connection() { sqlite3_close(db_); }
    // Lends the handle for a second registration; the Connection still owns and closes it.
    sqlite3* handle() const { return db_; }
    // A copy would close the same handle twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The text of `SELECT expression` ("NULL" for NULL), or the engine's error after "ERROR: ".
    QString eval(const QString& expression) const {
        sqlite3_stmt* stmt = nullptr;
        // arg() does not rescan the inserted text, so percent signs in LIKE patterns pass through
        // unchanged.
        const QByteArray sql = QStringLiteral("SELECT %1").arg(expression).toUtf8();
        // Failing to compile, for example on an unknown function, gets its own prefix, so the
        // error tests cannot mistake it for an error raised by a function while running. SQLite
        // leaves stmt null here, so there is nothing to finalize.
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("PREPARE: ") + QString::fromUtf8(sqlite3_errmsg(db_));
        QString result;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The type is read before the text, since sqlite3_column_text may convert the value
            // and make a later type query unreliable.
            result = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                         ? QStringLiteral("NULL")
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        } else {
            result = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db_));
        }
        // Comes after the result is built: finalizing frees the column text, which fromUtf8 has
        // copied by then.
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

// The expected text is SQLite's own rendering of the result, so it also pins the storage class: a
// real shows as 3.0, an integer as 7.
struct Case {
    const char* expression;
    const char* expected;
};

// gtest finds this by argument-dependent lookup, so it stays in the namespace of Case. Failures
// then show the SQL instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.expression;
}

class OracleFunctionValues : public ::testing::TestWithParam<Case> {};

// A new connection per row keeps the default session formats in force, whatever other tests have
// set.
TEST_P(OracleFunctionValues, GiveOracleResults) {
    const Connection connection;
    EXPECT_EQ(connection.eval(QString::fromUtf8(GetParam().expression)),
              QString::fromUtf8(GetParam().expected));
}

// Dates written as text are read with the default session format DD/MM/YYYY.
#define DT(text) "TO_DATE('" text "', 'DD/MM/YYYY HH24:MI:SS')"
// Joins adjacent string literals, so the argument must be a literal or a macro yielding one. The
// full picture makes a leftover time of day visible in the result.
#define SHOW(date) "TO_CHAR(" date ", 'DD/MM/YYYY HH24:MI:SS')"

// Empty text counts as NULL, but zero does not. DECODE matches NULL with NULL, and its lower-case
// 'null' result stays distinct from the "NULL" that eval returns for SQL NULL. In LEAST the first
// argument sets the type: '0,5' is read with the decimal comma and returned as the number 0.5.
// ORA_CONCAT prints a TO_DATE result as a date rather than a day number, so dates must remain
// distinguishable from plain numbers.
INSTANTIATE_TEST_SUITE_P(
    NullHandling, OracleFunctionValues,
    ::testing::Values(
        Case{"NVL(NULL, 5)", "5"}, Case{"NVL('', 'x')", "x"}, Case{"NVL(3, 5)", "3"},
        Case{"NVL2(NULL, 'a', 'b')", "b"}, Case{"NVL2(0, 'a', 'b')", "a"},
        Case{"DECODE(1, 1, 'one', 2, 'two', 'other')", "one"}, Case{"DECODE(3, 1, 'one', 'other')", "other"},
        Case{"DECODE(3, 1, 'one')", "NULL"}, Case{"DECODE(NULL, 1, 'one', NULL, 'null', 'other')", "null"},
        Case{"DECODE(0.0, 0, 'zero', 'other')", "zero"}, Case{"DECODE('0', 0, 'zero', 'other')", "zero"},
        Case{"DECODE('A', 'a', 'lower', 'other')", "other"}, Case{"ORA_CONCAT('a', NULL, 'b')", "ab"},
        Case{"ORA_CONCAT(NULL, '')", "NULL"}, Case{"ORA_CONCAT('n', 10, '/', 1.5)", "n10/1,5"},
        Case{"ORA_CONCAT('d=', TO_DATE('05/03/2024'))", "d=05/03/2024"}, Case{"GREATEST(1, 3, 2)", "3"},
        Case{"LEAST(1, '0,5')", "0.5"}, Case{"GREATEST('a', 'b', 'B')", "b"},
        Case{"GREATEST(1, NULL)", "NULL"}));

// Rounding must follow the decimal digits, not the binary value: 2.675 is stored slightly below
// itself yet rounds to 2.68, and 0.29 * 100 falls just under 29 yet truncates to 29. Halves round
// away from zero. In pictures, G and D take the session's characters (" 1.234,50"), while a
// literal comma and point stay as written (" 1,234.50"). One leading place is kept for the sign,
// so '999' gives four characters, and a number that does not fit fills them with #. FM drops the
// padding.
INSTANTIATE_TEST_SUITE_P(
    Numbers, OracleFunctionValues,
    ::testing::Values(Case{"TRUNC(2.79)", "2.0"}, Case{"TRUNC(-2.79)", "-2.0"},
                      Case{"TRUNC(2.789, 2)", "2.78"}, Case{"TRUNC(1234, -2)", "1200"},
                      Case{"TRUNC(0.29 * 100)", "29.0"}, Case{"ORA_ROUND(2.5)", "3.0"},
                      Case{"ORA_ROUND(-2.5)", "-3.0"}, Case{"ORA_ROUND(2.675, 2)", "2.68"},
                      Case{"ORA_ROUND(1.005, 2)", "1.01"}, Case{"ORA_ROUND(1250, -2)", "1300"},
                      Case{"ORA_ROUND(7)", "7"}, Case{"TO_CHAR(1, '09')", " 01"},
                      Case{"TO_CHAR(-1, '09')", "-01"}, Case{"TO_CHAR(1234.5, '9G999D99')", " 1.234,50"},
                      Case{"TO_CHAR(1234.5, '9,999.99')", " 1,234.50"}, Case{"TO_CHAR(0.5, '9.99')", "  .50"},
                      Case{"TO_CHAR(0.5, '0.99')", " 0.50"}, Case{"TO_CHAR(0, '999')", "   0"},
                      Case{"TO_CHAR(-5, '999')", "  -5"}, Case{"TO_CHAR(12345, '999')", "####"},
                      Case{"TO_CHAR(2.675, '9.99')", " 2.68"}, Case{"TO_CHAR(1.5, 'FM999.99')", "1.5"},
                      Case{"TO_CHAR(7, 'FM00')", "07"}, Case{"TO_CHAR(1.5)", "1,5"},
                      Case{"TO_CHAR(0.5)", ",5"}, Case{"TO_CHAR(-0.25)", "-,25"}, Case{"TO_CHAR(100)", "100"},
                      Case{"TO_CHAR(0.1 + 0.2)", ",3"}, Case{"TO_CHAR(1e20)", "100000000000000000000"},
                      Case{"TO_CHAR('abc')", "abc"}, Case{"TO_NUMBER('1,5')", "1.5"},
                      Case{"TO_NUMBER('42')", "42"}, Case{"TO_NUMBER('1.234,56', '9G999D99')", "1234.56"}));

// A date is a day count in which 01/01/1900 is 2; the time is the fraction. Month names are padded
// to nine characters unless FM is given. Weeks start on Sunday, so Friday 15/03/2024 truncates to
// 10/03. Rounding to a month goes up from day 16. ADD_MONTHS maps a month's last day to the last
// day of the target month, so 28/02/2023 plus 1 gives 31/03. MONTHS_BETWEEN gives whole months
// between two month ends; otherwise leftover days count as 31sts: 1 + 14/31 = 1.4516.
INSTANTIATE_TEST_SUITE_P(
    Dates, OracleFunctionValues,
    ::testing::Values(Case{"TO_DATE('01/01/1900')", "2.0"},
                      Case{"TO_DATE('05/03/2024') - TO_DATE('01/03/2024')", "4.0"},
                      Case{"TO_CHAR(TO_DATE('5/3/2024'))", "05/03/2024"}, Case{"TO_DATE('')", "NULL"},
                      Case{SHOW(DT("05/03/2024 14:07:09")), "05/03/2024 14:07:09"},
                      Case{"TO_CHAR(" DT("05/03/2024 14:07:09") ", 'YYYY-MM-DD')", "2024-03-05"},
                      Case{"TO_CHAR(" DT("05/03/2024 14:07:09") ", 'DD/MM/YY HH:MI AM')",
                           "05/03/24 02:07 PM"},
                      Case{"TO_CHAR(" DT("05/03/2024") ", 'Mon MONTH')", "Mar MARCH    "},
                      Case{"TO_CHAR(" DT("05/03/2024") ", 'FMMonth DD, YYYY')", "March 5, 2024"},
                      Case{"TO_CHAR(" DT("05/03/2024") ", 'DY D DDD \"dia\"')", "TUE 3 065 dia"},
                      Case{"TO_CHAR(TO_DATE('2024-03-05', 'YYYY-MM-DD'))", "05/03/2024"},
                      Case{"TO_CHAR(TO_DATE('05-mar-2024', 'DD-MON-YYYY'))", "05/03/2024"},
                      Case{"TO_CHAR(TO_DATE(20240305, 'YYYYMMDD'))", "05/03/2024"},
                      Case{SHOW("TRUNC(" DT("15/03/2024 13:45:10") ")"), "15/03/2024 00:00:00"},
                      Case{SHOW("TRUNC(" DT("15/03/2024 13:45:10") ", 'MONTH')"), "01/03/2024 00:00:00"},
                      Case{SHOW("TRUNC(" DT("15/03/2024 13:45:10") ", 'YYYY')"), "01/01/2024 00:00:00"},
                      Case{SHOW("TRUNC(" DT("15/05/2024 13:45:10") ", 'Q')"), "01/04/2024 00:00:00"},
                      Case{SHOW("TRUNC(" DT("15/03/2024 13:45:10") ", 'HH24')"), "15/03/2024 13:00:00"},
                      Case{SHOW("TRUNC(" DT("15/03/2024 13:45:10") ", 'D')"), "10/03/2024 00:00:00"},
                      Case{SHOW("ORA_ROUND(" DT("15/03/2024 13:45:10") ", 'MM')"), "01/03/2024 00:00:00"},
                      Case{SHOW("ORA_ROUND(" DT("16/03/2024 00:00:00") ", 'MM')"), "01/04/2024 00:00:00"},
                      Case{SHOW("ADD_MONTHS('31/01/2024', 1)"), "29/02/2024 00:00:00"},
                      Case{SHOW("ADD_MONTHS('29/02/2024', 12)"), "28/02/2025 00:00:00"},
                      Case{SHOW("ADD_MONTHS('28/02/2023', 1)"), "31/03/2023 00:00:00"},
                      Case{SHOW("ADD_MONTHS('15/01/2024 10:30:00', -1)"), "15/12/2023 10:30:00"},
                      Case{SHOW("LAST_DAY('10/02/2023 08:00:00')"), "28/02/2023 08:00:00"},
                      Case{"MONTHS_BETWEEN('31/03/2024', '29/02/2024')", "1.0"},
                      Case{"ORA_ROUND(MONTHS_BETWEEN('15/03/2024', '01/02/2024'), 4)", "1.4516"}));

// Positions and lengths count characters, not UTF-8 bytes, so 'ação' has length 4. ORA_LIKE takes
// the pattern first and must retry after a percent sign: 'a%b_' fits 'abcbd' only if % takes "bc"
// instead of stopping at the first b. In ORA_INSTR, OR occurs at 2, 5 and 14; the second match
// from position 3 is 14, while -3 starts at position 13 and searches backwards, giving 5 and then
// 2. ORA_SUBSTR treats start 0 as 1 and returns NULL for an empty result.
INSTANTIATE_TEST_SUITE_P(
    Text, OracleFunctionValues,
    ::testing::Values(
        Case{"ORA_UPPER('ação')", "AÇÃO"}, Case{"ORA_LOWER('ÉGUA')", "égua"}, Case{"ORA_UPPER('')", "NULL"},
        Case{"ORA_UPPER(1.5)", "1,5"}, Case{"ORA_LIKE('a%', 'abc')", "1"}, Case{"ORA_LIKE('a%', 'ABC')", "0"},
        Case{"ORA_LIKE('a_ão', 'ação')", "1"}, Case{"ORA_LIKE('%ÇÃ%', 'AÇÃO')", "1"},
        Case{"ORA_LIKE('a%b_', 'abcbd')", "1"}, Case{"ORA_LIKE('%bd', 'abcbc')", "0"},
        Case{"ORA_LIKE('10!%', '10%', '!')", "1"}, Case{"ORA_LIKE('10!%', '100', '!')", "0"},
        Case{"ORA_LIKE('a', NULL)", "NULL"}, Case{"ORA_LIKE('1%', 12)", "1"},
        Case{"ORA_SUBSTR('abcdef', 2, 3)", "bcd"}, Case{"ORA_SUBSTR('abcdef', 0, 2)", "ab"},
        Case{"ORA_SUBSTR('abcdef', -2)", "ef"}, Case{"ORA_SUBSTR('abcdef', -10)", "NULL"},
        Case{"ORA_SUBSTR('abc', 5)", "NULL"}, Case{"ORA_SUBSTR('abc', 2, 0)", "NULL"},
        Case{"ORA_SUBSTR('ação', 2, 2)", "çã"}, Case{"ORA_SUBSTR('abc', 1.9, 1)", "a"},
        Case{"ORA_INSTR('CORPORATE FLOOR', 'OR')", "2"},
        Case{"ORA_INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
        Case{"ORA_INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"}, Case{"ORA_INSTR('abc', 'z')", "0"},
        Case{"ORA_INSTR('ação', 'ã')", "3"}, Case{"ORA_LENGTH('ação')", "4"}, Case{"ORA_LENGTH('')", "NULL"},
        Case{"ORA_LENGTH(12.5)", "4"}, Case{"LPAD('7', 3, '0')", "007"}, Case{"LPAD('abc', 2)", "ab"},
        Case{"LPAD('ab', 4)", "  ab"}, Case{"LPAD('a', 0)", "NULL"}, Case{"RPAD('ab', 5, 'xy')", "abxyx"},
        Case{"ORA_TRIM('  a b  ')", "a b"}, Case{"ORA_TRIM('   ')", "NULL"},
        Case{"ORA_LTRIM('xxab', 'x')", "ab"}, Case{"ORA_RTRIM('ab  ')", "ab"}));

// Arguments at the ends of their ranges: results as the host database gives them, text at most
// 4000 characters long.
INSTANTIATE_TEST_SUITE_P(
    Extremes, OracleFunctionValues,
    ::testing::Values(
        Case{"LPAD('a', 5, zeroblob(0))", "NULL"}, Case{"RPAD('a', 5, zeroblob(0))", "NULL"},
        Case{"ORA_LENGTH(RPAD('a', 50000000))", "4000"},
        Case{"ORA_LENGTH(LPAD('a', 2147483648, 'xy'))", "4000"},
        Case{"ORA_SUBSTR(LPAD('a', 1e300, 'xy'), 3998)", "yxa"},
        Case{"ORA_INSTR('a', RPAD('b', 200, 'b'), 9223372036854775807)", "0"},
        Case{"ORA_INSTR('ab', 'b', -9223372036854775807)", "0"}, Case{"ORA_INSTR('aba', 'a', 1e300)", "0"},
        Case{"ORA_INSTR('aba', 'a', -1e300)", "0"}, Case{"ORA_SUBSTR('abc', 1e300)", "NULL"},
        Case{"ORA_SUBSTR('abc', -1e300)", "NULL"}, Case{"ORA_SUBSTR('abc', 2, 1e300)", "bc"},
        Case{"ORA_ROUND(9223372036854775807, -1)", "9.22337203685478e+18"},
        Case{"ORA_ROUND(-9223372036854775807, -1)", "-9.22337203685478e+18"},
        Case{"TRUNC(9223372036854775807, -1)", "9223372036854775800"}, Case{"ORA_ROUND(2.5, 1e300)", "2.5"},
        Case{SHOW("ADD_MONTHS('31/12/9999', -119987)"), "31/01/0001 00:00:00"},
        Case{"TO_CHAR(TO_DATE('31/12/9999 23:59:59'), 'FMDAY MONTH YYYY')", "FRIDAY DECEMBER 9999"},
        Case{"TO_CHAR(TO_DATE(-2414615), 'FMDAY MON YYYY')", "SATURDAY JAN -4712"},
        Case{"ORA_ROUND(MONTHS_BETWEEN(TO_DATE(2958465), TO_DATE(-2414615)))", "176544.0"}));

// The message is a fragment that must occur in the error, not the whole text.
struct ErrorCase {
    const char* expression;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.expression;
}

class OracleFunctionErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(OracleFunctionErrors, ReportTheEngineError) {
    const Connection connection;
    const QString result = connection.eval(QString::fromUtf8(GetParam().expression));
    // The prefix proves the failure came from running the statement; the fragment alone could also
    // match a returned value.
    EXPECT_TRUE(result.startsWith(QStringLiteral("ERROR: "))) << result.toStdString();
    EXPECT_TRUE(result.contains(QString::fromUtf8(GetParam().message))) << result.toStdString();
}

// TO_NUMBER('1.5') fails because the default decimal character is a comma. The hour of 25 is
// rejected although the default format names no time: a trailing time is accepted there and then
// checked. With an explicit format, leftover text such as the final x is an error.
INSTANTIATE_TEST_SUITE_P(
    Invalid, OracleFunctionErrors,
    ::testing::Values(ErrorCase{"DECODE(1, 2)", "DECODE needs at least three arguments"},
                      ErrorCase{"TO_DATE('31/02/2024')", "day of month"},
                      ErrorCase{"TO_DATE('05/03/2024 25:00:00')", "hour must be between 0 and 23"},
                      ErrorCase{"TO_DATE('abc')", "non-numeric character"},
                      ErrorCase{"TO_DATE('05/03/2024x', 'DD/MM/YYYY')", "date format picture ends"},
                      ErrorCase{"TRUNC(2.5, 'XX')", "date format not recognized"},
                      ErrorCase{"TO_CHAR(1, '9X9')", "invalid number format model"},
                      ErrorCase{"TO_NUMBER('1.5')", "invalid number"},
                      ErrorCase{"TO_NUMBER('abc')", "invalid number"},
                      ErrorCase{"ORA_LIKE('x', 'x', 'ab')", "escape character must be a single character"},
                      ErrorCase{"ORA_LIKE('x!', 'x', '!')", "following the escape character"},
                      ErrorCase{"ORA_INSTR('abc', 'b', 1, 0)", "occurrence"},
                      ErrorCase{"ORA_SET_NLS('DD/XX', NULL)", "date format not recognized"},
                      ErrorCase{"ORA_SET_NLS(NULL, ',,')", "numeric characters"}));

// Day counts beyond the calendar of dates (years -4712 to 9999) are no dates.
#define YEAR_RANGE "year must be between -4713 and +9999"
// The accepted day counts run from -2414615 to 2958465, and the rows step one past both ends. Huge
// and infinite values must be rejected before narrowing to an integer. 4294967297 months is 2^32 +
// 1, which would wrap to 1 in 32 bits and yield a plausible date. Results are checked as well as
// inputs: 05/03/9999 plus 10 months lands in year 10000, as does rounding 05/09/9999 to the year.
INSTANTIATE_TEST_SUITE_P(
    DatesOutOfRange, OracleFunctionErrors,
    ::testing::Values(ErrorCase{"TO_CHAR(TO_DATE(1e12), 'MONTH')", YEAR_RANGE},
                      ErrorCase{"TO_CHAR(TO_DATE(1e12), 'MON')", YEAR_RANGE},
                      ErrorCase{"TO_CHAR(TO_DATE(-1e12), 'DAY')", YEAR_RANGE},
                      ErrorCase{"TO_CHAR(-1e999, 'Month')", YEAR_RANGE},
                      ErrorCase{"TO_CHAR(1e300, 'DD')", YEAR_RANGE},
                      ErrorCase{"TO_DATE(2958466)", YEAR_RANGE}, ErrorCase{"TO_DATE(-2414616)", YEAR_RANGE},
                      ErrorCase{"TO_DATE('9999999', 'J')", YEAR_RANGE},
                      ErrorCase{"MONTHS_BETWEEN(TO_DATE(7e11), TO_DATE(0))", YEAR_RANGE},
                      ErrorCase{"ADD_MONTHS(TO_DATE(1e12), 1)", YEAR_RANGE},
                      ErrorCase{"ADD_MONTHS(TO_DATE('05/03/2024'), 4294967297)", YEAR_RANGE},
                      ErrorCase{"ADD_MONTHS(TO_DATE('05/03/2024'), -4294967297)", YEAR_RANGE},
                      ErrorCase{"ADD_MONTHS(TO_DATE('05/03/9999'), 10)", YEAR_RANGE},
                      ErrorCase{"ORA_ROUND(TO_DATE('05/09/9999'), 'YYYY')", YEAR_RANGE},
                      ErrorCase{"LAST_DAY(1e300)", YEAR_RANGE}, ErrorCase{"TRUNC(-1e300, 'MM')", YEAR_RANGE},
                      ErrorCase{"GREATEST(TO_DATE(0), 1e300)", YEAR_RANGE}));

// Both connections are open before the change, so settings shared between them would show up in
// the checks on the second one.
TEST(OracleSessionSettings, ChangeConversionsOfTheirConnectionOnly) {
    const Connection changed;
    const Connection other;
    // The numeric characters are the decimal first, then the group separator. The call is made for
    // its effect and returns NULL.
    EXPECT_EQ(changed.eval(QStringLiteral("ORA_SET_NLS('YYYY-MM-DD', '.,', 'BRAZILIAN PORTUGUESE')")),
              QStringLiteral("NULL"));
    // The explicit format lets both connections read this text, whatever their session format.
    const QString date = QStringLiteral("TO_DATE('05/02/2024', 'DD/MM/YYYY')");
    EXPECT_EQ(changed.eval(QStringLiteral("TO_CHAR(%1)").arg(date)), QStringLiteral("2024-02-05"));
    // FM applies from where it stands, so the month name loses its padding.
    EXPECT_EQ(changed.eval(QStringLiteral("TO_CHAR(%1, 'DY FMMONTH')").arg(date)),
              QStringLiteral("SEG FEVEREIRO"));
    EXPECT_EQ(changed.eval(QStringLiteral("TO_CHAR(TO_DATE('2024-02-05'))")), QStringLiteral("2024-02-05"));
    EXPECT_EQ(changed.eval(QStringLiteral("TO_CHAR(1234.5, '9G999D9')")), QStringLiteral(" 1,234.5"));
    // Implicit number-to-text conversion follows the session too, not just TO_CHAR.
    EXPECT_EQ(changed.eval(QStringLiteral("ORA_CONCAT(1.5, 'x')")), QStringLiteral("1.5x"));
    EXPECT_EQ(changed.eval(QStringLiteral("TO_NUMBER('1.5')")), QStringLiteral("1.5"));

    EXPECT_EQ(other.eval(QStringLiteral("TO_CHAR(%1)").arg(date)), QStringLiteral("05/02/2024"));
    EXPECT_EQ(other.eval(QStringLiteral("TO_CHAR(%1, 'DY')").arg(date)), QStringLiteral("MON"));
    EXPECT_EQ(other.eval(QStringLiteral("ORA_CONCAT(1.5, 'x')")), QStringLiteral("1,5x"));
}

// The date is taken before and after the query, so a run that crosses midnight still passes.
TEST(OracleSysdate, IsTheLocalDateTimeInWholeSeconds) {
    const Connection connection;
    const QDate before = QDate::currentDate();
    const QString text = connection.eval(QStringLiteral("TO_CHAR(ORA_SYSDATE(), 'DD/MM/YYYY')"));
    const QDate after = QDate::currentDate();
    const QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(day == before || day == after) << text.toStdString();
    // MATERIALIZED makes both uses of d share one clock reading. Multiplying by 86400 turns days
    // into seconds, and the tolerance absorbs floating-point error in the day fraction.
    EXPECT_EQ(connection.eval(QStringLiteral("(WITH now(d) AS MATERIALIZED (SELECT ORA_SYSDATE()) "
                                             "SELECT ABS(d * 86400 - ROUND(d * 86400)) < 0.001 FROM now)")),
              QStringLiteral("1"));
}

// Registration must not reset settings already held for the handle.
TEST(OracleFunctionsSession, RegisteringAgainKeepsTheSessionsFormats) {
    Connection c;
    EXPECT_EQ(c.eval("ORA_SET_NLS('YYYY-MM-DD', '.,')"), "NULL");
    EXPECT_EQ(registerOracleFunctions(c.handle()), SQLITE_OK);  // a second attach of the same handle
    EXPECT_EQ(c.eval("TO_CHAR(TO_DATE('2024-03-05'))"), "2024-03-05");
    // A new connection still starts with the defaults, so the kept settings belong to the first
    // handle and not to the process.
    Connection fresh;
    EXPECT_EQ(fresh.eval("TO_CHAR(TO_DATE('05/03/2024'))"), "05/03/2024");
}

}  // namespace
