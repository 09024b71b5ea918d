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

// In listing order, one game per "AppName": of two manifests for one game (a stale one after a
// move), the one whose folder exists, and of those the one written last. The launcher's own
// list (LauncherInstalled.dat), when it lists games, drops manifests of games it no longer
// lists and gives the folder of a game whose manifest's folder is gone; missing, empty or
// damaged, it is ignored, and it never adds a game by itself. An unlistable folder or an
// unreadable manifest adds a line to `erros`; a failing existence check throws
// FalhaDoSistema.
QList<JogoInstalado> jogosDaEpic(const QProcessEnvironment& ambiente, QStringList& erros);

}  // namespace lumora
