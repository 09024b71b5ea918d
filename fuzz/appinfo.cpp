// lumora_fuzz: lumora_steam
// libFuzzer target for the appinfo cache reader: any bytes give names and messages, never a
// read outside the data, and what it gives holds together.
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/steam/appinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const lumora::AppInfo info = lumora::parseAppInfo(
        QByteArrayView(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    // At most five entry failures, and one line that ends the walk.
    if (info.messages().size() > 6) std::abort();
    QSet<std::uint32_t> vistos;
    for (const lumora::AppName& n : info.names()) {
        // An app is kept for its name or its type; never for neither.
        if (n.appId == 0 || (n.name.isEmpty() && n.type.isEmpty()) || vistos.contains(n.appId))
            std::abort();
        vistos.insert(n.appId);
        const QString id = QString::number(n.appId);
        if (info.name(id) != (n.name.isEmpty() ? std::nullopt : std::optional<QString>(n.name)))
            std::abort();
        if (info.type(id) != (n.type.isEmpty() ? std::nullopt : std::optional<QString>(n.type)))
            std::abort();
    }
    return 0;
}
