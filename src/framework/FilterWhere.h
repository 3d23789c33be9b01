#pragma once

// The filter dialog's criteria as the WHERE part of the browse query: every value a bound parameter
// typed by its column, every column a double-quoted name.

#include "platform/db/Values.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace framework {

// One criterion as the user left it: connector ("E", "OU"), column, operator word, values.
struct FilterCriterion {
    QString conector;
    QString campo;
    QString operador;
    QString valor1;
    QString valor2;
};

// A column of the browse query: its name as the query gives it and its type.
struct FilterColumn {
    QString name;
    db::FieldType type = db::FieldType::Unknown;
};

// A value of a criterion for its placeholder ":NAME".
struct FilterValue {
    QString name;
    db::FieldType type = db::FieldType::Unknown;
    QVariant value;
};

struct FilterWhere {
    // "WHERE " and one line per criterion; empty without criteria.
    QStringList lines;
    std::vector<FilterValue> values;
    // False when a criterion has no known column or operator, a connector other than "E" or "OU",
    // or a value that is no number for a numeric column: the statement would not run.
    bool expressible = true;
    // A value for a date column is no date (building stopped there).
    bool badDate = false;
};

// The operator words the dialog offers, in its order.
QStringList filterOperatorWords();

// The WHERE part of `criteria`; `column` finds a column of the browse query by the name chosen.
FilterWhere filterWhere(const std::vector<FilterCriterion>& criteria,
                        const std::function<std::optional<FilterColumn>(const QString&)>& column);

}  // namespace framework
