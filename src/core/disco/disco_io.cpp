// Free space through the system's own call (GetDiskFreeSpaceExW on Windows, statvfs
// elsewhere), not a child process: WMIC is gone from current Windows 11 and PowerShell costs
// about a second to start.
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "core/base/caminhos.h"
#include "core/base/trabalho.h"
#include "core/disco/disco.h"

namespace lumora {

std::optional<std::int64_t> bytesLivres(const QString& pasta) {
    // The install folder usually does not exist yet: its nearest existing folder is on the
    // same drive.
    QString c = QDir::cleanPath(QDir::fromNativeSeparators(caminhoNativo(pasta)));
    if (c.isEmpty() || QDir::isRelativePath(c)) return std::nullopt;
    while (!QFileInfo(c).isDir()) {
        const QString acima = QFileInfo(c).path();
        if (acima == c) return std::nullopt;
        c = acima;
    }
    const QStorageInfo disco(c);
    if (!disco.isValid() || !disco.isReady()) return std::nullopt;
    const qint64 n = disco.bytesAvailable();
    if (n < 0) return std::nullopt;
    return n;
}

Sequencia<std::optional<QString>> espacoLivre(const QString& pasta) {
    // The screen shows nothing for a failure, as for an unknown figure.
    return noTrabalhador<std::optional<QString>>(
        QStringLiteral("a leitura do espaço livre"),
        [pasta](const Emissor<std::optional<QString>>& e, std::stop_token) {
            const auto n = bytesLivres(pasta);
            e.evento(n ? std::optional<QString>(formatarBytes(*n)) : std::nullopt);
        });
}

}  // namespace lumora
