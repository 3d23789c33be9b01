// The accounting inconsistencies a posting notes: session state that outlives the posting's
// rollback and that no other session sees.

#include "support/HostDatabase.h"

#include <QDateTime>

namespace {

// Takes the contabil inconsistency package through the cycle of a posting: one helper notes an
// entry, another has the package write the notes to their table, and a third counts the rows as a
// given connection sees them. The notes are held outside the transaction, so the tests roll back
// between noting and writing, and read the table only after the write. SetUp creates the companies
// and users first and logs ANA in before anything is noted.
class InconsistenciesTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
    }
    void note(double chave) const {
        run(QStringLiteral("BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(:e, :d, :c, "
                           ":esp, :doc, :descr); END;"),
            {{QStringLiteral("e"), 1.0},
             {QStringLiteral("d"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
             {QStringLiteral("c"), chave},
             {QStringLiteral("esp"), QStringLiteral("NF-e")},
             {QStringLiteral("doc"), QStringLiteral("000123")},
             {QStringLiteral("descr"), QStringLiteral("Conta contábil sem centro de custo")}});
    }
    void write() const {
        run(QStringLiteral("BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
    }
    int written(const QString& alias = db::kDataBase) const {
        return valueOn(alias,
                       QStringLiteral("select count(*) N from kelmo_fis.inconsistencia_contabilizacao"))
            .toInt();
    }
};

TEST_F(InconsistenciesTest, NotesOutliveThePostingsRollbackAndStayInTheSession) {
    const QString other = openOther("BRUNO");
    database.startTransaction();
    note(55);
    database.rollback();

    write();
    db::Query q;
    q.sql().setText(
        QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao from "
                       "kelmo_fis.inconsistencia_contabilizacao i "
                       "order by i.data, i.especie"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("CHAVE")).asInteger(), 55);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("Conta contábil sem centro de custo"));
    q.close();
    // The row has been written by now, yet the other session's count of the same table must still
    // be zero.
    EXPECT_EQ(written(other), 0);

    // The block clears the notes as well as the rows, so the write that follows has nothing left
    // to add.
    run(
        QStringLiteral("BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; "
                       "DELETE FROM KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO; END;"));
    write();
    EXPECT_EQ(written(), 0);
}

TEST_F(InconsistenciesTest, ClearingTheNotesAlsoOutlivesARollback) {
    note(1);
    database.startTransaction();
    run(QStringLiteral("BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;"));
    note(2);
    database.rollback();
    write();
    // The sum tells the outcomes apart: 2 means that the clearing held and the later note
    // survived, 3 would mean that note 1 came back beside note 2, and 1 that the rollback had
    // undone both steps.
    EXPECT_EQ(value(QStringLiteral("select sum(chave) from kelmo_fis.inconsistencia_contabilizacao")).toInt(),
              2);
}

}  // namespace
