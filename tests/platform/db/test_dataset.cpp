#include "DbFixture.h"

#include "platform/db/DataSource.h"

#include <QDateTime>

#include <string>
#include <vector>

using namespace db;

namespace {

class DatasetTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        exec(R"(CREATE TABLE "KELMO_MAT.ITEM"(
                  ID INTEGER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER, DATA DATE, FOTO BLOB))");
        exec(R"(INSERT INTO "KELMO_MAT.ITEM"(ID, NOME, VALOR, DATA) VALUES
                  (1, 'Parafuso', 1.5, 45292.0), (2, 'Porca', 2, 45292.5), (3, 'Arruela', NULL, NULL))");
    }

    // A browse query in cached-update mode with an update object, as the browse screens use.
    std::unique_ptr<Query> browse() {
        auto q = query({"SELECT ID, NOME, VALOR, DATA FROM KELMO_MAT.ITEM", "/* Clausula WHERE */",
                        "/* Clausula ORDER BY */", "ORDER BY ID"});
        q->setCachedUpdates(true);
        update.insertSql.setText("INSERT INTO KELMO_MAT.ITEM (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
        update.modifySql.setText(
            "UPDATE KELMO_MAT.ITEM SET ID = :ID, NOME = :NOME, VALOR = :VALOR, DATA = :DATA WHERE ID = :OLD_ID");
        update.deleteSql.setText("DELETE FROM KELMO_MAT.ITEM WHERE ID = :OLD_ID");
        q->setUpdateObject(&update);
        return q;
    }

    QStringList names(const char* sql) {
        auto q = query({sql});
        q->open();
        QStringList out;
        for (; !q->eof(); q->next()) out << q->fieldByName("NOME").asString();
        return out;
    }

    UpdateSql update;
};

TEST_F(DatasetTest, EventsRunInOrderAndAFailingBeforePostKeepsTheRecordEditable) {
    auto q = browse();
    std::vector<std::string> log;
    auto record = [&](const char* name) { return [&log, name](Dataset&) { log.push_back(name); }; };
    q->beforeOpen = record("beforeOpen");
    q->afterOpen = record("afterOpen");
    q->afterInsert = [&](Dataset& d) {
        log.push_back("afterInsert");
        d.fieldByName("VALOR").setAsFloat(9);
    };
    bool refuse = true;
    q->beforePost = [&](Dataset& d) {
        log.push_back("beforePost");
        if (refuse && d.fieldByName("NOME").isNull()) throw Error("NOME is required");
    };
    q->afterPost = record("afterPost");
    q->beforeDelete = record("beforeDelete");
    q->afterDelete = record("afterDelete");

    q->open();
    EXPECT_EQ(q->state(), DatasetState::Browse);
    q->append();
    EXPECT_EQ(q->state(), DatasetState::Insert);
    q->fieldByName("ID").setAsInteger(10);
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

    const std::vector<std::string> expected = {"beforeOpen", "afterOpen", "afterInsert", "beforePost", "beforePost",
                                               "afterPost",  "beforeDelete", "afterDelete"};
    EXPECT_EQ(log, expected);
}

TEST_F(DatasetTest, SettingAFieldOutsideEditAndBadConversionsRaiseClearErrors) {
    auto q = browse();
    q->open();
    try {
        q->fieldByName("NOME").setAsString("x");
        FAIL() << "no error outside edit mode";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("not in edit or insert mode")) << e.message().toStdString();
    }
    q->edit();
    try {
        q->fieldByName("VALOR").setAsString("doze");
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.message().contains("doze")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("VALOR")) << e.message().toStdString();
    }
    try {
        q->fieldByName("NAO_EXISTE");
        FAIL() << "no error for an unknown field";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("NAO_EXISTE"));
    }
    q->cancel();
    auto ro = query({"SELECT ID FROM KELMO_MAT.ITEM"});
    ro->open();
    EXPECT_THROW(ro->edit(), DatabaseError);
}

