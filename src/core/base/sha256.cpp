/*
 * Computes SHA-256 through OpenSSL's libcrypto, loaded at run time. The six EVP functions are
 * bound once per process, and a load error is kept and thrown again as SemSha256 on each later
 * construction. Each Sha256 owns one EVP context: somar feeds bytes, and fechar returns the hex
 * digest and restarts the context so the object can hash again.
 */
#include "core/base/sha256.h"

#include <openssl/evp.h>

#include <QByteArray>

#include "core/base/tardia.h"

#ifndef Q_OS_WIN
#ifndef LUMORA_LIBCRYPTO
#error "LUMORA_LIBCRYPTO names the libcrypto to load (CMakeLists.txt)"
#endif
#endif

namespace lumora {

SemSha256::SemSha256(const QString& motivo)
    : std::runtime_error(
          QStringLiteral("o SHA-256 não está disponível (%1).").arg(motivo).toStdString()) {}

// The digest functions of OpenSSL's libcrypto, bound on first use (core/base/tardia.h).
struct Sha256::Funcoes {
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
    decltype(&::EVP_sha256) EVP_sha256;
};

namespace {

using Funcoes = Sha256::Funcoes;

struct Carga {
    Funcoes f{};
    QString erro;
};

Carga carregar() {
    Carga c;
    void* h = LUMORA_ABRIR(LUMORA_LIBCRYPTO, &c.erro);
    LUMORA_LIGAR(c.f, h, &c.erro, EVP_MD_CTX_new);
    LUMORA_LIGAR(c.f, h, &c.erro, EVP_MD_CTX_free);
    LUMORA_LIGAR(c.f, h, &c.erro, EVP_DigestInit_ex);
    LUMORA_LIGAR(c.f, h, &c.erro, EVP_DigestUpdate);
    LUMORA_LIGAR(c.f, h, &c.erro, EVP_DigestFinal_ex);
    LUMORA_LIGAR(c.f, h, &c.erro, EVP_sha256);
    return c;
}

const Funcoes& funcoes() {
    // A static local is initialised once even under concurrent calls. A failed load is never
    // retried, only reported again.
    static const Carga carga = carregar();  // once, whichever thread asks first
    if (!carga.erro.isEmpty()) throw SemSha256{carga.erro};
    return carga.f;
}

}  // namespace

Sha256::Sha256() : f_(funcoes()), ctx_(f_.EVP_MD_CTX_new()) {
    // The constructor frees the context itself before throwing, because a destructor does not run
    // for a constructor that throws.
    if (!ctx_ || f_.EVP_DigestInit_ex(ctx_, f_.EVP_sha256(), nullptr) != 1) {
        f_.EVP_MD_CTX_free(ctx_);
        throw SemSha256{QStringLiteral("EVP_DigestInit_ex")};
    }
}

Sha256::~Sha256() {
    f_.EVP_MD_CTX_free(ctx_);
}

void Sha256::somar(const void* dados, std::size_t n) {
    f_.EVP_DigestUpdate(ctx_, dados, n);
}

QString Sha256::fechar() {
    // EVP_MAX_MD_SIZE bounds any digest. For SHA-256, n comes back as 32, which gives 64 lowercase
    // hex characters.
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    f_.EVP_DigestFinal_ex(ctx_, resumo, &n);
    // Restarting the context here means the next somar begins a new digest instead of continuing
    // the finished one.
    f_.EVP_DigestInit_ex(ctx_, f_.EVP_sha256(), nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(resumo), static_cast<int>(n)).toHex());
}

}  // namespace lumora
