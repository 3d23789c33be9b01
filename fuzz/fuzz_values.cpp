// Conversions of values in the session's formats: text read as a date or a number and written back
// reads as the same value; day counts become date-times or a conversion error; conversions between
// variants give a value or a conversion error.

#include "FuzzCheck.h"

#include "platform/db/Values.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kDateFormats[] = {"dd/mm/yyyy", "d/m/yyyy", "yyyy-mm-dd", "mm/dd/yy", "dd.mm.yyyy"};

void useSettings(FuzzedDataProvider& in) {
    db::FormatSettings& settings = db::formatSettings();
    settings.shortDateFormat = QString::fromLatin1(in.PickValueInArray(kDateFormats));
    const bool comma = in.ConsumeBool();
    settings.decimalSeparator = comma ? QLatin1Char(',') : QLatin1Char('.');
    settings.thousandSeparator = comma ? QLatin1Char('.') : QLatin1Char(',');
}

void dateText(const QString& text) {
    const QDateTime read = db::textToDateTime(text);
    if (!read.isValid()) return;
    fuzz::check(db::textToDateTime(db::dateTimeToText(read)) == read,
                "a date read from text is written back alike");
    // Only dates of the host database's calendar have a day count that converts back.
    if (read.date().year() > 9999 || read.date().year() < -4712) return;
    fuzz::check(db::daysToDateTime(db::dateTimeToDays(read)) == read,
                "a date's day count gives the same date");
}

void numberText(const QString& text) {
    double value = 0;
    if (!db::textToFloat(text, &value) || !std::isfinite(value)) return;
    double again = 0;
    fuzz::check(db::textToFloat(db::floatToText(value), &again), "a number's text reads as a number");
    // Fifteen significant digits, and at most fifteen decimals: a tiny number reads as zero.
    fuzz::check(std::fabs(again - value) <= std::max(1e-14 * std::fabs(value), 1e-15),
                "a number's text reads as the same number");
}

void dayCount(double days) {
    try {
        const QDateTime t = db::daysToDateTime(days);
        fuzz::check(t.isValid(), "a day count within the calendar is a date");
        fuzz::check(std::fabs(db::dateTimeToDays(t) - days) <= 0.5 / 86400 + 1e-9 * std::fabs(days) ||
                        t.date().year() < 1,
                    "a date-time is its day count to the second");
    } catch (const db::ConversionError&) {
        fuzz::check(!(days > -2414615.0 && days < 2958465.0), "a day count within the calendar converts");
    }
}

QVariant variant(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 6)) {
        case 0:
            return QVariant(in.ConsumeFloatingPoint<double>());
        case 1:
            return QVariant(qlonglong(in.ConsumeIntegral<qint64>()));
        case 2:
            return QVariant(in.ConsumeBool());
        case 3:
            return QVariant(QByteArray::fromStdString(in.ConsumeRandomLengthString(64)));
        case 4:
            return QVariant(QDate::fromJulianDay(in.ConsumeIntegralInRange<qint64>(-1000000000, 1000000000)));
        case 5:
            return QVariant();
        default:
            return QVariant(QString::fromStdString(in.ConsumeRandomLengthString(64)));
    }
}

// Each conversion gives a value or raises ConversionError.
template <class Convert>
void converts(Convert convert, const QVariant& v) {
    try {
        convert(v);
    } catch (const db::ConversionError& e) {
        fuzz::check(!e.message().isEmpty(), "a conversion error says why");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    useSettings(in);
    dayCount(in.ConsumeFloatingPoint<double>());
    dayCount(in.ConsumeFloatingPointInRange<double>(-2500000.0, 3000000.0));
    const QVariant v = variant(in);
    converts([](const QVariant& x) { return db::variantToString(x); }, v);
    converts([](const QVariant& x) { return db::variantToInteger(x); }, v);
    converts([](const QVariant& x) { return db::variantToFloat(x); }, v);
    converts([](const QVariant& x) { return db::variantToDateTime(x); }, v);
    converts([](const QVariant& x) { return db::variantToBool(x); }, v);
    converts([](const QVariant& x) { return db::variantToBytes(x); }, v);
    const QString text = QString::fromStdString(in.ConsumeRemainingBytesAsString());
    dateText(text);
    numberText(text);
    return 0;
}
