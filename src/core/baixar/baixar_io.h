#pragma once
// The download's contact with the system: the worker with libcurl and OpenSSL. Files go
// through the one file layer (core/base/arquivo_io.h), which keeps the system's error code: a
// full disk must be told apart from any other write failure.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "core/baixar/baixar.h"
#include "core/base/arquivo_io.h"

namespace lumora::detail {

// What the worker is started with.
struct InicioDoTrabalho {
    QByteArray url;
    QString sha256;  // 64 lower-case hex digits
    std::int64_t tamanho = 0;
    QString pasta;        // cache folder, native form
    QString autoridades;  // empty: the system's store
    std::chrono::milliseconds conexao{20000};
    std::chrono::milliseconds inatividade{30000};
    std::int64_t velocidadeMinima = 1024;
    std::chrono::milliseconds janelaDeVelocidade{60000};
};

// The worker's messages to the caller; called on the worker's thread.
struct RespostaDoTrabalho {
    std::function<void(std::int64_t recebidos)> progresso;  // at most once per 100 ms
    std::function<void(const QString& arquivo)> fim;        // complete and verified
    std::function<void(const QString& mensagem)> erro;      // finished sentence
};

// One attempt, start to end, on the calling thread. Sends exactly one of `fim` / `erro`
// unless `parada` is set, in which case it returns quietly as soon as it notices.
void trabalhar(const InicioDoTrabalho& inicio, const RespostaDoTrabalho& resposta,
               std::stop_token parada);

// The download's sequence around one attempt; `trabalhar` below in the program, a stand-in
// in tests (a worker that ends without a word, or with an exception).
using Trabalho =
    std::function<void(const InicioDoTrabalho&, const RespostaDoTrabalho&, std::stop_token)>;
Sequencia<Baixando> sequenciaDoDownload(const InicioDoTrabalho& inicio, Trabalho trabalhar);
// `baixarPacote` with the worker given: the program's is in its network part (app/rede).
Sequencia<Baixando> baixarPacote(const PacoteRemoto& remoto, const OpcoesDoDownload& opcoes,
                                 Trabalho trabalhar);

// Whether `arquivo` already holds the package: exists, has `tamanho` bytes and the digest.
// Reads the file once when the length matches. A read error throws FalhaDoDownload.
bool integro(const QString& arquivo, std::int64_t tamanho, const QString& sha256,
             std::stop_token parada = {});

// The partial file, written sequentially through the file layer.
class ArquivoDeEscrita {
public:
    // Creates or truncates. Does not follow a link in the last component.
    Resultado abrir(const QString& caminho);
    Resultado gravar(const char* dados, std::size_t n);
    Resultado fechar();
    bool aberto() const { return arquivo_.aberta(); }

private:
    arquivo::Saida arquivo_;
};

}  // namespace lumora::detail
