// The database access layer's behaviours on every engine: SQLite on a file and PostgreSQL on a
// throw-away server. The host side (schema, its own transactions) uses each engine's own SQL on the
// handle it hands over; everything else goes through the layer in Oracle SQL.
#include "PostgresServerEnvironment.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace db;

namespace {

// The host's side of one engine: the handle it hands over and statements in the engine's own SQL.
class Host {
public:
    // The fixture owns its host through a pointer to this base, so the destructor must be virtual
    // for the derived ones to run and close their handle.
    virtual ~Host() = default;
    // Untyped because the engines' handles differ: a sqlite3* or a PGconn*, passed as it is to
    // Database::attach. The host keeps ownership and closes it in its destructor, so the layer has
    // to let go of it before the host is destroyed.
    virtual void* handle() const = 0;
    // A failing statement is reported as a test failure but neither throws nor returns a result,
    // so the caller goes on after it.
    virtual void run(const QString& sql) = 0;
    // Parameters with which the layer connects by itself to the same database.
    virtual QStringList params() const = 0;
};

// A database file in a temporary directory of its own, one for each test. The directory is
// declared first and so destroyed last, after the destructor's body has closed the file inside it.
class SqliteHost final : public Host {
public:
    SqliteHost() {
        path_ = dir_.filePath(QStringLiteral("test.db"));
        db_ = sqlite::openDatabaseFile(path_, true);
        // With a write-ahead log a reader on one connection and a writer on another do not block
        // each other, which the tests with a second connection need. The mode is kept in the file,
        // so connections opened later from params() find it too.
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    // sqlite3_close refuses, and leaves the connection open, while prepared statements remain on
    // it. The layer must therefore have closed its queries by now. A null handle is accepted and
    // does nothing.
    ~SqliteHost() override { sqlite3_close(db_); }
    void* handle() const override { return db_; }
    void run(const QString& sql) override {
        char* error = nullptr;
        // sqlite3_exec runs the statements of a text one after another and stops at the first that
        // fails. The message it allocates belongs to the caller and is released below; releasing
        // null after a success does nothing.
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << (error ? error : "") << "\n" << sql.toStdString();
        sqlite3_free(error);
    }
    QStringList params() const override { return {QStringLiteral("SERVER NAME=") + path_}; }

private:
    QTemporaryDir dir_;
    QString path_;
    sqlite3* db_ = nullptr;
};

// A database of its own, for each test, on a server shared by the whole run: tests cannot see each
// other's tables, and the server is not started again for each one.
class PostgresHost final : public Host {
public:
    PostgresHost() : server_(PostgresServer::instance()) {
        if (!server_.running()) {
            ADD_FAILURE() << "no PostgreSQL server: " << server_.error().toStdString();
            // Leaves the connection null and the database name empty. The destructor copes with
            // both, since PQfinish accepts null and the drop is skipped for an empty name, and
            // SetUp stops on the failure just reported.
            return;
        }
        database_ = server_.createDatabase();
        conn_ = server_.connect(database_);
        if (!conn_) ADD_FAILURE() << "cannot connect to database " << database_.toStdString();
    }
    ~PostgresHost() override {
        // The connection goes first: PostgreSQL refuses a plain DROP DATABASE while a session is
        // still connected to it.
        PQfinish(conn_);
        if (!database_.isEmpty()) server_.dropDatabase(database_);
    }
    void* handle() const override { return conn_; }
    void run(const QString& sql) override {
        PGresult* r = PQexec(conn_, sql.toUtf8().constData());
        // Two results count as success: PGRES_COMMAND_OK for statements that return no rows and
        // PGRES_TUPLES_OK for those that do. PQexec takes several statements in one text, as the
        // CREATE SCHEMA and CREATE TABLE pairs need, and gives the result of the last one run.
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            ADD_FAILURE() << PQresultErrorMessage(r) << "\n" << sql.toStdString();
        // The result is freed after a failure as well, and not before, because the error text read
        // above lives inside it.
        PQclear(r);
    }
    QStringList params() const override { return server_.params(database_); }

private:
    PostgresServer& server_;
    QString database_;
    PGconn* conn_ = nullptr;
};

// A schema object in each engine's own SQL.
struct Ddl {
    const char* sqlite;
    const char* postgres;
};

// Tests write KELMO_MAT.ITEM for both engines. In SQLite that is one quoted table name with a dot
// in it; in PostgreSQL it is a table in a schema. The PostgreSQL types round on purpose of the
// save tests: numeric(12,4) keeps 2.345678 as 2.3457, and timestamp(0) keeps 07:08:09.6 as
// 07:08:10.
const Ddl kItemTable = {
    R"(CREATE TABLE "KELMO_MAT.ITEM"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER, DATA DATE, FOTO BLOB))",
    "CREATE SCHEMA kelmo_mat; CREATE TABLE kelmo_mat.item(id integer PRIMARY KEY, nome varchar(40), valor "
    "numeric(12,4), "
    "data timestamp(0), foto bytea)"};

// The primary key is what makes a second row with the same ID fail, which the tests of failed
// statements rely on.
const Ddl kListTable = {
    R"(CREATE TABLE "KELMO.LISTA"(ID INTEGER PRIMARY KEY, TEXTO VARCHAR2(20)))",
    "CREATE SCHEMA kelmo; CREATE TABLE kelmo.lista(id integer PRIMARY KEY, texto varchar(20))"};

// Rows 1..%1 of the list, texts "linha <id>".
const Ddl kFillList = {
    R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
       INSERT INTO "KELMO.LISTA" SELECT i, 'linha ' || i FROM n)",
    "INSERT INTO kelmo.lista SELECT i, 'linha ' || i FROM generate_series(1, %1) i"};

// Each test runs once per engine name given at the end of the file. Members are destroyed in
// reverse order, so the database goes before the host whose handle it borrows. Queries are locals
// of the test bodies and go before the update object they point to.
class EngineTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (engine() == "SQLITE")
            host_ = std::make_unique<SqliteHost>();
        else
            host_ = std::make_unique<PostgresHost>();
        // The host constructors report a failure without throwing. This check stops here before a
        // null handle is attached; Google Test then skips the test body but still calls TearDown.
        ASSERT_FALSE(HasFailure());
        database.attach(engine(), host_->handle());
        create(kItemTable);
        create(kListTable);
        // The rows go in through the layer, not the host, so their dates are stored the way the
        // layer writes them for each engine. This needs the attach above.
        const char* insert =
            "INSERT INTO KELMO_MAT.ITEM (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)";
        // Tests count on these three rows: ID 1 at midnight with 1.5, ID 2 at noon of the same day
        // with 2, and ID 3 with Null for both value and date.
        execute(insert, {1, "Parafuso", 1.5, makeDateTime(QDate(2024, 1, 1))});
        execute(insert, {2, "Porca", 2, makeDateTime(QDate(2024, 1, 1), QTime(12, 0))});
        execute(insert, {3, "Arruela", QVariant(), QVariant()});
    }

    // The layer closes first because the host's destructor closes the handle underneath it. This
    // also runs after a SetUp that stopped early, when nothing was attached.
    void TearDown() override {
        database.close();
        host_.reset();
    }

    // The test parameter doubles as the driver name given to attach and setDriverName, so it has
    // to be a name the layer knows.
    QString engine() const { return QString::fromLatin1(GetParam()); }
    bool postgres() const { return engine() == "POSTGRESQL"; }

    void create(const Ddl& ddl) { host_->run(QString::fromUtf8(postgres() ? ddl.postgres : ddl.sqlite)); }
    void fillList(int rows) {
        host_->run(QString::fromUtf8(postgres() ? kFillList.postgres : kFillList.sqlite).arg(rows));
    }

    // The query finds its database by name, here the fixture's. A statement for a second
    // connection must build its Query with that connection's name instead. The lines stay
    // separate, since some tests edit the statement line by line around its markers.
    std::unique_ptr<Query> query(const QStringList& lines) const {
        auto q = std::make_unique<Query>(db::kDataBase);
        q->sql().setLines(lines);
        return q;
    }

    // Runs an Oracle statement with its parameters given in order of first appearance.
    qint64 execute(const QString& sql, const QVariantList& values = {}) {
        auto q = query({sql});
        // Position i is the i-th distinct name, not the i-th occurrence: a statement with :id, :ID
        // and :nome takes two values. Parameters beyond the end of the list stay unset and go in
        // as Null.
        for (int i = 0; i < values.size(); ++i) q->params().at(i).setValue(values[i]);
        q->execSQL();
        return q->rowsAffected();
    }

    // The first column of every row, as text (Null as "NULL").
    QStringList column(const QString& sql, const QVariantList& values = {}) {
        auto q = query({sql});
        for (int i = 0; i < values.size(); ++i) q->params().at(i).setValue(values[i]);
        q->open();
        QStringList out;
        // No first() is needed, because opening leaves the query on its first row. With no rows
        // eof() holds at once and the list stays empty.
        for (; !q->eof(); q->next())
            out << (q->field(0).isNull() ? QStringLiteral("NULL") : q->field(0).asString());
        return out;
    }

    // The argument is pasted after FROM, so callers may add a condition to the table name, as in
    // count("KELMO_MAT.ITEM WHERE ID IN (20, 30)").
    qint64 count(const QString& table) {
        auto q = query({QStringLiteral("SELECT count(*) N FROM ") + table});
        q->open();
        return q->fieldByName("N").asInteger();
    }

    // A browse query in cached-update mode with an update object, as the browse screens use.
    std::unique_ptr<Query> browse() {
        auto q = query({"SELECT ID, NOME, VALOR, DATA, FOTO FROM KELMO_MAT.ITEM", "/* Clausula WHERE */",
                        "/* Clausula ORDER BY */", "ORDER BY ID"});
        q->setCachedUpdates(true);
        // The update and delete statements look for the row by :OLD_ID, the key as it was read,
        // and the update writes :ID, the key as it is now. A record whose ID was edited from 1 to
        // 20 is therefore still found under 1.
        update.insertSql.setText(
            "INSERT INTO KELMO_MAT.ITEM (ID, NOME, VALOR, DATA, FOTO) VALUES (:ID, :NOME, :VALOR, :DATA, "
            ":FOTO)");
        update.modifySql.setText(
            "UPDATE KELMO_MAT.ITEM SET ID = :ID, NOME = :NOME, VALOR = :VALOR, DATA = :DATA, "
            "FOTO = :FOTO WHERE ID = :OLD_ID");
        update.deleteSql.setText("DELETE FROM KELMO_MAT.ITEM WHERE ID = :OLD_ID");
        // The query keeps a pointer to the fixture's one update object, so all browse queries of a
        // test share its statements. The lock and fetch statements are not set here: a test that
        // sets them keeps them across later calls.
        q->setUpdateObject(&update);
        return q;
    }

    std::unique_ptr<Host> host_;
    Database database{db::kDataBase};
    UpdateSql update;
};

