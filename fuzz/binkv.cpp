// lumora_fuzz: lumora_steam
// libFuzzer target for the binary KeyValues reader and its lookups.
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// Keys, kinds and values down to `ate`; blocks below it show as {}.
QString forma(const lumora::BinKvBlock& b, int profundidade, int ate) {
    QString s;
    for (const lumora::BinKvEntry& e : b.entries()) {
        s += e.key + u'=';
        if (const auto* filho = e.value.asBlock()) {
            s += u'{' + (profundidade < ate ? forma(*filho, profundidade + 1, ate) : QString()) +
                 u'}';
        } else if (const auto* t = e.value.asString()) {
            s += u's' + *t;
        } else if (const auto* n = e.value.asInt()) {
            s += u'i' + QString::number(*n);
        } else {
            const float f = *e.value.asFloat();
            std::uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            s += u'f' + QString::number(bits);
        }
        s += u';';
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados),
                               static_cast<qsizetype>(tamanho));
    std::optional<lumora::BinKvBlock> inteiro;
    QString falha;
    try {
        inteiro = lumora::parseBinKv(bytes);
        visitar(*inteiro, 0);
    } catch (const lumora::ParseError& e) {
        if (e.offset() < 0 || e.offset() > bytes.size()) std::abort();
        falha = e.text();
    }
    // Keeping deeper blocks empty changes nothing else: the same failure, or the same tree cut
    // at that depth.
    try {
        const lumora::BinKvBlock raso = lumora::parseBinKv(bytes, 1);
        if (!inteiro || forma(raso, 0, 1) != forma(*inteiro, 0, 1)) std::abort();
    } catch (const lumora::ParseError& e) {
        if (inteiro || e.text() != falha) std::abort();
    }
    return 0;
}
