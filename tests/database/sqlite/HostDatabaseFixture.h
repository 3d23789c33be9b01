#pragma once

// A host database file in a temporary folder, built from database/sqlite, opened as the host opens
// it and attached to the alias "Data_Base" of the database access layer.

#include "database/sqlite/KelmoDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <utility>
#include <vector>

// A single value read directly from a connection.
inline QVariant scalarOn(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    QVariant v;
    if (sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                v = qlonglong(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(st, 0);
                break;
            case SQLITE_TEXT:
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                break;
            default:
                break;
        }
    }
    sqlite3_finalize(st);
    return v;
}

class HostDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("host.db"));
        host = kelmodb::openHostDatabase(path, true);
        exec("PRAGMA journal_mode = WAL");
        kelmodb::createSchema(host);
        database.attach(QStringLiteral("SQLITE"), host);
    }

    void TearDown() override {
        database.close();
        for (sqlite3* other : others) sqlite3_close(other);
        sqlite3_close(host);
    }

    // Runs SQLite statements directly on the host's handle (fixture rows).
    void exec(const char* sql) const { execOn(host, sql); }
    static void execOn(sqlite3* db, const char* sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
    }

    // Another session on the same file, as another workstation would have.
    sqlite3* openOther(const char* user = nullptr) {
        sqlite3* other = kelmodb::openHostDatabase(path, false);
        others.push_back(other);
        if (user) kelmodb::login(other, QString::fromUtf8(user));
        return other;
    }

    void login(const char* user) const { kelmodb::login(host, QString::fromUtf8(user)); }

    // The first column of the first row of an Oracle statement run through the access layer.
    QVariant value(const QString& oracleSql,
                   const std::vector<std::pair<QString, QVariant>>& params = {}) const {
        db::Query q;
        q.sql().setText(oracleSql);
        for (const auto& [name, v] : params) q.paramByName(name).setValue(v);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    // Runs an Oracle statement that returns no rows through the access layer.
    void run(const QString& oracleSql, const std::vector<std::pair<QString, QVariant>>& params = {}) const {
        db::Query q;
        q.sql().setText(oracleSql);
        for (const auto& [name, v] : params) q.paramByName(name).setValue(v);
        q.execSQL();
    }

    // The message of the database error a statement raises; empty when it raises none.
    QString errorOf(const QString& oracleSql,
                    const std::vector<std::pair<QString, QVariant>>& params = {}) const {
        try {
            db::Query q;
            q.sql().setText(oracleSql);
            for (const auto& [name, v] : params) q.paramByName(name).setValue(v);
            q.open();
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
        return QString();
    }

    QVariant scalar(const char* sql) const { return scalarOn(host, sql); }

    // Companies 1 (head), 2 (its branch) and 3; users ANA (companies 1 and 2), BRUNO (company 3) and the
    // locked ZECA.
    void companiesAndUsers() const {
        exec(R"(INSERT INTO "KELMO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES
                    (1, 'Matriz Ltda'), (2, 'Matriz Ltda - Filial'), (3, 'Outra S.A.');
                INSERT INTO "KELMO_FIS.FILIAL" (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2);
                INSERT INTO "KELMO.USUARIO" (USUARIO, NOME, CODIGO_EMPRESA, ATIVO) VALUES
                    ('ANA', 'Ana', 2, 1), ('BRUNO', 'Bruno', 3, 1), ('ZECA', 'Zeca', 1, 0);
                INSERT INTO "KELMO.USUARIO_EMPRESA" (USUARIO, CODIGO_EMPRESA) VALUES
                    ('ANA', 1), ('ANA', 2), ('BRUNO', 3);)");
    }

    QTemporaryDir dir;
    QString path;
    sqlite3* host = nullptr;
    std::vector<sqlite3*> others;
    db::Database database{db::kDataBase};
};