TEST_F(DatasetTest, CachedUpdatesKeepOldValuesAndApplyInsideTheTransaction) {
    auto q = browse();
    q->open();
    q->edit();
    q->fieldByName("ID").setAsInteger(20);
    q->fieldByName("NOME").setAsString("Parafuso sextavado");
    q->post();
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(q->fieldByName("ID").oldValue().toLongLong(), 1);
    EXPECT_EQ(q->fieldByName("NOME").oldValue().toString(), "Parafuso");
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Parafuso sextavado");

    q->next();
    q->deleteRecord();  // Porca
    q->append();
    q->fieldByName("ID").setAsInteger(30);
    q->fieldByName("NOME").setAsString("Prego");
    q->post();
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "KELMO_MAT.ITEM" WHERE ID IN (20, 30))"), 0);

    database.startTransaction();
    q->applyUpdates();
    database.commit();
    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(names("SELECT NOME FROM KELMO_MAT.ITEM ORDER BY ID"),
              QStringList({"Arruela", "Parafuso sextavado", "Prego"}));
    // After committing the cache the values read are the stored state.
    q->first();
    EXPECT_EQ(q->fieldByName("NOME").oldValue().toString(), "Parafuso sextavado");
}

TEST_F(DatasetTest, AFailedApplyLeavesTheCacheSoTheCallerCanRollBackAndRetry) {
    auto q = browse();
    q->open();
    q->append();
    q->fieldByName("ID").setAsInteger(40);
    q->fieldByName("NOME").setAsString("Rebite");
    q->post();
    q->append();
    q->fieldByName("ID").setAsInteger(2);  // key already taken
    q->fieldByName("NOME").setAsString("Duplicado");
    q->post();

    database.startTransaction();
    EXPECT_THROW(q->applyUpdates(), DatabaseError);
    database.rollback();
    EXPECT_FALSE(database.inTransaction());
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "KELMO_MAT.ITEM" WHERE ID = 40)"), 0);

    ASSERT_TRUE(q->locate("NOME", {"Duplicado"}));
    q->edit();
    q->fieldByName("ID").setAsInteger(41);
    q->post();
    database.startTransaction();
    q->applyUpdates();
    database.commit();
    q->commitUpdates();
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "KELMO_MAT.ITEM" WHERE ID IN (40, 41))"), 2);
}

TEST_F(DatasetTest, CancelUpdatesRestoresEveryRowAsRead) {
    auto q = browse();
    q->open();
    q->edit();
    q->fieldByName("NOME").setAsString("Mudado");
    q->post();
    q->last();
    q->deleteRecord();
    q->append();
    q->fieldByName("ID").setAsInteger(50);
    q->post();
    q->cancelUpdates();
    QStringList seen;
    for (q->first(); !q->eof(); q->next()) seen << q->fieldByName("NOME").asString();
    EXPECT_EQ(seen, QStringList({"Parafuso", "Porca", "Arruela"}));
    EXPECT_FALSE(q->updatesPending());
}

TEST_F(DatasetTest, CommentOnlyUpdateStatementsKeepRowsInMemory) {
    auto q = query({"SELECT RPAD(' ', 2) E_OU, RPAD(' ', 30) CAMPO FROM DUAL WHERE 1 = 0"});
    UpdateSql comments;
    comments.insertSql.setText("/* nada */");
    comments.modifySql.setText("/* nada */");
    comments.deleteSql.setText("-- nada");
    q->setCachedUpdates(true);
    q->setUpdateObject(&comments);
    q->open();
    EXPECT_TRUE(q->isEmpty());
    q->append();
    q->fieldByName("CAMPO").setAsString("NOME");
    q->post();
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("CAMPO").asString(), "NOME");
}

TEST_F(DatasetTest, RepeatedParameterNamesTakeOneValueAndUnsetOnesAreNull) {
    auto q = query({"SELECT NOME FROM KELMO_MAT.ITEM", "WHERE ID = :id OR ID = :ID + 1 OR NOME = :nome", "ORDER BY ID"});
    ASSERT_EQ(q->params().count(), 2);
    q->paramByName("ID").setAsInteger(1);
    q->open();
    EXPECT_EQ(q->recordCount(), 2);  // :nome is Null and matches nothing

    try {
        q->paramByName("CODIGO");
        FAIL() << "unknown parameter accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("CODIGO"));
    }
}

