#pragma once
// Records that travel between the flow, the install pipeline and the screens.
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <utility>

#include "core/base/sequencia.h"

namespace lumora {

// The package to download; built only by PacoteRemoto::deDefines / deTextos.
struct PacoteRemoto {
    QUrl url;
    QString sha256;  // 64 lower-case hex digits
    std::int64_t tamanho = 0;
    std::int64_t tamanhoInstalado = 0;

    // From the build-time settings; none when they are missing or malformed.
    static std::optional<PacoteRemoto> deDefines();
    // The same rules on explicit texts (the build-time settings are these texts).
    static std::optional<PacoteRemoto> deTextos(const QString& url, const QString& sha256,
                                                std::int64_t tamanho,
                                                std::int64_t tamanhoInstalado);
    bool operator==(const PacoteRemoto&) const = default;
};

// One event of the download.
struct Baixando {
    std::int64_t recebidos = 0;
    std::int64_t total = 0;
    std::optional<QString> arquivo;  // the verified package, on the last event only
    bool operator==(const Baixando&) const = default;
};

// One progress event of the install.
struct Progresso {
    std::optional<std::pair<std::int64_t, std::int64_t>> transferencia;  // (received, size)
    std::int64_t feitos = 0;
    std::int64_t total = 0;
    std::int64_t bytesGravados = 0;
    std::int64_t arquivosGravados = 0;
    std::optional<QString> etapa;
    bool concluido = false;
    bool operator==(const Progresso&) const = default;
};

// The start of the install's failure when the running client holds files of the install;
// the installing screen then offers to close it.
inline const QString mensagemDoClientAberto =
    QStringLiteral("O lumora está aberto e usa arquivos da instalação");

// The pipeline's one failure: a finished Portuguese sentence shown unchanged.
inline Falha FalhaNaInstalacao(QString mensagem) {
    return Falha::naInstalacao(std::move(mensagem));
}

}  // namespace lumora
