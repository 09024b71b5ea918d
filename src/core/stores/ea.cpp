/*
 * Finds games installed by the EA app or Origin. jogosDaEa walks the per-game registry subkeys
 * under two roots and reads each game's installer manifest for a title through lerInstallerData.
 * It falls back to registry names when the manifest gives none, drops launchers and keeps only
 * games whose folder exists.
 */
#include "core/stores/ea.h"

#include <QXmlStreamReader>

#include "core/base/arquivo.h"
#include "core/stores/achado.h"
#include "core/stores/lancadores.h"

namespace lumora {

std::optional<QString> lerInstallerData(const QString& texto) {
    QXmlStreamReader xml(texto);
    // Newer manifests: <gameTitles><gameTitle locale="…">; older ones:
    // <localeInfo locale="…"><title>.
    QString localeAtual;
    // localeAtual lasts from one localeInfo start tag to the next, so a title anywhere after it is
    // credited to that locale. A title before any localeInfo is ignored.
    std::optional<QString> primeiro, ingles, portugues;
    // Each slot keeps its first non-empty title, and later titles for the same locale do not
    // replace it. Locale comparisons ignore case.
    const auto guardar = [&](const QString& locale, const QString& titulo) {
        if (titulo.isEmpty()) return;
        if (!primeiro) primeiro = titulo;
        if (!ingles && locale.compare(QLatin1String("en_US"), Qt::CaseInsensitive) == 0)
            ingles = titulo;
        if (!portugues && locale.compare(QLatin1String("pt_BR"), Qt::CaseInsensitive) == 0)
            portugues = titulo;
    };
    // On malformed XML, atEnd becomes true. The loop then stops, and the titles gathered before
    // the damage still count.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView nome = xml.name();
        if (nome == QLatin1String("localeInfo")) {
            localeAtual = xml.attributes().value(QLatin1String("locale")).toString();
        } else if (nome == QLatin1String("gameTitle")) {
            const QString locale = xml.attributes().value(QLatin1String("locale")).toString();
            guardar(locale, xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
        } else if (nome == QLatin1String("title") && !localeAtual.isEmpty()) {
            guardar(localeAtual,
                    xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
        }
    }
    if (portugues) return portugues;
    if (ingles) return ingles;
    return primeiro;
}

QList<JogoInstalado> jogosDaEa(const RegistroExportado& registro, QStringList& erros) {
    QList<JogoInstalado> jogos;
    for (const char* raiz : {"EA Games", "Origin Games"}) {
        // Keys are named under the 32-bit software key, for example chaveDeSoftware32() followed
        // by "\EA Games".
        const QString chave = chaveDeSoftware32() + u'\\' + QLatin1String(raiz);
        for (const QString& jogo : registro.subchaves(chave)) {
            const QString pasta =
                registro.valor(jogo, QStringLiteral("Install Dir")).value_or(QString());
            if (pasta.trimmed().isEmpty()) continue;
            std::optional<QString> titulo;
            const QString manifesto = (Caminho(pasta) / QStringLiteral("__Installer") /
                                       QStringLiteral("installerdata.xml"))
                                          .texto();
            // eArquivo may throw FalhaDoSistema out of jogosDaEa, which ends the whole walk.
            if (eArquivo(manifesto)) {
                // A game's installer data is tens of KB.
                constexpr std::int64_t maior = 16 << 20;
                const Leitura l = lerArquivo(manifesto, maior);
                // A manifest that cannot be read is noted in erros, and the game still falls back
                // to the registry title.
                if (l.ok())
                    titulo = lerInstallerData(decodificarTexto(l.bytes));
                else
                    erros.append(notaDeLeitura(manifesto, *l.erro));
            }
            if (!titulo || titulo->trimmed().isEmpty())
                titulo = registro.valor(jogo, QStringLiteral("DisplayName"));
            if (!titulo || titulo->trimmed().isEmpty()) titulo = ultimoNome(jogo);
            // Both the chosen title and the key's own name are checked, so a launcher is dropped
            // even when its manifest gives it another title.
            if (ehLancadorOuAuxiliar(*titulo) || ehLancadorOuAuxiliar(ultimoNome(jogo))) continue;
            if (auto j = jogoSeExiste({std::nullopt, pasta, *titulo}, Loja::ea)) jogos.append(*j);
        }
    }
    return jogos;
}

}  // namespace lumora
