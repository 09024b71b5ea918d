#include "core/base/arquivo_io.h"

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

namespace {
// The test seam: true, with `ec` set, when this operation is to fail.
bool falhou(Operacao op, std::error_code& ec) {
    if (auto f = detail::falhaEnsaiada(op)) {
        ec = *f;
        return true;
    }
    return false;
}
}  // namespace

bool criarPastas(const QString& pasta, std::error_code& ec) {
    if (auto e = lumora::criarPastas(pasta)) {
        ec = e->codigo;
        return false;
    }
    return true;
}

QString falhaAoGravar(const QString& caminho, const std::error_code& erro) {
    return QStringLiteral("não consegui gravar %1: %2 (código %3)")
        .arg(caminho, descreverErro(erro))
        .arg(erro.value());
}

#ifdef Q_OS_WIN

namespace {
std::error_code ultimoErro() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

}  // namespace

Saida::~Saida() {
    if (h_) CloseHandle(h_);
}
bool Saida::aberta() const {
    return h_ != nullptr;
}
bool Saida::abrir(const QString& caminho, std::error_code& ec, bool, bool) {
    if (falhou(Operacao::Escrita, ec)) return false;
    HANDLE h = CreateFileW(caminhoLongo(caminho).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ec = ultimoErro();
        return false;
    }
    h_ = h;
    return true;
}
bool Saida::gravar(const void* dados, std::size_t n, std::error_code& ec) {
    if (falhou(Operacao::Escrita, ec)) return false;
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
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
    const BOOL ok = CloseHandle(h_);
    h_ = nullptr;
    if (!ok) ec = ultimoErro();
    return ok;
}

Entrada::~Entrada() {
    fechar();
}
bool Entrada::abrir(const QString& caminho, std::error_code& ec) {
    if (falhou(Operacao::Leitura, ec)) return false;
    HANDLE h = CreateFileW(caminhoLongo(caminho).c_str(), GENERIC_READ,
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
    if (falhou(Operacao::Leitura, ec)) return -1;
    DWORD lidos = 0;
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

std::error_code gravarPorCima(const QString& destino, const QByteArray& bytes,
                              const QString& sufixo) {
    std::error_code erro;
    if (falhou(Operacao::Escrita, erro)) return erro;
    const std::wstring temp = caminhoLongo(destino + sufixo);
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ultimoErro();
    qsizetype feito = 0;
    while (feito < bytes.size() && !erro) {
        DWORD escritos = 0;
        const qsizetype resta = bytes.size() - feito;
        const DWORD pedaco = static_cast<DWORD>(resta > (1 << 20) ? (1 << 20) : resta);
        if (!WriteFile(h, bytes.constData() + feito, pedaco, &escritos, nullptr))
            erro = ultimoErro();
        feito += escritos;
    }
    if (!erro && !FlushFileBuffers(h)) erro = ultimoErro();
    if (!CloseHandle(h) && !erro) erro = ultimoErro();
    if (!erro && !MoveFileExW(temp.c_str(), caminhoLongo(destino).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        erro = ultimoErro();
    if (erro) DeleteFileW(temp.c_str());
    return erro;
}

std::error_code renomear(const QString& de, const QString& para) {
    std::error_code erro;
    if (falhou(Operacao::Escrita, erro)) return erro;
    if (!MoveFileExW(caminhoLongo(de).c_str(), caminhoLongo(para).c_str(),
                     MOVEFILE_REPLACE_EXISTING))
        return ultimoErro();
    return {};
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
bool Saida::abrir(const QString& caminho, std::error_code& ec, bool executavel, bool seguirLink) {
    if (falhou(Operacao::Escrita, ec)) return false;
    const int fd = ::open(QFile::encodeName(caminho).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (seguirLink ? 0 : O_NOFOLLOW),
                          executavel ? 0777 : 0666);
    if (fd < 0) {
        ec = ultimoErro();
        return false;
    }
    fd_ = fd;
    return true;
}
bool Saida::gravar(const void* dados, std::size_t n, std::error_code& ec) {
    if (falhou(Operacao::Escrita, ec)) return false;
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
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
    if (falhou(Operacao::Leitura, ec)) return false;
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = ultimoErro();
        return false;
    }
    struct stat st;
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
    if (falhou(Operacao::Leitura, ec)) return -1;
    for (;;) {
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

std::error_code gravarPorCima(const QString& destino, const QByteArray& bytes,
                              const QString& sufixo) {
    std::error_code erro;
    if (falhou(Operacao::Escrita, erro)) return erro;
    const QByteArray temp = QFile::encodeName(destino + sufixo);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ultimoErro();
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
    if (!erro && ::fsync(fd) != 0) erro = ultimoErro();
    if (::close(fd) != 0 && !erro) erro = ultimoErro();
    if (!erro && ::rename(temp.constData(), QFile::encodeName(destino).constData()) != 0)
        erro = ultimoErro();
    if (erro) ::unlink(temp.constData());
    return erro;
}

std::error_code renomear(const QString& de, const QString& para) {
    std::error_code erro;
    if (falhou(Operacao::Escrita, erro)) return erro;
    if (::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) != 0)
        return ultimoErro();
    return {};
}

#endif

}  // namespace lumora::arquivo
