#pragma once
// Steam apps as read from Steam's own files: playtime, last play, names and achievement
// counts per app id. Header-only so the report can use it without the readers.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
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

    std::chrono::minutes totalPlayed() const {
        std::int64_t total = 0;
        for (const LibraryEntry& e : entries_) total += e.minutes;
        return std::chrono::minutes(total);
    }

    // Files and folders that could not be read, one line each, in the order met.
    QStringList notes;

private:
    Entries entries_;
    QHash<QString, std::size_t> index_;
};

// Installed apps from each library's manifests, playtime and last play from each account's
// localconfig.vdf, then names missing or left as placeholders from each root's appinfo cache.
// Never fails for missing, unreadable or damaged Steam files: they are skipped, and those that
// could not be read are noted.
Library readLibrary(const SteamInstall& install, const std::vector<SteamAccount>& accounts);

}  // namespace lumora
