#pragma once
// What the scan reads, and the clock that paces it, as values tests can replace.
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/base/sequencia.h"
#include "core/games/instalados.h"
#include "core/report/montagem.h"
#include "core/scan/carga.h"
#include "core/steam/achievements.h"
#include "core/steam/discovery.h"
#include "core/steam/library.h"

namespace lumora {

// The shortest a phase may last, so the phase list advances at a readable pace.
inline constexpr std::chrono::microseconds kMinimoDaFase{1'250'000};

// A monotonic clock and an interruptible wait: the real ones, or a test's.
struct Relogio {
    std::function<std::chrono::microseconds()> agora;
    // Returns early when `parada` is set.
    std::function<void(std::chrono::microseconds, std::stop_token)> esperar;

    static Relogio doSistema();
};

struct Procura {
    SteamInstall install;
    VarreduraDeJogos varredura;
    Atividades atividades;
};

// The readers behind the phases.
struct LeitoresDoScan {
    std::function<Procura(const std::optional<QString>&)> procurar;
    std::function<Library(const SteamInstall&, const std::vector<SteamAccount>&)> lerBiblioteca;
    std::function<AchievementScan(Library&, const QString& raiz, const QStringList& contas)>
        lerConquistas;
    std::function<Revelacao(const Library&, const AchievementScan&, const Atividades&, int,
                            const QList<JogoInstalado>&, bool)>
        montar;

    static LeitoresDoScan doSistema();
};

namespace detail {

// Runs `trabalho`, then waits out what is left of the phase's minimum. A failure of the
// work propagates at once, without the wait.
template <class F>
auto comRitmo(const Relogio& relogio, std::stop_token parada, F&& trabalho) {
    const auto inicio = relogio.agora();
    auto resultado = trabalho();
    const auto falta = kMinimoDaFase - (relogio.agora() - inicio);
    if (falta.count() > 0) relogio.esperar(falta, parada);
    return resultado;
}

// The lines of `SemJogos`.
QStringList diagnostico(const SteamInstall& install, const VarreduraDeJogos& varredura);

// The root of an account: three levels above its configDir.
QString raizDaConta(const SteamAccount& conta);

// The whole scan as a worker body: emits the states through `e`.
void carregarDados(const Emissor<Carga>& e, std::stop_token parada,
                   const std::optional<QString>& pastaEscolhida, const LeitoresDoScan& leitores,
                   const Relogio& relogio);

Sequencia<Carga> carregar(const std::optional<QString>& pastaEscolhida, LeitoresDoScan leitores,
                          Relogio relogio);

// `arquivo`: where the list of added games lives, if anywhere.
Sequencia<Apontado> apontarPasta(const QString& pasta, const std::optional<QString>& arquivo);

}  // namespace detail

}  // namespace lumora
