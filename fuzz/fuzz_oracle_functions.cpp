// The Oracle built-ins of the embedded engine, called through SQL on an in-memory database with odd
// arguments (huge, negative, fractional, Null, blobs, dates out of range, nested calls): each gives a
// result or the engine's error, never a crash, a hang or unbounded memory; padded text is at most
// 4000 characters long.

#include "FuzzCheck.h"

#include "platform/db/SqlLexer.h"
#include "platform/db/sqlite/OracleFunctions.h"

#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

namespace {

struct Function {
    const char* name;
    int fewest;
    int most;
};

const Function kFunctions[] = {
    {"NVL", 2, 2},         {"NVL2", 3, 3},       {"DECODE", 3, 7},    {"TRUNC", 1, 2},
    {"ORA_ROUND", 1, 2},   {"ADD_MONTHS", 2, 2}, {"LAST_DAY", 1, 1},  {"MONTHS_BETWEEN", 2, 2},
    {"TO_CHAR", 1, 2},     {"TO_DATE", 1, 2},    {"TO_NUMBER", 1, 2}, {"ORA_SET_NLS", 2, 3},
    {"ORA_SYSDATE", 0, 0}, {"ORA_CONCAT", 1, 5}, {"ORA_UPPER", 1, 1}, {"ORA_LOWER", 1, 1},
    {"ORA_LIKE", 2, 3},    {"ORA_SUBSTR", 2, 3}, {"ORA_INSTR", 2, 4}, {"ORA_LENGTH", 1, 1},
    {"LPAD", 2, 3},        {"RPAD", 2, 3},       {"ORA_TRIM", 1, 2},  {"ORA_LTRIM", 1, 2},
    {"ORA_RTRIM", 1, 2},   {"GREATEST", 1, 4},   {"LEAST", 1, 4},
};

// Values at the ends of every range the functions read: numbers, texts, formats, dates, blobs.
const char* const kOddValues[] = {
    "NULL",
    "''",
    "0",
    "-0.0",
    "1",
    "-1",
    "0.5",
    "-0.5",
    "2.675",
    "1e15",
    "1e300",
    "-1e300",
    "1e999",
    "-1e999",
    "9223372036854775807",
    "-9223372036854775808",
    "4294967297",
    "2147483648",
    "-2147483649",
    "4000",
    "4001",
    "zeroblob(0)",
    "zeroblob(2)",
    "x'00ff'",
    "x''",
    "45444.5",
    "2958465.99999",
    "2958466",
    "-2414615",
    "-2414616",
    "'05/03/2024'",
    "'31/12/9999 23:59:59'",
    "'01/01/-4712'",
    "'29/02/2023'",
    "'DD/MM/YYYY HH24:MI:SS'",
    "'J'",
    "'MONTH'",
    "'Mon'",
    "'DAY'",
    "'FMDD \"de\" Month YYYY'",
    "'YYYY'",
    "'RR'",
    "'Q'",
    "'CC'",
    "'IW'",
    "'SSSSS'",
    "'9G999D99'",
    "'FM999.99'",
    "'S0000'",
    "'999MI'",
    "'.,'",
    "',.'",
    "'AMERICAN'",
    "'BRAZILIAN PORTUGUESE'",
    "'%'",
    "'_'",
    "'!'",
    "'%a%b%'",
    "'a'",
    "' a '",
    "'ação'",
    "'1,5'",
    "'1.5'",
    "'-1e5'",
    "'abc'",
};

constexpr size_t kMaxText = 64;
constexpr int kMaxDepth = 3;

QString expression(FuzzedDataProvider& in, int depth);

QString value(FuzzedDataProvider& in, int depth) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return QString::number(in.ConsumeIntegral<qint64>());
        case 1:
            return QString::number(in.ConsumeFloatingPoint<double>(), 'g', 17);
        case 2:
            return db::sql::quoteString(QString::fromStdString(in.ConsumeRandomLengthString(kMaxText)));
        case 3:
            if (depth < kMaxDepth) return expression(in, depth + 1);
            [[fallthrough]];
        default:
            return QString::fromLatin1(in.PickValueInArray(kOddValues));
    }
}

QString expression(FuzzedDataProvider& in, int depth) {
    const Function& f = in.PickValueInArray(kFunctions);
    QStringList arguments;
    const int count = in.ConsumeIntegralInRange(f.fewest, f.most);
    for (int i = 0; i < count; ++i) arguments << value(in, depth);
    return QStringLiteral("%1(%2)").arg(QLatin1String(f.name), arguments.join(QStringLiteral(", ")));
}

bool isPad(const QString& expression) {
    return expression.startsWith(QLatin1String("LPAD(")) || expression.startsWith(QLatin1String("RPAD("));
}

// Runs one statement; an error of the functions is an answer like any other.
void run(sqlite3* db, const QString& expression) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT ") + expression).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) return;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_TEXT &&
        isPad(expression)) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const QString result = QString::fromUtf8(text, sqlite3_column_bytes(statement, 0));
        fuzz::check(result.toUcs4().size() <= 4000, "padded text holds at most 4000 characters");
    }
    sqlite3_finalize(statement);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
    fuzz::check(db::sqlite::registerOracleFunctions(db) == SQLITE_OK, "the functions register");
    // A few statements on one connection, so that session settings changed by one reach the next.
    for (int i = 0; i < 4 && in.remaining_bytes() > 0; ++i) run(db, expression(in, 0));
    sqlite3_close(db);
    return 0;
}
