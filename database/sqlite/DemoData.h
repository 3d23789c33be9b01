#pragma once

// Demo data for the host database: companies with branches and logos, warehouses with storage
// places and stock, materials in families and groups with the users' rights, employees, cost
// objects, ledger accounts and commitments, service orders, purchase orders, and purchase requests
// in every status, with attachments. The data is deterministic: the same options give the same rows.

#include <QDate>
#include <QMap>
#include <QString>

namespace kelmodb {

struct DemoOptions {
    int scale = 1;         // multiplies the default amounts below
    qint64 requests = 0;   // purchase requests; 0: 3000 per scale unit
    qint64 materials = 0;  // materials; 0: 500 per scale unit
    QString rolePassword;  // password of the role KELMO_USER; empty: the role stays locked
    QDate today;           // the date the data is built around; invalid: the current date
};

// Rows written, by table.
struct DemoSummary {
    QMap<QString, qint64> rows;
};

// The screen name under which the demo grants its permissions (KELMO.PKG_KELMO.SET_TELA).
inline constexpr const char* kDemoScreen = "F_SOLICITACAO_COMPRA_USUARIO";

// Writes a new demo database to `path`, replacing a file there and its companion files (journal,
// sequence counters). Raises db::DatabaseError.
DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options);

}  // namespace kelmodb
