#pragma once
// Paths follow Windows' rules as text everywhere; this is where one reaches the file system.
#include <QString>

namespace lumora {

// A Windows-rule path in the form this system's file calls take. On other systems a
// backslash cannot be part of a Windows file name, so every one is a separator.
inline QString caminhoNativo(const QString& caminhoWindows) {
#ifdef Q_OS_WIN
    return caminhoWindows;
#else
    QString s = caminhoWindows;
    s.replace(u'\\', u'/');
    return s;
#endif
}

}  // namespace lumora
