#pragma once
// The report's facts about the player, from the Steam library and the achievement scan.
#include <QList>

#include "core/report/modelo.h"
#include "core/steam/achievements.h"
#include "core/steam/library.h"

namespace lumora {

// At most one fact of each kind, in the order backlog, identidade, acumulo, dominio, sessao,
// escala; only those whose condition holds. `jogos` are the report's game lines (detail::leitura
// of montagem.h): the backlog counts the installed ones never played. Dates are taken in the
// PC's time zone.
QList<Fato> montarFatos(const Library& library, const AchievementScan& scan,
                        const QList<JogoAchado>& jogos);

}  // namespace lumora
