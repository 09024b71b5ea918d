#pragma once
// The time of day, in one place, so a test can set it instead of waiting for it to pass.
#include <chrono>
#include <functional>

namespace lumora {

using Instante = std::chrono::sys_time<std::chrono::microseconds>;

// The system's time, to the microsecond (what the test seam says, when one is set).
Instante agora();

// A seam for tests, process-wide.
namespace ensaio {
// `relogio` answers `agora()` from now on; an empty one gives the system's time back.
void trocarRelogio(std::function<Instante()> relogio);
}  // namespace ensaio

}  // namespace lumora
