#pragma once
// What the registration step is handed once the client's files are written.
#include <QString>

#include <cstdint>

namespace lumora {

struct RegistroDeInstalacao {
    QString pasta;
    bool atalho = true;
    bool iniciarComSistema = true;
    std::int64_t bytesInstalados = 0;  // becomes the size Windows shows
    bool operator==(const RegistroDeInstalacao&) const = default;
};

}  // namespace lumora
