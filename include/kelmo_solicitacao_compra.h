/* Public interface of the purchase-request library: the exports a host program calls and the
 * database handle it lends to the library. */
#ifndef KELMO_SOLICITACAO_COMPRA_H
#define KELMO_SOLICITACAO_COMPRA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(KELMO_BUILDING_LIBRARY)
#define KELMO_API __declspec(dllexport)
#else
#define KELMO_API __declspec(dllimport)
#endif
#else
#define KELMO_API __attribute__((visibility("default")))
#endif

/* On 32-bit x86 the host passes the first three arguments in EAX, EDX and ECX. */
#if (defined(__i386__) || defined(_M_IX86)) && (defined(__GNUC__) || defined(__clang__))
#define KELMO_CALL __attribute__((regparm(3)))
#else
#define KELMO_CALL
#endif

/* The host's open database connection. `engine` names the engine and `connection` is that
 * engine's native connection; the library refuses an engine it does not know. The host keeps
 * ownership: the library never closes it.
 *   "SQLITE":     a sqlite3*. Functions the library registers on it are removed again when the
 *                 library lets go of it (DBSync again, LibExit).
 *   "POSTGRESQL": libpq's PGconn*, open and idle. The library sets it to UTF-8, puts orafce's
 *                 `oracle` schema on its search path, sets DateStyle to ISO, DMY and the session's
 *                 NLS defaults, and creates its session functions and prepared statements (the
 *                 prepared statements are dropped when it lets go). The host calls PQfinish after
 *                 LibExit. */
typedef struct KelmoDbHandle {
    const char* engine;
    void* connection;
} KelmoDbHandle;

/* Hands the connection over: the library reads the connection parameters and the language that
 * the host left in its session table. The first and third arguments are ignored. */
KELMO_API void KELMO_CALL DBSync(int32_t reserved1, const KelmoDbHandle* database, int32_t reserved2);

/* Opens the user purchase-request screen, modal when `modal` is nonzero. The first argument is
 * ignored. */
KELMO_API void KELMO_CALL ex_solicitacao_compra_usuario(int32_t reserved, uint8_t modal);

/* Releases everything the library created; only unloading may follow. */
KELMO_API void KELMO_CALL LibExit(void);

/* No exception leaves the exports: the message of a failed call (UTF-8) stays here until the next
 * call of an export; an empty text after a call that succeeded. */
KELMO_API const char* KELMO_CALL kelmo_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
