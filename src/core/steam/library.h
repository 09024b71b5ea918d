#pragma once
// Steam apps as read from Steam's own files: installs, playtime, last play, names and types
// per app id, gathered by readPcLibrary (library.cpp); the achievement counts are added later
// by readAchievements (achievements.h).
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace lumora {

struct SteamInstall;
struct SteamAccount;

// Steam's own tools and runtimes: never games of the player.
inline bool isExcludedAppId(const QString& appId) {
    static const QSet<QString> excluded = {
        QStringLiteral("1070560"), QStringLiteral("1391110"), QStringLiteral("1493710"),
        QStringLiteral("4183110"), QStringLiteral("228980"),
    };
    return excluded.contains(appId);
}

struct LibraryEntry {
    QString appId;
    std::optional<QString> name;
    std::optional<QString> installDir;
    std::int64_t minutes = 0;
    std::optional<QDateTime> lastPlayed;  // UTC
    int achievementsUnlocked = 0;
    int achievementsTotal = 0;
    QSet<QString> accountIds;

    std::chrono::minutes played() const { return std::chrono::minutes(minutes); }

    // Steam leaves "ValveTestApp…" placeholders for apps it knows nothing about.
    QString displayName() const {
        if (name && !name->isEmpty() && !name->startsWith(QLatin1String("ValveTestApp")))
            return *name;
        return QStringLiteral("App ") + appId;
    }
};

// Entries keyed by app id, in the order the app ids were first met.
class Library {
public:
    using Entries = std::deque<LibraryEntry>;

    const Entries& all() const { return entries_; }
    bool isEmpty() const { return entries_.empty(); }

    // Creates an empty entry at the end when the app id is new. The reference stays valid
    // while the library lives: entries are only ever appended.
    LibraryEntry& entry(const QString& appId) {
        const auto it = index_.constFind(appId);
        if (it != index_.constEnd()) return entries_[*it];
        index_.insert(appId, entries_.size());
        LibraryEntry& novo = entries_.emplace_back();
        novo.appId = appId;
        return novo;
    }

    // Saturates rather than wraps, like the playtimes it adds.
    // The entry of `appId`, or nullptr; never creates one.
    LibraryEntry* find(const QString& appId) {
        const auto it = index_.constFind(appId);
        return it == index_.constEnd() ? nullptr : &entries_[*it];
    }

    std::chrono::minutes totalPlayed() const {
        constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
        std::int64_t total = 0;
        for (const LibraryEntry& e : entries_)
            total = e.minutes > max - total ? max : total + std::max<std::int64_t>(e.minutes, 0);
        return std::chrono::minutes(total);
    }

    // Whether the app is one of Steam's tools (runtimes, SteamVR, wallpaper programs, SDKs…)
    // rather than a game: such apps have no entry and are never told as games.
    bool isTool(const QString& appId) const {
        return isExcludedAppId(appId) || tools_.contains(appId);
    }
    // Whether an installed folder name (lower case) belongs to a tool.
    bool isToolFolder(const QString& folderLower) const {
        return toolFolders_.contains(folderLower);
    }

    // Drops the entries of `appIds` and remembers them as tools. Invalidates references.
    void dropTools(const QSet<QString>& appIds) {
        if (appIds.isEmpty()) return;
        Entries kept;
        index_.clear();
        for (LibraryEntry& e : entries_) {
            if (appIds.contains(e.appId)) {
                if (e.installDir && !e.installDir->isEmpty())
                    toolFolders_.insert(e.installDir->toLower());
                continue;
            }
            index_.insert(e.appId, kept.size());
            kept.push_back(std::move(e));
        }
        entries_ = std::move(kept);
        tools_.unite(appIds);
    }

    // Set by readPcLibrary: the account whose localconfig.vdf gave the hours, the number of
    // accounts of this PC with any playtime.
    std::optional<QString> hoursAccount;
    int accountsWithPlaytime = 0;
    // Files and folders that could not be read or are damaged, one line each, in the order met.
    QStringList notes;

private:
    Entries entries_;
    QHash<QString, std::size_t> index_;
    QSet<QString> tools_;
    QSet<QString> toolFolders_;
};

// Installed apps from each library's manifests, playtime and last play from each account's
// localconfig.vdf, then names missing or left as placeholders and types from each root's
// appinfo cache; tools are dropped. Never fails for missing, unreadable or damaged Steam
// files: they are skipped, and those that could not be read are noted.
Library readLibrary(const SteamInstall& install, const std::vector<SteamAccount>& accounts);

// The same for the PC's player: of `accounts` (the order discovery chose, the PC's account
// first), the first whose localconfig.vdf is readable and whole gives the hours; a damaged one
// is noted and passed over. Every account's file is looked at to count the accounts with any
// playtime.
Library readPcLibrary(const SteamInstall& install, const std::vector<SteamAccount>& accounts);

}  // namespace lumora
