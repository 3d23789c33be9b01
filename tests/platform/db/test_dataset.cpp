// Datasets on SQLite alone: dates as the host's file holds them, and what does not depend on the
// engine (field errors, cached updates undone, locate, formats, data sources). What every engine does
// alike is in test_engines.cpp.
#include "DbFixture.h"

#include "platform/db/DataSource.h"
#include "platform/db/RowStore.h"

#include <QDateTime>

#include <limits>
#include <random>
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
        update.insertSql.setText(
            "INSERT INTO KELMO_MAT.ITEM (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
        update.modifySql.setText(
            "UPDATE KELMO_MAT.ITEM SET ID = :ID, NOME = :NOME, VALOR = :VALOR, DATA = :DATA WHERE ID = "
            ":OLD_ID");
        update.deleteSql.setText("DELETE FROM KELMO_MAT.ITEM WHERE ID = :OLD_ID");
        q->setUpdateObject(&update);
        return q;
    }

    UpdateSql update;
};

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

// The host's file holds dates as day numbers since 30/12/1899 (45292.5 is 01/01/2024 12:00): a date
// parameter matches them exactly and they read as dates.
TEST_F(DatasetTest, DatesStoredByTheHostAsDayNumbersMatchAndReadAsDates) {
    auto q = query({"SELECT ID, DATA FROM KELMO_MAT.ITEM WHERE DATA = :D"});
    q->paramByName("D").setAsDateTime(makeDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    q->open();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 2);
    EXPECT_EQ(q->fieldByName("DATA").dataType(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName("DATA").asDateTime(), makeDateTime(QDate(2024, 1, 1), QTime(12, 0)));
}

TEST_F(DatasetTest, DisplayFormatsFollowTheFormatSettings) {
    const FormatSettings saved = formatSettings();
    formatSettings().decimalSeparator = ',';
    formatSettings().thousandSeparator = '.';
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {{"#,##0.00", 1234567.891, "1.234.567,89"},
                 {"#,##0.00", -0.5, "-0,50"},
                 {"0.000", 2, "2,000"},
                 {"#0.##", 3.1, "3,1"},
                 {"#,##0", 999, "999"},
                 {"0", 0.4, "0"},
                 {"0.00", -0.004, "0,00"},  // no sign before a value shown as zero
                 {"#,##0.00", -1234.5, "-1.234,50"},
                 {"000,000", 1234, "001.234"},
                 {"#.##", 0.5, ",5"},
                 {"R$ #,##0.00 un", 12.3, "R$ 12,30 un"},
                 {"0.00;(0.00);zero", -2.5, "(2,50)"},
                 {"0.00;(0.00);zero", 0, "zero"}};
    for (const Case& c : cases) EXPECT_EQ(formatFloat(c.pattern, c.value), c.text) << c.pattern;
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn", makeDateTime(QDate(2024, 3, 5), QTime(7, 8))),
              "05/03/2024 07:08");
    formatSettings() = saved;
}

// A number's text without a format: whole numbers as integers, others with up to 15 significant
// digits, never an exponent, the settings' decimal separator.
TEST_F(DatasetTest, NumbersWithoutFormatReadAsTheyWereWritten) {
    const FormatSettings saved = formatSettings();
    formatSettings().decimalSeparator = ',';
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0, "0"},
                 {-0.0, "0"},
                 {7, "7"},
                 {-42, "-42"},
                 {123456, "123456"},
                 {999999999999999, "999999999999999"},
                 {1e15, "1000000000000000"},
                 {12.5, "12,5"},
                 {-3.75, "-3,75"},
                 {0.1, "0,1"},
                 {1.0 / 3, "0,333333333333333"},
                 {1e-7, "0,0000001"},
                 {2.5e15, "2500000000000000"}};
    for (const Case& c : cases) EXPECT_EQ(floatToText(c.value), c.text) << c.value;
    formatSettings() = saved;
}

// Lists of several megabytes keep their rows in large blocks, which a closed list leaves for the next
// one: two lists open at once after a third closed read each its own values, one-character codes
// and accented texts included, whatever the order their columns are read in.
TEST_F(DatasetTest, LargeListsReadAfterAnotherClosedKeepTheirOwnRows) {
    exec(R"(CREATE TABLE "KELMO_MAT.GRANDE"(ID INTEGER PRIMARY KEY, COD CHAR(1), NOME VARCHAR2(80)))");
    exec(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)
            INSERT INTO "KELMO_MAT.GRANDE" SELECT i, substr('SNç', 1 + i % 3, 1),
              'Descrição número ' || i || ' com texto bastante longo para encher blocos' FROM n)");
    auto read = [&](bool descending) {
        auto q = query({descending ? "SELECT ID, COD, NOME FROM KELMO_MAT.GRANDE ORDER BY ID DESC"
                                   : "SELECT ID, COD, NOME FROM KELMO_MAT.GRANDE ORDER BY ID"});
        q->open();
        q->last();
        return q;
    };
    // Columns are read in order on some rows and backwards on others.
    auto check = [](Query& q, bool descending) {
        int rows = 0;
        for (q.first(); !q.eof(); q.next(), ++rows) {
            QVariant values[3];
            for (int c = 0; c < 3; ++c) {
                const int column = rows % 2 ? 2 - c : c;
                values[column] = q.field(column).value();
            }
            const qlonglong id = values[0].toLongLong();
            ASSERT_EQ(id, descending ? 60000 - rows : rows + 1);
            ASSERT_EQ(values[1], QVariant(QString(QStringLiteral("SNç").at(id % 3))));
            ASSERT_EQ(values[2].toString(),
                      QStringLiteral("Descrição número %1 com texto bastante longo para encher blocos").arg(id));
        }
        EXPECT_EQ(rows, 60000);
    };
    read(false).reset();
    auto ascending = read(false);
    auto descending = read(true);
    check(*ascending, false);
    check(*descending, true);
}

