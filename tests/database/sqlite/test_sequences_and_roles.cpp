// Sequences (never a value twice, not transactional) and the password-protected role.

#include "HostDatabaseFixture.h"

#include "database/sqlite/RolePassword.h"

#include <QFile>

#include <set>

namespace {

// Draws sequence numbers and switches the role on over real connections to a temporary host
// database. Both fixtures add the companies and users to the empty schema and log on as ANA.
// Numbers are drawn through the access layer with NEXTVAL and on raw handles with ORA_NEXTVAL, so
// the two routes must share one counter. Role tests first store a password with setRolePassword
// and then try SET ROLE, reading the outcome from the error text. The last test checks the key
// derivation alone, without a database.
const QString kNext = QStringLiteral("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL NUMERO FROM DUAL");

// Draws from the same sequence as kNext but on any given handle, which lets a second session or a
// reopened file take part without being attached to the layer.
qint64 nextOn(sqlite3* db) {
    return scalarOn(db, "SELECT ORA_NEXTVAL('KELMO_MAT.SQ_SOLICITACAO_COMPRA')").toLongLong();
}

class SequenceTest : public HostDatabaseTest {
protected:
    // The order counts: the base class creates the schema, the rows fill it, and the login then
    // needs the user ANA to exist.
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
    }
};

TEST_F(SequenceTest, AValueIsNeverHandedOutTwiceByAnyConnectionNorReusedAfterARollback) {
    sqlite3* other = openOther("BRUNO");
    std::vector<qint64> drawn;
    for (int i = 0; i < 12; ++i) {
        // Every third round draws inside a transaction that is rolled back. If the counter were
        // part of the transaction, the next draw would return that number again.
        if (i % 3 == 0) {
            database.startTransaction();
            drawn.push_back(value(kNext).toLongLong());
            database.rollback();
        } else {
            drawn.push_back(value(kNext).toLongLong());
        }
        drawn.push_back(nextOn(other));
    }
    // is_sorted accepts equal neighbours, so the set size is compared too. Together they prove
    // that the 24 values rise strictly across both connections.
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    EXPECT_EQ(std::set<qint64>(drawn.begin(), drawn.end()).size(), drawn.size());
    EXPECT_EQ(drawn.front(), 1);

    // The counters outlive every connection.
    database.close();
    for (sqlite3* db : others) sqlite3_close(db);
    // The handles are closed already; emptying the list keeps TearDown from closing them a second
    // time. The reopened connection goes into host, so TearDown closes that one.
    others.clear();
    sqlite3_close(host);
    host = kelmodb::openHostDatabase(path, false);
    login("ANA");
    // Exactly one more than the last draw, so closing every connection neither loses nor skips a
    // number.
    EXPECT_EQ(nextOn(host), drawn.back() + 1);
}

TEST_F(SequenceTest, EachSequenceCountsOnItsOwnAndARaisedStartIsRespected) {
    EXPECT_EQ(value(kNext).toLongLong(), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS.NEXTVAL SEQUENCIAL FROM DUAL"))
            .toLongLong(),
        1);
    EXPECT_EQ(value(kNext).toLongLong(), 2);
    // The counter stands at 2, so the next value would be 3. The raised start lifts it to 5000,
    // and counting goes on from there with 5001.
    exec(
        R"(UPDATE "SYS.SEQUENCES" SET START_WITH = 5000 WHERE SEQUENCE_NAME = 'KELMO_MAT.SQ_SOLICITACAO_COMPRA')");
    EXPECT_EQ(value(kNext).toLongLong(), 5000);
    EXPECT_EQ(value(kNext).toLongLong(), 5001);
}

TEST_F(SequenceTest, CurrvalIsTheLastValueThisSessionDrew) {
    const QString current = QStringLiteral("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA.CURRVAL ATUAL FROM DUAL");
    // The session has not drawn yet, so there is no current value to return.
    EXPECT_TRUE(errorOf(current).startsWith(QStringLiteral("ORA-08002")));
    const qint64 mine = value(kNext).toLongLong();
    // Moves the shared counter on, yet CURRVAL must still give this session's own number.
    nextOn(openOther("BRUNO"));
    EXPECT_EQ(value(current).toLongLong(), mine);
}

TEST_F(SequenceTest, AnUnknownSequenceIsRefused) {
    EXPECT_TRUE(errorOf(QStringLiteral("SELECT KELMO_MAT.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL"))
                    .startsWith(QStringLiteral("ORA-02289")));
}

TEST_F(SequenceTest, ANewDatabaseInThePlaceOfAnOldOneStartsItsSequencesAfresh) {
    value(kNext);
    value(kNext);
    database.close();
    sqlite3_close(host);
    ASSERT_TRUE(QFile::remove(path));
    // Removing the database leaves the file with its counters behind. This line makes sure that
    // the old counters really are there, as the test would otherwise prove nothing.
    ASSERT_TRUE(QFile::exists(kelmodb::sequenceFilePath(path)));
    host = kelmodb::openHostDatabase(path, true);
    kelmodb::createSchema(host);
    companiesAndUsers();
    login("ANA");
    // The old counter had reached 2, so a 3 here would mean that the new database had taken it
    // over. The draw uses the handle because the access layer was closed above.
    EXPECT_EQ(nextOn(host), 1);
}

