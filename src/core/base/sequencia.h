#pragma once
// Single-listener sequences of events: the one way the download, the unpack, the install
// and the scan report over time.
//
// Contract:
//  - nothing runs until `ouvir` is called; the producer then starts on the listener's thread;
//  - events, at most one failure and the end are delivered on the listener's thread, always
//    later than they were emitted (queued), in emission order; a combinator hands on what
//    its parts deliver in the same turn of the event loop, so a chain of them costs no
//    extra trips;
//  - a failure ends the sequence: the listener sees `aoFalhar` and then `aoFim`;
//  - after `Assinatura::cancelar` nothing more is delivered; the producer's stop token is
//    set and its cancel hooks run (on the listener's thread), so workers stop between chunks;
//  - a sequence may be listened to once; a second listener gets a failure.
//
// Combinators (below `Sequencia`) build a sequence from others without state structs or
// cancel hooks written by hand. Each starts nothing until it is listened to, listens to each
// part at most once, and passes a cancel through to the part that is live at that moment,
// exactly once; a part not yet started is never started after a cancel.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <thread>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumora {

// A failure carried by a sequence. `daInstalacao` marks the pipeline's FalhaNaInstalacao,
// whose text is a finished sentence shown unchanged; any other failure is shown by its text.
struct Falha {
    QString texto;
    bool daInstalacao = false;

    static Falha naInstalacao(QString mensagem) { return {std::move(mensagem), true}; }
    static Falha outra(QString texto) { return {std::move(texto), false}; }
    bool operator==(const Falha&) const = default;
};

namespace detail {

// A thread's queue of calls from other threads. A call goes through this queue, under its
// mutex, rather than through invokeMethod: ThreadSanitizer then sees the hand-off, and the
// call with all it captures is destroyed on the listener's thread once run (a functor given
// to invokeMethod may lose its last reference back on the posting thread, inside Qt, where
// the sanitizer sees no synchronisation at all). Qt only wakes the thread, with one empty
// event per call, which reaches `customEvent` without the event itself being read here.
class Contexto final : public QObject {
public:
    // Thread-safe.
    void postar(std::function<void()> f) {
        {
            std::lock_guard trava(mutex_);
            fila_.push_back(std::move(f));
        }
        QCoreApplication::postEvent(this, new QEvent(tipo()));
    }

protected:
    // One call per event, oldest first: a call that spins a nested event loop leaves the
    // rest to the events still queued.
    void customEvent(QEvent*) override {
        std::function<void()> f;
        {
            std::lock_guard trava(mutex_);
            if (fila_.empty()) return;
            f = std::move(fila_.front());
            fila_.pop_front();
        }
        f();
    }

private:
    static QEvent::Type tipo() {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> fila_;
};

// The object through which calls are queued to a listener's thread: one per thread, never
// deleted. A per-sequence object would have to be deleted through the event queue, and at
// exit Qt destroys still-pending calls while it holds that queue's lock.
inline Contexto* contextoDaThread() {
    thread_local Contexto* contexto = new Contexto();
    return contexto;
}

// Shared between the listener side and whatever emits; emitters may live on any thread.
class Canal {
public:
    Canal() : contexto_(contextoDaThread()), ouvinte_(std::this_thread::get_id()) {}
    Canal(const Canal&) = delete;
    Canal& operator=(const Canal&) = delete;

    // Thread-safe: queues `f` to run on the listener's thread unless the channel is closed.
    template <class F>
    void postar(std::shared_ptr<Canal> self, F&& f) {
        std::lock_guard trava(mutex_);
        if (terminado_) return;
        enfileirar(std::move(self), std::forward<F>(f));
    }
    // For a combinator handing on what one of its parts delivered: on the listener's thread,
    // with nothing of this channel still queued, `f` runs now, inside that delivery; otherwise
    // it is queued behind the rest, so order holds either way.
    template <class F>
    void encaminhar(std::shared_ptr<Canal> self, F&& f) {
        {
            std::lock_guard trava(mutex_);
            if (terminado_) return;
            if (naFila_ > 0 || std::this_thread::get_id() != ouvinte_) {
                enfileirar(std::move(self), std::forward<F>(f));
                return;
            }
        }
        if (ativo_) f();
    }
    // Marks the end of emission: later emissions are dropped.
    bool terminar() {
        std::lock_guard trava(mutex_);
        if (terminado_) return false;
        terminado_ = true;
        return true;
    }

