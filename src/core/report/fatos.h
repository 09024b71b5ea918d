#pragma once
// The report's facts about the player, from the Steam library and the achievement scan.
#include <QList>

#include "core/report/modelo.h"
#include "core/steam/achievements.h"
#include "core/steam/library.h"

namespace lumora {

// At most one fact of each kind, in the order backlog, identidade, acumulo, dominio, sessao,
// escala; only those whose condition holds.
QList<Fato> montarFatos(const Library& library, const AchievementScan& scan);

}  // namespace lumora
