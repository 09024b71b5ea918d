#include "core/steam/achievements.h"

#include <QSet>

#include <filesystem>
#include <system_error>

#include "core/base/arquivo.h"
#include "core/steam/arquivos.h"
#include "core/steam/binkv.h"
#include "core/steam/library.h"

namespace lumora {

namespace {

namespace fs = std::filesystem;

const QLatin1String prefixoDoEsquema("UserGameStatsSchema_");
const QLatin1String sufixo(".bin");
// The furthest time a clock here counts: 10^8 days either side of 1970.
constexpr std::int64_t segundosMaximos = 8'640'000'000'000;

// The deepest blocks whose contents are used: top, app, "stats", stat, "bits" in a schema (a
// bit only needs to be a block) and top, "cache", stat, "AchievementTimes" in statistics. The
// localised names and descriptions below them are most of a schema's bytes.
constexpr int profundidadeUsada = 4;

// A failure met in one file; `texto` goes into the note after the file's name.
struct FalhaNoArquivo {
    QString texto;
    QString nota = {};  // the whole note, for a file over its size limit
};

QString notaDaFalha(const QString& arquivo, const FalhaNoArquivo& f) {
    return f.nota.isEmpty() ? arquivo + QStringLiteral(": ") + f.texto : f.nota;
}

// Optional sign and decimal digits, within 64 bits.
bool numeroInteiro(QStringView s) {
    bool ok = false;
    if (s.isEmpty()) return false;
    const QChar c = s.front();
    if (c != u'-' && c != u'+' && (c < u'0' || c > u'9')) return false;
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    (void)s.toLongLong(&ok);
    return ok;
}

// A schema is under 1 MB and a statistics file a few KB.
constexpr std::int64_t maiorArquivo = 16 << 20;

QByteArray ler(const QString& caminho) {
    Leitura l = lerArquivo(caminho, maiorArquivo);
    if (l.erro)
        throw FalhaNoArquivo{l.erro->descricao(),
                             grandeDemais(*l.erro) ? notaDeLeitura(caminho, *l.erro) : QString()};
    return std::move(l.bytes);
}

// The block under the app id when there is one (anything else there is a failure); else the
// top block's first child block.
const BinKvBlock* doApp(const BinKvBlock& topo, const QString& appId) {
    if (const BinKvValue* v = topo.at(appId)) {
        if (const BinKvBlock* b = v->asBlock()) return b;
        throw FalhaNoArquivo{QStringLiteral("o valor de %1 não é um bloco").arg(appId)};
    }
    return topo.soleChild();
}

int contarConquistas(const BinKvBlock& esquema) {
    const BinKvBlock* stats = esquema.blockAt(QStringLiteral("stats"));
    if (!stats) return 0;
    int total = 0;
    for (const BinKvEntry& stat : stats->entries()) {
        const BinKvBlock* s = stat.value.asBlock();
        if (!s || !numeroInteiro(stat.key)) continue;
        const std::optional<QString> tipo = s->strAt(QStringLiteral("type"));
        if (!tipo || tipo->compare(QLatin1String("ACHIEVEMENTS"), Qt::CaseInsensitive) != 0)
            continue;
        const BinKvBlock* bits = s->blockAt(QStringLiteral("bits"));
        if (!bits) continue;
        for (const BinKvEntry& bit : bits->entries())
            if (bit.value.asBlock() && numeroInteiro(bit.key)) ++total;
    }
    return total;
}

// Appends this file's unlocks to `unlocks` as it walks, so a failure half-way keeps those
// taken before it.
void lerDesbloqueios(const QString& caminho, const QString& appId, QList<Unlock>& unlocks) {
    const BinKvBlock topo = parseBinKv(ler(caminho), profundidadeUsada);
    const BinKvBlock* stats = topo.blockAt(QStringLiteral("cache"));
    if (!stats && !(stats = doApp(topo, appId))) return;
    for (const BinKvEntry& stat : stats->entries()) {
        const BinKvBlock* s = stat.value.asBlock();
        if (!s || !numeroInteiro(stat.key)) continue;
        const BinKvBlock* tempos = s->blockAt(QStringLiteral("AchievementTimes"));
        if (!tempos) continue;
        for (const BinKvEntry& bit : tempos->entries()) {
            const std::int64_t* t = bit.value.asInt();
            if (!t || *t <= 0 || !numeroInteiro(bit.key)) continue;
            if (*t > segundosMaximos)
                throw FalhaNoArquivo{QStringLiteral("tempo fora do alcance: %1").arg(*t)};
            unlocks.append(Unlock{QDateTime::fromSecsSinceEpoch(*t, Qt::UTC)});
        }
    }
}

}  // namespace

AchievementScan readAchievements(Library& library, const QString& root,
                                 const QStringList& accountIds) {
    AchievementScan scan;
    const QString pasta =
        steamfs::juntar(steamfs::juntar(root, QStringLiteral("appcache")), QStringLiteral("stats"));
    // One listing serves both kinds of file: the schemas in listing order, and the names of
    // the statistics files, so checking whether one exists costs no further call. A folder
    // that cannot be checked or listed is told, and the rest of the scan goes on without it.
    QStringList esquemas;
    QSet<QString> arquivos;
    try {
        if (!steamfs::eDiretorio(pasta)) {
            scan.notes << QStringLiteral(
                "appcache/stats ausente — conta nova ou Steam recém-instalada");
            return scan;
        }
        std::error_code ec;
        fs::directory_iterator it(steamfs::paraFs(pasta), ec);
        for (const fs::directory_iterator fim; !ec && it != fim; it.increment(ec)) {
            std::error_code ecTipo;
            if (!it->is_regular_file(ecTipo)) continue;
            const QString nome = steamfs::deFs(it->path().filename());
            if (nome.startsWith(prefixoDoEsquema) && nome.endsWith(sufixo))
                esquemas << nome;
            else
                arquivos.insert(nome);
        }
        if (ec) throw fs::filesystem_error("listar", steamfs::paraFs(pasta), ec);
    } catch (const fs::filesystem_error& e) {
        scan.notes << pasta + QStringLiteral(": ") + descreverErro(e.code());
        return scan;
    }

    for (const QString& nome : std::as_const(esquemas)) {
        const QString appId = nome.sliced(prefixoDoEsquema.size(),
                                          nome.size() - prefixoDoEsquema.size() - sufixo.size());
        if (isExcludedAppId(appId)) continue;

        int total = 0;
        LibraryEntry* entrada = nullptr;
        try {
            const BinKvBlock topo =
                parseBinKv(ler(steamfs::juntar(pasta, nome)), profundidadeUsada);
            const BinKvBlock* esquema = doApp(topo, appId);
            if (!esquema) continue;
            entrada = &library.entry(appId);
            if (!entrada->name) entrada->name = esquema->strAt(QStringLiteral("gamename"));
            total = contarConquistas(*esquema);
        } catch (const BinKvException& e) {
            scan.notes << nome + QStringLiteral(": ") + e.text();
            continue;
        } catch (const FalhaNoArquivo& e) {
            scan.notes << notaDaFalha(nome, e);
            continue;
        }
        entrada->achievementsTotal = total;

        int desbloqueadas = 0;
        for (const QString& conta : accountIds) {
            const QString arquivo =
                QStringLiteral("UserGameStats_") + conta + u'_' + appId + sufixo;
            if (!arquivos.contains(arquivo)) continue;
            const QString caminho = steamfs::juntar(pasta, arquivo);
            const qsizetype antes = scan.unlocks.size();
            try {
                lerDesbloqueios(caminho, appId, scan.unlocks);
            } catch (const BinKvException& e) {
                scan.notes << caminho + QStringLiteral(": ") + e.text();
            } catch (const FalhaNoArquivo& e) {
                scan.notes << notaDaFalha(caminho, e);
            }
            // Unlocks taken before a failure stay, and count for the app.
            desbloqueadas += static_cast<int>(scan.unlocks.size() - antes);
        }
        entrada->achievementsUnlocked = desbloqueadas;
        scan.totalAchievements += total;
        if (total > 0) ++scan.gamesWithAchievements;
    }
    return scan;
}

}  // namespace lumora
