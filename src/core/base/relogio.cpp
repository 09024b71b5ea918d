/*
 * Gives the current time to the microsecond, or the answer of a test clock set by
 * ensaio::trocarRelogio, shared process-wide under a mutex.
 */
#include "core/base/relogio.h"

#include <mutex>

namespace lumora {

namespace {
std::mutex travaDoEnsaio;
std::function<Instante()> relogioDoEnsaio;
}  // namespace

Instante agora() {
    {
        std::lock_guard trava(travaDoEnsaio);
        if (relogioDoEnsaio) return relogioDoEnsaio();
    }
    // floor truncates toward the past any ticks of system_clock finer than a microsecond.
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

namespace ensaio {
void trocarRelogio(std::function<Instante()> relogio) {
    std::lock_guard trava(travaDoEnsaio);
    relogioDoEnsaio = std::move(relogio);
}
}  // namespace ensaio

}  // namespace lumora
