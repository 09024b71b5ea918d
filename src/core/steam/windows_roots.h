#pragma once
// Where Steam may be installed on Windows: registry values, the Program Files folders and
// the usual folder names on every drive.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {

// The drive roots ("C:\\") that exist, from A to Z. Empty on systems without drive letters.
QStringList listarDiscos();
// The same roots: the starting points of the disk search.
QStringList pontosDePartida();

// One registry value of type REG_SZ or REG_EXPAND_SZ (expanded from this process's
// environment), read through the system's "reg" program, with forward slashes turned into
// backslashes and normalised. Absent for a missing value, another type, a failing "reg" or one that
// cannot be started.
std::optional<QString> lerRegistroViaReg(const QString& chave, const QString& valor);
// The same through the given "reg" program, stopped after `limiteMs` (tests pass their own).
std::optional<QString> lerRegistroViaReg(const QString& chave, const QString& valor,
                                         const QString& programa, int limiteMs);
// The value found in the standard output of "reg query KEY /v VALUE".
std::optional<QString> valorDaSaidaDoReg(const QString& saida);

// Candidate Steam roots, normalised with Windows rules, in order, without duplicates
// (compared ignoring case). Existence is not checked.
QStringList raizesWindows(const QProcessEnvironment& ambiente);
// The same with the drive roots given (tests pass folders of their own); a reg that did not
// answer in time is told in `notas`.
QStringList raizesWindows(const QProcessEnvironment& ambiente, const QStringList& discos,
                          QStringList* notas = nullptr);

}  // namespace lumora
