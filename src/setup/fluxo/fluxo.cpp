/*
 * Drives the setup's three steps and the install behind them. A remote package is downloaded in
 * the background from iniciar. Its last progress and finished file are cached, and each event is
 * re-published later to registered listeners. An install opened before the file exists listens to
 * those events, reports them as the first half of a doubled total, and then runs the real install.
 * That install unpacks, then registers, then discards a downloaded package. The space-needed text
 * is computed once and queued to each asker.
 */
#include "setup/fluxo/fluxo.h"

#include <QDebug>

#include "core/disco/disco.h"
#include <QPointer>

#include <memory>

namespace lumora {

QString textoDoPasso(Passo p) {
    switch (p) {
    case Passo::scanner: return QStringLiteral("Passo.scanner");
    case Passo::instalador: return QStringLiteral("Passo.instalador");
    case Passo::instalando: return QStringLiteral("Passo.instalando");
    }
    // A Passo outside the three cases falls through to an empty string.
    return {};
}

OpcoesInstalacao OpcoesInstalacao::copyWith(std::optional<QString> pasta_,
                                            std::optional<bool> atalho_,
                                            std::optional<bool> iniciarComSistema_) const {
    // Each unset argument keeps the current field, so copyWith({}, false) changes only atalho.
    return {pasta_ ? *pasta_ : pasta, atalho_ ? *atalho_ : atalho,
            iniciarComSistema_ ? *iniciarComSistema_ : iniciarComSistema};
}

// Download progress as part of the whole: received bytes count against the caller's total. For
// example, 30 of 100 bytes with a total of 200 gives 30/200.
Progresso progressoDoDownload(const Baixando& b, std::int64_t tamanho, std::int64_t total) {
    Progresso p;
    p.transferencia = std::make_pair(b.recebidos, tamanho);
    p.feitos = b.recebidos;
    p.total = total;
    return p;
}

// Shifts unpack progress into the second half by adding the package size to both counts. For
// example, 50/100 unpacked with a 100-byte package becomes 150/200.
Progresso naSegundaMetade(Progresso p, std::int64_t tamanho) {
    p.feitos += tamanho;
    p.total += tamanho;
    return p;
}

Fluxo::Fluxo(std::optional<QString> pacote, std::optional<PacoteRemoto> remoto,
             OperacoesDoFluxo operacoes, QObject* parent)
    : QObject(parent), pacote_(std::move(pacote)),
      remoto_(pacote_ ? std::nullopt : std::move(remoto)), ops_(std::move(operacoes)) {}

Fluxo::~Fluxo() {
    // Ends the download subscription. Its callbacks also check a QPointer, so a late one does
    // nothing.
    if (assinaturaDoDownload_) assinaturaDoDownload_->cancelar();
    downloads_.clear();
}

void Fluxo::iniciar() {
    // Only the first call can start the background download, and only when there is no local
    // package but a remote one exists.
    if (iniciado_) return;
    iniciado_ = true;
    if (!pacote_ && remoto_) baixar();
}

OpcoesInstalacao Fluxo::opcoesPadrao() const {
    OpcoesInstalacao o;
    // Without a default-folder operation, the folder keeps OpcoesInstalacao's own default.
    if (ops_.pastaDeInstalacaoPadrao) o.pasta = ops_.pastaDeInstalacaoPadrao();
    return o;
}

OpcoesInstalacao Fluxo::opcoes() const { return escolhidas_ ? *escolhidas_ : opcoesPadrao(); }

void Fluxo::ir(Passo p) {
    passo_ = p;
    Q_EMIT passoMudou(p);
}

void Fluxo::continuar() {
    if (passo_ == Passo::scanner) ir(Passo::instalador);
}

void Fluxo::instalar(const OpcoesInstalacao& o) {
    // Accepted only on the installer step, so a second press cannot open a second install.
    if (passo_ != Passo::instalador) return;
    escolhidas_ = o;
    instalacao_ = abrirInstalacao(o);
    ir(Passo::instalando);
}

Sequencia<Progresso> Fluxo::instalacao() {
    // Opened lazily with the chosen or default options when asked before instalar.
    if (!instalacao_) instalacao_ = abrirInstalacao(opcoes());
    return *instalacao_;
}

void Fluxo::tentarDeNovo() {
    // The replaced sequence is signalled so the screen can listen to the new one.
    instalacao_ = abrirInstalacao(opcoes());
    Q_EMIT instalacaoTrocada();
}

// --- background download ---------------------------------------------------------------

int Fluxo::ouvirDownloads(OuvinteDeDownload ouvinte) {
    // Ids only grow, so a stale id passed to pararDeOuvirDownloads erases nothing.
    const int id = proximoOuvinte_++;
    downloads_.emplace(id, std::move(ouvinte));
    return id;
}

void Fluxo::pararDeOuvirDownloads(int id) { downloads_.erase(id); }

void Fluxo::publicar(std::function<void(const OuvinteDeDownload&)> entrega) {
    // Delivered later than published, to whoever still listens then.
    std::vector<int> ids;
    // Ids are snapshotted now: a listener added after publishing misses this event, and one
    // removed before delivery is skipped.
    for (const auto& [id, _] : downloads_) ids.push_back(id);
    // Queued onto this object's thread, so listeners never run inside the download callback. If
    // the Fluxo is destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        this,
        [this, ids, entrega = std::move(entrega)] {
            for (int id : ids) {
                auto it = downloads_.find(id);
                if (it == downloads_.end()) continue;
                // A copy: the listener may stop listening (and be erased) while it runs.
                const OuvinteDeDownload ouvinte = it->second;
                entrega(ouvinte);
            }
        },
        Qt::QueuedConnection);
}

