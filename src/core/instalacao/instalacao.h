#pragma once
// Unpacking the client package (a gzip-compressed tar archive) into the install folder.
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "core/base/eventos.h"
#include "core/base/sequencia.h"
#include "core/instalacao/leitor_tar.h"

namespace lumora {

// Unpacks `pacote` into `pasta` on a worker thread. Nothing starts until listened to;
// cancelling stops the worker between chunks (the file being written stays half written).
struct OpcoesDoDesempacote {
    // At most this many bytes of file data; more is a corrupt package. The remote package
    // gets twice its published installed size, so a gzip bomb cannot fill the disk.
    std::optional<std::int64_t> limite;
    // Milliseconds since the start, for the pace of progress; tests drive it.
    std::function<std::int64_t()> relogio;
};
Sequencia<Progresso> desempacotarPacote(const QString& pasta, const QString& pacote,
                                        OpcoesDoDesempacote opcoes = {});

// Asks the programs that hold files of the install in `pasta` (the running client) to close,
// on a worker, and waits for them; fails with the system's words when they would not.
Conclusao fecharClient(const QString& pasta);

// The space the unpacked archive takes, read from the gzip trailer; one event, then end.
Sequencia<std::optional<QString>> lerNecessario(const QString& pacote);

// The same, blocking.
std::optional<QString> necessarioDoPacote(const QString& pacote);

// What the unpack wrote, kept beside the client for the uninstall script: a first line
// `pastaCriadaPeloSetup` or `pastaQueJaExistia`, then one name per line relative to the
// install folder, with backslashes; folders end in one.
inline const QString listaDoQueFoiGravado = QStringLiteral("desinstalar.lista");
inline const QString pastaCriadaPeloSetup = QStringLiteral("criada");
inline const QString pastaQueJaExistia = QStringLiteral("existia");

// The step shown while the new files take the old ones' place.
inline const QString etapaDaTroca = QStringLiteral("trocando os arquivos");
// The step shown while a re-run with the same package checks the installed files.
inline const QString etapaDaConferencia = QStringLiteral("conferindo os arquivos");
// What a repair did, shown with its finished event: "tudo já estava no lugar",
// "1 arquivo reparado", "3 arquivos reparados".
QString textoDoReparo(std::int64_t reparados);

namespace detail {
// The user-facing sentence for what stopped the unpack (ErroDeArquivo, ErroDeFormato, a
// FraseDeFalha shown as it is, anything else as an unexpected stop); `pasta` is the absolute
// install folder.
QString descrever(std::exception_ptr falha, const QString& pasta);
// The install folder in this system's form, made absolute.
QString pastaAbsoluta(const QString& pasta);
}  // namespace detail

}  // namespace lumora
