/*
 * Lists games installed by the Epic Games launcher. lerItem parses each .item manifest in the
 * launcher's Manifests folder. When LauncherInstalled.dat yields a list, each manifest is checked
 * against it and moved to the launcher's folder if its own folder is gone. A game is kept only
 * when its folder exists. Paths inside manifests follow Windows rules and are joined with
 * juntarWin, and duplicate app names are settled by the manifest's modification time.
 */
#include "core/stores/epic.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/base/caminhos.h"

#include "core/base/arquivo.h"

namespace lumora {

namespace {

// A launcher item is a few KB of JSON.
constexpr std::int64_t maiorItem = 16 << 20;

bool temRaiz(const QString& p) {
    // A drive needs an ASCII letter followed by a colon, so "C:" and "c:x" count while a non-ASCII
    // letter does not. A leading backslash also counts as a root.
    const bool drive =
        p.size() >= 2 && p.at(1) == u':' && p.at(0).unicode() < 128 && p.at(0).isLetter();
    return drive || p.startsWith(u'\\');
}

// Windows' join: a part with a drive or a root stands alone.
QString juntarWin(const QString& pasta, const QString& parte) {
    // For example, "D:\\Games\\Foo" with "Bin\\Foo.exe" gives "D:\\Games\\Foo\\Bin\\Foo.exe",
    // while "E:\\Other.exe" replaces the folder entirely.
    if (temRaiz(parte) || pasta.isEmpty()) return parte;
    if (pasta.endsWith(u'\\') || pasta.endsWith(u'/')) return pasta + parte;
    return pasta + u'\\' + parte;
}

std::optional<QString> textoNaoVazio(const QJsonObject& o, QLatin1String chave) {
    const QJsonValue v = o.value(chave);
    // A number, a null and an empty string all count as absent.
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

}  // namespace

QString pastaDeManifestosDaEpic(const QProcessEnvironment& ambiente) {
    const QString base = ambiente.contains(QStringLiteral("ProgramData"))
                             ? ambiente.value(QStringLiteral("ProgramData"))
                             : QStringLiteral("C:\\ProgramData");
    QString m = base;
    for (const char* parte : {"Epic", "EpicGamesLauncher", "Data", "Manifests"})
        m = (Caminho(m) / QString::fromLatin1(parte)).texto();
    return m;
}

namespace {

// One manifest as the list of installs needs it.
struct ItemLido {
    ItemDeLoja item;
    QString appName;                  // "" when the manifest has none
    std::optional<QString> relativo;  // "LaunchExecutable", to join to another folder
};

std::optional<ItemLido> lerItem(const QString& texto) {
    // One leading U+FEFF left by decodificarTexto is dropped. A second one makes the item
    // unreadable.
    const QStringView t =
        texto.startsWith(QChar(0xFEFF)) ? QStringView(texto).sliced(1) : QStringView(texto);
    // Qt's parser would skip a second mark that a strict one refuses.
    if (t.startsWith(QChar(0xFEFF))) return std::nullopt;
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // The comparison with QJsonValue(true) needs a real JSON true. A missing key, 1 or "true" all
    // reject the item.
    if (o.value(QLatin1String("bIsApplication")) != QJsonValue(true)) return std::nullopt;
    if (o.value(QLatin1String("bIsIncompleteInstall")) == QJsonValue(true)) return std::nullopt;
    const auto principal = textoNaoVazio(o, QLatin1String("MainGameAppName"));
    const QJsonValue app = o.value(QLatin1String("AppName"));
    // An item whose AppName is a string different from its non-empty MainGameAppName is dropped.
    // Without a MainGameAppName, every AppName passes.
    if (principal && app.isString() && app.toString() != *principal) return std::nullopt;
    const auto titulo = textoNaoVazio(o, QLatin1String("DisplayName"));
    const auto pasta = textoNaoVazio(o, QLatin1String("InstallLocation"));
    if (!titulo || !pasta) return std::nullopt;
    std::optional<QString> executavel;
    std::optional<QString> relativo = textoNaoVazio(o, QLatin1String("LaunchExecutable"));
    if (relativo) {
        // Slashes become backslashes before joining, so the executable takes the same Windows form
        // as the folder.
        relativo->replace(u'/', u'\\');
        executavel = juntarWin(*pasta, *relativo);
    }
    // A non-string AppName becomes "". That later exempts the item from the launcher check and
    // from de-duplication.
    return ItemLido{ItemDeLoja{executavel, *pasta, *titulo}, app.toString(), relativo};
}

// The launcher's own list of installs (Epic\UnrealEngineLauncher\LauncherInstalled.dat under
// ProgramData): app name → install folder. Absent when the file is missing, empty, damaged or
// lists nothing: then only the manifests are trusted.
std::optional<QHash<QString, QString>> instaladosDoLauncher(const QProcessEnvironment& ambiente) {
    QString arquivo = ambiente.contains(QStringLiteral("ProgramData"))
                          ? ambiente.value(QStringLiteral("ProgramData"))
                          : QStringLiteral("C:\\ProgramData");
    for (const char* parte : {"Epic", "UnrealEngineLauncher", "LauncherInstalled.dat"})
        arquivo = (Caminho(arquivo) / QString::fromLatin1(parte)).texto();
    // eArquivo may throw here. jogosDaEpic calls this outside its per-item try, so such a failure
    // leaves jogosDaEpic.
    if (!eArquivo(arquivo)) return std::nullopt;
    const Leitura leitura = lerArquivo(arquivo, maiorItem);
    if (!leitura.ok()) return std::nullopt;
    QJsonParseError erro;
    const QJsonDocument doc =
        QJsonDocument::fromJson(decodificarTexto(leitura.bytes).toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    QHash<QString, QString> lista;
    for (const QJsonValue& v : doc.object().value(QLatin1String("InstallationList")).toArray()) {
        const QJsonObject o = v.toObject();
        const auto app = textoNaoVazio(o, QLatin1String("AppName"));
        // A listed app without InstallLocation maps to "". It still counts as installed but offers
        // no new folder.
        if (app)
            lista.insert(*app,
                         textoNaoVazio(o, QLatin1String("InstallLocation")).value_or(QString()));
    }
    if (lista.isEmpty()) return std::nullopt;
    return lista;
}

}  // namespace

std::optional<ItemDeLoja> lerItemDaEpic(const QString& texto) {
    auto lido = lerItem(texto);
    if (!lido) return std::nullopt;
    return std::move(lido->item);
}

QList<JogoInstalado> jogosDaEpic(const QProcessEnvironment& ambiente, QStringList& erros) {
    QList<JogoInstalado> jogos;
    const QString m = pastaDeManifestosDaEpic(ambiente);
    // A missing Manifests folder gives no games and no error. A listing failure below adds one
    // line and stops.
    if (!ePasta(m)) return jogos;
    const Listagem lista = listar(m);
    if (lista.erro) {
        erros.append(m + QStringLiteral(": ") + lista.erro->descricao());
        return jogos;
    }
    const std::optional<QHash<QString, QString>> launcher = instaladosDoLauncher(ambiente);
    // One entry per app name: a stale manifest left by a move must not list the game twice.
    struct Escolhido {
        qsizetype indice;
        QDateTime gravado;
    };
    QHash<QString, Escolhido> porApp;
    for (const EntradaDePasta& e : lista.entradas) {
        // The extension is compared in lower case, so ".ITEM" matches. Entries that are not plain
        // files, links included, are skipped.
        if (!e.arquivo() || !e.caminho.texto().toLower().endsWith(QLatin1String(".item"))) continue;
        const Leitura leitura = lerArquivo(e.caminho, maiorItem);
        if (!leitura.ok()) {
            erros.append(notaDeLeitura(e.caminho.texto(), *leitura.erro));
            continue;
        }
        std::optional<ItemLido> lido = lerItem(decodificarTexto(leitura.bytes));
        // An unparsable or rejected manifest is skipped silently, unlike a file that cannot be
        // read.
        if (!lido) continue;
        // A game folder that cannot be checked costs that game alone.
        try {
            ItemDeLoja& item = lido->item;
            // The launcher's list, when it has one, says which games are still installed and
            // where a game went when its manifest's folder is gone.
            if (launcher && !lido->appName.isEmpty()) {
                const auto onde = launcher->constFind(lido->appName);
                // When the launcher's list exists, an app it does not name is treated as
                // uninstalled, even if its folder is still there.
                if (onde == launcher->constEnd()) continue;
                // Relocation happens only when the manifest's folder is gone. The executable is
                // then rebuilt from the relative path so it points into the new folder.
                if (!ePasta(item.pasta) && !onde->isEmpty()) {
                    item.pasta = *onde;
                    item.executavel =
                        lido->relativo ? std::optional<QString>(juntarWin(*onde, *lido->relativo))
                                       : std::nullopt;
                }
            }
            if (!ePasta(item.pasta)) continue;
            std::optional<QString> executavel;
            if (item.executavel && eArquivo(*item.executavel)) executavel = item.executavel;
            JogoInstalado jogo{item.titulo, Loja::epic, item.pasta, executavel,
                               nascimento(item.pasta)};
            // The manifest file's modification time from datasDe decides between duplicates.
            const QDateTime gravado = datasDe(e.caminho).modificado;
            // Items without an app name cannot be matched, so each one is appended.
            if (lido->appName.isEmpty()) {
                jogos.append(std::move(jogo));
                continue;
            }
            const auto antes = porApp.constFind(lido->appName);
            if (antes == porApp.constEnd()) {
                // jogos only grows, so the stored index stays valid for a later replacement.
                porApp.insert(lido->appName, {jogos.size(), gravado});
                jogos.append(std::move(jogo));
            } else if (gravado > antes->gravado) {
                jogos[antes->indice] = std::move(jogo);
                porApp[lido->appName].gravado = gravado;
            }
        } catch (const FalhaDoSistema& x) {
            // The failing game's error line is kept, and the loop moves on to the next manifest.
            erros.append(x.texto());
        }
    }
    return jogos;
}

}  // namespace lumora
