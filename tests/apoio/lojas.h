#pragma once
// Fixtures for the store readers: files and folders inside a temporary folder.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace apoio {

// Creates `base`/`relativo` with its parents; gives the full path.
QString pasta(const QString& base, const QString& relativo);
// Writes `conteudo` to `base`/`relativo`, parents created; gives the full path.
QString arquivo(const QString& base, const QString& relativo, const QByteArray& conteudo = {});
// The text as UTF-16 LE with its mark.
QByteArray utf16(const QString& texto);
// A pair of links pointing at each other: asking about `caminho` fails with a link loop.
QString laco(const QString& base, const QString& nome);
void mudarHora(const QString& arquivo, const QDateTime& quando);

}  // namespace apoio