void Fluxo::baixar() {
    // Cleared so a restarted download does not replay the previous run's progress.
    ultimoBaixando_.reset();
    QPointer<Fluxo> eu(this);
    // The cache lets an install opened later start from the last progress, or from the finished
    // file without waiting.
    assinaturaDoDownload_ = ops_.baixar(*remoto_).ouvir(
        [eu](const Baixando& b) {
            if (!eu) return;
            eu->ultimoBaixando_ = b;
            if (b.arquivo) eu->pacoteBaixado_ = b.arquivo;
            eu->publicar([b](const OuvinteDeDownload& o) { o.evento(b); });
        },
        [eu](const Falha& f) {
            if (eu) eu->publicar([f](const OuvinteDeDownload& o) { o.falha(f); });
        },
        [eu] {
            // At the end the subscription is dropped, which instalarDoRemoto reads as no download
            // running.
            if (eu) eu->assinaturaDoDownload_.reset();
        });
}

// --- the install ------------------------------------------------------------------------

Sequencia<Progresso> Fluxo::abrirInstalacao(const OpcoesInstalacao& o) {
    // A local package comes first. With neither a local nor a remote package, the sequence fails
    // with kSemPacote.
    if (pacote_) return instalarDeVerdade(*pacote_, o, false);
    if (!remoto_) return Sequencia<Progresso>::falhando(FalhaNaInstalacao(kSemPacote));
    return instalarDoRemoto(*remoto_, o);
}

