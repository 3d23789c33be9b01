#pragma once

// The engine's driver with a fault to inject: once armed, the Nth statement run on a connection
// attached through it fails with a database error, as a lost connection or a refused statement
// would; it counts the statements run meanwhile.

#include "platform/db/Driver.h"

#include <memory>

class FaultyDriver final : public db::Driver {
public:
    static constexpr const char* kName = "FAULTY";

    // Counts the statements run from now on; the `failAt`-th (1-based) fails, a negative number
    // only counts.
    static void arm(int failAt) {
        count() = 0;
        failAt_() = failAt;
    }
    static void disarm() { failAt_() = 0; }
    static int& count() {
        static int n = 0;
        return n;
    }

    // Registers the wrapper of an engine's driver once.
    static void registerFor(const QString& engine) {
        if (!db::findDriver(QString::fromLatin1(kName)))
            db::registerDriver(std::make_unique<FaultyDriver>(db::findDriver(engine)));
    }

    explicit FaultyDriver(db::Driver* engine) : engine_(engine) {}
    QString name() const override { return QString::fromLatin1(kName); }
    std::unique_ptr<db::Connection> attach(void* handle) override {
        return std::make_unique<Connection>(engine_->attach(handle));
    }
    std::unique_ptr<db::Connection> connect(const QStringList& params) override {
        return std::make_unique<Connection>(engine_->connect(params));
    }

private:
    static int& failAt_() {
        static int n = 0;
        return n;
    }

    class Statement final : public db::Statement {
    public:
        explicit Statement(std::unique_ptr<db::Statement> inner) : inner(std::move(inner)) {}
        const QStringList& parameterNames() const override { return inner->parameterNames(); }
        void bind(const QString& name, const QVariant& value, db::FieldType type) override {
            inner->bind(name, value, type);
        }
        void execute() override {
            if (failAt_() != 0 && ++count() == failAt_())
                throw db::DatabaseError(QStringLiteral("Falha injetada no comando %1").arg(count()));
            inner->execute();
        }
        int columnCount() const override { return inner->columnCount(); }
        db::ColumnInfo column(int index) const override { return inner->column(index); }
        bool fetch(db::RowBuilder& row) override { return inner->fetch(row); }
        void reset() override { inner->reset(); }
        qint64 rowsAffected() const override { return inner->rowsAffected(); }
        bool writes() const override { return inner->writes(); }

        const std::unique_ptr<db::Statement> inner;
    };

    class Connection final : public db::Connection {
    public:
        explicit Connection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}
        QString engineName() const override { return inner_->engineName(); }
        void* nativeHandle() const override { return inner_->nativeHandle(); }
        std::unique_ptr<db::Statement> prepare(const QString& oracleSql) override {
            return std::make_unique<Statement>(inner_->prepare(oracleSql));
        }
        void startTransaction() override { inner_->startTransaction(); }
        void commit() override { inner_->commit(); }
        void rollback() override { inner_->rollback(); }
        bool inTransaction() const override { return inner_->inTransaction(); }
        bool mustDrainBefore(const db::Statement& next) const override {
            return inner_->mustDrainBefore(*static_cast<const Statement&>(next).inner);
        }

    private:
        const std::unique_ptr<db::Connection> inner_;
    };

    db::Driver* const engine_;
};
