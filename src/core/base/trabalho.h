#pragma once
// Worker threads: each runs one job with its own memory, talks back only through the
// sequence's emitter, and stops cooperatively when its stop token is set. No thread is
// ever killed; a cancelled worker finishes its current chunk and returns.
#include <functional>
#include <stop_token>

namespace lumora {

// Starts `trabalho` on a new thread. The thread cleans up after itself.
// Returns false when the thread could not be started.
bool rodarEmThread(std::function<void(std::stop_token)> trabalho, std::stop_token parada);

// Workers still running, for orderly shutdown and for tests.
int trabalhosAtivos();

// Waits up to `ms` for every worker to end; true when none is left.
bool esperarTrabalhos(int ms);

}  // namespace lumora
