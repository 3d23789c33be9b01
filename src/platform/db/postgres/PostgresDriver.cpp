#include "platform/db/postgres/PostgresDriver.h"

#include "platform/db/postgres/PgRewriter.h"

#include <QHash>
#include <QtEndian>

#include <libpq-fe.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace db::postgres {

namespace {

// Built-in type OIDs.
constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kOid = 26, kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700, kVoid = 2278;

// Days from 1899-12-30 (the layer's day count) to 2000-01-01 (PostgreSQL's epoch).
constexpr qint64 kEpochDays = 36526;

const char* const kSavepoint = "SAVEPOINT kelmo_statement";
const char* const kReleaseSavepoint = "RELEASE SAVEPOINT kelmo_statement";
const char* const kUndoToSavepoint =
    "ROLLBACK TO SAVEPOINT kelmo_statement; RELEASE SAVEPOINT kelmo_statement";

// Rows a reader still to be read discards before it asks the server to stop sending.
constexpr int kDiscardBeforeCancel = 1000;

// The SQLSTATE packed as PostgreSQL packs it (six bits per character).
int sqlstateCode(const char* state) {
    if (!state) return 0;
    int code = 0;
    for (int i = 0; i < 5 && state[i]; ++i) code |= ((state[i] - '0') & 0x3F) << (6 * i);
    return code;
}

QByteArray sqlstateOf(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QByteArray(state) : QByteArray();
}

// The engine's message: the primary message only, which never quotes the statement.
DatabaseError errorOf(PGconn* conn, const PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary)
        return DatabaseError(QString::fromUtf8(primary),
                             sqlstateCode(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
    // No result: the connection's own message, first line only (later lines may quote the statement).
    QString text = QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory").trimmed();
    text = text.section(QLatin1Char('\n'), 0, 0);
    if (text.startsWith(QLatin1String("ERROR:"))) text = text.mid(6).trimmed();
    return DatabaseError(text.isEmpty() ? QStringLiteral("The database connection failed") : text);
}

bool failed(const PGresult* r) {
    if (!r) return true;
    const ExecStatusType s = PQresultStatus(r);
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_SINGLE_TUPLE && s != PGRES_EMPTY_QUERY;
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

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

// The layer's day count of a whole number of seconds since 2000-01-01, built as dateTimeToDays builds it.
double daysOfSeconds(qint64 seconds) {
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    return double(days + kEpochDays) + double(rest) / 86400.0;
}

double daysOfMicros(qint64 micros) {
    // Whole seconds, rounded to the nearest one.
    qint64 seconds = micros / 1000000;
    qint64 rest = micros % 1000000;
    if (rest < 0) {
        rest += 1000000;
        --seconds;
    }
    if (rest >= 500000) ++seconds;
    return daysOfSeconds(seconds);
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

// One server-side prepared statement for one choice of parameter types.
struct Prepared {
    QByteArray name;
    std::vector<ColumnInfo> columns;
    std::vector<Oid> columnTypes;
    bool binary = true;
};

// One statement of a rewritten text with its prepared forms by parameter types.
struct Part {
    RewrittenStatement rewritten;
    QHash<QByteArray, std::shared_ptr<Prepared>> prepared;
};

struct Entry {
    std::vector<Part> parts;
    QStringList parameterNames;
    bool writes = false;
    bool block = false;
    bool secret = false;  // not cached: its prepared forms go with its statement
};

QByteArray nextStatementName() {
    static std::atomic<quint64> counter{0};
    return "kelmo_" + QByteArray::number(++counter);
}

class PgStatement;

struct Shared {
    PGconn* conn = nullptr;
    bool owned = false;
    bool closed = false;
    Catalog catalog;
    QHash<QString, std::shared_ptr<Entry>> cache;
    PgStatement* streaming = nullptr;  // the statement whose rows are still coming
    bool streamInTransaction = false;  // the transaction state the host saw when that stream started

    ~Shared() { shutdown(); }

    void shutdown();
    void settle();

    void checkOpen() const {
        if (closed) throw DatabaseError(QStringLiteral("The database connection is closed"));
    }

    // Runs a statement without parameters; raises the engine's error.
    Result command(const char* sql) {
        Result r(PQexec(conn, sql));
        if (failed(r.get())) throw errorOf(conn, r.get());
        return r;
    }

    void setupSession() {
        if (PQclientEncoding(conn) != pg_char_to_encoding("UTF8") && PQsetClientEncoding(conn, "UTF8") != 0)
            throw errorOf(conn, nullptr);
        command(sessionSetupSql().toUtf8().constData());
    }

    void loadCatalog() { catalog = postgres::loadCatalog(conn); }

    std::shared_ptr<Entry> makeEntry(const QString& oracleSql) {
        const Rewritten rewritten = rewriteOracle(oracleSql, catalog);
        if (rewritten.statements.empty()) throw DatabaseError(QStringLiteral("Empty SQL statement"));
        auto entry = std::make_shared<Entry>();
        entry->writes = rewritten.writes;
        entry->secret = rewritten.secret;
        entry->block = rewritten.block;
        for (const RewrittenStatement& s : rewritten.statements) {
            entry->parts.push_back(Part{s, {}});
            for (const Placeholder& p : s.placeholders)
                if (!p.name.isEmpty() && !entry->parameterNames.contains(p.name))
                    entry->parameterNames << p.name;
        }
        return entry;
    }

    // The rewritten statement, rewriting it first; a name the catalog does not know yet makes it
    // read the catalog again once.
    std::shared_ptr<Entry> entryFor(const QString& oracleSql, bool refresh) {
        if (!refresh) {
            const auto found = cache.constFind(oracleSql);
            if (found != cache.constEnd()) return *found;
        }
        std::shared_ptr<Entry> entry;
        try {
            entry = makeEntry(oracleSql);
        } catch (const DatabaseError& e) {
            if (refresh || !e.message().startsWith(QLatin1String("unknown "))) throw;
            settle();
            loadCatalog();
            entry = makeEntry(oracleSql);
        }
        if (!entry->secret) cache.insert(oracleSql, entry);
        return entry;
    }

    // Statement names of this connection (on a host's connection they are dropped on closing).
    std::vector<QByteArray> preparedNames() const {
        std::vector<QByteArray> names;
        for (const auto& entry : cache)
            for (const Part& part : entry->parts)
                for (const auto& p : part.prepared)
                    if (std::find(names.begin(), names.end(), p->name) == names.end())
                        names.push_back(p->name);
        return names;
    }
};

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<Shared> shared, QString oracleSql, std::shared_ptr<Entry> entry)
        : shared_(std::move(shared)), oracleSql_(std::move(oracleSql)), entry_(std::move(entry)) {
        values_.resize(size_t(entry_->parameterNames.size()));
    }

    ~PgStatement() override {
        try {
            reset();
            if (entry_->secret) forgetPrepared();
        } catch (...) {
        }
    }

    const QStringList& parameterNames() const override { return entry_->parameterNames; }

    void bind(const QString& name, const QVariant& value, FieldType type) override {
        const qsizetype index = entry_->parameterNames.indexOf(name.toUpper());
        if (index < 0) return;
        // A value goes to the server in one message: a large value from a device is read whole now,
        // before anything runs, and sent in binary.
        const BlobStream* stream = blobStreamOf(value);
        values_[size_t(index)] = Bound{stream ? QVariant(readBlobStream(*stream)) : value, type};
    }

    void execute() override {
        shared_->checkOpen();
        reset();
        shared_->settle();
        rowsAffected_ = 0;
        for (int attempt = 0;; ++attempt) {
            try {
                run();
                return;
            } catch (const DatabaseError&) {
                if (attempt > 0 || !retryable_) throw;
                // The session lost what the driver set up (a host's rollback, DISCARD ALL) or the
                // catalog changed: set up again, rewrite and run once more.
                retryable_ = false;
                for (auto& entry : shared_->cache)
                    for (Part& part : entry->parts) part.prepared.clear();
                shared_->setupSession();
                shared_->loadCatalog();
                const std::shared_ptr<Entry> fresh = shared_->entryFor(oracleSql_, true);
                if (fresh->parameterNames != entry_->parameterNames) throw;
                entry_ = fresh;
            }
        }
    }

    int columnCount() const override { return int(columns_.size()); }
    ColumnInfo column(int index) const override { return columns_.at(size_t(index)); }

    bool fetch(RowBuilder& row) override {
        if (bufferAt_ < buffer_.size()) {
            bufferAt_ =
                size_t(replayRow(buffer_.data() + bufferAt_, int(columns_.size()), row) - buffer_.data());
            if (bufferAt_ >= buffer_.size()) {
                buffer_.clear();
                bufferAt_ = 0;
            }
            return true;
        }
        if (deferred_) {
            const DatabaseError error = *deferred_;
            deferred_.reset();
            throw error;
        }
        if (!pending_) return false;
        packRow(pending_.get(), row);
        pending_.reset();
        advance();
        return true;
    }

    // Writes the first column of the first row, as the server sent it, to `out` (nothing for Null);
    // false when no row came. For a statement just executed.
    bool writeFirstValue(QIODevice& out) {
        if (!pending_) return false;
        const PGresult* r = pending_.get();
        if (PQgetisnull(r, 0, 0)) return true;
        const char* data = PQgetvalue(r, 0, 0);
        const int n = PQgetlength(r, 0, 0);
        if (prepared_->binary || PQftype(r, 0) != kBytea) {
            writeToDevice(out, data, n);
        } else {
            const QByteArray bytes = hexBytes(data, n);
            writeToDevice(out, bytes.constData(), bytes.size());
        }
        return true;
    }

    void reset() override {
        buffer_.clear();
        bufferAt_ = 0;
        deferred_.reset();
        if (shared_->streaming != this) {
            pending_.reset();
            return;
        }
        // Rows still coming: read a few, then ask the server to stop and read what it sent.
        try {
            for (int n = 0; pending_ && n < kDiscardBeforeCancel; ++n) {
                pending_.reset();
                advance();
            }
            if (pending_) {
                pending_.reset();
                if (PGcancel* cancel = PQgetCancel(shared_->conn)) {
                    char message[256];
                    PQcancel(cancel, message, int(sizeof message));
                    PQfreeCancel(cancel);
                }
                while (shared_->streaming == this) advance();
            }
        } catch (const DatabaseError&) {
            // A cancelled or failed stream of rows nobody reads any more.
        }
        pending_.reset();
    }

    qint64 rowsAffected() const override { return rowsAffected_; }
    bool writes() const override { return entry_->writes; }

    // Another statement needs the connection: the rows still coming are read into memory.
    void bufferRest() {
        RowBuilder builder;
        try {
            while (pending_) {
                builder.clear();
                packRow(pending_.get(), builder);
                buffer_.insert(buffer_.end(), builder.data(), builder.data() + builder.size());
                pending_.reset();
                advance();
            }
        } catch (const DatabaseError& e) {
            deferred_ = e;
        }
    }

private:
    // Drops the server's prepared forms of a statement that is not cached.
    void forgetPrepared() {
        QByteArray sql;
        for (const Part& part : entry_->parts)
            for (const auto& p : part.prepared) sql += "DEALLOCATE " + p->name + ';';
        if (sql.isEmpty() || shared_->closed) return;
        shared_->settle();
        if (PQtransactionStatus(shared_->conn) != PQTRANS_INERROR)
            PQclear(PQexec(shared_->conn, sql.constData()));
    }

    struct Bound {
        QVariant value;
        FieldType type = FieldType::Unknown;
    };

    // The type a bound value is sent as: Blob and DateTime typed, the rest left for the server to
    // infer from where the parameter stands (as Oracle converts implicitly), or typed when `typed`.
    static Oid parameterType(const QVariant& value, FieldType type, bool typed) {
        switch (effectiveType(value, type)) {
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

    static FieldType effectiveType(const QVariant& value, FieldType type) {
        if (type != FieldType::Unknown || isNull(value)) return type;
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                return FieldType::Integer;
            case QMetaType::Double:
                return FieldType::Float;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
                return FieldType::DateTime;
            case QMetaType::QByteArray:
                return FieldType::Blob;
            default:
                return FieldType::String;
        }
    }

    // Parameter values of one part in text form (bytea in binary).
    struct Values {
        std::vector<QByteArray> data;
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        std::vector<int> formats;
        QByteArray signature;  // parameter types, for the prepared statement
        std::vector<Oid> types;
        bool anyInferred = false;
    };

    Values valuesOf(const Part& part, bool typed) const {
        Values v;
        const size_t n = part.rewritten.placeholders.size();
        v.data.resize(n);
        v.pointers.resize(n);
        v.lengths.resize(n);
        v.formats.resize(n);
        v.types.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const Placeholder& p = part.rewritten.placeholders[k];
            Bound b{p.constant, p.constant.isValid() ? FieldType::String : FieldType::Unknown};
            if (!p.name.isEmpty()) {
                const qsizetype index = entry_->parameterNames.indexOf(p.name);
                if (index >= 0) b = values_[size_t(index)];
            }
            const FieldType type = effectiveType(b.value, b.type);
            v.types[k] = parameterType(b.value, b.type, typed);
            v.anyInferred = v.anyInferred || v.types[k] == 0;
            QByteArray bytes;
            bool null = isNull(b.value);
            if (!null) {
                switch (type) {
                    case FieldType::Integer:
                        bytes = QByteArray::number(variantToInteger(b.value));
                        break;
                    case FieldType::Float:
                        bytes = QByteArray::number(variantToFloat(b.value), 'g', 17);
                        break;
                    case FieldType::DateTime: {
                        const QDateTime dt = variantToDateTime(b.value);
                        null = !dt.isValid();
                        bytes = dt.date().toString(Qt::ISODate).toLatin1() + ' ' +
                                dt.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
                        break;
                    }
                    case FieldType::Blob:
                        bytes = variantToBytes(b.value);
                        v.formats[k] = 1;
                        break;
                    default:
                        bytes = variantToString(b.value).toUtf8();
                        break;
                }
                null = null || bytes.isEmpty();  // an empty text or large object is Null
            }
            v.data[k] = bytes;
            v.pointers[k] = null ? nullptr : v.data[k].constData();
            v.lengths[k] = int(bytes.size());
            v.signature += QByteArray::number(v.types[k]) + ',';
        }
        return v;
    }

    // The prepared form of a part for the given parameter types, preparing it on the server first.
    // The server infers untyped parameters from where they stand; when it cannot, the part is
    // prepared again with every parameter typed by its value.
    std::shared_ptr<Prepared> preparedFor(Part& part, Values& values, bool inTransaction) {
        const auto found = part.prepared.constFind(values.signature);
        if (found != part.prepared.constEnd()) return *found;
        const QByteArray sql = part.rewritten.sql.toUtf8();
        auto prepare = [&](const Values& v) -> std::shared_ptr<Prepared> {
            auto p = std::make_shared<Prepared>();
            p->name = nextStatementName();
            Result r(PQprepare(shared_->conn, p->name.constData(), sql.constData(), int(v.types.size()),
                               v.types.data()));
            if (failed(r.get())) {
                lastState_ = sqlstateOf(r.get());
                throw errorOf(shared_->conn, r.get());
            }
            Result d(PQdescribePrepared(shared_->conn, p->name.constData()));
            if (failed(d.get())) throw errorOf(shared_->conn, d.get());
            const int n = PQnfields(d.get());
            for (int c = 0; c < n; ++c) {
                const Oid type = PQftype(d.get(), c);
                ColumnInfo info;
                info.name = oracleName(QString::fromUtf8(PQfname(d.get(), c)));
                info.type = fieldTypeOf(type);
                const int modifier = PQfmod(d.get(), c);
                if ((type == kVarchar || type == kBpchar) && modifier > 4) info.size = modifier - 4;
                p->columns.push_back(info);
                p->columnTypes.push_back(type);
                p->binary = p->binary && binaryReadable(type);
            }
            return p;
        };
        std::shared_ptr<Prepared> prepared;
        try {
            prepared = prepare(values);
        } catch (const DatabaseError&) {
            const bool inference = lastState_ == "42P18" || lastState_ == "42725" || lastState_ == "42883" ||
                                   lastState_ == "42804" || lastState_ == "42P08";
            retryable_ = lastState_ == "42883" || lastState_ == "42P01" || lastState_ == "42703" ||
                         lastState_ == "26000";
            if (!inference || !values.anyInferred) throw;
            if (inTransaction) shared_->command("ROLLBACK TO SAVEPOINT kelmo_statement");
            Values typed = valuesOf(part, true);
            try {
                prepared = prepare(typed);
            } catch (const DatabaseError&) {
                if (inTransaction) shared_->command("ROLLBACK TO SAVEPOINT kelmo_statement");
                throw;
            }
            // The typed form serves this choice of types from now on.
            part.prepared.insert(typed.signature, prepared);
            values = std::move(typed);
        }
        part.prepared.insert(values.signature, prepared);
        return prepared;
    }

    void run() {
        PGconn* conn = shared_->conn;
        const PGTransactionStatusType status = PQtransactionStatus(conn);
        const bool inTransaction = status == PQTRANS_INTRANS;
        // A block outside a transaction runs whole or not at all, as on Oracle.
        const bool ownTransaction = status == PQTRANS_IDLE && entry_->parts.size() > 1;
        const bool guarded = inTransaction || ownTransaction;
        retryable_ = false;
        if (ownTransaction) shared_->command("BEGIN");
        if (guarded) shared_->command(kSavepoint);
        savepoint_ = guarded;
        try {
            for (size_t i = 0; i < entry_->parts.size(); ++i) {
                Part& part = entry_->parts[i];
                Values values = valuesOf(part, false);
                const std::shared_ptr<Prepared> prepared = preparedFor(part, values, guarded);
                const bool last = i + 1 == entry_->parts.size();
                const int format = prepared->binary ? 1 : 0;
                if (!last || entry_->block || prepared->columns.empty()) {
                    Result r(PQexecPrepared(conn, prepared->name.constData(), int(values.types.size()),
                                            values.pointers.data(), values.lengths.data(),
                                            values.formats.data(), format));
                    if (failed(r.get())) {
                        lastState_ = sqlstateOf(r.get());
                        retryable_ = lastState_ == "26000";
                        throw errorOf(conn, r.get());
                    }
                    rowsAffected_ += QByteArray(PQcmdTuples(r.get())).toLongLong();
                    continue;
                }
                if (!PQsendQueryPrepared(conn, prepared->name.constData(), int(values.types.size()),
                                         values.pointers.data(), values.lengths.data(), values.formats.data(),
                                         format))
                    throw errorOf(conn, nullptr);
                PQsetSingleRowMode(conn);
                prepared_ = prepared;
                columns_ = prepared->columns;
                shared_->streaming = this;
                shared_->streamInTransaction = inTransaction;
                advance();  // the first row, or the end, or the error
            }
        } catch (const DatabaseError&) {
            if (shared_->streaming == this) {
                while (Result r{PQgetResult(conn)}) {
                }
                shared_->streaming = nullptr;
            }
            pending_.reset();
            columns_.clear();
            if (savepoint_) shared_->command(kUndoToSavepoint);
            savepoint_ = false;
            if (ownTransaction && PQtransactionStatus(conn) != PQTRANS_IDLE) shared_->command("ROLLBACK");
            throw;
        }
        if (shared_->streaming != this && savepoint_) {
            shared_->command(kReleaseSavepoint);
            savepoint_ = false;
        }
        if (ownTransaction) {
            Result r = shared_->command("COMMIT");
            if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
                throw DatabaseError(QStringLiteral("The transaction was rolled back"));
        }
    }

    // Reads the next result of the stream: a row, the end, or an error.
    void advance() {
        PGconn* conn = shared_->conn;
        Result r(PQgetResult(conn));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_SINGLE_TUPLE) {
            pending_ = std::move(r);
            return;
        }
        // The end of the stream, good or bad: read up to the last result.
        const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        std::optional<DatabaseError> error;
        if (!ok) error = errorOf(conn, r.get());
        r.reset();
        while (Result more{PQgetResult(conn)}) {
        }
        shared_->streaming = nullptr;
        if (savepoint_) {
            savepoint_ = false;
            shared_->command(error ? kUndoToSavepoint : kReleaseSavepoint);
        }
        if (error) throw *error;
    }

    void packRow(const PGresult* r, RowBuilder& row) const {
        const Prepared& p = *prepared_;
        const int n = int(p.columns.size());
        for (int c = 0; c < n; ++c)
            packCell(row, r, 0, c, p.columnTypes[size_t(c)], p.columns[size_t(c)].type, p.binary);
    }

    std::shared_ptr<Shared> shared_;
    QString oracleSql_;
    std::shared_ptr<Entry> entry_;
    std::vector<Bound> values_;
    std::shared_ptr<Prepared> prepared_;
    std::vector<ColumnInfo> columns_;
    Result pending_;               // the row read ahead
    std::vector<uint8_t> buffer_;  // packed rows read ahead for another statement
    size_t bufferAt_ = 0;
    std::optional<DatabaseError> deferred_;  // the stream's error, raised when reading reaches it
    bool savepoint_ = false;                 // a savepoint guards this statement until its rows are read
    bool retryable_ = false;
    QByteArray lastState_;
    qint64 rowsAffected_ = 0;
};

void Shared::settle() {
    if (streaming) streaming->bufferRest();
}

void Shared::shutdown() {
    if (closed) return;
    if (streaming) {
        try {
            streaming->reset();
        } catch (...) {
        }
        streaming = nullptr;
    }
    if (!owned && conn && PQtransactionStatus(conn) == PQTRANS_IDLE) {
        // Leave the host's session without this connection's prepared statements.
        QByteArray sql;
        for (const QByteArray& name : preparedNames()) sql += "DEALLOCATE " + name + ';';
        if (!sql.isEmpty()) PQclear(PQexec(conn, sql.constData()));
    }
    closed = true;
    cache.clear();
    if (owned && conn) PQfinish(conn);
    conn = nullptr;
}

class PgConnection final : public Connection {
public:
    PgConnection(PGconn* conn, bool owned) : shared_(std::make_shared<Shared>()) {
        shared_->conn = conn;
        shared_->owned = owned;
        if (PQstatus(conn) != CONNECTION_OK) throw errorOf(conn, nullptr);
        if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
            throw DatabaseError(QStringLiteral("The database connection is busy with another statement"));
        shared_->setupSession();
        shared_->loadCatalog();
    }