TEST_P(EngineTest, EventsRunInOrderAndAFailingBeforePostKeepsTheRecordEditable) {
    auto q = browse();
    std::vector<std::string> log;
    // Builds a handler that notes its own name. The log is captured by reference and the name as a
    // pointer, which is enough for the literals passed here.
    auto record = [&](const char* name) { return [&log, name](Dataset&) { log.push_back(name); }; };
    q->beforeOpen = record("beforeOpen");
    q->afterOpen = record("afterOpen");
    q->afterInsert = [&](Dataset& d) {
        log.push_back("afterInsert");
        // The dataset is already in insert state when this event runs, so a field can be given a
        // default. The 9 is still there after the failed post below.
        d.fieldByName("VALOR").setAsFloat(9);
    };
    q->beforePost = [&](Dataset& d) {
        log.push_back("beforePost");
        // Throwing from this event abandons the post: afterPost does not run and the record stays
        // in insert state with what was typed.
        if (d.fieldByName("NOME").isNull()) throw Error("NOME is required");
    };
    q->afterPost = record("afterPost");
    q->beforeDelete = record("beforeDelete");
    q->afterDelete = record("afterDelete");

    q->open();
    EXPECT_EQ(q->state(), DatasetState::Browse);
    q->append();
    EXPECT_EQ(q->state(), DatasetState::Insert);
    q->fieldByName("ID").setAsInteger(10);
    // NOME is still Null, so the event refuses the record. The checks that follow make sure that
    // the ID typed and the default from afterInsert survive, and the second post needs just the
    // missing name.
    EXPECT_THROW(q->post(), Error);
    EXPECT_EQ(q->state(), DatasetState::Insert);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 10);
    EXPECT_EQ(q->fieldByName("VALOR").asFloat(), 9.0);
    q->fieldByName("NOME").setAsString("Bucha");
    q->post();
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Bucha");
    q->deleteRecord();
    EXPECT_EQ(q->recordCount(), 3);
    // beforePost appears twice, for the refused post and the accepted one, but afterPost once.
    // Nothing here is written to the database, as the updates stay in the cache.
    const std::vector<std::string> expected = {"beforeOpen", "afterOpen", "afterInsert",  "beforePost",
                                               "beforePost", "afterPost", "beforeDelete", "afterDelete"};
    EXPECT_EQ(log, expected);
}

