#include "core/instalacao/resumo.h"

#include <openssl/evp.h>

#include <QByteArray>

#include <memory>
#include <new>

#include "core/base/arquivo_io.h"

namespace lumora::detail {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx_);
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(ctx_);
}

void Sha256::somar(const void* dados, std::size_t n) {
    EVP_DigestUpdate(ctx_, dados, n);
}

QString Sha256::fechar() {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_, resumo, &n);
    EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(resumo), static_cast<int>(n)).toHex());
}

std::optional<ResumoDeArquivo> resumirArquivo(const QString& caminho, std::stop_token parada,
                                              const std::function<void(std::int64_t)>& lidos) {
    arquivo::Entrada entrada;
    if (!entrada.abrir(caminho).ok()) return std::nullopt;
    constexpr std::size_t tamanhoDoPedaco = 256 * 1024;
    const auto pedaco = std::make_unique_for_overwrite<unsigned char[]>(tamanhoDoPedaco);
    Sha256 sha;
    ResumoDeArquivo r;
    for (;;) {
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
