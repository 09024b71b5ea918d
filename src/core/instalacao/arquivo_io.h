#pragma once
// A thin file layer that keeps the operating system's error code (QFile hides it, and the
// install messages are worded from it).
#include <QString>

#include "core/base/caminhos.h"

#include <cstddef>
#include <cstdint>
#include <system_error>

namespace lumora::arquivo {

// The separator of paths handed to this layer.
#ifdef Q_OS_WIN
inline constexpr char16_t separador = u'\\';
#else
inline constexpr char16_t separador = u'/';
#endif

// The operating system's code in Windows' numbering for the codes the messages tell apart
// (5 access denied, 32 file in use, 112 disk full); 0 for any other error.
int codigoDoWindows(const std::error_code& ec);

// Creates `pasta` and its missing parents. An existing folder is fine.
bool criarPastas(const QString& pasta, std::error_code& ec);

// A file written from the start (created or truncated).
class Saida {
public:
    Saida() = default;
    ~Saida();
    Saida(const Saida&) = delete;
    Saida& operator=(const Saida&) = delete;

    // `executavel`: keep the archive's execute bit where the system has one (not Windows).
    bool abrir(const QString& caminho, std::error_code& ec, bool executavel = false);
    bool gravar(const void* dados, std::size_t n, std::error_code& ec);
    bool fechar(std::error_code& ec);
    bool aberta() const;

private:
#ifdef Q_OS_WIN
    void* h_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// A file read from the start, in chunks.
class Entrada {
public:
    Entrada() = default;
    ~Entrada();
    Entrada(const Entrada&) = delete;
    Entrada& operator=(const Entrada&) = delete;

    bool abrir(const QString& caminho, std::error_code& ec);
    std::int64_t tamanho(std::error_code& ec) const;
    // Bytes read (0 at the end), or -1 with `ec` set.
    std::int64_t ler(void* destino, std::size_t n, std::error_code& ec);
    bool posicionar(std::int64_t posicao, std::error_code& ec);
    void fechar();

private:
#ifdef Q_OS_WIN
    void* h_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace lumora::arquivo
