#include "core/base/trabalho.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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

int trabalhosAtivos() {
    Registro& r = registro();
    std::lock_guard trava(r.mutex);
    return r.ativos;
}

bool esperarTrabalhos(int ms) {
    Registro& r = registro();
    std::unique_lock trava(r.mutex);
    return r.mudou.wait_for(trava, std::chrono::milliseconds(ms), [&r] { return r.ativos == 0; });
}

}  // namespace lumora
