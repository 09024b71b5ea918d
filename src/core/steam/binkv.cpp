#include "core/steam/binkv.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace lumora {

namespace {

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

qsizetype BinKvBlock::find(QStringView key) const {
    if (!index_.isEmpty()) return index_.value(key.toString(), -1);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key) return static_cast<qsizetype>(i);
    return -1;
}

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

const BinKvBlock* BinKvBlock::soleChild() const {
    for (const BinKvEntry& e : entries_)
        if (const BinKvBlock* b = e.value.asBlock()) return b;
    return nullptr;
}

BinKvException::BinKvException(QString message, qsizetype offset)
    : message_(std::move(message)), offset_(offset), what_(text().toUtf8()) {}

QString BinKvException::text() const {
    return QStringLiteral("BinKvException: ") + message_ + QStringLiteral(" (offset ") +
           QString::number(offset_) + u')';
}

namespace detail {

class BinKvReader {
public:
    explicit BinKvReader(QByteArrayView bytes)
        : d_(reinterpret_cast<const unsigned char*>(bytes.data())), n_(bytes.size()) {}

    BinKvBlock block(int profundidade) {
        if (profundidade > profundidadeMaxima)
            throw BinKvException(QStringLiteral("aninhamento profundo demais"), pos_);
        BinKvBlock b;
        while (pos_ < n_) {
            const unsigned char tipo = d_[pos_++];
            if (tipo == 8) break;
            QString chave = cstring();
            switch (tipo) {
                case 0:
                    b.put(std::move(chave), block(profundidade + 1));
                    break;
                case 1:
                    b.put(std::move(chave), cstring());
                    break;
                case 5:
                    b.put(std::move(chave), wstring());
                    break;
                case 2:
                case 4:
                case 6:
                    b.put(std::move(chave), std::int64_t{numero<std::int32_t>()});
                    break;
                case 3:
                    b.put(std::move(chave), std::bit_cast<float>(numero<std::uint32_t>()));
                    break;
                case 7:
                case 10:
                    b.put(std::move(chave), numero<std::int64_t>());
                    break;
                default:
                    // The key is already read: the position is one past its terminating zero.
                    throw BinKvException(
                        QStringLiteral("tipo desconhecido 0x%1").arg(tipo, 2, 16, QChar(u'0')),
                        pos_ - 1);
            }
        }
        return b;
    }

private:
    void need(qsizetype n) const {
        if (n_ - pos_ < n) throw BinKvException(QStringLiteral("faltam %1 bytes").arg(n), pos_);
    }

    template <class T>
    T numero() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, d_ + pos_, sizeof(T));
        pos_ += static_cast<qsizetype>(sizeof(T));
        return qFromLittleEndian(v);
    }

    // UTF-8 up to a zero byte; malformed sequences become U+FFFD.
    QString cstring() {
        const qsizetype inicio = pos_;
        const void* zero = std::memchr(d_ + inicio, 0, static_cast<std::size_t>(n_ - inicio));
        if (!zero) throw BinKvException(QStringLiteral("string sem terminador"), inicio);
        const qsizetype fim = static_cast<const unsigned char*>(zero) - d_;
        pos_ = fim + 1;
        return QString::fromUtf8(reinterpret_cast<const char*>(d_ + inicio), fim - inicio);
    }

    // UTF-16LE up to a zero code unit at an even distance from the start.
    QString wstring() {
        const qsizetype inicio = pos_;
        qsizetype i = inicio;
        while (n_ - i >= 2 && (d_[i] != 0 || d_[i + 1] != 0)) i += 2;
        if (n_ - i < 2) throw BinKvException(QStringLiteral("wstring sem terminador"), inicio);
        QString s((i - inicio) / 2, Qt::Uninitialized);
        char16_t* u = reinterpret_cast<char16_t*>(s.data());
        for (qsizetype k = inicio; k < i; k += 2)
            *u++ = static_cast<char16_t>(d_[k] | (d_[k + 1] << 8));
        pos_ = i + 2;
        return s;
    }

    const unsigned char* d_;
    qsizetype n_;
    qsizetype pos_ = 0;
};

}  // namespace detail

BinKvBlock parseBinKv(QByteArrayView bytes) {
    return detail::BinKvReader(bytes).block(0);
}

}  // namespace lumora
