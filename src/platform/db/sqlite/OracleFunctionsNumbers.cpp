// Numbers in the Oracle built-ins on SQLite: their decimal digits and text, text read as a number,
// number format models, and TRUNC and ROUND (of numbers, and of dates through dateToUnit).

#include "platform/db/sqlite/OracleFunctionsCommon.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace db::sqlite::oracle {

// ---------------------------------------------------------------------------------------------
// Decimal text of numbers
// ---------------------------------------------------------------------------------------------

Decimal decimalOf(double value) {
    // The result reads as 0.DIGITS times ten to the power of point, so point is the place of the
    // decimal point counted from the left end of digits. The other functions here rely on this
    // layout and on digits having no trailing zeros.
    Decimal d;
    // Infinity and NaN print as words without an exponent, so the split below could not handle
    // them; they share the digits of zero.
    if (value == 0.0 || !std::isfinite(value)) {
        d.digits = QStringLiteral("0");
        return d;
    }
    d.negative = value < 0;
    // Fifteen significant digits: what a decimal NUMBER held before it became a double.
    const QString text = QString::number(std::fabs(value), 'e', 14);
    // 1234.5 prints as 1.23450000000000e+03: the mantissa becomes 12345, and exponent 3 plus 1
    // gives point 4. Likewise 0.05 has exponent -2, which gives digits 5 and point -1.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    mantissa.remove(QLatin1Char('.'));
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
    d.digits = mantissa;
    d.point = text.mid(e + 1).toInt() + 1;
    return d;
}

// Works from the integer's own text, so all 19 digits of a large value survive, where the double
// overload keeps fifteen.
Decimal decimalOf(qint64 value) {
    Decimal d;
    d.negative = value < 0;
    QString text = QString::number(value);
    // The sign is cut from the text rather than by negating the value, because the smallest 64-bit
    // integer has no positive counterpart.
    if (d.negative) text.remove(0, 1);
    // The point must be taken before the trailing zeros go: 1200 gives point 4 and then digits 12.
    d.point = int(text.size());
    while (text.size() > 1 && text.endsWith(QLatin1Char('0'))) text.chop(1);
    d.digits = text;
    return d;
}

namespace {

// Integer and fraction digits of |d| rounded (half away from zero) or truncated to `scale` fraction
// digits; a negative scale rounds to tens, hundreds...
struct Fixed {
    QString integer;   // at least "0"
    QString fraction;  // exactly max(scale, 0) digits
    // Lets formatNumber drop the minus sign of a value that rounded away to nothing.
    bool isZero() const {
        return std::all_of(integer.begin(), integer.end(), [](QChar c) { return c == QLatin1Char('0'); }) &&
               std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == QLatin1Char('0'); });
    }
};

// Rounds on decimal digits, not on the binary value. For 12.345 at scale 2, the digits with the
// guard zero are 012345 and point is 3, so keep is 5; the digit at index 5 is a 5, 01234 becomes
// 01235, and the parts are 12 and 35.
Fixed fixedOf(const Decimal& d, int scale, bool truncate) {
    // All digits from the units position of 10^max(point,1) down, with one guard zero in front.
    QString all = d.digits;
    int point = d.point;
    // A number below 0.1 has its zeros after the point only implied, so they are written out, with
    // one more for the units: 0.05 (digits 5, point -1) becomes 005 with point 1.
    if (point <= 0) {
        all = QString(-point + 1, QLatin1Char('0')) + all;
        point = 1;
    }
    // The guard zero catches a carry out of the top digit: 9.99 at scale 1 is held as 0999, cut to
    // 099, and rounds up to 100, which reads as 10.0. Point moves along with it.
    all.prepend(QLatin1Char('0'));
    ++point;
    const int keep = point + scale;
    // Here the rounding unit is at least ten times the number's leading decimal place, so even
    // rounding gives zero: 7 at scale -2 has point 2 and keep 0.
    if (keep <= 0) {
        all = QStringLiteral("0");
    } else if (keep >= all.size()) {
        // No digit lies beyond the cut, so nothing is rounded and zeros only fill up the requested
        // places.
        all = all.leftJustified(keep, QLatin1Char('0'));
    } else {
        // The digits hold the magnitude without its sign, so going up on 5 moves negative numbers
        // away from zero too.
        const bool up = !truncate && all.at(keep) >= QLatin1Char('5');
        all.truncate(keep);
        // The carry turns each 9 into 0 and stops at the first digit that can take it; the guard
        // zero makes sure there is one.
        for (int i = keep - 1; up && i >= 0; --i) {
            if (all.at(i) == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all.at(i).unicode() + 1);
                break;
            }
        }
    }
    // A negative scale cut away places left of the point, and they come back as zeros: 1250 at
    // scale -2 is rounded from 012 to 013 and refilled to 01300, that is 1300.
    if (all.size() < point) all += QString(point - all.size(), QLatin1Char('0'));
    Fixed f;
    f.integer = all.left(point);
    while (f.integer.size() > 1 && f.integer.startsWith(QLatin1Char('0'))) f.integer.remove(0, 1);
    f.fraction = all.mid(point).leftJustified(std::max(scale, 0), QLatin1Char('0'));
    return f;
}

}  // namespace

