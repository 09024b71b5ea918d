/*
 * Small predicates that classify a Steam app from what its files say: a manifest's install state
 * and name, an appinfo type, an id or name, and an install folder. Only pastaDeFerramenta touches
 * the file system, through one metadata check.
 */
#include "core/steam/apps.h"

#include <QRegularExpression>

#include <system_error>

#include "core/base/arquivo.h"
#include "core/steam/library.h"
#include "core/steam/vdf.h"

namespace lumora {

bool manifestoInstalado(const VdfBlock& appState) {
    const std::optional<QString> flags = appState.str(u"StateFlags");
    if (!flags) return true;
    bool ok = false;
    // The value is trimmed and read as an unsigned decimal. "6" has bit 4 set and counts as
    // installed, while "1026" (1024 + 2) does not.
    const qulonglong valor = flags->trimmed().toULongLong(&ok);
    // A value that is not a number tells nothing: the manifest is taken at its word.
    if (!ok) return true;
    return (valor & 4u) != 0;
}

std::optional<QString> nomeDoManifesto(const VdfBlock& appState) {
    if (auto nome = appState.str(u"name"); nome && !nome->isEmpty()) return nome;
    if (const VdfBlock* config = appState.block({u"UserConfig"}))
        if (auto nome = config->str(u"name"); nome && !nome->isEmpty()) return nome;
    // If neither name is non-empty, this returns "name" as found, which may be an empty string or
    // absent.
    return appState.str(u"name");
}

std::optional<bool> jogoPeloTipo(const std::optional<QString>& tipo) {
    if (!tipo || tipo->trimmed().isEmpty()) return std::nullopt;
    const QString t = tipo->trimmed();
    for (const char* jogo : {"game", "demo", "mod"})
        if (t.compare(QLatin1String(jogo), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool ferramentaPorIdOuNome(const QString& appId, const std::optional<QString>& nome) {
    // The match is anchored at the start and case-insensitive. "Proton" alone or followed by a
    // space matches, but "Protons" does not.
    static const QRegularExpression porNome(
        QStringLiteral("^(proton( |$)|steam linux runtime|steamworks common "
                       "redistributables|steamvr)"),
        QRegularExpression::CaseInsensitiveOption);
    return isExcludedAppId(appId) || (nome && porNome.match(nome->trimmed()).hasMatch());
}

bool pastaDeFerramenta(const QString& pastaDoApp) {
    const Consulta c = consultar(Caminho(pastaDoApp) / QStringLiteral("toolmanifest.vdf"));
    // The path must exist as a regular file; a folder with that name, or a failed check, gives
    // false.
    return c.ok() && c.tipo == TipoDeArquivo::Arquivo;
}

}  // namespace lumora
