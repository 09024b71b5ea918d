// The download with the worker linked into the caller. A file of its own: the program, which
// loads the worker from its network part instead, must not pull libcurl in through it.
#include "core/baixar/baixar.h"
#include "core/baixar/baixar_io.h"

namespace lumora {

Sequencia<Baixando> baixarPacote(const PacoteRemoto& remoto) {
    return baixarPacote(remoto, OpcoesDoDownload{});
}

Sequencia<Baixando> baixarPacote(const PacoteRemoto& remoto, const OpcoesDoDownload& opcoes) {
    return detail::baixarPacote(remoto, opcoes, &detail::trabalhar);
}

}  // namespace lumora
