/*
 * Builds the achievements part of the steam command's output. conquistas reads achievements for
 * the one account the install picks, from the folder three levels above its configDir, and prints
 * the totals, unlocked count, first and last dates and notes. comConquistas adds one entry's
 * unlocked and total counts.
 */
#include "conquistas_json.h"

#include "core/base/caminhos.h"
#include "core/steam/achievements.h"
#include "core/steam/discovery.h"
#include "core/steam/library.h"

namespace inspect {

Json conquistas(lumora::Library& library, const lumora::SteamInstall& install) {
    // With no account, total stays default-constructed and its figures are printed as they are.
    lumora::AchievementScan total;
    // One account at most, so one root: the folder three levels above its configDir.
    if (const auto conta = install.account()) {
        // Three calls to pai() climb three levels: a configDir of "/s/userdata/7/config" gives the
        // root "/s".
        const QString raiz = lumora::Caminho(conta->configDir).pai().pai().pai().texto();
        total = lumora::readAchievements(library, raiz, {conta->id});
    }
    Json notas = Json::lista();
    for (const QString& n : std::as_const(total.notes)) notas.mais(n);
    // First and last dates are printed as they are stored, without the UTC conversion the steam
    // command applies to lastPlayed.
    const auto data = [](const std::optional<QDateTime>& t) { return t ? Json::data(*t) : Json(); };
    return Json::objeto()
        .com(QStringLiteral("totalAchievements"), total.totalAchievements)
        .com(QStringLiteral("gamesWithAchievements"), total.gamesWithAchievements)
        .com(QStringLiteral("unlocked"), static_cast<std::int64_t>(total.unlocked()))
        .com(QStringLiteral("first"), data(total.first()))
        .com(QStringLiteral("last"), data(total.last()))
        .com(QStringLiteral("notes"), notas);
}

void comConquistas(Json& entrada, const lumora::LibraryEntry& e) {
    entrada.com(QStringLiteral("achievementsUnlocked"), e.achievementsUnlocked)
        .com(QStringLiteral("achievementsTotal"), e.achievementsTotal);
}

}  // namespace inspect
