/*
 * Gives one dataset column its typed view of the current record and turns values into display
 * text. Reads and writes go to the dataset by the field's index, so the field keeps labels,
 * formats and flags but no value of its own. displayText() chooses formatFloat() or
 * formatDateTime() by the field's type when a display format is set, and falls back to plain
 * conversion otherwise. Number patterns are parsed into sections and kept per thread, so
 * formatting a column over many rows does not split its pattern for each value.
 */
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace db {

Field::Field(Dataset* dataset, QString name, FieldType type, int size, int index)
    : dataset_(dataset), name_(std::move(name)), type_(type), size_(size), index_(index) {}

void Field::setValue(const QVariant& value) { dataset_->setCurrentValue(index_, value); }

QVariant Field::oldValue() const { return dataset_->originalValue(index_); }

bool Field::isNull() const { return db::isNull(value()); }

bool Field::modified() const { return dataset_->fieldModified(index_); }

// Empty text is stored as Null; coerce() makes the same choice for String fields, so both routes
// agree.
void Field::setAsString(const QString& text) { setValue(text.isEmpty() ? QVariant() : QVariant(text)); }

QVariant Field::coerce(const QVariant& value) const {
    if (db::isNull(value)) return QVariant();
    try {
        switch (type_) {
            case FieldType::String: {
                // The emptiness test comes after the conversion, because a value that is not Null
                // can still convert to an empty text.
                const QString s = variantToString(value);
                return s.isEmpty() ? QVariant() : QVariant(s);
            }
            case FieldType::Integer: return QVariant(qlonglong(variantToInteger(value)));
            case FieldType::Float: return QVariant(variantToFloat(value));
            case FieldType::DateTime: return QVariant(variantToDateTime(value));
            case FieldType::Blob: return QVariant(variantToBytes(value));
            case FieldType::Unknown: return value;
        }
    } catch (const ConversionError&) {
        // Said to the user who typed it, naming the field by its label.
        throw ConversionError(notAValidValue(variantToString(value), displayLabel()));
    }
    return value;
}

QString Field::displayText() const {
    const QVariant v = value();
    if (db::isNull(v)) return QString();
    if (!displayFormat_.isEmpty()) {
        // Only numbers and dates follow the format; a String or Blob field with one set still
        // shows its plain text.
        if (type_ == FieldType::Integer || type_ == FieldType::Float) return formatFloat(displayFormat_, variantToFloat(v));
        if (type_ == FieldType::DateTime) return formatDateTime(displayFormat_, variantToDateTime(v));
    }
    return variantToString(v);
}

namespace {

// One section of a FormatFloat pattern, read once per pattern.
struct FloatSection {
    bool literal = false;  // no digit placeholder: the text stands as the result
    QString prefix, suffix;
    bool grouping = false;
    // Counts of '0' and '#' placeholders: "#,##0.0#" gives minInt 1, minFrac 1 and maxFrac 2.
    int minInt = 0, minFrac = 0, maxFrac = 0;
};

// Splits a section at its first and last placeholder. "$#,##0.0# kg" has them at positions 1 and
// 8, which leaves the prefix "$", the suffix " kg" and the body "#,##0.0#" to count digits in.
FloatSection readSection(const QString& p) {
    FloatSection s;
    // Literal text before and after the digit placeholders is kept as it stands.
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (firstPh < 0) firstPh = i;
            lastPh = i;
        }
    }
    if (firstPh < 0) {
        s.literal = true;
        s.prefix = p;
        return s;
    }
    s.prefix = p.left(firstPh);
    s.suffix = p.mid(lastPh + 1);
    const QString body = p.mid(firstPh, lastPh - firstPh + 1);
    s.grouping = body.contains(QLatin1Char(','));
    const int dot = int(body.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    s.minInt = int(intPart.count(QLatin1Char('0')));
    s.minFrac = int(fracPart.count(QLatin1Char('0')));
    s.maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    return s;
}

struct FloatPattern {
    FloatSection positive, negative, zero;
    bool hasNegative = false, hasZero = false;
};

// A program uses a handful of patterns, each on many values.
const FloatPattern& floatPattern(const QString& pattern) {
    // One cache per thread needs no lock. The returned reference points into the hash and holds
    // only until the next call on this thread, which may insert or clear; formatFloat() makes one
    // call and is done with it before it returns.
    thread_local QHash<QString, FloatPattern> read;
    if (const auto it = read.constFind(pattern); it != read.cend()) return *it;
    // Bounds the memory when patterns are built at run time; a dropped pattern is simply parsed
    // again.
    if (read.size() >= 256) read.clear();
    const QStringList sections = pattern.split(QLatin1Char(';'));
    FloatPattern f;
    // Splitting an empty pattern still yields one empty section, so index 0 exists.
    f.positive = readSection(sections[0]);
    // An empty section counts as absent: with "0.00;;none" a negative value uses the first section
    // with a minus sign, and zero shows as "none".
    f.hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    if (f.hasNegative) f.negative = readSection(sections[1]);
    f.hasZero = sections.size() > 2 && !sections[2].isEmpty();
    if (f.hasZero) f.zero = readSection(sections[2]);
    return *read.insert(pattern, f);
}

}  // namespace

