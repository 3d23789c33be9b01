/*
 * Turns filter criteria into the text lines of a WHERE clause plus a list of typed parameter
 * values, so that no user text enters the SQL. For each criterion the column is looked up, the
 * operator word chooses the SQL operator and the shape of the right-hand side, and each value is
 * converted by the column's type before it gets a placeholder. An unconvertible number or an
 * unknown name only marks the result as not expressible and the work goes on, while a bad date
 * stops it.
 */
#include "framework/FilterWhere.h"

#include "platform/db/SqlLexer.h"

#include <QRegularExpression>

namespace framework {

namespace {

// What an operator word becomes: the SQL operator and the shape of its right-hand side.
enum class RightSide { Value, Contains, EndsWith, StartsWith, List, Between, None };
struct Operator {
    QString word;
    QString sql;
    RightSide side;
};

// The order of this table is the order in which filterOperatorWords lists the words. It is static,
// so the pointers findOperator returns stay valid.
const std::vector<Operator>& operators() {
    static const std::vector<Operator> list = {
        {QStringLiteral("CONTENDO"), QStringLiteral("LIKE"), RightSide::Contains},
        {QStringLiteral("DENTRO"), QStringLiteral("IN"), RightSide::List},
        {QStringLiteral("DIFERENTE"), QStringLiteral("<>"), RightSide::Value},
        {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN"), RightSide::Between},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE"), RightSide::EndsWith},
        {QStringLiteral("IGUAL"), QStringLiteral("="), RightSide::Value},
        {QStringLiteral("INICIADO"), QStringLiteral("LIKE"), RightSide::StartsWith},
        {QStringLiteral("MAIOR"), QStringLiteral(">"), RightSide::Value},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">="), RightSide::Value},
        {QStringLiteral("MENOR"), QStringLiteral("<"), RightSide::Value},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<="), RightSide::Value},
        {QStringLiteral("NULO"), QStringLiteral("IS NULL"), RightSide::None},
    };
    return list;
}

const Operator* findOperator(const QString& word) {
    for (const Operator& op : operators())
        if (op.word == word) return &op;
    return nullptr;
}

enum class Conversion { Ok, BadDate, BadNumber };

// Converts a criterion's text by the type of its column: strings as they are, dates in the
// short date format at midnight, anything else as an SQL number.
Conversion convert(const QString& text, db::FieldType columnType, FilterValue& out) {
    switch (columnType) {
        case db::FieldType::String:
            out.type = db::FieldType::String;
            out.value = text;
            return Conversion::Ok;
        case db::FieldType::DateTime: {
            // A date alone: a time of day after it is no date.
            if (text.contains(QRegularExpression(QStringLiteral("\\s")))) return Conversion::BadDate;
            const QDateTime read = db::textToDateTime(text);
            if (!read.isValid()) return Conversion::BadDate;
            out.type = db::FieldType::DateTime;
            // Only the date part is kept, so the parameter stands for midnight of that day.
            out.value = db::makeDateTime(read.date());
            return Conversion::Ok;
        }
        default: {
            // Accepts "12", "-3." and ".5" but not an empty text, "1,5" or "1e3": the decimal sign
            // is a point and exponents are refused.
            static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
            if (!number.match(text).hasMatch()) return Conversion::BadNumber;
            bool ok = false;
            // A text with a point leaves ok false and becomes a Float, so "12" is Integer and
            // "12.0" is Float. Whole numbers too large for 64 bits fail the conversion and take
            // the Float path too.
            const qlonglong whole = text.contains(QLatin1Char('.')) ? 0 : text.toLongLong(&ok);
            if (ok) {
                out.type = db::FieldType::Integer;
                out.value = whole;
            } else {
                out.type = db::FieldType::Float;
                out.value = text.toDouble();
            }
            return Conversion::Ok;
        }
    }
}

// The items of a "DENTRO" list: trimmed, one pair of enclosing single quotes removed.
QStringList listItems(const QString& text) {
    QStringList items;
    // "'A', B" gives A and B. An empty text still gives one empty item, so the list is never
    // without an entry.
    for (QString item : text.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2);
        items << item;
    }
    return items;
}

// Builds the lines criterion by criterion.
class Builder {
public:
    FilterWhere where;