Sequencia<Progresso> Fluxo::instalarDoRemoto(const PacoteRemoto& remoto,
                                             const OpcoesInstalacao& o) {
    QPointer<Fluxo> eu(this);
    return Sequencia<Progresso>([eu, remoto, o](Emissor<Progresso> saida) {
        if (!eu) return saida.falha(FalhaNaInstalacao(kSemPacote));
        const std::int64_t S = remoto.tamanho;
        struct Estado {
            std::optional<Assinatura> instalacao;
            std::optional<int> ouvinte;
        };
        // Shared so that the cancel hook and the listeners see the same subscription and listener
        // id after this lambda returns.
        auto estado = std::make_shared<Estado>();
        auto instalar = [eu, o, saida, estado, S](const QString& pacote, bool esperou) {
            estado->instalacao = eu->instalarDeVerdade(pacote, o, true).ouvir(
                [saida, esperou, S](const Progresso& p) {
                    saida.evento(esperou ? naSegundaMetade(p, S) : p);
                },
                [saida](const Falha& f) { saida.falha(f); }, [saida] { saida.fim(); });
        };
        // Cancelling stops listening to the download but leaves the download running. An install
        // already begun is cancelled.
        saida.aoCancelar([eu, estado] {
            if (estado->ouvinte && eu) eu->pararDeOuvirDownloads(*estado->ouvinte);
            if (estado->instalacao) estado->instalacao->cancelar();
        });

        // Already downloaded, so esperou is false and install progress is not shifted into the
        // second half.
        if (eu->pacoteBaixado_) return instalar(*eu->pacoteBaixado_, false);
        // No subscription means no download is running, either never started or already ended, so
        // one is started.
        if (!eu->assinaturaDoDownload_) eu->baixar();
        // Download and install each take half. For example, S = 100 gives 200, where download
        // fills 0..100 and the install 100..200.
        const std::int64_t total = 2 * S;
        // Replays the cached event so the bar does not sit at zero until the next download event.
        if (eu->ultimoBaixando_) saida.evento(progressoDoDownload(*eu->ultimoBaixando_, S, total));
        estado->ouvinte = eu->ouvirDownloads(
            {[eu, saida, estado, instalar, S, total](const Baixando& b) {
                 // Events without a file are plain progress. The first one with a file ends the
                 // listening and hands over to the install.
                 if (!b.arquivo) return saida.evento(progressoDoDownload(b, S, total));
                 if (eu && estado->ouvinte) eu->pararDeOuvirDownloads(*estado->ouvinte);
                 estado->ouvinte.reset();
                 instalar(*b.arquivo, true);
             },
             [eu, saida, estado](const Falha& f) {
                 // A download failure ends the listening and fails this install.
                 if (eu && estado->ouvinte) eu->pararDeOuvirDownloads(*estado->ouvinte);
                 estado->ouvinte.reset();
                 saida.falha(f);
             }});
    });
}

Sequencia<Progresso> Fluxo::instalarDeVerdade(const QString& pacote, const OpcoesInstalacao& o,
                                              bool baixado) {
    QPointer<Fluxo> eu(this);
    return Sequencia<Progresso>([eu, pacote, o, baixado](Emissor<Progresso> saida) {
        // A Fluxo gone by the time this runs becomes a kSemPacote failure.
        if (!eu) return saida.falha(FalhaNaInstalacao(kSemPacote));
        struct Estado {
            std::optional<Assinatura> desempacotar;
            std::optional<Assinatura> registro;
            std::optional<Progresso> final;
            bool falhou = false;
        };
        auto estado = std::make_shared<Estado>();
        saida.aoCancelar([estado] {
            if (estado->desempacotar) estado->desempacotar->cancelar();
            if (estado->registro) estado->registro->cancelar();
        });

        // Emits a copy of the final unpack progress tagged as the registration stage, then
        // registers. The final progress itself is emitted only after registration succeeds.
        auto registrar = [eu, pacote, o, baixado, saida, estado] {
            const Progresso& f = *estado->final;
            Progresso etapa;
            etapa.feitos = f.feitos;
            etapa.total = f.total;
            etapa.bytesGravados = f.bytesGravados;
            etapa.arquivosGravados = f.arquivosGravados;
            etapa.etapa = kEtapaRegistro;
            saida.evento(etapa);
            if (!eu) return saida.falha(FalhaNaInstalacao(kSemPacote));
            const RegistroDeInstalacao r{o.pasta, o.atalho, o.iniciarComSistema, f.bytesGravados};
            estado->registro = eu->ops_.registrarInstalacao(r).ouvir(
                {},
                [saida, estado](const Falha& falha) {
                    // falhou keeps the end callback from also reporting success after this
                    // failure.
                    estado->falhou = true;
                    saida.falha(FalhaNaInstalacao(
                        QStringLiteral("Os arquivos foram gravados, mas não consegui registrar o "
                                       "lumora no Windows: ") +
                        falha.texto));
                },
                [eu, pacote, baixado, saida, estado] {
                    if (estado->falhou) return;
                    // Only a package this flow downloaded is discarded. pacoteBaixado_ is cleared
                    // so a later install downloads again rather than use the removed file.
                    if (baixado && eu) {
                        eu->pacoteBaixado_.reset();
                        if (eu->ops_.descartarPacote)
                            eu->ops_.descartarPacote(pacote).ouvir({});
                    }
                    saida.evento(*estado->final);
                    saida.fim();
                });
        };

        estado->desempacotar = eu->ops_.desempacotarPacote(o.pasta, pacote).ouvir(
            [saida, estado, registrar](const Progresso& p) {
                // Once the completed event is held, anything further from the unpacker is ignored.
                if (estado->final) return;
                // Ordinary progress passes straight through, while the one marked concluido is
                // held back as the final state.
                if (!p.concluido) return saida.evento(p);
                estado->final = p;
                estado->desempacotar->cancelar();
                registrar();
            },
            [saida](const Falha& f) { saida.falha(f); },
            [saida, estado] {
                // An unpack that ends without a concluido event ends the install here. Once final
                // is set, registrar owns the end.
                if (!estado->final) saida.fim();
            });
    });
}

