/*
 * Takes an exclusive lock on a file, creating the file when missing, and holds it until the Trava
 * is destroyed. travar opens the file, then tries a non-blocking lock every 5 ms until the
 * deadline: a LockFileEx byte range on Windows, flock elsewhere. When someone else still holds the
 * lock at the deadline, the result is the EmUso cause; any other failure returns the system error.
 */
#include "core/games/trava_io.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "core/base/caminhos.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace lumora::detail {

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
    if (!alca_) return;
    if (travada_) {
        OVERLAPPED ov{};
        // Unlocks only a lock actually taken, with the same one-byte range at offset 0 that travar
        // locked.
        UnlockFileEx(alca_, 0, 1, 0, &ov);
    }
    CloseHandle(alca_);
}

std::optional<ErroDeSistema> Trava::travar(int milissegundos) {
    const std::wstring nome = arquivo_.toStdWString();
    alca_ = CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (alca_ == INVALID_HANDLE_VALUE) {
        // Reset so the destructor, which tests for null, never closes an invalid handle.
        alca_ = nullptr;
        return erroDoSistema({static_cast<int>(GetLastError()), std::system_category()});
    }
    // With 0 ms the deadline has already passed after the first failed attempt, so exactly one try
    // is made.
    const QDeadlineTimer prazo(milissegundos);
    for (;;) {
        OVERLAPPED ov{};
        if (LockFileEx(alca_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
            travada_ = true;
            return std::nullopt;
        }
        const DWORD e = GetLastError();
        // Lock violation and pending mean another holder; any other code is a real error and ends
        // the wait at once.
        if (e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING)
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
        // A signal that interrupts flock causes an immediate retry without a sleep.
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return erroDoSistema({errno, std::generic_category()});
        if (prazo.hasExpired()) return emUso();
        QThread::msleep(intervalo);
    }
    travada_ = true;
    return std::nullopt;
}

#endif

}  // namespace lumora::detail
