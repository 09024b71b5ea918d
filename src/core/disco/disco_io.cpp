// Free space through Windows' own tools (stand-ins elsewhere): the program has no native call.
#include <QStringList>

#include "core/base/ferramentas.h"
#include "core/base/trabalho.h"
#include "core/disco/disco.h"

namespace lumora {
namespace {

constexpr int limiteMs = 30000;

std::optional<std::int64_t> noWindows(const QString& pasta) {
    const auto letra = detail::letraDoDisco(pasta);
    if (!letra) return std::nullopt;
    const QString l(*letra);
    const auto ps =
        rodarProcesso(caminhoDaFerramenta(QStringLiteral("powershell")),
                      {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                       QStringLiteral("(Get-PSDrive -Name ") + l + QStringLiteral(").Free")},
                      limiteMs);
    // A PowerShell that is missing, crashes or hangs gives no number either: wmic is asked.
    if (ps.iniciou)
        if (const auto n = detail::numeroDoPowershell(ps.saida)) return n;
    const auto wmic = rodarProcesso(
        caminhoDaFerramenta(QStringLiteral("wmic")),
        {QStringLiteral("logicaldisk"), QStringLiteral("where"),
         QStringLiteral("DeviceID=\"") + l + QStringLiteral(":\""), QStringLiteral("get"),
         QStringLiteral("FreeSpace"), QStringLiteral("/value")},
        limiteMs);
    if (!wmic.iniciou) return std::nullopt;
    return detail::numeroDoWmic(wmic.saida);
}

}  // namespace

std::optional<std::int64_t> bytesLivres(const QString& pasta) {
    try {
        return noWindows(pasta);
    } catch (...) {
        return std::nullopt;
    }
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