TEST_P(EngineTest, ColumnsReadWithTheirTypesAndEmptyTextIsNull) {
    // The empty string is bound as a value, not left unset, and must still be stored as Null, as
    // Oracle does.
    execute("INSERT INTO KELMO_MAT.ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)",
            {4, QString(""), 0.1});
    auto q = query({"SELECT ID, NOME, VALOR, DATA, FOTO FROM KELMO_MAT.ITEM ORDER BY ID"});
    q->open();
    EXPECT_EQ(q->fieldByName("ID").dataType(), FieldType::Integer);
    EXPECT_EQ(q->fieldByName("NOME").dataType(), FieldType::String);
    EXPECT_EQ(q->fieldByName("VALOR").dataType(), FieldType::Float);
    EXPECT_EQ(q->fieldByName("DATA").dataType(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("FOTO").dataType(), FieldType::Blob);
    EXPECT_DOUBLE_EQ(q->fieldByName("VALOR").asFloat(), 1.5);
    q->last();
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 4);
    EXPECT_TRUE(q->fieldByName("NOME").isNull());
    // Exact equality, not a tolerance: a PostgreSQL numeric that arrives as text must convert to
    // the same double as the literal 0.1.
    EXPECT_EQ(q->fieldByName("VALOR").asFloat(), 0.1);
    EXPECT_EQ(column("SELECT ID FROM KELMO_MAT.ITEM WHERE NOME IS NULL"), QStringList{"4"});
    // In Oracle '' is Null, and a comparison with Null is not true for any row, so not even the
    // row just stored with an empty text matches.
    EXPECT_EQ(column("SELECT ID FROM KELMO_MAT.ITEM WHERE NOME = ''"), QStringList{});
}

TEST_P(EngineTest, CachedUpdatesKeepOldValuesAndApplyInsideTheTransaction) {
    auto q = browse();
    q->open();
    q->edit();
    q->fieldByName("ID").setAsInteger(20);
    q->fieldByName("NOME").setAsString("Parafuso sextavado");
    q->post();
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
    // The key was edited from 1 to 20, yet the old value stays 1; that is what :OLD_ID will carry
    // when the change is applied.
    EXPECT_EQ(q->fieldByName("ID").oldValue().toLongLong(), 1);
    EXPECT_EQ(q->fieldByName("NOME").oldValue().toString(), "Parafuso");
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Parafuso sextavado");

    q->next();
    // The edited record keeps its place although its ID is now 20: cached rows are not sorted
    // again, so the next one is still Porca.
    q->deleteRecord();  // Porca
    q->append();
    q->fieldByName("ID").setAsInteger(30);
    q->fieldByName("NOME").setAsString("Prego");
    q->post();
    EXPECT_TRUE(q->updatesPending());
    // Asked on the same connection, so a zero means that nothing has been sent yet, not that it
    // was sent and is uncommitted.
    EXPECT_EQ(count("KELMO_MAT.ITEM WHERE ID IN (20, 30)"), 0);

    database.startTransaction();
    // Three steps in this order: the changes are written, the transaction is committed, and then
    // the cache is told to forget them. Clearing the cache before the commit would lose the
    // changes if the commit failed.
    q->applyUpdates();
    database.commit();
    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(column("SELECT NOME FROM KELMO_MAT.ITEM ORDER BY ID"),
              QStringList({"Arruela", "Parafuso sextavado", "Prego"}));
    // After committing the cache the values read are the stored state.
    q->first();
    EXPECT_EQ(q->fieldByName("NOME").oldValue().toString(), "Parafuso sextavado");
}

TEST_P(EngineTest, AFailedApplyLeavesTheCacheSoTheCallerCanRollBackAndRetry) {
    auto q = browse();
    q->open();
    q->append();
    q->fieldByName("ID").setAsInteger(40);
    q->fieldByName("NOME").setAsString("Rebite");
    q->post();
    q->append();
    // The record with ID 40 goes in first and succeeds; this one collides with Porca. The apply
    // thus fails after part of its work was done.
    q->fieldByName("ID").setAsInteger(2);  // key already taken
    q->fieldByName("NOME").setAsString("Duplicado");
    q->post();

    database.startTransaction();
    EXPECT_THROW(q->applyUpdates(), DatabaseError);
    // A failed apply does not end the transaction by itself. The caller has to roll back, which
    // also removes the row with ID 40 that had gone in.
    EXPECT_TRUE(database.inTransaction());
    database.rollback();
    EXPECT_FALSE(database.inTransaction());
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(count("KELMO_MAT.ITEM WHERE ID = 40"), 0);

    // The cache still holds both inserts, including the one that had succeeded before the
    // rollback. Correcting the duplicate key alone is enough: the second apply sends 40 again
    // along with 41.
    ASSERT_TRUE(q->locate("NOME", {"Duplicado"}));
    q->edit();
    q->fieldByName("ID").setAsInteger(41);
    q->post();
    database.startTransaction();
    q->applyUpdates();
    database.commit();
    q->commitUpdates();
    EXPECT_EQ(count("KELMO_MAT.ITEM WHERE ID IN (40, 41)"), 2);
}

