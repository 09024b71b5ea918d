#include "core/steam/achievements.h"

#include <QSet>

#include <QHash>
#include <QPair>

#include <limits>
#include <system_error>

#include "core/base/arquivo.h"
#include "core/steam/binkv.h"
#include "core/steam/library.h"

namespace lumora {

namespace {

const QLatin1String prefixoDoEsquema("UserGameStatsSchema_");
const QLatin1String sufixo(".bin");
// The furthest time a clock here counts: 10^8 days either side of 1970.
constexpr std::int64_t segundosMaximos = 8'640'000'000'000;

// The deepest blocks whose contents are used: top, app, "stats", stat, "bits" in a schema (a
// bit only needs to be a block) and top, "cache", stat, "AchievementTimes" in statistics. The
// localised names and descriptions below them are most of a schema's bytes.
constexpr int profundidadeUsada = 4;

// A failure met in one file; its text goes into the note after the file's name.
class FalhaNoArquivo : public Erro {
public:
    explicit FalhaNoArquivo(const QString& texto, QString nota = {})
        : Erro(texto), nota_(std::move(nota)) {}
    const QString& nota() const { return nota_; }  // the whole note, for a file over its limit

private:
    QString nota_;
};

// The note for a file whose reading threw (a parse error or a failure of ours).
QString notaDaFalha(const QString& arquivo, const Erro& f) {
    if (const auto* n = dynamic_cast<const FalhaNoArquivo*>(&f); n && !n->nota().isEmpty())
        return n->nota();
    return arquivo + QStringLiteral(": ") + f.texto();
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
        throw FalhaNoArquivo(l.erro->descricao(),
                             grandeDemais(*l.erro) ? notaDeLeitura(caminho, *l.erro) : QString());
    return std::move(l.bytes);
}

// The block under the app id when there is one (anything else there is a failure); else the
// top block's first child block.
const BinKvBlock* doApp(const BinKvBlock& topo, const QString& appId) {
    if (const BinKvValue* v = topo.at(appId)) {
        if (const BinKvBlock* b = v->asBlock()) return b;
        throw FalhaNoArquivo(QStringLiteral("o valor de %1 não é um bloco").arg(appId));
    }
    return topo.soleChild();
}

// A whole number as a value: an integer, or a string of digits.
std::optional<std::int64_t> numero(const BinKvValue* v) {
    if (!v) return std::nullopt;
    if (const std::int64_t* n = v->asInt()) return *n;
    if (const QString* t = v->asString()) {
        const QString s = t->trimmed();
        if (!numeroInteiro(s)) return std::nullopt;
        return s.toLongLong();
    }
    return std::nullopt;
}

// A stat that holds achievements as bits: "ACHIEVEMENTS" by name, or the numeric types 4
// and 5 (grouped achievements). Older schemas give the number only in "type_int"; where
// "type" is there, it decides.
bool declaraConquistas(const BinKvBlock& stat) {
    const BinKvValue* v = stat.at(QStringLiteral("type"));
    if (!v) v = stat.at(QStringLiteral("type_int"));
    if (!v) return false;
    if (const QString* t = v->asString();
        t && t->trimmed().compare(QLatin1String("ACHIEVEMENTS"), Qt::CaseInsensitive) == 0)
        return true;
    const auto n = numero(v);
    return n && (*n == 4 || *n == 5);
}

// The declared achievements: for each achievement stat (by its number), its bit numbers.
using Catalogo = QHash<std::int64_t, QList<std::int64_t>>;

Catalogo catalogoDe(const BinKvBlock& esquema) {
    Catalogo catalogo;
    const BinKvBlock* stats = esquema.blockAt(QStringLiteral("stats"));
    if (!stats) return catalogo;
    for (const BinKvEntry& stat : stats->entries()) {
        const BinKvBlock* s = stat.value.asBlock();
        if (!s || !numeroInteiro(stat.key) || !declaraConquistas(*s)) continue;
        const BinKvBlock* bits = s->blockAt(QStringLiteral("bits"));
        if (!bits) continue;
        QList<std::int64_t>& declarados = catalogo[stat.key.toLongLong()];
        for (const BinKvEntry& bit : bits->entries())
            if (bit.value.asBlock() && numeroInteiro(bit.key) &&
                !declarados.contains(bit.key.toLongLong()))
                declarados.append(bit.key.toLongLong());
    }
    return catalogo;
}

int contarConquistas(const Catalogo& catalogo) {
    qsizetype total = 0;
    for (const QList<std::int64_t>& bits : catalogo) total += bits.size();
    return static_cast<int>(std::min<qsizetype>(total, std::numeric_limits<int>::max()));
}

// A stat's "data" as the 32 bits Steam keeps (a negative value is the same bits read signed).
std::optional<std::uint64_t> bitsDe(const BinKvBlock& stat) {
    const auto v = numero(stat.at(QStringLiteral("data")));
    if (!v) return std::nullopt;
    if (*v < 0 && *v >= std::numeric_limits<std::int32_t>::min())
        return static_cast<std::uint64_t>(*v) & 0xFFFFFFFFu;
    return static_cast<std::uint64_t>(*v);
}

// Appends this file's unlocks to `unlocks` as it walks, so a failure half-way keeps those
// taken before it. An achievement is unlocked when its declared bit is set in its stat's
// "data"; "AchievementTimes" only dates it (a time left over from a reset is not an unlock).
// `vistas` holds the achievements already counted for this app, so none counts twice.
void lerDesbloqueios(const QString& caminho, const QString& appId, const Catalogo& catalogo,
                     QSet<QPair<std::int64_t, std::int64_t>>& vistas, QList<Unlock>& unlocks) {
    const BinKvBlock topo = parseBinKv(ler(caminho), profundidadeUsada);
    const BinKvBlock* stats = topo.blockAt(QStringLiteral("cache"));
    if (!stats && !(stats = doApp(topo, appId))) return;
    for (const BinKvEntry& stat : stats->entries()) {
        const BinKvBlock* s = stat.value.asBlock();
        if (!s || !numeroInteiro(stat.key)) continue;
        const std::int64_t id = stat.key.toLongLong();
        const auto declarados = catalogo.constFind(id);
        if (declarados == catalogo.constEnd()) continue;
        const std::optional<std::uint64_t> dados = bitsDe(*s);
        if (!dados) continue;
        QHash<std::int64_t, std::int64_t> tempos;
        if (const BinKvBlock* t = s->blockAt(QStringLiteral("AchievementTimes")))
            for (const BinKvEntry& bit : t->entries())
                if (const std::int64_t* v = bit.value.asInt(); v && numeroInteiro(bit.key))
                    tempos.insert(bit.key.toLongLong(), *v);
        for (const std::int64_t bit : *declarados) {
            if (bit < 0 || bit > 63 || ((*dados >> bit) & 1u) == 0) continue;
            if (vistas.contains({id, bit})) continue;
            vistas.insert({id, bit});
            const std::int64_t t = tempos.value(bit, 0);
            if (t > segundosMaximos)
                throw FalhaNoArquivo(QStringLiteral("tempo fora do alcance: %1").arg(t));
            unlocks.append(Unlock{t > 0 ? QDateTime::fromSecsSinceEpoch(t, Qt::UTC) : QDateTime()});
        }
    }
}

}  // namespace

AchievementScan readAchievements(Library& library, const QString& root,
                                 const QStringList& accountIds) {
    AchievementScan scan;
    const QString pasta =
        (Caminho(root) / QStringLiteral("appcache") / QStringLiteral("stats")).texto();
    // One listing serves both kinds of file: the schemas in listing order, and the names of
    // the statistics files, so checking whether one exists costs no further call. A folder
    // that cannot be checked or listed is told, and the rest of the scan goes on without it.
    QStringList esquemas;
    QSet<QString> arquivos;
    const Consulta existe = consultar(pasta);
    if (existe.ok() && existe.tipo != TipoDeArquivo::Pasta) {
        scan.notes << QStringLiteral(
            "appcache/stats ausente — conta nova ou Steam recém-instalada");
        return scan;
    }
    const Listagem lista = existe.ok() ? listar(pasta) : Listagem{};
    if (const auto& erro = existe.ok() ? lista.erro : existe.erro) {
        scan.notes << pasta + QStringLiteral(": ") + erro->descricao();
        return scan;
    }
    // Links count for what they lead to.
    for (const EntradaDePasta& e : lista.entradas) {
        if (e.tipo != TipoDeArquivo::Arquivo) continue;
        if (e.nome.startsWith(prefixoDoEsquema) && e.nome.endsWith(sufixo))
            esquemas << e.nome;
        else
            arquivos.insert(e.nome);
    }

    for (const QString& nome : std::as_const(esquemas)) {
        const QString appId = nome.sliced(prefixoDoEsquema.size(),
                                          nome.size() - prefixoDoEsquema.size() - sufixo.size());
        if (isExcludedAppId(appId)) continue;

        // A schema Steam cached for an app the player neither has installed nor played
        // tells nothing about the player.
        LibraryEntry* entrada = library.find(appId);
        if (!entrada || library.isTool(appId)) continue;
        int total = 0;
        Catalogo catalogo;
        try {
            const BinKvBlock topo =
                parseBinKv(ler((Caminho(pasta) / nome).texto()), profundidadeUsada);
            const BinKvBlock* esquema = doApp(topo, appId);
            if (!esquema) continue;
            if (!entrada->name) entrada->name = esquema->strAt(QStringLiteral("gamename"));
            catalogo = catalogoDe(*esquema);
            total = contarConquistas(catalogo);
        } catch (const Erro& e) {
            scan.notes << notaDaFalha(nome, e);
            continue;
        }
        entrada->achievementsTotal = total;

        int desbloqueadas = 0;
        QSet<QPair<std::int64_t, std::int64_t>> vistas;
        for (const QString& conta : accountIds) {
            const QString arquivo =
                QStringLiteral("UserGameStats_") + conta + u'_' + appId + sufixo;
            if (!arquivos.contains(arquivo)) continue;
            const QString caminho = (Caminho(pasta) / arquivo).texto();
            const qsizetype antes = scan.unlocks.size();
            try {
                lerDesbloqueios(caminho, appId, catalogo, vistas, scan.unlocks);
            } catch (const Erro& e) {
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
