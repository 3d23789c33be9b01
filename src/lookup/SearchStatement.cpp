/*
 * Builds and runs the searches and sorts of a statement kept as lines, two of which are markers.
 * putStatement lays the lines down, searchCondition turns a column, an operator and a typed word
 * into a WHERE line plus a bound value, and runSearch writes that line in, binds the value and
 * opens the query. runOrder changes the ORDER BY part alone. The edits find their place by the
 * markers, so a statement must hold both before a search is written into it.
 */
#include "lookup/SearchStatement.h"

#include "platform/db/SqlLexer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace lookup {

namespace {

const QStringList& comparisonOperators() {
    static const QStringList list = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                     QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return list;
}

QString parameterReference() {
    return QLatin1Char(':') + kWordParameter;
}

QString caseExpression(const QString& expression, CaseMode mode) {
    switch (mode) {
        case CaseMode::Maiusculas:
            return QStringLiteral("Upper(") + expression + QLatin1Char(')');
        case CaseMode::Minusculas:
            return QStringLiteral("Lower(") + expression + QLatin1Char(')');
        case CaseMode::Identico:
            break;
    }
    return expression;
}

// Must be given the same mode as caseExpression: an upper-cased column compared with a word left
// as typed would miss its matches.
QString caseWord(const QString& word, CaseMode mode) {
    switch (mode) {
        case CaseMode::Maiusculas:
            return word.toUpper();
        case CaseMode::Minusculas:
            return word.toLower();
        case CaseMode::Identico:
            break;
    }
    return word;
}

bool isNumeric(db::FieldType type) {
    return type == db::FieldType::Integer || type == db::FieldType::Float;
}

// The column as text, as the database converts it implicitly under the host's session formats.
QString columnText(const QString& quoted, db::FieldType type) {
    if (type == db::FieldType::DateTime) return QStringLiteral("TO_CHAR(%1, 'DD/MM/YYYY')").arg(quoted);
    if (isNumeric(type)) return QStringLiteral("TO_CHAR(%1)").arg(quoted);
    return quoted;
}

}  // namespace

bool isPatternOperator(const QString& operador) {
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
           operador == QLatin1String("Finalizado");
}

QString predicate(const QString& operador) {
    if (isPatternOperator(operador)) return QStringLiteral("LIKE ") + parameterReference();
    if (comparisonOperators().contains(operador)) return operador + QLatin1Char(' ') + parameterReference();
    // No operator chosen: the statement is left for the database to refuse.
    return parameterReference();
}

QString predicateValue(const QString& operador, const QString& word) {
    // Surrounding blanks would become part of the pattern or of the compared text. With "Contendo"
    // the word " ana " gives "%ana%"; an empty word gives "%%", which matches any text that is not
    // Null.
    const QString w = word.trimmed();
    if (operador == QLatin1String("Contendo")) return QLatin1Char('%') + w + QLatin1Char('%');
    if (operador == QLatin1String("Iniciado")) return w + QLatin1Char('%');
    if (operador == QLatin1String("Finalizado")) return QLatin1Char('%') + w;
    return w;
}

SearchCondition searchCondition(const QString& column, db::FieldType type, CaseMode mode,
                                const QString& operador, const QString& word) {
    const QString quoted = db::sql::quoteIdentifier(column);
    const bool typedComparison =
        comparisonOperators().contains(operador) && (type == db::FieldType::DateTime || isNumeric(type));
    // Patterns and text comparisons work on the column as text. On a text column NOME, "Iniciado",
    // Maiusculas and the word "ana" give WHERE Upper("NOME") LIKE :PALAVRA_PESQUISA with the value
    // "ANA%". The type is left at its default, String.
    if (!typedComparison) {
        return {QStringLiteral("WHERE ") + caseExpression(columnText(quoted, type), mode) + QLatin1Char(' ') +
                    predicate(operador),
                predicateValue(operador, caseWord(word, mode))};
    }
    // The word is read here, with the library's formats, and bound as a date or a number.
    if (type == db::FieldType::DateTime) {
        const QDateTime day = db::textToDateTime(word);
        // TRUNC drops the time of day, so a row of 16:20 still equals its day. A word that is no
        // date binds Null, and a comparison with Null is true for no row.
        return {QStringLiteral("WHERE TRUNC(%1) %2 %3").arg(quoted, operador, parameterReference()),
                day.isValid() ? QVariant(db::makeDateTime(day.date())) : QVariant(), db::FieldType::DateTime};
    }
    double number = 0;
    // isfinite keeps out infinity and not-a-number, which are then bound as Null like a word that
    // is no number.
    const bool isNumber = db::textToFloat(word, &number) && std::isfinite(number);
    return {QStringLiteral("WHERE %1 %2 %3").arg(quoted, operador, parameterReference()),
            isNumber ? QVariant(number) : QVariant(), db::FieldType::Float};
}

void bindWord(db::Query& query, const SearchCondition& condition) {
    db::Param& word = query.paramByName(kWordParameter);
    word.setDataType(condition.type);
    word.setValue(condition.value);
}

void putWhereLine(db::SqlLines& sql, const QString& whereLine) {
    const int where = std::max(0, sql.lastIndexOfContaining(db::SqlLines::kWhereMarker));
    const int orderBy = std::max(0, sql.lastIndexOfContaining(db::SqlLines::kOrderByMarker));
    // With the WHERE marker at 3 and the ORDER BY marker at 5, the lines at 3 and 4 go, the old
    // marker and the old condition; each removal moves the next line up to 3. Without this a
    // second search would leave the first one's condition in the statement.
    if (orderBy > where)
        for (int i = 0; i < orderBy - where; ++i) sql.removeAt(where);
    sql.insert(where, db::SqlLines::kWhereMarker);
    sql.insert(where + 1, whereLine);
}

void putOrderLine(db::SqlLines& sql, const QString& column) {
    sql.replaceOrderBy(QStringLiteral("ORDER BY ") + db::sql::quoteIdentifier(column));
}

void putStatement(db::Query& query, const QString& head, const QString& statement, const QString& tail) {
    query.close();
    db::SqlLines& sql = query.sql();
    sql.clear();
    sql.add(head);
    sql.add(statement);
    sql.add(tail);
    sql.add(db::SqlLines::kWhereMarker);
    sql.add(db::SqlLines::kOrderByMarker);
}

void runOrder(db::Query& query, const QString& column) {
    query.close();
    putOrderLine(query.sql(), column);
    query.open();
}

void runSearch(db::Query& query, const SearchCondition& condition) {
    query.close();
    // The line goes in before the word is bound, as it is the line that names the parameter.
    putWhereLine(query.sql(), condition.line);
    bindWord(query, condition);
    query.open();
}

QHash<QString, db::FieldType> columnTypes(const db::Dataset& dataset) {
    QHash<QString, db::FieldType> types;
    // Names are kept as written; of two columns with the same name the later one's type stays.
    for (int i = 0; i < dataset.fieldCount(); ++i)
        types.insert(dataset.field(i).fieldName(), dataset.field(i).dataType());
    return types;
}

}  // namespace lookup
