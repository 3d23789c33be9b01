#include "platform/db/sqlite/OracleFunctions.h"

#include "platform/db/sqlite/PreparedStatement.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <map>
#include <mutex>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace db::sqlite {

namespace {

// ---------------------------------------------------------------------------------------------
// Session settings and values
// ---------------------------------------------------------------------------------------------

// The session's NLS settings of one connection; every function of the connection shares them.
struct Nls {
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QChar decimal = QLatin1Char(',');
    QChar group = QLatin1Char('.');
    bool portuguese = false;  // date language: month and day names
};
using SharedNls = std::shared_ptr<Nls>;

// The longest text of SQL (VARCHAR2), in characters.
constexpr qint64 kMaxTextLength = 4000;

// Marks a REAL produced by a date function, so that a conversion to text reads it as a date.
constexpr unsigned int kDateSubtype = 'D';

// Raised inside a function body and reported to the engine as the function's error.
class FunctionError : public std::runtime_error {
public:
    explicit FunctionError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

Nls& nlsOf(sqlite3_context* ctx) {
    return **static_cast<SharedNls*>(sqlite3_user_data(ctx));
}

int typeOf(sqlite3_value* v) {
    return sqlite3_value_type(v);
}
bool isNumeric(sqlite3_value* v) {
    return typeOf(v) == SQLITE_INTEGER || typeOf(v) == SQLITE_FLOAT;
}
// Oracle knows no empty text: '' is NULL.
bool isNullish(sqlite3_value* v) {
    return typeOf(v) == SQLITE_NULL || (typeOf(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}
bool isDateValue(sqlite3_value* v) {
    return isNumeric(v) && sqlite3_value_subtype(v) == kDateSubtype;
}

QString rawText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text) {
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Dates: REAL days since 1899-12-30, the time of day as the fraction. Oracle's dates run from
// 1 January 4712 BC to 31 December 9999; a day count outside is no date.
const QDate kEpoch(1899, 12, 30);
const double kFirstDay = double(kEpoch.daysTo(QDate(-4712, 1, 1)));
const double kDayAfterLast = double(kEpoch.daysTo(QDate(9999, 12, 31))) + 1.0;

[[noreturn]] void dateOutOfRange() {
    throw FunctionError(QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
}

double checkedDays(double days) {
    if (!(days >= kFirstDay && days < kDayAfterLast)) dateOutOfRange();
    return days;
}

void resultDate(sqlite3_context* ctx, double days) {
    sqlite3_result_double(ctx, checkedDays(days));
    sqlite3_result_subtype(ctx, kDateSubtype);
}

// ---------------------------------------------------------------------------------------------
// Decimal text of numbers
// ---------------------------------------------------------------------------------------------

// A number as decimal digits: value = 0.d1d2d3... with `point` digits before the decimal point.
struct Decimal {
    bool negative = false;
    QString digits;  // no leading zeros, except for zero itself ("0")
    int point = 1;
};

Decimal decimalOf(double value) {
    Decimal d;
    if (value == 0.0 || !std::isfinite(value)) {
        d.digits = QStringLiteral("0");
        return d;
    }
    d.negative = value < 0;
    // Fifteen significant digits: what a decimal NUMBER held before it became a double.
    const QString text = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    mantissa.remove(QLatin1Char('.'));
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
    d.digits = mantissa;
    d.point = text.mid(e + 1).toInt() + 1;
    return d;
}

Decimal decimalOf(qint64 value) {
    Decimal d;
    d.negative = value < 0;
    QString text = QString::number(value);
    if (d.negative) text.remove(0, 1);
    d.point = int(text.size());
    while (text.size() > 1 && text.endsWith(QLatin1Char('0'))) text.chop(1);
    d.digits = text;
    return d;
}

// Integer and fraction digits of |d| rounded (half away from zero) or truncated to `scale` fraction
// digits; a negative scale rounds to tens, hundreds...
struct Fixed {
    QString integer;   // at least "0"
    QString fraction;  // exactly max(scale, 0) digits
    bool isZero() const {
        return std::all_of(integer.begin(), integer.end(), [](QChar c) { return c == QLatin1Char('0'); }) &&
               std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == QLatin1Char('0'); });
    }
};

Fixed fixedOf(const Decimal& d, int scale, bool truncate) {
    // All digits from the units position of 10^max(point,1) down, with one guard zero in front.
    QString all = d.digits;
    int point = d.point;
    if (point <= 0) {
        all = QString(-point + 1, QLatin1Char('0')) + all;
        point = 1;
    }
    all.prepend(QLatin1Char('0'));
    ++point;
    const int keep = point + scale;
    if (keep <= 0) {
        all = QStringLiteral("0");
    } else if (keep >= all.size()) {
        all = all.leftJustified(keep, QLatin1Char('0'));
    } else {
        const bool up = !truncate && all.at(keep) >= QLatin1Char('5');
        all.truncate(keep);
        for (int i = keep - 1; up && i >= 0; --i) {
            if (all.at(i) == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all.at(i).unicode() + 1);
                break;
            }
        }
    }
    if (all.size() < point) all += QString(point - all.size(), QLatin1Char('0'));
    Fixed f;
    f.integer = all.left(point);
    while (f.integer.size() > 1 && f.integer.startsWith(QLatin1Char('0'))) f.integer.remove(0, 1);
    f.fraction = all.mid(point).leftJustified(std::max(scale, 0), QLatin1Char('0'));
    return f;
}

// Oracle's text of a number without a format: shortest digits, no leading zero (".5"), the
// session's decimal character.
QString numberText(const Decimal& d, const Nls& nls) {
    if (d.digits == QLatin1String("0")) return QStringLiteral("0");
    QString text;
    if (d.point > 40 || d.point < -38) {
        // Scientific notation, as Oracle switches to it for very large or small numbers.
        text = d.digits.left(1);
        if (d.digits.size() > 1) text += nls.decimal + d.digits.mid(1);
        text += QStringLiteral("E%1%2")
                    .arg(d.point > 0 ? QStringLiteral("+") : QStringLiteral("-"))
                    .arg(std::abs(d.point - 1), 2, 10, QLatin1Char('0'));
    } else if (d.point <= 0) {
        text = nls.decimal + QString(-d.point, QLatin1Char('0')) + d.digits;
    } else if (d.point >= d.digits.size()) {
        text = d.digits + QString(d.point - d.digits.size(), QLatin1Char('0'));
    } else {
        text = d.digits.left(d.point) + nls.decimal + d.digits.mid(d.point);
    }
    return d.negative ? QLatin1Char('-') + text : text;
}

Decimal decimalOfValue(sqlite3_value* v) {
    return typeOf(v) == SQLITE_INTEGER ? decimalOf(qint64(sqlite3_value_int64(v)))
                                       : decimalOf(sqlite3_value_double(v));
}

// Text read as a number the way the session reads it: its decimal character, and '.' when that is
// not the group character.
std::optional<double> parseNumber(QString text, const Nls& nls) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (nls.decimal != QLatin1Char('.')) {
        if (text.contains(nls.decimal)) {
            if (text.contains(QLatin1Char('.'))) return std::nullopt;
            text.replace(nls.decimal, QLatin1Char('.'));
        } else if (text.contains(QLatin1Char('.')) && nls.group == QLatin1Char('.')) {
            return std::nullopt;
        }
    }
    for (QChar c : text) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

double numberOf(sqlite3_value* v, const Nls& nls) {
    if (isNumeric(v)) return sqlite3_value_double(v);
    const auto number = parseNumber(rawText(v), nls);
    if (!number) throw FunctionError(QStringLiteral("invalid number"));
    return *number;
}

// A number as a whole count; beyond the 64-bit range it stays at the range's end.
qint64 integerArgument(sqlite3_value* v, const Nls& nls) {
    if (typeOf(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
    const double number = std::trunc(numberOf(v, nls));
    if (std::isnan(number)) throw FunctionError(QStringLiteral("invalid number"));
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (number >= kLimit) return std::numeric_limits<qint64>::max();
    if (number < -kLimit) return std::numeric_limits<qint64>::min();
    return qint64(number);
}

// ---------------------------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------------------------

struct DateTime {
    QDate date;
    int seconds = 0;  // since midnight
};

DateTime splitDays(double days) {
    const double total = std::round(checkedDays(days) * 86400.0);
    qint64 whole = qint64(std::floor(total / 86400.0));
    qint64 seconds = qint64(total - double(whole) * 86400.0);
    if (seconds >= 86400) {
        ++whole;
        seconds -= 86400;
    }
    return DateTime{kEpoch.addDays(whole), int(seconds)};
}

double joinDays(const QDate& date, int seconds) {
    return double(kEpoch.daysTo(date)) + double(seconds) / 86400.0;
}

struct Names {
    std::array<const char16_t*, 12> months;
    std::array<const char16_t*, 12> monthsShort;
    std::array<const char16_t*, 7> days;  // Sunday first
    std::array<const char16_t*, 7> daysShort;
};

const Names kEnglish{
    {u"JANUARY", u"FEBRUARY", u"MARCH", u"APRIL", u"MAY", u"JUNE", u"JULY", u"AUGUST", u"SEPTEMBER",
     u"OCTOBER", u"NOVEMBER", u"DECEMBER"},
    {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN", u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"},
    {u"SUNDAY", u"MONDAY", u"TUESDAY", u"WEDNESDAY", u"THURSDAY", u"FRIDAY", u"SATURDAY"},
    {u"SUN", u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT"}};

const Names kPortuguese{
    {u"JANEIRO", u"FEVEREIRO", u"MARÇO", u"ABRIL", u"MAIO", u"JUNHO", u"JULHO", u"AGOSTO", u"SETEMBRO",
     u"OUTUBRO", u"NOVEMBRO", u"DEZEMBRO"},
    {u"JAN", u"FEV", u"MAR", u"ABR", u"MAI", u"JUN", u"JUL", u"AGO", u"SET", u"OUT", u"NOV", u"DEZ"},
    {u"DOMINGO", u"SEGUNDA-FEIRA", u"TERÇA-FEIRA", u"QUARTA-FEIRA", u"QUINTA-FEIRA", u"SEXTA-FEIRA",
     u"SÁBADO"},
    {u"DOM", u"SEG", u"TER", u"QUA", u"QUI", u"SEX", u"SÁB"}};

const Names& namesOf(const Nls& nls) {
    return nls.portuguese ? kPortuguese : kEnglish;
}

template <size_t N>
int longest(const std::array<const char16_t*, N>& names) {
    qsizetype width = 0;
    for (const char16_t* name : names) width = std::max(width, QStringView(name).size());
    return int(width);
}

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

struct DateKeyword {
    const char* word;
    DateElement element;
};

// Longest first, so that "MONTH" wins over "MON" and "MM".
const DateKeyword kDateKeywords[] = {
    {"HH24", DateElement::Hour24},
    {"HH12", DateElement::Hour12},
    {"SSSSS", DateElement::SecondsOfDay},
    {"MONTH", DateElement::MonthName},
    {"YYYY", DateElement::Year4},
    {"RRRR", DateElement::RoundYear4},
    {"A.M.", DateElement::MeridianDots},
    {"P.M.", DateElement::MeridianDots},
    {"YYY", DateElement::Year3},
    {"DDD", DateElement::DayOfYear},
    {"DAY", DateElement::DayName},
    {"MON", DateElement::MonthShort},
    {"YY", DateElement::Year2},
    {"RR", DateElement::RoundYear2},
    {"MM", DateElement::Month},
    {"DD", DateElement::Day},
    {"DY", DateElement::DayShort},
    {"HH", DateElement::Hour12},
    {"MI", DateElement::Minute},
    {"SS", DateElement::Second},
    {"AM", DateElement::Meridian},
    {"PM", DateElement::Meridian},
    {"FM", DateElement::FillMode},
    {"FX", DateElement::Exact},
    {"Q", DateElement::Quarter},
    {"J", DateElement::Julian},
    {"Y", DateElement::Year1},
    {"D", DateElement::DayOfWeek},
};

std::vector<DateItem> parseDateFormat(const QString& format) {
    std::vector<DateItem> items;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) throw FunctionError(QStringLiteral("date format not recognized"));
            items.push_back({DateElement::Literal, format.mid(i + 1, close - i - 1)});
            i = int(close) + 1;
            continue;
        }
        bool matched = false;
        for (const DateKeyword& keyword : kDateKeywords) {
            const QLatin1String word(keyword.word);
            if (format.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
                items.push_back({keyword.element, format.mid(i, word.size())});
                i += int(word.size());
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (c.isSpace() || QStringView(u"/-,.;:").contains(c)) {
            items.push_back({DateElement::Literal, QString(c)});
            ++i;
            continue;
        }
        throw FunctionError(QStringLiteral("date format not recognized"));
    }
    return items;
}

bool isNumberFormat(const QString& format) {
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && (c == QLatin1Char('9') || c == QLatin1Char('0'))) return true;
    }
    return false;
}

// Upper, lower or capitalised like the letters of the format element.
QString caseLike(const QString& name, const QString& element) {
    if (element.at(0).isLower()) return name.toLower();
    if (element.size() > 1 && element.at(1).isUpper()) return name;
    return name.left(1) + name.mid(1).toLower();
}

QString formatDate(double days, const QString& format, const Nls& nls) {
    const DateTime dt = splitDays(days);
    const QDate& date = dt.date;
    const int hour = dt.seconds / 3600;
    const int minute = dt.seconds / 60 % 60;
    const int second = dt.seconds % 60;
    const Names& names = namesOf(nls);
    bool fill = false;
    QString out;
    auto number = [&](qint64 value, int width) {
        out += fill ? QString::number(value) : QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    auto name = [&](const char16_t* text, const QString& element, int width) {
        QString value = caseLike(QString::fromUtf16(text), element);
        out += fill ? value : value.leftJustified(width, QLatin1Char(' '));
    };
    const int dayOfWeek = date.dayOfWeek() % 7;  // Sunday = 0
    for (const DateItem& item : parseDateFormat(format)) {
        switch (item.element) {
            case DateElement::Literal:
                out += item.text;
                break;
            case DateElement::FillMode:
                fill = !fill;
                break;
            case DateElement::Exact:
                break;
            case DateElement::Year4:
            case DateElement::RoundYear4:
                number(date.year(), 4);
                break;
            case DateElement::Year3:
                number(date.year() % 1000, 3);
                break;
            case DateElement::Year2:
            case DateElement::RoundYear2:
                number(date.year() % 100, 2);
                break;
            case DateElement::Year1:
                number(date.year() % 10, 1);
                break;
            case DateElement::Month:
                number(date.month(), 2);
                break;
            case DateElement::MonthName:
                name(names.months[date.month() - 1], item.text, longest(names.months));
                break;
            case DateElement::MonthShort:
                name(names.monthsShort[date.month() - 1], item.text, 0);
                break;
            case DateElement::DayOfYear:
                number(date.dayOfYear(), 3);
                break;
            case DateElement::Day:
                number(date.day(), 2);
                break;
            case DateElement::DayName:
                name(names.days[dayOfWeek], item.text, longest(names.days));
                break;
            case DateElement::DayShort:
                name(names.daysShort[dayOfWeek], item.text, 0);
                break;
            case DateElement::DayOfWeek:
                out += QString::number(dayOfWeek + 1);
                break;
            case DateElement::Hour24:
                number(hour, 2);
                break;
            case DateElement::Hour12:
                number(hour % 12 == 0 ? 12 : hour % 12, 2);
                break;
            case DateElement::Minute:
                number(minute, 2);
                break;
            case DateElement::Second:
                number(second, 2);
                break;
            case DateElement::SecondsOfDay:
                number(dt.seconds, 5);
                break;
            case DateElement::Meridian:
                out += caseLike(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), item.text);
                break;
            case DateElement::MeridianDots:
                out += caseLike(hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), item.text);
                break;
            case DateElement::Quarter:
                out += QString::number((date.month() - 1) / 3 + 1);
                break;
            case DateElement::Julian:
                number(date.toJulianDay(), 7);
                break;
        }
    }
    return out;
}

// Reads a month or day name (full or short, in the session's language or in English) at `pos`.
template <size_t N>
int matchName(const QString& text, int& pos, const std::array<const char16_t*, N>& full,
              const std::array<const char16_t*, N>& shortNames) {
    for (const auto* list : {&full, &shortNames}) {
        for (size_t i = 0; i < N; ++i) {
            const QString name = QString::fromUtf16((*list)[i]);
            if (text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                pos += int(name.size());
                return int(i);
            }
        }
    }
    return -1;
}

[[noreturn]] void fail(const char* message) {
    throw FunctionError(QString::fromLatin1(message));
}

double parseDate(const QString& text, const QString& format, const Nls& nls) {
    const QDate today = QDate::currentDate();
    int year = today.year(), month = today.month(), day = 1, dayOfYear = 0;
    int hour = 0, minute = 0, second = 0, secondsOfDay = -1;
    qint64 julian = 0;
    bool hour12 = false, pm = false, meridian = false;
    int pos = 0;
    const int length = int(text.size());
    auto skipBlanks = [&] {
        while (pos < length && text.at(pos).isSpace()) ++pos;
    };
    auto readNumber = [&](int maxDigits) {
        skipBlanks();
        int start = pos;
        while (pos < length && pos - start < maxDigits && text.at(pos).isDigit()) ++pos;
        if (pos == start) fail("a non-numeric character was found where a numeric was expected");
        return text.mid(start, pos - start).toLongLong();
    };
    auto roundYear = [&](int twoDigits) {
        const int century = today.year() / 100 * 100;
        const int current = today.year() % 100;
        if (twoDigits < 50) return current < 50 ? century + twoDigits : century + 100 + twoDigits;
        return current < 50 ? century - 100 + twoDigits : century + twoDigits;
    };
    for (const DateItem& item : parseDateFormat(format)) {
        if (item.element == DateElement::FillMode || item.element == DateElement::Exact) continue;
        skipBlanks();
        if (pos >= length) break;  // missing trailing elements take their defaults
        switch (item.element) {
            case DateElement::Literal:
                if (text.mid(pos, item.text.size()).compare(item.text, Qt::CaseInsensitive) == 0) {
                    pos += int(item.text.size());
                } else {
                    // Any punctuation stands for any other.
                    while (pos < length && !text.at(pos).isLetterOrNumber() && !text.at(pos).isSpace()) ++pos;
                }
                break;
            case DateElement::Year4:
                year = int(readNumber(4));
                break;
            case DateElement::RoundYear4: {
                const int start = pos;
                year = int(readNumber(4));
                if (pos - start <= 2) year = roundYear(year);
                break;
            }
            case DateElement::Year3:
                year = today.year() / 1000 * 1000 + int(readNumber(3));
                break;
            case DateElement::Year2:
                year = today.year() / 100 * 100 + int(readNumber(2));
                break;
            case DateElement::RoundYear2:
                year = roundYear(int(readNumber(2)));
                break;
            case DateElement::Year1:
                year = today.year() / 10 * 10 + int(readNumber(1));
                break;
            case DateElement::Month:
                month = int(readNumber(2));
                break;
            case DateElement::MonthName:
            case DateElement::MonthShort: {
                const Names& names = namesOf(nls);
                int found = matchName(text, pos, names.months, names.monthsShort);
                if (found < 0) found = matchName(text, pos, kEnglish.months, kEnglish.monthsShort);
                if (found < 0) fail("not a valid month");
                month = found + 1;
                break;
            }
            case DateElement::DayOfYear:
                dayOfYear = int(readNumber(3));
                break;
            case DateElement::Day:
                day = int(readNumber(2));
                break;
            case DateElement::DayName:
            case DateElement::DayShort: {
                const Names& names = namesOf(nls);
                if (matchName(text, pos, names.days, names.daysShort) < 0 &&
                    matchName(text, pos, kEnglish.days, kEnglish.daysShort) < 0)
                    fail("not a valid day of the week");
                break;
            }
            case DateElement::DayOfWeek:
                readNumber(1);
                break;
            case DateElement::Hour24:
                hour = int(readNumber(2));
                break;
            case DateElement::Hour12:
                hour = int(readNumber(2));
                hour12 = true;
                break;
            case DateElement::Minute:
                minute = int(readNumber(2));
                break;
            case DateElement::Second:
                second = int(readNumber(2));
                break;
            case DateElement::SecondsOfDay:
                secondsOfDay = int(readNumber(5));
                break;
            case DateElement::Meridian:
            case DateElement::MeridianDots: {
                bool found = false;
                for (const char* word : {"A.M.", "P.M.", "AM", "PM"}) {
                    const QLatin1String w(word);
                    if (text.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
                        pm = word[0] == 'P';
                        pos += int(w.size());
                        found = true;
                        break;
                    }
                }
                if (!found) fail("AM/PM or A.M./P.M. required");
                meridian = true;
                break;
            }
            case DateElement::Quarter:
                readNumber(1);
                break;
            case DateElement::Julian:
                julian = readNumber(7);
                break;
            case DateElement::FillMode:
            case DateElement::Exact:
                break;
        }
    }
    skipBlanks();
    if (pos < length) fail("date format picture ends before converting entire input string");
    if (hour12 || meridian) {
        if (hour < 1 || hour > 12) fail("hour must be between 1 and 12");
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23) fail("hour must be between 0 and 23");
    if (minute > 59) fail("minutes must be between 0 and 59");
    if (second > 59) fail("seconds must be between 0 and 59");
    if (month < 1 || month > 12) fail("not a valid month");
    QDate date;
    if (julian > 0) {
        date = QDate::fromJulianDay(julian);
    } else if (dayOfYear > 0) {
        if (dayOfYear > QDate(year, 1, 1).daysInYear())
            fail("day of year must be between 1 and 365 (366 for leap year)");
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
    } else {
        if (year == 0 || day < 1 || day > QDate(year, month, 1).daysInMonth())
            fail("day of month must be between 1 and last day of month");
        date = QDate(year, month, day);
    }
    const int seconds = secondsOfDay >= 0 ? secondsOfDay : hour * 3600 + minute * 60 + second;
    if (seconds >= 86400) fail("seconds in day must be between 0 and 86399");
    return joinDays(date, seconds);
}

// A date argument: a REAL day count as it is, or text read with the session's date format (an
// optional time of day may follow).
double dateOf(sqlite3_value* v, const Nls& nls) {
    if (isNumeric(v)) return sqlite3_value_double(v);
    return parseDate(rawText(v), nls.dateFormat + QStringLiteral(" HH24:MI:SS"), nls);
}

// The text of any value as Oracle converts it implicitly.
QString textOf(sqlite3_value* v, const Nls& nls) {
    switch (typeOf(v)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            if (isDateValue(v)) return formatDate(sqlite3_value_double(v), nls.dateFormat, nls);
            return numberText(decimalOf(sqlite3_value_double(v)), nls);
        case SQLITE_BLOB:
            return QString::fromLatin1(
                QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v))
                    .toHex()
                    .toUpper());
        default:
            return rawText(v);
    }
}

