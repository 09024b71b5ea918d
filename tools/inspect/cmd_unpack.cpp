/*
 * Implements the unpack subcommand. It runs lumora::desempacotarPacote, waits in a local event
 * loop until it completes, and then prints the counts from the last Progresso. A Falha, or a last
 * progress not marked concluido, ends in recusar.
 */
#include <QEventLoop>

#include "comando.h"
#include "core/base/trabalho.h"
#include "core/instalacao/instalacao.h"
#include "json.h"

namespace {
// Unpacks PACKAGE into FOLDER through the setup program's own worker; prints the final
// counts, or the user-facing failure message.
int unpack(const QStringList& args) {
    if (args.size() != 2) return inspect::usoErrado("unpack");
    std::optional<lumora::Progresso> ultimo;
    std::optional<lumora::Falha> falha;
    QEventLoop laco;
    // The arguments are swapped: the usage order is PACOTE PASTA, but desempacotarPacote receives
    // the folder first.
    auto a = lumora::desempacotarPacote(args[1], args[0])
                 .ouvir([&](const lumora::Progresso& p) { ultimo = p; },
                        [&](const lumora::Falha& f) { falha = f; }, [&] { laco.quit(); });
    laco.exec();
    // Gives remaining background work a limit of 10000 before the recorded progress and failure
    // are read.
    lumora::esperarTrabalhos(10000);
    if (falha) return inspect::recusar(falha->texto);
    // Missing progress is treated the same as progress that stopped before concluido.
    if (!ultimo || !ultimo->concluido)
        return inspect::recusar(QStringLiteral("A instalação parou sem dizer o motivo."));
    using inspect::Json;
    return inspect::imprimir(
        Json::objeto()
            .com(QStringLiteral("lidos"), ultimo->feitos)
            .com(QStringLiteral("total"), ultimo->total)
            .com(QStringLiteral("bytesGravados"), ultimo->bytesGravados)
            .com(QStringLiteral("arquivosGravados"), ultimo->arquivosGravados));
}
}  // namespace

LUMORA_COMANDO("unpack", "PACOTE PASTA", unpack);