// Oracle's text of a number without a format: shortest digits, no leading zero (".5"), the
// session's decimal character.
QString numberText(const Decimal& d, const Nls& nls) {
    if (d.digits == QLatin1String("0")) return QStringLiteral("0");
    QString text;
    // The exponent is one less than point, so plain notation covers exponents from -39 to 39.
    // 1.5e41 has point 42 and is written 1.5E+41.
    if (d.point > 40 || d.point < -38) {
        // Scientific notation, as Oracle switches to it for very large or small numbers.
        text = d.digits.left(1);
        if (d.digits.size() > 1) text += nls.decimal + d.digits.mid(1);
        text += QStringLiteral("E%1%2")
                    .arg(d.point > 0 ? QStringLiteral("+") : QStringLiteral("-"))
                    .arg(std::abs(d.point - 1), 2, 10, QLatin1Char('0'));
    } else if (d.point <= 0) {
        // Digits start after the point, with -point zeros between: 0.05 gives .05.
        text = nls.decimal + QString(-d.point, QLatin1Char('0')) + d.digits;
    } else if (d.point >= d.digits.size()) {
        // The digits end before the units position, so the stripped zeros return: digits 12 with
        // point 4 give 1200.
        text = d.digits + QString(d.point - d.digits.size(), QLatin1Char('0'));
    } else {
        text = d.digits.left(d.point) + nls.decimal + d.digits.mid(d.point);
    }
    return d.negative ? QLatin1Char('-') + text : text;
}

// Integers take the exact overload, since a double loses units beyond 2^53. Other values are read
// by SQLite's own conversion, without the session's characters; numberOf is the one that honours
// those.
Decimal decimalOfValue(sqlite3_value* v) {
    return typeOf(v) == SQLITE_INTEGER ? decimalOf(qint64(sqlite3_value_int64(v)))
                                       : decimalOf(sqlite3_value_double(v));
}

// Text read as a number the way the session reads it: its decimal character, and '.' when that is
// not the group character.
std::optional<double> parseNumber(QString text, const Nls& nls) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // With a decimal comma and '.' as the group character, 1,5 reads as 1.5, while 1.5 and 1.234,5
    // are refused. With another group character, 1.5 is accepted as well.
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

// The throwing counterpart of parseNumber: a value that is already numeric skips the text, and
// text that does not parse ends the SQL function with an error.
double numberOf(sqlite3_value* v, const Nls& nls) {
    if (isNumeric(v)) return sqlite3_value_double(v);
    const auto number = parseNumber(rawText(v), nls);
    if (!number) throw FunctionError(QStringLiteral("invalid number"));
    return *number;
}