TEST_F(DatasetTest, StatementLinesAreEditedAroundMarkers) {
    auto q = query({"SELECT ID, NOME FROM KELMO_MAT.ITEM", "/* Clausula WHERE */", "/* Clausula ORDER BY */"});
    q->open();
    EXPECT_TRUE(q->active());
    const int where = q->sql().lastIndexOfContaining("/* Clausula WHERE */");
    ASSERT_EQ(where, 1);
    q->sql().insert(where + 1, "WHERE VALOR >= :minimo");
    EXPECT_FALSE(q->active());
    q->paramByName("minimo").setAsFloat(2);
    const int order = q->sql().lastIndexOfContaining("/* Clausula ORDER BY */");
    q->sql().insert(order + 1, "ORDER BY NOME DESC");
    EXPECT_DOUBLE_EQ(q->paramByName("MINIMO").asFloat(), 2.0);  // kept across edits
    q->open();
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Porca");
    q->sql().removeAt(where + 1);
    EXPECT_EQ(q->params().count(), 0);
    q->open();
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Porca");
}

TEST_F(DatasetTest, DatesRoundTripExactlyAndCompareEqual) {
    auto q = query({"SELECT ID, DATA FROM KELMO_MAT.ITEM WHERE DATA = :D"});
    q->paramByName("D").setAsDateTime(makeDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    q->open();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 2);
    EXPECT_EQ(q->fieldByName("DATA").dataType(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("DATA").asDateTime(), makeDateTime(QDate(2024, 1, 1), QTime(12, 0)));

    // A date written through an update statement reads back equal to the second.
    const QDateTime when = makeDateTime(QDate(2023, 12, 31), QTime(23, 59, 59));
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
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("DATA").asDateTime(), when);
}

TEST_F(DatasetTest, DisplayFormatsFollowTheFormatSettings) {
    const FormatSettings saved = formatSettings();
    formatSettings().decimalSeparator = ',';
    formatSettings().thousandSeparator = '.';
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {{"#,##0.00", 1234567.891, "1.234.567,89"}, {"#,##0.00", -0.5, "-0,50"}, {"0.000", 2, "2,000"},
                 {"#0.##", 3.1, "3,1"},                     {"#,##0", 999, "999"},        {"0", 0.4, "0"}};
    for (const Case& c : cases) EXPECT_EQ(formatFloat(c.pattern, c.value), c.text) << c.pattern;
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn", makeDateTime(QDate(2024, 3, 5), QTime(7, 8))), "05/03/2024 07:08");
    formatSettings() = saved;
}

TEST_F(DatasetTest, LocateAndBookmarksFindRowsAfterEdits) {
    auto q = browse();
    q->open();
    ASSERT_TRUE(q->locate("NOME", {"porca"}, {true, false}));
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 2);
    const auto mark = q->bookmark();
    q->first();
    q->insert();
    q->fieldByName("ID").setAsInteger(0);
    q->post();
    q->gotoBookmark(mark);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Porca");
    EXPECT_TRUE(q->locate("NOME;VALOR", {"Arr", QVariant()}, {false, true}));
    EXPECT_FALSE(q->locate("ID", {99}));
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Arruela");  // unchanged by the failed search
}

class Recorder : public DataLink {
public:
    void dataEvent(DataEvent event, Field*) override { events.push_back(event); }
    void dataSourceDestroyed(DataSource*) override {}
    std::vector<DataEvent> events;
};

TEST_F(DatasetTest, DataSourcesPassOnStateRecordAndScrollChanges) {
    auto q = browse();
    DataSource ds(q.get());
    Recorder rec;
    ds.addLink(&rec);
    q->open();
    q->next();
    q->edit();
    q->fieldByName("NOME").setAsString("X");
    q->cancel();
    auto has = [&](DataEvent e) { return std::find(rec.events.begin(), rec.events.end(), e) != rec.events.end(); };
    EXPECT_TRUE(has(DataEvent::ActiveChanged));
    EXPECT_TRUE(has(DataEvent::Scrolled));
    EXPECT_TRUE(has(DataEvent::StateChanged));
    EXPECT_TRUE(has(DataEvent::RecordChanged));
    rec.events.clear();
    q->disableControls();
    q->next();
    EXPECT_TRUE(rec.events.empty());
    q->enableControls();
    EXPECT_EQ(rec.events, std::vector<DataEvent>{DataEvent::DataSetChanged});
}

}  // namespace
