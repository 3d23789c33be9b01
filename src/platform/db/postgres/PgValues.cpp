#include "platform/db/postgres/PostgresPrivate.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace db::postgres::detail {

namespace {

// The SQLSTATE packed as PostgreSQL packs it (six bits per character).
int sqlstateCode(const char* state) {
    if (!state) return 0;
    int code = 0;
    for (int i = 0; i < 5 && state[i]; ++i) code |= ((state[i] - '0') & 0x3F) << (6 * i);
    return code;
}

// Quotient and remainder of a division rounded down (the remainder never negative), for times before
// 2000-01-01.
std::pair<qint64, qint64> divideDown(qint64 value, qint64 by) {
    qint64 quotient = value / by;
    qint64 rest = value % by;
    if (rest < 0) {
        rest += by;
        --quotient;
    }
    return {quotient, rest};
}

// The layer's day count of a whole number of seconds since 2000-01-01, built as dateTimeToDays builds it.
double daysOfSeconds(qint64 seconds) {
    const auto [days, rest] = divideDown(seconds, 86400);
    return double(days + kEpochDays) + double(rest) / 86400.0;
}

double daysOfMicros(qint64 micros) {
    // Whole seconds, rounded to the nearest one.
    const auto [seconds, rest] = divideDown(micros, 1000000);
    return daysOfSeconds(rest >= 500000 ? seconds + 1 : seconds);
}

std::optional<double> numericValue(const char* p, int length) {
    if (length < 8) return std::nullopt;
    const int ndigits = qFromBigEndian<qint16>(p);
    const int weight = qFromBigEndian<qint16>(p + 2);
    const quint16 sign = qFromBigEndian<quint16>(p + 4);
    if (sign == 0xC000) return std::nan("");
    if (sign == 0xD000) return HUGE_VAL;
    if (sign == 0xF000) return -HUGE_VAL;
    if (length < 8 + 2 * ndigits) return std::nullopt;
    const bool negative = sign == 0x4000;
    // Exact while the digits fit 2^53 and the scale is a power of ten a double holds exactly.
    quint64 whole = 0;
    bool exact = ndigits <= 4;
    for (int i = 0; i < ndigits && exact; ++i) whole = whole * 10000 + qFromBigEndian<quint16>(p + 8 + 2 * i);
    const int exponent = 4 * (weight - ndigits + 1);
    if (exact && whole < (quint64(1) << 53) && exponent >= -22 && exponent <= 22) {
        static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        double v = double(whole);
        v = exponent >= 0 ? v * powers[exponent] : v / powers[-exponent];
        return negative ? -v : v;
    }
    QByteArray text = negative ? "-" : "";
    for (int i = 0; i < ndigits; ++i)
        text += QByteArray::number(qFromBigEndian<quint16>(p + 8 + 2 * i)).rightJustified(4, '0');
    if (ndigits == 0) text += '0';
    text += 'e' + QByteArray::number(exponent);
    return text.toDouble();
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+zone]" as PostgreSQL writes dates in ISO style.
std::optional<double> isoDays(const char* p, int length) {
    auto digits = [&](int at, int count) -> int {
        if (at + count > length) return -1;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = p[at + i];
            if (c < '0' || c > '9') return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (length >= 19 && p[10] == ' ') {
        hour = digits(11, 2);
        minute = digits(14, 2);
        second = digits(17, 2);
        if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
        if (length > 20 && p[19] == '.' && p[20] >= '5') ++second;
    }
    return dateTimeToDays(makeDateTime(date, QTime(0, 0).addSecs(hour * 3600 + minute * 60 + second))) +
           (hour * 3600 + minute * 60 + second == 86400 ? 1.0 : 0.0);
}

// What an error means by its SQLSTATE. An error without one comes from libpq itself: when the
// connection is dead (it may not say so yet, as when the server closed it under a statement: reading
// once more tells), the connection was lost.
ErrorCause causeOf(PGconn* conn, const char* state) {
    if (!state && conn &&
        (PQstatus(conn) == CONNECTION_BAD || !PQconsumeInput(conn) || PQstatus(conn) == CONNECTION_BAD))
        return ErrorCause::ConnectionLost;
    const QByteArrayView s(state ? state : "");
    // Connection exceptions, and the server shutting down or not taking connections.
    if (s.startsWith("08") || s == "57P01" || s == "57P02" || s == "57P03") return ErrorCause::ConnectionLost;
    if (s == "55P03") return ErrorCause::InUse;  // lock_not_available: lock_timeout passed
    if (s == "40P01" || s == "40001") return ErrorCause::Retryable;
    return ErrorCause::Other;
}

}  // namespace

QByteArray sqlstateOf(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QByteArray(state) : QByteArray();
}

// The engine's message: the primary message only, which never quotes the statement.
DatabaseError errorOf(PGconn* conn, const PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (primary) return DatabaseError(QString::fromUtf8(primary), sqlstateCode(state), causeOf(conn, state));
    // No result: the connection's own message, first line only (later lines may quote the statement).
    QString text = QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory").trimmed();
    text = text.section(QLatin1Char('\n'), 0, 0);
    if (text.startsWith(QLatin1String("ERROR:"))) text = text.mid(6).trimmed();
    return DatabaseError(text.isEmpty() ? QStringLiteral("The database connection failed") : text, 0,
                         causeOf(conn, nullptr));
}

bool failed(const PGresult* r) {
    if (!r) return true;
    const ExecStatusType s = PQresultStatus(r);
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_SINGLE_TUPLE && s != PGRES_EMPTY_QUERY;
}

FieldType fieldTypeOf(Oid type) {
    switch (type) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return FieldType::Integer;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return FieldType::Float;
        case kDate:
        case kTimestamp:
        case kTimestamptz:
            return FieldType::DateTime;
        case kBytea:
            return FieldType::Blob;
        default:
            return FieldType::String;
    }
}

