#pragma once
// The name a Windows executable gives itself in its version resource. Only the headers, the
// section table, three levels of the resource tree and the version block are read, each
// bounds-checked against the file, whatever sizes the file claims.
#include <QString>

#include <optional>

class QIODevice;

namespace lumora {

// `ProductName`, else `FileDescription`, of the executable's version resource, trimmed; a
// generic engine name ("Unreal Engine", "UnityPlayer", ...) does not count. Absent when the
// file is not an image, has no version resource, or the resource is damaged.
std::optional<QString> nomeNaVersao(const QString& arquivo);

namespace detail {

// At most this many bytes are read from the device for one executable.
inline constexpr qint64 limiteDeLeituraDaVersao = 96 * 1024;

// The strings as found, before the generic engine names are set aside.
struct TextosDaVersao {
    QString produto;    // ProductName of the first language table that has one
    QString descricao;  // FileDescription, likewise
};

std::optional<TextosDaVersao> textosDaVersao(QIODevice& dispositivo);
std::optional<QString> nomeNaVersao(QIODevice& dispositivo);

// A name an engine or a packager writes for every game it builds.
bool eNomeDeMotor(const QString& nome);

}  // namespace detail

}  // namespace lumora
