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

Resultado Trava::travar(int milissegundos) {
    Resultado r{arquivo_, {}};
    unsigned long erro = 0;
    alca_ = win::abrirTrava(arquivo_.toStdWString(), erro);
    if (!alca_) {
        r.erro = erroDoSistema({static_cast<int>(erro), std::system_category()});
        return r;
    }
    const QDeadlineTimer prazo(milissegundos);
    for (;;) {
        const unsigned long e = win::tentarTravar(alca_);
        if (e == 0) {
            travada_ = true;
            return r;
        }
        if (e != 33) {  // ERROR_LOCK_VIOLATION: another holder has it
            r.erro = erroDoSistema({static_cast<int>(e), std::system_category()});
            return r;
        }
        if (prazo.hasExpired()) {
            r.erro = emUso();
            return r;
        }
        QThread::msleep(intervalo);
    }
}

#else

Trava::~Trava() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

Resultado Trava::travar(int milissegundos) {
    Resultado r{arquivo_, {}};
    fd_ = ::open(QFile::encodeName(arquivo_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        r.erro = erroDoSistema({errno, std::generic_category()});
        return r;
    }
    const QDeadlineTimer prazo(milissegundos);
    // flock locks belong to the open file, so two threads of one process exclude each other
    // too, not only two processes.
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
    travada_ = true;
    return r;
}

#endif

}  // namespace lumora
