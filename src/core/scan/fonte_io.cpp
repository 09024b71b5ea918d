/*
 * Runs the first screen's scan on a worker. carregarDados emits a Carregando state before each of
 * four phases, and comRitmo paces each phase to at least kMinimoDaFase. It then ends with one
 * Pronto, SemJogos or Falhou, unless cancelled. The readers come from LeitoresDoScan and time from
 * Relogio, so tests can replace both. Library and achievement failures become notes in Pronto,
 * whereas failures in the search or the assembly end as Falhou. apontarPasta answers from the
 * caller's thread when the folder is a Steam root or no list file exists, and otherwise on a
 * worker.
 */
#include "core/scan/fonte_io.h"
#include "core/base/arquivo.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include "core/base/caminhos.h"
#include "core/base/falhas.h"
#include "core/base/trabalho.h"
#include "core/games/adicionados.h"
#include "core/games/atividade.h"

namespace lumora {

Relogio Relogio::doSistema() {
    Relogio r;
    // steady_clock, so the elapsed time comcomRitmo measures never jumps with wall-clock changes.
    r.agora = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
    r.esperar = [](std::chrono::microseconds quanto, std::stop_token parada) {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock trava(m);
        // The predicate is never true, so this wait_for returns only when `quanto` runs out or a
        // stop is requested on `parada`. The mutex and condition variable exist only to make that
        // wait possible.
        cv.wait_for(trava, parada, quanto, [] { return false; });
    };
    return r;
}

LeitoresDoScan LeitoresDoScan::doSistema() {
    LeitoresDoScan l;
    // Each step feeds the next: discovery gives the install, the sweep lists games from it, and
    // the sweep's games give the folder activity.
    l.procurar = [](const std::optional<QString>& pasta) {
        Procura p;
        p.install = discoverSteam(pasta);
        p.varredura = varrerJogosInstalados(p.install);
        p.atividades = ultimaAtividade(p.varredura.jogos);
        return p;
    };
    l.lerBiblioteca = [](const SteamInstall& install, const std::vector<SteamAccount>& contas) {
        return readPcLibrary(install, contas);
    };
    l.lerConquistas = [](Library& library, const QString& raiz, const QStringList& contas) {
        return readAchievements(library, raiz, contas);
    };
    l.montar = &montarRevelacao;
    return l;
}

namespace detail {

QStringList diagnostico(const SteamInstall& install, const VarreduraDeJogos& varredura) {
    // Starts from the discovery notes. Then it adds one line naming only the stores that were
    // actually read: if GOG failed, the line is "Epic Games e Xbox: nenhum jogo instalado.", and
    // if all three failed there is no store line. Then come the line about hand-pointed games and
    // the sweep errors not already among the notes.
    QStringList linhas = install.notes;
    // Only the stores really read can be said to hold nothing.
    QStringList lidas;
    const std::pair<const char*, const char*> lojas[] = {
        {"Epic", "Epic Games"}, {"GOG", "GOG"}, {"Xbox", "Xbox"}};
    for (const auto& [chave, nome] : lojas)
        if (!varredura.lojasQueFalharam.contains(QLatin1String(chave)))
            lidas.append(QString::fromLatin1(nome));
    if (!lidas.isEmpty()) {
        // The last name is taken out so it joins with " e ": three read stores give "Epic Games,
        // GOG e Xbox".
        const QString ultima = lidas.takeLast();
        const QString todas =
            lidas.isEmpty() ? ultima
                            : lidas.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
        linhas.append(todas + QStringLiteral(": nenhum jogo instalado."));
    }
    linhas.append(varredura.apontados.isEmpty()
                      ? QStringLiteral("Nenhum jogo apontado à mão.")
                      : QStringLiteral("Os jogos apontados à mão não estão mais onde estavam."));
    for (const QString& erro : varredura.erros)
        if (!install.notes.contains(erro)) linhas.append(erro);
    return linhas;
}

QString raizDaConta(const SteamAccount& conta) {
    // configDir is <root>/userdata/<id>/config, in the separators discovery used.
    QString c = conta.configDir;
    // Each pass strips trailing separators, then cuts off the last component.
    // "C:/Steam/userdata/123/config" loses "config", "123" and "userdata", leaving "C:/Steam". A
    // path with too few separators ends empty.
    for (int nivel = 0; nivel < 3; ++nivel) {
        while (c.endsWith(u'/') || c.endsWith(u'\\')) c.chop(1);
        const qsizetype i = std::max(c.lastIndexOf(u'/'), c.lastIndexOf(u'\\'));
        c = i < 0 ? QString() : c.left(i);
    }
    return c;
}

namespace {

AchievementScan conquistasPorRaiz(const LeitoresDoScan& leitores, Library& library,
                                  const std::vector<SteamAccount>& contas) {
    // Accounts grouped by their root, in order of first appearance.
    QStringList raizes;
    // Each root is read once, with all of its account ids. The counters are summed and the notes
    // concatenated across roots.
    QHash<QString, QStringList> porRaiz;
    for (const SteamAccount& conta : contas) {
        const QString raiz = raizDaConta(conta);
        if (!porRaiz.contains(raiz)) raizes.append(raiz);
        porRaiz[raiz].append(conta.id);
    }
    AchievementScan total;
    for (const QString& raiz : std::as_const(raizes)) {
        const AchievementScan s = leitores.lerConquistas(library, raiz, porRaiz.value(raiz));
        total.totalAchievements += s.totalAchievements;
        total.gamesWithAchievements += s.gamesWithAchievements;
        total.unlocks += s.unlocks;
        total.notes += s.notes;
    }
    return total;
}

// A phase whose reader throws costs what that reader gives, never the report: its failure
// becomes one note and the phase goes on with nothing.
template <class T, class F>
T ouNota(const QString& nome, QStringList& notas, F&& leitor) {
    // Any exception is swallowed into a note "nome: description", and the phase gets a
    // default-constructed T.
    try {
        return leitor();
    } catch (...) {
        notas.append(nome + QStringLiteral(": ") + descreverFalha(std::current_exception()));
    }
    return T();
}

// Counts the given accounts found in any entry's accountIds, takes at least
// library.accountsWithPlaytime, and never returns below 1. For example, no matches and 0 accounts
// with playtime gives 1.
int contasComHistorico(const Library& library, const std::vector<SteamAccount>& contas) {
    QSet<QString> comHistorico;
    for (const LibraryEntry& e : library.all()) comHistorico.unite(e.accountIds);
    int n = 0;
    for (const SteamAccount& conta : contas)
        if (comHistorico.contains(conta.id)) ++n;
    n = std::max(n, library.accountsWithPlaytime);
    return n == 0 ? 1 : n;
}

// The account whose achievements go with the hours: the one the library took its hours from,
// else the PC's account.
std::vector<SteamAccount> contaDasConquistas(const Library& library,
                                             const std::vector<SteamAccount>& contas) {
    // Returns at most one account: the one matching hoursAccount, else the first listed, else none
    // when there are no accounts.
    for (const SteamAccount& conta : contas)
        if (library.hoursAccount && conta.id == *library.hoursAccount) return {conta};
    if (contas.empty()) return {};
    return {contas.front()};
}

}  // namespace

void carregarDados(const Emissor<Carga>& e, std::stop_token parada,
                   const std::optional<QString>& pastaEscolhida, const LeitoresDoScan& leitores,
                   const Relogio& relogio) {
    // Nothing is emitted once the listener has cancelled: the scan stops at its next state.
    auto emitir = [&](Carga c) {
        // Returns false once a stop is requested, so each phase start is also a cancel check.
        if (parada.stop_requested()) return false;
        e.evento(std::move(c));
        return true;
    };
    const auto& fases = textosDasFases();
    if (!emitir(Carregando{fases[0]})) return;
    try {
        Procura achado =
            comRitmo(relogio, parada, [&] { return leitores.procurar(pastaEscolhida); });
        const SteamInstall& install = achado.install;
        // SemJogos only when Steam was not found and the sweep found nothing. Installed games
        // alone are enough to go on.
        if (!install.found() && achado.varredura.jogos.isEmpty()) {
            emitir(SemJogos{diagnostico(install, achado.varredura)});
            return;
        }
        // Every account, the PC's first: the library takes the hours from the first whose
        // file reads whole and counts the others.
        const std::vector<SteamAccount>& contas = install.accounts;

        // The notes start with the sweep's errors.
        QStringList notas = achado.varredura.erros;
        if (!emitir(Carregando{fases[1]})) return;
        Library library = comRitmo(relogio, parada, [&] {
            return ouNota<Library>(QStringLiteral("Steam"), notas, [&] {
                // Without a Steam install the library is left empty instead of being read.
                return install.found() ? leitores.lerBiblioteca(install, contas) : Library();
            });
        });
        notas += library.notes;

        if (!emitir(Carregando{fases[2]})) return;
        const AchievementScan conquistas = comRitmo(relogio, parada, [&] {
            return ouNota<AchievementScan>(QStringLiteral("Conquistas"), notas, [&] {
                // This phase needs the library from the previous one, which is passed to the
                // reader by non-const reference.
                return conquistasPorRaiz(leitores, library, contaDasConquistas(library, contas));
            });
        });
        notas += conquistas.notes;
        // Keeps the first occurrence of each note, since the reader notes may repeat sweep errors.
        notas.removeDuplicates();

        if (!emitir(Carregando{fases[3]})) return;
        // The last phase reads nothing before assembly, so it waits the full minimum. The stop
        // check afterwards skips building a report that could not be emitted.
        relogio.esperar(kMinimoDaFase, parada);
        if (parada.stop_requested()) return;
        Revelacao revelacao = leitores.montar(library, conquistas, achado.atividades,
                                              contasComHistorico(library, contas),
                                              achado.varredura.jogos, contas.empty());
        emitir(Pronto{std::move(revelacao), std::move(notas)});
    } catch (...) {
        emitir(Falhou{descreverFalha(std::current_exception())});
    }
}

Sequencia<Carga> carregar(const std::optional<QString>& pastaEscolhida, LeitoresDoScan leitores,
                          Relogio relogio) {
    return noTrabalhador<Carga>(
        QStringLiteral("a leitura do PC"),
        [pastaEscolhida, leitores = std::move(leitores), relogio = std::move(relogio)](
            const Emissor<Carga>& e, std::stop_token parada) {
            // The worker copies the arguments and lowers its own priority before the scan starts.
            baixarPrioridadeDestaThread();
            carregarDados(e, parada, pastaEscolhida, leitores, relogio);
        });
}

Sequencia<Apontado> apontarPasta(const QString& pasta, const std::optional<QString>& arquivo) {
    // Uses a Windows separator. When that path is reported as a folder, the answer is RaizDaSteam
    // at once, with no worker.
    const QString steamapps = pasta + QStringLiteral("\\steamapps");
    if (consultar(steamapps).pasta()) return Sequencia<Apontado>::de({RaizDaSteam{pasta}});
    // With no place for the list, the refusal is immediate.
    if (!arquivo)
        return Sequencia<Apontado>::de(
            {NaoApontado{QStringLiteral("Não sei onde guardar a lista de jogos neste sistema.")}});
    // The addition runs on the worker. A Recusado becomes NaoApontado with its reason, and any
    // other result becomes JogoApontado. The stop token is not consulted.
    return noTrabalhador<Apontado>(
        QStringLiteral("a adição do jogo"),
        [pasta, lista = *arquivo](const Emissor<Apontado>& e, std::stop_token) {
            const Adicao adicao = adicionarJogo(lista, pasta);
            if (const auto* recusado = std::get_if<Recusado>(&adicao))
                e.evento(NaoApontado{recusado->motivo});
            else
                e.evento(JogoApontado{});
        });
}

}  // namespace detail

}  // namespace lumora
