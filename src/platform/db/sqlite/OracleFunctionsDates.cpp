// Dates in the Oracle built-ins on SQLite: day counts and their parts, date format models (the text
// of a date and a date read from text), TRUNC and ROUND of a date to a unit, ADD_MONTHS, LAST_DAY,
// MONTHS_BETWEEN and SYSDATE.

#include "platform/db/sqlite/OracleFunctionsCommon.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace db::sqlite::oracle {

// ---------------------------------------------------------------------------------------------
// Day counts
// ---------------------------------------------------------------------------------------------

namespace {

// Dates: REAL days since 1899-12-30, the time of day as the fraction. Oracle's dates run from
// 1 January 4712 BC to 31 December 9999; a day count outside is no date.
const QDate kEpoch(1899, 12, 30);
// QDate has no year 0, so -4712 means 4712 BC. kEpoch must stay declared above these two
// constants, as they are initialised from it in order of declaration.
const double kFirstDay = double(kEpoch.daysTo(QDate(-4712, 1, 1)));
// An exclusive bound: the extra day lets times on 31 December 9999 through.
const double kDayAfterLast = double(kEpoch.daysTo(QDate(9999, 12, 31))) + 1.0;

[[noreturn]] void dateOutOfRange() {
    throw FunctionError(QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
}

double checkedDays(double days) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(days >= kFirstDay && days < kDayAfterLast)) dateOutOfRange();
    return days;
}

}  // namespace

// Date results leave through here, so they are range-checked and marked. The mark is set after the
// value because setting a value replaces the previous result.
void resultDate(sqlite3_context* ctx, double days) {
    sqlite3_result_double(ctx, checkedDays(days));
    sqlite3_result_subtype(ctx, kDateSubtype);
}

namespace {

struct DateTime {
    QDate date;
    int seconds = 0;  // since midnight
};

DateTime splitDays(double days) {
    // Rounding to whole seconds comes before the split because most times of day have no exact
    // binary fraction. A count a hair below midnight thus moves to the next day instead of showing
    // 23:59:59.
    const double total = std::round(checkedDays(days) * 86400.0);
    // floor, not truncation, keeps the seconds positive before the epoch: -0.25 gives day -1 and
    // 64800 seconds, which is 29 December 1899, 18:00.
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// Date format models
// ---------------------------------------------------------------------------------------------

namespace {

// Names are stored in capitals, which caseLike relies on. Months are indexed from January = 0.
// Both language tables must keep the same order, since the index alone identifies a month or day.
struct Names {
    std::array<const char16_t*, 12> months;
    std::array<const char16_t*, 12> monthsShort;
    std::array<const char16_t*, 7> days;  // Sunday first
    std::array<const char16_t*, 7> daysShort;
};

// Also the fallback when a date is read in a Portuguese session.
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
    // The padding width of full names in one language: 9 for English days (WEDNESDAY), 13 for
    // Portuguese ones (SEGUNDA-FEIRA).
    qsizetype width = 0;
    for (const char16_t* name : names) width = std::max(width, QStringView(name).size());
    return int(width);
}

// parseDateFormat takes the first word that fits, so a word must stand before any other that
// begins it: DDD before DD, and DD, DAY and DY before D.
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

// Upper, lower or capitalised like the letters of the format element.
QString caseLike(const QString& name, const QString& element) {
    // The first two letters of the element decide: for MARCH, 'month' gives march, 'MONTH' gives
    // MARCH and 'Month' gives March. The element must not be empty; those from parseDateFormat
    // never are, being the matched keyword itself.
    if (element.at(0).isLower()) return name.toLower();
    if (element.size() > 1 && element.at(1).isUpper()) return name;
    return name.left(1) + name.mid(1).toLower();
}

}  // namespace

// Scans from left to right, trying quoted text, then keywords, then single separators:
// 'DD/MM/YYYY' yields Day, '/', Month, '/', Year4. An empty format yields an empty list.
std::vector<DateItem> parseDateFormat(const QString& format) {
    std::vector<DateItem> items;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
            // A quote without its partner is an error rather than literal text up to the end.
            if (close < 0) throw FunctionError(QStringLiteral("date format not recognized"));
            items.push_back({DateElement::Literal, format.mid(i + 1, close - i - 1)});
            i = int(close) + 1;
            continue;
        }
        bool matched = false;
        for (const DateKeyword& keyword : kDateKeywords) {
            const QLatin1String word(keyword.word);
            if (format.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
                // The spelling in the format is stored, not the table's capitals, because
                // formatDate takes the letter case of names from it.
                items.push_back({keyword.element, format.mid(i, word.size())});
                i += int(word.size());
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // Blanks and these marks may stand unquoted. Any other character that starts no keyword
        // falls through to the error.
        if (c.isSpace() || QStringView(u"/-,.;:").contains(c)) {
            items.push_back({DateElement::Literal, QString(c)});
            ++i;
            continue;
        }
        throw FunctionError(QStringLiteral("date format not recognized"));
    }
    return items;
}

QString formatDate(double days, const QString& format, const Nls& nls) {
    // The split also refuses day counts outside the calendar before any text is built.
    const DateTime dt = splitDays(days);
    const QDate& date = dt.date;
    const int hour = dt.seconds / 3600;
    const int minute = dt.seconds / 60 % 60;
    const int second = dt.seconds % 60;
    const Names& names = namesOf(nls);
    // True means padding is off. FM flips it for the elements that follow: for 5 March, 'FMDD/MM'
    // gives 5/3 and 'FMDD/FMMM' gives 5/03.
    bool fill = false;
    QString out;
    auto number = [&](qint64 value, int width) {
        // Numbers are filled with leading zeros up to the width.
        out += fill ? QString::number(value) : QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    auto name = [&](const char16_t* text, const QString& element, int width) {
        QString value = caseLike(QString::fromUtf16(text), element);
        // Names are filled with trailing blanks, so columns of full names line up; a width of 0
        // adds none.
        out += fill ? value : value.leftJustified(width, QLatin1Char(' '));
    };
    // Qt counts Monday as 1 up to Sunday as 7; the remainder turns Sunday into 0, as the name
    // tables need.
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
                // RRRR differs from YYYY when text is read, not when it is written.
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
                // The width is the longest month name of the session's language, so MAY is
                // followed by six blanks in English unless FM is on.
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
                // Sunday is 1 and Saturday 7, whatever the session's language.
                out += QString::number(dayOfWeek + 1);
                break;
            case DateElement::Hour24:
                number(hour, 2);
                break;
            case DateElement::Hour12:
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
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
                // The hour picks the word; AM and PM in a format mean the same and contribute just
                // their letter case.
                out += caseLike(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), item.text);
                break;
            case DateElement::MeridianDots:
                out += caseLike(hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), item.text);
                break;
            case DateElement::Quarter:
                // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
                out += QString::number((date.month() - 1) / 3 + 1);
                break;
            case DateElement::Julian:
                number(date.toJulianDay(), 7);
                break;
        }
    }
    return out;
}

