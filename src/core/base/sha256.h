#pragma once
// A chunked SHA-256 (OpenSSL's: several times faster than QCryptographicHash). Off Windows,
// libcrypto is loaded the first time a digest is taken instead of with the program: mapped
// and relocated before main it cost start-up some 120 page faults and its symbol lookups, for
// nothing the first frame uses. The Windows executable links it in.
#include <QString>

#include <cstddef>
#include <stdexcept>

struct evp_md_ctx_st;

namespace lumora {

class Sha256 {
public:
    // Throws SemSha256 when OpenSSL cannot be loaded or refuses the digest.
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void somar(const void* dados, std::size_t n);
    // 64 lower-case hex digits; the digest starts again afterwards.
    QString fechar();

    struct Funcoes;  // libcrypto's digest functions, bound once (sha256.cpp)

private:
    const Funcoes& f_;
    evp_md_ctx_st* ctx_;
};

// "o SHA-256 não está disponível (…)", in UTF-8.
class SemSha256 : public std::runtime_error {
public:
    explicit SemSha256(const QString& motivo);
};

}  // namespace lumora
