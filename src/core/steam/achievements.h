#pragma once
// Achievement counts and unlock times read from Steam's stats cache. The records are
// header-only so the report can use them without the reader.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace lumora {

struct Unlock {
    QDateTime time;  // UTC
};

struct AchievementScan {
    int totalAchievements = 0;
    int gamesWithAchievements = 0;
    QList<Unlock> unlocks;  // in the order found
    QStringList notes;

    qsizetype unlocked() const { return unlocks.size(); }

    std::optional<QDateTime> first() const {
        if (unlocks.isEmpty()) return std::nullopt;
        return std::min_element(unlocks.cbegin(), unlocks.cend(), earlier)->time;
    }

    std::optional<QDateTime> last() const {
        if (unlocks.isEmpty()) return std::nullopt;
        return std::max_element(unlocks.cbegin(), unlocks.cend(), earlier)->time;
    }

private:
    static bool earlier(const Unlock& a, const Unlock& b) { return a.time < b.time; }
};

class Library;

// Reads the schemas in <root>/appcache/stats and the statistics of `accountIds` for them; sets
// each app's counts in `library` (creating entries, naming unnamed ones). A bad file becomes a
// note. A file-system error while listing the folder is let through as
// std::filesystem::filesystem_error.
AchievementScan readAchievements(Library& library, const QString& root,
                                 const QStringList& accountIds);

}  // namespace lumora
