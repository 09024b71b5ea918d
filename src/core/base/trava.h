#pragma once
// An exclusive lock on a file, between processes. The system drops it when its holder ends,
// even by a crash, so a stale lock never blocks the next holder.
#include "core/base/arquivo.h"

namespace lumora {

// What becomes of the lock's file once the lock is released.
enum class ArquivoDaTrava {
    // Kept for the next holder.
    Fica,
    // Removed on release, for a folder that must hold only its contents once the work is
    // done. On Windows the system removes it when the holder ends in any way; elsewhere one
    // left by a crash is taken, and removed, by the next holder. A link in its place is
    // never followed.
    Some,
};

class Trava {
public:
    // `arquivo` is created when missing.
    explicit Trava(const Caminho& arquivo, ArquivoDaTrava destino = ArquivoDaTrava::Fica);
    ~Trava();
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

    // Waits up to `milissegundos` for the lock. Fails when the file cannot be opened or
    // locked, with `EmUso` when another holder kept it all that time.
    Resultado travar(int milissegundos);

private:
    Caminho arquivo_;
    ArquivoDaTrava destino_;
#ifdef Q_OS_WIN
    void* alca_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool travada_ = false;
};

}  // namespace lumora
