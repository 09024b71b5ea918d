/*
 * Parses Steam's binary KeyValues into a tree of BinKvBlock. Each block keeps its entries in
 * insertion order and finds keys by linear scan until it reaches twelve keys, after which put
 * keeps a hash index beside them. BinKvReader walks the bytes once from the start, and blocks
 * deeper than the kept depth are fully checked but stored empty. Malformed input throws ParseError
 * carrying the offset where reading stopped.
 */
#include "core/steam/binkv.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace lumora {

namespace {

// Checked before each block walk, whether the block is kept or skipped.
constexpr int profundidadeMaxima = 64;
// Below this many fields a linear scan beats hashing every key.
constexpr qsizetype limiteDoIndice = 12;

}  // namespace

BinKvBlock::BinKvBlock() = default;
BinKvBlock::BinKvBlock(const BinKvBlock&) = default;
BinKvBlock::BinKvBlock(BinKvBlock&&) noexcept = default;
BinKvBlock& BinKvBlock::operator=(const BinKvBlock&) = default;
BinKvBlock& BinKvBlock::operator=(BinKvBlock&&) noexcept = default;
BinKvBlock::~BinKvBlock() = default;

// Uses the hash index once put has built it, and a linear scan before that; gives the entry's
// position, or -1.
qsizetype BinKvBlock::find(QStringView key) const {
    if (!index_.isEmpty()) return index_.value(key.toString(), -1);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key) return static_cast<qsizetype>(i);
    return -1;
}

// A repeated key replaces the value in place and keeps its first position, so the value written
// later in the file wins.
void BinKvBlock::put(QString key, BinKvValue value) {
    const qsizetype i = find(key);
    if (i >= 0) {
        entries_[static_cast<std::size_t>(i)].value = std::move(value);
        return;
    }
    const auto posicao = static_cast<qsizetype>(entries_.size());
    if (!index_.isEmpty()) {
        index_.insert(key, posicao);
    } else if (posicao + 1 == limiteDoIndice) {
        for (qsizetype k = 0; k < posicao; ++k)
            index_.insert(entries_[static_cast<std::size_t>(k)].key, k);
        index_.insert(key, posicao);
    }
    entries_.push_back(BinKvEntry{std::move(key), std::move(value)});
}

