/*
 * Names the cache files, builds one download attempt and words its failures. baixarPacote copies
 * the remote package and the options into an InicioDoTrabalho. sequenciaDoDownload runs the given
 * worker body on a worker through noTrabalhador, turning its three callbacks (bytes so far,
 * finished file, error sentence) into Baixando events, the sequence's end or its failure.
 * descrever and descreverFalhaDoDownload turn a FalhaDoDownload, or any other exception, into the
 * sentence shown to the user, and descartarPacote deletes a package as a Conclusao.
 */
#include "core/baixar/baixar.h"

#include <QDir>
#include <QStandardPaths>

#include <memory>

#include "core/baixar/baixar_io.h"
#include "core/base/arquivo.h"
#include "core/base/trabalho.h"

namespace lumora {

QString pastaDoCache() {
#ifdef Q_OS_WIN
    // The user's own temporary folder: nobody else may write there.
    return QDir::toNativeSeparators(QDir::tempPath() + QStringLiteral("/lumora"));
#else
    // Not the shared /tmp, where anyone could plant a link or swap the package between its
    // check and the unpack: the user's own cache folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // With no cache location known, the temporary folder is used.
    if (base.isEmpty()) base = QDir::tempPath();
    return QDir::toNativeSeparators(base + QStringLiteral("/lumora"));
#endif
}

QString arquivoDoPacote(const QString& pasta, const QString& sha256) {
    // Only the first 16 of the 64 digest digits go into the name, so a digest starting with those
    // 16 digits gives pasta/client-<those 16>.tar.gz.
    return pasta + QDir::separator() + QStringLiteral("client-") + sha256.left(16) +
           QStringLiteral(".tar.gz");
}

QString arquivoParcial(const QString& pasta, const QString& sha256) {
    return arquivoDoPacote(pasta, sha256) + QStringLiteral(".parcial");
}

namespace detail {

namespace {

// Each proxy case has its own sentence naming the proxy; outra falls to the general sentence after
// the switch.
QString naRedeDoProxy(const FalhaDoDownload& falha) {
    using P = FalhaDoDownload::NoProxy;
    switch (falha.noProxy) {
        case P::semConexao:
            return QStringLiteral(
                       "Não consegui me conectar ao proxy %1. Confira o proxy nas configurações "
                       "de rede e tente de novo.")
                .arg(falha.proxy);
        case P::semResposta:
            return QStringLiteral(
                       "O proxy %1 não respondeu. Confira o proxy nas configurações de rede e "
                       "tente de novo.")
                .arg(falha.proxy);
        case P::recusou:
            // The second placeholder is the status the proxy gave the tunnel request, so a refusal
            // with 403 reads "(resposta 403)".
            return QStringLiteral(
                       "O proxy %1 recusou a conexão com o servidor do lumora (resposta %2). "
                       "Confira o proxy nas configurações de rede e tente de novo.")
                .arg(falha.proxy)
                .arg(falha.respostaDoProxy);
        case P::outra:
            break;
    }
    return QStringLiteral(
               "Não consegui baixar o client pelo proxy %1. Confira a internet e o proxy e tente "
               "de novo.")
        .arg(falha.proxy);
}

}  // namespace

QString descrever(const FalhaDoDownload& falha, const QString& pasta) {
    switch (falha.tipo) {
        // A refusal already carries the user's sentence, so it is shown as it is.
        case FalhaDoDownload::Tipo::recusa:
            return falha.texto();
        case FalhaDoDownload::Tipo::rede:
            // The proxy name is set only when the failure happened on the way through a proxy.
            if (!falha.proxy.isEmpty()) return naRedeDoProxy(falha);
            return QStringLiteral(
                "Não consegui baixar o client. Confira a internet e tente de novo.");
        case FalhaDoDownload::Tipo::arquivo:
            // A full disk gets its own sentence without the system's text; every other file error
            // appends our words to the folder.
            if (falha.erro && falha.erro->causa == Causa::DiscoCheio)
                return QStringLiteral("Não há espaço em disco para baixar o client em ") + pasta +
                       QStringLiteral(".");
            return QStringLiteral("Não consegui gravar o download em ") + pasta +
                   QStringLiteral(": ") + falha.texto();
        case FalhaDoDownload::Tipo::outra:
            break;
    }
    // Tipo::outra, and any value the switch does not name, ends here.
    return QStringLiteral("O download parou: ") + falha.texto();
}

QString descreverFalhaDoDownload(std::exception_ptr falha, const QString& pasta) {
    try {
        // Rethrowing is how the stored exception's type is learned; anything that is not a
        // FalhaDoDownload is caught below.
        std::rethrow_exception(falha);
    } catch (const FalhaDoDownload& f) {
        return descrever(f, pasta);
    } catch (...) {
        return QStringLiteral("O download parou: ") + descreverFalha(std::current_exception());
    }
}

}  // namespace detail

namespace detail {

Sequencia<Baixando> baixarPacote(const PacoteRemoto& remoto, const OpcoesDoDownload& opcoes,
                                 Trabalho trabalhar) {
    InicioDoTrabalho inicio;
    inicio.url = remoto.url.toEncoded();
    inicio.sha256 = remoto.sha256;
    inicio.tamanho = remoto.tamanho;
    // An empty cache option means the default folder.
    inicio.pasta = opcoes.pastaDoCache.isEmpty() ? pastaDoCache() : opcoes.pastaDoCache;
    inicio.autoridades = opcoes.autoridades;
    inicio.conexao = opcoes.conexao;
    inicio.inatividade = opcoes.inatividade;
    inicio.velocidadeMinima = opcoes.velocidadeMinima;
    inicio.janelaDeVelocidade = opcoes.janelaDeVelocidade;

    return sequenciaDoDownload(inicio, std::move(trabalhar));
}

Sequencia<Baixando> sequenciaDoDownload(const InicioDoTrabalho& inicio, Trabalho trabalhar) {
    // The emitter queues everything to the listener's thread and drops it once the listener
    // has cancelled, so after a cancel nothing reaches the listener.
    return noTrabalhador<Baixando>(
        QStringLiteral("o download"),
        [inicio, trabalhar](const Emissor<Baixando>& e, std::stop_token parada) {
            // Set by the finish and error callbacks, so a worker that returns without either can
            // be told apart.
            bool disse = false;
            // The announced size is the total of every event, and a finished download reports it
            // as both received and total.
            const std::int64_t total = inicio.tamanho;
            RespostaDoTrabalho resposta{
                [&](std::int64_t recebidos) {
                    e.evento(Baixando{recebidos, total, {}});
                },
                [&](const QString& arquivo) {
                    disse = true;
                    e.evento(Baixando{total, total, arquivo});
                    // The path goes out in one last event before the sequence ends.
                    e.fim();
                },
                [&](const QString& mensagem) {
                    disse = true;
                    e.falha(FalhaNaInstalacao(mensagem));
                },
            };
            // The callbacks hold e and disse by reference, so they are only valid while this call
            // runs.
            trabalhar(inicio, resposta, parada);
            // A silent return after a cancel ends quietly; any other silent return becomes a
            // failure, so a listener is never left waiting.
            if (!disse && !parada.stop_requested())
                e.falha(FalhaNaInstalacao(QStringLiteral("O download parou sem dizer o motivo.")));
        },
        &Falha::naInstalacao);
}

}  // namespace detail

Conclusao descartarPacote(const QString& caminho) {
    return Conclusao([caminho](Emissor<Nada> e) {
        // A file already gone, or one the system will not delete, is left as it is.
        (void)remover(caminho);
        e.fim();
    });
}

}  // namespace lumora