// Types read in binary; a result with any other type is read as text.
bool binaryReadable(Oid type) {
    switch (type) {
        case kBool:
        case kBytea:
        case kChar:
        case kName:
        case kInt8:
        case kInt2:
        case kInt4:
        case kText:
        case kOid:
        case kFloat4:
        case kFloat8:
        case kUnknown:
        case kBpchar:
        case kVarchar:
        case kDate:
        case kTimestamp:
        case kNumeric:
        case kVoid:
            return true;
        default:
            return false;
    }
}

QByteArray hexBytes(const char* p, int length) {
    if (length >= 2 && p[0] == '\\' && p[1] == 'x') return QByteArray::fromHex(QByteArray(p + 2, length - 2));
    return QByteArray(p, length);
}

// Values of one column as the server sends them.
void packCell(RowBuilder& row, const PGresult* r, int tuple, int column, Oid type, FieldType field,
              bool binary) {
    const int n = PQgetlength(r, tuple, column);
    if (binary) {
        // No binary value of these types is empty, and an empty text is Null in the host database:
        // a length of zero is Null.
        if (n == 0) return row.addNull();
        const char* p = PQgetvalue(r, tuple, column);
        switch (type) {
            case kInt2:
                return row.addInteger(qFromBigEndian<qint16>(p));
            case kInt4:
                return row.addInteger(qFromBigEndian<qint32>(p));
            case kInt8:
                return row.addInteger(qFromBigEndian<qint64>(p));
            case kOid:
                return row.addInteger(qFromBigEndian<quint32>(p));
            case kBool:
                return row.addInteger(p[0] ? 1 : 0);
            case kFloat4:
                return row.addFloat(double(qFromBigEndian<float>(p)));
            case kFloat8:
                return row.addFloat(qFromBigEndian<double>(p));
            case kNumeric: {
                const std::optional<double> v = numericValue(p, n);
                return v ? row.addFloat(*v) : row.addNull();
            }
            case kTimestamp: {
                const qint64 micros = qFromBigEndian<qint64>(p);
                if (micros == std::numeric_limits<qint64>::max() ||
                    micros == std::numeric_limits<qint64>::min())
                    return row.addNull();  // infinity
                return row.addDateTime(daysOfMicros(micros));
            }
            case kDate: {
                const qint32 days = qFromBigEndian<qint32>(p);
                if (days == std::numeric_limits<qint32>::max() || days == std::numeric_limits<qint32>::min())
                    return row.addNull();
                return row.addDateTime(double(days + kEpochDays));
            }
            case kBytea:
                return row.addBlob(p, size_t(n));
            default:
                return row.addText(p, size_t(n));
        }
    }
    if (PQgetisnull(r, tuple, column)) return row.addNull();
    const char* p = PQgetvalue(r, tuple, column);
    switch (field) {
        case FieldType::Integer:
            if (type == kBool) return row.addInteger(p[0] == 't' ? 1 : 0);
            return row.addInteger(QByteArray::fromRawData(p, n).toLongLong());
        case FieldType::Float:
            return row.addFloat(QByteArray::fromRawData(p, n).toDouble());
        case FieldType::DateTime: {
            const std::optional<double> days = isoDays(p, n);
            return days ? row.addDateTime(*days) : row.addNull();
        }
        case FieldType::Blob: {
            const QByteArray bytes = hexBytes(p, n);
            return bytes.isEmpty() ? row.addNull() : row.addBlob(bytes.constData(), size_t(bytes.size()));
        }
        default:
            return n == 0 ? row.addNull() : row.addText(p, size_t(n));
    }
}

// Copies one packed row (as RowBuilder wrote it) into `row`.
const uint8_t* replayRow(const uint8_t* p, int cells, RowBuilder& row) {
    auto varint = [&p]() {
        uint64_t v = 0;
        int shift = 0;
        while (*p & 0x80) {
            v |= uint64_t(*p++ & 0x7F) << shift;
            shift += 7;
        }
        v |= uint64_t(*p++) << shift;
        return v;
    };
    for (int c = 0; c < cells; ++c) {
        const CellTag tag = CellTag(*p++);
        switch (tag) {
            case CellTag::Null:
                row.addNull();
                break;
            case CellTag::Integer: {
                const uint64_t z = varint();
                row.addInteger(int64_t(z >> 1) ^ -int64_t(z & 1));
                break;
            }
            case CellTag::Float:
            case CellTag::DateTime: {
                double v;
                std::memcpy(&v, p, 8);
                p += 8;
                tag == CellTag::Float ? row.addFloat(v) : row.addDateTime(v);
                break;
            }
            case CellTag::Text:
            case CellTag::Blob: {
                const size_t n = size_t(varint());
                tag == CellTag::Text ? row.addText(reinterpret_cast<const char*>(p), n) : row.addBlob(p, n);
                p += n;
                break;
            }
        }
    }
    return p;
}

Oid parameterType(const QVariant& value, FieldType type, bool typed) {
    switch (bindingType(value, type)) {
        case FieldType::Blob:
            return kBytea;
        case FieldType::DateTime:
            return kTimestamp;
        case FieldType::Integer:
            return typed ? kInt8 : 0;
        case FieldType::Float:
            return typed ? kNumeric : 0;
        default:
            return typed ? kText : 0;
    }
}

}  // namespace db::postgres::detail
