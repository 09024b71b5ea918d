#pragma once
// Games installed by the GOG client, read from its registry key through an export by `reg`.
#include <QList>
#include <QString>

#include <optional>

#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// The GOG client's key of installed games; the client names its key after its web address.
QString chaveDoGog();

// The key exported by `reg export KEY FILE /y` into a new folder "lumora_reg…" of the
// temporary folder, which is always removed. Absent when the tool fails or writes nothing;
// throws Erro (its text the sentence) when it did not answer within 10 s.
std::optional<QString> exportarViaReg(const QString& chave);

// The games of a .reg export, in the order their subkeys first appear; add-ons of a game that
// is in the export are left out.
QList<ItemDeLoja> lerRegDoGog(const QString& texto);

// The whole reader: export, parse, keep games whose folder exists. A failing existence check
// throws FalhaDoSistema; nothing else is reported.
QList<JogoInstalado> jogosDoGog();

namespace detail {
// The .reg text's quoted runs, shared by every reader of a registry export: the index just past
// the closing quote of the run that opens at `i`, or -1; and the run's text unescaped.
qsizetype fimDeAspas(QStringView linha, qsizetype i);
QString desescapar(QStringView s);
// The part after the export, on its text.
QList<JogoInstalado> jogosDoExportDoGog(const QString& texto);
}  // namespace detail

}  // namespace lumora
