/*
 * Converts the values the database layer handles between text, day numbers, Qt dates and bytes,
 * and words its messages in the user's language. The conversions share one mutable settings
 * object, returned by formatSettings(), so a change there alters how later text is written and
 * read. A variant is dispatched on its stored type; types without a direct route are first turned
 * into text by variantToString and then parsed by the text readers. Numeric, date and boolean
 * readers raise ConversionError for text they cannot read, while null gives zero, false or an
 * empty result. Large values pass through readBlobStream in bounded pieces.
 */
#include "platform/db/Values.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace db {

namespace {

// Day 0 of the day numbers: 1900-01-01 is day 2, and earlier dates are negative. Both directions
// of the conversion count from here, as do the second counts written out in daysToDateTime, so
// these must change together.
const QDate kEpoch(1899, 12, 30);

// Translates a Delphi-style date pattern (dd/mm/yyyy) into Qt's (dd/MM/yyyy); the last one is kept,
// since every date shown as text asks for it.
QString qtDatePattern(const QString& pattern) {
    // Kept per thread, so concurrent conversions need no lock. The test for an empty result keeps
    // the initial state, where both strings are empty, from counting as a hit.
    thread_local QString lastPattern, lastResult;
    if (pattern == lastPattern && !lastResult.isEmpty()) return lastResult;
    QString out;
    // Only the letter m changes: Qt reads lower-case m as minutes, so dd/mm/yyyy must become
    // dd/MM/yyyy to show the month.
    for (QChar c : pattern) out += (c == QLatin1Char('m') || c == QLatin1Char('M')) ? QLatin1Char('M') : c;
    lastPattern = pattern;
    lastResult = out;
    return out;
}

}  // namespace

QString fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::String:
            return QStringLiteral("String");
        case FieldType::Integer:
            return QStringLiteral("Integer");
        case FieldType::Float:
            return QStringLiteral("Float");
        case FieldType::DateTime:
            return QStringLiteral("DateTime");
        case FieldType::Blob:
            return QStringLiteral("Blob");
        case FieldType::Unknown:
            break;
    }
    return QStringLiteral("Unknown");
}

// The settings are built once, on first use, and returned by reference: a caller that assigns to
// them changes the conversions for the whole process. Only the two separators come from the system
// locale; the date pattern and the language start from the defaults of FormatSettings.
FormatSettings& formatSettings() {
    static FormatSettings settings = [] {
        FormatSettings s;
        const QLocale locale = QLocale::system();
        // The C locale says nothing about the user's habits, so under it the default comma and
        // point stay.
        if (locale.language() != QLocale::C) {
            s.decimalSeparator = locale.decimalPoint().at(0);
            s.thousandSeparator = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
        }
        return s;
    }();
    return settings;
}

// Any language number other than 2 or 3 falls back to Portuguese.
QString inUserLanguage(const QString& portuguese, const QString& spanish, const QString& english) {
    switch (formatSettings().language) {
        case 2:
            return spanish;
        case 3:
            return english;
        default:
            return portuguese;
    }
}

QString notAValidValue(const QString& text, const QString& label) {
    // The two texts go into one call of arg, which fills both places in a single pass. Chained
    // calls would also replace a %2 that the user typed inside the rejected text.
    return inUserLanguage(QStringLiteral("'%1' não é um valor válido para o campo %2."),
                          QStringLiteral("'%1' no es un valor válido para el campo %2."),
                          QStringLiteral("'%1' is not a valid value for the field %2."))
        .arg(text, label);
}

QString causeMessage(ErrorCause cause) {
    switch (cause) {
        case ErrorCause::ConnectionLost:
            return inUserLanguage(
                QStringLiteral("A conexão com o banco de dados foi perdida. A operação em andamento não foi "
                               "gravada; tente novamente quando a conexão voltar."),
                QStringLiteral("Se perdió la conexión con la base de datos. La operación en curso no se "
                               "grabó; inténtelo de nuevo cuando vuelva la conexión."),
                QStringLiteral("The connection to the database was lost. The operation in progress was not "
                               "saved; try again when the connection is back."));
        case ErrorCause::InUse:
            return inUserLanguage(
                QStringLiteral("Os dados estão em uso por outro usuário ou programa. Tente novamente em "
                               "alguns instantes."),
                QStringLiteral("Los datos están en uso por otro usuario o programa. Inténtelo de nuevo en "
                               "unos instantes."),
                QStringLiteral("The data is in use by another user or program. Try again in a moment."));
        case ErrorCause::Retryable:
            return inUserLanguage(
                QStringLiteral(
                    "Outro usuário alterou os mesmos dados ao mesmo tempo. Nada foi gravado; tente "
                    "novamente."),
                QStringLiteral("Otro usuario modificó los mismos datos al mismo tiempo. No se grabó nada; "
                               "inténtelo de nuevo."),
                QStringLiteral("Another user changed the same data at the same time. Nothing was saved; try "
                               "again."));
        // An error of no known cause has no wording of its own, so the result is an empty string
        // that the caller can test for.
        case ErrorCause::Other:
            break;
    }
    return QString();
}