const BinKvValue* BinKvBlock::at(QStringView key) const {
    const qsizetype i = find(key);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

const BinKvBlock* BinKvBlock::blockAt(QStringView key) const {
    const BinKvValue* v = at(key);
    return v ? v->asBlock() : nullptr;
}

std::optional<QString> BinKvBlock::strAt(QStringView key) const {
    const BinKvValue* v = at(key);
    if (!v || !v->asString()) return std::nullopt;
    return *v->asString();
}

// Gives the first entry whose value is a block, skipping any scalars before it, or null when there
// is none.
const BinKvBlock* BinKvBlock::soleChild() const {
    for (const BinKvEntry& e : entries_)
        if (const BinKvBlock* b = e.value.asBlock()) return b;
    return nullptr;
}

namespace detail {

class BinKvReader {
public:
    // guardar is the deepest level whose blocks are decoded; the top block is depth 0.
    BinKvReader(QByteArrayView bytes, int guardar)
        : d_(reinterpret_cast<const unsigned char*>(bytes.data())),
          n_(bytes.size()),
          guardar_(guardar) {}

    // The top level has no type byte or key of its own; it ends at a type 8 byte or at the end of
    // the bytes.
    BinKvBlock topo() {
        BinKvBlock b;
        ler<true>(0, &b);
        return b;
    }

private:
    // One loop for both modes so that a skipped block fails exactly as a kept one would:
    // same checks, same order, same offsets. Only a kept block decodes and stores.
    template <bool Guardar>
    void ler(int profundidade, BinKvBlock* b) {
        if (profundidade > profundidadeMaxima)
            throw ParseError(ParseError::Format::BinKv,
                             QStringLiteral("aninhamento profundo demais"), pos_);
        // Running out of bytes ends a block without error, at any depth.
        while (pos_ < n_) {
            const unsigned char tipo = d_[pos_++];
            if (tipo == 8) break;
            const qsizetype chave = pos_;
            const qsizetype fimDaChave = fimDaCString();
            switch (tipo) {
                case 0:
                    if constexpr (Guardar) {
                        BinKvBlock filho;
                        // With keptDepth 1, the top block's children (depth 1) are decoded, and
                        // their children (depth 2) are walked and stored as empty blocks under
                        // their keys.
                        if (profundidade + 1 > guardar_)
                            ler<false>(profundidade + 1, nullptr);
                        else
                            ler<true>(profundidade + 1, &filho);
                        b->put(texto(chave, fimDaChave), std::move(filho));
                    } else {
                        ler<false>(profundidade + 1, nullptr);
                    }
                    break;
                case 1: {
                    const qsizetype inicio = pos_;
                    const qsizetype fim = fimDaCString();
                    if constexpr (Guardar) b->put(texto(chave, fimDaChave), texto(inicio, fim));
                    break;
                }
                case 5: {
                    const qsizetype inicio = pos_;
                    const qsizetype fim = fimDaWString();
                    if constexpr (Guardar)
                        b->put(texto(chave, fimDaChave), textoLargo(inicio, fim));
                    break;
                }
                // Types 2, 4 and 6 are four-byte signed integers widened to int64; type 3 is a
                // float whose bits are taken as they are; types 7 and 10 are eight-byte integers.
                case 2:
                case 4:
                case 6: {
                    const auto v = numero<std::int32_t>();
                    if constexpr (Guardar) b->put(texto(chave, fimDaChave), std::int64_t{v});
                    break;
                }
                case 3: {
                    const auto v = std::bit_cast<float>(numero<std::uint32_t>());
                    if constexpr (Guardar) b->put(texto(chave, fimDaChave), v);
                    break;
                }
                case 7:
                case 10: {
                    const auto v = numero<std::int64_t>();
                    if constexpr (Guardar) b->put(texto(chave, fimDaChave), v);
                    break;
                }
                default:
                    // The key is already read: the position is one past its terminating zero.
                    throw ParseError(
                        ParseError::Format::BinKv,
                        QStringLiteral("tipo desconhecido 0x%1").arg(tipo, 2, 16, QChar(u'0')),
                        pos_ - 1);
            }
        }
    }

    // Throws unless n bytes remain; the reported offset is where the value would have started.
    void need(qsizetype n) const {
        if (n_ - pos_ < n)
            throw ParseError(ParseError::Format::BinKv, QStringLiteral("faltam %1 bytes").arg(n),
                             pos_);
    }

    template <class T>
    T numero() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, d_ + pos_, sizeof(T));
        pos_ += static_cast<qsizetype>(sizeof(T));
        return qFromLittleEndian(v);
    }

    // Moves past the next zero byte; gives its position.
    qsizetype fimDaCString() {
        const qsizetype inicio = pos_;
        const void* zero = std::memchr(d_ + inicio, 0, static_cast<std::size_t>(n_ - inicio));
        if (!zero)
            throw ParseError(ParseError::Format::BinKv, QStringLiteral("string sem terminador"),
                             inicio);
        const qsizetype fim = static_cast<const unsigned char*>(zero) - d_;
        pos_ = fim + 1;
        return fim;
    }

    // Moves past the next zero code unit at an even distance; gives its position.
    qsizetype fimDaWString() {
        // Scans two bytes at a time from the start, so a zero pair straddling an odd offset does
        // not end the string. Bytes 41 00 00 00 give one code unit and leave pos_ past the fourth
        // byte.
        const qsizetype inicio = pos_;
        qsizetype i = inicio;
        while (n_ - i >= 2 && (d_[i] != 0 || d_[i + 1] != 0)) i += 2;
        if (n_ - i < 2)
            throw ParseError(ParseError::Format::BinKv, QStringLiteral("wstring sem terminador"),
                             inicio);
        pos_ = i + 2;
        return i;
    }

    // UTF-8; malformed sequences become U+FFFD.
    QString texto(qsizetype inicio, qsizetype fim) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(d_ + inicio), fim - inicio);
    }

    // UTF-16LE code units, kept as they are.
    QString textoLargo(qsizetype inicio, qsizetype fim) const {
        // Each byte pair becomes one UTF-16 code unit, low byte first, and unpaired surrogates are
        // not replaced.
        QString s((fim - inicio) / 2, Qt::Uninitialized);
        char16_t* u = reinterpret_cast<char16_t*>(s.data());
        for (qsizetype k = inicio; k < fim; k += 2)
            *u++ = static_cast<char16_t>(d_[k] | (d_[k + 1] << 8));
        return s;
    }

    const unsigned char* d_;
    qsizetype n_;
    qsizetype pos_ = 0;
    int guardar_;
};

}  // namespace detail

// Throws ParseError on malformed input; keptDepth limits which blocks are decoded.
BinKvBlock parseBinKv(QByteArrayView bytes, int keptDepth) {
    return detail::BinKvReader(bytes, keptDepth).topo();
}

}  // namespace lumora