    ~PgConnection() override { shared_->shutdown(); }

    QString engineName() const override { return QStringLiteral("POSTGRESQL"); }
    void* nativeHandle() const override { return shared_->conn; }

    std::unique_ptr<Statement> prepare(const QString& oracleSql) override {
        shared_->checkOpen();
        return std::make_unique<PgStatement>(shared_, oracleSql, shared_->entryFor(oracleSql, false));
    }

    // A value comes from the server in one message: the row's value, read in binary.
    bool readBlob(const BlobCell& cell, QIODevice& out) override {
        const std::unique_ptr<Statement> statement = prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :KEY").arg(cell.column, cell.table, cell.keyColumn));
        auto& value = static_cast<PgStatement&>(*statement);
        value.bind(QStringLiteral("KEY"), cell.key, FieldType::Unknown);
        value.execute();
        return value.writeFirstValue(out);
    }

    void startTransaction() override {
        shared_->checkOpen();
        shared_->settle();
        shared_->command("BEGIN");
    }

    void commit() override {
        shared_->checkOpen();
        shared_->settle();
        Result r = shared_->command("COMMIT");
        if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
            throw DatabaseError(QStringLiteral("The transaction was rolled back"));
    }

    void rollback() override {
        shared_->checkOpen();
        shared_->settle();
        if (inTransaction()) shared_->command("ROLLBACK");
    }

