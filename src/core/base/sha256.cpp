#include "core/base/sha256.h"

#include <openssl/evp.h>

#include <QByteArray>

#include <type_traits>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#ifndef LUMORA_LIBCRYPTO
#error "LUMORA_LIBCRYPTO names the libcrypto to load (CMakeLists.txt)"
#endif
#endif

namespace lumora {

SemSha256::SemSha256(const QString& motivo)
    : std::runtime_error(
          QStringLiteral("o SHA-256 não está disponível (%1).").arg(motivo).toStdString()) {}

namespace {

struct Funcoes {
    EVP_MD_CTX* (*novo)();
    void (*liberar)(EVP_MD_CTX*);
    int (*iniciar)(EVP_MD_CTX*, const EVP_MD*, ENGINE*);
    int (*somar)(EVP_MD_CTX*, const void*, size_t);
    int (*fechar)(EVP_MD_CTX*, unsigned char*, unsigned int*);
    const EVP_MD* (*sha256)();
};

struct Carga {
    Funcoes f{};
    QString erro;
};

Carga carregar() {
    Carga c;
#ifndef Q_OS_WIN
    // By the name the program was linked against, found where the system's loader would have
    // found it at start-up. Never unloaded.
    void* h = dlopen(LUMORA_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        c.erro = QString::fromLocal8Bit(dlerror());
        return c;
    }
    const auto simbolo = [&](auto& f, const char* nome) {
        f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, nome));
        if (!f && c.erro.isEmpty()) c.erro = QString::fromLatin1(nome);
    };
    simbolo(c.f.novo, "EVP_MD_CTX_new");
    simbolo(c.f.liberar, "EVP_MD_CTX_free");
    simbolo(c.f.iniciar, "EVP_DigestInit_ex");
    simbolo(c.f.somar, "EVP_DigestUpdate");
    simbolo(c.f.fechar, "EVP_DigestFinal_ex");
    simbolo(c.f.sha256, "EVP_sha256");
#else
    c.f = {&EVP_MD_CTX_new,   &EVP_MD_CTX_free,    &EVP_DigestInit_ex,
           &EVP_DigestUpdate, &EVP_DigestFinal_ex, &EVP_sha256};
#endif
    return c;
}

const Funcoes& funcoes() {
    static const Carga carga = carregar();  // once, whichever thread asks first
    if (!carga.erro.isEmpty()) throw SemSha256{carga.erro};
    return carga.f;
}

}  // namespace

Sha256::Sha256() : ctx_(nullptr) {
    const Funcoes& f = funcoes();
    ctx_ = f.novo();
    if (!ctx_ || f.iniciar(ctx_, f.sha256(), nullptr) != 1) {
        f.liberar(ctx_);
        throw SemSha256{QStringLiteral("EVP_DigestInit_ex")};
    }
}

Sha256::~Sha256() {
    funcoes().liberar(ctx_);
}

void Sha256::somar(const void* dados, std::size_t n) {
    funcoes().somar(ctx_, dados, n);
}

QString Sha256::fechar() {
    const Funcoes& f = funcoes();
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    f.fechar(ctx_, resumo, &n);
    f.iniciar(ctx_, f.sha256(), nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(resumo), static_cast<int>(n)).toHex());
}

}  // namespace lumora
