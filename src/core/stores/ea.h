#pragma once
// Games installed by the EA app and by Origin, from the registry keys both write per game and
// the installer manifest each game carries.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"
#include "core/stores/registro.h"

namespace lumora {

// The title an installer manifest (__Installer\installerdata.xml) gives, preferring Brazilian
// Portuguese, then American English, then the first one. Absent when there is none or the XML
// is damaged before one is found.
std::optional<QString> lerInstallerData(const QString& texto);

// Games under "EA Games" and "Origin Games": the folder from "Install Dir", the title from the
// game's installer manifest, else "DisplayName", else the key's name. The launchers and their
// helpers are left out. A manifest that cannot be read adds a line to `erros`; a failing
// existence check throws FalhaDoSistema.
QList<JogoInstalado> jogosDaEa(const RegistroExportado& registro, QStringList& erros);

}  // namespace lumora
