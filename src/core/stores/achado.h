#pragma once
// The last step every newer store reader shares: a record of the store becomes a game when its
// folder still exists.
#include <optional>

#include "core/base/arquivo.h"
#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

// Absent when the folder is gone; the executable is kept only when it exists. A failing
// existence check throws FalhaDoSistema.
inline std::optional<JogoInstalado> jogoSeExiste(const ItemDeLoja& item, Loja loja) {
    if (item.pasta.isEmpty() || !ePasta(item.pasta)) return std::nullopt;
    std::optional<QString> executavel;
    if (item.executavel && eArquivo(*item.executavel)) executavel = item.executavel;
    return JogoInstalado{item.titulo, loja, item.pasta, executavel, nascimento(item.pasta)};
}

// The last component of a path in either separator, trailing separators ignored.
inline QString ultimoNome(QString caminho) {
    while (caminho.endsWith(u'\\') || caminho.endsWith(u'/')) caminho.chop(1);
    const qsizetype i = std::max(caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'));
    return caminho.mid(i + 1);
}

}  // namespace lumora
