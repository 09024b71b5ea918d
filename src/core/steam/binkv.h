#pragma once
// Steam's binary KeyValues (the achievement schemas and statistics in "appcache/stats"): a
// bounds-checked one-pass reader into a tree of ordered maps.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "core/base/falhas.h"

namespace lumora {

class BinKvValue;
struct BinKvEntry;

namespace detail {
class BinKvReader;
}

// Fields keep the order in which their keys first appeared; a repeated key takes the later
// value in the first one's place.
class BinKvBlock {
public:
    BinKvBlock();
    BinKvBlock(const BinKvBlock&);
    BinKvBlock(BinKvBlock&&) noexcept;
    BinKvBlock& operator=(const BinKvBlock&);
    BinKvBlock& operator=(BinKvBlock&&) noexcept;
    ~BinKvBlock();

    const std::vector<BinKvEntry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.empty(); }

    // The value under the exact key; nullptr when there is none.
    const BinKvValue* at(QStringView key) const;
    // The value under the key if it is a block / a string (wide or not); else absent.
    const BinKvBlock* blockAt(QStringView key) const;
    std::optional<QString> strAt(QStringView key) const;
    // The first value, in order, that is a block; the other values are not looked at.
    const BinKvBlock* soleChild() const;

private:
    friend class detail::BinKvReader;
    qsizetype find(QStringView key) const;
    void put(QString key, BinKvValue value);

    std::vector<BinKvEntry> entries_;
    // Key → position, kept once a block is large enough for scans to hurt.
    QHash<QString, qsizetype> index_;
};

// A block, a string, an integer (32- or 64-bit fields) or a 32-bit float.
class BinKvValue {
public:
    BinKvValue(BinKvBlock b) : v_(std::move(b)) {}
    BinKvValue(QString s) : v_(std::move(s)) {}
    BinKvValue(std::int64_t n) : v_(n) {}
    BinKvValue(float f) : v_(f) {}

    const BinKvBlock* asBlock() const { return std::get_if<BinKvBlock>(&v_); }
    const QString* asString() const { return std::get_if<QString>(&v_); }
    const std::int64_t* asInt() const { return std::get_if<std::int64_t>(&v_); }
    const float* asFloat() const { return std::get_if<float>(&v_); }

private:
    std::variant<BinKvBlock, QString, std::int64_t, float> v_;
};

struct BinKvEntry {
    QString key;
    BinKvValue value;
};

// The top block. Bytes after its end marker are ignored. Throws ParseError (Format::BinKv) only;
// never reads outside `bytes`. Blocks read deeper than `keptDepth` (the top block is depth 0, its
// blocks depth 1) are checked in full, failing exactly as they would otherwise, but kept empty:
// readers that look only near the top skip building what they never use.
BinKvBlock parseBinKv(QByteArrayView bytes, int keptDepth = std::numeric_limits<int>::max());

}  // namespace lumora
