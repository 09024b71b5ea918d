/*
 * Implements the file layer twice: with Win32 handles and long-path prefixes on Windows, and with
 * POSIX descriptors and errno elsewhere. Every failing call stores the system's code in the
 * caller's std::error_code and returns false or -1. codigoDoWindows maps both branches onto the
 * same three numbers, so the messages can be worded the same way on every system. Saida and
 * Entrada each own one handle, released by fechar or by the destructor, and the handle is reset
 * after closing so a second close does nothing. Entrada needs a successful abrir before tamanho,
 * ler or posicionar.
 */
#include "core/instalacao/arquivo_io.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace lumora::arquivo {

#ifdef Q_OS_WIN

namespace {
// Must run right after the failing Win32 call, before any other call can overwrite the thread's
// last error.
std::error_code ultimoErro() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// Long paths: an absolute path goes through \\?\ so MAX_PATH does not apply.
std::wstring longo(const QString& caminho) {
    QString c = caminho;
    c.replace(u'/', u'\\');
    // A path that already has the prefix is returned as is, so the prefix is never doubled.
    if (c.startsWith(QLatin1String("\\\\?\\"))) return c.toStdWString();
    // A share such as \\host\share\a becomes \\?\UNC\host\share\a, and C:\x becomes \\?\C:\x.
    // Relative paths and anything else pass through with only the slashes turned into backslashes.
    if (c.startsWith(QLatin1String("\\\\")))
        c = QStringLiteral("\\\\?\\UNC\\") + c.mid(2);
    else if (c.size() >= 3 && c[1] == u':' && c[2] == u'\\')
        c = QStringLiteral("\\\\?\\") + c;
    return c.toStdWString();
}
}  // namespace

int codigoDoWindows(const std::error_code& ec) {
    // Only system_category values are Windows codes here, so a generic_category code, for example
    // one made from std::errc, yields 0.
    if (ec.category() != std::system_category()) return 0;
    const int v = ec.value();
    return (v == 5 || v == 32 || v == 112) ? v : 0;
}

// Tries the folder itself first. Only on ERROR_PATH_NOT_FOUND does it recurse on the parent and
// then retry, so each missing level costs one failed call before the creation.
bool criarPastas(const QString& pasta, std::error_code& ec) {
    const std::wstring c = longo(pasta);
    if (CreateDirectoryW(c.c_str(), nullptr)) return true;
    DWORD e = GetLastError();
    // ERROR_ALREADY_EXISTS is also reported for a file with that name. The attributes decide: only
    // a directory counts as success, and a file gives back the original error.
    if (e == ERROR_ALREADY_EXISTS) {
        const DWORD a = GetFileAttributesW(c.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return true;
        ec = {static_cast<int>(e), std::system_category()};
        return false;
    }
    if (e == ERROR_PATH_NOT_FOUND) {
        QString p = pasta;
        p.replace(u'/', u'\\');
        while (p.endsWith(u'\\')) p.chop(1);
        // For C:\a\b the parent is C:\a. At C: no separator is left, so i is -1 and the recursion
        // stops.
        const qsizetype i = p.lastIndexOf(u'\\');
        if (i > 0 && !criarPastas(p.left(i), ec)) return false;
        if (CreateDirectoryW(c.c_str(), nullptr)) return true;
        e = GetLastError();
        // On the retry, ALREADY_EXISTS means the folder appeared between the two calls, and it is
        // taken as success.
        if (e == ERROR_ALREADY_EXISTS) return true;
    }
    ec = {static_cast<int>(e), std::system_category()};
    return false;
}

Saida::~Saida() {
    if (h_) CloseHandle(h_);
}
bool Saida::aberta() const {
    return h_ != nullptr;
}
bool Saida::abrir(const QString& caminho, std::error_code& ec, bool) {
    // CREATE_ALWAYS truncates an existing file. FILE_SHARE_READ lets other programs read the file
    // while it is written. The execute flag has no effect here.
    HANDLE h = CreateFileW(longo(caminho).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ec = ultimoErro();
        return false;
    }
    h_ = h;
    return true;
}
bool Saida::gravar(const void* dados, std::size_t n, std::error_code& ec) {
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
        // WriteFile takes a DWORD count, so large buffers go out in pieces of at most 1 GiB, and
        // the pointer advances by the bytes actually written.
        const DWORD parte = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
        DWORD escritos = 0;
        if (!WriteFile(h_, p, parte, &escritos, nullptr)) {
            ec = ultimoErro();
            return false;
        }
        p += escritos;
        n -= escritos;
    }
    return true;
}
bool Saida::fechar(std::error_code& ec) {
    if (!h_) return true;
    // h_ is cleared even when the close fails, so a later fechar or the destructor never closes it
    // again.
    const BOOL ok = CloseHandle(h_);
    h_ = nullptr;
    if (!ok) ec = ultimoErro();
    return ok;
}

