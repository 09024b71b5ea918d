// lumora_fuzz: lumora_stores
// libFuzzer target for the Riot Client's product settings, through the text decoding in front.
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/stores/comum.h"
#include "core/stores/riot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = lumora::decodificarTexto(
        QByteArrayView(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    const auto valores = lumora::lerProductSettings(texto);
    // A value never holds more than its line.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        if (it.key().isEmpty() || it.value().size() > texto.size()) std::abort();
    for (const char* produto : {"valorant", "riot_client", "outro"}) {
        const auto item = lumora::itemDaRiot(QString::fromLatin1(produto), valores);
        if (item && (item->pasta.trimmed().isEmpty() || item->titulo.isEmpty())) std::abort();
        if (item && produto == std::string_view("riot_client")) std::abort();
    }
    lumora::lerRiotClientInstalls(texto);
    return 0;
}
