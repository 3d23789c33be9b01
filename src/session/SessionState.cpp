#include "session/SessionState.h"

#include "platform/db/Query.h"

#include <memory>

namespace session {

namespace {

// Whether the host database writes the session's state apart from the transaction; a database from
// before it could say so always did.
bool stateKeptApart(db::Database& database) {
    try {
        db::Query q(database.databaseName());
        q.sql().setText(QStringLiteral("SELECT KELMO.PKG_KELMO.ESTADO_AUTONOMO FROM DUAL"));
        q.open();
        return q.field(0).asInteger() != 0;
    } catch (const db::DatabaseError&) {
        return true;
    }
}

struct State {
    bool known = false;
    QVariant empresa;
    QVariant tela;
};

State read(db::Database& database) {
    db::Query q(database.databaseName());
    q.sql().setText(QStringLiteral(
        "SELECT KELMO.PKG_KELMO.GET_EMPRESA EMPRESA, KELMO.PKG_KELMO.GET_TELA TELA FROM DUAL"));
    q.open();
    return {true, q.fieldByName(QStringLiteral("EMPRESA")).value(), q.fieldByName(QStringLiteral("TELA")).value()};
}

void name(db::Database& database, const State& state) {
    db::Query q(database.databaseName());
    q.sql().setText(
        QStringLiteral("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); KELMO.PKG_KELMO.SET_TELA(:tela); END;"));
    db::Param& empresa = q.paramByName(QStringLiteral("empresa"));
    empresa.setDataType(db::FieldType::Float);
    empresa.setValue(state.empresa);
    db::Param& tela = q.paramByName(QStringLiteral("tela"));
    tela.setDataType(db::FieldType::String);
    tela.setValue(state.tela);
    q.execSQL();
}

}  // namespace

void keepSessionStateAcrossRollbacks(db::Database& database) {
    database.beforeRollback = nullptr;
    database.afterRollback = nullptr;
    if (stateKeptApart(database)) return;
    const auto state = std::make_shared<State>();
    // A session that cannot read its state (the connection lost) still rolls back; there is then
    // nothing to name again.
    database.beforeRollback = [state](db::Database& d) {
        try {
            *state = read(d);
        } catch (const db::DatabaseError&) {
            *state = State{};
        }
    };
    database.afterRollback = [state](db::Database& d) {
        if (state->known) name(d, *state);
    };
}

}  // namespace session
