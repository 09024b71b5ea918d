#pragma once
// Where the motion switch touches the system: Windows' animation setting and its changes,
// and the environment variable.
#include <functional>

namespace lumora::movimento {

// Windows: "show animations in Windows" is off. Elsewhere: false.
bool sistemaSemAnimacao();
// LUMORA_SEM_ANIMACAO=1.
bool ambienteSemAnimacao();
// Calls `mudou` on the UI thread whenever Windows broadcasts a settings change. Needs the
// application object; does nothing on other systems.
void observarSistema(std::function<void()> mudou);

}  // namespace lumora::movimento
