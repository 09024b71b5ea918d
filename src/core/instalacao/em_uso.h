#pragma once
// Who holds the install's files, and asking them to close: the Restart Manager on Windows,
// a stand-in elsewhere (and in tests).
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {

// The names of the programs that hold any of `arquivos` (native paths) open, without
// repeats; empty when none does or the system cannot tell.
QStringList quemSegura(const QStringList& arquivos);

// Asks those programs to close and waits for them; the failure's words, or none.
std::optional<QString> fecharQuemSegura(const QStringList& arquivos);

namespace ensaio {
// From now on `arquivo` is held open by `programa`, until `fecharQuemSegura` is asked for it
// (the program then closes) or `soltarTudo`. Process-wide. Off Windows this is the only
// way a file is ever seen as held.
void segurar(const QString& arquivo, const QString& programa);
void soltarTudo();
}  // namespace ensaio

}  // namespace lumora
