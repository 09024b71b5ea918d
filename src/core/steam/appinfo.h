#pragma once
// Steam's binary app cache (appcache/appinfo.vdf), read for two things: app names and types.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace lumora {

struct AppName {
    std::uint32_t appId = 0;
    QString name;  // empty when the cache gives the app a type but no name
    QString type;  // appinfo/common/type as written ("game", "Tool", …); may be empty
};

class AppInfo {
public:
    static AppInfo empty() { return {}; }

    // In file order; an app id met again keeps its first place and takes the later name.
    const std::vector<AppName>& names() const { return names_; }
    // One Portuguese line per problem met, in order.
    const QStringList& messages() const { return messages_; }

    // The name under an app id written in decimal as Steam writes it; absent otherwise.
    std::optional<QString> name(QStringView appId) const;
    // appinfo/common/type as written; absent when the cache does not give one.
    std::optional<QString> type(QStringView appId) const;

private:
    friend class AppInfoBuilder;
    const AppName* find(QStringView appId) const;
    std::vector<AppName> names_;
    std::vector<std::pair<std::uint32_t, std::size_t>> index_;  // by app id
    QStringList messages_;
};

// Never throws: a missing file gives no names and no messages, every problem is a message.
// The file is mapped where the system allows, else read whole, and walked once.
AppInfo readAppInfo(const QString& file);
// The same, keeping only the names of `appIds`: for a caller that needs a few of them, the
// rest are checked but never decoded.
AppInfo readAppInfo(const QString& file, std::vector<std::uint32_t> appIds);

// The same over bytes already in memory (from the version tag on).
AppInfo parseAppInfo(QByteArrayView bytes);

}  // namespace lumora
