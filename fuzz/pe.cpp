// lumora_fuzz: lumora_games
// Arbitrary bytes through the PE header probe, in memory and as a file on disk: both must give
// the answer an independent reading of the same bytes gives, and never read out of bounds.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/games/deteccao.h"

namespace {

std::optional<int> esperado(const QByteArray& b) {
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return std::nullopt;
    const std::uint64_t pe = qFromLittleEndian<quint32>(b.constData() + 60);
    if (pe + 6 > std::uint64_t(b.size())) return std::nullopt;
    const char* p = b.constData() + pe;
    if (p[0] != 'P' || p[1] != 'E' || p[2] != 0 || p[3] != 0) return std::nullopt;
    const quint16 m = qFromLittleEndian<quint16>(p + 4);
    if (m == 0x014C) return 32;
    if (m == 0x8664 || m == 0xAA64) return 64;
    return std::nullopt;
}

const QString& arquivo() {
    static QTemporaryDir d;
    static const QString a = d.path() + QStringLiteral("/amostra.exe");
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n));
    const std::optional<int> certo = esperado(bytes);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (lumora::detail::bitsDoCabecalho(buffer) != certo) std::abort();

    // The file path costs a write per input: one input in sixteen takes it.
    if (n == 0 || dados[n - 1] % 16 != 0) return 0;
    QFile f(arquivo());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
    f.close();
    if (lumora::bitsDoExecutavel(arquivo()) != certo) std::abort();
    return 0;
}