double dateTimeToDays(const QDateTime& value) {
    const qint64 days = kEpoch.daysTo(value.date());
    const QTime t = value.time();
    // An invalid time counts as midnight. The fraction is added forwards even before the epoch:
    // 1899-12-29 18:00 is -1 + 0.75 = -0.25. Milliseconds are dropped.
    const int seconds = t.isValid() ? t.hour() * 3600 + t.minute() * 60 + t.second() : 0;
    return double(days) + double(seconds) / 86400.0;
}

QDateTime daysToDateTime(double days) {
    // The host database's dates run from 1 January 4712 BC to 31 December 9999.
    static const double kFirstDay = double(kEpoch.daysTo(QDate(-4712, 1, 1)));
    static const double kDayAfterLast = double(kEpoch.daysTo(QDate(9999, 12, 31))) + 1.0;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(days >= kFirstDay && days < kDayAfterLast))
        throw ConversionError(
            QStringLiteral("The day number %1 is no date: the year must be between -4712 and 9999")
                .arg(days));
    // Rounded to the second (half away from zero) so that a value survives the trip through double
    // exactly.
    const double scaled = days * 86400.0;
    // Within years 1 to 9999 the instant is built directly from the seconds since 1899-12-30.
    constexpr double kFirst = -693593.0 * 86400.0, kLast = 2958466.0 * 86400.0;
    // For example, 25569.5 days are 2209204800 seconds; less the 2209161600 up to 1970 that leaves
    // 43200, which is 1970-01-01 12:00. Adding or subtracting a half before the cast rounds to the
    // nearest second, since the cast itself cuts towards zero.
    if (scaled > kFirst && scaled < kLast) {
        const qint64 total = qint64(scaled + (scaled >= 0 ? 0.5 : -0.5));
        constexpr qint64 kUnixEpochSeconds = 25569LL * 86400;  // 1899-12-30 to 1970-01-01
        return QDateTime::fromMSecsSinceEpoch((total - kUnixEpochSeconds) * 1000, Qt::UTC);
    }
    // Days before year 1 are split into a date and a time of day. Taking the floor keeps the
    // seconds from going negative: -700000.25 gives day -700001 and 64800 seconds, which is 18:00.
    const double total = std::round(scaled);
    qint64 whole = qint64(std::floor(total / 86400.0));
    qint64 seconds = qint64(total - double(whole) * 86400.0);
    if (seconds >= 86400) {
        ++whole;
        seconds -= 86400;
    }
    return makeDateTime(kEpoch.addDays(whole), QTime(0, 0).addSecs(int(seconds)));
}

// Under UTC each wall-clock time exists exactly once, so an hour that a daylight-saving change
// skips locally is stored unchanged.
QDateTime makeDateTime(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

QDateTime currentDateTime() {
    // The local clock is read and its digits are relabelled as UTC, not converted. Milliseconds
    // are left out because the day numbers carry whole seconds only.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return makeDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

QString dayMonthYearText(const QDate& date) {
    // The buffer below has room for exactly four year digits. An invalid date reports year 0 and
    // so also leaves here, where toString gives an empty text.
    if (date.year() < 1 || date.year() > 9999) return date.toString(QStringLiteral("dd/MM/yyyy"));
    char16_t text[10];
    auto two = [](char16_t* at, int v) {
        at[0] = char16_t(u'0' + v / 10);
        at[1] = char16_t(u'0' + v % 10);
    };
    two(text, date.day());
    text[2] = u'/';
    two(text + 3, date.month());
    text[5] = u'/';
    // The year is written as two pairs of digits: 2024 gives 20 and 24, and year 7 gives 00 and
    // 07.
    two(text + 6, date.year() / 100);
    two(text + 8, date.year() % 100);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString dateTimeToText(const QDateTime& value) {
    if (!value.isValid()) return QString();
    const QString pattern = qtDatePattern(formatSettings().shortDateFormat);
    QString text = pattern == QLatin1String("dd/MM/yyyy") ? dayMonthYearText(value.date())
                                                          : value.date().toString(pattern);
    // Midnight is not shown, so a pure date and the same date at 00:00:00 give the same text;
    // textToDateTime reads that text back as midnight.
    if (value.time().isValid() && value.time() != QTime(0, 0))
        text += value.time().toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

namespace {

// "d/M/yyyy" with one or two digits for day and month, read directly: what the date parser with the
// settings' usual pattern and its one-digit form accept. Nothing when the text has another shape.
std::optional<QDate> dayMonthYear(QStringView text) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('/')) {
            if (++part > 2) return std::nullopt;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++digits[part] > 4) return std::nullopt;  // no part has more digits
            parts[part] = parts[part] * 10 + (c.unicode() - '0');
        } else {
            return std::nullopt;
        }
    }
    // Two slashes are required, with one or two digits for day and month and exactly four for the
    // year, so 1/2/24 is refused. Whether the date exists is not tested here: 31/02/2024 has the
    // right shape and comes back as an invalid QDate.
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
        return std::nullopt;
    return QDate(parts[2], parts[1], parts[0]);
}

}  // namespace

