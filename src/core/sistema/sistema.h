#pragma once
// Makes the installed client known to Windows for the current user (uninstall script,
// shortcuts, consent record, uninstall entry) and launches it. Only texts are built here;
// sistema_io runs them.
#include <QString>
#include <QStringList>

#include <functional>

#include "core/base/sequencia.h"
#include "core/fluxo/registro.h"

namespace lumora {

// Writes the script, the shortcuts, the consent and the uninstall entry, in that order, on a
// worker thread; the first failure stops the rest and is what the sequence fails with. A
// desktop shortcut that cannot be made is logged and skipped.
Conclusao registrarNoSistema(const RegistroDeInstalacao& r);

// Starts the client detached in its folder, then ends this program with code 0. A client that
// cannot be started fails the sequence and the program keeps running.
Conclusao abrirNoSistema(const QString& pasta);
// The same with the program's end supplied by the caller (tests).
Conclusao abrirNoSistema(const QString& pasta, std::function<void()> encerrar);

// The uninstall script's text, without the byte-order mark.
QString scriptDeDesinstalacao(const QString& pasta);

namespace detail {

QString executavelDoClient(const QString& pasta);
QString caminhoDoScript(const QString& pasta);

// A single-quoted PowerShell literal. PowerShell also ends such a literal at the
// typographic quotes U+2018..U+201B, so those are doubled along with "'".
QString textoPowerShell(const QString& texto);

// The -Command text that creates "lumora.lnk" in the special folder `especial`.
QString comandoDoAtalho(const QString& especial, const QString& alvo, const QString& pasta);

// The uninstall entry's nine `reg add` argument lists, in writing order.
QList<QStringList> argumentosDoReg(const RegistroDeInstalacao& r);

// "PROGRAM saiu com CODE: ERROR" for a tool that exited with a non-zero code.
QString textoDaSaida(const QString& programa, int codigo, const QString& erro);

}  // namespace detail
}  // namespace lumora