QString formatFloat(const QString& pattern, double value) {
    // Delphi's FormatFloat for the usual patterns: optional thousands grouping (','), a decimal
    // point, '0' for a digit always shown and '#' for an optional one. Sections (';') choose a
    // pattern for negative values and zero.
    const FloatPattern& f = floatPattern(pattern);
    // A negative section supplies its own sign: "0.00;(0.00)" shows -5 as "(5.00)" with no minus
    // added.
    const bool negativeSection = value < 0 && f.hasNegative;
    const FloatSection& s = negativeSection ? f.negative : value == 0 && f.hasZero ? f.zero : f.positive;
    if (s.literal) return s.prefix;

    // The digits as Qt rounds them, then one pass into the result.
    const QString number = QString::number(std::fabs(value), 'f', s.maxFrac);
    // The views point into number, which must stay alive and unchanged until the result is built.
    const QStringView digits(number);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QStringView intDigits = point < 0 ? digits : digits.left(point);
    QStringView fracDigits = point < 0 ? QStringView() : digits.mid(point + 1);
    // No minus sign before a value that shows as zero.
    const bool shownZero = std::all_of(
        digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
    while (fracDigits.size() > s.minFrac && fracDigits.endsWith(QLatin1Char('0'))) fracDigits.chop(1);
    // Without a '0' before the point a lone integer zero is dropped: in "#.##" 0.5 shows as ".5"
    // and 0 as an empty text.
    if (intDigits == QLatin1String("0") && s.minInt == 0) intDigits = QStringView();

    const FormatSettings& fs = formatSettings();
    const bool grouping = s.grouping && !fs.thousandSeparator.isNull();
    // Short integer parts are padded on the left: 42 in "0000" has two digits and gets two zeros,
    // "0042".
    const qsizetype intLength = std::max<qsizetype>(intDigits.size(), s.minInt);
    const qsizetype padding = intLength - intDigits.size();
    QString out;
    out.reserve(s.prefix.size() + 1 + intLength + intLength / 3 + 1 + fracDigits.size() + s.suffix.size());
    out += s.prefix;
    // The sign follows the prefix, so -5 in "$0" reads "$-5"; -0.001 in "0.00" rounds to zero and
    // gets none.
    if (value < 0 && !negativeSection && !shownZero) out += QLatin1Char('-');
    for (qsizetype i = 0; i < intLength; ++i) {
        // A separator goes where the digits left are a multiple of three: for 1234567 at i = 1 and
        // i = 4. Padding zeros are counted as digits too.
        if (grouping && i > 0 && (intLength - i) % 3 == 0) out += fs.thousandSeparator;
        out += i < padding ? QChar(QLatin1Char('0')) : intDigits[i - padding];
    }
    if (!fracDigits.isEmpty()) {
        out += fs.decimalSeparator;
        out += fracDigits;
    }
    out += s.suffix;
    return out;
}

QString formatDateTime(const QString& pattern, const QDateTime& value) {
    if (!value.isValid()) return QString();
    // Delphi tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss; "mm" after h is minutes.
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    // Only the letter tokens change this flag, so it survives separators and quoted text: in
    // "dd/mm/yyyy hh:mm" the first mm is the month and the second, after hh and the colon, the
    // minutes.
    bool lastWasHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c) ++n;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (c == QLatin1Char('d')) {
            out += n == 1 ? QString::number(d.day()) : n == 2 ? two(d.day()) : d.toString(n == 3 ? QStringLiteral("ddd") : QStringLiteral("dddd"));
            lastWasHour = false;
        } else if (c == QLatin1Char('m')) {
            if (lastWasHour)
                out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            else
                out += n == 1 ? QString::number(d.month()) : n == 2 ? two(d.month()) : d.toString(n == 3 ? QStringLiteral("MMM") : QStringLiteral("MMMM"));
            lastWasHour = false;
        } else if (c == QLatin1Char('y')) {
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
            lastWasHour = false;
        } else if (c == QLatin1Char('h')) {
            out += n == 1 ? QString::number(t.hour()) : two(t.hour());
            lastWasHour = true;
        } else if (c == QLatin1Char('n')) {
            out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            lastWasHour = false;
        } else if (c == QLatin1Char('s')) {
            out += n == 1 ? QString::number(t.second()) : two(t.second());
            lastWasHour = false;
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('/');
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // The closing quote must be the same character as the opening one, so each kind can
            // hold the other. Without a closing quote the rest of the pattern is literal. The
            // position is set here, and the continue skips the usual step by n.
            const int end = int(pattern.indexOf(pattern[i], i + 1));
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        } else {
            out += pattern.mid(i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace db
