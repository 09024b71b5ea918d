#include "core/steam/discovery.h"

#include "core/base/arquivo.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/steam/caminho_win.h"
#include "core/steam/utf8.h"
#include "core/steam/vdf.h"
#include "core/steam/windows_roots.h"

namespace lumora {

namespace {

const QString steamapps = QStringLiteral("steamapps");

QString chaveReal(const QString& pasta) {
    return caminhoReal(pasta).texto().toLower();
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

using Consultar = std::function<Consulta(const QString&)>;

// The note for a path the file system could not answer about.
QString notaDoErro(const QString& caminho, const ErroDeSistema& erro) {
    return caminho + QStringLiteral(": ") + erro.descricao();
}

// Runs `ler` on a file that may be missing; a file that is there but cannot be read or parsed
// becomes a note.
template <class F>
void comArquivo(const QString& arquivo, QStringList& notes, F&& ler) {
    const Consulta c = consultar(arquivo);
    if (!c.ok()) {
        notes.append(notaDoErro(arquivo, *c.erro));
        return;
    }
    if (c.tipo != TipoDeArquivo::Arquivo) return;
    const Leitura lida = lerArquivo(arquivo);
    if (!lida.ok()) {
        notes.append(notaDoErro(arquivo, *lida.erro));
        return;
    }
    try {
        // Strict UTF-8 without a leading mark, then KeyValues.
        ler(parseVdf(decodificarSemMarca(lida.bytes)));
    } catch (const ParseError& e) {
        notes.append(arquivo + QStringLiteral(": ") + e.text());
    }
}

// The paths a libraryfolders.vdf lists (the block form of current clients and the bare
// numbered leaves of older ones).
void caminhosDeLibraryfolders(const VdfBlock& doc, QStringList& caminhos) {
    const VdfBlock* pastas = doc.block({u"libraryfolders"});
    if (!pastas) pastas = doc.block({u"LibraryFolders"});
    if (!pastas) return;
    for (const VdfEntry& e : pastas->children()) {
        if (const VdfBlock* b = e.node.asBlock()) {
            if (const auto p = b->str(u"path")) caminhos.append(*p);
        } else if (numeroInteiro(e.key)) {
            caminhos.append(e.node.asLeaf()->value);
        }
    }
}

// Older clients keep extra libraries in config.vdf as "BaseInstallFolder_N".
void caminhosDoConfig(const VdfBlock& doc, QStringList& caminhos) {
    const VdfBlock* steam = doc.block({u"InstallConfigStore", u"Software", u"Valve", u"Steam"});
    if (!steam) return;
    for (const VdfEntry& e : steam->children()) {
        if (!e.key.startsWith(QLatin1String("BaseInstallFolder_"), Qt::CaseInsensitive)) continue;
        if (const VdfLeaf* folha = e.node.asLeaf(); folha && !folha->value.isEmpty())
            caminhos.append(folha->value);
    }
}

// Every library a root lists, in steamapps/libraryfolders.vdf, then config/libraryfolders.vdf,
// then config/config.vdf; the same folder named twice is taken once.
QStringList librariesOf(const QString& raiz, QStringList& notes, const Consultar& consultar) {
    QStringList resultado{raiz};
    QSet<QString> chaves{chaveDeCaminho(raiz)};
    const Caminho config = Caminho(raiz) / QStringLiteral("config");
    QStringList caminhos;
    comArquivo((Caminho(raiz) / steamapps / QStringLiteral("libraryfolders.vdf")).texto(), notes,
               [&](const VdfBlock& doc) { caminhosDeLibraryfolders(doc, caminhos); });
    comArquivo((config / QStringLiteral("libraryfolders.vdf")).texto(), notes,
               [&](const VdfBlock& doc) { caminhosDeLibraryfolders(doc, caminhos); });
    comArquivo((config / QStringLiteral("config.vdf")).texto(), notes,
               [&](const VdfBlock& doc) { caminhosDoConfig(doc, caminhos); });
    for (const QString& caminho : std::as_const(caminhos)) {
        const QString nativo = caminhoNativo(caminho);
        const QString chave = chaveDeCaminho(nativo);
        if (chaves.contains(chave)) continue;
        chaves.insert(chave);
        // One library that cannot be checked is noted on its own; the rest are still read.
        const Consulta c = consultar(nativo);
        if (!c.ok() && !detail::dispositivoAusente(*c.erro)) {
            notes.append(notaDoErro(caminho, *c.erro));
            continue;
        }
        if (c.tipo != TipoDeArquivo::Pasta) {
            notes.append(QStringLiteral("biblioteca ausente: ") + caminho);
            continue;
        }
        resultado.append(nativo);
    }
    return resultado;
}

// The account Steam signed in last, from config/loginusers.vdf: the user marked "MostRecent"
// "1", whose SteamID64 has the account's folder name in its low 32 bits.
std::optional<QString> contaMaisRecente(const QString& raiz, QStringList& notes) {
    std::optional<QString> conta;
    comArquivo(
        (Caminho(raiz) / QStringLiteral("config") / QStringLiteral("loginusers.vdf")).texto(),
        notes, [&](const VdfBlock& doc) {
            const VdfBlock* users = doc.block({u"users"});
            if (!users) return;
            for (const VdfEntry& e : users->children()) {
                const VdfBlock* u = e.node.asBlock();
                if (!u || u->str(u"MostRecent").value_or(QString()).trimmed() != u"1") continue;
                bool ok = false;
                const qulonglong id = e.key.trimmed().toULongLong(&ok);
                if (!ok || (id & 0xFFFFFFFFull) == 0) continue;
                conta = QString::number(id & 0xFFFFFFFFull);
                return;
            }
        });
    return conta;
}

std::vector<SteamAccount> accountsOf(const QString& raiz, QStringList& notes) {
    std::vector<SteamAccount> contas;
    const QString userdata = (Caminho(raiz) / QStringLiteral("userdata")).texto();
    const Consulta pasta = consultar(userdata);
    if (!pasta.ok()) {
        notes.append(notaDoErro(userdata, *pasta.erro));
        return contas;
    }
    if (pasta.tipo != TipoDeArquivo::Pasta) return contas;
    const Listagem lista = listar(userdata);
    for (const EntradaDePasta& e : lista.entradas) {
        if (!numeroInteiro(e.nome) || e.nome == QLatin1String("0")) continue;
        // A link that leads nowhere is not an account; one that cannot be checked is told,
        // and the other accounts are still read.
        const Consulta conta = consultar(e.caminho);
        if (!conta.ok()) {
            notes.append(notaDoErro(e.caminho.nativo(), *conta.erro));
            continue;
        }
        if (conta.tipo != TipoDeArquivo::Pasta) continue;
        const Caminho config = Caminho(e.caminho.nativo()) / QStringLiteral("config");
        const Caminho localconfig = config / QStringLiteral("localconfig.vdf");
        const Consulta arquivo = consultar(localconfig);
        if (!arquivo.ok()) {
            notes.append(notaDoErro(localconfig.nativo(), *arquivo.erro));
            continue;
        }
        if (arquivo.tipo != TipoDeArquivo::Arquivo) continue;
        contas.push_back({e.nome, config.texto(), datasDe(localconfig).modificado});
    }
    if (lista.erro) notes.append(notaDoErro(userdata, *lista.erro));
    return contas;
}

}  // namespace

SteamInstall discoverSteam(const std::optional<QString>& root) {
    return detail::discoverSteam(root, detail::lugaresDoSistema());
}

namespace detail {

LugaresDaSteam lugaresDoSistema() {
    return {
        [](QStringList& notas) {
            return raizesWindows(QProcessEnvironment::systemEnvironment(), listarDiscos(), &notas);
        },
        [] { return pontosDePartida(); },
        [](const QStringList& pontos) { return lumora::procurarSteamApps(pontos); },
    };
}

bool dispositivoAusente(const ErroDeSistema& erro) {
    const std::error_code& ec = erro.codigo;
#ifdef Q_OS_WIN
    if (ec.category() == std::system_category()) {
        switch (ec.value()) {
            case 15:    // ERROR_INVALID_DRIVE
            case 21:    // ERROR_NOT_READY: an empty card reader or disc drive
            case 53:    // ERROR_BAD_NETPATH
            case 55:    // ERROR_DEV_NOT_EXIST
            case 67:    // ERROR_BAD_NET_NAME: a share that has gone away
            case 1112:  // ERROR_NO_MEDIA_IN_DRIVE
                return true;
            default:
                return false;
        }
    }
    const bool posix = ec.category() == std::generic_category();
#else
    const bool posix =
        ec.category() == std::generic_category() || ec.category() == std::system_category();
#endif
    if (!posix) return false;
    switch (ec.value()) {
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
        case ENXIO:
        case ENODEV:
            return true;
        default:
            return false;
    }
}

SteamInstall discoverSteam(const std::optional<QString>& root, const LugaresDaSteam& lugares) {
    const Consultar consultar =
        lugares.consultar ? lugares.consultar
                          : Consultar([](const QString& c) { return lumora::consultar(c); });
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
        for (const QString& candidata : lugares.candidatas(install.notes)) {
            const QString pasta = caminhoNativo(candidata);
            const QString s = (Caminho(pasta) / steamapps).texto();
            const Consulta c = consultar(s);
            // A registry path on a drive that is not ready is a candidate that is not there;
            // an unreadable or looping one is told, and the other candidates still count.
            if (!c.ok() && !dispositivoAusente(*c.erro))
                install.notes.append(notaDoErro(s, *c.erro));
            if (c.ok() && c.tipo == TipoDeArquivo::Pasta) tomar(pasta);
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
    } else {
        const QString s = (Caminho(*root) / steamapps).texto();
        const Consulta c = consultar(s);
        if (!c.ok())
            install.notes.append(notaDoErro(s, *c.erro));
        else if (c.tipo == TipoDeArquivo::Pasta)
            raizes.append(*root);
        else
            install.notes.append(*root + QStringLiteral(" não tem steamapps dentro"));
    }
    if (raizes.isEmpty()) return install;

    QSet<QString> bibliotecasVistas;
    QSet<QString> contasVistas;
    for (const QString& raiz : raizes) {
        for (const QString& b : librariesOf(raiz, install.notes, consultar)) {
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
    // The account Steam signed in last comes first, ahead of the newest configuration.
    for (const QString& raiz : raizes) {
        const std::optional<QString> ultima = contaMaisRecente(raiz, install.notes);
        if (!ultima) continue;
        const auto it = std::find_if(install.accounts.begin(), install.accounts.end(),
                                     [&](const SteamAccount& c) { return c.id == *ultima; });
        if (it != install.accounts.end()) std::rotate(install.accounts.begin(), it, it + 1);
        break;
    }
    install.roots = raizes;
    return install;
}

}  // namespace detail

}  // namespace lumora
