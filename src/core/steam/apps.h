#pragma once
// What an app is, decided the same way wherever Steam's files name it: whether a manifest's
// game is really installed, what it is called, and whether it is a game at all.
#include <QString>

#include <optional>

namespace lumora {

class VdfBlock;

// A manifest's "AppState" describes an installed app when "StateFlags" has the fully-installed
// bit (4), whatever else it says (an update pending is still installed); without "StateFlags"
// it is installed. Anything else is a download in progress or an abandoned one.
bool manifestoInstalado(const VdfBlock& appState);

// "name", else "UserConfig/name" (older clients keep it only there).
std::optional<QString> nomeDoManifesto(const VdfBlock& appState);

// The appinfo type of an app that counts as a game (game, demo, mod; any case). Absent when
// there is no type: the caller falls back to other signs.
std::optional<bool> jogoPeloTipo(const std::optional<QString>& tipo);

// The last resort when appinfo does not know the app: Steam's runtimes and redistributables
// by app id, and its tools by name.
bool ferramentaPorIdOuNome(const QString& appId, const std::optional<QString>& nome);

// Whether the install folder holds the "toolmanifest.vdf" Steam gives its tools.
bool pastaDeFerramenta(const QString& pastaDoApp);

}  // namespace lumora