    bool inTransaction() const override {
        if (shared_->closed) return false;
        switch (PQtransactionStatus(shared_->conn)) {
            case PQTRANS_INTRANS:
            case PQTRANS_INERROR:
                return true;
            case PQTRANS_ACTIVE:
                return shared_->streaming && shared_->streamInTransaction;
            default:
                return false;
        }
    }

    // One result stream at a time: whatever runs next, open readers read their rows first.
    bool mustDrainBefore(const Statement&) const override { return true; }

private:
    std::shared_ptr<Shared> shared_;
};

class PgDriver final : public Driver {
public:
    QString name() const override { return QStringLiteral("POSTGRESQL"); }

    std::unique_ptr<Connection> attach(void* nativeHandle) override {
        return std::make_unique<PgConnection>(static_cast<PGconn*>(nativeHandle), false);
    }

    std::unique_ptr<Connection> connect(const QStringList& params) override {
        // The connection owns the handle from here on, also when setting it up fails.
        return std::make_unique<PgConnection>(openConnection(params), true);
    }
};

}  // namespace

Catalog loadCatalog(pg_conn* conn) {
    Result r(PQexec(
        conn,
        "SELECT n.nspname, p.proname, p.prokind = 'p' FROM pg_catalog.pg_proc p"
        " JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
        " WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%'"));
    if (failed(r.get())) throw errorOf(conn, r.get());
    Catalog catalog;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const QString schema = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        const QString name = QString::fromUtf8(PQgetvalue(r.get(), i, 1));
        Routine routine;
        routine.sql = identifierSql(schema) + QLatin1Char('.') + identifierSql(name);
        routine.procedure = PQgetvalue(r.get(), i, 2)[0] == 't';
        catalog.routines.insert(oracleRoutineName(schema, name), routine);
    }
    return catalog;
}

