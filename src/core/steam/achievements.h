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
    QDateTime time;  // UTC; invalid when Steam kept no time for it
};

struct AchievementScan {
    int totalAchievements = 0;
    int gamesWithAchievements = 0;
    QList<Unlock> unlocks;  // in the order found
    QStringList notes;

    qsizetype unlocked() const { return unlocks.size(); }

    // The earliest and latest timed unlocks; unlocks without a time count for the totals only.
    std::optional<QDateTime> first() const {
        std::optional<QDateTime> t;
        for (const Unlock& u : unlocks)
            if (u.time.isValid() && (!t || u.time < *t)) t = u.time;
        return t;
    }

    std::optional<QDateTime> last() const {
        std::optional<QDateTime> t;
        for (const Unlock& u : unlocks)
            if (u.time.isValid() && (!t || u.time > *t)) t = u.time;
        return t;
    }
};

class Library;

// Reads the schemas in <root>/appcache/stats of the apps already in `library` (the player's:
// installed or played) and the statistics of `accountIds` for them; sets each app's counts,
// names unnamed entries, never creates one. An achievement is unlocked when its declared bit
// is set in its stat's "data", never more than once per app, so unlocked never exceeds the
// total. A bad file becomes a note, and so does a stats folder that cannot be checked or
// listed.
AchievementScan readAchievements(Library& library, const QString& root,
                                 const QStringList& accountIds);

}  // namespace lumora