    // The line of one criterion; false when a date value stops the building.
    bool add(const FilterCriterion& c, const std::optional<FilterColumn>& column) {
        // WHERE takes a line of its own, and the first criterion's connector is ignored.
        if (criteria_ == 0) where.lines << QStringLiteral("WHERE ");
        QString line;
        if (criteria_ > 0) {
            if (c.conector == QLatin1String("E"))
                line = QStringLiteral("AND");
            else if (c.conector == QLatin1String("OU"))
                line = QStringLiteral("OR");
            else
                where.expressible = false;
        }
        // Counted before the lookups, so a criterion that yields no line still prevents a second
        // WHERE.
        ++criteria_;
        const Operator* op = findOperator(c.operador);
        if (!column || !op) {
            where.expressible = false;
            return true;
        }
        // Must be set before rightSide runs, because placeholder converts by this type.
        type_ = column->type;
        const QString side = rightSide(*op, c);
        // Leaves before the line is stored, so no unfinished condition ends up in the lines.
        if (where.badDate) return false;
        // A second criterion with E, column NOME, CONTENDO and "ana" becomes AND  "NOME" LIKE
        // :FILTRO_2, with %ana% as the value.
        line += QStringLiteral("  ") + db::sql::quoteIdentifier(column->name) + QLatin1Char(' ') + op->sql;
        if (!side.isEmpty()) line += QLatin1Char(' ') + side;
        where.lines << line;
        return true;
    }

private:
    QString rightSide(const Operator& op, const FilterCriterion& c) {
        switch (op.side) {
            case RightSide::Value:
                return placeholder(c.valor1);
            case RightSide::Contains:
                // The wildcards become part of the bound value before conversion, so on a numeric
                // column "5" turns into "%5%", which is no number, and the filter is marked not
                // expressible.
                return placeholder(QLatin1Char('%') + c.valor1 + QLatin1Char('%'));
            case RightSide::EndsWith:
                return placeholder(QLatin1Char('%') + c.valor1);
            case RightSide::StartsWith:
                return placeholder(c.valor1 + QLatin1Char('%'));
            case RightSide::Between: {
                // Evaluated in its own statement because the operands of + have no fixed order;
                // this way the lower bound gets the lower number and comes first in values.
                const QString low = placeholder(c.valor1);
                return low + QStringLiteral(" AND ") + placeholder(c.valor2);
            }
            case RightSide::List: {
                QStringList items;
                for (const QString& item : listItems(c.valor1)) items << placeholder(item);
                return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            case RightSide::None:
                break;
        }
        return QString();
    }

    // ":FILTRO_n" for a value converted by the column's type; empty when it does not convert.
    QString placeholder(const QString& text) {
        // Once a date has failed, the remaining items of the same list add no values.
        if (where.badDate) return QString();
        // Numbering follows the stored values, so it runs on across criteria and a failed
        // conversion uses up no number.
        FilterValue v{QStringLiteral("FILTRO_%1").arg(where.values.size() + 1), db::FieldType::String,
                      QVariant()};
        switch (convert(text, type_, v)) {
            case Conversion::BadDate:
                where.badDate = true;
                return QString();
            case Conversion::BadNumber:
                where.expressible = false;
                return QString();
            case Conversion::Ok:
                break;
        }
        where.values.push_back(v);
        return QLatin1Char(':') + v.name;
    }

    db::FieldType type_ = db::FieldType::Unknown;
    int criteria_ = 0;
};

}  // namespace

QStringList filterOperatorWords() {
    QStringList words;
    for (const Operator& op : operators()) words << op.word;
    return words;
}

FilterWhere filterWhere(const std::vector<FilterCriterion>& criteria,
                        const std::function<std::optional<FilterColumn>(const QString&)>& column) {
    Builder builder;
    for (const FilterCriterion& c : criteria) {
        const std::optional<FilterColumn> found = c.campo.isEmpty() ? std::nullopt : column(c.campo);
        // What was built before the bad date is returned with it, and a range whose second date
        // failed leaves its first value without a line, so callers must test badDate before using
        // the result.
        if (!builder.add(c, found)) break;
    }
    return builder.where;
}

}  // namespace framework
