/*
 * Collects Steam games from the appmanifest_*.acf files in each library's steamapps folder.
 * lerManifesto turns one manifest into a Copia, or nothing when it is not an installed game with
 * an existing folder. jogosDaSteam keeps one Copia per appid, replacing the stored one when
 * maisNova prefers the newcomer, and returns the games in first-seen order. Parse and file-system
 * failures of a single manifest become lines in erros instead of stopping the scan.
 */
#include "core/stores/steam.h"

#include <QHash>

#include <vector>

#include "core/base/caminhos.h"

#include "core/base/arquivo.h"
#include "core/steam/apps.h"
#include "core/steam/utf8.h"
#include "core/steam/vdf.h"
#include "core/stores/comum.h"

namespace lumora {

bool ehFerramentaDaSteam(const QString& appid, const QString& nome) {
    return ferramentaPorIdOuNome(appid, nome);
}

namespace {

// One installed copy, with what decides between two copies of the same app.
struct Copia {
    QString appid;
    JogoInstalado jogo;
    std::int64_t atualizado = 0;  // "LastUpdated"; 0 when absent
    QDateTime gravado;            // the manifest's own modification time
};

std::optional<Copia> lerManifesto(const QString& steamapps, const QString& manifesto) {
    // A manifest is a few KB.
    constexpr std::int64_t maior = 16 << 20;
    const Leitura leitura = lerArquivo(manifesto, maior);
    // The throw is caught per manifest in jogosDaSteam, which turns it into one line of erros.
    if (!leitura.ok()) throw FalhaDoSistema(manifesto, *leitura.erro);
    const VdfBlock raiz = parseVdf(decodificarSemMarca(leitura.bytes));
    const VdfBlock* app = raiz.block({u"AppState"});
    // Without an AppState block the file is not an app manifest, so it is skipped silently.
    if (!app) return std::nullopt;
    const auto appid = app->str(u"appid");
    const auto nome = nomeDoManifesto(*app);
    const auto pasta = app->str(u"installdir");
    if (!appid || !nome || !pasta || pasta->isEmpty()) return std::nullopt;
    // Tools are filtered out twice: by appid or name here, and by their folder below.
    if (!manifestoInstalado(*app) || ehFerramentaDaSteam(*appid, *nome)) return std::nullopt;
    const QString p = (Caminho(steamapps) / QStringLiteral("common") / *pasta).texto();
    if (!ePasta(p) || pastaDeFerramenta(p)) return std::nullopt;
    bool ok = false;
    // A missing or non-numeric LastUpdated leaves ok false and counts as 0, so a copy with
    // LastUpdated 5 beats one without it.
    const std::int64_t atualizado = app->str(u"LastUpdated").value_or(QString()).toLongLong(&ok);
    return Copia{*appid, JogoInstalado{*nome, Loja::steam, p, std::nullopt, nascimento(p)},
                 ok ? atualizado : 0, datasDe(manifesto).modificado};
}

// The copy Steam wrote last: the newer "LastUpdated", else the newer manifest file.
bool maisNova(const Copia& a, const Copia& b) {
    if (a.atualizado != b.atualizado) return a.atualizado > b.atualizado;
    // When LastUpdated is equal (both 0, for instance), the manifest's modification time decides;
    // on a full tie this returns false and the stored copy stays.
    return a.gravado > b.gravado;
}

}  // namespace

QList<JogoInstalado> jogosDaSteam(const SteamInstall& install, QStringList& erros) {
    std::vector<Copia> copias;
    // Maps an appid to its index in copias; replacing an element keeps its index, so each game
    // stays where its first copy appeared.
    QHash<QString, std::size_t> porApp;
    for (const QString& biblioteca : install.libraries) {
        const QString s = (Caminho(biblioteca) / QStringLiteral("steamapps")).texto();
        const Listagem lista = listar(s);
        if (lista.erro) {
            erros.append(notaDeLeitura(s, *lista.erro));
            continue;
        }
        for (const EntradaDePasta& e : lista.entradas) {
            if (!e.arquivo() || !e.nome.startsWith(QLatin1String("appmanifest_")) ||
                !e.nome.endsWith(QLatin1String(".acf")))
                continue;
            try {
                std::optional<Copia> copia = lerManifesto(s, e.caminho.texto());
                if (!copia) continue;
                // The same app in two libraries (a copy left behind by a move) is listed once.
                const auto it = porApp.constFind(copia->appid);
                if (it == porApp.constEnd()) {
                    // copias.size() taken before push_back is exactly the index the new element
                    // gets.
                    porApp.insert(copia->appid, copias.size());
                    copias.push_back(std::move(*copia));
                } else if (maisNova(*copia, copias[*it])) {
                    copias[*it] = std::move(*copia);
                }
            } catch (const ParseError& x) {
                erros.append(e.caminho.texto() + QStringLiteral(": ") + x.text());
            } catch (const FalhaDoSistema& x) {
                erros.append(x.texto());
            }
        }
    }
    QList<JogoInstalado> jogos;
    jogos.reserve(static_cast<qsizetype>(copias.size()));
    for (Copia& c : copias) jogos.append(std::move(c.jogo));
    return jogos;
}

}  // namespace lumora
