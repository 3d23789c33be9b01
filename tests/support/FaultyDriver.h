#pragma once

// The engine's driver with a fault to inject: once armed, the Nth statement run on a connection
// attached through it fails with a database error, as a lost connection or a refused statement
// would; it counts the statements run meanwhile.

#include "WatchingDriver.h"

namespace FaultyDriver {

inline constexpr const char* kName = "FAULTY";

inline int& count() {
    static int n = 0;
    return n;
}
inline int& failAt() {
    static int n = 0;
    return n;
}

// Counts the statements run from now on; the `at`-th (1-based) fails, a negative number only counts.
inline void arm(int at) {
    count() = 0;
    failAt() = at;
}
inline void disarm() {
    failAt() = 0;
}

// Registers the wrapper of an engine's driver once.
inline void registerFor(const QString& engine) {
    WatchingDriver::registerOnce(QString::fromLatin1(kName), engine, [](const QString&, const auto&) {
        if (failAt() != 0 && ++count() == failAt())
            throw db::DatabaseError(QStringLiteral("Falha injetada no comando %1").arg(count()));
    });
}

}  // namespace FaultyDriver
