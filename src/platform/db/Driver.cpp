#include "platform/db/Driver.h"

#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include <vector>

namespace db {


namespace {

std::vector<std::unique_ptr<Driver>>& drivers() {
    static std::vector<std::unique_ptr<Driver>> list = [] {
        std::vector<std::unique_ptr<Driver>> l;
        l.push_back(sqlite::makeDriver());
        l.push_back(postgres::makeDriver());
        return l;
    }();
    return list;
}

}  // namespace

Driver* findDriver(const QString& name) {
    for (auto& d : drivers())
        if (d->name().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return d.get();
    return nullptr;
}

void registerDriver(std::unique_ptr<Driver> driver) {
    auto& list = drivers();
    for (auto& d : list) {
        if (d->name().compare(driver->name(), Qt::CaseInsensitive) == 0) {
            d = std::move(driver);
            return;
        }
    }
    list.push_back(std::move(driver));
}

QString paramValue(const QStringList& params, const QString& key, const QString& fallback) {
    for (const QString& line : params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return fallback;
}

}  // namespace db
