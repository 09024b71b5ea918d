#pragma once
// Chunked reads and writes that keep the operating system's error code (QFile hides it, and
// messages are worded from it through `erroDoSistema`). Paths here are native; on Windows
// they are normalised and take the long-path prefix (see `caminhoLongo`). Every call goes
// through the test seam of arquivo.h.
#include <QByteArray>
#include <QString>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"

#include <cstddef>
#include <cstdint>

namespace lumora::arquivo {

// The separator of paths handed to this layer.
#ifdef Q_OS_WIN
inline constexpr char16_t separador = u'\\';
#else
inline constexpr char16_t separador = u'/';
#endif

// Writes `bytes` to `destino` through the sibling `destino + sufixo`: the sibling is
// replaced, written, flushed to disk and renamed over `destino` (as substituirPor). A reader of
// `destino` sees the old file or the new one, never half of one. On failure the sibling is removed
// and `destino` is left as it was.
Resultado gravarPorCima(const QString& destino, const QByteArray& bytes, const QString& sufixo);

// Renames `origem` over `destino` (same folder or disk), replacing a file there; a folder
// moves whole to a name that is free. On Windows a file held for a moment (antivirus, the
// search indexer, a running client) is tried again for about 3 s, and one still held is
// reported as in use, not as access denied.
Resultado substituirPor(const QString& origem, const QString& destino);

// The failure text of a write: "não consegui gravar PATH: DESCRIPTION (código N)".
QString falhaAoGravar(const QString& caminho, const ErroDeSistema& erro);

// A count of bytes a call answers (a size, a read); 0 on failure.
struct Contagem : Resultado {
    std::int64_t bytes = 0;
};

// A file written from the start (created or truncated).
class Saida {
public:
    Saida() = default;
    ~Saida();
    Saida(const Saida&) = delete;
    Saida& operator=(const Saida&) = delete;

    // `executavel`: keep the archive's execute bit where the system has one (not Windows).
    // `seguirLink` false: a link in the last component is refused (on Windows a symbolic link,
    // junction or mount point; cloud files are not links), for files made in folders others
    // may write to.
    Resultado abrir(const QString& caminho, bool executavel = false, bool seguirLink = true);
    Resultado gravar(const void* dados, std::size_t n);
    // A file never opened, or already closed, closes fine.
    Resultado fechar();
    bool aberta() const;

private:
    QString caminho_;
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

    Resultado abrir(const QString& caminho);
    Contagem tamanho() const;
    // The bytes read: 0 at the end.
    Contagem ler(void* destino, std::size_t n);
    Resultado posicionar(std::int64_t posicao);
    void fechar();

private:
    QString caminho_;
#ifdef Q_OS_WIN
    void* h_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace lumora::arquivo
