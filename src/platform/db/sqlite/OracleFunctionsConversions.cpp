// The Oracle conversions on SQLite: the implicit text of any value, TO_CHAR, TO_DATE and TO_NUMBER.

#include "platform/db/sqlite/OracleFunctionsCommon.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace db::sqlite::oracle {

namespace {

// Tells a number model from a date model by a 9 or 0 outside double quotes: '999D99' is a number
// model, while 'DD/MM/YYYY' and '"9"MM' are not, the latter because its digit is quoted literal
// text.
bool isNumberFormat(const QString& format) {
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && (c == QLatin1Char('9') || c == QLatin1Char('0'))) return true;
    }
    return false;
}

}  // namespace

// The text of any value as Oracle converts it implicitly.
QString textOf(sqlite3_value* v, const Nls& nls) {
    switch (typeOf(v)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            // The date mark is tested before the plain number conversion; without it a date would
            // come out as its day count.
            if (isDateValue(v)) return formatDate(sqlite3_value_double(v), nls.dateFormat, nls);
            return numberText(decimalOf(sqlite3_value_double(v)), nls);
        case SQLITE_BLOB:
            // Two upper-case hexadecimal digits per byte: the bytes 0A FF become '0AFF'.
            return QString::fromLatin1(
                QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v))
                    .toHex()
                    .toUpper());
        default:
            return rawText(v);
    }
}

void toCharFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    sqlite3_value* value = argv[0];
    if (argc == 1) {
        // Text is handed back as it is, with no attempt to read it as a number or date.
        if (typeOf(value) == SQLITE_TEXT) return sqlite3_result_value(ctx, value);
        return resultText(ctx, textOf(value, nls));
    }
    const QString format = rawText(argv[1]);
    // The date mark outranks the look of the format, so a marked value goes to formatDate even
    // when the model contains digits.
    if (isNumberFormat(format) && !isDateValue(value)) {
        // decimalOfValue gets a numeric argument directly; text has to be read as a number first,
        // under the session's settings.
        const Decimal d = isNumeric(value) ? decimalOfValue(value) : decimalOf(numberOf(value, nls));
        return resultText(ctx, formatNumber(d, format, nls));
    }
    // An unmarked number is a day count here: TO_CHAR(2, 'DD/MM/YYYY') gives 01/01/1900, two days
    // after 30 December 1899. Text is read with the session's date format.
    resultText(ctx, formatDate(dateOf(value, nls), format, nls));
}

void toDateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    sqlite3_value* value = argv[0];
    // A bare number is already a day count and just gains the range check and the date mark.
    if (isNumeric(value) && argc == 1) return resultDate(ctx, sqlite3_value_double(value));
    // The time elements are appended to the session's format because parseDate accepts text that
    // ends early, so dates with and without a time both fit.
    const QString format = argc == 2 ? rawText(argv[1]) : nls.dateFormat + QStringLiteral(" HH24:MI:SS");
    // With a format, a number is read through its digits: TO_DATE(20240131, 'YYYYMMDD') is 31
    // January 2024.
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
        // The format only decides which separators apply; its digit positions are not checked
        // against the text. With ',' as decimal and '.' as group, '1.234,56' under '9G999D99'
        // loses its '.' and then has ',' replaced, giving 1234.56.
        const bool session = format.contains(QLatin1Char('D')) || format.contains(QLatin1Char('G'));
        const QChar decimal = session ? nls.decimal : QLatin1Char('.');
        const QChar group = session ? nls.group : QLatin1Char(',');
        text.remove(group).remove(QLatin1Char('$')).remove(QLatin1Char(' '));
        if (text.endsWith(QLatin1Char('-'))) text = QLatin1Char('-') + text.chopped(1);
        if (decimal != QLatin1Char('.')) {
            // Groups are already removed, so a remaining '.' is neither separator of the session.
            // It must be refused before the replacement, or it would pass for the decimal point.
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
    // Whole values become INTEGER. Below 9e15 a double still holds each whole number exactly, so
    // the cast loses nothing. A '.' in the text keeps the result REAL: '5.00' read with the format
    // '9.99' gives 5.0.
    if (std::trunc(*number) == *number && std::fabs(*number) < 9e15 && !text.contains(QLatin1Char('.')))
        return sqlite3_result_int64(ctx, qint64(*number));
    sqlite3_result_double(ctx, *number);
}

}  // namespace db::sqlite::oracle
