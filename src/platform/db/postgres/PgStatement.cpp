/*
 * Runs one rewritten Oracle statement on a libpq connection and hands its rows over singly.
 * execute calls run, which turns the bound values into parameters, prepares each part and either
 * takes a complete result or starts a single-row stream. advance keeps one row ahead in pending_,
 * and fetch packs that row and pulls the next. The connection is shared, and shared_->streaming
 * names the statement whose rows are still arriving; that stream has to be read out, buffered or
 * cancelled before another command can go.
 */
#include "platform/db/postgres/PostgresPrivate.h"

#include <atomic>
#include <cstring>

namespace db::postgres::detail {

namespace {

// PostgreSQL refuses further commands in a transaction after an error, whereas Oracle undoes just
// the failed statement. Rolling back to a savepoint set before the statement gives the Oracle
// behaviour.
const char* const kSavepoint = "SAVEPOINT kelmo_statement";
const char* const kReleaseSavepoint = "RELEASE SAVEPOINT kelmo_statement";
// Rolling back to a savepoint leaves it defined, so the release is needed to remove it as well.
const char* const kUndoToSavepoint =
    "ROLLBACK TO SAVEPOINT kelmo_statement; RELEASE SAVEPOINT kelmo_statement";

// Rows a reader still to be read discards before it asks the server to stop sending.
constexpr int kDiscardBeforeCancel = 1000;

// Names never repeat within the process (kelmo_1, kelmo_2 and so on), so a statement prepared
// again cannot clash with one the server still holds.
QByteArray nextStatementName() {
    static std::atomic<quint64> counter{0};
    return "kelmo_" + QByteArray::number(++counter);
}

}  // namespace

PgStatement::PgStatement(std::shared_ptr<Shared> shared, QString oracleSql, std::shared_ptr<Entry> entry)
    : shared_(std::move(shared)), oracleSql_(std::move(oracleSql)), entry_(std::move(entry)) {
    // One slot per parameter, at the same index as its name in parameterNames; valuesOf finds
    // values by that index.
    values_.resize(size_t(entry_->parameterNames.size()));
}

// reset comes first, to end a stream of this statement before DEALLOCATE is sent. Exceptions stop
// here because one leaving a destructor would end the program.
PgStatement::~PgStatement() {
    try {
        reset();
        if (entry_->secret) forgetPrepared();
    } catch (...) {
    }
}

// The name matches in any letter case, and a name the statement does not have is ignored. Values
// stay bound from one execution to the next.
void PgStatement::bind(const QString& name, const QVariant& value, FieldType type) {
    const qsizetype index = entry_->parameterNames.indexOf(name.toUpper());
    if (index < 0) return;
    // A value goes to the server in one message: a large value from a device is read whole now,
    // before anything runs, and sent in binary.
    const BlobStream* stream = blobStreamOf(value);
    values_[size_t(index)] = Bound{stream ? QVariant(readBlobStream(*stream)) : value, type};
}

void PgStatement::execute() {
    shared_->checkOpen();
    reset();
    shared_->settle();
    rowsAffected_ = 0;
    for (int attempt = 0;; ++attempt) {
        try {
            run();
            return;
        } catch (const DatabaseError&) {
            // At most one retry: a failure on the second attempt goes to the caller, as does an
            // error that new setup cannot cure.
            if (attempt > 0 || !retryable_) throw;
            // The session lost what the driver set up (a host's rollback, DISCARD ALL) or the
            // catalog changed: set up again, rewrite and run once more.
            retryable_ = false;
            // Prepared statements belong to the session, so the names held by all cached entries
            // may be gone, not just those of this statement.
            for (auto& entry : shared_->cache)
                for (Part& part : entry->parts) part.prepared.clear();
            shared_->setupSession();
            shared_->loadCatalog();
            const std::shared_ptr<Entry> fresh = shared_->entryFor(oracleSql_, true);
            // Bound values are kept by position, so they fit the fresh entry only if its parameter
            // names are the same and in the same order; otherwise the original error is rethrown.
            if (fresh->parameterNames != entry_->parameterNames) throw;
            entry_ = fresh;
        }
    }
}

// Rows set aside by bufferRest come first, then the error that ended their stream, then rows still
// arriving. The caller thus sees the same order as without buffering.
bool PgStatement::fetch(RowBuilder& row) {
    if (bufferAt_ < buffer_.size()) {
        // replayRow returns the position just after the row it read, which becomes the offset of
        // the next one.
        bufferAt_ = size_t(replayRow(buffer_.data() + bufferAt_, int(columns_.size()), row) - buffer_.data());
        if (bufferAt_ >= buffer_.size()) {
            buffer_.clear();
            bufferAt_ = 0;
        }
        return true;
    }
    if (deferred_) {
        // Copied and cleared before the throw, so the error is reported once and a later fetch
        // returns false.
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

// Writes the first column of the pending row without moving on. False means there is no pending
// row; Null writes nothing and returns true.
bool PgStatement::writeFirstValue(QIODevice& out) {
    if (!pending_) return false;
    const PGresult* r = pending_.get();
    if (PQgetisnull(r, 0, 0)) return true;
    const char* data = PQgetvalue(r, 0, 0);
    const int n = PQgetlength(r, 0, 0);
    // In text format a bytea value arrives as hex digits and has to be decoded; other values go
    // out as received.
    if (prepared_->binary || PQftype(r, 0) != kBytea) {
        writeToDevice(out, data, n);
    } else {
        const QByteArray bytes = hexBytes(data, n);
        writeToDevice(out, bytes.constData(), bytes.size());
    }
    return true;
}

void PgStatement::reset() {
    buffer_.clear();
    bufferAt_ = 0;
    deferred_.reset();
    if (shared_->streaming != this) {
        pending_.reset();
        return;
    }
    // Rows still coming: read a few, then ask the server to stop and read what it sent.
    try {
        // A short remainder is read to its end, which costs less than a cancel request. Past 1000
        // rows the server is asked to stop.
        for (int n = 0; pending_ && n < kDiscardBeforeCancel; ++n) {
            pending_.reset();
            advance();
        }
        if (pending_) {
            pending_.reset();
            // PQcancel merely sends a request, and the server may finish first. The results must
            // be read to the end either way, until advance clears streaming.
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

// Moves the rest of the stream into memory, which frees the connection for other commands while
// this reader can still go on.
void PgStatement::bufferRest() {
    RowBuilder builder;
    try {
        while (pending_) {
            builder.clear();
            packRow(pending_.get(), builder);
            // The row is stored before advance is called, so an error on the next row does not
            // lose this one.
            buffer_.insert(buffer_.end(), builder.data(), builder.data() + builder.size());
            pending_.reset();
            advance();
        }
    } catch (const DatabaseError& e) {
        deferred_ = e;
    }
}

void PgStatement::forgetPrepared() {
    QByteArray sql;
    for (const Part& part : entry_->parts)
        for (const auto& p : part.prepared) sql += "DEALLOCATE " + p->name + ';';
    // In a failed transaction the server would reject DEALLOCATE, so nothing is sent then.
    if (sql.isEmpty() || shared_->closed) return;
    shared_->settle();
    if (PQtransactionStatus(shared_->conn) != PQTRANS_INERROR)
        PQclear(PQexec(shared_->conn, sql.constData()));
}

// Builds the parallel arrays libpq expects, one element per $n. pointers refers into data, so data
// must live until the call that sends them returns.
PgStatement::Values PgStatement::valuesOf(const Part& part, bool typed) const {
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
        const FieldType type = bindingType(b.value, b.type);
        v.types[k] = parameterType(b.value, b.type, typed);
        // Type 0 leaves the server to infer the parameter's type; preparedFor may try again with
        // typed values if that fails.
        v.anyInferred = v.anyInferred || v.types[k] == 0;
        QByteArray bytes;
        bool null = isNull(b.value);
        if (!null) {
            switch (type) {
                case FieldType::Integer:
                    bytes = QByteArray::number(variantToInteger(b.value));
                    break;
                case FieldType::Float:
                    // 17 significant digits bring a double back unchanged: 0.1 is sent as
                    // 0.10000000000000001.
                    bytes = QByteArray::number(variantToFloat(b.value), 'g', 17);
                    break;
                case FieldType::DateTime: {
                    const QDateTime dt = variantToDateTime(b.value);
                    // An invalid date would give a single space below, which the check for empty
                    // bytes does not catch.
                    null = !dt.isValid();
                    // Year first, as in 2024-03-05 14:07:09, reads the same under any DateStyle.
                    // Fractions of a second are dropped.
                    bytes = dt.date().toString(Qt::ISODate).toLatin1() + ' ' +
                            dt.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
                    break;
                }
                case FieldType::Blob:
                    bytes = variantToBytes(b.value);
                    // Format 1 is binary: the bytes go as they are, with no escaping. The other
                    // types stay in text format, 0.
                    v.formats[k] = 1;
                    break;
                default:
                    bytes = variantToString(b.value).toUtf8();
                    break;
            }
            null = null || bytes.isEmpty();  // an empty text or large object is Null
        }
        v.data[k] = bytes;
        // libpq takes a null pointer as Null and ignores the length.
        v.pointers[k] = null ? nullptr : v.data[k].constData();
        v.lengths[k] = int(bytes.size());
        // The comma keeps type lists apart: 1 and 23 give "1,23,", 12 and 3 give "12,3,", where
        // plain digits would both read 123.
        v.signature += QByteArray::number(v.types[k]) + ',';
    }
    return v;
}

// May replace values with a typed version, so the caller must send values as they stand after the
// call. With inTransaction set, the savepoint must already exist.
std::shared_ptr<Prepared> PgStatement::preparedFor(Part& part, Values& values, bool inTransaction) {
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
            // The modifier of varchar and char is the length plus 4, so varchar(30) reports 34 and
            // gives size 30; without a limit it is -1 and size stays unset.
            if ((type == kVarchar || type == kBpchar) && modifier > 4) info.size = modifier - 4;
            p->columns.push_back(info);
            p->columnTypes.push_back(type);
            // libpq asks for one format for the whole result, so a single column that cannot be
            // read in binary turns all columns to text.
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
        // 42883, an unknown function, is in both lists: an untyped parameter or an outdated
        // catalog can cause it. Typed values are tried first, and if they fail too, execute can
        // still set up again.
        retryable_ =
            lastState_ == "42883" || lastState_ == "42P01" || lastState_ == "42703" || lastState_ == "26000";
        if (!inference || !values.anyInferred) throw;
        // The failed prepare aborted the transaction, so it must be rolled back before the next
        // one. The savepoint is not released, since run still relies on it.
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

void PgStatement::run() {
    PGconn* conn = shared_->conn;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    const bool inTransaction = status == PQTRANS_INTRANS;
    // A block outside a transaction runs whole or not at all, as on Oracle.
    const bool ownTransaction = status == PQTRANS_IDLE && entry_->parts.size() > 1;
    const bool guarded = inTransaction || ownTransaction;
    retryable_ = false;
    if (ownTransaction) shared_->command("BEGIN");
    if (guarded) shared_->command(kSavepoint);
    // Kept in a member because a stream outlives this call: advance closes the savepoint when the
    // last row has been read.
    savepoint_ = guarded;
    try {
        for (size_t i = 0; i < entry_->parts.size(); ++i) {
            Part& part = entry_->parts[i];
            Values values = valuesOf(part, false);
            // Prepared when its turn comes, so a part can refer to what earlier parts of the block
            // created.
            const std::shared_ptr<Prepared> prepared = preparedFor(part, values, guarded);
            const bool last = i + 1 == entry_->parts.size();
            const int format = prepared->binary ? 1 : 0;
            // Parts before the last, parts of a block and commands without columns are run to
            // completion; a query on its own is streamed.
            if (!last || entry_->block || prepared->columns.empty()) {
                Result r(PQexecPrepared(conn, prepared->name.constData(), int(values.types.size()),
                                        values.pointers.data(), values.lengths.data(), values.formats.data(),
                                        format));
                if (failed(r.get())) {
                    lastState_ = sqlstateOf(r.get());
                    retryable_ = lastState_ == "26000";
                    throw errorOf(conn, r.get());
                }
                // A command that reports no row count gives an empty text, which converts to 0.
                rowsAffected_ += QByteArray(PQcmdTuples(r.get())).toLongLong();
                continue;
            }
            if (!PQsendQueryPrepared(conn, prepared->name.constData(), int(values.types.size()),
                                     values.pointers.data(), values.lengths.data(), values.formats.data(),
                                     format))
                throw errorOf(conn, nullptr);
            // libpq accepts this only straight after the send, before the first PQgetResult.
            PQsetSingleRowMode(conn);
            // Shared ownership keeps the column data for packRow even if another statement's retry
            // empties the cache meanwhile.
            prepared_ = prepared;
            columns_ = prepared->columns;
            shared_->streaming = this;
            shared_->streamInTransaction = inTransaction;
            advance();  // the first row, or the end, or the error
        }
    } catch (const DatabaseError&) {
        if (shared_->streaming == this) {
            // libpq takes no new command until PQgetResult has returned null, so the stream is
            // drained before the savepoint is undone.
            while (Result r{PQgetResult(conn)}) {
            }
            shared_->streaming = nullptr;
        }
        pending_.reset();
        columns_.clear();
        // If advance raised the error, it has already closed the savepoint and cleared savepoint_,
        // so this does not run twice.
        if (savepoint_) shared_->command(kUndoToSavepoint);
        savepoint_ = false;
        if (ownTransaction && PQtransactionStatus(conn) != PQTRANS_IDLE) shared_->command("ROLLBACK");
        throw;
    }
    // False while rows are still arriving; a query without rows has already ended its stream in
    // advance.
    if (shared_->streaming != this && savepoint_) {
        shared_->command(kReleaseSavepoint);
        savepoint_ = false;
    }
    if (ownTransaction) {
        Result r = shared_->command("COMMIT");
        // COMMIT in a failed transaction is not an error to PostgreSQL: it rolls back and answers
        // ROLLBACK, so the answer itself is checked.
        if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
            throw DatabaseError(QStringLiteral("The transaction was rolled back"));
    }
}

// Reads one result: a row goes to pending_, anything else ends the stream, closes the savepoint
// and raises the server's error if there was one.
void PgStatement::advance() {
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
    // Taken before the result is released, because its details come from that result.
    if (!ok) error = errorOf(conn, r.get());
    r.reset();
    while (Result more{PQgetResult(conn)}) {
    }
    // streaming and savepoint_ are cleared before the command is sent, so an error from it leaves
    // no stream or savepoint marked as open.
    shared_->streaming = nullptr;
    if (savepoint_) {
        savepoint_ = false;
        shared_->command(error ? kUndoToSavepoint : kReleaseSavepoint);
    }
    if (error) throw *error;
}

// In single-row mode each result holds one row, hence row 0. Column types and format come from
// prepared_, which must be the statement that produced the result.
void PgStatement::packRow(const PGresult* r, RowBuilder& row) const {
    const Prepared& p = *prepared_;
    const int n = int(p.columns.size());
    for (int c = 0; c < n; ++c)
        packCell(row, r, 0, c, p.columnTypes[size_t(c)], p.columns[size_t(c)].type, p.binary);
}

}  // namespace db::postgres::detail