// The lock statement reads the row again before a change is written: a row that another session
// changed or deleted since it was read is refused with nothing written; what the engine only
// rounded or filled in itself (read back by the fetch statement) is no change.
TEST_P(EngineTest, AChangeMeetsTheRowItReadOrIsRefused) {
    // A second session on the same database under its own name, connected from the host's
    // parameters the first time a statement uses it.
    Database other(QStringLiteral("Outra"));
    other.setDriverName(engine());
    other.setParams(host_->params());
    // Runs outside any transaction, so the change is committed at once and is already visible when
    // the other session applies its updates.
    auto byOther = [&](const char* sql) {
        Query q(QStringLiteral("Outra"));
        q.sql().setText(QString::fromUtf8(sql));
        q.execSQL();
    };
    // The columns read here are the ones compared with the values the record was read with. FOTO
    // is left out, so a change to it by another session goes unnoticed, which the second case
    // below expects.
    update.lockSql.setText("SELECT NOME, VALOR, DATA FROM KELMO_MAT.ITEM WHERE ID = :OLD_ID FOR UPDATE");
    update.fetchRowSql.setText("SELECT VALOR, DATA FROM KELMO_MAT.ITEM WHERE ID = :ID");
    struct Case {
        const char* what;
        const char* meanwhile;  // by the other session, between the read and the write
        bool deleting;
        bool refused;
    };
    // Each case gives the other session's statement, whether the cached change is a delete, and
    // whether it must be refused. The last two show that a delete is checked like an edit, even
    // when the row is already gone.
    const Case cases[] = {
        {"nothing", nullptr, false, false},
        {"a column the lock does not read", "UPDATE KELMO_MAT.ITEM SET FOTO = NULL WHERE ID = 1", false,
         false},
        {"a name", "UPDATE KELMO_MAT.ITEM SET NOME = 'Parafuso M6' WHERE ID = 1", false, true},
        {"a value to Null", "UPDATE KELMO_MAT.ITEM SET VALOR = NULL WHERE ID = 1", false, true},
        {"the row deleted", "DELETE FROM KELMO_MAT.ITEM WHERE ID = 1", false, true},
        {"a name, then a delete", "UPDATE KELMO_MAT.ITEM SET NOME = 'Parafuso M6' WHERE ID = 1", true, true},
        {"the row deleted, then a delete", "DELETE FROM KELMO_MAT.ITEM WHERE ID = 1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier case may have renamed or removed row 1, so it is put back as it was before
        // each one. The insert uses known values, which the refused cases then differ from.
        execute("DELETE FROM KELMO_MAT.ITEM WHERE ID = 1");
        execute("INSERT INTO KELMO_MAT.ITEM (ID, NOME, VALOR, DATA) VALUES (1, 'Parafuso', 1.5, :D)",
                {makeDateTime(QDate(2024, 1, 1))});
        auto q = browse();
        q->open();
        // The order matters: the record has been read above, the other session changes the row
        // now, and the cached change is written later.
        if (c.meanwhile) byOther(c.meanwhile);
        if (c.deleting) {
            q->deleteRecord();
        } else {
            q->edit();
            q->fieldByName("NOME").setAsString("Parafuso sextavado");
            q->post();
        }
        database.startTransaction();
        if (c.refused) {
            EXPECT_THROW(q->applyUpdates(), RecordChangedError);
            database.rollback();
            EXPECT_TRUE(q->updatesPending());
            // Asks that the new name is not there, since the refused cases end differently: the
            // row may be renamed to 'Parafuso M6' or not exist, in which case the list is empty.
            EXPECT_NE(column("SELECT NOME FROM KELMO_MAT.ITEM WHERE ID = 1"),
                      QStringList{"Parafuso sextavado"});
        } else {
            q->applyUpdates();
            database.commit();
            EXPECT_EQ(column("SELECT NOME FROM KELMO_MAT.ITEM WHERE ID = 1"),
                      QStringList{"Parafuso sextavado"});
        }
    }
    other.close();

    // What the engine keeps of a value written with more decimals or a fraction of a second is no
    // change for the next save of the same record, whether the record was read back or not.
    const QString fetch = update.fetchRowSql.text();
    // Without a fetch statement the record keeps the values as typed after a save; with one it
    // takes what the engine stored. The next save must pass the lock in both cases.
    for (const bool readBack : {false, true}) {
        SCOPED_TRACE(readBack ? "read back" : "as written");
        update.fetchRowSql.setText(readBack ? fetch : QString());
        execute("DELETE FROM KELMO_MAT.ITEM WHERE ID = 1");
        execute("INSERT INTO KELMO_MAT.ITEM (ID, NOME) VALUES (1, 'Parafuso')");
        auto q = browse();
        q->open();
        q->edit();
        // PostgreSQL stores 2.3457 for this value and 07:08:10 for the time below. A plain
        // comparison of the typed values with the locked row would find a difference and refuse
        // the user's own second save.
        q->fieldByName("VALOR").setAsFloat(2.345678);
        q->fieldByName("DATA").setAsDateTime(makeDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 600)));
        q->post();
        database.startTransaction();
        q->applyUpdates();
        database.commit();
        q->commitUpdates();
        if (readBack) {  // the record holds what a new read shows
            auto stored = query({"SELECT VALOR, DATA FROM KELMO_MAT.ITEM WHERE ID = 1"});
            stored->open();
            EXPECT_EQ(q->fieldByName("VALOR").value(), stored->fieldByName("VALOR").value());
            EXPECT_EQ(q->fieldByName("DATA").value(), stored->fieldByName("DATA").value());
            if (postgres()) {
                EXPECT_DOUBLE_EQ(q->fieldByName("VALOR").asFloat(), 2.3457);
            }
        }
        // A second save of the same record without reopening the query. Its old values come from
        // the first save, and the lock statement compares them with the stored row.
        q->edit();
        q->fieldByName("NOME").setAsString(readBack ? "Parafuso M8" : "Parafuso M6");
        q->post();
        database.startTransaction();
        q->applyUpdates();
        database.commit();
        EXPECT_EQ(column("SELECT NOME FROM KELMO_MAT.ITEM WHERE ID = 1"),
                  QStringList{readBack ? "Parafuso M8" : "Parafuso M6"});
    }
}

// Oracle undoes only the failed statement; the transaction and what it did so far stay.
TEST_P(EngineTest, AFailedStatementInsideATransactionUndoesOnlyItself) {
    // PostgreSQL by itself refuses all further statements in a transaction once one has failed.
    // The second insert below can work just because the layer confines the failure to the
    // statement that caused it.
    database.startTransaction();
    execute("INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (1, 'um')");
    EXPECT_THROW(execute("INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (1, 'de novo')"), DatabaseError);
    EXPECT_TRUE(database.inTransaction());
    // A query that fails, as the filter's test statement may.
    auto test = query({"SELECT * FROM KELMO.LISTA WHERE NAO_EXISTE = 1"});
    // A failed read must leave the transaction usable just as a failed write does, so the insert
    // that follows tests both.
    EXPECT_THROW(test->open(), DatabaseError);
    execute("INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (2, 'dois')");
    database.commit();
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(column("SELECT TEXTO FROM KELMO.LISTA ORDER BY ID"), QStringList({"um", "dois"}));
}

TEST_P(EngineTest, RepeatedParameterNamesTakeOneValueAndUnsetOnesAreNull) {
    auto q = query(
        {"SELECT NOME FROM KELMO_MAT.ITEM", "WHERE ID = :id OR ID = :ID + 1 OR NOME = :nome", "ORDER BY ID"});
    // Names are matched without regard to case: :id and :ID are one parameter, and with :nome that
    // makes two.
    ASSERT_EQ(q->params().count(), 2);
    q->paramByName("ID").setAsInteger(1);
    q->open();
    EXPECT_EQ(q->recordCount(), 2);  // :nome is Null and matches nothing
    q->close();
    q->paramByName("NOME").setAsString("Arruela");
    q->open();
    // The ID set before the first opening is still 1 after the close, giving IDs 1 and 2, and the
    // name now adds Arruela.
    EXPECT_EQ(q->recordCount(), 3);

    try {
        q->paramByName("CODIGO");
        FAIL() << "unknown parameter accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("CODIGO"));
    }
}

