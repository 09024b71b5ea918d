#pragma once
// The side of registration and launch that touches the system: files, child processes.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

#include "core/fluxo/registro.h"

namespace lumora::detail {

// Where a tool named "reg" or "powershell" is started from.
using Localizador = std::function<QString(const QString& nome)>;

// Runs a tool and waits for it; none on exit code 0, else the failure's text.
std::optional<QString> rodar(const QString& programa, const QStringList& argumentos,
                             const Localizador& localizar);

// Creates one shortcut "lumora.lnk" in the special folder `especial` (IShellLinkW on Windows;
// elsewhere the powershell stand-in, `localizar` finding it).
std::optional<QString> atalho(const QString& especial, const QString& alvo, const QString& pasta,
                              const Localizador& localizar);

// Every registration step, in order, on the calling thread; none on success, else the first
// failure's text. Stops between steps once `parada` is set. The desktop shortcut is optional:
// its failure goes to `avisos` and the steps after it still run.
std::optional<QString> registrarAgora(const RegistroDeInstalacao& r, std::stop_token parada,
                                      const Localizador& localizar, QStringList* avisos = nullptr);

// Starts the client detached, its folder as working folder; none on success.
std::optional<QString> iniciarClient(const QString& pasta);

}  // namespace lumora::detail
