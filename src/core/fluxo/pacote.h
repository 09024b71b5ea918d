#pragma once
// Where the client package comes from, settled once per run.
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/eventos.h"

namespace lumora {

// The first argument "--pacote=<path>" with a non-empty path, taken verbatim.
std::optional<QString> pacoteDosArgumentos(const QStringList& argumentos);

// Whether this build accepts a package to download named on the command line.
bool pacoteNaLinhaPermitido();

// A package to download named on the command line instead of the build-time one:
// "--pacote-url=https://…", "--pacote-sha256=<64 hex digits>", "--pacote-tamanho=<bytes>",
// and optionally "--pacote-autoridade=<PEM file>", a certificate authority to trust instead
// of the system's store (a local test server). The digest check applies as always.
struct RemotoDaLinha {
    std::optional<PacoteRemoto> remoto;  // none: no such option given, or refused
    QString autoridades;                 // empty: the system's store
    QString erro;                        // not empty: the options were refused, in these words
};
// `permitido` false (release builds) refuses the options altogether.
RemotoDaLinha remotoDosArgumentos(const QStringList& argumentos,
                                  bool permitido = pacoteNaLinhaPermitido());

}  // namespace lumora
