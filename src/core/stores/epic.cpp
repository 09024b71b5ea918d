#include "core/stores/epic.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/stores/arquivos_io.h"

namespace lumora {

namespace {

// A launcher item is a few KB of JSON.
constexpr std::int64_t maiorItem = 16 << 20;

bool temRaiz(const QString& p) {
    const bool drive =
        p.size() >= 2 && p.at(1) == u':' && p.at(0).unicode() < 128 && p.at(0).isLetter();
    return drive || p.startsWith(u'\\');
}

// Windows' join: a part with a drive or a root stands alone.
QString juntarWin(const QString& pasta, const QString& parte) {
    if (temRaiz(parte) || pasta.isEmpty()) return parte;
    if (pasta.endsWith(u'\\') || pasta.endsWith(u'/')) return pasta + parte;
    return pasta + u'\\' + parte;
}

std::optional<QString> textoNaoVazio(const QJsonObject& o, QLatin1String chave) {
    const QJsonValue v = o.value(chave);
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
        m = lojas::juntar(m, QString::fromLatin1(parte));
    return m;
}

std::optional<ItemDeLoja> lerItemDaEpic(const QString& texto) {
    const QStringView t =
        texto.startsWith(QChar(0xFEFF)) ? QStringView(texto).sliced(1) : QStringView(texto);
    // Qt's parser would skip a second mark that a strict one refuses.
    if (t.startsWith(QChar(0xFEFF))) return std::nullopt;
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QLatin1String("bIsApplication")) != QJsonValue(true)) return std::nullopt;
    if (o.value(QLatin1String("bIsIncompleteInstall")) == QJsonValue(true)) return std::nullopt;
    const auto principal = textoNaoVazio(o, QLatin1String("MainGameAppName"));
    const QJsonValue app = o.value(QLatin1String("AppName"));
    if (principal && app.isString() && app.toString() != *principal) return std::nullopt;
    const auto titulo = textoNaoVazio(o, QLatin1String("DisplayName"));
    const auto pasta = textoNaoVazio(o, QLatin1String("InstallLocation"));
    if (!titulo || !pasta) return std::nullopt;
    std::optional<QString> executavel;
    if (auto relativo = textoNaoVazio(o, QLatin1String("LaunchExecutable")))
        executavel = juntarWin(*pasta, relativo->replace(u'/', u'\\'));
    return ItemDeLoja{executavel, *pasta, *titulo};
}

QList<JogoInstalado> jogosDaEpic(const QProcessEnvironment& ambiente, QStringList& erros) {
    QList<JogoInstalado> jogos;
    const QString m = pastaDeManifestosDaEpic(ambiente);
    if (!lojas::ePasta(m)) return jogos;
    const lojas::Listagem lista = lojas::listar(m);
    if (lista.erro) {
        erros.append(m + QStringLiteral(": ") + lista.erro->descricao());
        return jogos;
    }
    for (const lojas::Entrada& e : lista.entradas) {
        if (!e.arquivo || !e.caminho.toLower().endsWith(QLatin1String(".item"))) continue;
        const Leitura leitura = lerArquivo(e.caminho, maiorItem);
        if (!leitura.ok()) {
            erros.append(notaDeLeitura(e.caminho, *leitura.erro));
            continue;
        }
        const auto item = lerItemDaEpic(decodificarTexto(leitura.bytes));
        if (!item) continue;
        // A game folder that cannot be checked costs that game alone.
        try {
            if (!lojas::ePasta(item->pasta)) continue;
            std::optional<QString> executavel;
            if (item->executavel && lojas::eArquivo(*item->executavel))
                executavel = item->executavel;
            jogos.append(
                {item->titulo, Loja::epic, item->pasta, executavel, nascimento(item->pasta)});
        } catch (const lojas::FalhaDoSistema& x) {
            erros.append(x.texto());
        }
    }
    return jogos;
}

}  // namespace lumora
