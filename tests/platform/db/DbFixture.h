#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

// A database file in a temporary folder, opened as a host would and attached to "Data_Base".
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.db"));
        host = db::sqlite::openDatabaseFile(path, true);
        exec("PRAGMA journal_mode=WAL");
        database.attach(QStringLiteral("SQLITE"), host);
    }

    void TearDown() override {
        database.close();
        sqlite3_close(host);
    }

    // Runs SQLite statements directly on the host's handle (schema and fixture rows).
    void exec(const char* sql) const {
        char* err = nullptr;
        const int rc = sqlite3_exec(host, sql, nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
    }

    // A second connection to the same file, as another workstation would have.
    sqlite3* openOther() const { return db::sqlite::openDatabaseFile(path, false); }

    qint64 scalar(const char* sql) const {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(host, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(host);
        qint64 v = -1;
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    // Query on the alias with the given statement lines.
    std::unique_ptr<db::Query> query(const QStringList& lines) const {
        auto q = std::make_unique<db::Query>(db::kDataBase);
        q->sql().setLines(lines);
        return q;
    }

    QTemporaryDir dir;
    QString path;
    sqlite3* host = nullptr;
    db::Database database{db::kDataBase};
};
