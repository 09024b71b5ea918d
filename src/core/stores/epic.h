#pragma once
// Games installed by the Epic Games launcher, read from its ".item" manifests.
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// "ProgramData" (else "C:\\ProgramData") joined with Epic\EpicGamesLauncher\Data\Manifests.
QString pastaDeManifestosDaEpic(const QProcessEnvironment& ambiente);

// The game a manifest describes; absent unless it is a complete, stand-alone application with
// a title and a folder. The executable is joined to the folder by Windows' rules.
std::optional<ItemDeLoja> lerItemDaEpic(const QString& texto);

// In listing order. An unlistable folder or an unreadable manifest adds a line to `erros`; a
// failing existence check throws lojas::FalhaDoSistema.
QList<JogoInstalado> jogosDaEpic(const QProcessEnvironment& ambiente, QStringList& erros);

}  // namespace lumora
