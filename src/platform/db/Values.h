#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <string>

class QIODevice;

namespace db {

// Type of a field or a bound parameter.
enum class FieldType { Unknown, String, Integer, Float, DateTime, Blob };

QString fieldTypeName(FieldType type);

// Base of every failure raised by the database layer.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// What a database error means to the user, where every engine can say so.
enum class ErrorCause {
    Other,
    // The connection to the database broke: nothing the open transaction did was kept.
    ConnectionLost,
    // Another session or program held what the statement needed for longer than the layer waits.
    InUse,
    // A deadlock or a serialization failure: the transaction was undone and may be run again.
    Retryable,
};

// An error reported by the database engine; the message is the engine's, never the statement text.
class DatabaseError : public Error {
public:
    DatabaseError(QString message, int nativeCode = 0, ErrorCause cause = ErrorCause::Other)
        : Error(std::move(message)), nativeCode_(nativeCode), cause_(cause) {}
    int nativeCode() const noexcept { return nativeCode_; }
    ErrorCause cause() const noexcept { return cause_; }

private:
    int nativeCode_;
    ErrorCause cause_;
};

// How long a statement waits for what another session or program holds before it fails as InUse.
inline constexpr int kLockWaitSeconds = 10;

// A database error of a known cause as the user reads it, in the user's language.
QString causeMessage(ErrorCause cause);

// The row a change would write or delete is not the row that was read: someone else changed or
// deleted it meanwhile. Nothing of the change was written.
class RecordChangedError : public Error {
public:
    using Error::Error;
};

// A device (a file) that did not take the bytes written to it: a full disk, a file-size limit.
class WriteError : public Error {
public:
    using Error::Error;
};

// A value that cannot be converted to the type asked for.
class ConversionError : public Error {
public:
    using Error::Error;
};

// Library-wide settings for every conversion between values and text.
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");  // Delphi-style pattern
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    // The user's language for the layer's own messages: 1 Portuguese, 2 Spanish, 3 English.
    int language = 1;
};

// The text of the user's language among its three versions.
QString inUserLanguage(const QString& portuguese, const QString& spanish, const QString& english);
// The user's message about a text that field `label` cannot hold, in the user's language.
QString notAValidValue(const QString& text, const QString& label);

FormatSettings& formatSettings();

// Date-time values are wall-clock times without a zone, as the host database's DATE. They are
// carried as QDateTime in Qt::UTC, which spares a time-zone lookup per value; only date() and
// time() are meaningful. In SQL they travel as days since 1899-12-30 with the time of day as
// fraction, exact to the second.
double dateTimeToDays(const QDateTime& value);
// Raises ConversionError for a day count that is no date of the host database (years -4712 to 9999).
QDateTime daysToDateTime(double days);
// A wall-clock date-time in the library's representation.
QDateTime makeDateTime(const QDate& date, const QTime& time = QTime(0, 0));
// The workstation's current date and time, whole seconds.
QDateTime currentDateTime();

// Text of a date in the short date format, with the time appended when it is not midnight.
QString dateTimeToText(const QDateTime& value);
// "dd/MM/yyyy", as QDate::toString writes that pattern (the settings' usual one), done directly.
QString dayMonthYearText(const QDate& date);
// Parses text in the short date format (an optional time hh:mm[:ss] may follow); invalid when it is no date.
QDateTime textToDateTime(const QString& text);
QString floatToText(double value);
// Accepts the decimal separator of the settings (and '.' when that is not the thousands separator).
bool textToFloat(const QString& text, double* out);

// Conversions used by fields and parameters; they raise ConversionError with a clear message.
QString variantToString(const QVariant& value);
qint64 variantToInteger(const QVariant& value);
double variantToFloat(const QVariant& value);
QDateTime variantToDateTime(const QVariant& value);
QByteArray variantToBytes(const QVariant& value);
bool variantToBool(const QVariant& value);

inline bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A large value that a statement takes from a device while it runs instead of holding it whole:
// the first `size` bytes of a device that can seek (an open file). A driver that cannot write a
// value in pieces reads it whole. Zero bytes are Null, as an empty large object.
struct BlobStream {
    QIODevice* device = nullptr;
    qint64 size = 0;
};

// The stream a value holds, or null.
const BlobStream* blobStreamOf(const QVariant& value);
// Hands the stream's bytes, from the device's start, to `piece` in pieces of at most 1 MiB. Raises
// Error with the device's message when it gives fewer bytes than the stream's size.
void readBlobStream(const BlobStream& stream, const std::function<void(const char*, qint64)>& piece);
// The stream's bytes whole.
QByteArray readBlobStream(const BlobStream& stream);
// Writes bytes to a device; raises Error with the device's message when it takes fewer.
// Raises WriteError when the device takes fewer bytes.
void writeToDevice(QIODevice& device, const char* data, qint64 size);

}  // namespace db

Q_DECLARE_METATYPE(db::BlobStream)
