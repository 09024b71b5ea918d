#pragma once
// Paths follow Windows' rules as text everywhere; this is where one reaches the file system.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>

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

// The same path for std::filesystem, in the file system's own encoding.
inline std::filesystem::path caminhoFs(const QString& caminhoWindows) {
#ifdef Q_OS_WIN
    return std::filesystem::path(caminhoWindows.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(caminhoNativo(caminhoWindows)).toStdString());
#endif
}

// A path std::filesystem gave back, as text.
inline QString deCaminhoFs(const std::filesystem::path& caminho) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(caminho.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(caminho.native()));
#endif
}

}  // namespace lumora
