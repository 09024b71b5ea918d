// lumora_fuzz: lumora_steam
// libFuzzer target for the binary KeyValues reader and its lookups.
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/steam/binkv.h"

namespace {

void visitar(const lumora::BinKvBlock& b, int profundidade) {
    if (profundidade > 64) std::abort();
    const lumora::BinKvBlock* primeiro = nullptr;
    for (const lumora::BinKvEntry& e : b.entries()) {
        // Keys are unique within a block, so each finds its own value.
        if (b.at(e.key) != &e.value) std::abort();
        const lumora::BinKvBlock* filho = e.value.asBlock();
        if (b.blockAt(e.key) != filho) std::abort();
        if (b.strAt(e.key).has_value() != (e.value.asString() != nullptr)) std::abort();
        if (filho) {
            if (!primeiro) primeiro = filho;
            visitar(*filho, profundidade + 1);
        }
    }
    if (b.soleChild() != primeiro) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados),
                               static_cast<qsizetype>(tamanho));
    try {
        visitar(lumora::parseBinKv(bytes), 0);
    } catch (const lumora::BinKvException& e) {
        if (e.offset() < 0 || e.offset() > bytes.size()) std::abort();
        if (e.text().isEmpty()) std::abort();
    }
    return 0;
}
