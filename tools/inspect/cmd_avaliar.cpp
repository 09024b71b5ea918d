/*
 * Implements the avaliar subcommand. lumora::avaliarCaminho returns a variant: a Recusado prints
 * only its reason, and otherwise the accepted game prints its title, folder, optional executable
 * and store label.
 */
#include "comando.h"
#include "core/games/adicionados.h"
#include "json.h"

namespace {
// Whether PATH would be accepted as a game added by hand, and as which game. Writes nothing.
int avaliar(const QStringList& args) {
    using inspect::Json;
    if (args.size() != 1) return inspect::usoErrado("avaliar");
    const lumora::Adicao a = lumora::avaliarCaminho(args[0]);
    if (const auto* r = std::get_if<lumora::Recusado>(&a))
        return inspect::imprimir(Json::objeto().com(QStringLiteral("recusado"), r->motivo));
    // Reaching this line means the variant is not a Recusado, so std::get assumes Adicionado is
    // the only other alternative; any other alternative would throw std::bad_variant_access.
    const lumora::JogoInstalado& j = std::get<lumora::Adicionado>(a).jogo;
    return inspect::imprimir(
        Json::objeto().com(QStringLiteral("aceito"),
                           Json::objeto()
                               .com(QStringLiteral("titulo"), j.titulo)
                               .com(QStringLiteral("pasta"), j.pasta)
                               .com(QStringLiteral("executavel"), Json::opcional(j.executavel))
                               .com(QStringLiteral("loja"), lumora::rotulo(j.loja))));
}
}  // namespace

LUMORA_COMANDO("avaliar", "CAMINHO", avaliar);
