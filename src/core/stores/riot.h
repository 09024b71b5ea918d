#pragma once
// Games installed by the Riot Client, from the settings it keeps per product and patchline.
#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// "ProgramData" (else "C:\\ProgramData") joined with "Riot Games".
QString pastaDaRiot(const QProcessEnvironment& ambiente);

// The top-level scalars of a product_settings.yaml ("key: value", plain, single- or
// double-quoted); nested blocks and lists are skipped. Never fails.
QHash<QString, QString> lerProductSettings(const QString& texto);

// The game a product's settings describe; absent for the Riot Client itself or without an
// install folder. `produto` is the metadata folder's name before its first dot.
std::optional<ItemDeLoja> itemDaRiot(const QString& produto,
                                     const QHash<QString, QString>& configuracao);

// The game folders RiotClientInstalls.json associates with a client; empty when the text is
// not that JSON object.
QStringList lerRiotClientInstalls(const QString& texto);

// Metadata folders first, then folders only RiotClientInstalls.json knows, titled by their
// name. Unreadable files add a line to `erros`; a failing existence check throws
// FalhaDoSistema.
QList<JogoInstalado> jogosDaRiot(const QProcessEnvironment& ambiente, QStringList& erros);

}  // namespace lumora
