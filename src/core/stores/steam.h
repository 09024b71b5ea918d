#pragma once
// Games installed in the Steam libraries that discovery found, read from the app manifests.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/steam/discovery.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// Steam's own tools and runtimes, which Steam installs as apps.
bool ehFerramentaDaSteam(const QString& appid, const QString& nome);

// Library by library, in listing order. Downloads in progress, Steam's tools and games whose
// folder is gone are left out; an app in two libraries is listed once, from the manifest Steam
// wrote last (its place is the first copy's place in the list). A
// library that cannot be listed and a manifest that cannot be read, decoded or parsed each
// add one line to `erros`; other errors propagate.
QList<JogoInstalado> jogosDaSteam(const SteamInstall& install, QStringList& erros);

}  // namespace lumora
