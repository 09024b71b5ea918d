/*
 * Gives the file layer its openers, chunked readers and writers, and write-then-rename helpers
 * over raw Win32 handles or POSIX descriptors, so each failure keeps the system's own code. Every
 * operation first asks the test seam whether to fail. It then returns a Resultado, or a Contagem
 * carrying a byte count, that holds the path and, on failure, the code worded through
 * erroDoSistema. Saida and Entrada each own one handle that their destructors close, and abrir
 * must succeed before the other calls have a handle to use. gravarPorCima writes a sibling
 * temporary, flushes and closes it, and only then renames it over the target, removing the sibling
 * on any failure.
 */
#include "core/base/arquivo_io.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include "core/base/sistema_win32.h"

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace lumora::arquivo {

namespace {
// The test seam: true, with the failure in `r`, when this operation is to fail.
bool falhou(Operacao op, Resultado& r) {
    return detail::falhaEnsaiada(op, r.erro);
}

// Builds the failed Resultado: the path is kept for the message and the code is turned into an
// ErroDeSistema.
Resultado falha(const QString& caminho, std::error_code ec) {
    return {caminho, erroDoSistema(ec)};
}
}  // namespace

QString falhaAoGravar(const QString& caminho, const ErroDeSistema& erro) {
    // The two-argument arg fills %1 and %2 in one pass, so a path or description that contains %3
    // is not substituted again; the last arg then fills %3. For example, C:\a.txt with code 5
    // gives "não consegui gravar C:\a.txt: <description> (código 5)".
    return QStringLiteral("não consegui gravar %1: %2 (código %3)")
        .arg(caminho, erro.descricao())
        .arg(erro.codigo.value());
}

#ifdef Q_OS_WIN

namespace {
std::error_code ultimoErro() {
    // GetLastError codes belong to the system category, not the generic one used for errno.
    return {static_cast<int>(GetLastError()), std::system_category()};
}

}  // namespace

Saida::~Saida() {
    if (h_) CloseHandle(h_);
}
bool Saida::aberta() const {
    return h_ != nullptr;
}
// The unnamed second parameter is executavel, which is ignored here.
Resultado Saida::abrir(const QString& caminho, bool, bool seguirLink) {
    caminho_ = caminho;
    Resultado r{caminho, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    unsigned long erro = 0;
    // The helper reports its failure code through erro instead of GetLastError, so that code is
    // the one returned on failure.
    h_ = win::abrirParaGravar(caminho.toStdWString(), seguirLink, erro);
    if (!h_) return falha(caminho, {static_cast<int>(erro), std::system_category()});
    return r;
}
Resultado Saida::gravar(const void* dados, std::size_t n) {
    Resultado r{caminho_, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB. A 3 GiB buffer goes as
        // 1, 1 and 1 GiB, and a short write only advances p before the loop continues.
        const DWORD parte = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
        DWORD escritos = 0;
        if (!WriteFile(h_, p, parte, &escritos, nullptr)) return falha(caminho_, ultimoErro());
        p += escritos;
        n -= escritos;
    }
    return r;
}
Resultado Saida::fechar() {
    if (!h_) return {caminho_, {}};
    const BOOL ok = CloseHandle(h_);
    // The handle is cleared before the result is checked, so the destructor never closes it a
    // second time after a failed close.
    h_ = nullptr;
    if (!ok) return falha(caminho_, ultimoErro());
    return {caminho_, {}};
}

Entrada::~Entrada() {
    fechar();
}
Resultado Entrada::abrir(const QString& caminho) {
    caminho_ = caminho;
    Resultado r{caminho, {}};
    if (falhou(Operacao::Leitura, r)) return r;
    // Sharing read, write and delete lets other programs keep using, or even replace, the file
    // while it is read. The sequential-scan hint suits reading from the start in chunks.
    HANDLE h = CreateFileW(caminhoLongo(caminho).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null, so h_ is set only after
    // this check; on failure it stays null and fechar skips it.
    if (h == INVALID_HANDLE_VALUE) return falha(caminho, ultimoErro());
    h_ = h;
    return r;
}
Contagem Entrada::tamanho() const {
    Contagem c{{caminho_, {}}};
    LARGE_INTEGER t;
    if (!GetFileSizeEx(h_, &t))
        c.erro = erroDoSistema(ultimoErro());
    else
        c.bytes = t.QuadPart;
    return c;
}
Contagem Entrada::ler(void* destino, std::size_t n) {
    Contagem c{{caminho_, {}}};
    if (falhou(Operacao::Leitura, c)) return c;
    DWORD lidos = 0;
    // Each read is capped at 1 GiB, so the caller may get fewer bytes than it asked for and must
    // loop until a read returns 0.
    const DWORD parte = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
    if (!ReadFile(h_, destino, parte, &lidos, nullptr))
        c.erro = erroDoSistema(ultimoErro());
    else
        c.bytes = lidos;
    return c;
}
Resultado Entrada::posicionar(std::int64_t posicao) {
    LARGE_INTEGER p;
    p.QuadPart = posicao;
    if (!SetFilePointerEx(h_, p, nullptr, FILE_BEGIN)) return falha(caminho_, ultimoErro());
    return {caminho_, {}};
}
void Entrada::fechar() {
    if (h_) CloseHandle(h_);
    h_ = nullptr;
}

Resultado gravarPorCima(const QString& destino, const QByteArray& bytes, const QString& sufixo) {
    Resultado r{destino, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    std::error_code erro;
    const std::wstring temp = caminhoLongo(destino + sufixo);
    // Share mode 0 keeps the temporary to this handle while it is written, and CREATE_ALWAYS
    // truncates a sibling left over from an earlier run.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return falha(destino, ultimoErro());
    qsizetype feito = 0;
    while (feito < bytes.size() && !erro) {
        DWORD escritos = 0;
        const qsizetype resta = bytes.size() - feito;
        // Writes go in pieces of at most 1 MiB, so 2.5 MiB of bytes become 1, 1 and 0.5 MiB. A
        // failed piece sets erro, which ends the loop.
        const DWORD pedaco = static_cast<DWORD>(resta > (1 << 20) ? (1 << 20) : resta);
        if (!WriteFile(h, bytes.constData() + feito, pedaco, &escritos, nullptr))
            erro = ultimoErro();
        feito += escritos;
    }
    // Flushing before the rename puts the bytes on disk before the name points to them. Only the
    // first error is kept, and the close still runs after an earlier failure so the handle is not
    // left open.
    if (!erro && !FlushFileBuffers(h)) erro = ultimoErro();
    if (!CloseHandle(h) && !erro) erro = ultimoErro();
    if (!erro) {
        if (const unsigned long e = win::substituir(temp, destino.toStdWString()))
            erro = {static_cast<int>(e), std::system_category()};
    }
    if (erro) {
        // On any failure the temporary is deleted, so no sibling is left beside destino.
        DeleteFileW(temp.c_str());
        return falha(destino, erro);
    }
    return r;
}

Resultado substituirPor(const QString& origem, const QString& destino) {
    Resultado r{origem, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    // A nonzero return from win::substituir is the system error code. The failure names origem,
    // the file that did not move.
    if (const unsigned long e = win::substituir(origem.toStdWString(), destino.toStdWString()))
        return falha(origem, {static_cast<int>(e), std::system_category()});
    return r;
}

#else

namespace {
std::error_code ultimoErro() {
    return {errno, std::generic_category()};
}
}  // namespace

Saida::~Saida() {
    if (fd_ >= 0) ::close(fd_);
}
bool Saida::aberta() const {
    return fd_ >= 0;
}
Resultado Saida::abrir(const QString& caminho, bool executavel, bool seguirLink) {
    caminho_ = caminho;
    Resultado r{caminho, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    // When seguirLink is false, O_NOFOLLOW makes open fail if the last component is a symbolic
    // link. The mode applies only when the file is created and is reduced by the umask, and
    // O_TRUNC empties an existing file so writing starts at offset 0.
    const int fd = ::open(QFile::encodeName(caminho).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (seguirLink ? 0 : O_NOFOLLOW),
                          executavel ? 0777 : 0666);
    if (fd < 0) return falha(caminho, ultimoErro());
    fd_ = fd;
    return r;
}
Resultado Saida::gravar(const void* dados, std::size_t n) {
    Resultado r{caminho_, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
        // write may accept fewer bytes than asked, so the loop advances by what was written. EINTR
        // means the call is simply repeated.
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return falha(caminho_, ultimoErro());
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return r;
}
Resultado Saida::fechar() {
    if (fd_ < 0) return {caminho_, {}};
    const int r = ::close(fd_);
    // The descriptor is marked closed before errno is examined, so neither the destructor nor a
    // second fechar closes it again. EINTR from close is not reported as a failure.
    fd_ = -1;
    // A full disk may only show at close (network and some local file systems).
    if (r != 0 && errno != EINTR) return falha(caminho_, ultimoErro());
    return {caminho_, {}};
}

Entrada::~Entrada() {
    fechar();
}
Resultado Entrada::abrir(const QString& caminho) {
    caminho_ = caminho;
    Resultado r{caminho, {}};
    if (falhou(Operacao::Leitura, r)) return r;
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return falha(caminho, ultimoErro());
    struct stat st;
    // open with O_RDONLY succeeds on a directory, so a folder is refused here with EISDIR. If
    // fstat itself fails, the descriptor is kept and later calls report any error.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return falha(caminho, {EISDIR, std::generic_category()});
    }
    fd_ = fd;
    return r;
}
Contagem Entrada::tamanho() const {
    Contagem c{{caminho_, {}}};
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        c.erro = erroDoSistema(ultimoErro());
    else
        c.bytes = st.st_size;
    return c;
}
Contagem Entrada::ler(void* destino, std::size_t n) {
    Contagem c{{caminho_, {}}};
    if (falhou(Operacao::Leitura, c)) return c;
    for (;;) {
        // A short read is returned as it is, 0 means end of file, and a read interrupted by a
        // signal is retried.
        const ssize_t r = ::read(fd_, destino, n);
        if (r >= 0) {
            c.bytes = r;
            return c;
        }
        if (errno == EINTR) continue;
        c.erro = erroDoSistema(ultimoErro());
        return c;
    }
}
Resultado Entrada::posicionar(std::int64_t posicao) {
    if (::lseek(fd_, static_cast<off_t>(posicao), SEEK_SET) < 0)
        return falha(caminho_, ultimoErro());
    return {caminho_, {}};
}
void Entrada::fechar() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Resultado gravarPorCima(const QString& destino, const QByteArray& bytes, const QString& sufixo) {
    Resultado r{destino, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    std::error_code erro;
    const QByteArray temp = QFile::encodeName(destino + sufixo);
    // The temporary gets mode 0644 less the umask, whatever the permissions of the file it
    // replaces.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return falha(destino, ultimoErro());
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + feito, static_cast<size_t>(bytes.size() - feito));
        if (n < 0) {
            if (errno == EINTR) continue;
            erro = ultimoErro();
            break;
        }
        feito += n;
    }
    // fsync runs before the close and the rename so the new contents are on disk before the name
    // points to them. The close runs even after a failure, and only the first error is kept.
    if (!erro && ::fsync(fd) != 0) erro = ultimoErro();
    if (::close(fd) != 0 && !erro) erro = ultimoErro();
    // rename replaces destino in one step, so a reader opening destino gets either the old file or
    // the new one.
    if (!erro && ::rename(temp.constData(), QFile::encodeName(destino).constData()) != 0)
        erro = ultimoErro();
    if (erro) {
        ::unlink(temp.constData());
        return falha(destino, erro);
    }
    return r;
}

Resultado substituirPor(const QString& origem, const QString& destino) {
    Resultado r{origem, {}};
    if (falhou(Operacao::Escrita, r)) return r;
    if (::rename(QFile::encodeName(origem).constData(), QFile::encodeName(destino).constData()))
        return falha(origem, ultimoErro());
    return r;
}

#endif

}  // namespace lumora::arquivo