namespace {

// Reads a month or day name (full or short, in the session's language or in English) at `pos`.
template <size_t N>
int matchName(const QString& text, int& pos, const std::array<const char16_t*, N>& full,
              const std::array<const char16_t*, N>& shortNames) {
    // Full names are tried before short ones; otherwise MAR would match the start of MARCH and
    // leave CH unread. pos moves on a match alone, so after -1 the caller can try another language
    // at the same place.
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

}  // namespace

double parseDate(const QString& text, const QString& format, const Nls& nls) {
    // Elements absent from the text keep these defaults: the first day of the current month at
    // midnight. A dayOfYear or julian of 0 and a secondsOfDay of -1 mean not given.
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
    // Takes at most maxDigits digits but accepts fewer, so '5/3' can be read with DD/MM and
    // '20240131' splits correctly without separators.
    auto readNumber = [&](int maxDigits) {
        skipBlanks();
        int start = pos;
        while (pos < length && pos - start < maxDigits && text.at(pos).isDigit()) ++pos;
        if (pos == start) fail("a non-numeric character was found where a numeric was expected");
        return text.mid(start, pos - start).toLongLong();
    };
    // Picks the century nearest in spirit to today by halves: while the current year ends in 00 to
    // 49, 24 becomes 2024 and 75 becomes 1975; in 2060, 10 would become 2110 and 75 would become
    // 2075.
    auto roundYear = [&](int twoDigits) {
        const int century = today.year() / 100 * 100;
        const int current = today.year() % 100;
        if (twoDigits < 50) return current < 50 ? century + twoDigits : century + 100 + twoDigits;
        return current < 50 ? century - 100 + twoDigits : century + twoDigits;
    };
    for (const DateItem& item : parseDateFormat(format)) {
        // Fill and exact modes have no effect on reading.
        if (item.element == DateElement::FillMode || item.element == DateElement::Exact) continue;
        // Blanks before an element are optional, which also means that a blank in the format has
        // usually been consumed by the time its literal is reached.
        skipBlanks();
        if (pos >= length) break;  // missing trailing elements take their defaults
        switch (item.element) {
            case DateElement::Literal:
                // A literal that is not found is no error: the other branch skips whatever
                // punctuation is there, possibly none. '31-01-2024' and '31012024' are therefore
                // both read by 'DD/MM/YYYY'.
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
                // Blanks were skipped before start was taken, so the difference counts digits. One
                // or two digits are rounded to a century; three or four are the year as written.
                if (pos - start <= 2) year = roundYear(year);
                break;
            }
            case DateElement::Year3:
                year = today.year() / 1000 * 1000 + int(readNumber(3));
                break;
            case DateElement::Year2:
                // YY stays in the current century, where RR may leave it: in 2024, '99' is 2099
                // with YY and 1999 with RR.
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
                // English names are accepted in any session, after the session's own.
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
                // The name must be a known weekday, but it is not compared with the date that
                // results.
                if (matchName(text, pos, names.days, names.daysShort) < 0 &&
                    matchName(text, pos, kEnglish.days, kEnglish.daysShort) < 0)
                    fail("not a valid day of the week");
                break;
            }
            case DateElement::DayOfWeek:
                // The digit is consumed to move past it and otherwise ignored.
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
                        // The first letter is enough to tell the two halves of the day apart.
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
    // Text left after the last element is an error, whereas text that ends early is not.
    if (pos < length) fail("date format picture ends before converting entire input string");
    // An AM or PM mark imposes the 12-hour clock even beside HH24. The remainder maps 12 to 0
    // before the afternoon is added: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
    if (hour12 || meridian) {
        if (hour < 1 || hour > 12) fail("hour must be between 1 and 12");
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23) fail("hour must be between 0 and 23");
    if (minute > 59) fail("minutes must be between 0 and 59");
    if (second > 59) fail("seconds must be between 0 and 59");
    if (month < 1 || month > 12) fail("not a valid month");
    QDate date;
    // A Julian day outranks a day of the year, which outranks month and day. The calendar range is
    // not tested here; resultDate and splitDays do that when the day count is used.
    if (julian > 0) {
        date = QDate::fromJulianDay(julian);
    } else if (dayOfYear > 0) {
        // The limit depends on the year, so this waits until the whole text is read: day 60 is 29
        // February in 2024 but 1 March in 2023. Year 0 gives an invalid QDate with no days, so it
        // fails here too.
        if (dayOfYear > QDate(year, 1, 1).daysInYear())
            fail("day of year must be between 1 and 365 (366 for leap year)");
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
    } else {
        // The month was checked above, so the first of the month is a valid date for any year but
        // 0, and its length settles whether the day exists.
        if (year == 0 || day < 1 || day > QDate(year, month, 1).daysInMonth())
            fail("day of month must be between 1 and last day of month");
        date = QDate(year, month, day);
    }
    // Seconds of the day replace hour, minute and second when both are given. Five digits can
    // reach 99999, hence the check that follows.
    const int seconds = secondsOfDay >= 0 ? secondsOfDay : hour * 3600 + minute * 60 + second;
    if (seconds >= 86400) fail("seconds in day must be between 0 and 86399");
    return joinDays(date, seconds);
}

// A date argument: a REAL day count as it is, or text read with the session's date format (an
// optional time of day may follow).
double dateOf(sqlite3_value* v, const Nls& nls) {
    // A number passes without a range check; the callers' splitDays makes it.
    if (isNumeric(v)) return sqlite3_value_double(v);
    return parseDate(rawText(v), nls.dateFormat + QStringLiteral(" HH24:MI:SS"), nls);
}

// ---------------------------------------------------------------------------------------------
// Date functions
// ---------------------------------------------------------------------------------------------

// TRUNC and ROUND of a date to the unit of a format element.
double dateToUnit(double days, const QString& format, bool round) {
    const DateTime dt = splitDays(days);
    const QDate d = dt.date;
    // The whole format must equal one unit name, unlike in parseDateFormat, where elements
    // combine.
    const QString unit = format.trimmed().toUpper();
    auto in = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* w) { return unit == QLatin1String(w); });
    };
    // Rounding goes up from noon, 43200 seconds.
    if (in({"DD", "DDD", "J"})) return joinDays(round && dt.seconds >= 43200 ? d.addDays(1) : d, 0);
    if (in({"MM", "MON", "MONTH", "RM"})) {
        const QDate first(d.year(), d.month(), 1);
        // From the 16th on a date rounds to the next month, whatever the month's length.
        return joinDays(round && d.day() >= 16 ? first.addMonths(1) : first, 0);
    }
    if (in({"YYYY", "SYYYY", "YYY", "YY", "Y", "YEAR", "SYEAR", "RRRR", "RR"})) {
        const QDate first(d.year(), 1, 1);
        // July is the first month that rounds up to the next year.
        return joinDays(round && d.month() >= 7 ? first.addYears(1) : first, 0);
    }
    if (in({"Q"})) {
        const QDate first(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        const int monthInQuarter = (d.month() - 1) % 3;
        // The middle of a quarter is the 16th of its second month: 16 May rounds to 1 July, 15 May
        // to 1 April.
        const bool up = round && (monthInQuarter == 2 || (monthInQuarter == 1 && d.day() >= 16));
        return joinDays(up ? first.addMonths(3) : first, 0);
    }
    if (in({"CC", "SCC"})) {
        // Centuries start in a year ending in 01, so 2000 belongs to 1901 and 2024 to 2001.
        // Rounding goes up from the 51st year: 2051 gives 2101.
        const QDate first((d.year() - 1) / 100 * 100 + 1, 1, 1);
        return joinDays(round && d.year() - first.year() >= 50 ? first.addYears(100) : first, 0);
    }
    if (in({"DAY", "DY", "D", "IW"})) {
        // IW weeks start on Monday, the others on Sunday; offset is the number of days since that
        // start.
        const int offset = unit == QLatin1String("IW") ? d.dayOfWeek() - 1 : d.dayOfWeek() % 7;
        const QDate first = d.addDays(-offset);
        // Half a week is three and a half days, so a Sunday week rounds up from Wednesday noon and
        // an IW week from Thursday noon.
        const bool up = round && offset * 86400 + dt.seconds >= 3 * 86400 + 43200;
        return joinDays(up ? first.addDays(7) : first, 0);
    }
    if (in({"HH", "HH12", "HH24"})) {
        // The hour may reach 24: 23:40 rounds to 24, and adding 24 / 24.0 lands on the next
        // midnight without a special case.
        const int hour = dt.seconds / 3600 + (round && dt.seconds % 3600 >= 1800 ? 1 : 0);
        return joinDays(d, 0) + hour / 24.0;
    }
    if (in({"MI"})) {
        // Works like the hours, with up to 1440 minutes carrying into the next day.
        const int minute = dt.seconds / 60 + (round && dt.seconds % 60 >= 30 ? 1 : 0);
        return joinDays(d, 0) + minute / 1440.0;
    }
    throw FunctionError(QStringLiteral("date format not recognized"));
}

void addMonthsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const DateTime dt = splitDays(dateOf(argv[0], nls));
    const qint64 months = integerArgument(argv[1], nls);
    // More months than the calendar of dates holds can only leave it.
    constexpr qint64 kCalendarMonths = (9999 + 4712) * 12;
    // The check stands before the cast to int below, which could otherwise turn a huge count into
    // a small one.
    if (months > kCalendarMonths || months < -kCalendarMonths) dateOutOfRange();
    // A date on the last day of its month stays on the last day: 29 February 2024 plus one month
    // is 31 March.
    const bool lastDay = dt.date.day() == dt.date.daysInMonth();
    // Counting from the first of the month keeps the addition free of day clipping, which the next
    // step does by its own rule.
    const QDate target = QDate(dt.date.year(), dt.date.month(), 1).addMonths(int(months));
    // Other days are kept where the target month has them: 30 January 2024 plus one month gives
    // min(30, 29), so 29 February.
    const int day = lastDay ? target.daysInMonth() : std::min(dt.date.day(), target.daysInMonth());
    resultDate(ctx, joinDays(QDate(target.year(), target.month(), day), dt.seconds));
}

void lastDayFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const DateTime dt = splitDays(dateOf(argv[0], nlsOf(ctx)));
    // The time of day is carried over unchanged.
    resultDate(ctx, joinDays(QDate(dt.date.year(), dt.date.month(), dt.date.daysInMonth()), dt.seconds));
}

void monthsBetweenFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNullish(argc, argv)) return sqlite3_result_null(ctx);
    const Nls& nls = nlsOf(ctx);
    const DateTime a = splitDays(dateOf(argv[0], nls));
    const DateTime b = splitDays(dateOf(argv[1], nls));
    const int months = (a.date.year() - b.date.year()) * 12 + a.date.month() - b.date.month();
    const bool bothLast = a.date.day() == a.date.daysInMonth() && b.date.day() == b.date.daysInMonth();
    // The same day of the month, or the last day in both months, gives a whole number and ignores
    // the times: 29 February 2024 against 31 January 2024 is exactly 1.
    if (a.date.day() == b.date.day() || bothLast) return sqlite3_result_double(ctx, months);
    // The rest counts in months of 31 days, times included: from 1 January to 15 March 2024 is 2 +
    // 14 / 31, about 2.45. The part can be negative and then reduces the whole months.
    const double dayPart = (a.date.day() + a.seconds / 86400.0) - (b.date.day() + b.seconds / 86400.0);
    sqlite3_result_double(ctx, months + dayPart / 31.0);
}

void sysdateFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    // The local clock is read once, so date and time cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    resultDate(ctx, joinDays(now.date(), QTime(0, 0).secsTo(now.time())));
}

}  // namespace db::sqlite::oracle
