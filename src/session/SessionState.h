#pragma once

#include "platform/db/Database.h"

namespace session {

// On a host database that cannot write the session's company and screen apart from the transaction
// (KELMO.PKG_KELMO.ESTADO_AUTONOMO is 0: a server that asks every connection for a password, or one
// without dblink), a rollback would take them back: the library then reads them just before every
// rollback it performs and names them again just after. Elsewhere the rollbacks are left alone.
void keepSessionStateAcrossRollbacks(db::Database& database);

}  // namespace session