// A number as a whole count; beyond the 64-bit range it stays at the range's end.
qint64 integerArgument(sqlite3_value* v, const Nls& nls) {
    // Taken directly, because a detour through double would change large integers.
    if (typeOf(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
    // Fractions are cut towards zero: 2.9 counts as 2 and -2.9 as -2.
    const double number = std::trunc(numberOf(v, nls));
    if (std::isnan(number)) throw FunctionError(QStringLiteral("invalid number"));
    // The largest 64-bit integer is not representable as a double but 2^63 is, so the upper test
    // includes equality. The lower one does not, since -2^63 itself fits. Converting a double
    // outside the range would be undefined behaviour.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (number >= kLimit) return std::numeric_limits<qint64>::max();
    if (number < -kLimit) return std::numeric_limits<qint64>::min();
    return qint64(number);
}

// ---------------------------------------------------------------------------------------------
// Number format models
// ---------------------------------------------------------------------------------------------

QString formatNumber(const Decimal& value, const QString& model, const Nls& nls) {
    // Works in two passes over the format: the first validates it and counts its positions, the
    // second writes one character for each format character. The sign is placed last.
    QString format = model;
    bool fill = false;
    if (format.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fill = true;
        format.remove(0, 2);
    }
    // The prefix and sign marks are taken off first, so the passes below see only digits, points
    // and group marks. A single sign mark is recognised; a second one stays in the format and is
    // rejected as invalid.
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
    // firstZero is the index, among integer positions from the left, of the first 0; from there on
    // unused positions show zeros instead of blanks.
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
    // Rounding comes before the width check because it can add a digit: 9.99 in the model 9.9
    // becomes 10.0, which needs two integer positions, so the result is ####.
    const Fixed fixed = fixedOf(value, fractionDigits, false);
    // The sign follows the rounded value: -0.004 in 0.00 shows no minus.
    const bool negative = value.negative && !fixed.isZero();
    // A zero integer part counts as no digits, so 0.5 in 9.99 shows .50 with a blank before the
    // point.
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
                // fixed was built with fractionDigits places, so the index stays within the
                // fraction.
                body += fixed.fraction.at(fractionIndex++);
                continue;
            }
            // Digits are aligned to the right: 42 in 999 leaves the first position (fromRight 3)
            // blank, then writes 4 and 2. In 0999 the two unused positions become zeros, giving
            // 0042.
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
            // A group mark with no digit before it turns into a blank: 1234 in 9,999 shows 1,234,
            // but 42 has blanks up to the 4.
            body += !printed ? QLatin1Char(' ') : (c == QLatin1Char('G') ? nls.group : QLatin1Char(','));
        }
    }
    // This has to run before the sign is inserted, which would shift body against format. 1.5 in
    // FM9.99 goes from 1.50 to 1.5, and 1 keeps its point as 1. because the loop stops at pointAt;
    // a 0 position also stops it.
    if (fill && pointAt >= 0) {
        // Fill mode drops the trailing zeros of 9 positions after the point (body and format align).
        qsizetype end = body.size();
        while (end - 1 > pointAt && format.at(end - 1) == QLatin1Char('9') &&
               body.at(end - 1) == QLatin1Char('0'))
            --end;
        body.truncate(end);
    }
    // A leading sign goes directly before the first visible character, not at the left edge: -42
    // in 9999 gives two blanks and then -42.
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
    // Trimming comes after the sign so that the blank standing for a plus goes too.
    if (fill) body = body.trimmed();
    return body;
}

// ---------------------------------------------------------------------------------------------
// TRUNC and ROUND
// ---------------------------------------------------------------------------------------------

namespace {

// Chooses between dates and numbers from the arguments alone. The numeric branch keeps integers as
// integers where it can and returns a REAL for the rest.
void truncOrRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    if (anyNullish(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Nls& nls = nlsOf(ctx);
    sqlite3_value* value = argv[0];
    // Text that parses as a number is a scale, other text a date unit: '2' against 'MM'. The first
    // argument is judged the same way, and a value that isDateValue accepts counts as a date only
    // without a second argument.
    const bool textUnit = argc == 2 && typeOf(argv[1]) == SQLITE_TEXT && !parseNumber(rawText(argv[1]), nls);
    const bool textDate = typeOf(value) == SQLITE_TEXT && !parseNumber(rawText(value), nls);
    if (textUnit || textDate || (argc == 1 && isDateValue(value))) {
        const QString unit = textUnit ? rawText(argv[1]) : QStringLiteral("DD");
        resultDate(ctx, dateToUnit(dateOf(value, nls), unit, round));
        return;
    }
    // The clamp comes before the narrowing to int and also bounds how many zeros fixedOf may
    // append.
    const int scale = argc == 2 ? int(std::clamp<qint64>(integerArgument(argv[1], nls), -40, 40)) : 0;
    if (typeOf(value) == SQLITE_INTEGER) {
        // An integer has no fraction digits to drop, so it is passed on unchanged, type included.
        if (scale >= 0) {
            sqlite3_result_value(ctx, value);
            return;
        }
        // Only tens, hundreds and so on remain here: 1250 at scale -2 gives 1300 rounded and 1200
        // truncated.
        const Decimal d = decimalOf(qint64(sqlite3_value_int64(value)));
        const QString digits = fixedOf(d, scale, !round).integer;
        bool whole = false;
        const qint64 magnitude = digits.toLongLong(&whole);
        // Rounded up beyond the 64-bit range, the number goes on as a REAL.
        if (!whole) return sqlite3_result_double(ctx, (d.negative ? -1.0 : 1.0) * digits.toDouble());
        sqlite3_result_int64(ctx, d.negative ? -magnitude : magnitude);
        return;
    }
    // Going through fifteen decimal digits rounds the number as it is written: 1.005 at scale 2
    // gives 1.01, although the double lies slightly below 1.005.
    const Decimal d = decimalOf(numberOf(value, nls));
    const Fixed f = fixedOf(d, scale, !round);
    QString text = f.integer;
    if (!f.fraction.isEmpty()) text += QLatin1Char('.') + f.fraction;
    const double result = text.toDouble();
    // Without the zero test, -0.4 rounded to a whole number would come back as negative zero.
    sqlite3_result_double(ctx, d.negative && result != 0.0 ? -result : result);
}

}  // namespace

void truncFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    truncOrRound(ctx, argc, argv, false);
}
void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    truncOrRound(ctx, argc, argv, true);
}

}  // namespace db::sqlite::oracle
