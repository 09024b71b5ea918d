#include "core/steam/library.h"

#include "core/base/arquivo.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/steam/appinfo.h"
#include "core/steam/arquivos.h"
#include "core/steam/discovery.h"
#include "core/steam/vdf.h"

namespace lumora {

namespace fs = std::filesystem;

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

// Strict UTF-8, then KeyValues; nothing when either fails. A file that is there but cannot be
// read, or is over `limite`, is noted.
std::optional<VdfBlock> lerVdf(const QString& arquivo, std::int64_t limite, QStringList& notas) {
    const Leitura l = lerArquivo(arquivo, limite);
    if (!l.ok()) {
        if (l.erro->causa != Causa::NaoEncontrado) notas.append(notaDeLeitura(arquivo, *l.erro));
        return std::nullopt;
    }
    try {
        return parseVdf(steamfs::decodificarUtf8(l.bytes));
    } catch (const VdfException&) {
    } catch (const steamfs::FalhaDeLeitura&) {
    }
    return std::nullopt;
}

bool eManifesto(const QString& nome) {
    return nome.startsWith(QLatin1String("appmanifest_")) && nome.endsWith(QLatin1String(".acf"));
}

// The manifest names of one library's "steamapps", sorted; links are not followed. A library
// whose folder cannot be checked or listed gives nothing, and the others are still read.
QStringList manifestosDe(const QString& biblioteca, QStringList& notas) {
    QStringList arquivos;
    const QString steamapps = steamfs::juntar(biblioteca, QStringLiteral("steamapps"));
    try {
        if (!steamfs::eDiretorio(steamapps)) return arquivos;
    } catch (const fs::filesystem_error& e) {
        notas.append(steamapps + QStringLiteral(": ") + descreverErro(e.code()));
        return arquivos;
    }
    std::error_code ec;
    fs::directory_iterator it(steamfs::paraFs(steamapps), ec);
    for (const fs::directory_iterator fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ecTipo;
        if (it->symlink_status(ecTipo).type() != fs::file_type::regular) continue;
        const QString nome = steamfs::deFs(it->path().filename());
        if (eManifesto(nome)) arquivos.append(nome);
    }
    if (ec) {
        notas.append(steamapps + QStringLiteral(": ") + descreverErro(ec));
        return {};
    }
    // The system's listing order differs between file systems; name order is the same everywhere.
    std::sort(arquivos.begin(), arquivos.end());
    for (QString& nome : arquivos) nome = steamfs::juntar(steamapps, nome);
    return arquivos;
}

void lerManifesto(const QString& arquivo, Library& library) {
    const std::optional<VdfBlock> doc = lerVdf(arquivo, maiorManifesto, library.notes);
    if (!doc) return;
    const VdfBlock* app = doc->block({u"AppState"});
    if (!app) return;
    const std::optional<QString> id = app->str(u"appid");
    if (!id || isExcludedAppId(*id)) return;
    LibraryEntry& e = library.entry(*id);
    e.name = app->str(u"name");
    e.installDir = app->str(u"installdir");
    if (const auto t = quando(app->str(u"LastPlayed"))) e.lastPlayed = *t;
}

void lerConta(const SteamAccount& conta, Library& library) {
    const std::optional<VdfBlock> doc =
        lerVdf(steamfs::juntar(conta.configDir, QStringLiteral("localconfig.vdf")),
               maiorLocalconfig, library.notes);
    if (!doc) return;
    const VdfBlock* apps =
        doc->block({u"UserLocalConfigStore", u"Software", u"Valve", u"Steam", u"apps"});
    if (!apps) return;
    for (const VdfEntry& filho : apps->children()) {
        const VdfBlock* app = filho.node.asBlock();
        if (!app || isExcludedAppId(filho.key)) continue;
        LibraryEntry& e = library.entry(filho.key);
        const std::int64_t minutos = inteiro(app->str(u"Playtime")).value_or(0);
        if (minutos > 0) {
            e.minutes = somar(e.minutes, minutos);
            e.accountIds.insert(conta.id);
        }
        if (const auto t = quando(app->str(u"LastPlayed"))) {
            if (!e.lastPlayed || *e.lastPlayed < *t) e.lastPlayed = *t;
            e.accountIds.insert(conta.id);
        }
    }
}

bool semNome(const LibraryEntry& e) {
    return !e.name || e.name->startsWith(QLatin1String("ValveTestApp"));
}

}  // namespace

Library readLibrary(const SteamInstall& install, const std::vector<SteamAccount>& accounts) {
    Library library;
    for (const QString& biblioteca : install.libraries)
        for (const QString& manifesto : manifestosDe(biblioteca, library.notes))
            lerManifesto(manifesto, library);

    for (const SteamAccount& conta : accounts) lerConta(conta, library);

    for (const QString& raiz : install.roots) {
        // Only the apps still without a real name are looked up.
        std::vector<std::uint32_t> faltam;
        for (const LibraryEntry& e : library.all()) {
            bool ok = false;
            const uint id = e.appId.toUInt(&ok);
            if (semNome(e) && ok) faltam.push_back(id);
        }
        if (faltam.empty()) break;
        const AppInfo info =
            readAppInfo(steamfs::juntar(steamfs::juntar(raiz, QStringLiteral("appcache")),
                                        QStringLiteral("appinfo.vdf")),
                        std::move(faltam));
        library.notes += info.messages();
        for (const LibraryEntry& e : library.all()) {
            if (!semNome(e)) continue;
            if (auto nome = info.name(e.appId)) library.entry(e.appId).name = std::move(*nome);
        }
    }
    return library;
}

}  // namespace lumora
