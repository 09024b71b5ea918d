/*
 * Drives the setup through scanner, instalador and instalando, and builds the install's progress
 * sequence either from a local package or from a remote one fetched in the background. The
 * background download is stored twice: its last event and its finished file are kept, and each
 * event is re-published through posted tasks to registered listeners. An install opened
 * mid-download can therefore join the download already running. An install unpacks, shows a
 * registration step, registers, discards a downloaded package, and only then passes on the
 * unpack's final report. Callbacks hold a QPointer, so events that arrive after the Fluxo is gone
 * are dropped.
 */
#include "core/fluxo/fluxo.h"

#include <QDebug>

#include <QPointer>
#include "core/disco/disco.h"

#include <memory>

namespace lumora {

QString textoDoPasso(Passo p) {
    switch (p) {
        case Passo::scanner:
            return QStringLiteral("Passo.scanner");
        case Passo::instalador:
            return QStringLiteral("Passo.instalador");
        case Passo::instalando:
            return QStringLiteral("Passo.instalando");
    }
    // Reached only for a value outside the enum's three cases.
    return {};
}

OpcoesInstalacao OpcoesInstalacao::copyWith(std::optional<QString> pasta_,
                                            std::optional<bool> atalho_,
                                            std::optional<bool> iniciarComSistema_) const {
    // Replaces each option only when it is given: copyWith(std::nullopt, false) keeps the folder
    // and the start-with-system choice and turns the shortcut off.
    return {pasta_ ? *pasta_ : pasta, atalho_ ? *atalho_ : atalho,
            iniciarComSistema_ ? *iniciarComSistema_ : iniciarComSistema};
}

Progresso progressoDoDownload(const Baixando& b, std::int64_t tamanho, std::int64_t total) {
    Progresso p;
    // Both halves count received bytes. With S = 100 and 40 received, the transfer reads 40 of 100
    // and the bar reads 40 of total 200.
    p.transferencia = std::make_pair(b.recebidos, tamanho);
    p.feitos = b.recebidos;
    p.total = total;
    return p;
}

Progresso naSegundaMetade(Progresso p, std::int64_t tamanho) {
    // Shifts by the download's size: an unpack report of 30 of 100 with S = 100 becomes 130 of
    // 200.
    p.feitos += tamanho;
    p.total += tamanho;
    return p;
}

Fluxo::Fluxo(std::optional<QString> pacote, std::optional<PacoteRemoto> remoto,
             OperacoesDoFluxo operacoes, QObject* parent)
    : QObject(parent),
      pacote_(std::move(pacote)),
      remoto_(pacote_ ? std::nullopt : std::move(remoto)),
      ops_(std::move(operacoes)) {}

Fluxo::~Fluxo() {
    // Cancels the subscription so the download stops reporting to this object; the listeners are
    // then dropped.
    if (assinaturaDoDownload_) assinaturaDoDownload_->cancelar();
    downloads_.clear();
}

void Fluxo::iniciar() {
    // Lets repeated calls through only once, so a second download is never started here.
    if (iniciado_) return;
    iniciado_ = true;
    if (!pacote_ && remoto_) baixar();
}

OpcoesInstalacao Fluxo::opcoesPadrao() const {
    OpcoesInstalacao o;
    // Without the operation the folder stays an empty QString.
    if (ops_.pastaDeInstalacaoPadrao) o.pasta = ops_.pastaDeInstalacaoPadrao();
    return o;
}

OpcoesInstalacao Fluxo::opcoes() const {
    return escolhidas_ ? *escolhidas_ : opcoesPadrao();
}

void Fluxo::ir(Passo p) {
    passo_ = p;
    Q_EMIT passoMudou(p);
}

void Fluxo::continuar() {
    // Works only from scanner; in any other step the call is ignored.
    if (passo_ == Passo::scanner) ir(Passo::instalador);
}

void Fluxo::instalar(const OpcoesInstalacao& o) {
    // Ignored outside instalador, so a second call after the step changed does not open a second
    // install.
    if (passo_ != Passo::instalador) return;
    escolhidas_ = o;
    // The install is opened before passoMudou fires, so a screen reacting to the signal already
    // finds it through instalacao().
    instalacao_ = abrirInstalacao(o);
    ir(Passo::instalando);
}

Sequencia<Progresso> Fluxo::instalacao() {
    if (!instalacao_) instalacao_ = abrirInstalacao(opcoes());
    return *instalacao_;
}

void Fluxo::tentarDeNovo() {
    // The retry reuses the current options; listeners must fetch the new sequence after
    // instalacaoTrocada.
    instalacao_ = abrirInstalacao(opcoes());
    Q_EMIT instalacaoTrocada();
}

void Fluxo::fecharClientETentarDeNovo() {
    // Without a way to close the client, it retries at once.
    if (!ops_.fecharClient) return tentarDeNovo();
    QPointer<Fluxo> eu(this);
    // The flag is shared because the failure handler and the end handler are separate lambdas.
    auto falhou = std::make_shared<bool>(false);
    // Its end comes after a failure too: only a clean end tries again.
    ops_.fecharClient(opcoes().pasta)
        .ouvir(
            {},
            [eu, falhou](const Falha& f) {
                *falhou = true;
                if (eu) Q_EMIT eu->aviso(f.texto);
            },
            [eu, falhou] {
                if (eu && !*falhou) eu->tentarDeNovo();
            });
}

// --- background download ---------------------------------------------------------------

int Fluxo::ouvirDownloads(OuvinteDeDownload ouvinte) {
    // Ids only increase, so a removed listener's id is not handed out again.
    const int id = proximoOuvinte_++;
    downloads_.emplace(id, std::move(ouvinte));
    return id;
}

void Fluxo::pararDeOuvirDownloads(int id) {
    downloads_.erase(id);
}

void Fluxo::publicar(std::function<void(const OuvinteDeDownload&)> entrega) {
    // Delivered later than published, to whoever still listens then.
    std::vector<int> ids;
    // Ids are taken now, so a listener added between publication and delivery does not get this
    // event.
    for (const auto& [id, _] : downloads_) ids.push_back(id);
    // Through the same queue as every sequence's events.
    detail::contextoDaThread()->postar(
        [eu = QPointer<Fluxo>(this), ids, entrega = std::move(entrega)] {
            // The Fluxo was destroyed before the posted task ran.
            if (!eu) return;
            for (int id : ids) {
                auto it = eu->downloads_.find(id);
                if (it == eu->downloads_.end()) continue;
                // A copy: the listener may stop listening (and be erased) while it runs.
                const OuvinteDeDownload ouvinte = it->second;
                entrega(ouvinte);
                // The listener may have destroyed the Fluxo; stop before touching its map again.
                if (!eu) return;
            }
        });
}

void Fluxo::baixar() {
    // A new download starts with no remembered event, so no stale progress is shown.
    ultimoBaixando_.reset();
    QPointer<Fluxo> eu(this);
    assinaturaDoDownload_ = ops_.baixar(*remoto_).ouvir(
        [eu](const Baixando& b) {
            if (!eu) return;
            eu->ultimoBaixando_ = b;
            // An event that carries the file marks the download as finished; later installs use
            // that file directly.
            if (b.arquivo) eu->pacoteBaixado_ = b.arquivo;
            eu->publicar([b](const OuvinteDeDownload& o) { o.evento(b); });
        },
        [eu](const Falha& f) {
            if (eu) eu->publicar([f](const OuvinteDeDownload& o) { o.falha(f); });
        },
        [eu] {
            // Dropping the handle makes baixando() false, and the next remote install starts a new
            // download.
            if (eu) eu->assinaturaDoDownload_.reset();
        });
}

void Fluxo::pararDownload() {
    if (!assinaturaDoDownload_) return;
    assinaturaDoDownload_->cancelar();
    assinaturaDoDownload_.reset();
}

// --- the install ------------------------------------------------------------------------

Sequencia<Progresso> Fluxo::abrirInstalacao(const OpcoesInstalacao& o) {
    // A local package is passed as not downloaded, so it is never discarded.
    if (pacote_) return instalarDeVerdade(*pacote_, o, false);
    // Staged mode has nothing to install and fails with kSemPacote.
    if (!remoto_) return Sequencia<Progresso>::falhando(FalhaNaInstalacao(kSemPacote));
    return instalarDoRemoto(*remoto_, o);
}

Sequencia<Baixando> Fluxo::downloadsPublicados() {
    QPointer<Fluxo> eu(this);
    return Sequencia<Baixando>([eu](Emissor<Baixando> e) {
        if (!eu) return e.falha(FalhaNaInstalacao(kSemPacote));
        // Shared because the failure handler needs the id that ouvirDownloads returns only after
        // the handler is built.
        auto id = std::make_shared<int>();
        // Handed on within the publication's own turn of the event loop.
        *id = eu->ouvirDownloads({[e](const Baixando& b) { e.encaminharEvento(b); },
                                  [e, eu, id](const Falha& f) {
                                      // After a failure nothing more is published to this
                                      // listener, so it stops listening.
                                      if (eu) eu->pararDeOuvirDownloads(*id);
                                      e.encaminharFalha(f);
                                  }});
        e.aoCancelar([eu, id] {
            if (eu) eu->pararDeOuvirDownloads(*id);
        });
    });
}

Sequencia<Progresso> Fluxo::instalarDoRemoto(const PacoteRemoto& remoto,
                                             const OpcoesInstalacao& o) {
    QPointer<Fluxo> eu(this);
    return Sequencia<Progresso>::adiada([eu, remoto, o]() -> Sequencia<Progresso> {
        if (!eu) return Sequencia<Progresso>::falhando(FalhaNaInstalacao(kSemPacote));
        const std::int64_t S = remoto.tamanho;
        // Already downloaded: the install runs alone on its own bar, without a download half.
        if (eu->pacoteBaixado_) return eu->instalarDeVerdade(*eu->pacoteBaixado_, o, true);
        // Restarts the download if none is running, for example after a failed one.
        if (!eu->assinaturaDoDownload_) eu->baixar();
        // The bar's first half is the download; its second half, the install.
        const std::int64_t total = 2 * S;
        std::vector<Progresso> primeiros;
        // Seeds the bar with the last known event, so joining mid-download does not start from
        // zero.
        if (eu->ultimoBaixando_)
            primeiros.push_back(progressoDoDownload(*eu->ultimoBaixando_, S, total));
        // Download events become first-half progress until one carries the file. That event hands
        // over to the real install, whose reports are shifted into the second half.
        return eu->downloadsPublicados()
            .trocarQuando<Progresso>(
                [](const Baixando& b) { return b.arquivo.has_value(); },
                [S, total](const Baixando& b) { return progressoDoDownload(b, S, total); },
                [eu, o, S](const Baixando& b) -> Sequencia<Progresso> {
                    if (!eu) return Sequencia<Progresso>::falhando(FalhaNaInstalacao(kSemPacote));
                    return eu->instalarDeVerdade(*b.arquivo, o, true)
                        .mapear([S](const Progresso& p) { return naSegundaMetade(p, S); });
                })
            .comecandoCom(std::move(primeiros));
    });
}

Sequencia<Progresso> Fluxo::instalarDeVerdade(const QString& pacote, const OpcoesInstalacao& o,
                                              bool baixado) {
    QPointer<Fluxo> eu(this);
    // Registration, once the files are written: the step's own report, the registration,
    // and then the unpack's final report, held back until here.
    auto registrar = [eu, pacote, o, baixado](const Progresso& final) {
        // Copies the final counters, so the bar holds still while the label shows the registration
        // step.
        Progresso etapa;
        etapa.feitos = final.feitos;
        etapa.total = final.total;
        etapa.bytesGravados = final.bytesGravados;
        etapa.arquivosGravados = final.arquivosGravados;
        etapa.etapa = kEtapaRegistro;
        const RegistroDeInstalacao r{o.pasta, o.atalho, o.iniciarComSistema, final.bytesGravados};
        return emSerie<Progresso>({
            Sequencia<Progresso>::de({etapa}),
            Sequencia<Progresso>::adiada([eu, r]() -> Sequencia<Progresso> {
                if (!eu) return Sequencia<Progresso>::falhando(FalhaNaInstalacao(kSemPacote));
                return eu->ops_.registrarInstalacao(r)
                    .mapear([](const Nada&) { return Progresso{}; })
                    .mapearFalha([](const Falha& falha) {
                        // Worded so the user knows the files are already on disk and only the
                        // registration failed.
                        return FalhaNaInstalacao(
                            QStringLiteral("Os arquivos foram gravados, mas não consegui "
                                           "registrar o lumora no Windows: ") +
                            falha.texto);
                    });
            }),
            Sequencia<Progresso>::adiada([eu, pacote, baixado, final] {
                // Only a downloaded package is discarded, and the discard's outcome is ignored.
                // Clearing pacoteBaixado_ makes a later remote install download again.
                if (baixado && eu) {
                    eu->pacoteBaixado_.reset();
                    if (eu->ops_.descartarPacote) eu->ops_.descartarPacote(pacote).ouvir({});
                }
                // The final report comes last, so a listener sees concluido only after the
                // registration succeeded.
                return Sequencia<Progresso>::de({final});
            }),
        });
    };
    return Sequencia<Progresso>::adiada([eu, pacote, o, registrar]() -> Sequencia<Progresso> {
        if (!eu) return Sequencia<Progresso>::falhando(FalhaNaInstalacao(kSemPacote));
        return eu->ops_.desempacotarPacote(o.pasta, pacote)
            .trocarQuando([](const Progresso& p) { return p.concluido; }, registrar);
    });
}

// --- launch and space needed ------------------------------------------------------------

void Fluxo::abrirClient() {
    const QString pasta = opcoes().pasta;
    // In staged mode nothing is installed, so only the would-be launch is logged and emitted.
    if (encenado()) {
        const QString linha = QStringLiteral("encenado: abriria o client em ") + pasta;
        qDebug().noquote() << linha;
        Q_EMIT depuracao(linha);
        return;
    }
    QPointer<Fluxo> eu(this);
    ops_.abrirClientInstalado(pasta).ouvir({}, [eu](const Falha& f) {
        if (eu) Q_EMIT eu->aviso(QStringLiteral("Não consegui abrir o lumora: ") + f.texto);
    });
}

void Fluxo::pedirNecessario(QObject* contexto,
                            std::function<void(std::optional<QString>)> entrega) {
    // A known answer is always delivered through a posted task, never inside this call, and only
    // while both the context and the Fluxo still exist.
    if (estadoNecessario_ == EstadoNecessario::pronto) {
        detail::contextoDaThread()->postar([c = QPointer<QObject>(contexto),
                                            eu = QPointer<Fluxo>(this), entrega, v = necessario_] {
            if (c && eu) entrega(v);
        });
        return;
    }
    esperandoNecessario_.emplace_back(contexto, std::move(entrega));
    // A computation is already running; the request just waits in the queue.
    if (estadoNecessario_ == EstadoNecessario::pendente) return;

    estadoNecessario_ = EstadoNecessario::pendente;
    QPointer<Fluxo> eu(this);
    auto pronto = [eu](std::optional<QString> v) {
        // Only the first result counts: the event and then the end both call this, and the end
        // becomes a no-op.
        if (!eu || eu->estadoNecessario_ == EstadoNecessario::pronto) return;
        eu->estadoNecessario_ = EstadoNecessario::pronto;
        eu->necessario_ = std::move(v);
        // The queue is moved out before delivery, so a callback that asks again during the loop
        // neither changes the list being walked nor lands in it.
        auto esperando = std::move(eu->esperandoNecessario_);
        eu->esperandoNecessario_.clear();
        for (auto& [c, f] : esperando)
            if (c) f(eu->necessario_);
    };
    Sequencia<std::optional<QString>> fonte;
    if (pacote_) {
        fonte = ops_.lerNecessario(*pacote_);
    } else if (remoto_) {
        // Remote mode knows the installed size up front: 1610612736 bytes shows as 1,5 GB.
        fonte = Sequencia<std::optional<QString>>::de({formatarBytes(remoto_->tamanhoInstalado)});
    } else {
        fonte = Sequencia<std::optional<QString>>::de({std::nullopt});
    }
    // A failure, or an end with no event, settles the answer as none.
    fonte.ouvir(
        pronto, [pronto](const Falha&) { pronto(std::nullopt); },
        [pronto] { pronto(std::nullopt); });
}

}  // namespace lumora
