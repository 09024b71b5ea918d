/*
 * Helpers that create folders, files, symbolic links and modification times under a test folder.
 * Only link and mudarHora report failure, through their return value; pasta and arquivo return the
 * path either way.
 */
#include "apoio/arvore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace teste {

QString pasta(const QString& base, const QString& relativo) {
    const QString p = QDir(base).filePath(relativo);
    QDir().mkpath(p);
    return p;
}

QString arquivo(const QString& base, const QString& relativo, const QByteArray& conteudo) {
    const QString p = QDir(base).filePath(relativo);
    // Parent folders are made first so a nested relativo is written in one call.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(conteudo);
    return p;
}

bool link(const QString& alvo, const QString& caminho) {
    return QFile::link(alvo, caminho);
}

bool mudarHora(const QString& arquivo, const QDateTime& quando) {
    QFile f(arquivo);
    // The file has to be opened before its time can be set; false covers both a failed open and a
    // failed set.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(quando, QFileDevice::FileModificationTime);
}

}  // namespace teste
