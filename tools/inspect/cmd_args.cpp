/*
 * Implements the args subcommand. It shows what lumora::pacoteDosArgumentos makes of the given
 * arguments. When that gives nothing, it also shows the remote package from
 * PacoteRemoto::deDefines, if one is defined.
 */
#include "comando.h"
#include "core/base/eventos.h"
#include "core/fluxo/pacote.h"
#include "json.h"

namespace {
int args(const QStringList& argumentos) {
    using inspect::Json;
    const auto pacote = lumora::pacoteDosArgumentos(argumentos);
    // Left as a default Json, the same value other commands print for a missing field, whenever a
    // package came from the arguments or no remote one exists.
    Json remoto;
    if (!pacote) {
        if (const auto r = lumora::PacoteRemoto::deDefines()) {
            remoto = Json::objeto()
                         .com(QStringLiteral("url"), r->url.toString())
                         .com(QStringLiteral("sha256"), r->sha256)
                         .com(QStringLiteral("tamanho"), r->tamanho)
                         .com(QStringLiteral("tamanhoInstalado"), r->tamanhoInstalado);
        }
    }
    return inspect::imprimir(Json::objeto()
                                 .com(QStringLiteral("pacote"), Json::opcional(pacote))
                                 .com(QStringLiteral("remoto"), remoto));
}
}  // namespace

LUMORA_COMANDO("args", "ARG...", args);
