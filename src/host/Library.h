#pragma once

// The library's life cycle behind its exports: what loading creates, what DBSync does with the
// host's connection, and what LibExit releases.

#include "kelmo_solicitacao_compra.h"

#include <QString>

namespace host {

// Creates the shared single instances once (and the application object when the host has none).
void ensureLoaded();
bool loaded();

// Attaches the library to the host's connection and takes over its parameters and language.
void dbSync(const KelmoDbHandle* database);

// Frees every object the library created, windows included.
void libExit();

// Language read from a parameter list: LANGUAGE as an integer, 1 when missing or not a number.
int languageOf(const QStringList& params);

}  // namespace host
