// Creates a demo host database file:
//   kelmo_demo_db --out FILE [--scale N] [--requests N] [--materials N] [--role-password P] [--today
//   YYYY-MM-DD]
// The password of the role KELMO_USER comes from --role-password or else from the environment
// variable KELMO_ROLE_PASSWORD; only its salted hash is stored. Without either the role stays locked.

#include "database/sqlite/DemoData.h"

#include "platform/db/Values.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Goes to stdout when help was asked for and to stderr after a mistake, which keeps errors out of
// redirected output.
void usage(FILE* out) {
    std::fputs(
        "Usage: kelmo_demo_db --out FILE [options]\n"
        "Creates a demo database for the purchase-request screen (the file is replaced).\n"
        "  --out FILE            database file to write\n"
        "  --scale N             multiplies the default amounts (3000 requests, 500 materials ...)\n"
        "  --requests N          number of purchase requests\n"
        "  --materials N         number of materials\n"
        "  --role-password P     password of the role KELMO_USER (default: $KELMO_ROLE_PASSWORD)\n"
        "  --today YYYY-MM-DD    date the data is built around (default: today)\n",
        out);
}

bool number(const char* text, qint64* out) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // The whole text must be a positive decimal number: "12x" stops at 'x', and an empty text
    // gives 0, so both are refused. `out` is then left unchanged.
    if (!end || *end || v <= 0) return false;
    *out = v;
    return true;
}

}  // namespace

// Exits with 0 on success or help, 1 when creating the database fails and 2 for a wrong command
// line. Options are read in order, so a repeated one takes its last value.
int main(int argc, char** argv) {
    kelmodb::DemoOptions options;
    QString out;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        qint64 n = 0;
        // Help is tested before the value check because it is the one option without a value and
        // may stand last.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
        }
        if (!value) {
            std::fprintf(stderr, "kelmo_demo_db: missing value for %s\n", arg);
            return 2;
        }
        // Steps over the value, so that the loop does not read it as the next option.
        ++i;
        if (std::strcmp(arg, "--out") == 0) {
            out = QString::fromLocal8Bit(value);
        } else if (std::strcmp(arg, "--role-password") == 0) {
            options.rolePassword = QString::fromLocal8Bit(value);
        } else if (std::strcmp(arg, "--today") == 0) {
            options.today = QDate::fromString(QString::fromLatin1(value), Qt::ISODate);
            if (!options.today.isValid()) {
                std::fprintf(stderr, "kelmo_demo_db: --today takes a date as YYYY-MM-DD\n");
                return 2;
            }
        } else if (std::strcmp(arg, "--scale") == 0 && number(value, &n) && n <= 100000) {
            // The limit of 100000 in the condition keeps this cast within int. A refused number
            // fails the condition and falls to the last branch, so "--scale 0" is reported as an
            // invalid option.
            options.scale = int(n);
        } else if (std::strcmp(arg, "--requests") == 0 && number(value, &n)) {
            options.requests = n;
        } else if (std::strcmp(arg, "--materials") == 0 && number(value, &n)) {
            options.materials = n;
        } else {
            std::fprintf(stderr, "kelmo_demo_db: invalid option %s\n", arg);
            usage(stderr);
            return 2;
        }
    }
    // Checked before any work starts, since there is no default file name.
    if (out.isEmpty()) {
        usage(stderr);
        return 2;
    }
    // An empty --role-password counts as not given and falls back to the environment as well. The
    // result is stored in `options`, so the creation and the closing notice see the same password.
    if (options.rolePassword.isEmpty()) options.rolePassword = qEnvironmentVariable("KELMO_ROLE_PASSWORD");

    QElapsedTimer timer;
    timer.start();
    // OraError derives from std::runtime_error, so an error raised by the database helpers also
    // ends in the handler below, as one line on stderr.
    try {
        const kelmodb::DemoSummary summary = kelmodb::createDemoDatabase(out, options);
        // Prints one line for each entry of the summary, with its count right-aligned.
        for (auto it = summary.rows.constBegin(); it != summary.rows.constEnd(); ++it)
            std::printf("%-45s %12lld\n", it.key().toUtf8().constData(), static_cast<long long>(it.value()));
        std::printf("Written %s in %.1f s.\n", out.toLocal8Bit().constData(),
                    double(timer.elapsed()) / 1000.0);
        // Empty here means that neither source gave a password; the file is still complete and the
        // exit code stays 0.
        if (options.rolePassword.isEmpty())
            std::printf(
                "No role password given (--role-password or KELMO_ROLE_PASSWORD): the role KELMO_USER is "
                "locked.\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelmo_demo_db: %s\n", e.what());
        return 1;
    }
}
