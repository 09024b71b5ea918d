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
        if (n.appId == 0 || n.name.isEmpty() || vistos.contains(n.appId)) std::abort();
        vistos.insert(n.appId);
        if (info.name(QString::number(n.appId)) != n.name) std::abort();
    }
    return 0;
}
