/*
 * Fixture helpers for the store readers that stop the whole run with qFatal as soon as a folder,
 * file, link or time cannot be made, so no test runs against a half-built tree.
 */
#include "apoio/lojas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace apoio {

QString pasta(const QString& base, const QString& relativo) {
    const QString p = QDir(base).filePath(relativo);
    if (!QDir().mkpath(p)) qFatal("mkpath %s", qPrintable(p));
    return p;
}

QString arquivo(const QString& base, const QString& relativo, const QByteArray& conteudo) {
    const QString p = QDir(base).filePath(relativo);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        qFatal("write %s", qPrintable(p));
    return p;
}

QByteArray utf16(const QString& texto) {
    // Starts with FF FE, the little-endian byte order mark, then each character low byte first,
    // with no terminating zero.
    QByteArray b("\xff\xfe", 2);
    for (QChar c : texto) b.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    return b;
}

QString laco(const QString& base, const QString& nome) {
    const QString a = QDir(base).filePath(nome);
    const QString b = a + ".outro";
    // a is made pointing at b before b exists, then b points back at a, so resolving either path
    // never reaches a file.
    if (!QFile::link(b, a) || !QFile::link(a, b)) qFatal("link %s", qPrintable(a));
    return a;
}

void mudarHora(const QString& arquivo, const QDateTime& quando) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(quando, QFileDevice::FileModificationTime))
        qFatal("time %s", qPrintable(arquivo));
}

}  // namespace apoio
