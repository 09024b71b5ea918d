#include "core/base/trabalho.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace lumora {
namespace {
std::mutex mutexAtivos;
std::condition_variable mudou;
int ativos = 0;
}  // namespace

bool rodarEmThread(std::function<void(std::stop_token)> trabalho, std::stop_token parada) {
    {
        std::lock_guard trava(mutexAtivos);
        ++ativos;
    }
    try {
        std::thread([trabalho = std::move(trabalho), parada = std::move(parada)]() mutable {
            trabalho(parada);
            trabalho = nullptr;  // release captured state before announcing the end
            std::lock_guard trava(mutexAtivos);
            --ativos;
            mudou.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard trava(mutexAtivos);
        --ativos;
        mudou.notify_all();
        return false;
    }
}

int trabalhosAtivos() {
    std::lock_guard trava(mutexAtivos);
    return ativos;
}

bool esperarTrabalhos(int ms) {
    std::unique_lock trava(mutexAtivos);
    return mudou.wait_for(trava, std::chrono::milliseconds(ms), [] { return ativos == 0; });
}

}  // namespace lumora
