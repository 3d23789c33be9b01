#pragma once

// Per-connection state of the host database's functions and the helpers they share.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace kelmodb {

// An error a database function raises: the message reaches the statement that called it, in the
// style of the host database ("ORA-nnnnn: text").
class OraError : public std::runtime_error {
public:
    explicit OraError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// An accounting inconsistency noted during a posting and not yet written to the session's table.
struct Inconsistencia {
    QVariant empresa, data, chave, especie, documento, descricao;
};

// What one database session (one sqlite3 connection) remembers between calls, like the host
// database's package variables: they are not transactional.
struct Session {
    explicit Session(sqlite3* connection) : db(connection) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    sqlite3* db;
    QString user;  // database user after ORA_LOGIN; empty when not logged on
    std::optional<qint64> empresa;
    QString tela;  // screen being opened, in capitals
    QSet<QString> roles;
    QHash<QString, double> currval;
    std::vector<Inconsistencia> inconsistencias;

    // Sequence counters: a side file shared by every connection to the same database file.
    sqlite3* sequenceDb = nullptr;
    QString databaseId;
    bool databaseIdRead = false;
    QHash<QString, double> memoryCounters;  // databases without a file

    // The logged-on user; raises ORA-01012 when there is none.
    const QString& requireUser() const;
};

// A statement on a connection, prepared for one use and finalized by the destructor. Failures
// raise OraError with the engine's message.
class Sql {
public:
    Sql(sqlite3* db, const char* sql);
    ~Sql();
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    Sql& bind(int index, const QVariant& value);
    Sql& bindNull(int index);
    Sql& bindDouble(int index, double value);
    Sql& bindText(int index, const QString& value);
    Sql& bindNumber(int index, const std::optional<double>& value);
    // Steps once: true while a row is available.
    bool step();
    void run() {
        while (step()) {
        }
    }

    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    double number(int column) const { return sqlite3_column_double(stmt_, column); }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const;
    QByteArray blob(int column) const;
    QVariant value(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs statements without results on a connection; raises OraError.
void execute(sqlite3* db, const char* sql);

// Arguments of a function call.
class Args {
public:
    Args(int argc, sqlite3_value** argv) : argc_(argc), argv_(argv) {}
    bool isNull(int i) const { return i >= argc_ || sqlite3_value_type(argv_[i]) == SQLITE_NULL; }
    // A number; text that is no number raises ORA-01722.
    std::optional<double> number(int i) const;
    std::optional<qint64> integer(int i) const;
    // Text; Null and empty text are both absent (empty).
    QString text(int i) const;
    // A date as days since 1899-12-30 (dates are stored so); text in ISO or DD/MM/YYYY form is accepted.
    std::optional<double> date(int i) const;
    // The argument as it came, for copying into a table.
    QVariant value(int i) const;

private:
    int argc_;
    sqlite3_value** argv_;
};

// The result of a function call.
class Result {
public:
    explicit Result(sqlite3_context* ctx) : ctx_(ctx) {}
    void null() { sqlite3_result_null(ctx_); }
    void integer(qint64 v) { sqlite3_result_int64(ctx_, v); }
    // A number as the host database gives it: whole numbers as integers.
    void number(double v);
    void number(const std::optional<double>& v) { v ? number(*v) : null(); }
    void text(const QString& v);

private:
    sqlite3_context* ctx_;
};

using Function = void (*)(Session& session, const Args& args, Result& result);

struct FunctionDef {
    const char* name;
    int arity;
    int flags;  // SQLITE_INNOCUOUS, SQLITE_DIRECTONLY ...
    Function function;
};

// The function tables of each source file.
extern const FunctionDef kSessionFunctions[];
extern const int kSessionFunctionCount;
extern const FunctionDef kMaterialFunctions[];
extern const int kMaterialFunctionCount;
extern const FunctionDef kSequenceFunctions[];
extern const int kSequenceFunctionCount;

// Days of a date with the time of day dropped (Oracle's TRUNC(date)).
double truncDays(double days);
// First day of the month of a date, moved by `months`.
double firstOfMonth(double days, int months);

}  // namespace kelmodb
