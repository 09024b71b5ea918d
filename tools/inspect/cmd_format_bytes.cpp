/*
 * Implements the format-bytes subcommand. It takes one integer and prints lumora::formatarBytes of
 * it; text that toLongLong rejects, such as "12k", is a usage error.
 */
#include "comando.h"
#include "core/disco/disco.h"
#include "json.h"

namespace {
int formatBytes(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("format-bytes");
    bool ok = false;
    const qlonglong n = args[0].toLongLong(&ok);
    if (!ok) return inspect::usoErrado("format-bytes");
    return inspect::imprimir(inspect::Json(lumora::formatarBytes(n)));
}
}  // namespace

LUMORA_COMANDO("format-bytes", "N", formatBytes);
