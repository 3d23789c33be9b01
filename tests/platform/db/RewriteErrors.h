#pragma once

// Oracle statements that a rewriter refuses, and the check of the error it raises: the message names
// the construct and never shows the statement's text.

#include "platform/db/Values.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

struct RewriteErrorCase {
    const char* oracle;
    const char* message;  // text the message must show
    const char* secret;   // text the message must not show
};

inline void PrintTo(const RewriteErrorCase& c, std::ostream* os) {
    *os << c.oracle;
}

// `rewrite(oracleSql)` must raise the case's error.
template <class Rewrite>
void expectRefused(const RewriteErrorCase& c, Rewrite rewrite) {
    try {
        rewrite(QString::fromUtf8(c.oracle));
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        EXPECT_FALSE(e.message().contains(QString::fromUtf8(c.secret))) << e.what();
    }
}

// Statements that every engine's rewriting refuses (their procedures and functions are in no catalog).
inline const RewriteErrorCase kRefusedOnEveryEngine[] = {
    {"select a from t1, t2 where t1.x = t2.x(+) and t1.y = 1", "(+) outer join", "t1.y"},
    {"select a from t1, t2 where t1.x(+) = t2.x", "(+) outer join", "t1.x"},
    {"select level from t start with a = 1 connect by prior a = b", "CONNECT BY", "level"},
    {"select a from t where rownum <= 10", "ROWNUM", "<="},
    {"merge into kelmo.t using dual on (1 = 1) when matched then update set a = 1", "MERGE", "dual"},
    {"select kelmo.pkg_x.nao_existe(1) from dual", "unknown function KELMO.PKG_X.NAO_EXISTE", "dual"},
    {"BEGIN x := 1; END;", "assignment", "x :="},
    {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "IF in a PL/SQL block", "1 = 1"},
    {"DECLARE v NUMBER; BEGIN NULL; END;", "DECLARE", "NUMBER"},
    {"BEGIN KELMO.SET_NLS_PARAMETERS; EXCEPTION WHEN OTHERS THEN NULL; END;", "EXCEPTION", "OTHERS"},
    {"BEGIN KELMO.NAO_EXISTE(:a); END;", "unknown procedure KELMO.NAO_EXISTE", ":a"},
    {"BEGIN KELMO.SET_NLS_PARAMETERS;", "without END", "SET_NLS"},
    {"BEGIN KELMO.SET_NLS_PARAMETERS; END; SELECT 1 FROM DUAL", "after the END", "SELECT 1"},
    {"SET ROLE KELMO_USER IDENTIFIED BY Segredo123, OUTRO", "more than one role", "Segredo123"},
    {"SET ROLE KELMO_USER IDENTIFIED BY \"Segr edo\" EXTRA", "SET ROLE", "Segr edo"},
    {"SET ROLE KELMO_USER IDENTIFIED Segredo", "IDENTIFIED", "Segredo"},
    {"SET ROLE KELMO_USER IDENTIFIED BY \"Segr\nedo\"", "line break", "Segr"},
    {"SET ROLE KELMO_USER IDENTIFIED BY \"Segr\r\nedo\"", "line break", "Segr"},
};
