#pragma once
// Builds folder trees for the Steam tests inside a temporary folder.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace teste {

// Creates `base`/`relativo` with its parents; gives the full path.
QString pasta(const QString& base, const QString& relativo);
// Writes `conteudo` to `base`/`relativo` (parents created); gives the full path.
QString arquivo(const QString& base, const QString& relativo, const QByteArray& conteudo = {});
// A symbolic link at `caminho` pointing at `alvo`.
bool link(const QString& alvo, const QString& caminho);
bool mudarHora(const QString& arquivo, const QDateTime& quando);

}  // namespace teste
