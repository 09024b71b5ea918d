/*
 * Turns the run's inputs into a package source. It reads a local path from the command-line
 * arguments, or builds a remote package whose address and digest are checked before use.
 */
#include "setup/fluxo/pacote.h"

#include <QRegularExpression>

#include "core/base/eventos.h"

namespace lumora {

std::optional<QString> pacoteDosArgumentos(const QStringList& argumentos) {
    static const QString prefixo = QStringLiteral("--pacote=");
    for (const QString& a : argumentos) {
        // Requiring more than the prefix rejects an empty path, so a bare "--pacote=" is skipped
        // and a later argument may still match.
        if (a.size() > prefixo.size() && a.startsWith(prefixo, Qt::CaseSensitive))
            return a.mid(prefixo.size());
    }
    return std::nullopt;
}

std::optional<PacoteRemoto> PacoteRemoto::deTextos(const QString& url, const QString& sha256,
                                                   std::int64_t tamanho,
                                                   std::int64_t tamanhoInstalado) {
    const QUrl u(url, QUrl::TolerantMode);
    const QString digest = sha256.toLower();
    // Only an https URL is accepted, and the digest must be 64 lower-case hex characters. The
    // digest is lowered first, so upper-case input also passes.
    if (url.isEmpty() || !u.isValid() || u.scheme() != QLatin1String("https")) return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(digest).hasMatch()) return std::nullopt;
    return PacoteRemoto{u, digest, tamanho, tamanhoInstalado};
}

std::optional<PacoteRemoto> PacoteRemoto::deDefines() {
    return deTextos(QStringLiteral(LUMORA_PACOTE_URL), QStringLiteral(LUMORA_PACOTE_SHA256),
                    static_cast<std::int64_t>(LUMORA_PACOTE_TAMANHO),
                    static_cast<std::int64_t>(LUMORA_PACOTE_TAMANHO_INSTALADO));
}

}  // namespace lumora
