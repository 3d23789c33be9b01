#pragma once

// A demo database file opened as the host opens it: logged on as a user, the screen named for the
// session, and hand-over rows left in the session table.

#include "database/sqlite/DemoData.h"
#include "database/sqlite/KelmoDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

class HostFixture : public ::testing::Test {
protected:
    static constexpr const char* kRolePassword = "SEGREDOPAPEL2026XYZ";

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("demo.db");
        kelmodb::DemoOptions options;
        options.rolePassword = kRolePassword;
        options.today = QDate(2026, 12, 15);
        kelmodb::createDemoDatabase(path, options);
        handle = kelmodb::openHostDatabase(path, false);
        kelmodb::login(handle, "ANA");
        exec("SELECT \"KELMO.PKG_KELMO.SET_TELA\"('F_SOLICITACAO_COMPRA_USUARIO')");
    }
    void TearDown() override { sqlite3_close(handle); }

    void exec(const char* sql) const {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
    }
    qint64 scalar(const char* sql) const {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        qint64 v = -1;
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
    // Leaves a hand-over row as the host does before DBSync.
    void handOver(const char* name, const char* value, int order) const {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, R"(INSERT INTO "KELMO.KELMO_SESSION"(NAME, C_VALUE, N_VALUE) VALUES (?1, ?2, ?3))", -1,
                           &st, nullptr);
        sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, value, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, order);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }

    QTemporaryDir dir;
    QString path;
    sqlite3* handle = nullptr;
};
