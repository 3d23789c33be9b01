#pragma once

// What the Oracle built-ins on SQLite (OracleFunctions*.cpp) share: the session's settings, value
// helpers, the decimal digits of numbers, the text of dates and numbers, and the function bodies the
// registration table in OracleFunctions.cpp lists. Internal to those files.

#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace db::sqlite::oracle {

// ---------------------------------------------------------------------------------------------
// Session settings and values (OracleFunctions.cpp)
// ---------------------------------------------------------------------------------------------

// The session's NLS settings of one connection; every function of the connection shares them.
struct Nls {
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QChar decimal = QLatin1Char(',');
    QChar group = QLatin1Char('.');
    bool portuguese = false;  // date language: month and day names
};
using SharedNls = std::shared_ptr<Nls>;

// Marks a REAL produced by a date function, so that a conversion to text reads it as a date.
inline constexpr unsigned int kDateSubtype = 'D';

// Raised inside a function body and reported to the engine as the function's error.
class FunctionError : public std::runtime_error {
public:
    explicit FunctionError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

inline Nls& nlsOf(sqlite3_context* ctx) {
    return **static_cast<SharedNls*>(sqlite3_user_data(ctx));
}

inline int typeOf(sqlite3_value* v) {
    return sqlite3_value_type(v);
}
inline bool isNumeric(sqlite3_value* v) {
    return typeOf(v) == SQLITE_INTEGER || typeOf(v) == SQLITE_FLOAT;
}
// Oracle knows no empty text: '' is NULL.
inline bool isNullish(sqlite3_value* v) {
    return typeOf(v) == SQLITE_NULL || (typeOf(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}
inline bool isDateValue(sqlite3_value* v) {
    return isNumeric(v) && sqlite3_value_subtype(v) == kDateSubtype;
}

QString rawText(sqlite3_value* v);
void resultText(sqlite3_context* ctx, const QString& text);
bool anyNullish(int argc, sqlite3_value** argv);

// ---------------------------------------------------------------------------------------------
// Numbers (OracleFunctionsNumbers.cpp)
// ---------------------------------------------------------------------------------------------

// A number as decimal digits: value = 0.d1d2d3... with `point` digits before the decimal point.
struct Decimal {
    bool negative = false;
    QString digits;  // no leading zeros, except for zero itself ("0")
    int point = 1;
};

Decimal decimalOf(double value);
Decimal decimalOf(qint64 value);
Decimal decimalOfValue(sqlite3_value* v);
QString numberText(const Decimal& d, const Nls& nls);
std::optional<double> parseNumber(QString text, const Nls& nls);
double numberOf(sqlite3_value* v, const Nls& nls);
qint64 integerArgument(sqlite3_value* v, const Nls& nls);
QString formatNumber(const Decimal& value, const QString& model, const Nls& nls);

// ---------------------------------------------------------------------------------------------
// Dates (OracleFunctionsDates.cpp): REAL days since 1899-12-30
// ---------------------------------------------------------------------------------------------

void resultDate(sqlite3_context* ctx, double days);

// Elements of a date format model.
enum class DateElement {
    Literal,
    FillMode,
    Exact,
    Year4,
    Year3,
    Year2,
    Year1,
    RoundYear4,
    RoundYear2,
    Month,
    MonthName,
    MonthShort,
    DayOfYear,
    Day,
    DayName,
    DayShort,
    DayOfWeek,
    Hour24,
    Hour12,
    Minute,
    Second,
    SecondsOfDay,
    Meridian,
    MeridianDots,
    Quarter,
    Julian
};

struct DateItem {
    DateElement element;
    QString text;  // the element as written (its letters set the case of names), or the literal text
};

std::vector<DateItem> parseDateFormat(const QString& format);
QString formatDate(double days, const QString& format, const Nls& nls);
double parseDate(const QString& text, const QString& format, const Nls& nls);
double dateOf(sqlite3_value* v, const Nls& nls);
double dateToUnit(double days, const QString& format, bool round);

// ---------------------------------------------------------------------------------------------
// Conversions (OracleFunctionsConversions.cpp)
// ---------------------------------------------------------------------------------------------

QString textOf(sqlite3_value* v, const Nls& nls);

// ---------------------------------------------------------------------------------------------
// Function bodies of the registration table
// ---------------------------------------------------------------------------------------------

// Text: OracleFunctionsText.cpp
void concatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void upperFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void lowerFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void substrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void instrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void lengthFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void lpadFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void rpadFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void trimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void ltrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void rtrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// Numbers (and dates): OracleFunctionsNumbers.cpp
void truncFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// Dates: OracleFunctionsDates.cpp
void addMonthsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void lastDayFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void monthsBetweenFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sysdateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// Conversions: OracleFunctionsConversions.cpp
void toCharFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void toDateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void toNumberFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace db::sqlite::oracle
