/*
 * Implements the vdf subcommand. It reads a file, decodes it as UTF-8, parses it with
 * lumora::parseVdf and prints each block as a nested object and each leaf as its string value.
 */
#include "comando.h"
#include "core/base/arquivo.h"
#include "core/steam/utf8.h"
#include "core/steam/vdf.h"
#include "json.h"

namespace {

inspect::Json arvore(const lumora::VdfBlock& b) {
    inspect::Json o = inspect::Json::objeto();
    // Any node that is not a block is read as a leaf.
    for (const lumora::VdfEntry& e : b.children()) {
        if (const auto* filho = e.node.asBlock())
            o.com(e.key, arvore(*filho));
        else
            o.com(e.key, e.node.asLeaf()->value);
    }
    return o;
}

int vdf(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("vdf");
    const lumora::Leitura l = lumora::lerArquivo(args[0]);
    if (!l.ok()) return inspect::recusar(args[0] + QStringLiteral(": ") + l.erro->descricao());
    try {
        return inspect::imprimir(arvore(lumora::parseVdf(lumora::decodificarUtf8(l.bytes))));
    } catch (const lumora::ParseError& e) {
        // Only UTF-8 decoding errors get the file path in front; other parse errors print their
        // own text alone.
        if (e.format() == lumora::ParseError::Format::Utf8)
            return inspect::recusar(args[0] + QStringLiteral(": ") + e.text());
        return inspect::recusar(e.text());
    }
}

}  // namespace

LUMORA_COMANDO("vdf", "ARQUIVO", vdf);