QDateTime textToDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QDateTime();
    const QString pattern = qtDatePattern(formatSettings().shortDateFormat);
    const int space = trimmed.indexOf(QLatin1Char(' '));
    const QString datePart = space < 0 ? trimmed : trimmed.left(space);
    // A text of the right shape is settled here even when the date does not exist, so the slower
    // parsers below are not asked about it again.
    std::optional<QDate> plain =
        pattern == QLatin1String("dd/MM/yyyy") ? dayMonthYear(datePart) : std::nullopt;
    QDate date = plain ? *plain : QDate::fromString(datePart, pattern);
    if (!date.isValid() && !plain) {
        // Single-digit day and month are accepted too (1/2/2024).
        QString loose = pattern;
        loose.replace(QStringLiteral("dd"), QStringLiteral("d"))
            .replace(QStringLiteral("MM"), QStringLiteral("M"));
        date = QDate::fromString(datePart, loose);
    }
    if (!date.isValid()) return QDateTime();
    QTime time(0, 0);
    // What follows the first blank must be a time, with or without seconds: 1/2/2024 8:30 gives
    // 08:30:00. An unreadable time makes the whole value invalid instead of silently becoming
    // midnight.
    if (space >= 0) {
        const QString timePart = trimmed.mid(space + 1).trimmed();
        time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!time.isValid()) time = QTime::fromString(timePart, QStringLiteral("H:mm"));
        if (!time.isValid()) return QDateTime();
    }
    return makeDateTime(date, time);
}

QString floatToText(double value) {
    if (std::isnan(value) || std::isinf(value)) return QString::number(value);
    // Codes and quantities are mostly whole: written as integers, as the general form writes them
    // (below 1e15 it uses no exponent), without its digit generation.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    // Very large and very small values come out with an exponent, which is rewritten as plain
    // digits with the trailing zeros cut off. 0.00001 first gives 1e-05, then 0.000010000000000,
    // then 0.00001, and the separator is put in last.
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'f', 15);
        text.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    }
    text.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return text;
}

bool textToFloat(const QString& text, double* out) {
    // As the platform does: only the decimal separator of the settings, no thousands separators.
    QString t = text.trimmed();
    const QChar decimal = formatSettings().decimalSeparator;
    // With a comma as the separator, 1,5 reads as 1.5 but 1.5 is refused: a point could be meant
    // as a thousands separator, and taking 1.500 for one and a half would change the value. On
    // failure the output is left untouched.
    if (t.isEmpty() || (decimal != QLatin1Char('.') && t.contains(QLatin1Char('.')))) return false;
    t.replace(decimal, QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return false;
    *out = v;
    return true;
}

// Doubles and dates go through the settings so that textToFloat and textToDateTime can read the
// result back. Byte arrays are decoded as UTF-8, the encoding variantToBytes uses for text.
QString variantToString(const QVariant& value) {
    if (isNull(value)) return QString();
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return floatToText(value.toDouble());
        case QMetaType::QDateTime:
            return dateTimeToText(value.toDateTime());
        case QMetaType::QDate:
            return dateTimeToText(makeDateTime(value.toDate()));
        case QMetaType::QByteArray:
            return QString::fromUtf8(value.toByteArray());
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value.toString();
    }
}

namespace {
// Declared as not returning, so the readers can call it in a bare if and go on with a value known
// to be good.
[[noreturn]] void conversionFailed(const QVariant& value, const char* target) {
    throw ConversionError(
        QStringLiteral("'%1' is not a valid %2").arg(variantToString(value), QLatin1String(target)));
}
}  // namespace

