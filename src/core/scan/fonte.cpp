/*
 * Public entry points: each binds its detail counterpart to the real readers and clock, or to the
 * file holding the added games.
 */
#include "core/scan/fonte.h"

#include "core/games/adicionados.h"
#include "core/scan/fonte_io.h"

namespace lumora {

Sequencia<Carga> carregar(const std::optional<QString>& pastaEscolhida) {
    return detail::carregar(pastaEscolhida, LeitoresDoScan::doSistema(), Relogio::doSistema());
}

Sequencia<Apontado> apontarPasta(const QString& pasta) {
    return detail::apontarPasta(pasta, arquivoDeAdicionados());
}

}  // namespace lumora
