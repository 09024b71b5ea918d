#pragma once
// Download of the client package: one HTTPS GET on a worker thread into the cache folder,
// checked for exact length and SHA-256 before it is handed on. A verified package left by an
// earlier run is reused without any connection.
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>

#include "core/base/arquivo.h"
#include "core/base/eventos.h"
#include "core/base/falhas.h"
#include "core/base/sequencia.h"

namespace lumora {

// One attempt. Listening starts the worker; cancelling stops it between chunks.
Sequencia<Baixando> baixarPacote(const PacoteRemoto& remoto);

// Deletes a downloaded package; a file that is already gone is no failure.
Conclusao descartarPacote(const QString& caminho);

// Settings of one attempt. The program always uses the defaults; tests and the benchmark
// point the cache elsewhere, shorten the inactivity limit and trust their own certificate.
struct OpcoesDoDownload {
    QString pastaDoCache;  // empty: pastaDoCache()
    // PEM file of the authorities to trust instead of the system's store. Certificates are
    // verified either way.
    QString autoridades;
    std::chrono::milliseconds conexao{20000};      // connect and TLS handshake
    std::chrono::milliseconds inatividade{30000};  // longest silence between two chunks
    // A body slower than this on average over each window is a network failure: a server
    // that drips a byte a second never falls silent, and 4 MiB would take 48 days.
    std::int64_t velocidadeMinima = 1024;  // bytes per second
    std::chrono::milliseconds janelaDeVelocidade{60000};
};
Sequencia<Baixando> baixarPacote(const PacoteRemoto& remoto, const OpcoesDoDownload& opcoes);

// The cache folder "lumora", in native form: in the user's temporary folder on Windows, in
// the user's own cache folder elsewhere (never a temporary folder shared by all users).
QString pastaDoCache();
// "client-" + the first 16 digest digits + ".tar.gz" inside `pasta`.
QString arquivoDoPacote(const QString& pasta, const QString& sha256);
// The final file's path + ".parcial".
QString arquivoParcial(const QString& pasta, const QString& sha256);

namespace detail {

// What ended an attempt, before it is worded for the user. Thrown inside the worker.
struct FalhaDoDownload : Erro {
    enum class Tipo {
        recusa,   // the worker's own refusal; `texto()` is the finished sentence
        rede,     // socket, TLS, time-out or HTTP protocol error
        arquivo,  // file-system error: `erro` is the system's, `texto()` our words
        outra,
    };
    FalhaDoDownload(Tipo t, const QString& texto, std::optional<ErroDeSistema> e = {})
        : Erro(texto), tipo(t), erro(std::move(e)) {}

    Tipo tipo = Tipo::outra;
    std::optional<ErroDeSistema> erro;
    // A network failure on the way through a proxy: the proxy (host:port) and what it did.
    enum class NoProxy {
        outra,
        semConexao,   // it could not be reached, or its name not found
        semResposta,  // it took the connection and never answered
        recusou,      // it refused the tunnel with `respostaDoProxy`
    };
    QString proxy{};
    NoProxy noProxy = NoProxy::outra;
    int respostaDoProxy = 0;
};

// The user-facing sentence for a failure of an attempt whose cache folder is `pasta`.
QString descrever(const FalhaDoDownload& falha, const QString& pasta);
// The same for whatever stopped the attempt: anything but a FalhaDoDownload is worded by
// `descreverFalha` after "O download parou: ".
QString descreverFalhaDoDownload(std::exception_ptr falha, const QString& pasta);

}  // namespace detail
}  // namespace lumora
