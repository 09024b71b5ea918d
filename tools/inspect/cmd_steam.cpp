#include <filesystem>

#include "comando.h"
#include "core/steam/discovery.h"
#include "json.h"

namespace {

inspect::Json lista(const QStringList& l) {
    inspect::Json j = inspect::Json::lista();
    for (const QString& s : l) j.mais(s);
    return j;
}

// The library and achievement readers come later; until then their fields are null.
int steam(const QStringList& args) {
    using inspect::Json;
    if (args.size() > 1) return inspect::usoErrado("steam");
    const std::optional<QString> pasta =
        args.isEmpty() ? std::nullopt : std::optional<QString>(args[0]);
    lumora::SteamInstall s;
    try {
        s = lumora::discoverSteam(pasta);
    } catch (const std::filesystem::filesystem_error& e) {
        return inspect::recusar(QString::fromLocal8Bit(e.what()));
    }
    Json contas = Json::lista();
    for (const auto& a : s.accounts)
        contas.mais(Json::objeto()
                        .com(QStringLiteral("id"), a.id)
                        .com(QStringLiteral("configDir"), a.configDir)
                        .com(QStringLiteral("configModified"), Json::data(a.configModified)));
    return inspect::imprimir(Json::objeto()
                                 .com(QStringLiteral("roots"), lista(s.roots))
                                 .com(QStringLiteral("libraries"), lista(s.libraries))
                                 .com(QStringLiteral("accounts"), contas)
                                 .com(QStringLiteral("notes"), lista(s.notes))
                                 .com(QStringLiteral("library"), Json())
                                 .com(QStringLiteral("achievements"), Json()));
}

}  // namespace

LUMORA_COMANDO("steam", "[PASTA]", steam);
