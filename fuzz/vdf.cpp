// lumora_fuzz: lumora_steam
// libFuzzer target for the text KeyValues parser and the strict UTF-8 check in front of it.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/steam/utf8.h"
#include "core/steam/vdf.h"

namespace {

void visitar(const lumora::VdfBlock& b, int profundidade) {
    if (profundidade > 65) std::abort();
    for (const lumora::VdfEntry& e : b.children()) {
        // Every key finds its own node; the lookup without case runs on any text (upper-casing
        // does not always come back to the same lower case, so its answer is not checked).
        if (b[e.key] != &e.node) std::abort();
        (void)b[e.key.toUpper()];
        if (const auto* filho = e.node.asBlock()) {
            if (b.block({e.key}) != filho) std::abort();
            visitar(*filho, profundidade + 1);
        } else if (!b.str(e.key)) {
            std::abort();
        }
    }
}

void analisar(const QString& texto) {
    try {
        visitar(lumora::parseVdf(texto), 0);
    } catch (const lumora::ParseError& e) {
        if (e.offset() < 0 || e.offset() > texto.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados),
                               static_cast<qsizetype>(tamanho));
    // The strict check agrees with Qt's own decoder about what is UTF-8.
    QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString solto = qt.decode(bytes);
    const bool valido = lumora::primeiroByteInvalido(bytes) < 0;
    if (valido == qt.hasError()) std::abort();
    if (valido) {
        analisar(lumora::decodificarUtf8(bytes));
    } else {
        analisar(solto);
    }
    return 0;
}