    // Listener-thread side.
    bool ativo_ = true;
    std::stop_source parada_;
    std::vector<std::function<void()>> aoCancelar_;

private:
    // With mutex_ held.
    template <class F>
    void enfileirar(std::shared_ptr<Canal> self, F&& f) {
        ++naFila_;
        contexto_->postar([self = std::move(self), f = std::forward<F>(f)]() mutable {
            {
                std::lock_guard t(self->mutex_);
                --self->naFila_;
            }
            if (self->ativo_) f();
        });
    }

    std::mutex mutex_;
    bool terminado_ = false;
    int naFila_ = 0;
    Contexto* contexto_;
    std::thread::id ouvinte_;
};

}  // namespace detail

// What a producer uses to speak to its listener. Cheap to copy; usable from any thread.
template <class T>
class Emissor {
public:
    Emissor() = default;
    Emissor(std::shared_ptr<detail::Canal> canal,
            std::shared_ptr<std::function<void(const T&)>> evento,
            std::shared_ptr<std::function<void(const Falha&)>> falha,
            std::shared_ptr<std::function<void()>> fim)
        : canal_(std::move(canal)),
          evento_(std::move(evento)),
          falha_(std::move(falha)),
          fim_(std::move(fim)) {}

    void evento(T valor) const { emitir(Via::Fila, std::move(valor)); }
    // Ends the sequence with a failure.
    void falha(Falha f) const { terminarCom(Via::Fila, std::move(f)); }
    // Ends the sequence after the events already emitted.
    void fim() const { terminarCom(Via::Fila, std::nullopt); }
    // The same three for a combinator handing on, from the listener's thread, what one of
    // its parts has just delivered: see `Canal::encaminhar`.
    void encaminharEvento(T valor) const { emitir(Via::Encaminhada, std::move(valor)); }
    void encaminharFalha(Falha f) const { terminarCom(Via::Encaminhada, std::move(f)); }
    void encaminharFim() const { terminarCom(Via::Encaminhada, std::nullopt); }
    // Set once the listener cancels (or the sequence has been delivered its end).
    std::stop_token parada() const { return canal_->parada_.get_token(); }
    bool cancelado() const { return canal_->parada_.stop_requested(); }
    // Runs on the listener's thread when the listener cancels; use it to cancel inner
    // subscriptions. Must be called from the listener's thread (normally from the producer).
    void aoCancelar(std::function<void()> f) const { canal_->aoCancelar_.push_back(std::move(f)); }

private:
    enum class Via { Fila, Encaminhada };

    template <class F>
    void entregar(Via via, F&& f) const {
        if (via == Via::Fila)
            canal_->postar(canal_, std::forward<F>(f));
        else
            canal_->encaminhar(canal_, std::forward<F>(f));
    }
    void emitir(Via via, T valor) const {
        entregar(via, [ev = evento_, v = std::move(valor)] {
            if (*ev) (*ev)(v);
        });
    }
    // Without a failure: the plain end.
    void terminarCom(Via via, std::optional<Falha> f) const {
        auto c = canal_;
        entregar(via, [c, fa = falha_, fi = fim_, f = std::move(f)] {
            c->ativo_ = false;
            c->aoCancelar_.clear();  // nothing left to cancel; hooks may hold their owners
            if (f && *fa) (*fa)(*f);
            if (*fi) (*fi)();
        });
        c->terminar();
    }

    std::shared_ptr<detail::Canal> canal_;
    std::shared_ptr<std::function<void(const T&)>> evento_;
    std::shared_ptr<std::function<void(const Falha&)>> falha_;
    std::shared_ptr<std::function<void()>> fim_;
};

// A listener's handle. Dropping it does not cancel; call `cancelar`.
class Assinatura {
public:
    Assinatura() = default;
    explicit Assinatura(std::shared_ptr<detail::Canal> canal) : canal_(std::move(canal)) {}

    // Stops delivery and asks the producer to stop. Idempotent.
    void cancelar() {
        if (!canal_) return;
        auto c = std::move(canal_);
        canal_.reset();
        if (!c->ativo_ && c->parada_.stop_requested()) return;
        c->ativo_ = false;
        c->terminar();
        c->parada_.request_stop();
        auto ganchos = std::move(c->aoCancelar_);
        c->aoCancelar_.clear();
        for (auto& g : ganchos) g();
    }
    // True while the sequence may still deliver.
    bool ativa() const { return canal_ && canal_->ativo_; }

private:
    std::shared_ptr<detail::Canal> canal_;
};

template <class T>
class Sequencia;

namespace detail {
// A combinator's live parts: the source, and what took its place.
struct Etapas {
    Assinatura fonte;
    Assinatura seguinte;
    bool trocou = false;
};

// Listens to `fonte` and hands everything on to `saida` unchanged.
template <class T>
Assinatura repassar(Sequencia<T> fonte, const Emissor<T>& saida);
// Listens to `fonte`; `aoSucesso` runs for an end that no failure came before (a failure is
// always followed by the end).
template <class T, class E, class F, class S>
Assinatura ouvirComSucesso(Sequencia<T> fonte, E aoEvento, F aoFalhar, S aoSucesso);
}  // namespace detail

template <class T>
class Sequencia {
public:
    using Produtor = std::function<void(Emissor<T>)>;

