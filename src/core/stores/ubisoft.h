#pragma once
// Games installed by Ubisoft Connect, from its registry key of installs, named by their
// uninstall entries.
#include <QList>

#include "core/stores/jogo_instalado.h"
#include "core/stores/registro.h"

namespace lumora {

// Each subkey of Ubisoft\Launcher\Installs: the folder from "InstallDir", the title from the
// uninstall entry "Uplay Install <id>", else the folder's name. A failing existence check
// throws FalhaDoSistema.
QList<JogoInstalado> jogosDaUbisoft(const RegistroExportado& registro);

}  // namespace lumora
