#pragma once

// What the editor's files by concern share: the request's types, the names of fields that several
// concerns write, and small helpers.

#include "platform/db/Values.h"

#include <QLabel>
#include <QString>
#include <QVariant>

namespace purchase_requests::detalhe {

inline const QString kEstoque = QStringLiteral("1");
inline const QString kAplicacaoDireta = QStringLiteral("2");
inline const QString kCodigoEmpenho = QStringLiteral("CODIGO_EMPENHO");

// Empties a label. Unlike QLabel::clear(), an empty label is left as it is instead of having the
// window laid out again.
inline void clearText(QLabel* label) {
    label->setText(QString());
}

// A configuration value equal to `n` (Null equals nothing).
inline bool configIs(const QVariant& value, int n) {
    return !db::isNull(value) && db::variantToFloat(value) == n;
}

// A number written into a statement; Null as NULL.
inline QString sqlNumber(const QVariant& value) {
    if (db::isNull(value)) return QStringLiteral("NULL");
    return QString::number(db::variantToFloat(value), 'g', 17);
}

}  // namespace purchase_requests::detalhe
