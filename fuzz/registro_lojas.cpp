// lumora_fuzz: lumora_stores
// libFuzzer target for the shared .reg export reader, through the text decoding in front.
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stores/comum.h"
#include "core/stores/registro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = lumora::decodificarTexto(
        QByteArrayView(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    for (const QStringList& prefixos : {QStringList(), lumora::prefixosDasLojas()}) {
        const auto r = lumora::RegistroExportado::ler(texto, prefixos);
        const QString raiz = lumora::chaveDeSoftware32() + QStringLiteral("\\Rockstar Games");
        for (const QString& sub : r.subchaves(raiz)) {
            // A subkey is one level below and listed itself.
            if (!r.existe(sub) || sub.size() <= raiz.size()) std::abort();
            r.valor(sub, QStringLiteral("InstallFolder"));
        }
    }
    return 0;
}
