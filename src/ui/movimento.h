#pragma once
// The one motion switch. Motion is off when Windows' "show animations in Windows" is off
// (read live), when the environment has LUMORA_SEM_ANIMACAO=1, or when a test says so. With
// motion off the mosaic stands still at its start, bars and counters jump to their end and
// cross-fades are instant.
#include <QObject>

#include <optional>

namespace lumora::movimento {

bool desligado();

// A duration to animate with: `ms`, or 0 with motion off.
int duracao(int ms);

// Tests force the switch; nullopt hands it back to the system and the environment.
void forcar(std::optional<bool> semMovimento);

// Tells widgets that the switch flipped (the system setting changed, or a test forced it).
class Avisos : public QObject {
    Q_OBJECT
public:
    // Re-reads the switch and emits when it changed.
    void reler();

Q_SIGNALS:
    void mudou(bool semMovimento);

private:
    friend Avisos& avisos();
    Avisos();
    bool ultimo_ = false;
};

Avisos& avisos();

}  // namespace lumora::movimento
