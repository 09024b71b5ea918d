#include "core/base/trava.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <optional>

#include "core/base/caminhos.h"

#ifdef Q_OS_WIN
#include "core/base/sistema_win32.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace lumora {

namespace {

ErroDeSistema emUso() {
    ErroDeSistema e;
    e.causa = Causa::EmUso;
    return e;
}

constexpr int intervalo = 5;  // ms between attempts while another holder has it

#ifdef Q_OS_WIN
// `tentativa` (no error when it took the lock) again every few ms while it fails with
// `ocupado`, another holder's error, for up to `milissegundos`.
template <class Tentativa>
Resultado repetirAte(const Caminho& arquivo, int milissegundos, unsigned long ocupado,
                     Tentativa tentativa) {
    const QDeadlineTimer prazo(milissegundos);
    for (;;) {
        const std::optional<unsigned long> erro = tentativa();
        if (!erro) return {arquivo, {}};
        if (*erro != ocupado)
            return {arquivo, erroDoSistema({static_cast<int>(*erro), std::system_category()})};
        if (prazo.hasExpired()) return {arquivo, emUso()};
        QThread::msleep(intervalo);
    }
}
#else
// Whether the open file `fd` is still the one named `nome`.
bool mesmoArquivo(int fd, const QByteArray& nome) {
    struct stat aberto {};
    struct stat noLugar {};
    return ::fstat(fd, &aberto) == 0 && ::lstat(nome.constData(), &noLugar) == 0 &&
           aberto.st_dev == noLugar.st_dev && aberto.st_ino == noLugar.st_ino;
}
#endif

}  // namespace

Trava::Trava(const Caminho& arquivo, ArquivoDaTrava destino)
    : arquivo_(arquivo.nativo()), destino_(destino) {}

#ifdef Q_OS_WIN

Trava::~Trava() {
    // The handle alone holds a lock whose file goes: closing it is the release.
    win::fecharTrava(alca_, travada_ && destino_ == ArquivoDaTrava::Fica);
}

Resultado Trava::travar(int milissegundos) {
    unsigned long erro = 0;
    if (destino_ == ArquivoDaTrava::Some) {
        // While another holder has it, the file is open with no sharing.
        return repetirAte(arquivo_, milissegundos, 32 /* ERROR_SHARING_VIOLATION */,
                          [&]() -> std::optional<unsigned long> {
                              alca_ = win::abrirTravaQueSome(arquivo_.texto().toStdWString(), erro);
                              travada_ = alca_ != nullptr;
                              if (travada_) return std::nullopt;
                              return erro;
                          });
    }
    alca_ = win::abrirTrava(arquivo_.texto().toStdWString(), erro);
    if (!alca_) return {arquivo_, erroDoSistema({static_cast<int>(erro), std::system_category()})};
    return repetirAte(arquivo_, milissegundos, 33 /* ERROR_LOCK_VIOLATION */,
                      [&]() -> std::optional<unsigned long> {
                          const unsigned long e = win::tentarTravar(alca_);
                          travada_ = e == 0;
                          if (travada_) return std::nullopt;
                          return e;
                      });
}

#else

Trava::~Trava() {
    if (fd_ < 0) return;
    // Removed while still held, and only if it is still this file: a holder waiting on it
    // then finds it gone and locks the new one, so two holders never hold two files of the
    // same name.
    if (travada_ && destino_ == ArquivoDaTrava::Some) {
        const QByteArray nome = QFile::encodeName(arquivo_.texto());
        if (mesmoArquivo(fd_, nome)) ::unlink(nome.constData());
    }
    // Closing the descriptor releases the lock.
    ::close(fd_);
}

Resultado Trava::travar(int milissegundos) {
    Resultado r{arquivo_, {}};
    const QByteArray nome = QFile::encodeName(arquivo_.texto());
    const bool some = destino_ == ArquivoDaTrava::Some;
    const QDeadlineTimer prazo(milissegundos);
    for (;;) {
        fd_ =
            ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC | (some ? O_NOFOLLOW : 0), 0644);
        if (fd_ < 0) {
            r.erro = erroDoSistema({errno, std::generic_category()});
            return r;
        }
        // flock locks belong to the open file, so two threads of one process exclude each
        // other too, not only two processes.
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                r.erro = erroDoSistema({errno, std::generic_category()});
                return r;
            }
            if (prazo.hasExpired()) {
                r.erro = emUso();
                return r;
            }
            QThread::msleep(intervalo);
        }
        if (!some || mesmoArquivo(fd_, nome)) {
            travada_ = true;
            return r;
        }
        // The holder before removed it on release: this file is no longer the lock.
        ::close(fd_);
        fd_ = -1;
    }
}

#endif

}  // namespace lumora
