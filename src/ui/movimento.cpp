/*
 * Decides whether motion is off: a test override wins; otherwise the environment variable or the
 * system setting. One Avisos, created on first use, re-reads the switch on each system change or
 * forcing and emits only when the answer flips.
 */
#include "ui/movimento.h"

#include "ui/movimento_io.h"

namespace lumora::movimento {

namespace {
std::optional<bool> forcado;
}

bool desligado() {
    if (forcado) return *forcado;
    return ambienteSemAnimacao() || sistemaSemAnimacao();
}

int duracao(int ms) {
    return desligado() ? 0 : ms;
}

void forcar(std::optional<bool> semMovimento) {
    forcado = semMovimento;
    avisos().reler();
}

Avisos::Avisos() : ultimo_(desligado()) {
    observarSistema([this] { reler(); });
}

void Avisos::reler() {
    const bool agora = desligado();
    if (agora == ultimo_) return;
    ultimo_ = agora;
    Q_EMIT mudou(agora);
}

Avisos& avisos() {
    static Avisos* a = new Avisos;  // lives as long as the program; widgets connect to it
    return *a;
}

}  // namespace lumora::movimento
