#include "comando.h"
#include "core/games/deteccao.h"
#include "json.h"

namespace {
// 32 or 64 for a Windows executable, null for anything else.
int pe(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("pe");
    return inspect::imprimir(inspect::Json::opcional(lumora::bitsDoExecutavel(args[0])));
}
}  // namespace

LUMORA_COMANDO("pe", "ARQUIVO", pe);