TEST_P(EngineTest, StatementLinesAreEditedAroundMarkers) {
    auto q =
        query({"SELECT ID, NOME FROM KELMO_MAT.ITEM", "/* Clausula WHERE */", "/* Clausula ORDER BY */"});
    q->open();
    EXPECT_TRUE(q->active());
    const int where = q->sql().lastIndexOfContaining("/* Clausula WHERE */");
    ASSERT_EQ(where, 1);
    q->sql().insert(where + 1, "WHERE VALOR >= :minimo");
    // Changing the statement's text closes the query, as the open rows no longer belong to it.
    EXPECT_FALSE(q->active());
    q->paramByName("minimo").setAsFloat(2);
    const int order = q->sql().lastIndexOfContaining("/* Clausula ORDER BY */");
    q->sql().insert(order + 1, "ORDER BY NOME DESC");
    EXPECT_DOUBLE_EQ(q->paramByName("MINIMO").asFloat(), 2.0);  // kept across edits
    q->open();
    // Just Porca has a value of at least 2: Parafuso has 1.5, and Arruela's Null satisfies no
    // comparison.
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Porca");
    // Takes out the condition added above. Its parameter goes with it, since the list follows the
    // names present in the text, while the ORDER BY stays and still puts Porca first.
    q->sql().removeAt(where + 1);
    EXPECT_EQ(q->params().count(), 0);
    q->open();
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Porca");
}

TEST_P(EngineTest, RowsAreReadAsNeededAndCountingReadsTheRest) {
    fillList(10000);
    auto q = query({"SELECT ID, TEXTO FROM KELMO.LISTA ORDER BY ID"});
    q->open();
    // Opening may fetch one row, to know whether there is any, but not the whole list.
    EXPECT_LE(q->rowsRead(), 1);
    for (int i = 0; i < 99; ++i) q->next();
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 100);
    // Row 100 is reached from row 1 after 99 steps, with no more rows read than were visited.
    // Reading ahead in the layer would break this check.
    EXPECT_LE(q->rowsRead(), 100);
    EXPECT_EQ(q->recordCount(), 10000);
    EXPECT_TRUE(q->allRowsRead());
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 100);  // counting does not move
    q->last();
    EXPECT_EQ(q->fieldByName("TEXTO").asString(), "linha 10000");
    EXPECT_TRUE(q->eof());
}

// The rows of a list, read from its current position to the end, then from the start: ids in order,
// none twice.
void expectWholeList(Query& list, int rows) {
    // The first() call goes back over rows already read and the loop then goes on to those still
    // to come. Comparing each ID with its place, from 1 up, reveals a gap, a repeat or a wrong
    // order. A failed assertion here leaves this function alone, not the calling test.
    std::vector<qint64> ids;
    for (list.first(); !list.eof(); list.next()) ids.push_back(list.fieldByName("ID").asInteger());
    ASSERT_EQ(int(ids.size()), rows);
    for (int i = 0; i < rows; ++i) ASSERT_EQ(ids[size_t(i)], i + 1);
}

TEST_P(EngineTest, StatementsWhileAListIsHalfReadNeitherDisturbItNorShowARowTwice) {
    fillList(5000);
    auto list = query({"SELECT ID, TEXTO FROM KELMO.LISTA ORDER BY ID"});
    list->open();
    list->next();
    // Fatal on purpose of what follows: with the list fully read already, the statements below
    // could not disturb it and the test would prove nothing.
    ASSERT_LT(list->rowsRead(), 5000);

    EXPECT_EQ(count("KELMO.LISTA"), 5000);
    // A lookup run while the list is open, then an insert.
    auto lookup = query({"SELECT TEXTO FROM KELMO.LISTA WHERE ID = :ID"});
    lookup->paramByName("ID").setAsInteger(4321);
    lookup->open();
    EXPECT_EQ(lookup->fieldByName("TEXTO").asString(), "linha 4321");
    // A write reads the rest of the list first, so the new row is not in it.
    EXPECT_EQ(execute("INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (:ID, :TEXTO)", {5001, "nova"}), 1);
    EXPECT_TRUE(list->allRowsRead());
    EXPECT_EQ(list->recordCount(), 5000);
    // Reading the rest ahead of the write did not move the list, which is still on the second row.
    EXPECT_EQ(list->fieldByName("ID").asInteger(), 2);
    expectWholeList(*list, 5000);

    // The write committed by itself: another connection sees it.
    Database other(QStringLiteral("Outra"));
    other.setDriverName(engine());
    other.setParams(host_->params());
    auto elsewhere = std::make_unique<Query>(QStringLiteral("Outra"));
    elsewhere->sql().setText("SELECT count(*) N FROM KELMO.LISTA");
    elsewhere->open();
    // The 5000 rows of the list and the new one: the insert was not left waiting in an open
    // transaction.
    EXPECT_EQ(elsewhere->fieldByName("N").asInteger(), 5001);
}

// A list closed before its end leaves the connection ready, inside a transaction too.
TEST_P(EngineTest, ClosingAHalfReadListLeavesTheConnectionReady) {
    fillList(20000);
    database.startTransaction();
    // An uncommitted change marks the transaction. As long as 'mudada' can be read inside it and
    // is there after the commit, closing the lists has not rolled it back.
    execute("UPDATE KELMO.LISTA SET TEXTO = 'mudada' WHERE ID = 1");
    // The second round opens a list on a connection where one was already abandoned halfway, which
    // fails if rows of the first are left pending.
    for (int round = 0; round < 2; ++round) {
        auto list = query({"SELECT ID, TEXTO FROM KELMO.LISTA ORDER BY ID"});
        list->open();
        list->next();
        ASSERT_LT(list->rowsRead(), 20000);
        list->close();
        EXPECT_TRUE(database.inTransaction());
        EXPECT_EQ(column("SELECT TEXTO FROM KELMO.LISTA WHERE ID = 1"), QStringList{"mudada"});
    }
    database.commit();
    EXPECT_EQ(count("KELMO.LISTA WHERE TEXTO = 'mudada'"), 1);
}

TEST_P(EngineTest, TransactionsAreJoinedAndRolledBack) {
    EXPECT_FALSE(database.inTransaction());
    host_->run("BEGIN");  // the host holds a transaction on its connection
    // The layer did not start this transaction, so it has to learn of it from the connection
    // itself and not from a record of its own calls.
    EXPECT_TRUE(database.inTransaction());
    // Transactions do not nest: starting one while the host's is open is an error, yet the layer's
    // statements join it and its rollback ends it.
    EXPECT_THROW(database.startTransaction(), DatabaseError);
    auto insert = query({"INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (1, 'um')"});
    insert->execSQL();
    database.rollback();
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(count("KELMO.LISTA"), 0);

    database.startTransaction();
    insert->execSQL();
    database.commit();
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(count("KELMO.LISTA"), 1);
}

