#pragma once

// What the search dialogs share: the markers of their statements, the WHERE line of a search by a
// word on a chosen column, and the edits of the WHERE and ORDER BY parts of a statement.

#include "platform/db/Query.h"

#include <QHash>
#include <QString>

namespace lookup {

// Style of a search dialog: the list alone, or the list with the search bar.
enum pgStyle { pgSingle, pgWordSearch };

// How the word meets the column's text.
enum class CaseMode { Maiusculas, Minusculas, Identico };

// Name of the bound parameter that carries the word in a search's WHERE line.
inline const QString kWordParameter = QStringLiteral("PALAVRA_PESQUISA");

// True for the operators that match a pattern ("Contendo", "Iniciado", "Finalizado").
bool isPatternOperator(const QString& operador);

// The predicate that follows the column expression, referring to the word's parameter:
// "LIKE :PALAVRA_PESQUISA" for the pattern operators, the comparison itself for the others.
QString predicate(const QString& operador);

// The value bound to the word's parameter: the trimmed word, with "%" where the pattern
// operator asks for it.
QString predicateValue(const QString& operador, const QString& word);

// A WHERE line and the value of its parameter, of the parameter's type (Null finds nothing).
struct SearchCondition {
    QString line;
    QVariant value;
    db::FieldType type = db::FieldType::String;
};

// The search on `column`, a column of type `type` of the statement. The column is named in double
// quotes. A pattern matches the column's text as the database shows it (a date as DD/MM/YYYY, a
// number as text) under the case mode; a comparison on a date compares the day with the word read
// as DD/MM/YYYY, on a number the number with the word read as a number (a word that is no date or
// no number finds nothing), on text the text.
SearchCondition searchCondition(const QString& column, db::FieldType type, CaseMode mode,
                                const QString& operador, const QString& word);

// Binds the condition's value to the word's parameter of `query`.
void bindWord(db::Query& query, const SearchCondition& condition);

// Replaces the lines from the WHERE marker up to the ORDER BY marker by the marker and `whereLine`.
void putWhereLine(db::SqlLines& sql, const QString& whereLine);

// Replaces the lines from the ORDER BY marker to the end by the marker and an ascending order by
// `column` (double-quoted).
void putOrderLine(db::SqlLines& sql, const QString& column);

// Closes the query and sets its statement to the lines `head`, `statement` and `tail` followed by the
// WHERE and ORDER BY markers.
void putStatement(db::Query& query, const QString& head, const QString& statement, const QString& tail);

// Re-opens the query in ascending order by `column` (see putOrderLine).
void runOrder(db::Query& query, const QString& column);

// Writes the search into a statement that has both markers, binds the word and opens the query.
void runSearch(db::Query& query, const SearchCondition& condition);

// Types of the open dataset's columns by name.
QHash<QString, db::FieldType> columnTypes(const db::Dataset& dataset);

}  // namespace lookup
