#pragma once
// Every store read once, in a fixed order, merged into one list of installed games.
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

#include "core/steam/discovery.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

struct VarreduraDeJogos {
    QList<JogoInstalado> jogos;    // newest first, no place twice
    QStringList erros;             // problems met, in the order met
    QStringList apontados;         // the paths listed by hand, also those that are gone
    QStringList lojasQueFalharam;  // "Steam", "Epic", "GOG", "Xbox": read not at all
};

// Never throws for the failure of one store: that store becomes one line of `erros`.
VarreduraDeJogos varrerJogosInstalados(const SteamInstall& install);

namespace detail {

// The readers, so tests can make one store fail.
struct LeitoresDasLojas {
    std::function<QList<JogoInstalado>(const SteamInstall&, QStringList&)> steam;
    std::function<QList<JogoInstalado>(QStringList&)> epic;
    std::function<QList<JogoInstalado>()> gog;
    std::function<QList<JogoInstalado>(QStringList&)> xbox;
    // Stores read after the first four; empty functions are skipped.
    std::function<QList<JogoInstalado>(QStringList&)> riot;
    std::function<QList<JogoInstalado>(QStringList&)> ea;
    std::function<QList<JogoInstalado>()> ubisoft;
    std::function<QList<JogoInstalado>()> rockstar;
    std::function<QList<JogoInstalado>(QStringList&)> battlenet;
    std::function<QList<JogoInstalado>(QStringList&)> amazon;
    std::function<QList<JogoInstalado>(QStringList&)> itch;
    std::function<std::optional<QString>()> arquivoDeAdicionados;
};

LeitoresDasLojas leitoresDoSistema();
VarreduraDeJogos varrerJogosInstalados(const SteamInstall& install, const LeitoresDasLojas& l);

}  // namespace detail

}  // namespace lumora