Entrada::~Entrada() {
    fechar();
}
bool Entrada::abrir(const QString& caminho, std::error_code& ec) {
    // Sharing read, write and delete lets the file be opened while another program has it open.
    // The sequential-scan flag suits front-to-back reading.
    HANDLE h = CreateFileW(longo(caminho).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ec = ultimoErro();
        return false;
    }
    h_ = h;
    return true;
}
std::int64_t Entrada::tamanho(std::error_code& ec) const {
    LARGE_INTEGER t;
    if (!GetFileSizeEx(h_, &t)) {
        ec = ultimoErro();
        return -1;
    }
    return t.QuadPart;
}
std::int64_t Entrada::ler(void* destino, std::size_t n, std::error_code& ec) {
    DWORD lidos = 0;
    // One call reads at most 1 GiB and may return fewer bytes than n, so callers loop on the
    // count.
    const DWORD parte = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
    if (!ReadFile(h_, destino, parte, &lidos, nullptr)) {
        ec = ultimoErro();
        return -1;
    }
    return lidos;
}
bool Entrada::posicionar(std::int64_t posicao, std::error_code& ec) {
    LARGE_INTEGER p;
    p.QuadPart = posicao;
    if (!SetFilePointerEx(h_, p, nullptr, FILE_BEGIN)) {
        ec = ultimoErro();
        return false;
    }
    return true;
}
void Entrada::fechar() {
    if (h_) CloseHandle(h_);
    h_ = nullptr;
}

#else

namespace {
// errno must still hold the failing call's value, so this is read before any other call runs.
std::error_code ultimoErro() {
    return {errno, std::generic_category()};
}
}  // namespace

// Both categories are accepted. EACCES and EPERM map to 5, ETXTBSY to 32, and ENOSPC and EDQUOT to
// 112.
int codigoDoWindows(const std::error_code& ec) {
    if (ec.category() != std::generic_category() && ec.category() != std::system_category())
        return 0;
    switch (ec.value()) {
        case EACCES:
        case EPERM:
            return 5;
        case ETXTBSY:
            return 32;
        case ENOSPC:
        case EDQUOT:
            return 112;
        default:
            return 0;
    }
}

bool criarPastas(const QString& pasta, std::error_code& ec) {
    const QByteArray c = QFile::encodeName(pasta);
    if (::mkdir(c.constData(), 0777) == 0) return true;
    int e = errno;
    // ENOENT means a parent is missing. The parent is created first and then the mkdir is retried.
    if (e == ENOENT) {
        QString p = pasta;
        while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
        // For /a/b/c the parent is /a/b. At /a the index is 0, so the root itself is never
        // attempted.
        const qsizetype i = p.lastIndexOf(u'/');
        if (i > 0 && !criarPastas(p.left(i), ec)) return false;
        if (::mkdir(c.constData(), 0777) == 0) return true;
        e = errno;
    }
    // This is reached both directly and after the retry, so a folder created meanwhile by someone
    // else still succeeds, while a file of that name does not.
    if (e == EEXIST) {
        struct stat st;
        if (::stat(c.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        e = EEXIST;
    }
    ec = {e, std::generic_category()};
    return false;
}

Saida::~Saida() {
    if (fd_ >= 0) ::close(fd_);
}
bool Saida::aberta() const {
    return fd_ >= 0;
}
bool Saida::abrir(const QString& caminho, std::error_code& ec, bool executavel) {
    // The modes are filtered by the process umask: with 022, an executable gets 0755 and any other
    // file 0644. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(caminho).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, executavel ? 0777 : 0666);
    if (fd < 0) {
        ec = ultimoErro();
        return false;
    }
    fd_ = fd;
    return true;
}
bool Saida::gravar(const void* dados, std::size_t n, std::error_code& ec) {
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
        // write may take fewer bytes than asked. The loop resumes where it stopped, and EINTR
        // retries without advancing.
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            ec = ultimoErro();
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}
bool Saida::fechar(std::error_code& ec) {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    // The descriptor is reset whatever close returned, so it is never closed twice. EINTR counts
    // as success.
    fd_ = -1;
    // A full disk may only show at close (network and some local file systems).
    if (r != 0 && errno != EINTR) {
        ec = ultimoErro();
        return false;
    }
    return true;
}

Entrada::~Entrada() {
    fechar();
}
bool Entrada::abrir(const QString& caminho, std::error_code& ec) {
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = ultimoErro();
        return false;
    }
    struct stat st;
    // Opening a directory read-only succeeds, so it is turned into EISDIR here. If fstat fails,
    // the open stands.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        ec = {EISDIR, std::generic_category()};
        return false;
    }
    fd_ = fd;
    return true;
}
std::int64_t Entrada::tamanho(std::error_code& ec) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        ec = ultimoErro();
        return -1;
    }
    return st.st_size;
}
std::int64_t Entrada::ler(void* destino, std::size_t n, std::error_code& ec) {
    for (;;) {
        // A short count is returned as is, and 0 means end of file. Only EINTR is retried.
        const ssize_t r = ::read(fd_, destino, n);
        if (r >= 0) return r;
        if (errno == EINTR) continue;
        ec = ultimoErro();
        return -1;
    }
}
bool Entrada::posicionar(std::int64_t posicao, std::error_code& ec) {
    if (::lseek(fd_, static_cast<off_t>(posicao), SEEK_SET) < 0) {
        ec = ultimoErro();
        return false;
    }
    return true;
}
void Entrada::fechar() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

#endif

}  // namespace lumora::arquivo
