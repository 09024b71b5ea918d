#pragma once
// Where Steam is installed, where its libraries are and which accounts used it, with every
// problem met kept as a line of text.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include "core/base/arquivo.h"

#include <functional>
#include <optional>
#include <vector>

#include "core/steam/busca.h"

namespace lumora {

struct SteamAccount {
    QString id;                // the account's folder name under "userdata"
    QString configDir;         // <root>/userdata/<id>/config
    QDateTime configModified;  // last change of localconfig.vdf in configDir
    bool operator==(const SteamAccount&) const = default;
};

struct SteamInstall {
    QStringList roots;      // folders holding "steamapps", in the order found
    QStringList libraries;  // each root followed by the libraries it lists
    // The account Steam signed in last (config/loginusers.vdf) first, then newest configuration
    std::vector<SteamAccount> accounts;
    QStringList notes;  // problems met, one line each

    bool found() const { return !roots.isEmpty(); }
    // The PC's account: the one Steam signed in last, else the one whose configuration
    // changed last.
    std::optional<SteamAccount> account() const {
        if (accounts.empty()) return std::nullopt;
        return accounts.front();
    }
};

// Without `root`, searches the PC (known places first, then the disk search); with it, only
// that folder is tried. Missing, unreadable or looping Steam data becomes a note, a candidate
// root that cannot be checked included; nothing is thrown for the file system's answers.
SteamInstall discoverSteam(const std::optional<QString>& root = std::nullopt);

namespace detail {

// Where discovery looks; tests give folders of their own in place of drives.
struct LugaresDaSteam {
    std::function<QStringList(QStringList& notas)> candidatas;  // raizesWindows(environment)
    std::function<QStringList()> pontosDePartida;               // the drive roots
    std::function<std::vector<RaizAchada>(const QStringList&)> procurar;  // procurarSteamApps
    // What is at a path (the file layer's `consultar` when empty; tests make it fail with a
    // cause of their choice).
    std::function<Consulta(const QString&)> consultar = {};
};

// An error that says the drive or share holding a path is not there (an empty card reader, a
// share that has gone away), not that the path itself is unreadable.
bool dispositivoAusente(const ErroDeSistema& erro);

LugaresDaSteam lugaresDoSistema();
SteamInstall discoverSteam(const std::optional<QString>& root, const LugaresDaSteam& lugares);

}  // namespace detail

}  // namespace lumora
