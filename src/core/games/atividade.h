#pragma once
// When a game was last played, for games that leave a known save folder in the user's
// profile: the newest change of any file in it.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include "core/stores/jogo_instalado.h"

namespace lumora {

// Path key of a game's folder → the newest file change in its save folder (a local time).
// Games without a known trace, or whose save folder is missing or holds no file, get no
// entry. Without "USERPROFILE" the map is empty.
QHash<QString, QDateTime> ultimaAtividade(const QList<JogoInstalado>& jogos);
QHash<QString, QDateTime> ultimaAtividade(const QList<JogoInstalado>& jogos,
                                          const QProcessEnvironment& ambiente);

}  // namespace lumora
