#pragma once
// PC games installed through the Xbox app: ".GamingRoot" in each drive's root names the
// folders, and each game's "Content\MicrosoftGame.config" gives its title and executable.
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/stores/jogo_instalado.h"

namespace lumora {

struct ConfigDoXbox {
    std::optional<QString> executavel;  // relative to "Content"
    std::optional<QString> titulo;
    bool operator==(const ConfigDoXbox&) const = default;
};

// The folder names of a ".GamingRoot"; empty for a short file or another signature.
QStringList lerGamingRoot(QByteArrayView bytes);

// The first DefaultDisplayName (entities replaced; none for "ms-resource:" titles) and the
// Name of the first Executable element, without parsing the XML.
ConfigDoXbox lerMicrosoftGameConfig(const QString& texto);

// Drive by drive, folder by folder, in listing order. Unlistable folders and unreadable
// configs add a line to `erros`; a failing existence check of an executable throws
// FalhaDoSistema.
QList<JogoInstalado> jogosDoXbox(const QStringList& discos, QStringList& erros);

}  // namespace lumora
