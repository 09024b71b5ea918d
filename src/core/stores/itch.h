#pragma once
// Games installed by the itch app, from its butler database: installed "caves" and their games.
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// "APPDATA" joined with itch\db\butler.db; empty without the variable.
QString arquivoDoItch(const QProcessEnvironment& ambiente);

// The installed caves of a butler.db, before the disk is asked. A database that cannot be
// copied, opened or read adds one line to `erros`.
QList<ItemDeLoja> itensDoItch(const QString& arquivo, QStringList& erros);

// One game per cave whose folder exists: its custom folder, else its install location's path
// joined with its folder name; only items classified as games. A database that cannot be
// copied, opened or read adds one line to `erros`; a failing existence check throws
// FalhaDoSistema.
QList<JogoInstalado> jogosDoItch(const QProcessEnvironment& ambiente, QStringList& erros);

}  // namespace lumora
