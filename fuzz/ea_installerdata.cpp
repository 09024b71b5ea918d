// lumora_fuzz: lumora_stores
// libFuzzer target for the EA installer manifest's title, through the text decoding in front.
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stores/comum.h"
#include "core/stores/ea.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = lumora::decodificarTexto(
        QByteArrayView(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    const auto titulo = lumora::lerInstallerData(texto);
    if (titulo && (titulo->isEmpty() || titulo->size() > texto.size())) std::abort();
    return 0;
}
