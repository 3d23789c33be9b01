// The C exports of the library. No exception crosses them: a failure is kept for the host, which
// reads it with kelmo_last_error().

#include "host/Library.h"

#include "platform/ui/Application.h"

#include <QCoreApplication>

#include <string>

namespace {

std::string lastError;

template <class F>
void exportCall(F&& body) {
    try {
        body();
        lastError.clear();
    } catch (const ui::Abort&) {
        lastError.clear();
    } catch (...) {
        lastError = ui::exceptionMessage(std::current_exception()).toStdString();
        if (lastError.empty()) lastError = "Unknown error";
    }
}

// Loading the library creates its shared objects when the host already runs a Qt application;
// otherwise the first export call does.
struct LoadTime {
    LoadTime() {
        if (QCoreApplication::instance()) exportCall([] { host::ensureLoaded(); });
    }
} loadTime;

}  // namespace

extern "C" {

KELMO_API void KELMO_CALL DBSync(int32_t, const KelmoDbHandle* database, int32_t) {
    exportCall([&] { host::dbSync(database); });
}

KELMO_API void KELMO_CALL ex_solicitacao_compra_usuario(int32_t, uint8_t modal) {
    exportCall([&] { host::exSolicitacaoCompraUsuario(modal != 0); });
}

KELMO_API void KELMO_CALL LibExit(void) {
    exportCall([] { host::libExit(); });
}

KELMO_API const char* KELMO_CALL kelmo_last_error(void) {
    return lastError.c_str();
}
}
