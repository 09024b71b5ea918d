// lumora_fuzz: lumora_stores
// libFuzzer target for the reader of the Xbox app's ".GamingRoot".
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stores/xbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados),
                               static_cast<qsizetype>(tamanho));
    const QStringList nomes = lumora::lerGamingRoot(bytes);
    qsizetype unidades = 0;
    for (const QString& n : nomes) {
        if (n.isEmpty() || n.contains(QChar(0))) std::abort();
        // Each name counts its length plus one unit for the separator that follows it.
        unidades += n.size() + 1;
    }
    // Names and separators must fit in the UTF-16 units after the 8-byte header: 20 bytes allow
    // (20-8)/2+1 = 7 units, so one 6-unit name at most.
    if (!nomes.isEmpty() && unidades > (bytes.size() - 8) / 2 + 1) std::abort();
    if (tamanho >= 8) {
        // Bytes 4 to 7 are read as a little-endian count; when it is nonzero, more names than it
        // announces is a failure.
        const quint32 conta = quint32(dados[4]) | quint32(dados[5]) << 8 | quint32(dados[6]) << 16 |
                              quint32(dados[7]) << 24;
        if (conta != 0 && quint32(nomes.size()) > conta) std::abort();
    }
    return 0;
}
