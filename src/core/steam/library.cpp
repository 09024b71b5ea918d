#include "core/steam/library.h"

#include "core/base/arquivo.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "core/base/caminhos.h"
#include "core/steam/appinfo.h"
#include "core/steam/apps.h"
#include "core/steam/discovery.h"
#include "core/steam/utf8.h"
#include "core/steam/vdf.h"

namespace lumora {

namespace {

// Whole decimal numbers only: an optional sign and digits, within 64 bits.
std::optional<std::int64_t> inteiro(const std::optional<QString>& texto) {
    if (!texto) return std::nullopt;
    const QString& s = *texto;
    qsizetype i = 0;
    bool negativo = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negativo = s.front() == u'-';
        i = 1;
    }
    if (i >= s.size()) return std::nullopt;
    const std::uint64_t limite =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negativo ? 1 : 0);
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const auto digito = static_cast<std::uint64_t>(c - u'0');
        if (v > (limite - digito) / 10) return std::nullopt;
        v = v * 10 + digito;
    }
    if (negativo)
        return v == limite ? std::numeric_limits<std::int64_t>::min()
                           : -static_cast<std::int64_t>(v);
    return static_cast<std::int64_t>(v);
}

// A "LastPlayed" leaf as a point in time; 0, negative, not a number or beyond what a date can
// hold is no time at all.
std::optional<QDateTime> quando(const std::optional<QString>& texto) {
    const auto s = inteiro(texto);
    if (!s || *s < 1 || *s > std::numeric_limits<std::int64_t>::max() / 1000) return std::nullopt;
    const QDateTime t = QDateTime::fromSecsSinceEpoch(*s, Qt::UTC);
    if (!t.isValid()) return std::nullopt;
    return t;
}

// Both are at least 0: playtimes saturate rather than wrap.
std::int64_t somar(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    return a > max - b ? max : a + b;
}

// A heavy player's localconfig.vdf is 10–20 MB; a manifest a few KB.
constexpr std::int64_t maiorLocalconfig = 64 << 20;
constexpr std::int64_t maiorManifesto = 16 << 20;

// Strict UTF-8 without a leading mark, then KeyValues; nothing when either fails. A file that
// is there but cannot be read, or is over `limite`, is noted.
std::optional<VdfBlock> lerVdf(const QString& arquivo, std::int64_t limite, QStringList& notas) {
    const Leitura l = lerArquivo(arquivo, limite);
    if (!l.ok()) {
        if (l.erro->causa != Causa::NaoEncontrado) notas.append(notaDeLeitura(arquivo, *l.erro));
        return std::nullopt;
    }
    try {
        return parseVdf(decodificarSemMarca(l.bytes));
    } catch (const ParseError&) {
    }
    return std::nullopt;
}

bool eManifesto(const QString& nome) {
    return nome.startsWith(QLatin1String("appmanifest_")) && nome.endsWith(QLatin1String(".acf"));
}

QString steamappsDe(const QString& biblioteca) {
    return (Caminho(biblioteca) / QStringLiteral("steamapps")).texto();
}

// The manifest names of one library's "steamapps", sorted; links are not followed. A library
// whose folder cannot be checked or listed gives nothing, and the others are still read.
QStringList manifestosDe(const QString& biblioteca, QStringList& notas) {
    QStringList arquivos;
    const QString steamapps = steamappsDe(biblioteca);
    const Consulta pasta = consultar(steamapps);
    if (!pasta.ok()) {
        notas.append(steamapps + QStringLiteral(": ") + pasta.erro->descricao());
        return arquivos;
    }
    if (pasta.tipo != TipoDeArquivo::Pasta) return arquivos;
    const Listagem lista = listar(steamapps);
    if (lista.erro) {
        notas.append(steamapps + QStringLiteral(": ") + lista.erro->descricao());
        return {};
    }
    for (const EntradaDePasta& e : lista.entradas)
        if (e.arquivo() && eManifesto(e.nome)) arquivos.append(e.nome);
    // The system's listing order differs between file systems; name order is the same everywhere.
    std::sort(arquivos.begin(), arquivos.end());
    for (QString& nome : arquivos) nome = (Caminho(steamapps) / nome).texto();
    return arquivos;
}

