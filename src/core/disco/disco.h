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

// The free space as display text; one event, then end. Read on a worker thread: a network
// drive may take its time to answer.
Sequencia<std::optional<QString>> espacoLivre(const QString& pasta);
Sequencia<std::optional<QString>> lerEspacoLivre(const QString& pasta);

}  // namespace lumora
