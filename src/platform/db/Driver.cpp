/*
 * Keeps the process-wide list of database drivers and supplies defaults that engines can share.
 * The list starts with the SQLite and PostgreSQL drivers; lookup and registration both go through
 * it and compare names without regard to case. The rest picks binding types, reads a large value
 * through an ordinary prepared statement, and parses parameter lines.
 */
#include "platform/db/Driver.h"

#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include <vector>

namespace db {

namespace {

std::vector<std::unique_ptr<Driver>>& drivers() {
    // Built on the first call, so a registration made during static initialization still finds the
    // built-in drivers in place.
    static std::vector<std::unique_ptr<Driver>> list = [] {
        std::vector<std::unique_ptr<Driver>> l;
        l.push_back(sqlite::makeDriver());
        l.push_back(postgres::makeDriver());
        return l;
    }();
    return list;
}

}  // namespace

FieldType bindingType(const QVariant& value, FieldType declared) {
    if (declared != FieldType::Unknown || isNull(value)) return declared;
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
        // Types not listed above, such as unsigned integers or QTime, also end up here.
        default:
            return FieldType::String;
    }
}

bool Connection::readBlob(const BlobCell& cell, QIODevice& out) {
    const std::unique_ptr<Statement> statement = prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :KEY").arg(cell.column, cell.table, cell.keyColumn));
    // Unknown leaves the choice of type to the value the key holds.
    statement->bind(QStringLiteral("KEY"), cell.key, FieldType::Unknown);
    statement->execute();
    RowBuilder row;
    const bool found = statement->fetch(row);
    statement->reset();
    if (!found) return false;
    const QByteArray bytes = variantToBytes(RowReader::value(row.data(), FieldType::Blob));
    writeToDevice(out, bytes.constData(), bytes.size());
    return true;
}

Driver* findDriver(const QString& name) {
    for (auto& d : drivers())
        if (d->name().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return d.get();
    return nullptr;
}

void registerDriver(std::unique_ptr<Driver> driver) {
    auto& list = drivers();
    for (auto& d : list) {
        if (d->name().compare(driver->name(), Qt::CaseInsensitive) == 0) {
            // Destroys the driver replaced, so pointers findDriver gave out for it end here.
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
        // Only the first '=' splits: "a=b=c" gives "b=c" for key "a". The value keeps its spaces,
        // and the first matching line wins.
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return fallback;
}

}  // namespace db
