#pragma once
// Achievement counts and unlock times read from Steam's stats cache. Header-only so the report
// can use it without the reader.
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

}  // namespace lumora
