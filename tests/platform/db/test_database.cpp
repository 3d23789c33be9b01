#include "DbFixture.h"

#include <QFile>

using namespace db;

namespace {

class DatabaseTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        exec(R"(CREATE TABLE "KELMO.LISTA"(ID INTEGER PRIMARY KEY, TEXTO VARCHAR2(20)))");
    }

    void fill(int rows) {
        exec("BEGIN");
        exec(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
                               INSERT INTO "KELMO.LISTA" SELECT i, 'linha ' || i FROM n)")
                 .arg(rows)
                 .toUtf8()
                 .constData());
        exec("COMMIT");
    }
};

TEST_F(DatabaseTest, RowsAreReadAsNeededAndCountingReadsTheRest) {
    fill(10000);
    auto q = query({"SELECT ID, TEXTO FROM KELMO.LISTA ORDER BY ID"});
    q->open();
    EXPECT_LE(q->rowsRead(), 1);
    for (int i = 0; i < 99; ++i) q->next();
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 100);
    EXPECT_LE(q->rowsRead(), 100);
    EXPECT_EQ(q->recordCount(), 10000);
    EXPECT_TRUE(q->allRowsRead());
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 100);  // counting does not move
    q->last();
    EXPECT_EQ(q->fieldByName("TEXTO").asString(), "linha 10000");
    EXPECT_TRUE(q->eof());
}

TEST_F(DatabaseTest, AWriteOnTheConnectionNeverShowsARowTwiceInAListBeingRead) {
    fill(5000);
    auto list = query({"SELECT ID, TEXTO FROM KELMO.LISTA ORDER BY ID"});
    list->open();
    list->next();
    ASSERT_LT(list->rowsRead(), 5000);

    // A read-only statement leaves the list as it is.
    auto other = query({"SELECT count(*) N FROM KELMO.LISTA"});
    other->open();
    EXPECT_EQ(other->fieldByName("N").asInteger(), 5000);
    EXPECT_LT(list->rowsRead(), 5000);

    // A write reads the rest of the list first, so the new row is not in it.
    auto insert = query({"INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (:ID, :TEXTO)"});
    insert->paramByName("ID").setAsInteger(5001);
    insert->paramByName("TEXTO").setAsString("nova");
    insert->execSQL();
    EXPECT_EQ(insert->rowsAffected(), 1);
    EXPECT_TRUE(list->allRowsRead());
    EXPECT_EQ(list->recordCount(), 5000);
    EXPECT_EQ(list->fieldByName("ID").asInteger(), 2);

    // The write committed by itself: another connection sees it.
    sqlite3* second = openOther();
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(second, R"(SELECT count(*) FROM "KELMO.LISTA")", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 5001);
    sqlite3_finalize(st);
    sqlite3_close(second);
}

TEST_F(DatabaseTest, TransactionsAreJoinedAndRolledBack) {
    EXPECT_FALSE(database.inTransaction());
    exec("BEGIN");  // the host holds a transaction on its connection
    EXPECT_TRUE(database.inTransaction());
    EXPECT_THROW(database.startTransaction(), DatabaseError);
    auto insert = query({"INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (1, 'um')"});
    insert->execSQL();
    database.rollback();
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "KELMO.LISTA")"), 0);

    database.startTransaction();
    insert->execSQL();
    database.commit();
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "KELMO.LISTA")"), 1);
}

TEST_F(DatabaseTest, ErrorsCarryTheEngineMessageButNeverTheStatement) {
    struct Case {
        QStringList sql;
        const char* expected;
    } cases[] = {
        {{"SELECT 'SEGREDO-123' FROM KELMO.NAO_EXISTE"}, "no such table"},
        {{"SELEKT 'SEGREDO-123' FROM DUAL"}, "syntax error"},
        {{"INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (NULL, 'SEGREDO-123'), (1, 'a'), (1, 'b')"}, "UNIQUE"},
    };
    for (const Case& c : cases) {
        auto q = query(c.sql);
        try {
            if (c.sql.first().startsWith("INSERT"))
                q->execSQL();
            else
                q->open();
            ADD_FAILURE() << "no error for " << c.sql.join(' ').toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.expected, Qt::CaseInsensitive)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("SEGREDO")) << e.message().toStdString();
        }
    }
    auto empty = query({"  "});
    EXPECT_THROW(empty->open(), DatabaseError);
    auto noRows = query({"DELETE FROM KELMO.LISTA"});
    EXPECT_THROW(noRows->open(), DatabaseError);
}

TEST_F(DatabaseTest, AttachingRunsNoConnectEventAndConnectingByItselfDoes) {
    int connects = 0;
    Database own(QStringLiteral("Proprio"));
    own.afterConnect = [&](Database& d) {
        ++connects;
        auto q = std::make_unique<Query>(d.databaseName());
        q->sql().setText("SELECT count(*) N FROM KELMO.LISTA");
        q->open();
        EXPECT_EQ(q->fieldByName("N").asInteger(), 0);
    };
    own.attach("sqlite", host);
    EXPECT_EQ(connects, 0);
    EXPECT_TRUE(own.attached());
    own.close();

    own.setParams({"SERVER NAME=" + path, "DEFAULT COMPANY=1"});
    auto q = std::make_unique<Query>("Proprio");
    q->sql().setText("SELECT ID FROM KELMO.LISTA");
    q->open();  // connects on first use
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(own.connected());
    EXPECT_FALSE(own.attached());
    own.closeDataSets();
    EXPECT_FALSE(q->active());
    own.close();

    own.setParams({"SERVER NAME=" + dir.filePath("nao-existe.db")});
    EXPECT_THROW(own.open(), DatabaseError);
    EXPECT_FALSE(QFile::exists(dir.filePath("nao-existe.db")));
}

TEST_F(DatabaseTest, AHandleOfAnUnknownEngineIsRefused) {
    Database other(QStringLiteral("Outro"));
    try {
        other.attach(QStringLiteral("INFORMIX"), host);
        FAIL() << "attached an unknown engine";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("INFORMIX"));
    }
    EXPECT_FALSE(other.connected());
    auto q = std::make_unique<Query>("Sem_Alias");
    q->sql().setText("SELECT 1 FROM DUAL");
    EXPECT_THROW(q->open(), DatabaseError);
}

TEST_F(DatabaseTest, ClosingTheDatabaseClosesItsDatasetsAndStatementsSurviveIt) {
    fill(100);
    auto q = query({"SELECT ID FROM KELMO.LISTA"});
    q->open();
    q->next();
    database.close();
    EXPECT_FALSE(q->active());
    EXPECT_FALSE(database.connected());
    database.attach("SQLITE", host);
    q->open();
    EXPECT_EQ(q->recordCount(), 100);
}

TEST_F(DatabaseTest, LettingGoOfAHostsConnectionRemovesTheFunctionsItRegistered) {
    auto q = query({"SELECT NVL(NULL, 'x') V FROM DUAL"});
    q->open();
    EXPECT_EQ(q->fieldByName("V").asString(), "x");
    database.close();
    // Nothing on the host's connection refers to the layer's code any more, and the engine's own
    // functions are as they were.
    auto prepares = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(host, sql, -1, &st, nullptr);
        sqlite3_finalize(st);
        return rc == SQLITE_OK;
    };
    EXPECT_FALSE(prepares("SELECT NVL(NULL, 1)"));
    EXPECT_TRUE(prepares("SELECT upper('a'), substr('abc', 2), length('x'), round(1.5), trim(' a ')"));
    EXPECT_EQ(scalar("SELECT 'A' LIKE 'a'"), 1);  // the engine's case-insensitive LIKE again
}

}  // namespace
