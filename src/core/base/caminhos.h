#pragma once
// Paths follow Windows' rules as text everywhere; this is where one reaches the file system.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <utility>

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

// A path as the program holds it: text in Windows' rules (either separator, any case), as the
// readers, the registry and the settings give it. It reaches the file system only through
// `nativo()` or `fs()`, and every file-system question about it goes through arquivo.h.
class Caminho {
public:
    Caminho() = default;
    // Implicit, so that text paths from readers and settings are taken as they come.
    Caminho(const QString& texto) : texto_(texto) {}        // NOLINT(google-explicit-constructor)
    Caminho(QString&& texto) : texto_(std::move(texto)) {}  // NOLINT(google-explicit-constructor)

    const QString& texto() const { return texto_; }
    bool vazio() const { return texto_.isEmpty(); }
    QString nativo() const { return caminhoNativo(texto_); }
    std::filesystem::path fs() const { return caminhoFs(texto_); }
    static Caminho deFs(const std::filesystem::path& p) { return Caminho(deCaminhoFs(p)); }
    // The folder holding this path (its last component dropped; a root is its own).
    Caminho pai() const { return deFs(fs().parent_path()); }

    // `nome` inside this folder: this system's separator goes between them unless the path
    // already ends in either separator; an empty path gives `nome` alone.
    Caminho operator/(const QString& nome) const {
        if (texto_.isEmpty()) return Caminho(nome);
        const QChar ultimo = texto_.back();
        if (ultimo == u'\\' || ultimo == u'/') return Caminho(texto_ + nome);
#ifdef Q_OS_WIN
        return Caminho(texto_ + u'\\' + nome);
#else
        return Caminho(texto_ + u'/' + nome);
#endif
    }

    friend bool operator==(const Caminho& a, const Caminho& b) {
        return a.texto_ == b.texto_;
    }

private:
    QString texto_;
};

}  // namespace lumora
