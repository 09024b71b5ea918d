#pragma once
// Games installed by the Amazon Games app, from its SQLite database of installs.
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// "LOCALAPPDATA" joined with Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite; empty
// without the variable.
QString arquivoDaAmazon(const QProcessEnvironment& ambiente);

// The installed rows of table DbSet in a GameInstallInfo.sqlite, before the disk is asked.
// A database that cannot be copied, opened or read adds one line to `erros`.
QList<ItemDeLoja> itensDaAmazon(const QString& arquivo, QStringList& erros);

// Rows of table DbSet with Installed = 1 whose folder exists. A database that cannot be
// copied, opened or read adds one line to `erros`; a failing existence check throws
// FalhaDoSistema.
QList<JogoInstalado> jogosDaAmazon(const QProcessEnvironment& ambiente, QStringList& erros);

}  // namespace lumora
