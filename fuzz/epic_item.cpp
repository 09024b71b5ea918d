// lumora_fuzz: lumora_stores
// libFuzzer target for the reader of Epic Games' ".item" manifests.
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stores/comum.h"
#include "core/stores/epic.h"

// When the reader accepts the decoded text, the item must have a non-empty title and folder, or
// the run aborts and the input is kept.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = lumora::decodificarTexto(
        QByteArrayView(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    if (const auto item = lumora::lerItemDaEpic(texto)) {
        if (item->titulo.isEmpty() || item->pasta.isEmpty()) std::abort();
        // The executable is optional: absent is accepted, but a present one must not be an empty
        // string.
        if (item->executavel && item->executavel->isEmpty()) std::abort();
    }
    return 0;
}
