#pragma once
// Worker threads: each runs one job with its own memory, talks back only through the
// sequence's emitter, and stops cooperatively when its stop token is set. No thread is
// ever killed; a cancelled worker finishes its current chunk and returns.
#include <QString>

#include <exception>
#include <functional>
#include <stop_token>
#include <utility>

#include "core/base/sequencia.h"

namespace lumora {

// Starts `trabalho` on a new thread. The thread cleans up after itself.
// Returns false when the thread could not be started. Sequences start their workers through
// `noTrabalhador` below, which also words exceptions; this is the bare form under it.
bool rodarEmThread(std::function<void(std::stop_token)> trabalho, std::stop_token parada);

// Lowers the calling thread below the normal priority, so that a worker busy with the disk
// and the parsers never keeps the interface's thread waiting for a core. Best effort: a
// refusal leaves the priority as it was.
void baixarPrioridadeDestaThread();

// Workers still running, for orderly shutdown and for tests.
int trabalhosAtivos();

// Waits up to `ms` for every worker to end; true when none is left.
bool esperarTrabalhos(int ms);

namespace detail {
// "<Nome> parou por um erro inesperado: <motivo>." for the exception in flight.
QString fraseDeParada(const QString& nome, std::exception_ptr excecao);
// "Não consegui começar <nome>: …" when no thread could be made.
QString fraseDeNaoComecou(const QString& nome);
}  // namespace detail

// How a worker's own failure is marked: `Falha::outra` or `Falha::naInstalacao`.
using FormaDaFalha = Falha (*)(QString);

// Runs `trabalho(e, parada)` on a worker as the body of the sequence that `e` speaks for.
//  - the work emits events and may end the sequence itself (fim or falha);
//  - if it returns without ending it, the sequence ends there;
//  - any exception it lets out becomes the sequence's failure, worded by `fraseDeParada`
//    with `nome` (a noun phrase with its article: "o download", "a instalação");
//  - a thread that cannot be made is a failure too.
// The sequence ends exactly once: whatever is emitted after its end is dropped, and after a
// cancel nothing reaches the listener.
template <class T, class F>
void comecarNoTrabalhador(const Emissor<T>& e, const QString& nome, F trabalho,
                          FormaDaFalha forma = &Falha::outra) {
    auto corpo = [e, nome, forma, trabalho = std::move(trabalho)](std::stop_token parada) mutable {
        try {
            trabalho(e, parada);
        } catch (...) {
            e.falha(forma(detail::fraseDeParada(nome, std::current_exception())));
            return;
        }
        e.fim();
    };
    if (!rodarEmThread(std::move(corpo), e.parada()))
        e.falha(forma(detail::fraseDeNaoComecou(nome)));
}

// A sequence whose producer is `trabalho` on a worker, as `comecarNoTrabalhador` runs it.
// `trabalho` is called as `trabalho(const Emissor<T>&, std::stop_token)`.
template <class T, class F>
Sequencia<T> noTrabalhador(QString nome, F trabalho, FormaDaFalha forma = &Falha::outra) {
    return Sequencia<T>([nome = std::move(nome), trabalho = std::move(trabalho),
                         forma](Emissor<T> e) { comecarNoTrabalhador(e, nome, trabalho, forma); });
}

}  // namespace lumora
