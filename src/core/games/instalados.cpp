/*
 * Reads each game store in turn, each inside a guard that turns its failure into one line of
 * errors and its name in lojasQueFalharam, and merges what they return. Steam, Epic, GOG and Xbox
 * are always called; the later stores are skipped when their reader is empty, and their games get
 * an executable from the folder search when the store names none. The registry stores share one
 * export of the registry, taken by whichever asks first. Games added by hand come last, minus
 * those a store already listed, and the merged list is then sorted and deduplicated.
 */
#include "core/games/instalados.h"

#include <QProcessEnvironment>

#include <exception>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"
#include "core/base/falhas.h"
#include "core/games/adicionados.h"
#include "core/steam/windows_roots.h"
#include "core/stores/epic.h"
#include "core/stores/gog.h"
#include "core/stores/steam.h"
#include "core/stores/xbox.h"
// Stores read after the first four.
#include <memory>

#include "core/games/deteccao.h"
#include "core/stores/amazon.h"
#include "core/stores/battlenet.h"
#include "core/stores/ea.h"
#include "core/stores/itch.h"
#include "core/stores/registro.h"
#include "core/stores/riot.h"
#include "core/stores/rockstar.h"
#include "core/stores/ubisoft.h"

namespace lumora {

namespace detail {

namespace {

// One store read as one guarded step: its games, or one line naming it and the failure.
template <class F>
void loja(const QString& nome, QList<JogoInstalado>& jogos, VarreduraDeJogos& v, F&& leitor) {
    // Notes a store appended to v.erros before throwing stay there; only its games are lost, since
    // jogos grows only after leitor returns.
    try {
        jogos += leitor();
    } catch (...) {
        // Any exception is caught, not only std::exception, so one broken store never stops the
        // scan.
        v.erros.append(nome + QStringLiteral(": ") + descreverFalha(std::current_exception()));
        v.lojasQueFalharam.append(nome);
    }
}

// A listed path that is no game because it cannot be checked (refused, looping) is told; one
// that is simply gone is not.
void notarSeIlegivel(const QString& caminho, QStringList& erros) {
    if (const Consulta c = consultar(caminho); c.erro) erros.append(c.nota());
}

}  // namespace

LeitoresDasLojas leitoresDoSistema() {
    LeitoresDasLojas l;
    l.steam = [](const SteamInstall& install, QStringList& erros) {
        return jogosDaSteam(install, erros);
    };
    l.epic = [](QStringList& erros) {
        return jogosDaEpic(QProcessEnvironment::systemEnvironment(), erros);
    };
    l.gog = [] { return jogosDoGog(); };
    l.xbox = [](QStringList& erros) { return jogosDoXbox(listarDiscos(), erros); };
    l.arquivoDeAdicionados = [] { return arquivoDeAdicionados(); };

    // One export of the 32-bit software key serves every registry store, GOG included; it is
    // taken when the first of them asks. A reg that did not answer is not asked again: each
    // registry store is told as not read.
    struct Exportado {
        // Outer optional: whether the export was asked for yet; inner: what it gave, which may be
        // nothing.
        std::optional<std::optional<RegistroExportado>> registro;
        std::exception_ptr falha;
    };
    // Shared, so every copy of the lambdas below sees the same export; each call of
    // leitoresDoSistema starts a fresh one.
    auto exportado = std::make_shared<Exportado>();
    // The first call exports. A failed export is kept and rethrown to every later caller, so each
    // registry store fails inside its own guard with the same cause. A null result means the
    // export gave nothing, and the store then lists no games.
    const auto lido = [exportado]() -> const RegistroExportado* {
        if (exportado->falha) std::rethrow_exception(exportado->falha);
        if (!exportado->registro) {
            try {
                exportado->registro = exportarRegistroDasLojas();
            } catch (...) {
                exportado->falha = std::current_exception();
                throw;
            }
        }
        return *exportado->registro ? &**exportado->registro : nullptr;
    };
    // In a scan GOG is read before EA, Ubisoft and Rockstar, so it is the one that triggers the
    // export.
    l.gog = [lido] {
        const RegistroExportado* r = lido();
        if (!r) return QList<JogoInstalado>();
        return detail::jogosDoExportDoGog(
            r->comoReg(chaveDeSoftware32() + QStringLiteral("\\GOG.com\\Games")));
    };
    l.riot = [](QStringList& erros) {
        return jogosDaRiot(QProcessEnvironment::systemEnvironment(), erros);
    };
    l.ea = [lido](QStringList& erros) {
        const RegistroExportado* r = lido();
        return r ? jogosDaEa(*r, erros) : QList<JogoInstalado>();
    };
    l.ubisoft = [lido] {
        const RegistroExportado* r = lido();
        return r ? jogosDaUbisoft(*r) : QList<JogoInstalado>();
    };
    l.rockstar = [lido] {
        const RegistroExportado* r = lido();
        return r ? jogosDaRockstar(*r) : QList<JogoInstalado>();
    };
    l.battlenet = [](QStringList& erros) {
        return jogosDaBattleNet(QProcessEnvironment::systemEnvironment(), erros);
    };
    l.amazon = [](QStringList& erros) {
        return jogosDaAmazon(QProcessEnvironment::systemEnvironment(), erros);
    };
    l.itch = [](QStringList& erros) {
        return jogosDoItch(QProcessEnvironment::systemEnvironment(), erros);
    };
    return l;
}

VarreduraDeJogos varrerJogosInstalados(const SteamInstall& install, const LeitoresDasLojas& l) {
    VarreduraDeJogos v;
    QList<JogoInstalado> jogos;
    loja(QStringLiteral("Steam"), jogos, v, [&] {
        // Without a Steam install the store adds nothing and its notes are not copied.
        if (!install.found()) return QList<JogoInstalado>();
        v.erros += install.notes;
        return l.steam(install, v.erros);
    });
    loja(QStringLiteral("Epic"), jogos, v, [&] { return l.epic(v.erros); });
    loja(QStringLiteral("GOG"), jogos, v, [&] { return l.gog(); });
    loja(QStringLiteral("Xbox"), jogos, v, [&] { return l.xbox(v.erros); });
    // These stores name no executable: the search that games added by hand get finds one.
    const auto comExecutavel = [](QList<JogoInstalado> achados) {
        // Only the first, best-ranked executable is kept; each game without one costs a bounded
        // folder walk of up to 1.5 s.
        for (JogoInstalado& j : achados)
            if (!j.executavel) {
                const QStringList exes = executaveisDoJogo(j.pasta);
                if (!exes.isEmpty()) j.executavel = exes.first();
            }
        return achados;
    };
    const auto novaLoja = [&](const char* nome, const auto& leitor, auto&&... args) {
        // An empty reader is skipped silently: it is neither read nor counted as failed.
        if (!leitor) return;
        loja(QString::fromUtf8(nome), jogos, v, [&] { return comExecutavel(leitor(args...)); });
    };
    novaLoja("Riot Games", l.riot, v.erros);
    novaLoja("EA app", l.ea, v.erros);
    novaLoja("Ubisoft Connect", l.ubisoft);
    novaLoja("Rockstar Games", l.rockstar);
    novaLoja("Battle.net", l.battlenet, v.erros);
    novaLoja("Amazon Games", l.amazon, v.erros);
    novaLoja("itch", l.itch, v.erros);

    if (const std::optional<QString> lista = l.arquivoDeAdicionados()) {
        loja(QStringLiteral("Adicionados por você"), jogos, v, [&] {
            // Set before the paths are checked, so apontados keeps every listed path, even those
            // that are gone; if reading the list throws, it stays empty.
            v.apontados = lerAdicionados(*lista);
            // Only store games are compared against, so a hand-added path that any store already
            // found is dropped rather than listed twice.
            const QList<JogoInstalado> dasLojas = jogos;
            QList<JogoInstalado> mantidos;
            for (const QString& caminho : std::as_const(v.apontados)) {
                std::optional<JogoInstalado> jogo = jogoDoCaminho(caminho, &v.erros);
                if (!jogo) {
                    notarSeIlegivel(caminho, v.erros);
                    continue;
                }
                if (lojaQueJaConhece(*jogo, dasLojas)) continue;
                mantidos.append(std::move(*jogo));
            }
            return mantidos;
        });
    }
    v.jogos = ordenarSemRepetir(jogos);
    return v;
}

}  // namespace detail

VarreduraDeJogos varrerJogosInstalados(const SteamInstall& install) {
    // Builds fresh system readers on every call, so each scan takes its own registry export.
    return detail::varrerJogosInstalados(install, detail::leitoresDoSistema());
}

}  // namespace lumora
