#pragma once
// Disk helpers: byte formatting for everything shown to the user, the default install folder
// and the free space of a folder's drive.
#include <QString>

#include <cstdint>
#include <optional>

#include "core/base/sequencia.h"

namespace lumora {

// 1 KB = 1024 bytes; B, KB and MB whole; GB and TB with one decimal and a decimal comma.
QString formatarBytes(std::int64_t n);

// The default install folder: LOCALAPPDATA (else USERPROFILE\AppData\Local) + \Programs\lumora.
QString lerPastaPadrao();
QString pastaDeInstalacaoPadrao();

// Free bytes of the drive that holds `pasta`, through powershell and then wmic; none on any
// failure. Blocking: runs child processes.
std::optional<std::int64_t> bytesLivres(const QString& pasta);

// The free space as display text; one event, then end. The tools run on a worker thread.
Sequencia<std::optional<QString>> espacoLivre(const QString& pasta);
Sequencia<std::optional<QString>> lerEspacoLivre(const QString& pasta);

namespace detail {
// The drive letter a path starts with, in upper case; none without one.
std::optional<QChar> letraDoDisco(const QString& caminho);
// powershell's answer: its whole output as a decimal integer.
std::optional<std::int64_t> numeroDoPowershell(const QString& saida);
// wmic's answer: the first "FreeSpace=<digits>".
std::optional<std::int64_t> numeroDoWmic(const QString& saida);
}  // namespace detail

}  // namespace lumora
