/*
 * Carries values between SQLite and Qt for the database functions and turns engine failures into
 * OraError. A function reads its arguments through Args, runs its queries through Sql and answers
 * through Result. Empty text becomes Null both when bound and when returned, and dates travel as
 * day counts. A Sql is bound first and then stepped, and its columns hold data only after step()
 * has returned true.
 */
#include "database/sqlite/Session.h"

#include "platform/db/Values.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace kelmodb {

// Closes only the side connection; `db` is left to whoever opened it.
Session::~Session() {
    if (sequenceDb) sqlite3_close_v2(sequenceDb);
}

const QString& Session::requireUser() const {
    if (user.isEmpty()) throw OraError(QStringLiteral("ORA-01012: not logged on"));
    return user;
}

Sql::Sql(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        // A throwing constructor runs no destructor, so the statement is released here, after the
        // message has been copied.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw OraError(message);
    }
}

Sql::~Sql() {
    sqlite3_finalize(stmt_);
}

Sql& Sql::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

Sql& Sql::bindDouble(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Sql& Sql::bindText(int index, const QString& value) {
    // A comparison such as `USUARIO = ?1` is never true for Null, so an empty value finds no row.
    if (value.isEmpty()) return bindNull(index);  // an empty text is Null in the host database
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as `utf8` is gone when this method returns.
    sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
    return *this;
}

Sql& Sql::bindNumber(int index, const std::optional<double>& value) {
    return value ? bindDouble(index, *value) : bindNull(index);
}

// Chooses the storage class by the variant's type: whole numbers and booleans as integers, dates
// as days, bytes as a blob, the rest as text. A date without a time is bound as its midnight.
Sql& Sql::bind(int index, const QVariant& value) {
    if (db::isNull(value)) return bindNull(index);
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(stmt_, index, value.toLongLong());
            return *this;
        case QMetaType::Double:
            return bindDouble(index, value.toDouble());
        case QMetaType::QDateTime:
            return bindDouble(index, db::dateTimeToDays(value.toDateTime()));
        case QMetaType::QDate:
            return bindDouble(index, db::dateTimeToDays(QDateTime(value.toDate(), QTime(0, 0))));
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            if (bytes.isEmpty()) return bindNull(index);
            sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_TRANSIENT);
            return *this;
        }
        default:
            return bindText(index, value.toString());
    }
}

bool Sql::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is copied before the reset, which is itself a call on the same connection.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    throw OraError(message);
}

QString Sql::text(int column) const {
    // The text is fetched before its length, because this call may convert the column and
    // sqlite3_column_bytes then counts the converted UTF-8 bytes.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArray Sql::blob(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, column)) : QByteArray();
}

QVariant Sql::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(integer(column)));
        case SQLITE_FLOAT:
            return QVariant(number(column));
        case SQLITE_BLOB:
            return QVariant(blob(column));
        case SQLITE_TEXT:
            return QVariant(text(column));
        default:
            return QVariant();
    }
}

void execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw OraError(message);
    }
}

// Numeric values pass straight through; text is trimmed and parsed, and blank text counts as
// absent, like Null.
std::optional<double> Args::number(int i) const {
    if (isNull(i)) return std::nullopt;
    sqlite3_value* v = argv_[i];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        default:
            break;
    }
    const QString t = text(i).trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double d = t.toDouble(&ok);
    // A decimal comma is tried only after the plain form fails: "1234,5" gives 1234.5. With both
    // signs, "1.234,5" becomes "1.234.5" and raises the error below.
    if (!ok) d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) throw OraError(QStringLiteral("ORA-01722: invalid number"));
    return d;
}

std::optional<qint64> Args::integer(int i) const {
    const std::optional<double> d = number(i);
    if (!d) return std::nullopt;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(*d));
}

QString Args::text(int i) const {
    if (isNull(i)) return QString();
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv_[i]));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(argv_[i])) : QString();
}

std::optional<double> Args::date(int i) const {
    if (isNull(i)) return std::nullopt;
    sqlite3_value* v = argv_[i];
    const int type = sqlite3_value_type(v);
    // A numeric argument is taken as a day count already, without a range check.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_value_double(v);
    const QString t = text(i).trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        // Reached when the ISO form fails. The day comes first, so "03/04/2024" is 3 April. Empty
        // text fits no format and raises the error, unlike Null, which returns no value.
        for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
            dt = QDateTime::fromString(t, QLatin1String(format));
            if (dt.isValid()) break;
        }
    }
    if (!dt.isValid()) throw OraError(QStringLiteral("ORA-01861: literal does not match format string"));
    return db::dateTimeToDays(dt);
}

QVariant Args::value(int i) const {
    if (isNull(i)) return QVariant();
    sqlite3_value* v = argv_[i];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_BLOB:
            return QVariant(
                QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
        default:
            return QVariant(text(i));
    }
}

void Result::number(double v) {
    // Below 9.0e15 a double holds whole numbers exactly, so the cast loses nothing: 5.0 is
    // returned as the integer 5, 2.5 as a real. The finite test comes first and keeps NaN and
    // infinity away from the cast.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx_, qint64(v));
    else
        sqlite3_result_double(ctx_, v);
}

void Result::text(const QString& v) {
    if (v.isEmpty()) {
        sqlite3_result_null(ctx_);
        return;
    }
    const QByteArray utf8 = v.toUtf8();
    sqlite3_result_text64(ctx_, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

double truncDays(double days) {
    // Half a second is added first, so a value just short of midnight through rounding counts as
    // the next day: 45000.999999 gives 45001, while 45000.75 gives 45000.
    return std::floor(days + 0.5 / 86400.0);
}

double firstOfMonth(double days, int months) {
    const QDate date = db::daysToDateTime(days).date();
    // The month moves from day 1, which exists in every month. A date of 15 January 2024 with -1
    // gives 1 December 2023; 0 gives the first of its own month.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(months);
    return db::dateTimeToDays(QDateTime(first, QTime(0, 0)));
}

}  // namespace kelmodb