    Sequencia() = default;
    explicit Sequencia(Produtor produtor)
        : estado_(std::make_shared<Estado>(Estado{std::move(produtor), false})) {}

    static Sequencia falhando(Falha f) {
        return Sequencia([f](Emissor<T> e) { e.falha(f); });
    }
    static Sequencia vazia() {
        return Sequencia([](Emissor<T> e) { e.fim(); });
    }
    static Sequencia de(std::vector<T> valores) {
        return Sequencia([valores](Emissor<T> e) {
            for (const auto& v : valores) e.evento(v);
            e.fim();
        });
    }

    // The sequence `fabrica` makes when it is listened to: state read at that moment (the
    // flow's downloaded package) is current, and a factory that throws nothing but decides
    // to fail can return `falhando`.
    static Sequencia adiada(std::function<Sequencia()> fabrica) {
        return Sequencia([fabrica = std::move(fabrica)](Emissor<T> saida) {
            auto atual = std::make_shared<Assinatura>();
            saida.aoCancelar([atual] { atual->cancelar(); });
            *atual = detail::repassar(fabrica(), saida);
        });
    }

    bool valida() const { return estado_ != nullptr; }

    // Each event through `f`; failure and end as they come. `f` runs on the listener's thread.
    template <class F>
    auto mapear(F f) const {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return Sequencia<U>([fonte = *this, f = std::move(f)](Emissor<U> saida) mutable {
            auto atual = std::make_shared<Assinatura>();
            saida.aoCancelar([atual] { atual->cancelar(); });
            *atual = fonte.ouvir([saida, f](const T& v) mutable { saida.encaminharEvento(f(v)); },
                                 [saida](const Falha& x) { saida.encaminharFalha(x); },
                                 [saida] { saida.encaminharFim(); });
        });
    }

    // The failure through `f` (to put it in a sentence of the caller's); events and end as
    // they come.
    Sequencia mapearFalha(std::function<Falha(const Falha&)> f) const {
        return Sequencia([fonte = *this, f = std::move(f)](Emissor<T> saida) mutable {
            auto atual = std::make_shared<Assinatura>();
            saida.aoCancelar([atual] { atual->cancelar(); });
            *atual = fonte.ouvir([saida](const T& v) { saida.encaminharEvento(v); },
                                 [saida, f](const Falha& x) { saida.encaminharFalha(f(x)); },
                                 [saida] { saida.encaminharFim(); });
        });
    }

    // Then-on-success: this sequence's events, and once it ends without failing, those of
    // the sequence `proxima` makes at that moment. A failure ends everything; `proxima` is
    // then never called.
    Sequencia depois(std::function<Sequencia()> proxima) const {
        return Sequencia([fonte = *this, proxima = std::move(proxima)](Emissor<T> saida) mutable {
            auto st = std::make_shared<detail::Etapas>();
            saida.aoCancelar([st] {
                st->fonte.cancelar();
                st->seguinte.cancelar();
            });
            st->fonte = detail::ouvirComSucesso(
                fonte, [saida](const T& v) { saida.encaminharEvento(v); },
                [saida](const Falha& x) { saida.encaminharFalha(x); },
                [saida, st, proxima] { st->seguinte = detail::repassar(proxima(), saida); });
        });
    }

    // If this sequence fails, the sequence `alternativa(falha)` takes its place; events
    // already delivered stay delivered.
    Sequencia seFalhar(std::function<Sequencia(const Falha&)> alternativa) const {
        return Sequencia(
            [fonte = *this, alternativa = std::move(alternativa)](Emissor<T> saida) mutable {
                auto st = std::make_shared<detail::Etapas>();
                saida.aoCancelar([st] {
                    st->fonte.cancelar();
                    st->seguinte.cancelar();
                });
                st->fonte = detail::ouvirComSucesso(
                    fonte, [saida](const T& v) { saida.encaminharEvento(v); },
                    [saida, st, alternativa](const Falha& x) {
                        st->seguinte = detail::repassar(alternativa(x), saida);
                    },
                    [saida] { saida.encaminharFim(); });
            });
    }

