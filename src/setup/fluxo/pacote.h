#pragma once
// Where the client package comes from, settled once per run.
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {

// The first argument "--pacote=<path>" with a non-empty path, taken verbatim.
std::optional<QString> pacoteDosArgumentos(const QStringList& argumentos);

}  // namespace lumora
