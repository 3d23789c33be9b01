// The filter dialog's WHERE part and the search dialogs' WHERE line, with any column name, operator
// and value: a value only ever reaches the statement as a bound parameter and a column only as one
// quoted name that reads back as the column's, so the statement's text changes at those places alone.

#include "FuzzCheck.h"

#include "framework/FilterWhere.h"
#include "lookup/SearchStatement.h"
#include "platform/db/OracleSyntax.h"
#include "platform/db/SqlLexer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QSet>

using db::sql::Token;
using db::sql::TokenKind;

namespace {

const db::FieldType kTypes[] = {db::FieldType::String,   db::FieldType::Integer, db::FieldType::Float,
                                db::FieldType::DateTime, db::FieldType::Unknown, db::FieldType::Blob};

QString text(FuzzedDataProvider& in) {
    return QString::fromStdString(in.ConsumeRandomLengthString(40));
}

// The words a criterion or a search may carry: the dialogs' own, or anything.
QString pick(FuzzedDataProvider& in, const QStringList& words) {
    return in.ConsumeBool() && !words.isEmpty()
               ? words.at(in.ConsumeIntegralInRange<qsizetype>(0, words.size() - 1))
               : text(in);
}

// Every token of `sql` is a keyword, operator or punctuation of `words`, a blank or comment, a
// parameter of `parameters`, a literal of `literals`, or one quoted name that reads as one of `names`.
void checkShape(const QString& sql, const QSet<QString>& words, const QSet<QString>& parameters,
                const QSet<QString>& literals, const QSet<QString>& names) {
    for (const Token& t : db::sql::tokenize(sql)) {
        switch (t.kind) {
            case TokenKind::Whitespace:
            case TokenKind::BlockComment:
                break;
            case TokenKind::QuotedIdentifier:
                fuzz::check(names.contains(db::sql::partValue(t)), "a column is one quoted name of a column");
                break;
            case TokenKind::Parameter:
                fuzz::check(parameters.contains(db::sql::parameterName(t)),
                            "parameters are the builder's own");
                break;
            case TokenKind::String:
                fuzz::check(literals.contains(t.text), "literals are the builder's own");
                break;
            case TokenKind::Number:
            case TokenKind::LineComment:
                fuzz::check(false, "no numbers or line comments from the values");
                break;
            default:
                fuzz::check(words.contains(t.text.toUpper()), "words are the builder's own");
        }
    }
}

void filter(FuzzedDataProvider& in) {
    std::vector<framework::FilterColumn> columns(in.ConsumeIntegralInRange(1, 4));
    QStringList columnNames;
    QSet<QString> names;
    for (framework::FilterColumn& c : columns) {
        c.name = text(in);
        c.type = in.PickValueInArray(kTypes);
        columnNames << c.name;
        names << c.name;
    }
    std::vector<framework::FilterCriterion> criteria(in.ConsumeIntegralInRange(0, 4));
    const QStringList operators = framework::filterOperatorWords();
    for (framework::FilterCriterion& c : criteria)
        c = {pick(in, {QStringLiteral("E"), QStringLiteral("OU")}), pick(in, columnNames),
             pick(in, operators), text(in), text(in)};
    const framework::FilterWhere where =
        framework::filterWhere(criteria, [&](const QString& campo) -> std::optional<framework::FilterColumn> {
            for (const framework::FilterColumn& c : columns)
                if (c.name.compare(campo, Qt::CaseInsensitive) == 0) return c;
            return std::nullopt;
        });
    QSet<QString> parameters;
    for (const framework::FilterValue& v : where.values) parameters << v.name;
    fuzz::check(parameters.size() == qsizetype(where.values.size()), "each value has a parameter of its own");
    static const QSet<QString> words = {"WHERE", "AND", "OR", "LIKE", "IN", "BETWEEN", "IS", "NULL", "=",
                                        "<>",    "<",   ">",  "<=",   ">=", "(",       ")",  ","};
    checkShape(where.lines.join(QLatin1Char('\n')), words, parameters, {}, names);
}

void search(FuzzedDataProvider& in) {
    const QString column = text(in);
    const lookup::CaseMode mode = in.PickValueInArray(
        {lookup::CaseMode::Maiusculas, lookup::CaseMode::Minusculas, lookup::CaseMode::Identico});
    const QString operador =
        pick(in, {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"});
    const lookup::SearchCondition condition =
        lookup::searchCondition(column, in.PickValueInArray(kTypes), mode, operador, text(in));
    static const QSet<QString> words = {"WHERE",   "LIKE",      "UPPER", "LOWER", "TO_CHAR", "TRUNC",
                                        "TO_DATE", "TO_NUMBER", "=",     "<>",    "<",       ">",
                                        "<=",      ">=",        "(",     ")",     ","};
    checkShape(condition.line, words, {lookup::kWordParameter}, {QStringLiteral("'DD/MM/YYYY'")}, {column});
    fuzz::check(db::sql::parameterNames(condition.line) == QStringList{lookup::kWordParameter},
                "the word is the one parameter of the line");

    // The search replaces the lines between the markers and nothing else.
    db::SqlLines sql;
    sql.setLines({QStringLiteral("SELECT CODIGO, DESCRICAO FROM KELMO_MAT.MATERIAL"),
                  db::SqlLines::kWhereMarker, QStringLiteral("WHERE ATIVO = 'S'"),
                  db::SqlLines::kOrderByMarker, QStringLiteral("ORDER BY 1")});
    lookup::putWhereLine(sql, condition.line);
    fuzz::check(
        sql.lines() == QStringList({QStringLiteral("SELECT CODIGO, DESCRICAO FROM KELMO_MAT.MATERIAL"),
                                    db::SqlLines::kWhereMarker, condition.line, db::SqlLines::kOrderByMarker,
                                    QStringLiteral("ORDER BY 1")}),
        "the search's line stands between the markers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool())
        filter(in);
    else
        search(in);
    return 0;
}