    // `primeiros`, then this sequence's events. This sequence is listened to at once, so
    // nothing it emits meanwhile is missed.
    Sequencia comecandoCom(std::vector<T> primeiros) const {
        return Sequencia(
            [fonte = *this, primeiros = std::move(primeiros)](Emissor<T> saida) mutable {
                for (const T& v : primeiros) saida.evento(v);
                auto atual = std::make_shared<Assinatura>();
                saida.aoCancelar([atual] { atual->cancelar(); });
                *atual = detail::repassar(fonte, saida);
            });
    }

    // Events pass through `antes` until the first one for which `quando` holds. That one is
    // not delivered: this sequence is cancelled there, and the sequence `seguinte(evento)`
    // takes its place. A failure or an end before that ends the whole.
    template <class U>
    Sequencia<U> trocarQuando(std::function<bool(const T&)> quando,
                              std::function<U(const T&)> antes,
                              std::function<Sequencia<U>(const T&)> seguinte) const {
        return Sequencia<U>([fonte = *this, quando = std::move(quando), antes = std::move(antes),
                             seguinte = std::move(seguinte)](Emissor<U> saida) mutable {
            auto st = std::make_shared<detail::Etapas>();
            saida.aoCancelar([st] {
                st->fonte.cancelar();
                st->seguinte.cancelar();
            });
            st->fonte = detail::ouvirComSucesso(
                fonte,
                [saida, st, quando, antes, seguinte](const T& v) {
                    if (st->trocou) return;
                    if (!quando(v)) return saida.encaminharEvento(antes(v));
                    st->trocou = true;
                    st->fonte.cancelar();
                    st->seguinte = detail::repassar(seguinte(v), saida);
                },
                [saida, st](const Falha& x) {
                    if (!st->trocou) saida.encaminharFalha(x);
                },
                [saida, st] {
                    if (!st->trocou) saida.encaminharFim();
                });
        });
    }
    Sequencia trocarQuando(std::function<bool(const T&)> quando,
                           std::function<Sequencia(const T&)> seguinte) const {
        return trocarQuando<T>(
            std::move(quando), [](const T& v) { return v; }, std::move(seguinte));
    }

    Assinatura ouvir(std::function<void(const T&)> aoEvento,
                     std::function<void(const Falha&)> aoFalhar = {},
                     std::function<void()> aoFim = {}) {
        auto canal = std::make_shared<detail::Canal>();
        Emissor<T> emissor(canal,
                           std::make_shared<std::function<void(const T&)>>(std::move(aoEvento)),
                           std::make_shared<std::function<void(const Falha&)>>(std::move(aoFalhar)),
                           std::make_shared<std::function<void()>>(std::move(aoFim)));
        if (!estado_ || estado_->ouvida) {
            emissor.falha(Falha::outra(QStringLiteral("Bad state: a sequência já foi ouvida.")));
        } else {
            estado_->ouvida = true;
            auto produtor = std::move(estado_->produtor);
            produtor(emissor);
        }
        return Assinatura(canal);
    }

private:
    struct Estado {
        Produtor produtor;
        bool ouvida;
    };
    std::shared_ptr<Estado> estado_;
};

namespace detail {
template <class T>
Assinatura repassar(Sequencia<T> fonte, const Emissor<T>& saida) {
    return fonte.ouvir([saida](const T& v) { saida.encaminharEvento(v); },
                       [saida](const Falha& x) { saida.encaminharFalha(x); },
                       [saida] { saida.encaminharFim(); });
}

template <class T, class E, class F, class S>
Assinatura ouvirComSucesso(Sequencia<T> fonte, E aoEvento, F aoFalhar, S aoSucesso) {
    auto falhou = std::make_shared<bool>(false);
    return fonte.ouvir(
        std::move(aoEvento),
        [falhou, aoFalhar = std::move(aoFalhar)](const Falha& x) mutable {
            *falhou = true;
            aoFalhar(x);
        },
        [falhou, aoSucesso = std::move(aoSucesso)]() mutable {
            if (!*falhou) aoSucesso();
        });
}
}  // namespace detail

// Run in series: the parts one after another, each started once the one before has ended
// without failing. The first failure ends the whole; no part after it starts. No parts: an
// empty sequence that ends.
template <class T>
Sequencia<T> emSerie(std::vector<Sequencia<T>> partes) {
    if (partes.empty()) return Sequencia<T>::vazia();
    Sequencia<T> todas = partes.front();
    for (std::size_t i = 1; i < partes.size(); ++i)
        todas = todas.depois([parte = partes[i]] { return parte; });
    return todas;
}

// An asynchronous completion: ends, or fails.
struct Nada {
    bool operator==(const Nada&) const = default;
};
using Conclusao = Sequencia<Nada>;

}  // namespace lumora
