#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

struct pg_conn;

namespace db::postgres {

// How the host database's Oracle objects are named on PostgreSQL. The host database's PostgreSQL
// objects follow these rules, and the rewriter maps every Oracle name by them:
//
//   unquoted Oracle name N        the same name in lower case (Oracle folds unquoted names to upper
//                                 case, PostgreSQL to lower case); always quoted in the rewritten
//                                 text when it is not plain ASCII, so that CÓDIGO becomes "código"
//   quoted "NAME" in upper case   the lower-case name ("CÓDIGO" matches an unquoted Código)
//   quoted "Name" in mixed case   kept as written
//   schema S, table S.T           schema s, table s.t
//   sequence S.Q                  sequence s.q: S.Q.NEXTVAL is nextval('s.q')
//   function or procedure S.F     s.f
//   package function S.P.F        s.p__f (package and function joined by two underscores), e.g.
//                                 KELMO.PKG_KELMO.GET_EMPRESA is kelmo.pkg_kelmo__get_empresa()
//   ROWID, alias.ROWID            the row's address (ctid) as text
//   USER                          the login in capitals (session_user, kept while a role is set)
//   SET ROLE R IDENTIFIED BY P    SELECT kelmo.ora_set_role('R', 'P'), role and password bound as
//                                 parameters (P Null without IDENTIFIED BY)
//
// The session's NLS settings live in the settings orafce.nls_date_format (dates as text, default
// DD/MM/YYYY) and kelmo.nls_numeric_characters (decimal and group characters, default ",.").
// Numbers and dates that the SQL turns into text (UPPER, LOWER, LIKE, ||) go through the session
// function pg_temp.ora_text, which the driver creates on each connection (see sessionSetupSql).

// A function or procedure of the database, by its Oracle name.
struct Routine {
    QString sql;             // qualified PostgreSQL name as SQL text
    bool procedure = false;  // run with CALL in a block
};

// What the rewriter needs to know of the database it rewrites for.
struct Catalog {
    // By upper-case Oracle name ("KELMO.PKG_KELMO.GET_EMPRESA").
    QHash<QString, Routine> routines;
};

// One value of $n: a named parameter of the Oracle text, or a value the rewriter took out of it.
struct Placeholder {
    QString name;  // upper case; empty for a constant
    QVariant constant;
};

struct RewrittenStatement {
    QString sql;                            // PostgreSQL text with $1..$n
    std::vector<Placeholder> placeholders;  // what $1..$n stand for
};

struct Rewritten {
    // Statements to run in order (an anonymous block gives one per statement in it).
    std::vector<RewrittenStatement> statements;
    bool block = false;
    bool writes = false;  // may change data (anything but a query)
    bool secret = false;  // holds a password (SET ROLE): the driver keeps nothing of it after it runs
};

// Rewrites one Oracle statement for PostgreSQL. Raises DatabaseError naming a construct it does not
// know; the message never holds the statement.
Rewritten rewriteOracle(const QString& oracleSql, const Catalog& catalog);

// The Oracle name of a PostgreSQL name: a name without upper-case letters reads in upper case.
QString oracleName(const QString& postgresName);
// The Oracle name of a routine of schema `schema` named `name` (package functions: pkg__function).
QString oracleRoutineName(const QString& schema, const QString& name);
// SQL text of a PostgreSQL name: bare when PostgreSQL reads it back unchanged, otherwise quoted.
QString identifierSql(const QString& postgresName);

// The catalog of a connection: every routine outside PostgreSQL's own schemas, by its Oracle name.
// Raises DatabaseError when the catalog cannot be read.
Catalog loadCatalog(pg_conn* conn);

// Statements that prepare a session for rewritten SQL: orafce on the search path, dates read and
// written day first, the NLS defaults and the session functions the rewriting uses.
QString sessionSetupSql();

}  // namespace db::postgres