// --- launch and space needed ------------------------------------------------------------

void Fluxo::abrirClient() {
    // The folder comes from the chosen options, or the defaults if none were chosen.
    const QString pasta = opcoes().pasta;
    if (encenado()) {
        const QString linha = QStringLiteral("encenado: abriria o client em ") + pasta;
        qDebug().noquote() << linha;
        Q_EMIT depuracao(linha);
        return;
    }
    QPointer<Fluxo> eu(this);
    // Failure to open the client becomes a user-facing aviso rather than a flow failure.
    ops_.abrirClientInstalado(pasta).ouvir({}, [eu](const Falha& f) {
        if (eu) Q_EMIT eu->aviso(QStringLiteral("Não consegui abrir o lumora: ") + f.texto);
    });
}

void Fluxo::pedirNecessario(QObject* contexto,
                            std::function<void(std::optional<QString>)> entrega) {
    // Once ready, the value is delivered on a later event-loop turn, and only if the context
    // object still exists.
    if (estadoNecessario_ == EstadoNecessario::pronto) {
        QPointer<QObject> c(contexto);
        QMetaObject::invokeMethod(
            this, [c, entrega, v = necessario_] { if (c) entrega(v); }, Qt::QueuedConnection);
        return;
    }
    esperandoNecessario_.emplace_back(contexto, std::move(entrega));
    // Askers queue while pending, so only the first ask starts the source.
    if (estadoNecessario_ == EstadoNecessario::pendente) return;

    estadoNecessario_ = EstadoNecessario::pendente;
    QPointer<Fluxo> eu(this);
    auto pronto = [eu](std::optional<QString> v) {
        // pronto may be called twice, for a value and then the end. Only the first call settles
        // the state.
        if (!eu || eu->estadoNecessario_ == EstadoNecessario::pronto) return;
        eu->estadoNecessario_ = EstadoNecessario::pronto;
        eu->necessario_ = std::move(v);
        // Moved out before delivery, so an asker that asks again during delivery is served as
        // ready instead of being appended to this list.
        auto esperando = std::move(eu->esperandoNecessario_);
        eu->esperandoNecessario_.clear();
        for (auto& [c, f] : esperando)
            if (c) f(eu->necessario_);
    };
    Sequencia<std::optional<QString>> fonte;
    if (pacote_) {
        fonte = ops_.lerNecessario(*pacote_);
    } else if (remoto_) {
        fonte = Sequencia<std::optional<QString>>::de({formatarBytes(remoto_->tamanhoInstalado)});
    } else {
        fonte = Sequencia<std::optional<QString>>::de({std::nullopt});
    }
    // A failure, or an end with no value, settles on nullopt. After a value, pronto ignores the
    // end.
    fonte.ouvir(pronto, [pronto](const Falha&) { pronto(std::nullopt); },
                [pronto] { pronto(std::nullopt); });
}

}  // namespace lumora