// ---------------------------------------------------------------------------------------------
// Number format models
// ---------------------------------------------------------------------------------------------

QString formatNumber(const Decimal& value, const QString& model, const Nls& nls) {
    QString format = model;
    bool fill = false;
    if (format.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fill = true;
        format.remove(0, 2);
    }
    enum class Sign { Leading, LeadingS, TrailingS, TrailingMinus } sign = Sign::Leading;
    if (format.startsWith(QLatin1Char('S'), Qt::CaseInsensitive)) {
        sign = Sign::LeadingS;
        format.remove(0, 1);
    } else if (format.endsWith(QLatin1Char('S'), Qt::CaseInsensitive)) {
        sign = Sign::TrailingS;
        format.chop(1);
    } else if (format.endsWith(QLatin1String("MI"), Qt::CaseInsensitive)) {
        sign = Sign::TrailingMinus;
        format.chop(2);
    }
    int integerDigits = 0, fractionDigits = 0, firstZero = -1;
    qsizetype pointAt = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i).toUpper();
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (pointAt < 0) {
                if (c == QLatin1Char('0') && firstZero < 0) firstZero = integerDigits;
                ++integerDigits;
            } else {
                ++fractionDigits;
            }
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (pointAt >= 0) throw FunctionError(QStringLiteral("invalid number format model"));
            pointAt = i;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            if (pointAt >= 0) throw FunctionError(QStringLiteral("invalid number format model"));
        } else {
            throw FunctionError(QStringLiteral("invalid number format model"));
        }
    }
    const Fixed fixed = fixedOf(value, fractionDigits, false);
    const bool negative = value.negative && !fixed.isZero();
    QString digits = fixed.integer == QLatin1String("0") ? QString() : fixed.integer;
    const int width =
        int(format.size()) + (sign == Sign::Leading ? 1 : 0) + (sign == Sign::TrailingMinus ? 1 : 0);
    if (digits.size() > integerDigits) return QString(width, QLatin1Char('#'));
    // A zero integer part shows a 0 when the format has no decimal point.
    if (digits.isEmpty() && firstZero < 0 && pointAt < 0 && integerDigits > 0) digits = QStringLiteral("0");

    QString body;
    int digitIndex = 0;     // integer digit position in the format, from the left
    bool printed = false;   // a digit has been written to the left
    int fractionIndex = 0;  // fraction digit position
    bool afterPoint = false;
    for (QChar raw : format) {
        const QChar c = raw.toUpper();
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (afterPoint) {
                body += fixed.fraction.at(fractionIndex++);
                continue;
            }
            const int fromRight = integerDigits - digitIndex;  // 1 for the units position
            if (fromRight <= digits.size()) {
                body += digits.at(digits.size() - fromRight);
                printed = true;
            } else if (firstZero >= 0 && digitIndex >= firstZero) {
                body += QLatin1Char('0');
                printed = true;
            } else {
                body += QLatin1Char(' ');
            }
            ++digitIndex;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            body += c == QLatin1Char('D') ? nls.decimal : QLatin1Char('.');
            afterPoint = true;
        } else {
            body += !printed ? QLatin1Char(' ') : (c == QLatin1Char('G') ? nls.group : QLatin1Char(','));
        }
    }
    if (fill && pointAt >= 0) {
        // Fill mode drops the trailing zeros of 9 positions after the point (body and format align).
        qsizetype end = body.size();
        while (end - 1 > pointAt && format.at(end - 1) == QLatin1Char('9') &&
               body.at(end - 1) == QLatin1Char('0'))
            --end;
        body.truncate(end);
    }
    qsizetype firstChar = 0;
    while (firstChar < body.size() && body.at(firstChar) == QLatin1Char(' ')) ++firstChar;
    switch (sign) {
        case Sign::Leading:
            body.insert(firstChar, negative ? QLatin1Char('-') : QLatin1Char(' '));
            break;
        case Sign::LeadingS:
            body.insert(firstChar, negative ? QLatin1Char('-') : QLatin1Char('+'));
            break;
        case Sign::TrailingS:
            body += negative ? QLatin1Char('-') : QLatin1Char('+');
            break;
        case Sign::TrailingMinus:
            body += negative ? QLatin1Char('-') : QLatin1Char(' ');
            break;
    }
    if (fill) body = body.trimmed();
    return body;
}

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

