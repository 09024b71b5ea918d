#include "core/steam/discovery.h"

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/steam/arquivos.h"
#include "core/steam/caminho_win.h"
#include "core/steam/vdf.h"
#include "core/steam/windows_roots.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

const QString steamapps = QStringLiteral("steamapps");

QString chaveReal(const QString& pasta) {
    return steamfs::caminhoReal(pasta).toLower();
}

// Same location as Windows compares paths: absolute, normalised, any case, either separator.
QString chaveDeCaminho(const QString& caminho) {
    QString c = caminho;
    c.replace(u'\\', u'/');
    return QDir::cleanPath(QDir(c).absolutePath()).toLower();
}

bool numeroInteiro(const QString& s) {
    qsizetype i = (s.startsWith(u'-') || s.startsWith(u'+')) ? 1 : 0;
    if (i >= s.size() || s.size() - i > 19) return false;
    for (; i < s.size(); ++i)
        if (s.at(i) < u'0' || s.at(i) > u'9') return false;
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

QString textoDoErro(const std::error_code& ec) {
    return descreverErro(ec);
}

QStringList librariesOf(const QString& raiz, QStringList& notes) {
    QStringList resultado{raiz};
    QStringList chaves{chaveDeCaminho(raiz)};
    const QString arquivo =
        steamfs::juntar(steamfs::juntar(raiz, steamapps), QStringLiteral("libraryfolders.vdf"));
    try {
        if (!steamfs::eArquivo(arquivo)) return resultado;
        const VdfBlock doc = parseVdf(steamfs::lerUtf8(arquivo));
        const VdfBlock* pastas = doc.block({u"libraryfolders"});
        if (!pastas) pastas = doc.block({u"LibraryFolders"});
        if (!pastas) return resultado;
        for (const VdfEntry& e : pastas->children()) {
            QString caminho;
            if (const VdfBlock* b = e.node.asBlock()) {
                const auto p = b->str(u"path");
                if (!p) continue;
                caminho = *p;
            } else {
                if (!numeroInteiro(e.key)) continue;
                caminho = e.node.asLeaf()->value;
            }
            const QString nativo = caminhoNativo(caminho);
            if (!steamfs::eDiretorio(nativo)) {
                notes.append(QStringLiteral("biblioteca ausente: ") + caminho);
                continue;
            }
            const QString chave = chaveDeCaminho(nativo);
            if (chaves.contains(chave)) continue;
            chaves.append(chave);
            resultado.append(nativo);
        }
    } catch (const VdfException& e) {
        notes.append(arquivo + QStringLiteral(": ") + e.text());
    } catch (const steamfs::FalhaDeLeitura& e) {
        notes.append(arquivo + QStringLiteral(": ") + e.texto());
    } catch (const fs::filesystem_error& e) {
        notes.append(arquivo + QStringLiteral(": ") + textoDoErro(e.code()));
    }
    return resultado;
}

std::vector<SteamAccount> accountsOf(const QString& raiz, QStringList& notes) {
    std::vector<SteamAccount> contas;
    const QString userdata = steamfs::juntar(raiz, QStringLiteral("userdata"));
    try {
        if (!steamfs::eDiretorio(userdata)) return contas;
        std::error_code ec;
        fs::directory_iterator it(steamfs::paraFs(userdata), ec);
        for (const fs::directory_iterator fim; !ec && it != fim; it.increment(ec)) {
            // A link that leads nowhere is not an account; other errors end the walk.
            if (!steamfs::eDiretorio(steamfs::deFs(it->path()))) continue;
            const QString nome = steamfs::deFs(it->path().filename());
            if (!numeroInteiro(nome) || nome == QLatin1String("0")) continue;
            const QString config =
                steamfs::juntar(steamfs::deFs(it->path()), QStringLiteral("config"));
            const QString localconfig = steamfs::juntar(config, QStringLiteral("localconfig.vdf"));
            if (!steamfs::eArquivo(localconfig)) continue;
            contas.push_back({nome, config, QFileInfo(localconfig).lastModified().toUTC()});
        }
        if (ec) notes.append(userdata + QStringLiteral(": ") + textoDoErro(ec));
    } catch (const fs::filesystem_error& e) {
        notes.append(userdata + QStringLiteral(": ") + textoDoErro(e.code()));
    }
    return contas;
}

}  // namespace

SteamInstall discoverSteam(const std::optional<QString>& root) {
    return detail::discoverSteam(root, detail::lugaresDoSistema());
}

namespace detail {

LugaresDaSteam lugaresDoSistema() {
    return {
        [] { return raizesWindows(QProcessEnvironment::systemEnvironment()); },
        [] { return pontosDePartida(); },
        [](const QStringList& pontos) { return lumora::procurarSteamApps(pontos); },
    };
}

SteamInstall discoverSteam(const std::optional<QString>& root, const LugaresDaSteam& lugares) {
    SteamInstall install;
    QStringList raizes;
    QSet<QString> vistas;
    const auto tomar = [&](const QString& pasta) {
        const QString chave = chaveReal(pasta);
        if (vistas.contains(chave)) return;
        vistas.insert(chave);
        raizes.append(pasta);
    };

    if (!root) {
        for (const QString& candidata : lugares.candidatas()) {
            const QString pasta = caminhoNativo(candidata);
            if (steamfs::eDiretorio(steamfs::juntar(pasta, steamapps))) tomar(pasta);
        }
        if (raizes.isEmpty()) {
            const QStringList pontos = lugares.pontosDePartida();
            for (const RaizAchada& r : lugares.procurar(pontos)) tomar(r.pasta);
            if (raizes.isEmpty()) {
                const auto n = pontos.size();
                install.notes.append(QStringLiteral("procurei nos caminhos conhecidos e varri ") +
                                     QString::number(n) + u' ' +
                                     (n == 1 ? QStringLiteral("local") : QStringLiteral("locais")) +
                                     QStringLiteral(" de disco sem achar uma pasta steamapps"));
            }
        }
    } else if (steamfs::eDiretorio(steamfs::juntar(*root, steamapps))) {
        raizes.append(*root);
    } else {
        install.notes.append(*root + QStringLiteral(" não tem steamapps dentro"));
    }
    if (raizes.isEmpty()) return install;

    QSet<QString> bibliotecasVistas;
    QSet<QString> contasVistas;
    for (const QString& raiz : raizes) {
        for (const QString& b : librariesOf(raiz, install.notes)) {
            const QString chave = chaveReal(b);
            if (bibliotecasVistas.contains(chave)) continue;
            bibliotecasVistas.insert(chave);
            install.libraries.append(b);
        }
        for (SteamAccount& c : accountsOf(raiz, install.notes)) {
            if (contasVistas.contains(c.id)) continue;
            contasVistas.insert(c.id);
            install.accounts.push_back(std::move(c));
        }
    }
    std::stable_sort(install.accounts.begin(), install.accounts.end(),
                     [](const SteamAccount& a, const SteamAccount& b) {
                         return a.configModified > b.configModified;
                     });
    install.roots = raizes;
    return install;
}

}  // namespace detail

}  // namespace lumora
