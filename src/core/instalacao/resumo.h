#pragma once
// SHA-256 of the package and of each installed file, for the install record: a re-run with
// the same package repairs only the files that no longer match.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

struct evp_md_ctx_st;

namespace lumora::detail {

// A chunked SHA-256 (OpenSSL's: several times faster than QCryptographicHash).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void somar(const void* dados, std::size_t n);
    // 64 lower-case hex digits; the digest starts again afterwards.
    QString fechar();

private:
    evp_md_ctx_st* ctx_;
};

// The digest of a whole file and its size, or none when it cannot be read. `lidos` hears
// each chunk's length; a stop ends the read with none.
struct ResumoDeArquivo {
    QString sha256;
    std::int64_t tamanho = 0;
};
std::optional<ResumoDeArquivo> resumirArquivo(const QString& caminho, std::stop_token parada = {},
                                              const std::function<void(std::int64_t)>& lidos = {});

}  // namespace lumora::detail
