#include "core/steam/busca.h"

#include <QElapsedTimer>
#include <QSet>

#include <deque>
#include <filesystem>
#include <system_error>

#include "core/steam/arquivos.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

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
    return nomeMinusculo.startsWith(u'$') || ignorados.contains(nomeMinusculo);
}

// A directory entry that is a folder and not a link. Elsewhere than on Windows the type comes
// from the listing itself (no extra system call); on Windows a junction has a type of its own.
bool pastaSemLink(const fs::directory_entry& e) {
    std::error_code ec;
#ifdef _WIN32
    return e.symlink_status(ec).type() == fs::file_type::directory;
#else
    if (e.is_symlink(ec) || ec) return false;
    return e.is_directory(ec) && !ec;
#endif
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
        return opcoes.relogioUs ? opcoes.relogioUs() : cronometro.nsecsElapsed() / 1000;
    };
    std::deque<Pendente> fila;
    for (const QString& p : pontos) fila.push_back({p, 0});
    QSet<QString> vistas;
    std::vector<RaizAchada> achadas;
    std::int64_t visitadas = 0;

    while (!fila.empty()) {
        if (agora() > opcoes.orcamentoUs) break;
        const Pendente atual = std::move(fila.front());
        fila.pop_front();
        const QString chave = atual.pasta.toLower();
        if (vistas.contains(chave)) continue;
        vistas.insert(chave);
        ++visitadas;

        try {
            if (steamfs::eDiretorio(steamfs::juntar(atual.pasta, QStringLiteral("steamapps")))) {
                achadas.push_back({atual.pasta});
                continue;
            }
        } catch (const fs::filesystem_error&) {
            continue;
        }
        if (atual.profundidade >= profundidadeMaxima) continue;

        // Entries that are links (junctions on Windows) are not directories here.
        std::error_code ec;
        fs::directory_iterator it(steamfs::paraFs(atual.pasta), ec);
        if (ec) continue;
        std::vector<Pendente> filhas;
        for (const fs::directory_iterator fim; it != fim; it.increment(ec)) {
            if (ec) break;
            if (!pastaSemLink(*it)) continue;
            const QString nome = steamfs::deFs(it->path().filename());
            if (ignorado(nome.toLower())) continue;
            filhas.push_back({steamfs::deFs(it->path()), atual.profundidade + 1});
        }
        if (ec) continue;
        for (auto& f : filhas) fila.push_back(std::move(f));
    }
    if (opcoes.visitadas) *opcoes.visitadas = visitadas;
    return achadas;
}

}  // namespace detail

}  // namespace lumora