pg_conn* openConnection(const QStringList& params) {
    std::vector<QByteArray> keys, values;
    auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty()) return;
        keys.emplace_back(key);
        values.push_back(value.toUtf8());
    };
    QString server = paramValue(params, QStringLiteral("SERVER NAME")).trimmed();
    const bool whole = server.contains(QLatin1Char('=')) || server.startsWith(QLatin1String("postgres"));
    if (whole) {
        add("dbname", server);  // expanded as a connection string
    } else {
        const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && !server.startsWith(QLatin1Char('/'))) {
            add("port", server.mid(colon + 1));
            server = server.left(colon);
        }
        add("host", server);
    }
    add("port", paramValue(params, QStringLiteral("PORT")).trimmed());
    add("dbname", paramValue(params, QStringLiteral("DATABASE NAME")).trimmed());
    // Oracle's user names are case-insensitive (kept in capitals); the server's logins of them are in
    // small letters, as every unquoted name. A name in mixed case is taken as written.
    QString user = paramValue(params, QStringLiteral("USER NAME")).trimmed();
    if (user == user.toUpper()) user = user.toLower();
    add("user", user);
    add("password", paramValue(params, QStringLiteral("PASSWORD")));
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("kelmo"));
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(k.data(), v.data(), whole ? 1 : 0);
    if (!conn) throw DatabaseError(QStringLiteral("Out of memory opening a database connection"));
    if (PQstatus(conn) != CONNECTION_OK) {
        const DatabaseError error = errorOf(conn, nullptr);
        PQfinish(conn);
        throw error;
    }
    return conn;
}

std::unique_ptr<Driver> makeDriver() {
    return std::make_unique<PgDriver>();
}

}  // namespace db::postgres
