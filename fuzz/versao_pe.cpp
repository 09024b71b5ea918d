// lumora_fuzz: lumora_games
// Arbitrary bytes through the version resource reader: it never reads out of bounds, never
// reads more than its budget, and any name it gives is clean.
#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "core/games/versao_pe.h"

namespace {

// A buffer that counts what is read from it.
class Contado : public QBuffer {
public:
    using QBuffer::QBuffer;
    qint64 lidos = 0;

protected:
    qint64 readData(char* dados, qint64 n) override {
        const qint64 r = QBuffer::readData(dados, n);
        if (r > 0) lidos += r;
        return r;
    }
};

bool limpo(const QString& s) {
    if (s.isEmpty() || s.size() > 200 || s != s.simplified()) return false;
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n));
    Contado buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const auto textos = lumora::detail::textosDaVersao(buffer);
    if (buffer.lidos > lumora::detail::limiteDeLeituraDaVersao) std::abort();
    if (textos) {
        for (const QString& s : {textos->produto, textos->descricao})
            if (!s.isEmpty() && !limpo(s)) std::abort();
    }
    buffer.seek(0);
    if (const auto nome = lumora::detail::nomeNaVersao(buffer))
        if (!limpo(*nome) || lumora::detail::eNomeDeMotor(*nome)) std::abort();
    return 0;
}
