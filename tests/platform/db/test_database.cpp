// Connections on SQLite alone: reads that leave a list half read, the host's file, unknown engines,
// closing, letting go of the host's handle. What every engine does alike is in test_engines.cpp.
#include "DbFixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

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

// A one-row insert takes a large value from a device in pieces written into the row, and reading
// takes it out of its row in pieces, so that the engine never holds it whole; where the insert or
// the table does not allow it, the value goes whole; a row that a trigger keeps out writes into no
// other row.
TEST_F(DatabaseTest, ALargeValueGoesIntoItsRowInPiecesWhereTheInsertAllows) {
    exec(R"(CREATE TABLE "KELMO.ARQUIVO"(ID INTEGER PRIMARY KEY, NOME TEXT, COPIA BLOB, CONTEUDO BLOB);
            CREATE TABLE "KELMO.SEM_ROWID"(ID INTEGER PRIMARY KEY, CONTEUDO BLOB) WITHOUT ROWID;
            CREATE TRIGGER "KELMO.IGNORA" BEFORE INSERT ON "KELMO.ARQUIVO" WHEN NEW.ID = 99
            BEGIN SELECT RAISE(IGNORE); END;)");
    constexpr qint64 kSize = 16 << 20;
    struct Case {
        const char* what;
        const char* sql;
        bool inPieces;
        int rows;
    };
    const Case cases[] = {
        {"one row", "INSERT INTO KELMO.ARQUIVO (ID, NOME, CONTEUDO) VALUES (1, 'a', :CONTEUDO)", true, 1},
        {"the value twice",
         "INSERT INTO KELMO.ARQUIVO (ID, COPIA, CONTEUDO) VALUES (2, :CONTEUDO, :CONTEUDO)", false, 1},
        {"no rowid", "INSERT INTO KELMO.SEM_ROWID (ID, CONTEUDO) VALUES (3, :CONTEUDO)", false, 1},
        {"kept out", "INSERT INTO KELMO.ARQUIVO (ID, CONTEUDO) VALUES (99, :CONTEUDO)", true, 0},
    };
    auto content = [](int id) {
        QByteArray bytes(kSize, Qt::Uninitialized);
        for (qint64 i = 0; i < kSize; ++i) bytes[i] = char(i * 31 + id);
        return bytes;
    };
    // A value read back, and whether the engine read it in pieces.
    auto stored = [&](const char* table, const char* column, int id, bool inPieces) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        sqlite3_memory_highwater(1);
        const sqlite3_int64 before = sqlite3_memory_used();
        EXPECT_TRUE(database.saveBlobTo({table, column, "ID", id}, out));
        EXPECT_EQ(sqlite3_memory_highwater(0) - before < kSize / 2, inPieces) << table << " " << id;
        return out.data();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = int(&c - cases) + 1;
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(content(id));
        auto q = query({QString::fromLatin1(c.sql)});
        q->paramByName("CONTEUDO").setAsBlobStream(file);
        sqlite3_memory_highwater(1);
        const sqlite3_int64 before = sqlite3_memory_used();
        q->execSQL();
        const sqlite3_int64 peak = sqlite3_memory_highwater(0) - before;
        EXPECT_EQ(q->rowsAffected(), c.rows);
        if (c.inPieces) {
            EXPECT_LT(peak, kSize / 2);
        }
    }
    EXPECT_TRUE(stored("KELMO.ARQUIVO", "CONTEUDO", 1, true) == content(1));
    EXPECT_TRUE(stored("KELMO.ARQUIVO", "CONTEUDO", 2, true) == content(2));
    EXPECT_TRUE(stored("KELMO.ARQUIVO", "COPIA", 2, true) == content(2));
    EXPECT_TRUE(stored("KELMO.SEM_ROWID", "CONTEUDO", 3, false) == content(3));
    EXPECT_TRUE(stored("KELMO.ARQUIVO", "COPIA", 1, true).isEmpty());  // Null
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "KELMO.ARQUIVO")"), 2);
}

}  // namespace
