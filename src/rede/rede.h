#pragma once
// The program's network part: the package download's worker (libcurl, OpenSSL, the system's
// proxy through Qt Network) and the local channel that brings a running setup forward. On
// Windows it is linked into the one executable. Elsewhere it is a module beside the
// executable (lumora-rede.so), so start-up maps none of those libraries: app/rede_do_programa
// loads it on first use.
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

#include "core/baixar/baixar_io.h"

namespace lumora::rede {

struct Rede {
    int versao;
    std::size_t tamanho;  // sizeof(Rede): a module built against another layout is refused
    // The download's worker body (detail::trabalhar).
    void (*baixar)(const detail::InicioDoTrabalho&, const detail::RespostaDoTrabalho&,
                   std::stop_token);
    // Listens on the local name `nome`, open to the current user only, for later launches;
    // `chamada` runs on the calling thread for each. Null when the name cannot be taken.
    std::unique_ptr<QObject> (*ouvir)(const QString& nome, std::function<void()> chamada);
    // Asks the setup listening on `nome` to come forward, trying for up to `ms` while it
    // starts. False when nobody answered.
    bool (*avisar)(const QString& nome, int ms);
};

// Raised whenever the table above changes.
constexpr int kVersao = 1;

}  // namespace lumora::rede

// The module's one entry: the table when `versao` is the one it was built with, else null.
extern "C" const lumora::rede::Rede* lumora_rede(int versao);
