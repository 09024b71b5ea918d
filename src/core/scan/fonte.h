#pragma once
// The scan the first screen runs: four paced phases, then the report, the reasons why nothing
// was found, or a failure.
#include <QString>

#include <optional>

#include "core/base/sequencia.h"
#include "core/scan/carga.h"

namespace lumora {

// `pastaEscolhida`: a Steam folder the player pointed at. The whole reading runs on a
// worker; the listener only receives states. Never ends with a failure (it becomes
// `Falhou`); after a cancel it stops before its next state.
Sequencia<Carga> carregar(const std::optional<QString>& pastaEscolhida = std::nullopt);

// A Steam folder, a game kept in the list of added games, or a refusal. One event, then the
// end; a failure of the worker is the sequence's failure.
Sequencia<Apontado> apontarPasta(const QString& pasta);

}  // namespace lumora
