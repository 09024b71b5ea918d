/*
 * Estimates when a game was last played from the newest file change in a save folder under the
 * user's profile. Each title is reduced to lowercase letters and digits and matched by prefix
 * against a fixed table of traces. For a match whose save folder exists, that folder is walked to
 * a limited depth. The newest valid time found is stored under the game folder's path key.
 */
#include "core/games/atividade.h"

#include <QRegularExpression>

#include <optional>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"

namespace lumora {

namespace {

// A normalised title prefix paired with a save folder relative to USERPROFILE.
struct Rastro {
    QLatin1String prefixo;
    QLatin1String subpasta;
};

constexpr Rastro rastros[] = {
    {QLatin1String("moonlighter2"),
     QLatin1String("AppData\\LocalLow\\11BitStudios\\Moonlighter 2 The Endless Vault")},
};

QString normal(const QString& titulo) {
    // Example: a title "Ab-Cd 2" becomes "abcd2", which is then compared by prefix.
    static const QRegularExpression fora(QStringLiteral("[^a-z0-9]"));
    return titulo.toLower().remove(fora);
}

// Depth 0 is the save folder. Subfolders are entered from depths 0 and 1, so files in the folder,
// its subfolders and theirs are all seen. Unlistable folders are silently skipped.
void olhar(const QString& pasta, int profundidade, std::optional<QDateTime>& maisNovo) {
    const Listagem lista = listar(pasta);
    if (lista.erro) return;
    for (const EntradaDePasta& e : lista.entradas) {
        if (e.arquivo()) {
            // Times are converted to local time before comparing, and invalid times are ignored.
            const QDateTime t = datasDe(e.caminho).modificado.toLocalTime();
            if (t.isValid() && (!maisNovo || t > *maisNovo)) maisNovo = t;
        } else if (e.pasta() && profundidade < 2) {
            olhar(e.caminho.texto(), profundidade + 1, maisNovo);
        }
    }
}

std::optional<QDateTime> maisRecente(const QString& pasta) {
    std::optional<QDateTime> maisNovo;
    olhar(pasta, 0, maisNovo);
    return maisNovo;
}

}  // namespace

QHash<QString, QDateTime> ultimaAtividade(const QList<JogoInstalado>& jogos) {
    return ultimaAtividade(jogos, QProcessEnvironment::systemEnvironment());
}

QHash<QString, QDateTime> ultimaAtividade(const QList<JogoInstalado>& jogos,
                                          const QProcessEnvironment& ambiente) {
    QHash<QString, QDateTime> mapa;
    if (!ambiente.contains(QStringLiteral("USERPROFILE"))) return mapa;
    const QString perfil = ambiente.value(QStringLiteral("USERPROFILE"));
    for (const JogoInstalado& jogo : jogos) {
        const QString titulo = normal(jogo.titulo);
        for (const Rastro& r : rastros) {
            if (!titulo.startsWith(r.prefixo)) continue;
            const QString saves = perfil + u'\\' + r.subpasta;
            try {
                // ePasta may throw; any failure counts as no save folder for that game.
                if (!ePasta(saves)) continue;
            } catch (const FalhaDoSistema&) {
                continue;  // nothing here is reported
            }
            // The entry is keyed by the game folder's path key, so games sharing a folder share
            // one entry and the later one overwrites.
            if (const auto t = maisRecente(saves)) mapa.insert(chaveDoCaminho(jogo.pasta), *t);
        }
    }
    return mapa;
}

}  // namespace lumora
