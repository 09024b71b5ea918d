/*
 * Windows-style path text is split into a root (a UNC share, a drive with or without a backslash,
 * a lone backslash, or nothing) and the rest, and the rest is rebuilt segment by segment.
 */
#include "core/steam/caminho_win.h"

#include <QStringList>
#include <QtGlobal>

namespace lumora::win {

namespace {
bool letra(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
}  // namespace

QString normalizar(const QString& caminho) {
    QString s = caminho;
    s.replace(u'/', u'\\');
    QString raiz;
    QString resto;
    bool absoluto = false;
    if (s.startsWith(QLatin1String("\\\\"))) {
        // \\server\share is the root of a UNC path.
        const QStringList partes = s.mid(2).split(u'\\', Qt::SkipEmptyParts);
        // E.g. "\\srv\share\a" gives the root "\\srv\share" and the rest "a".
        raiz = QStringLiteral("\\\\") + partes.mid(0, 2).join(u'\\');
        resto = partes.mid(2).join(u'\\');
        absoluto = true;
    } else if (s.size() >= 2 && letra(s.at(0)) && s.at(1) == u':') {
        // "C:foo" is drive-relative, so its root is "C:" and leading ".." segments are kept.
        absoluto = s.size() >= 3 && s.at(2) == u'\\';
        raiz = s.left(absoluto ? 3 : 2);
        resto = s.mid(raiz.size());
    } else if (s.startsWith(u'\\')) {
        raiz = QStringLiteral("\\");
        resto = s.mid(1);
        absoluto = true;
    } else {
        resto = s;
    }
    QStringList partes;
    for (const QString& p : resto.split(u'\\', Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        // Leading ".." is dropped on absolute paths ("C:\..\a" becomes "C:\a") but kept on
        // relative ones ("..\a").
        if (p == QLatin1String("..")) {
            if (!partes.isEmpty() && partes.last() != QLatin1String("..")) {
                partes.removeLast();
            } else if (!absoluto) {
                partes.append(p);
            }
            continue;
        }
        partes.append(p);
    }
    QString r = raiz;
    if (!partes.isEmpty()) {
        // A UNC root needs a separator added; "C:\" and "\" already end in one.
        if (!r.isEmpty() && !r.endsWith(u'\\') && r.startsWith(QLatin1String("\\\\"))) r += u'\\';
        r += partes.join(u'\\');
    }
    return r.isEmpty() ? QStringLiteral(".") : r;
}

QString juntar(const QString& pasta, const QString& nome) {
    // An empty `pasta` would otherwise add a leading backslash and make `nome` absolute.
    if (pasta.isEmpty()) return normalizar(nome);
    return normalizar(pasta + u'\\' + nome);
}

}  // namespace lumora::win