qint64 variantToInteger(const QVariant& value) {
    if (isNull(value)) return 0;
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Bool:
            return value.toLongLong();
        case QMetaType::Double:
        case QMetaType::Float:
            // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            return qint64(std::llround(value.toDouble()));
        case QMetaType::QDateTime:
            // Floor drops the time of day before the epoch as well: 1899-12-29 18:00 is -0.25 and
            // gives day -1, where cutting towards zero would give day 0.
            return qint64(std::floor(dateTimeToDays(value.toDateTime())));
        default:
            break;
    }
    bool ok = false;
    const QString text = variantToString(value).trimmed();
    const qint64 v = text.toLongLong(&ok);
    if (!ok) conversionFailed(value, "integer value");
    return v;
}

double variantToFloat(const QVariant& value) {
    if (isNull(value)) return 0.0;
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Bool:
            return value.toDouble();
        case QMetaType::QDateTime:
            return dateTimeToDays(value.toDateTime());
        case QMetaType::QDate:
            return dateTimeToDays(makeDateTime(value.toDate()));
        default:
            break;
    }
    double v = 0;
    if (!textToFloat(variantToString(value), &v)) conversionFailed(value, "floating point value");
    return v;
}

QDateTime variantToDateTime(const QVariant& value) {
    if (isNull(value)) return QDateTime();
    switch (value.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // A value in another time zone keeps its displayed date and time and only loses the
            // zone; converting it to UTC would shift the hour the user sees.
            return dt.timeSpec() == Qt::UTC || !dt.isValid() ? dt : makeDateTime(dt.date(), dt.time());
        }
        case QMetaType::QDate:
            return makeDateTime(value.toDate());
        // Numbers are day counts, so a count outside the supported years raises ConversionError in
        // daysToDateTime.
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::LongLong:
        case QMetaType::Int:
            return daysToDateTime(value.toDouble());
        default:
            break;
    }
    const QDateTime dt = textToDateTime(variantToString(value));
    if (!dt.isValid()) conversionFailed(value, "date");
    return dt;
}

QByteArray variantToBytes(const QVariant& value) {
    if (isNull(value)) return QByteArray();
    // Streams and byte arrays are handled before the way through text, which would decode binary
    // content as UTF-8 and could alter it.
    if (const BlobStream* stream = blobStreamOf(value)) return readBlobStream(*stream);
    if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
    return variantToString(value).toUtf8();
}

bool variantToBool(const QVariant& value) {
    if (isNull(value)) return false;
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::QString: {
            const QString t = value.toString().trimmed();
            if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
            if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
            // Text other than true or false must be a number in the settings' format: 0 is false,
            // 2 is true, and a word raises ConversionError.
            return variantToFloat(value) != 0.0;
        }
        default:
            return variantToFloat(value) != 0.0;
    }
}

// ---------------------------------------------------------------- large values from devices

const BlobStream* blobStreamOf(const QVariant& value) {
    // The pointer leads into the variant's own storage, so it holds only while that variant lives
    // and is not changed.
    return value.metaType() == QMetaType::fromType<BlobStream>()
               ? static_cast<const BlobStream*>(value.constData())
               : nullptr;
}

void readBlobStream(const BlobStream& stream, const std::function<void(const char*, qint64)>& piece) {
    constexpr qint64 kPiece = 1 << 20;
    QIODevice& device = *stream.device;
    // Rewinding lets the same stream be read more than once. A sequential device cannot seek and
    // is read from where it stands. The device pointer must not be null.
    if (!device.isSequential() && !device.seek(0))
        throw Error(QStringLiteral("The large value cannot be read: %1").arg(device.errorString()));
    // One buffer serves all the pieces, so the callback must use or copy the bytes before it
    // returns.
    QByteArray buffer(std::min(kPiece, stream.size), Qt::Uninitialized);
    for (qint64 read = 0; read < stream.size;) {
        const qint64 n = device.read(buffer.data(), std::min(kPiece, stream.size - read));
        // Zero means the device ended early and a negative count means an error; both stop the
        // read, or the loop would never finish. Pieces handed over before that are not taken back.
        if (n <= 0)
            throw Error(QStringLiteral("The large value ended after %1 of its %2 bytes: %3")
                            .arg(read)
                            .arg(stream.size)
                            .arg(device.errorString()));
        piece(buffer.constData(), n);
        read += n;
    }
}

QByteArray readBlobStream(const BlobStream& stream) {
    QByteArray bytes;
    bytes.reserve(stream.size);
    readBlobStream(stream, [&](const char* data, qint64 n) { bytes.append(data, n); });
    return bytes;
}

void writeToDevice(QIODevice& device, const char* data, qint64 size) {
    // A failed write reports -1, so comparing with the full size catches both an error and a
    // partial write. A size of zero writes nothing.
    if (size > 0 && device.write(data, size) != size)
        throw WriteError(QStringLiteral("The large value cannot be written: %1").arg(device.errorString()));
}

}  // namespace db
