// lumora_fuzz: lumora_stores
// libFuzzer target for the reader of MicrosoftGame.config: its hand-written matching must give
// what the patterns themselves give.
#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stores/comum.h"
#include "core/stores/xbox.h"

namespace {

std::optional<QString> grupo(const QRegularExpression& re, const QString& texto) {
    const auto m = re.match(texto);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const QRegularExpression titulo(QStringLiteral("DefaultDisplayName=\"([^\"]+)\""));
    static const QRegularExpression exe(QStringLiteral("<Executable\\b[^>]*\\sName=\"([^\"]+)\""));
    const QString texto = lumora::decodificarTexto(
        QByteArrayView(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    const lumora::ConfigDoXbox c = lumora::lerMicrosoftGameConfig(texto);
    // The regular-expression engine refuses text with unpaired surrogates outright, and is
    // itself quadratic on some long inputs: those are run for time alone.
    if (!QStringView(texto).isValidUtf16() || texto.size() > 65536) return 0;
    if (c.executavel != grupo(exe, texto)) std::abort();
    const auto t = grupo(titulo, texto);
    if (c.titulo && !t) std::abort();
    if (t && !t->contains(u'&') && !t->startsWith(QLatin1String("ms-resource:")) && c.titulo != t)
        std::abort();
    return 0;
}