// One installed copy of an app; of two copies (a library moved, a stale manifest left
// behind) the one whose folder exists and that Steam wrote last is kept.
struct Copia {
    bool existe = false;
    std::int64_t atualizado = 0;  // "LastUpdated"
    QDateTime gravado;            // the manifest file's own time
    QString pasta;                // steamapps/common/<installdir>

    bool peloMenosTaoBoa(const Copia& outra) const {
        if (existe != outra.existe) return existe;
        if (atualizado != outra.atualizado) return atualizado > outra.atualizado;
        return !(gravado < outra.gravado);
    }
};

using Copias = QHash<QString, Copia>;

bool existePasta(const QString& pasta) {
    return consultar(pasta).pasta();
}

void lerManifesto(const QString& steamapps, const QString& arquivo, Library& library,
                  Copias& copias) {
    const std::optional<VdfBlock> doc = lerVdf(arquivo, maiorManifesto, library.notes);
    if (!doc) return;
    const VdfBlock* app = doc->block({u"AppState"});
    if (!app || !manifestoInstalado(*app)) return;
    const std::optional<QString> id = app->str(u"appid");
    if (!id || isExcludedAppId(*id)) return;
    const std::optional<QString> installDir = app->str(u"installdir");
    Copia nova;
    if (installDir && !installDir->isEmpty()) {
        nova.pasta = (Caminho(steamapps) / QStringLiteral("common") / *installDir).texto();
        nova.existe = existePasta(nova.pasta);
    }
    nova.atualizado = inteiro(app->str(u"LastUpdated")).value_or(0);
    nova.gravado = datasDe(arquivo).modificado;
    const auto velha = copias.constFind(*id);
    if (velha != copias.constEnd() && !nova.peloMenosTaoBoa(*velha)) return;
    copias.insert(*id, nova);

    LibraryEntry& e = library.entry(*id);
    e.name = nomeDoManifesto(*app);
    e.installDir = installDir;
    if (const auto t = quando(app->str(u"LastPlayed"))) e.lastPlayed = *t;
}

const VdfBlock* appsDaConta(const VdfBlock& doc) {
    return doc.block({u"UserLocalConfigStore", u"Software", u"Valve", u"Steam", u"apps"});
}

// Apps with neither playtime nor a last play are Steam's bookkeeping, not games the player
// has: they never make an entry.
void lerConta(const VdfBlock& doc, const QString& contaId, Library& library) {
    const VdfBlock* apps = appsDaConta(doc);
    if (!apps) return;
    for (const VdfEntry& filho : apps->children()) {
        const VdfBlock* app = filho.node.asBlock();
        if (!app || isExcludedAppId(filho.key)) continue;
        const std::int64_t minutos = inteiro(app->str(u"Playtime")).value_or(0);
        const std::optional<QDateTime> t = quando(app->str(u"LastPlayed"));
        if (minutos <= 0 && !t) continue;
        LibraryEntry& e = library.entry(filho.key);
        if (minutos > 0) e.minutes = somar(e.minutes, minutos);
        if (t && (!e.lastPlayed || *e.lastPlayed < *t)) e.lastPlayed = *t;
        e.accountIds.insert(contaId);
    }
}

bool temHoras(const VdfBlock& doc) {
    const VdfBlock* apps = appsDaConta(doc);
    if (!apps) return false;
    for (const VdfEntry& filho : apps->children()) {
        const VdfBlock* app = filho.node.asBlock();
        if (app && !isExcludedAppId(filho.key) && inteiro(app->str(u"Playtime")).value_or(0) > 0)
            return true;
    }
    return false;
}

QString localconfigDe(const SteamAccount& conta) {
    return (Caminho(conta.configDir) / QStringLiteral("localconfig.vdf")).texto();
}