// A list read inside a transaction outlives the commit or rollback that ends it, and the
// transaction reads as open while the list's rows are still coming.
TEST_P(EngineTest, AHalfReadListOutlivesTheTransactionItWasOpenedIn) {
    fillList(3000);
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        database.startTransaction();
        // The limit keeps the second round at 3000 rows, because the first round commits a row
        // with ID 3001.
        auto list = query({"SELECT ID, TEXTO FROM KELMO.LISTA WHERE ID <= 3000 ORDER BY ID"});
        list->open();
        list->next();
        ASSERT_LT(list->rowsRead(), 3000);
        EXPECT_TRUE(database.inTransaction());
        // The write comes while the list is half read and the transaction then ends. ID 3001
        // belongs to the committed round and 3002 to the one rolled back, so the last check finds
        // the first alone.
        execute("INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (:ID, 'x')", {commit ? 3001 : 3002});
        commit ? database.commit() : database.rollback();
        EXPECT_FALSE(database.inTransaction());
        expectWholeList(*list, 3000);
    }
    EXPECT_EQ(column("SELECT ID FROM KELMO.LISTA WHERE ID > 3000"), QStringList{"3001"});
}

TEST_P(EngineTest, ErrorsCarryTheEngineMessageButNeverTheStatement) {
    // The statements carry a marker text that must not show up in any message. The third inserts
    // ID 1 twice by itself, so it breaks the primary key even on an empty table.
    struct Case {
        const char* sql;
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"SELECT 'SEGREDO-123' FROM KELMO.NAO_EXISTE", "no such table", "does not exist"},
        {"SELEKT 'SEGREDO-123' FROM DUAL", "syntax error", "syntax error"},
        {"INSERT INTO KELMO.LISTA (ID, TEXTO) SELECT 1, 'SEGREDO-123' FROM DUAL UNION ALL SELECT 1, 'b' FROM "
         "DUAL",
         "UNIQUE", "duplicate key"},
        {"SET ROLE KELMO_USER IDENTIFIED BY SEGREDO123", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto expectError = [&](const std::function<void(Query&)>& run) {
            try {
                // A new query for each run, alive until the call ends, so that nothing is carried
                // over between execSQL and open.
                run(*query({c.sql}));
                ADD_FAILURE() << "no error";
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(e.message().contains(postgres() ? c.postgres : c.sqlite, Qt::CaseInsensitive))
                    << e.message().toStdString();
                EXPECT_FALSE(e.message().contains("SEGREDO")) << e.message().toStdString();
                EXPECT_FALSE(e.message().isEmpty());
            }
        };
        expectError([](Query& q) { q.execSQL(); });
        // A query fails alike when opened.
        if (QString::fromLatin1(c.sql).startsWith("SEL")) expectError([](Query& q) { q.open(); });
    }
    auto empty = query({"  "});
    EXPECT_THROW(empty->open(), DatabaseError);
    auto noRows = query({"DELETE FROM KELMO.LISTA"});
    // A DELETE gives no rows, so opening it is refused; such statements go through execSQL.
    EXPECT_THROW(noRows->open(), DatabaseError);
}

// A statement that needs what another session (or program) holds waits a bounded time, then fails
// as in use, with a message for the user instead of the engine's; nothing of it is written.
TEST_P(EngineTest, WhatAnotherSessionHoldsIsWaitedForABoundedTimeThenInUse) {
    // A short wait of the host's own, which the layer keeps.
    if (postgres())
        host_->run(QStringLiteral("SET lock_timeout = '300ms'"));
    else
        sqlite3_busy_timeout(static_cast<sqlite3*>(host_->handle()), 300);
    Database other(QStringLiteral("Outra"));
    other.setDriverName(engine());
    other.setParams(host_->params());
    // The open transaction is what holds the row. In PostgreSQL that is a lock on row 1; in SQLite
    // it is the write lock of the whole file, as there is one writer at a time.
    other.startTransaction();
    {
        // The query ends with this block but its transaction does not, so the hold lasts until the
        // rollback below.
        Query hold(QStringLiteral("Outra"));
        hold.sql().setText("UPDATE KELMO_MAT.ITEM SET NOME = 'Reservado' WHERE ID = 1");
        hold.execSQL();
    }
    try {
        execute("UPDATE KELMO_MAT.ITEM SET NOME = 'Meu' WHERE ID = 1");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.cause(), ErrorCause::InUse) << e.message().toStdString();
        EXPECT_EQ(
            causeMessage(e.cause()),
            "Os dados estão em uso por outro usuário ou programa. Tente novamente em alguns instantes.");
    }
    other.rollback();
    other.close();
    // Neither session's name is stored: one was rolled back and the other was never written.
    EXPECT_EQ(column("SELECT NOME FROM KELMO_MAT.ITEM WHERE ID = 1"), QStringList{"Parafuso"});
    // Once let go, the same statement goes through.
    execute("UPDATE KELMO_MAT.ITEM SET NOME = 'Meu' WHERE ID = 1");
    EXPECT_EQ(column("SELECT NOME FROM KELMO_MAT.ITEM WHERE ID = 1"), QStringList{"Meu"});
}

TEST_P(EngineTest, ARolePasswordAStatementCannotCarryIsRefusedWithoutShowingIt) {
    // A NUL would end the engine's text inside the literal; a lone CR or LF comes back from the
    // statement's lines as CRLF.
    const QString passwords[] = {QStringLiteral("SEGR") + QChar(0) + QStringLiteral("EDO"),
                                 QStringLiteral("SEGR\nEDO"), QStringLiteral("SEGR\rEDO")};
    for (const QString& password : passwords) {
        // The trace shows a 0 in place of the NUL, which would cut the text short where it is
        // treated as a C string.
        SCOPED_TRACE(QString(password).replace(QChar(0), QLatin1Char('0')).toStdString());
        Query q(QStringLiteral("Data_Base"));
        q.sql().setText(QStringLiteral("SET ROLE KELMO_USER IDENTIFIED BY ") +
                        sql::quoteIdentifier(password));
        try {
            q.execSQL();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains("line break or a NUL character")) << e.message().toStdString();
            // Looks for the part before the forbidden character, so a message that shows the
            // password cut at that point fails too.
            EXPECT_FALSE(e.message().contains("SEGR")) << e.message().toStdString();
        }
    }
}

