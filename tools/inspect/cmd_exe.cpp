#include "comando.h"
#include "core/games/deteccao.h"
#include "json.h"

namespace {
// The executables that could start the game in FOLDER, best first, with their scores.
int exe(const QStringList& args) {
    using inspect::Json;
    if (args.size() != 1) return inspect::usoErrado("exe");
    Json lista = Json::lista();
    for (const auto& c : lumora::detail::executaveisComPontos(args[0]))
        lista.mais(Json::objeto()
                       .com(QStringLiteral("caminho"), c.caminho)
                       .com(QStringLiteral("pontos"), c.pontos));
    return inspect::imprimir(lista);
}
}  // namespace

LUMORA_COMANDO("exe", "PASTA", exe);
