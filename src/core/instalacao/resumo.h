#pragma once
// SHA-256 of the package and of each installed file, for the install record: a re-run with
// the same package repairs only the files that no longer match.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "core/base/sha256.h"

namespace lumora::detail {

// The digest of a whole file and its size, or none when it cannot be read. `lidos` hears
// each chunk's length; a stop ends the read with none.
struct ResumoDeArquivo {
    QString sha256;
    std::int64_t tamanho = 0;
};
std::optional<ResumoDeArquivo> resumirArquivo(const QString& caminho, std::stop_token parada = {},
                                              const std::function<void(std::int64_t)>& lidos = {});

}  // namespace lumora::detail
