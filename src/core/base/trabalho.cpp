/*
 * Keeps one process-wide count of running workers behind a mutex and a condition variable.
 * rodarEmThread raises the count before starting a detached thread, and that thread lowers it and
 * notifies once the job returns. esperarTrabalhos waits on that count reaching zero. The file also
 * words failure sentences for workers and lowers a thread's priority.
 */
#include "core/base/trabalho.h"

#include "core/base/falhas.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace lumora {
namespace {
// Never destroyed: a detached worker may still announce its end while the program exits.
struct Registro {
    std::mutex mutex;
    std::condition_variable mudou;
    int ativos = 0;
};
Registro& registro() {
    static auto* r = new Registro;
    return *r;
}
}  // namespace

bool rodarEmThread(std::function<void(std::stop_token)> trabalho, std::stop_token parada) {
    Registro& r = registro();
    {
        std::lock_guard trava(r.mutex);
        // The count is raised before the thread exists, so a waiter cannot see zero between the
        // start and the thread's first step.
        ++r.ativos;
    }
    try {
        std::thread([&r, trabalho = std::move(trabalho), parada = std::move(parada)]() mutable {
            trabalho(parada);
            trabalho = nullptr;  // release captured state before announcing the end
            std::lock_guard trava(r.mutex);
            --r.ativos;
            r.mudou.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard trava(r.mutex);
        --r.ativos;
        r.mudou.notify_all();
        return false;
    }
}

namespace detail {

namespace {
QString comMaiuscula(QString s) {
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}
}  // namespace

QString fraseDeParada(const QString& nome, std::exception_ptr excecao) {
    return comMaiuscula(nome) + QStringLiteral(" parou por um erro inesperado: ") +
           descreverFalha(std::move(excecao)) + u'.';
}

QString fraseDeNaoComecou(const QString& nome) {
    return QStringLiteral("Não consegui começar ") + nome +
           QStringLiteral(": o sistema não deixou criar uma linha de execução.");
}

}  // namespace detail

void baixarPrioridadeDestaThread() {
#ifdef Q_OS_WIN
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(Q_OS_LINUX)
    // Linux keeps a nice value per thread; Qt's LowPriority is no change under SCHED_OTHER.
    const auto eu = static_cast<id_t>(::gettid());
    // getpriority can legitimately return -1, so errno is cleared first and checked instead of the
    // result. Five nice steps down, capped at 19: a nice of 17 becomes 19.
    errno = 0;
    const int agora = getpriority(PRIO_PROCESS, eu);
    if (errno == 0) setpriority(PRIO_PROCESS, eu, std::min(agora + 5, 19));
#endif
}

int trabalhosAtivos() {
    Registro& r = registro();
    std::lock_guard trava(r.mutex);
    return r.ativos;
}

bool esperarTrabalhos(int ms) {
    Registro& r = registro();
    std::unique_lock trava(r.mutex);
    // Returns true at once when no worker is active. The predicate also guards against spurious
    // wakeups.
    return r.mudou.wait_for(trava, std::chrono::milliseconds(ms), [&r] { return r.ativos == 0; });
}

}  // namespace lumora