// Dates typed as the settings write them, day and month with one or two digits, with a time or not.
TEST_F(DatasetTest, TypedDatesReadWithTheSettingsPattern) {
    struct Case {
        const char* text;
        QDateTime value;
    } cases[] = {{"05/03/2024", makeDateTime(QDate(2024, 3, 5))},
                 {" 5/3/2024 ", makeDateTime(QDate(2024, 3, 5))},
                 {"29/02/2024 07:08", makeDateTime(QDate(2024, 2, 29), QTime(7, 8))},
                 {"1/12/2024 23:59:58", makeDateTime(QDate(2024, 12, 1), QTime(23, 59, 58))},
                 {"29/02/2023", QDateTime()},
                 {"32/01/2024", QDateTime()},
                 {"05/13/2024", QDateTime()},
                 {"005/03/2024", QDateTime()},
                 {"05/03/888888888888888888888888888888888", QDateTime()},
                 {"05-03-2024", QDateTime()},
                 {"05/03/2024 25:00", QDateTime()},
                 {"", QDateTime()}};
    for (const Case& c : cases) EXPECT_EQ(textToDateTime(c.text), c.value) << c.text;
}

// Dates written with the settings' usual pattern: as Qt's own writer writes it, time after a space.
TEST_F(DatasetTest, DatesWrittenWithTheSettingsPatternAsQtWritesThem) {
    for (const QDate day : {QDate(2024, 3, 5), QDate(2024, 12, 31), QDate(1, 1, 1), QDate(987, 1, 2),
                            QDate(9999, 12, 31), QDate(-44, 3, 15), QDate(10000, 1, 1)}) {
        EXPECT_EQ(dayMonthYearText(day), day.toString(QStringLiteral("dd/MM/yyyy"))) << day.toString().toStdString();
        EXPECT_EQ(dateTimeToText(makeDateTime(day)), day.toString(QStringLiteral("dd/MM/yyyy")));
    }
    EXPECT_EQ(dateTimeToText(makeDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), QStringLiteral("05/03/2024 07:08:09"));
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
    void dataEvent(DataEvent event, Field*, int) override { events.push_back(event); }
    void dataSourceDestroyed(DataSource*) override {}
    std::vector<DataEvent> events;
};

