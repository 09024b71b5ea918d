// lumora_fuzz: lumora_stores
// libFuzzer target for Battle.net's product database (protocol buffers wire format).
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stores/battlenet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados),
                               static_cast<qsizetype>(tamanho));
    QString erro;
    const auto produtos = lumora::lerProductDb(bytes, &erro);
    // Each product takes at least a key and a length byte.
    if (produtos.size() * 2 > bytes.size()) std::abort();
    for (const auto& p : produtos) {
        if (p.pasta.size() > bytes.size() || p.uid.size() > bytes.size()) std::abort();
        lumora::tituloDaBattleNet(p);
    }
    if (!erro.isEmpty() && !erro.startsWith(QLatin1String("ProtobufException: "))) std::abort();
    return 0;
}