// Text literals stay literal, whatever the host's session set before handing its connection over.
TEST_P(EngineTest, ABackslashInALiteralIsText) {
    // With this setting off, PostgreSQL reads a backslash in an ordinary literal as the start of
    // an escape.
    if (postgres()) host_->run(QStringLiteral("SET standard_conforming_strings = off"));
    // SetUp has already attached the handle. Attaching it again lets the layer meet the session
    // with the host's setting in force, as when an application hands it over.
    database.close();
    database.attach(engine(), host_->handle());
    EXPECT_EQ(column("SELECT 'a\\' || 'b' X FROM DUAL"), QStringList{"a\\b"});
    // If the backslash escaped the quote after it, the first literal would run on to the next
    // quote and the rest would no longer be the same condition. Read as text, it matches no row
    // and the other name matches one.
    EXPECT_EQ(column("SELECT COUNT(*) N FROM KELMO_MAT.ITEM WHERE NOME = 'x\\' OR NOME = 'Porca'"),
              QStringList{"1"});
}

TEST_P(EngineTest, DatesRoundTripExactlyAndCompareEqual) {
    auto q = query({"SELECT ID, DATA FROM KELMO_MAT.ITEM WHERE DATA = :D"});
    q->paramByName("D").setAsDateTime(makeDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    q->open();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 2);
    EXPECT_EQ(q->fieldByName("DATA").dataType(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("DATA").asDateTime(), makeDateTime(QDate(2024, 1, 1), QTime(12, 0)));

    // A date written through an update statement reads back equal to the second.
    for (const QDateTime& when : {makeDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)),
                                  makeDateTime(QDate(1899, 12, 29), QTime(0, 0, 1)),
                                  makeDateTime(QDate(2099, 2, 28), QTime(7, 8, 9))}) {
        // One of these dates lies before day zero of the day numbers SQLite holds, 30/12/1899. One
        // second past midnight on the 29th is -1 plus 1/86400, so the fraction must count forward
        // from the earlier day.
        SCOPED_TRACE(when.toString(Qt::ISODate).toStdString());
        auto w = browse();
        w->open();
        w->edit();
        w->fieldByName("DATA").setAsDateTime(when);
        w->post();
        w->applyUpdates();
        w->commitUpdates();
        q->close();
        q->paramByName("D").setAsDateTime(when);
        q->open();
        // The parameter has to equal the stored value exactly. A rounding difference between
        // writing the date and binding it would give no row here.
        ASSERT_EQ(q->recordCount(), 1);
        EXPECT_EQ(q->fieldByName("ID").asInteger(), 1);
        EXPECT_EQ(q->fieldByName("DATA").asDateTime(), when);
    }
}

TEST_P(EngineTest, LargeObjectsKeepEveryByte) {
    QByteArray photo;
    // As 7 and 256 have no common factor, the bytes run through all 256 values before repeating,
    // with a zero in each round. Text handling or a stop at the first zero would show.
    for (int i = 0; i < 70000; ++i) photo += char(i * 7 % 256);
    photo[0] = '\0';
    auto w = browse();
    w->open();
    w->edit();
    w->fieldByName("FOTO").setAsBytes(photo);
    w->post();
    w->next();
    w->edit();
    // A value of no bytes is stored as Null, like an empty text, which is why the query below
    // finds one row and not two.
    w->fieldByName("FOTO").setAsBytes(QByteArray(""));
    w->post();
    w->applyUpdates();
    w->commitUpdates();

    auto q = query({"SELECT ID, FOTO FROM KELMO_MAT.ITEM WHERE FOTO IS NOT NULL"});
    q->open();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 1);
    EXPECT_EQ(q->fieldByName("FOTO").asBytes(), photo);
}

// Bytes of every value, zeros among them, longer than the pieces a device is read in.
QByteArray largeValue(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 7919) >> 3);
    return bytes;
}

// A device that gives its first `good` bytes and then fails, as a file on a drive that went away.
class FailingDevice final : public QIODevice {
public:
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so the position
    // tested in readData follows what the reader has taken.
    FailingDevice(qint64 size, qint64 good) : size_(size), good_(good) { open(ReadOnly | Unbuffered); }
    // Announces the full size although fewer bytes will come, so the reader learns of the trouble
    // from a failed read halfway and not beforehand.
    qint64 size() const override { return size_; }

protected:
    qint64 readData(char* data, qint64 max) override {
        if (pos() >= good_) {
            setErrorString(QStringLiteral("erro de leitura"));
            return -1;
        }
        // Cut at the failure point, so that all the good bytes are delivered first and the next
        // read is the one that fails.
        const qint64 n = std::min(max, good_ - pos());
        std::memset(data, 'x', size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 size_, good_;
};

TEST_P(EngineTest, LargeValuesGoInFromADeviceAndComeOutToOneUnchanged) {
    // 3145735 bytes: the odd 7 at the end make the last piece a partial one for any piece size
    // that is a power of two above 4.
    const QByteArray photo = largeValue((3 << 20) + 7);
    QTemporaryFile file, empty;
    ASSERT_TRUE(file.open() && empty.open());
    file.write(photo);
    file.seek(0);
    auto insert = query({"INSERT INTO KELMO_MAT.ITEM (ID, NOME, FOTO) VALUES (:ID, :NOME, :FOTO)"});
    insert->paramByName("ID").setAsInteger(10);
    insert->paramByName("NOME").setAsString("Foto");
    insert->paramByName("FOTO").setAsBlobStream(file);
    insert->execSQL();
    EXPECT_EQ(insert->rowsAffected(), 1);
    insert->paramByName("ID").setAsInteger(11);
    // The same statement runs again with a new ID and an empty file, while NOME keeps its earlier
    // value. The result is a row whose FOTO is Null.
    insert->paramByName("FOTO").setAsBlobStream(empty);
    insert->execSQL();
    // Not an insert of one row: the value arrives whole.
    auto update = query({"UPDATE KELMO_MAT.ITEM SET FOTO = :FOTO WHERE ID = :ID"});
    // The file was read to its end by the first insert and is not rewound here. Row 1 is expected
    // to hold the whole photo, so a device is taken from its start and not from where it stands.
    update->paramByName("FOTO").setAsBlobStream(file);
    update->paramByName("ID").setAsInteger(1);
    update->execSQL();

    struct Case {
        int id;
        bool found;
        QByteArray bytes;
    };
    for (const Case& c :
         {Case{10, true, photo}, Case{1, true, photo}, Case{11, true, {}}, Case{12, false, {}}}) {
        SCOPED_TRACE(c.id);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The result says whether the row exists, not whether it has a value: ID 11 gives true and
        // writes nothing, while ID 12 is missing and gives false.
        EXPECT_EQ(database.saveBlobTo({"KELMO_MAT.ITEM", "FOTO", "ID", c.id}, out), c.found);
        // Compared as a condition so that a mismatch does not print megabytes of bytes.
        EXPECT_TRUE(out.data() == c.bytes);
    }
    // Names go into the statement as they stand: nothing but plain names.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    for (const BlobCell& cell : {BlobCell{"KELMO_MAT.ITEM", "FOTO FROM KELMO_MAT.ITEM --", "ID", 1},
                                 BlobCell{"KELMO_MAT.ITEM WHERE 1 = 1 OR ID", "FOTO", "ID", 1},
                                 BlobCell{"KELMO_MAT.ITEM", "FOTO", "\"ID\"", 1}})
        EXPECT_THROW(database.saveBlobTo(cell, out), DatabaseError) << cell.column.toStdString();
    EXPECT_TRUE(out.data().isEmpty());
    EXPECT_EQ(column("SELECT ID FROM KELMO_MAT.ITEM WHERE FOTO IS NOT NULL ORDER BY ID"),
              QStringList({"1", "10"}));
    auto read = query({"SELECT FOTO FROM KELMO_MAT.ITEM WHERE ID = 10"});
    read->open();
    EXPECT_TRUE(read->field(0).asBytes() == photo);
}