TEST_F(DatasetTest, DataSourcesPassOnStateRecordAndScrollChanges) {
    auto q = browse();
    Recorder rec;  // outlives the data source, which calls it until it goes
    DataSource ds(q.get());
    ds.addLink(&rec);
    q->open();
    q->next();
    q->edit();
    q->fieldByName("NOME").setAsString("X");
    q->cancel();
    auto has = [&](DataEvent e) {
        return std::find(rec.events.begin(), rec.events.end(), e) != rec.events.end();
    };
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

TEST(DayNumbers, BecomeWallClockTimesRoundedToTheSecondOverTheWholeCalendar) {
    struct Case {
        double days;
        QDate date;
        QTime time;
    } cases[] = {
        {0, {1899, 12, 30}, {0, 0}},
        {45444.5, {2024, 6, 1}, {12, 0}},
        {-1.25, {1899, 12, 28}, {18, 0}},
        {45444 + 0.49 / 86400, {2024, 6, 1}, {0, 0, 0}},
        {45444 + 0.51 / 86400, {2024, 6, 1}, {0, 0, 1}},
        {45444 - 0.51 / 86400, {2024, 5, 31}, {23, 59, 59}},
        {2958465 + 86399.0 / 86400, {9999, 12, 31}, {23, 59, 59}},
        {-693593, {1, 1, 1}, {0, 0}},
        {-693593 - 1, {-1, 12, 31}, {0, 0}},  // the proleptic calendar has no year 0
    };
    for (const Case& c : cases) {
        const QDateTime t = db::daysToDateTime(c.days);
        EXPECT_EQ(t, db::makeDateTime(c.date, c.time)) << c.days;
        EXPECT_EQ(t.timeSpec(), Qt::UTC) << c.days;
        if (c.date.year() > 0) {
            EXPECT_NEAR(db::dateTimeToDays(t), c.days, 0.5 / 86400) << c.days;
        }
    }
    EXPECT_EQ(db::daysToDateTime(-2414615).date(), QDate(-4712, 1, 1));
    // Beyond the years -4712 to 9999 a day count is no date of the host database.
    for (const double days :
         {2958466.0, -2414616.0, 1e12, -1e300, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(db::daysToDateTime(days), db::ConversionError) << days;
}

namespace {

// The ORDER BY after the last marker is replaced; a statement without markers gains both.
TEST(SqlLinesOrderBy, ReplacesWhatFollowsTheLastMarker) {
    const QString where = SqlLines::kWhereMarker;
    const QString order = SqlLines::kOrderByMarker;
    struct Case {
        const char* name;
        QStringList before;
        QStringList after;
    } cases[] = {
        {"no markers", {"SELECT A FROM T"}, {"SELECT A FROM T", where, order, "ORDER BY \"B\""}},
        {"WHERE only, its conditions kept",
         {"SELECT A FROM T", where, "WHERE A = 1"},
         {"SELECT A FROM T", where, "WHERE A = 1", order, "ORDER BY \"B\""}},
        {"both, an order of two lines",
         {"SELECT A FROM T", where, "WHERE A = 1", order, "ORDER BY A,", "  C DESC"},
         {"SELECT A FROM T", where, "WHERE A = 1", order, "ORDER BY \"B\""}},
        {"an inner statement's markers stay",
         {"SELECT * FROM (SELECT A FROM T", where, order, "ORDER BY A) X", where, order, "ORDER BY A"},
         {"SELECT * FROM (SELECT A FROM T", where, order, "ORDER BY A) X", where, order, "ORDER BY \"B\""}},
    };
    for (const Case& c : cases) {
        SqlLines sql;
        sql.setLines(c.before);
        sql.replaceOrderBy(QStringLiteral("ORDER BY \"B\""));
        EXPECT_EQ(sql.lines(), c.after) << c.name;
    }
}

}  // namespace

namespace {

// Text cells read back as Qt decodes their UTF-8: ASCII of every length around the decoder's blocks,
// two-byte letters at each place, and what goes to Qt's decoder (longer sequences, malformed bytes).
TEST(PackedRows, TextCellsReadAsQtDecodesTheirUtf8) {
    std::vector<QByteArray> texts;
    const QByteArray ascii = "Material 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ";
    for (int n = 1; n <= 40; ++n) texts.push_back(ascii.left(n));
    for (int at = 0; at <= 34; ++at) texts.push_back(ascii.left(at) + "\xc3\xa7" + ascii.mid(at, 20));
    for (int at = 0; at <= 20; ++at)  // a letter among the last bytes, or just after them
        for (int after = 0; after <= 9; ++after)
            texts.push_back(ascii.left(at) + "\xc3\xa7" + ascii.mid(at, after));
    texts.push_back("Descri\xc3\xa7\xc3\xa3o do material n\xc3\xbamero 12 da fam\xc3\xadlia 3");
    texts.push_back("\xc3\x87\xc3\x83\xc3\x95\xc3\x89\xc3\x81\xc3\x94\xc3\xa0\xc3\xbc\xc3\xb1\xc3\xb8");
    for (const char* odd : {"pre\xe2\x82\xac 10", "\xf0\x9f\x98\x80 smile", "lone \x80 continuation",
                            "cut at the end \xc3", "overlong \xc0\x80", "\xc3 no continuation", "\xff\xfe",
                            "\xdf\xbf top of two bytes", "\xc2\x80 bottom of two bytes"})
        texts.push_back(odd);
    for (const QByteArray& t : texts) {
        RowBuilder row;
        row.addText(t.constData(), size_t(t.size()));
        EXPECT_EQ(RowReader::value(row.data(), FieldType::String), QVariant(QString::fromUtf8(t)))
            << t.toHex().constData();
    }
}

// Rows written in place in an arena stay as written while later ones fill it: small ones, and ones
// that outgrow the room left in a block while they are written.
TEST(PackedRows, RowsWrittenInPlaceKeepTheirValues) {
    RowArena arena;
    RowBuilder row(&arena);
    std::mt19937 random(7);
    std::vector<std::pair<const uint8_t*, QByteArray>> stored;
    for (int i = 0; i < 3000; ++i) {
        const int length = i % 500 == 7 ? 300000 + i : int(random() % 200);
        const QByteArray text(length, char('a' + i % 26));
        row.clear();
        row.addInteger(i);
        row.addText(text.constData(), size_t(text.size()));
        row.addFloat(i / 4.0);
        stored.emplace_back(arena.commit(row.size()), text);
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        const uint8_t* cell = stored[i].first;
        const uint8_t* end = nullptr;
        ASSERT_EQ(RowReader::value(cell, FieldType::Integer, end), QVariant(qlonglong(i)));
        const QVariant text = RowReader::value(end, FieldType::String, end);
        ASSERT_EQ(text.toString().toLatin1(), stored[i].second) << i;
        ASSERT_EQ(RowReader::value(end, FieldType::Float), QVariant(double(i) / 4.0)) << i;
    }
}

}  // namespace