bool semNome(const LibraryEntry& e) {
    return !e.name || e.name->startsWith(QLatin1String("ValveTestApp"));
}

void lerManifestos(const SteamInstall& install, Library& library, Copias& copias) {
    for (const QString& biblioteca : install.libraries)
        for (const QString& manifesto : manifestosDe(biblioteca, library.notes))
            lerManifesto(steamappsDe(biblioteca), manifesto, library, copias);
}

// Names still missing, and every app's type, from each root's cache (the first root that
// knows a type gives it); then one decision per app id on whether it is a game.
void nomesETipos(const SteamInstall& install, Library& library, const Copias& copias) {
    QHash<QString, QString> tipos;
    for (const QString& raiz : install.roots) {
        std::vector<std::uint32_t> faltam;
        for (const LibraryEntry& e : library.all()) {
            bool ok = false;
            const uint id = e.appId.toUInt(&ok);
            if (ok && (semNome(e) || !tipos.contains(e.appId))) faltam.push_back(id);
        }
        if (faltam.empty()) break;
        const AppInfo info = readAppInfo(
            (Caminho(raiz) / QStringLiteral("appcache") / QStringLiteral("appinfo.vdf")).texto(),
            std::move(faltam));
        library.notes += info.messages();
        for (const LibraryEntry& e : library.all()) {
            if (semNome(e))
                if (auto nome = info.name(e.appId)) library.entry(e.appId).name = std::move(*nome);
            if (!tipos.contains(e.appId))
                if (auto tipo = info.type(e.appId)) tipos.insert(e.appId, std::move(*tipo));
        }
    }
    QSet<QString> ferramentas;
    for (const LibraryEntry& e : library.all()) {
        const auto tipo = tipos.constFind(e.appId);
        const std::optional<bool> jogo =
            tipo == tipos.constEnd() ? std::nullopt : jogoPeloTipo(*tipo);
        bool ferramenta = false;
        if (jogo) {
            ferramenta = !*jogo;
        } else {
            const auto copia = copias.constFind(e.appId);
            ferramenta =
                (copia != copias.constEnd() && copia->existe && pastaDeFerramenta(copia->pasta)) ||
                ferramentaPorIdOuNome(e.appId, e.name);
        }
        if (ferramenta) ferramentas.insert(e.appId);
    }
    library.dropTools(ferramentas);
}

}  // namespace

Library readLibrary(const SteamInstall& install, const std::vector<SteamAccount>& accounts) {
    Library library;
    Copias copias;
    lerManifestos(install, library, copias);
    for (const SteamAccount& conta : accounts)
        if (const std::optional<VdfBlock> doc =
                lerVdf(localconfigDe(conta), maiorLocalconfig, library.notes))
            lerConta(*doc, conta.id, library);
    nomesETipos(install, library, copias);
    return library;
}

Library readPcLibrary(const SteamInstall& install, const std::vector<SteamAccount>& accounts) {
    Library library;
    Copias copias;
    lerManifestos(install, library, copias);
    for (const SteamAccount& conta : accounts) {
        const QString arquivo = localconfigDe(conta);
        const Leitura l = lerArquivo(arquivo, maiorLocalconfig);
        if (!l.ok()) {
            if (l.erro->causa != Causa::NaoEncontrado)
                library.notes.append(notaDeLeitura(arquivo, *l.erro));
            continue;
        }
        // Steam writes this file whole: one that is cut or does not parse would give some of
        // the hours as if they were all of them.
        std::optional<VdfBlock> doc;
        try {
            doc = parseVdfWhole(decodificarSemMarca(l.bytes));
        } catch (const ParseError& e) {
            library.notes.append(arquivo + QStringLiteral(": arquivo danificado (") + e.text() +
                                 u')');
        }
        if (!doc) continue;
        if (temHoras(*doc)) ++library.accountsWithPlaytime;
        if (!library.hoursAccount) {
            lerConta(*doc, conta.id, library);
            library.hoursAccount = conta.id;
        }
    }
    nomesETipos(install, library, copias);
    return library;
}

}  // namespace lumora
