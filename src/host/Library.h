#pragma once

// The library's life cycle behind its exports: what loading creates, what DBSync does with the
// host's connection, and what LibExit releases.

#include "kelmo_solicitacao_compra.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace host {

// Creates the shared single instances once (and the application object when the host has none).
void ensureLoaded();
bool loaded();

// Attaches the library to the host's connection and takes over its parameters and language.
void dbSync(const KelmoDbHandle* database);

// Frees every object the library created, windows included.
void libExit();

// Opens the user purchase-request screen: modal after the clock check, or modeless.
void exSolicitacaoCompraUsuario(bool modal);

// Whether the server's and the workstation's clocks differ by no more than 0.125 day.
bool relogiosConferem(const QDateTime& servidor, const QDateTime& local);

// The workstation's clock read by the clock check; an empty function restores the real one.
void setWorkstationClock(std::function<QDateTime()> clock);

// Language read from a parameter list: LANGUAGE as an integer, 1 when missing or not a number.
int languageOf(const QStringList& params);

}  // namespace host
