#include "core/base/trava.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "core/base/caminhos.h"

#ifdef Q_OS_WIN
#include "core/base/sistema_win32.h"
#else
#include <fcntl.h>
#include <sys/file.h>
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

}  // namespace

Trava::Trava(const QString& arquivo) : arquivo_(caminhoNativo(arquivo)) {}

#ifdef Q_OS_WIN

Trava::~Trava() {
    win::fecharTrava(alca_, travada_);
}

std::optional<ErroDeSistema> Trava::travar(int milissegundos) {
    unsigned long erro = 0;
    alca_ = win::abrirTrava(arquivo_.toStdWString(), erro);
    if (!alca_) return erroDoSistema({static_cast<int>(erro), std::system_category()});
    const QDeadlineTimer prazo(milissegundos);
    for (;;) {
        const unsigned long e = win::tentarTravar(alca_);
        if (e == 0) {
            travada_ = true;
            return std::nullopt;
        }
        if (e != 33)  // ERROR_LOCK_VIOLATION: another holder has it
            return erroDoSistema({static_cast<int>(e), std::system_category()});
        if (prazo.hasExpired()) return emUso();
        QThread::msleep(intervalo);
    }
}

#else

Trava::~Trava() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

std::optional<ErroDeSistema> Trava::travar(int milissegundos) {
    fd_ = ::open(QFile::encodeName(arquivo_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return erroDoSistema({errno, std::generic_category()});
    const QDeadlineTimer prazo(milissegundos);
    // flock locks belong to the open file, so two threads of one process exclude each other
    // too, not only two processes.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return erroDoSistema({errno, std::generic_category()});
        if (prazo.hasExpired()) return emUso();
        QThread::msleep(intervalo);
    }
    travada_ = true;
    return std::nullopt;
}

#endif

}  // namespace lumora