// --- role

const QString kPassword = QStringLiteral("K3PN4F0TAGKNEW4TL0232686727YL");

class RoleTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        companiesAndUsers();
        login("ANA");
    }
    // Turns the outcome into a text: empty when the role was accepted, otherwise the database's
    // message. Other exception types pass through and fail the test.
    QString setRole(const QString& role, const QString& password) const {
        try {
            run(QStringLiteral("SET ROLE %1 IDENTIFIED BY %2").arg(role, password));
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(RoleTest, SetRoleAcceptsOnlyTheRolesOwnPassword) {
    kelmodb::setRolePassword(host, QStringLiteral("KELMO_USER"), kPassword);
    struct Case {
        QString role, password, error;
    };
    // The role name is accepted in either case, the password only as it was set. It has 29
    // characters, so left(28) drops just the last one. An unknown role has an error code of its
    // own.
    const Case cases[] = {
        {QStringLiteral("KELMO_USER"), kPassword, QString()},
        {QStringLiteral("kelmo_user"), kPassword, QString()},
        {QStringLiteral("KELMO_USER"), kPassword.toLower(), QStringLiteral("ORA-01979")},
        {QStringLiteral("KELMO_USER"), kPassword.left(28), QStringLiteral("ORA-01979")},
        {QStringLiteral("KELMO_USER"), QStringLiteral("SENHAERRADA"), QStringLiteral("ORA-01979")},
        {QStringLiteral("OUTRO_PAPEL"), kPassword, QStringLiteral("ORA-01919")},
    };
    for (const Case& c : cases) {
        const QString error = setRole(c.role, c.password);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
            // Neither the password that was tried nor the real one may appear in the message, in
            // whatever case.
            EXPECT_FALSE(error.contains(c.password, Qt::CaseInsensitive));
            EXPECT_FALSE(error.contains(kPassword, Qt::CaseInsensitive));
        }
    }
}

TEST_F(RoleTest, ARoleWithoutPasswordRefusesEveryPassword) {
    // The new schema already contains the role: the error is ORA-01979 for the password, not
    // ORA-01919 for an unknown role.
    EXPECT_TRUE(setRole(QStringLiteral("KELMO_USER"), QStringLiteral("QUALQUER"))
                    .startsWith(QStringLiteral("ORA-01979")));
    kelmodb::setRolePassword(host, QStringLiteral("KELMO_USER"), kPassword);
    // Passing a null string withdraws the password, after which the one that had just been valid
    // is refused.
    kelmodb::setRolePassword(host, QStringLiteral("KELMO_USER"), QString());
    EXPECT_TRUE(setRole(QStringLiteral("KELMO_USER"), kPassword).startsWith(QStringLiteral("ORA-01979")));
}

TEST_F(RoleTest, OnlyASaltedHashOfThePasswordIsStored) {
    auto stored = [this]() {
        return scalar(
                   R"(SELECT hex(PASSWORD_SALT) || ':' || hex(PASSWORD_HASH) FROM "SYS.ROLES" WHERE ROLE_NAME = 'KELMO_USER')")
            .toString();
    };
    kelmodb::setRolePassword(host, QStringLiteral("KELMO_USER"), kPassword);
    const QString first = stored();
    kelmodb::setRolePassword(host, QStringLiteral("KELMO_USER"), kPassword);
    const QString second = stored();
    // In hex, a salt of 16 bytes takes 32 characters and a hash of 32 bytes takes 64, with the
    // colon between them.
    EXPECT_EQ(first.size(), 32 + 1 + 64);
    // Setting the same password again must draw a new salt, which changes the hash as well.
    EXPECT_NE(first.section(QLatin1Char(':'), 0, 0), second.section(QLatin1Char(':'), 0, 0));
    EXPECT_NE(first.section(QLatin1Char(':'), 1), second.section(QLatin1Char(':'), 1));
    EXPECT_TRUE(setRole(QStringLiteral("KELMO_USER"), kPassword).isEmpty());

    // Moves the pages from the write-ahead log into the main file, so the search below sees what
    // was stored. The log is read too if it exists.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    QByteArray bytes;
    for (const QString& file : {path, path + QStringLiteral("-wal")}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) bytes += f.readAll();
    }
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(kPassword.toUtf8()));
}

TEST(Pbkdf2Sha256, GivesTheStandardTestVectors) {
    struct Case {
        const char* password;
        const char* salt;
        int iterations, length;
        const char* hex;
    };
    // The 64-byte case needs two SHA-256 blocks of 32 bytes, so it also covers joining blocks; the
    // 4096 rounds cover the iteration. Its expected value is written as adjacent literals, which
    // the compiler joins.
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c7"
         "1b845b1e30bd5"
         "09112041d3a19783"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelmodb::pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(),
                  QByteArray(c.hex));
}

}  // namespace
