/*
 * Hashes a file with Sha256 in 256 KiB chunks, returning its digest and size, or none on an open
 * or read failure or a stop.
 */
#include "core/instalacao/resumo.h"

#include <QByteArray>

#include <memory>

#include "core/base/arquivo_io.h"

namespace lumora::detail {

std::optional<ResumoDeArquivo> resumirArquivo(const QString& caminho, std::stop_token parada,
                                              const std::function<void(std::int64_t)>& lidos) {
    arquivo::Entrada entrada;
    if (!entrada.abrir(caminho).ok()) return std::nullopt;
    constexpr std::size_t tamanhoDoPedaco = 256 * 1024;
    // The buffer is left uninitialised, since only the n bytes each read returns are hashed.
    const auto pedaco = std::make_unique_for_overwrite<unsigned char[]>(tamanhoDoPedaco);
    Sha256 sha;
    ResumoDeArquivo r;
    for (;;) {
        // The stop is checked before every read, so it takes effect within one chunk and never
        // yields a partial digest.
        if (parada.stop_requested()) return std::nullopt;
        const arquivo::Contagem lido = entrada.ler(pedaco.get(), tamanhoDoPedaco);
        if (!lido.ok()) return std::nullopt;
        const std::int64_t n = lido.bytes;
        if (n == 0) break;
        sha.somar(pedaco.get(), static_cast<std::size_t>(n));
        r.tamanho += n;
        if (lidos) lidos(n);
    }
    r.sha256 = sha.fechar();
    return r;
}

}  // namespace lumora::detail
