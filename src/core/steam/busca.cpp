/*
 * Breadth-first walk from the starting folders, using a queue of pending folders with their depth,
 * a set of lowercased paths already visited and a time budget checked before each folder. A folder
 * whose "steamapps" child is a folder is reported and not entered. Otherwise its real subfolders,
 * skipping links and listed names, are queued one level deeper. Results keep the order found, and
 * when time runs out the ones found so far are returned.
 */
#include "core/steam/busca.h"

#include <QElapsedTimer>
#include <QSet>

#include <deque>

#include "core/base/arquivo.h"

namespace lumora {

namespace {

// Starting points are depth 0, so folders at depth 3 are still checked for "steamapps" but never
// listed.
constexpr int profundidadeMaxima = 3;

bool ignorado(const QString& nomeMinusculo) {
    static const QSet<QString> ignorados = {
        QStringLiteral("windows"),      QStringLiteral("winnt"),
        QStringLiteral("$recycle.bin"), QStringLiteral("system volume information"),
        QStringLiteral("programdata"),  QStringLiteral("appdata"),
        QStringLiteral("node_modules"), QStringLiteral(".git"),
        QStringLiteral("proc"),         QStringLiteral("sys"),
        QStringLiteral("dev"),          QStringLiteral("recovery"),
        QStringLiteral("perflogs"),     QStringLiteral("msocache"),
        QStringLiteral("boot"),         QStringLiteral("config.msi"),
    };
    // The caller lowercases first, so "Windows" matches, and any name beginning with '$' is
    // skipped too.
    return nomeMinusculo.startsWith(u'$') || ignorados.contains(nomeMinusculo);
}

struct Pendente {
    QString pasta;
    int profundidade;
};

}  // namespace

std::vector<RaizAchada> procurarSteamApps(const QStringList& pontos) {
    return detail::procurarSteamApps(pontos, {});
}

namespace detail {

std::vector<RaizAchada> procurarSteamApps(const QStringList& pontos, const OpcoesDaBusca& opcoes) {
    QElapsedTimer cronometro;
    cronometro.start();
    const auto agora = [&]() -> std::int64_t {
        // A supplied clock lets callers control time; otherwise the stopwatch's nanoseconds are
        // divided down to microseconds.
        return opcoes.relogioUs ? opcoes.relogioUs() : cronometro.nsecsElapsed() / 1000;
    };
    std::deque<Pendente> fila;
    for (const QString& p : pontos) fila.push_back({p, 0});
    QSet<QString> vistas;
    std::vector<RaizAchada> achadas;
    std::int64_t visitadas = 0;

    while (!fila.empty()) {
        // The budget is checked only between folders, so one slow listing can run past it.
        if (agora() > opcoes.orcamentoUs) break;
        const Pendente atual = std::move(fila.front());
        fila.pop_front();
        // E.g. "C:\Games" and "c:\games" give one key, so such a folder is visited once.
        const QString chave = atual.pasta.toLower();
        if (vistas.contains(chave)) continue;
        vistas.insert(chave);
        ++visitadas;

        const Consulta s = consultar(Caminho(atual.pasta) / QStringLiteral("steamapps"));
        // A "steamapps" path that cannot be checked drops the whole folder, its subfolders
        // included.
        if (!s.ok()) continue;
        if (s.tipo == TipoDeArquivo::Pasta) {
            achadas.push_back({atual.pasta});
            continue;
        }
        if (atual.profundidade >= profundidadeMaxima) continue;

        // Entries that are links (junctions on Windows) are not folders to enter; the type
        // comes from the listing itself, so names are converted only for real folders.
        const Listagem lista = listar(atual.pasta, [](const EntradaCrua& e) {
            return !e.link && e.tipo == TipoDeArquivo::Pasta ? Escolha::Tomar : Escolha::Pular;
        });
        // An unlistable folder is skipped without a note, and the queue carries on.
        if (lista.erro) continue;
        for (const EntradaDePasta& e : lista.entradas)
            if (!ignorado(e.nome.toLower()))
                fila.push_back({e.caminho.nativo(), atual.profundidade + 1});
    }
    if (opcoes.visitadas) *opcoes.visitadas = visitadas;
    return achadas;
}

}  // namespace detail

}  // namespace lumora
