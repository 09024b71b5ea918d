/*
 * Writes binary KeyValues into one growing buffer. Each typed method emits a type byte and the
 * zero-terminated key through campo, then its value. Callers nest blocks by pairing bloco with
 * fim, and nothing here checks that they balance. cru appends bytes untouched.
 */
#include "apoio/binkv_bytes.h"

#include <bit>

namespace kvb {

QByteArray le32(std::uint32_t v) {
    QByteArray b(4, '\0');
    // Lowest byte first: 0x01020304 gives 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
}

QByteArray le64(std::uint64_t v) {
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
}

void Escritor::campo(char tipo, const QByteArray& chave) {
    b_ += tipo;
    b_ += chave;
    b_ += '\0';
}

Escritor& Escritor::bloco(const QByteArray& chave) {
    campo(0, chave);
    return *this;
}

Escritor& Escritor::fim() {
    b_ += '\x08';
    return *this;
}

Escritor& Escritor::str(const QByteArray& chave, const QByteArray& valor) {
    campo(1, chave);
    b_ += valor;
    b_ += '\0';
    return *this;
}

Escritor& Escritor::wstr(const QByteArray& chave, const QString& valor) {
    campo(5, chave);
    for (const QChar c : valor) {
        // Each QChar becomes two bytes, low first (UTF-16 LE), and the value ends with a two-byte
        // zero; characters outside the BMP arrive as two surrogate QChars.
        b_ += static_cast<char>(c.unicode() & 0xff);
        b_ += static_cast<char>(c.unicode() >> 8);
    }
    b_ += QByteArray(2, '\0');
    return *this;
}

// The type byte defaults to 2, and another value reuses the same four-byte encoding under a
// different type.
Escritor& Escritor::i32(const QByteArray& chave, std::int32_t v, char tipo) {
    campo(tipo, chave);
    b_ += le32(static_cast<std::uint32_t>(v));
    return *this;
}

Escritor& Escritor::f32(const QByteArray& chave, float v) {
    campo(3, chave);
    b_ += le32(std::bit_cast<std::uint32_t>(v));
    return *this;
}

Escritor& Escritor::i64(const QByteArray& chave, std::int64_t v, char tipo) {
    campo(tipo, chave);
    b_ += le64(static_cast<std::uint64_t>(v));
    return *this;
}

Escritor& Escritor::cru(const QByteArray& bytes) {
    b_ += bytes;
    return *this;
}

}  // namespace kvb