bool anyNullish(int argc, sqlite3_value** argv) {
    return std::any_of(argv, argv + argc, [](sqlite3_value* v) { return isNullish(v); });
}

QList<uint> codePoints(const QString& text) {
    return text.toUcs4();
}
QString fromCodePoints(const QList<uint>& points, qsizetype from = 0, qsizetype count = -1) {
    if (count < 0) count = points.size() - from;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + from, count);
}

void nvlFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, isNullish(argv[0]) ? argv[1] : argv[0]);
}

void nvl2Function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, isNullish(argv[0]) ? argv[2] : argv[1]);
}

// DECODE matches NULL with NULL, numbers by value, text by its characters.
bool decodeMatches(sqlite3_value* a, sqlite3_value* b, const Nls& nls) {
    const bool aNull = isNullish(a), bNull = isNullish(b);
    if (aNull || bNull) return aNull && bNull;
    if (typeOf(a) == SQLITE_INTEGER && typeOf(b) == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    if (isNumeric(a) || isNumeric(b)) {
        const auto number = [&](sqlite3_value* v) -> std::optional<double> {
            return isNumeric(v) ? std::optional<double>(sqlite3_value_double(v))
                                : parseNumber(rawText(v), nls);
        };
        const auto x = number(a), y = number(b);
        return x && y && *x == *y;
    }
    return textOf(a, nls) == textOf(b, nls);
}

void decodeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) throw FunctionError(QStringLiteral("DECODE needs at least three arguments"));
    const Nls& nls = nlsOf(ctx);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i], nls)) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (argc % 2 == 0)
        sqlite3_result_value(ctx, argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

// TRUNC and ROUND of a date to the unit of a format element.
double dateToUnit(double days, const QString& format, bool round) {
    const DateTime dt = splitDays(days);
    const QDate d = dt.date;
    const QString unit = format.trimmed().toUpper();
    auto in = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* w) { return unit == QLatin1String(w); });
    };
    if (in({"DD", "DDD", "J"})) return joinDays(round && dt.seconds >= 43200 ? d.addDays(1) : d, 0);
    if (in({"MM", "MON", "MONTH", "RM"})) {
        const QDate first(d.year(), d.month(), 1);
        return joinDays(round && d.day() >= 16 ? first.addMonths(1) : first, 0);
    }
    if (in({"YYYY", "SYYYY", "YYY", "YY", "Y", "YEAR", "SYEAR", "RRRR", "RR"})) {
        const QDate first(d.year(), 1, 1);
        return joinDays(round && d.month() >= 7 ? first.addYears(1) : first, 0);
    }
    if (in({"Q"})) {
        const QDate first(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        const int monthInQuarter = (d.month() - 1) % 3;
        const bool up = round && (monthInQuarter == 2 || (monthInQuarter == 1 && d.day() >= 16));
        return joinDays(up ? first.addMonths(3) : first, 0);
    }
    if (in({"CC", "SCC"})) {
        const QDate first((d.year() - 1) / 100 * 100 + 1, 1, 1);
        return joinDays(round && d.year() - first.year() >= 50 ? first.addYears(100) : first, 0);
    }
    if (in({"DAY", "DY", "D", "IW"})) {
        const int offset = unit == QLatin1String("IW") ? d.dayOfWeek() - 1 : d.dayOfWeek() % 7;
        const QDate first = d.addDays(-offset);
        const bool up = round && offset * 86400 + dt.seconds >= 3 * 86400 + 43200;
        return joinDays(up ? first.addDays(7) : first, 0);
    }
    if (in({"HH", "HH12", "HH24"})) {
        const int hour = dt.seconds / 3600 + (round && dt.seconds % 3600 >= 1800 ? 1 : 0);
        return joinDays(d, 0) + hour / 24.0;
    }
    if (in({"MI"})) {
        const int minute = dt.seconds / 60 + (round && dt.seconds % 60 >= 30 ? 1 : 0);
        return joinDays(d, 0) + minute / 1440.0;
    }
    throw FunctionError(QStringLiteral("date format not recognized"));
}

void truncOrRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    if (anyNullish(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Nls& nls = nlsOf(ctx);
    sqlite3_value* value = argv[0];
    const bool textUnit = argc == 2 && typeOf(argv[1]) == SQLITE_TEXT && !parseNumber(rawText(argv[1]), nls);
    const bool textDate = typeOf(value) == SQLITE_TEXT && !parseNumber(rawText(value), nls);
    if (textUnit || textDate || (argc == 1 && isDateValue(value))) {
        const QString unit = textUnit ? rawText(argv[1]) : QStringLiteral("DD");
        resultDate(ctx, dateToUnit(dateOf(value, nls), unit, round));
        return;
    }
    const int scale = argc == 2 ? int(std::clamp<qint64>(integerArgument(argv[1], nls), -40, 40)) : 0;
    if (typeOf(value) == SQLITE_INTEGER) {
        if (scale >= 0) {
            sqlite3_result_value(ctx, value);
            return;
        }
        const Decimal d = decimalOf(qint64(sqlite3_value_int64(value)));
        const QString digits = fixedOf(d, scale, !round).integer;
        bool whole = false;
        const qint64 magnitude = digits.toLongLong(&whole);
        // Rounded up beyond the 64-bit range, the number goes on as a REAL.
        if (!whole) return sqlite3_result_double(ctx, (d.negative ? -1.0 : 1.0) * digits.toDouble());
        sqlite3_result_int64(ctx, d.negative ? -magnitude : magnitude);
        return;
    }
    const Decimal d = decimalOf(numberOf(value, nls));
    const Fixed f = fixedOf(d, scale, !round);
    QString text = f.integer;
    if (!f.fraction.isEmpty()) text += QLatin1Char('.') + f.fraction;
    const double result = text.toDouble();
    sqlite3_result_double(ctx, d.negative && result != 0.0 ? -result : result);
}

void truncFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    truncOrRound(ctx, argc, argv, false);
}
void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    truncOrRound(ctx, argc, argv, true);
}

void addMonthsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const DateTime dt = splitDays(dateOf(argv[0], nls));
    const qint64 months = integerArgument(argv[1], nls);
    // More months than the calendar of dates holds can only leave it.
    constexpr qint64 kCalendarMonths = (9999 + 4712) * 12;
    if (months > kCalendarMonths || months < -kCalendarMonths) dateOutOfRange();
    const bool lastDay = dt.date.day() == dt.date.daysInMonth();
    const QDate target = QDate(dt.date.year(), dt.date.month(), 1).addMonths(int(months));
    const int day = lastDay ? target.daysInMonth() : std::min(dt.date.day(), target.daysInMonth());
    resultDate(ctx, joinDays(QDate(target.year(), target.month(), day), dt.seconds));
}

void lastDayFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const DateTime dt = splitDays(dateOf(argv[0], nlsOf(ctx)));
    resultDate(ctx, joinDays(QDate(dt.date.year(), dt.date.month(), dt.date.daysInMonth()), dt.seconds));
}

void monthsBetweenFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const DateTime a = splitDays(dateOf(argv[0], nls));
    const DateTime b = splitDays(dateOf(argv[1], nls));
    const int months = (a.date.year() - b.date.year()) * 12 + a.date.month() - b.date.month();
    const bool bothLast = a.date.day() == a.date.daysInMonth() && b.date.day() == b.date.daysInMonth();
    if (a.date.day() == b.date.day() || bothLast) return sqlite3_result_double(ctx, months);
    const double dayPart = (a.date.day() + a.seconds / 86400.0) - (b.date.day() + b.seconds / 86400.0);
    sqlite3_result_double(ctx, months + dayPart / 31.0);
}

void toCharFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    sqlite3_value* value = argv[0];
    if (argc == 1) {
        if (typeOf(value) == SQLITE_TEXT) return sqlite3_result_value(ctx, value);
        return resultText(ctx, textOf(value, nls));
    }
    const QString format = rawText(argv[1]);
    if (isNumberFormat(format) && !isDateValue(value)) {
        const Decimal d = isNumeric(value) ? decimalOfValue(value) : decimalOf(numberOf(value, nls));
        return resultText(ctx, formatNumber(d, format, nls));
    }
    resultText(ctx, formatDate(dateOf(value, nls), format, nls));
}

void toDateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    sqlite3_value* value = argv[0];
    if (isNumeric(value) && argc == 1) return resultDate(ctx, sqlite3_value_double(value));
    const QString format = argc == 2 ? rawText(argv[1]) : nls.dateFormat + QStringLiteral(" HH24:MI:SS");
    resultDate(ctx, parseDate(textOf(value, nls), format, nls));
}

void toNumberFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    sqlite3_value* value = argv[0];
    if (isNumeric(value)) return sqlite3_result_value(ctx, value);
    QString text = rawText(value).trimmed();
    std::optional<double> number;
    if (argc == 2) {
        // The format names its separators: D and G those of the session, '.' and ',' themselves.
        const QString format = rawText(argv[1]).toUpper();
        const bool session = format.contains(QLatin1Char('D')) || format.contains(QLatin1Char('G'));
        const QChar decimal = session ? nls.decimal : QLatin1Char('.');
        const QChar group = session ? nls.group : QLatin1Char(',');
        text.remove(group).remove(QLatin1Char('$')).remove(QLatin1Char(' '));
        if (text.endsWith(QLatin1Char('-'))) text = QLatin1Char('-') + text.chopped(1);
        if (decimal != QLatin1Char('.')) {
            if (text.contains(QLatin1Char('.'))) throw FunctionError(QStringLiteral("invalid number"));
            text.replace(decimal, QLatin1Char('.'));
        }
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok && text.size() > 0 && (text.at(text.size() - 1).isDigit() || text.endsWith(QLatin1Char('.'))))
            number = v;
    } else {
        number = parseNumber(text, nls);
    }
    if (!number) throw FunctionError(QStringLiteral("invalid number"));
    if (std::trunc(*number) == *number && std::fabs(*number) < 9e15 && !text.contains(QLatin1Char('.')))
        return sqlite3_result_int64(ctx, qint64(*number));
    sqlite3_result_double(ctx, *number);
}

void setNlsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Nls& nls = nlsOf(ctx);
    Nls changed = nls;
    if (!isNullish(argv[0])) {
        changed.dateFormat = rawText(argv[0]);
        parseDateFormat(changed.dateFormat);  // refuses a format it could not use
    }
    if (!isNullish(argv[1])) {
        const QString characters = rawText(argv[1]);
        if (characters.size() != 2 || characters.at(0) == characters.at(1) ||
            characters.at(0).isLetterOrNumber() || characters.at(1).isLetterOrNumber())
            throw FunctionError(QStringLiteral("numeric characters must be two different separators"));
        changed.decimal = characters.at(0);
        changed.group = characters.at(1);
    }
    if (argc == 3 && !isNullish(argv[2])) {
        const QString language = rawText(argv[2]).trimmed().toUpper();
        if (language == QLatin1String("AMERICAN") || language == QLatin1String("ENGLISH"))
            changed.portuguese = false;
        else if (language == QLatin1String("BRAZILIAN PORTUGUESE") || language == QLatin1String("PORTUGUESE"))
            changed.portuguese = true;
        else
            throw FunctionError(QStringLiteral("date language not supported"));
    }
    nls = changed;
    sqlite3_result_null(ctx);
}

void sysdateFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const QDateTime now = QDateTime::currentDateTime();
    resultDate(ctx, joinDays(now.date(), QTime(0, 0).secsTo(now.time())));
}

void concatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Nls& nls = nlsOf(ctx);
    QString text;
    for (int i = 0; i < argc; ++i) text += textOf(argv[i], nls);
    resultText(ctx, text);
}

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNullish(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0], nlsOf(ctx)).toUpper());
}

void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNullish(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0], nlsOf(ctx)).toLower());
}

