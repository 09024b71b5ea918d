/*
 * Implements the binkv subcommand. It reads a file, parses it with lumora::parseBinKv and prints
 * the tree as nested JSON objects keyed by entry key. A read failure refuses with the path and the
 * failure description; a ParseError refuses with its own text only.
 */
#include "comando.h"
#include "core/base/arquivo.h"
#include "core/steam/binkv.h"
#include "json.h"

#include <charconv>

namespace {

// The shortest decimal that reads back as the same float, so 0.1f prints as 0.1.
inspect::Json numero(float f) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    // Widening the float straight to double would print 0.1f as 0.100000001490116. Parsing the
    // short text instead gives the double nearest to 0.1.
    return inspect::Json(QByteArray(buf, r.ptr - buf).toDouble());
}

inspect::Json arvore(const lumora::BinKvBlock& b) {
    inspect::Json o = inspect::Json::objeto();
    for (const lumora::BinKvEntry& e : b.entries()) {
        const lumora::BinKvValue& v = e.value;
        // Each value is tried as a block, then a string, then an int. Whatever is left goes to the
        // last branch and is read as a float.
        if (const auto* filho = v.asBlock())
            o.com(e.key, arvore(*filho));
        else if (const auto* s = v.asString())
            o.com(e.key, *s);
        else if (const auto* n = v.asInt())
            o.com(e.key, *n);
        else
            o.com(e.key, numero(*v.asFloat()));
    }
    return o;
}

int binkv(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("binkv");
    const lumora::Leitura l = lumora::lerArquivo(args[0]);
    if (l.erro) return inspect::recusar(args[0] + QStringLiteral(": ") + l.erro->descricao());
    try {
        return inspect::imprimir(arvore(lumora::parseBinKv(l.bytes)));
    } catch (const lumora::ParseError& e) {
        return inspect::recusar(e.text());
    }
}

}  // namespace

LUMORA_COMANDO("binkv", "ARQUIVO", binkv);
