#pragma once
// Checks that something did not happen are made once everything that could have made it
// happen has been delivered, not after a guessed wait.
#include <QCoreApplication>

namespace teste {

// Delivers the calls already queued to this thread, then those they queued in turn, up to
// `geracoes` rounds (a call queued while a round runs waits for the next one).
inline void drenarFila(int geracoes = 16) {
    for (int i = 0; i < geracoes; ++i) QCoreApplication::sendPostedEvents();
}

}  // namespace teste
