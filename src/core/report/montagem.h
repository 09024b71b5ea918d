#pragma once
// The one report the first screen shows, assembled from everything the scan read.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include "core/report/modelo.h"
#include "core/steam/achievements.h"
#include "core/steam/library.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// Last activity per game folder, keyed by chaveDoCaminho.
using Atividades = QHash<QString, QDateTime>;

// `instalados` in the sweep's order; `semContas` when discovery found no Steam account, in
// which case nothing of the library is told.
Revelacao montarRevelacao(const Library& library, const AchievementScan& scan,
                          const Atividades& atividades, int contasComHistorico,
                          const QList<JogoInstalado>& instalados, bool semContas);

// Why there is nothing to tell; `outrasLojas` counts installed games not from Steam.
Vazio semDados(const Library& library, const AchievementScan& scan, qsizetype outrasLojas,
               bool semContas);

namespace detail {

// The game lines in report order: installed games matched to the library by folder name,
// then Steam games played for two hours or more that are no longer installed.
QList<JogoAchado> leitura(const Library& library, const QList<JogoInstalado>& instalados,
                          const Atividades& atividades, bool semContas);

// The last non-empty component of a path, in lower case.
QString nomeDaPasta(const QString& caminho);

}  // namespace detail

}  // namespace lumora
