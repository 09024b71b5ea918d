#pragma once
// An exclusive lock on a file, between processes. The system drops it when its holder ends,
// even by a crash, so a stale lock never blocks the next holder.
#include <QString>

#include "core/base/arquivo.h"

namespace lumora {

class Trava {
public:
    // `arquivo` is created when missing and never removed: removing it would let two holders
    // lock two different files of the same name.
    explicit Trava(const QString& arquivo);
    ~Trava();
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

    // Waits up to `milissegundos` for the lock. Fails when the file cannot be opened or
    // locked, with `EmUso` when another holder kept it all that time.
    Resultado travar(int milissegundos);

private:
    QString arquivo_;
#ifdef Q_OS_WIN
    void* alca_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool travada_ = false;
};

}  // namespace lumora
