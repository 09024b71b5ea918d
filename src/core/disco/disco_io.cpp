// Free space through the system's own call (bytesLivres), not a child process: WMIC is gone
// from current Windows 11 and PowerShell costs about a second to start.
#include "core/base/arquivo.h"
#include "core/base/trabalho.h"
#include "core/disco/disco.h"

namespace lumora {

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