// Case-sensitive LIKE over characters: % any run, _ one character, `escape` makes the next one literal.
bool likeMatches(const QList<uint>& pattern, const QList<uint>& text, std::optional<uint> escape) {
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const uint c = pattern.at(p);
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
                starP = ++p;
                starT = t;
                continue;
            } else if (c == '_' || c == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0) return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern.at(p) == '%') ++p;
    if (escape && p < pattern.size() && pattern.at(p) == *escape && p + 1 >= pattern.size())
        throw FunctionError(QStringLiteral("missing or illegal character following the escape character"));
    return p == pattern.size();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    std::optional<uint> escape;
    if (argc == 3) {
        const QList<uint> e = codePoints(textOf(argv[2], nls));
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
    if (start == 0) start = 1;
    if (start < 0) start += length + 1;
    if (start < 1 || start > length) return sqlite3_result_null(ctx);
    qint64 count = length - start + 1;
    if (argc == 3) {
        const qint64 wanted = integerArgument(argv[2], nls);
        if (wanted < 1) return sqlite3_result_null(ctx);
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
    auto matchesAt = [&](qint64 i) { return std::equal(needle.begin(), needle.end(), text.begin() + i); };
    qint64 found = 0;
    if (position > n || position < -n) return sqlite3_result_int64(ctx, 0);
    if (position > 0) {
        for (qint64 i = position - 1; i + m <= n; ++i)
            if (matchesAt(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
    } else if (position < 0) {
        for (qint64 i = std::min(n + position, n - m); i >= 0; --i)
            if (matchesAt(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int64(ctx, 0);
}

void lengthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNullish(argv[0])) return sqlite3_result_null(ctx);
    if (typeOf(argv[0]) == SQLITE_BLOB) return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    sqlite3_result_int64(ctx, codePoints(textOf(argv[0], nlsOf(ctx))).size());
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const QList<uint> text = codePoints(textOf(argv[0], nls));
    // Text in SQL holds at most 4000 characters, and so does the padded text.
    const qint64 width = std::min<qint64>(integerArgument(argv[1], nls), kMaxTextLength);
    if (width < 1) return sqlite3_result_null(ctx);
    if (text.size() >= width) return resultText(ctx, fromCodePoints(text, 0, width));
    const QList<uint> filler = argc == 3 ? codePoints(textOf(argv[2], nls)) : QList<uint>{' '};
    if (filler.isEmpty()) return sqlite3_result_null(ctx);  // an empty filler (a blob of no bytes) is Null
    QList<uint> padding;
    while (padding.size() < width - text.size()) padding.append(filler.at(padding.size() % filler.size()));
    resultText(ctx, left ? fromCodePoints(padding) + fromCodePoints(text)
                         : fromCodePoints(text) + fromCodePoints(padding));
}

void lpadFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}
void rpadFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

void trimSides(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool leading, bool trailing) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const QList<uint> text = codePoints(textOf(argv[0], nls));
    const QList<uint> set = argc == 2 ? codePoints(textOf(argv[1], nls)) : QList<uint>{' '};
    qsizetype from = 0, to = text.size();
    while (leading && from < to && set.contains(text.at(from))) ++from;
    while (trailing && to > from && set.contains(text.at(to - 1))) --to;
    resultText(ctx, fromCodePoints(text, from, to - from));
}

void trimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSides(ctx, argc, argv, true, true);
}
void ltrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSides(ctx, argc, argv, true, false);
}
void rtrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSides(ctx, argc, argv, false, true);
}

// GREATEST and LEAST compare as numbers when the first argument is one, otherwise as text.
void extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest) {
    if (argc == 0 || anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    if (isNumeric(argv[0])) {
        int best = 0;
        double bestValue = sqlite3_value_double(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const double value = numberOf(argv[i], nls);
            if (greatest ? value > bestValue : value < bestValue) {
                best = i;
                bestValue = value;
            }
        }
        if (isDateValue(argv[0])) return resultDate(ctx, bestValue);
        if (isNumeric(argv[best])) return sqlite3_result_value(ctx, argv[best]);
        return sqlite3_result_double(ctx, bestValue);
    }
    QString bestText = textOf(argv[0], nls);
    for (int i = 1; i < argc; ++i) {
        const QString text = textOf(argv[i], nls);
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
    try {
        body(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

constexpr int kPure = SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS | SQLITE_SUBTYPE;
// Functions that mark their result as a date say so to engines that check it.
#ifdef SQLITE_RESULT_SUBTYPE
constexpr int kDates = kPure | SQLITE_RESULT_SUBTYPE;
constexpr int kSysdate = SQLITE_INNOCUOUS | SQLITE_RESULT_SUBTYPE;
#else
constexpr int kDates = kPure;
constexpr int kSysdate = SQLITE_INNOCUOUS;
#endif

struct Definition {
    const char* name;
    int arguments;  // -1: any number
    Body body;
    int flags;
};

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

void releaseSettings(void* settings) {
    delete static_cast<SharedNls*>(settings);
}

}  // namespace

int registerOracleFunctions(sqlite3* db) {
    // Registering again on a connection keeps the session's settings: a host may have set them
    // before it hands its connection over. The entry expires with the connection's functions.
    static std::mutex lock;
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
        for (auto it = sessions.begin(); it != sessions.end();)
            it = it->second.expired() ? sessions.erase(it) : ++it;
    }
    for (const Definition& f : kFunctions) {
        // Each registration holds its own reference; the engine releases it with the function.
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.arguments, SQLITE_UTF8 | f.flags,
                                       new SharedNls(settings), f.body, nullptr, nullptr, releaseSettings);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

bool oracleFunctionsRegistered(sqlite3* db) {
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
