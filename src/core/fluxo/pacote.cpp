/*
 * Works out where a run's package comes from, either a local path or a download named on the
 * command line. pacoteDosArgumentos finds the local path. PacoteRemoto::deTextos validates a
 * download description: an https URL and a 64-digit hex digest, stored in lowercase. deTextos
 * serves both the build-time defines and remotoDosArgumentos. remotoDosArgumentos runs stricter,
 * option-by-option checks first and reports each refusal as a sentence in Portuguese.
 */
#include "core/fluxo/pacote.h"
#include "core/base/arquivo.h"

#include <QRegularExpression>

#include "core/base/eventos.h"

namespace lumora {

// Only an argument strictly longer than the prefix counts, so a bare "--pacote=" is skipped and
// the scan goes on. The first match wins.
std::optional<QString> pacoteDosArgumentos(const QStringList& argumentos) {
    static const QString prefixo = QStringLiteral("--pacote=");
    for (const QString& a : argumentos) {
        if (a.size() > prefixo.size() && a.startsWith(prefixo, Qt::CaseSensitive))
            return a.mid(prefixo.size());
    }
    return std::nullopt;
}

std::optional<PacoteRemoto> PacoteRemoto::deTextos(const QString& url, const QString& sha256,
                                                   std::int64_t tamanho,
                                                   std::int64_t tamanhoInstalado) {
    const QUrl u(url, QUrl::TolerantMode);
    // The digest is lowercased before the lowercase-only pattern below, so "AB12…" from the
    // command line passes and is stored as "ab12…".
    const QString digest = sha256.toLower();
    // An empty URL is refused before the scheme test. The tolerant parse here only follows the
    // strict one in remotoDosArgumentos for URLs from the command line.
    if (url.isEmpty() || !u.isValid() || u.scheme() != QLatin1String("https")) return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(digest).hasMatch()) return std::nullopt;
    return PacoteRemoto{u, digest, tamanho, tamanhoInstalado};
}

// The four macros are fixed at build time. A bad URL or digest among them yields no package, not
// an error.
std::optional<PacoteRemoto> PacoteRemoto::deDefines() {
    return deTextos(QStringLiteral(LUMORA_PACOTE_URL), QStringLiteral(LUMORA_PACOTE_SHA256),
                    static_cast<std::int64_t>(LUMORA_PACOTE_TAMANHO),
                    static_cast<std::int64_t>(LUMORA_PACOTE_TAMANHO_INSTALADO));
}

bool pacoteNaLinhaPermitido() {
    return LUMORA_PACOTE_NA_LINHA != 0;
}

RemotoDaLinha remotoDosArgumentos(const QStringList& argumentos, bool permitido) {
    const QString nomes[] = {QStringLiteral("--pacote-url="), QStringLiteral("--pacote-sha256="),
                             QStringLiteral("--pacote-tamanho="),
                             QStringLiteral("--pacote-autoridade=")};
    // Each option keeps its first occurrence and later repeats are ignored. The order of nomes
    // must match the structured binding below.
    std::optional<QString> valores[4];
    for (const QString& a : argumentos)
        for (int i = 0; i < 4; ++i)
            if (!valores[i] && a.startsWith(nomes[i], Qt::CaseSensitive))
                valores[i] = a.mid(nomes[i].size());
    const auto& [url, sha256, tamanho, autoridade] = valores;
    RemotoDaLinha r;
    // No remote option at all is not an error: remoto, autoridades and erro all stay empty.
    if (!url && !sha256 && !tamanho && !autoridade) return r;
    if (!permitido) {
        r.erro = QStringLiteral(
            "Esta versão do instalador não aceita --pacote-url: ela baixa só o pacote publicado "
            "com ela.");
        return r;
    }
    // This is checked after the permission test, so a build that refuses the options reports that
    // refusal rather than the conflict.
    if (pacoteDosArgumentos(argumentos)) {
        r.erro = QStringLiteral("Use --pacote= ou --pacote-url=, não os dois.");
        return r;
    }
    if (!url || !sha256 || !tamanho) {
        r.erro = QStringLiteral("--pacote-url=, --pacote-sha256= e --pacote-tamanho= vão juntos.");
        return r;
    }
    // Strict parsing plus a required host rejects a URL with an empty host before deTextos sees
    // it.
    const QUrl u(*url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme() != QLatin1String("https") || u.host().isEmpty()) {
        r.erro =
            QStringLiteral("--pacote-url= precisa de um endereço https://, não \"%1\".").arg(*url);
        return r;
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!hex.match(*sha256).hasMatch()) {
        r.erro = QStringLiteral("--pacote-sha256= precisa de 64 dígitos hexadecimais.");
        return r;
    }
    // At most 18 digits keeps the value within qlonglong. The regex decides validity, not
    // toLongLong's ok flag. "0" passes the regex but fails bytes <= 0.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
    const qlonglong bytes = tamanho->toLongLong();
    if (!digitos.match(*tamanho).hasMatch() || bytes <= 0) {
        r.erro = QStringLiteral(
            "--pacote-tamanho= precisa do tamanho do pacote em bytes, um número "
            "inteiro positivo.");
        return r;
    }
    // The authority must be an existing regular file, so a folder or a missing path is refused
    // with its path quoted.
    if (autoridade && !consultar(*autoridade).arquivo()) {
        r.erro = QStringLiteral("--pacote-autoridade= não é um arquivo: \"%1\".").arg(*autoridade);
        return r;
    }
    // deTextos repeats the scheme and digest checks and lowercases the digest. The installed size
    // always comes from the build define.
    r.remoto = PacoteRemoto::deTextos(u.toString(), *sha256, bytes,
                                      static_cast<std::int64_t>(LUMORA_PACOTE_TAMANHO_INSTALADO));
    if (!r.remoto) {
        r.erro = QStringLiteral("--pacote-url= não é um pacote que eu consiga baixar.");
        return r;
    }
    if (autoridade) r.autoridades = *autoridade;
    return r;
}

}  // namespace lumora
