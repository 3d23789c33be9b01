/*
 * Wraps three layers of an engine: the driver wraps the connections it opens, and each connection
 * wraps the statements it prepares. Calls are forwarded to the wrapped object. Statements also
 * collect their binds and pass them with the SQL to the watcher on execution. The driver owns the
 * one watcher and the layers below hold references to it, so the driver must outlive its
 * connections and statements.
 */
#pragma once

// The engine's driver wrapped under a name of its own, so that a test or a benchmark attaching a
// connection through it sees every statement just before it runs: its Oracle text and the values
// bound to it. The watcher may throw, which fails the statement as the engine would.

#include "platform/db/Driver.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class WatchingDriver final : public db::Driver {
public:
    struct Bind {
        QString name;
        QVariant value;
        db::FieldType type;
    };
    using Watcher = std::function<void(const QString& sql, const std::vector<Bind>& binds)>;

    // Registers the wrapper of `engine`'s driver under `name`, once.
    static void registerOnce(const QString& name, const QString& engine, Watcher watcher) {
        // A second call with a name already registered changes nothing: its watcher is dropped and
        // the first one stays in use. The engine's driver must be registered before this call,
        // since the pointer found here is used later without a check.
        if (!db::findDriver(name))
            db::registerDriver(
                std::make_unique<WatchingDriver>(name, db::findDriver(engine), std::move(watcher)));
    }

    WatchingDriver(QString name, db::Driver* engine, Watcher watcher)
        : name_(std::move(name)), engine_(engine), watcher_(std::move(watcher)) {}
    QString name() const override { return name_; }
    std::unique_ptr<db::Connection> attach(void* handle) override {
        return std::make_unique<Connection>(engine_->attach(handle), watcher_);
    }
    std::unique_ptr<db::Connection> connect(const QStringList& params) override {
        return std::make_unique<Connection>(engine_->connect(params), watcher_);
    }

private:
    class Statement final : public db::Statement {
    public:
        Statement(QString sql, std::unique_ptr<db::Statement> inner, const Watcher& watcher)
            : inner(std::move(inner)), sql_(std::move(sql)), watcher_(watcher) {}
        const QStringList& parameterNames() const override { return inner->parameterNames(); }
        void bind(const QString& name, const QVariant& value, db::FieldType type) override {
            // Kept in the order of the bind calls, with the type as the caller gave it, before the
            // engine sees the value.
            binds_.push_back({name, value, type});
            inner->bind(name, value, type);
        }
        void execute() override {
            // Runs first, so an exception from the watcher leaves the engine's statement
            // unexecuted. An empty watcher would throw std::bad_function_call here.
            watcher_(sql_, binds_);
            inner->execute();
        }
        int columnCount() const override { return inner->columnCount(); }
        db::ColumnInfo column(int index) const override { return inner->column(index); }
        bool fetch(db::RowBuilder& row) override { return inner->fetch(row); }
        void reset() override { inner->reset(); }
        qint64 rowsAffected() const override { return inner->rowsAffected(); }
        bool writes() const override { return inner->writes(); }

        // Public so that Connection::mustDrainBefore can reach the engine's own statement.
        const std::unique_ptr<db::Statement> inner;

    private:
        const QString sql_;
        std::vector<Bind> binds_;
        const Watcher& watcher_;
    };

    class Connection final : public db::Connection {
    public:
        Connection(std::unique_ptr<db::Connection> inner, const Watcher& watcher)
            : inner_(std::move(inner)), watcher_(watcher) {}
        QString engineName() const override { return inner_->engineName(); }
        void* nativeHandle() const override { return inner_->nativeHandle(); }
        std::unique_ptr<db::Statement> prepare(const QString& oracleSql) override {
            // If the engine rejects the text here, no wrapper is made and the watcher hears
            // nothing of it.
            return std::make_unique<Statement>(oracleSql, inner_->prepare(oracleSql), watcher_);
        }
        void startTransaction() override { inner_->startTransaction(); }
        void commit() override { inner_->commit(); }
        void rollback() override { inner_->rollback(); }
        bool inTransaction() const override { return inner_->inTransaction(); }
        bool mustDrainBefore(const db::Statement& next) const override {
            // The engine's connection must be given its own kind of statement, not the wrapper.
            // The cast is unchecked, so `next` has to come from prepare() of this class.
            return inner_->mustDrainBefore(*static_cast<const Statement&>(next).inner);
        }

    private:
        const std::unique_ptr<db::Connection> inner_;
        const Watcher& watcher_;
    };

    const QString name_;
    // Not owned.
    db::Driver* const engine_;
    const Watcher watcher_;
};
