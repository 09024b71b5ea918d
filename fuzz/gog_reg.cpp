// lumora_fuzz: lumora_stores
// libFuzzer target for the reader of GOG's .reg export, through the text decoding in front.
#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stores/comum.h"
#include "core/stores/gog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = lumora::decodificarTexto(
        QByteArrayView(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    const QList<lumora::ItemDeLoja> itens = lumora::lerRegDoGog(texto);
    for (const auto& i : itens) {
        if (i.titulo.isEmpty() || i.pasta.isEmpty()) std::abort();
        if (i.executavel && i.executavel->isEmpty()) std::abort();
    }
    // Every game needs a section header and two value lines.
    if (itens.size() * 3 > texto.count(u'\n') + 1) std::abort();
    return 0;
}
