#pragma once
// Single-listener sequences of events: the one way the download, the unpack, the install
// and the scan report over time.
//
// Contract:
//  - nothing runs until `ouvir` is called; the producer then starts on the listener's thread;
//  - events, at most one failure and the end are delivered on the listener's thread, always
//    later than they were emitted (queued), in emission order;
//  - a failure ends the sequence: the listener sees `aoFalhar` and then `aoFim`;
//  - after `Assinatura::cancelar` nothing more is delivered; the producer's stop token is
//    set and its cancel hooks run (on the listener's thread), so workers stop between chunks;
//  - a sequence may be listened to once; a second listener gets a failure.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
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

// The object through which calls are queued to a listener's thread: one per thread, never
// deleted. A per-sequence object would have to be deleted through the event queue, and at
// exit Qt destroys still-pending calls while it holds that queue's lock.
inline QObject* contextoDaThread() {
    thread_local QObject* contexto = new QObject();
    return contexto;
}

// Shared between the listener side and whatever emits; emitters may live on any thread.
class Canal {
public:
    Canal() : contexto_(contextoDaThread()) {}
    Canal(const Canal&) = delete;
    Canal& operator=(const Canal&) = delete;

    // Thread-safe: queues `f` to run on the listener's thread unless the channel is closed.
    template <class F>
    void postar(std::shared_ptr<Canal> self, F&& f) {
        std::lock_guard trava(mutex_);
        if (terminado_) return;
        QMetaObject::invokeMethod(
            contexto_,
            [self = std::move(self), f = std::forward<F>(f)]() mutable {
                if (self->ativo_) f();
            },
            Qt::QueuedConnection);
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
    std::mutex mutex_;
    bool terminado_ = false;
    QObject* contexto_;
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
        : canal_(std::move(canal)), evento_(std::move(evento)), falha_(std::move(falha)),
          fim_(std::move(fim)) {}

    void evento(T valor) const {
        canal_->postar(canal_, [ev = evento_, v = std::move(valor)] {
            if (*ev) (*ev)(v);
        });
    }
    // Ends the sequence with a failure.
    void falha(Falha f) const {
        auto c = canal_;
        c->postar(c, [c, fa = falha_, fi = fim_, f = std::move(f)] {
            c->ativo_ = false;
            if (*fa) (*fa)(f);
            if (*fi) (*fi)();
        });
        c->terminar();
    }
    // Ends the sequence after the events already emitted.
    void fim() const {
        auto c = canal_;
        c->postar(c, [c, fi = fim_] {
            c->ativo_ = false;
            if (*fi) (*fi)();
        });
        c->terminar();
    }
    // Set once the listener cancels (or the sequence has been delivered its end).
    std::stop_token parada() const { return canal_->parada_.get_token(); }
    bool cancelado() const { return canal_->parada_.stop_requested(); }
    // Runs on the listener's thread when the listener cancels; use it to cancel inner
    // subscriptions. Must be called from the listener's thread (normally from the producer).
    void aoCancelar(std::function<void()> f) const { canal_->aoCancelar_.push_back(std::move(f)); }

private:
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

    bool valida() const { return estado_ != nullptr; }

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

// An asynchronous completion: ends, or fails.
struct Nada {
    bool operator==(const Nada&) const = default;
};
using Conclusao = Sequencia<Nada>;

}  // namespace lumora