// A device that fails halfway writes nothing, and a transaction around it keeps what it did before.
TEST_P(EngineTest, ADeviceThatFailsHalfwayWritesNothing) {
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) database.startTransaction();
        // ID 0 in the first round and 1 in the second, so the two do not collide. The first is
        // committed by itself, the second belongs to the transaction.
        execute("INSERT INTO KELMO.LISTA (ID, TEXTO) VALUES (:ID, 'antes')", {int(inTransaction)});
        // Gives 2 MiB of an announced 3 MiB and 7 bytes, so the failure comes when part of the
        // value may already have been sent.
        FailingDevice device((3 << 20) + 7, 2 << 20);
        auto insert = query({"INSERT INTO KELMO_MAT.ITEM (ID, FOTO) VALUES (20, :FOTO)"});
        insert->paramByName("FOTO").setAsBlobStream(device);
        try {
            insert->execSQL();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("erro de leitura")) << e.message().toStdString();
        }
        // The failed insert must neither leave open a transaction of its own nor end the caller's.
        EXPECT_EQ(database.inTransaction(), inTransaction);
        if (inTransaction) database.commit();
        EXPECT_EQ(count("KELMO_MAT.ITEM WHERE ID = 20"), 0);
        EXPECT_EQ(count("KELMO.LISTA"), inTransaction ? 2 : 1);
    }
}

TEST_P(EngineTest, AttachingRunsNoConnectEventAndConnectingByItselfDoesOrRefusesAMissingDatabase) {
    int connects = 0;
    Database own(QStringLiteral("Proprio"));
    own.setDriverName(engine());
    // The handler runs a query through the database being connected, so the connection has to be
    // usable before the event is raised.
    own.afterConnect = [&](Database& d) {
        ++connects;
        auto q = std::make_unique<Query>(d.databaseName());
        q->sql().setText("SELECT count(*) N FROM KELMO_MAT.ITEM");
        q->open();
        EXPECT_EQ(q->fieldByName("N").asInteger(), 3);
    };
    own.attach(engine().toLower(), host_->handle());  // driver names in any case
    EXPECT_EQ(connects, 0);
    EXPECT_TRUE(own.attached());
    own.close();

    // The line added to the host's parameters must not stop the connection from being made.
    own.setParams(host_->params() << QStringLiteral("DEFAULT COMPANY=1"));
    auto q = std::make_unique<Query>("Proprio");
    q->sql().setText("SELECT NOME FROM KELMO_MAT.ITEM WHERE ID = 2");
    q->open();  // connects on first use
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(own.connected());
    EXPECT_FALSE(own.attached());
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Porca");
    own.closeDataSets();
    EXPECT_FALSE(q->active());
    q->open();
    own.close();
    EXPECT_FALSE(q->active());

    QStringList missing = host_->params();
    for (QString& line : missing) {
        // The missing database is named in each engine's own way. For SQLite the file path is in
        // SERVER NAME, and SQLite can create a file that is not there, so the layer has to refuse
        // instead of opening an empty one.
        if (line.startsWith("SERVER NAME=") && !postgres()) line += ".nao-existe";
        if (line.startsWith("DATABASE NAME=")) line += "_nao_existe";
    }
    own.setParams(missing);
    EXPECT_THROW(own.open(), DatabaseError);
    EXPECT_FALSE(own.connected());
}

// A server that goes away (stopped at once) breaks the connection: the next statement, and the
// rollback of the transaction it was in, fail at once as a lost connection, in the user's language,
// without waiting; a connection to a server that is not there is given up.
TEST(ServerGoneAway, StatementsFailAtOnceAsALostConnection) {
    // A server of its own, because stopping the shared one would break the tests that come after.
    const std::unique_ptr<PostgresServer> server = PostgresServer::startOwn();
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    PGconn* handle = server->connect(QStringLiteral("postgres"));
    ASSERT_NE(handle, nullptr);
    PQclear(PQexec(handle, "CREATE TABLE lista(n integer); INSERT INTO lista VALUES (1)"));
    {
        // The block ends the query and the database before the handle they use is finished below.
        Database database(db::kDataBase);
        database.attach(QStringLiteral("POSTGRESQL"), handle);
        Query q(db::kDataBase);
        q.sql().setText("SELECT N FROM LISTA");
        q.open();
        database.startTransaction();
        ASSERT_TRUE(server->crash());
        const auto expectLost = [](const std::function<void()>& step) {
            try {
                step();
                ADD_FAILURE() << "no error";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.cause(), ErrorCause::ConnectionLost) << e.message().toStdString();
            }
        };
        // Closing and opening count as one step: the loss may show in either, and the rows already
        // read must not hide it.
        expectLost([&] {
            q.close();
            q.open();
        });
        // Once the loss is known the layer may no longer report a transaction; the rollback is
        // tried just when it still does.
        if (database.inTransaction()) expectLost([&] { database.rollback(); });
        EXPECT_TRUE(causeMessage(ErrorCause::ConnectionLost)
                        .startsWith("A conexão com o banco de dados foi perdida"));
        database.close();
    }
    PQfinish(handle);
    // Its own connection to the server that is gone fails at once too.
    Database own(QStringLiteral("Propria"));
    own.setDriverName(QStringLiteral("POSTGRESQL"));
    own.setParams(server->params(QStringLiteral("postgres")));
    try {
        own.open();
        ADD_FAILURE() << "connected to a stopped server";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.cause(), ErrorCause::ConnectionLost) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values("SQLITE", "POSTGRESQL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Google Test wants a distinct name of letters and digits for each
                             // value. Any value but SQLITE is called Postgres here, so a third
                             // engine needs a name of its own.
                             return std::string(info.param) == "SQLITE" ? "Sqlite" : "Postgres";
                         });

}  // namespace
