#pragma once
// Games installed by the Rockstar Games Launcher, one registry key per title.
#include <QList>

#include "core/stores/jogo_instalado.h"
#include "core/stores/registro.h"

namespace lumora {

// Each subkey of "Rockstar Games" with an "InstallFolder", titled by the key's name; the
// launcher and Social Club are left out. A failing existence check throws
// FalhaDoSistema.
QList<JogoInstalado> jogosDaRockstar(const RegistroExportado& registro);

}  // namespace lumora
