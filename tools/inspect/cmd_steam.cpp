/*
 * Implements the steam subcommand. It discovers a Steam install, optionally under a given folder,
 * reads its library for the one account install.account() picks, and prints roots, libraries,
 * every discovered account, notes, each library entry and the achievement summary. conquistas gets
 * the library by non-const reference and runs before biblioteca is built, so the printed entries
 * are as conquistas left them.
 */
#include <algorithm>

#include "comando.h"
#include "conquistas_json.h"
#include "core/steam/discovery.h"
#include "core/steam/library.h"
#include "json.h"

namespace {

inspect::Json lista(const QStringList& l) {
    inspect::Json j = inspect::Json::lista();
    for (const QString& s : l) j.mais(s);
    return j;
}

// The entries in library order, read for the PC's account as the scan reads them.
inspect::Json biblioteca(const lumora::Library& library) {
    using inspect::Json;
    Json l = Json::lista();
    for (const lumora::LibraryEntry& e : library.all()) {
        // The account ids are copied and sorted, so their printed order does not depend on the
        // order accountIds iterates in.
        QStringList contas(e.accountIds.cbegin(), e.accountIds.cend());
        std::sort(contas.begin(), contas.end());
        Json o = Json::objeto()
                     .com(QStringLiteral("appId"), e.appId)
                     .com(QStringLiteral("name"), Json::opcional(e.name))
                     .com(QStringLiteral("displayName"), e.displayName())
                     .com(QStringLiteral("installDir"), Json::opcional(e.installDir))
                     .com(QStringLiteral("minutes"), e.minutes)
                     .com(QStringLiteral("lastPlayed"),
                          e.lastPlayed ? Json::data(e.lastPlayed->toUTC()) : Json())
                     .com(QStringLiteral("accountIds"), lista(contas));
        // Adds this entry's unlocked and total achievement counts to the same object.
        inspect::comConquistas(o, e);
        l.mais(o);
    }
    return l;
}

int steam(const QStringList& args) {
    using inspect::Json;
    if (args.size() > 1) return inspect::usoErrado("steam");
    const std::optional<QString> pasta =
        args.isEmpty() ? std::nullopt : std::optional<QString>(args[0]);
    const lumora::SteamInstall s = lumora::discoverSteam(pasta);
    std::vector<lumora::SteamAccount> daConta;
    // Holds at most one account, install.account()'s choice; when that is empty, readLibrary gets
    // an empty list.
    if (const auto a = s.account()) daConta.push_back(*a);
    lumora::Library library = lumora::readLibrary(s, daConta);
    const Json conquistas = inspect::conquistas(library, s);
    Json contas = Json::lista();
    // Lists every discovered account, even though at most one was used to read the library.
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
                                 .com(QStringLiteral("library"), biblioteca(library))
                                 .com(QStringLiteral("achievements"), conquistas));
}

}  // namespace

LUMORA_COMANDO("steam", "[PASTA]", steam);
