// Connections on SQLite alone: reads that leave a list half read, the host's file, unknown engines,
// closing, letting go of the host's handle. What every engine does alike is in test_engines.cpp.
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

// On SQLite only a statement that writes needs the rest of a list being read on the connection.
TEST_F(DatabaseTest, AReadOnlyStatementLeavesAListBeingReadAsItIs) {
    fill(5000);
    auto list = query({"SELECT ID, TEXTO FROM KELMO.LISTA ORDER BY ID"});
    list->open();
    list->next();
    ASSERT_LT(list->rowsRead(), 5000);

    auto other = query({"SELECT count(*) N FROM KELMO.LISTA"});
    other->open();
    EXPECT_EQ(other->fieldByName("N").asInteger(), 5000);
    EXPECT_LT(list->rowsRead(), 5000);
    EXPECT_FALSE(list->allRowsRead());
    EXPECT_EQ(list->fieldByName("ID").asInteger(), 2);
}

TEST_F(DatabaseTest, ConnectingByItselfToAMissingFileCreatesNothing) {
    Database own(QStringLiteral("Proprio"));
    own.setParams({"SERVER NAME=" + dir.filePath("nao-existe.db")});
    EXPECT_THROW(own.open(), DatabaseError);
    EXPECT_FALSE(own.connected());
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
