/*
 * Checks UTF-8 byte by byte before decoding. primeiroByteInvalido skips ASCII runs eight bytes at
 * a time and checks each multibyte sequence's lead and continuation bytes; both decoders call it
 * first, so a bad byte throws ParseError with its offset instead of being replaced.
 */
#include "core/steam/utf8.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace lumora {

qsizetype primeiroByteInvalido(QByteArrayView bytes) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (n - i >= 8) {
            std::uint64_t oito;
            std::memcpy(&oito, d + i, 8);
            // A set top bit in any of the eight bytes stops the fast path, and the byte-by-byte
            // code below takes over from there.
            if (oito & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char c = d[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char min = 0x80, max = 0xBF;  // allowed range of the first continuation byte
        // 0xC0 and 0xC1 could only begin overlong forms, so they fall to the else and fail, like
        // stray continuation bytes and 0xF5 and above.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) min = 0xA0;  // overlong
            if (c == 0xED) max = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) min = 0x90;  // overlong
            if (c == 0xF4) max = 0x8F;  // above U+10FFFF
        } else {
            return i;
        }
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut off by the end reports its lead byte: trailing E2 82 gives the offset
            // of E2.
            if (i + k >= n) return i;
            const unsigned char e = d[i + k];
            if (k == 1 ? (e < min || e > max) : (e < 0x80 || e > 0xBF)) return i;
        }
        i += extra + 1;
    }
    return -1;
}

QString decodificarUtf8(QByteArrayView bytes) {
    const qsizetype ruim = primeiroByteInvalido(bytes);
    if (ruim >= 0)
        throw ParseError(ParseError::Format::Utf8,
                         QStringLiteral("texto não é UTF-8 válido (byte %1)").arg(ruim), ruim);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(bytes);
}

QString decodificarSemMarca(QByteArrayView bytes) {
    // Only a mark at the very start is removed; a later one is kept as U+FEFF.
    if (bytes.startsWith("\xef\xbb\xbf")) bytes = bytes.sliced(3);
    return decodificarUtf8(bytes);
}

}  // namespace lumora
