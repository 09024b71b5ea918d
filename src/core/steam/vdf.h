#pragma once
// Steam's text KeyValues format (libraryfolders.vdf, localconfig.vdf, app manifests): a
// tolerant one-pass parser into a tree of blocks and string leaves.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

#include "core/base/falhas.h"

namespace lumora {

class VdfNode;
struct VdfEntry;

namespace detail {
class VdfParser;
}

// The empty leaf has the value "".
struct VdfLeaf {
    QString value;
};

// Children keep the order in which their keys first appeared; keys are kept as written.
class VdfBlock {
public:
    VdfBlock();
    VdfBlock(const VdfBlock&);
    VdfBlock(VdfBlock&&) noexcept;
    VdfBlock& operator=(const VdfBlock&);
    VdfBlock& operator=(VdfBlock&&) noexcept;
    ~VdfBlock();

    const std::vector<VdfEntry>& children() const { return children_; }

    // The exact key first; otherwise the first child whose key is equal after both are
    // lower-cased. nullptr when there is none.
    const VdfNode* operator[](QStringView key) const;
    // The leaf's value under `key`; absent for a block or a missing key.
    std::optional<QString> str(QStringView key) const;
    // Follows `path` through nested blocks with `[]`; an empty path is this block.
    const VdfBlock* block(const QStringList& path) const;
    const VdfBlock* block(std::initializer_list<QStringView> path) const;

private:
    friend class detail::VdfParser;
    qsizetype exact(QStringView key) const;

    std::vector<VdfEntry> children_;
    // Exact key → position; only kept once a block is large enough for scans to hurt.
    QHash<QString, qsizetype> index_;
};

class VdfNode {
public:
    VdfNode(VdfLeaf leaf) : v_(std::move(leaf)) {}
    VdfNode(VdfBlock block) : v_(std::move(block)) {}

    bool isBlock() const { return std::holds_alternative<VdfBlock>(v_); }
    bool isLeaf() const { return std::holds_alternative<VdfLeaf>(v_); }
    const VdfBlock* asBlock() const { return std::get_if<VdfBlock>(&v_); }
    const VdfLeaf* asLeaf() const { return std::get_if<VdfLeaf>(&v_); }

private:
    std::variant<VdfLeaf, VdfBlock> v_;
};

struct VdfEntry {
    QString key;
    VdfNode node;
};

// Parses a whole decoded text into its root block. Throws ParseError (Format::Vdf) only.
VdfBlock parseVdf(QStringView text);

// The same for a file Steam always writes whole: a text that ends inside an open block, or
// closes one it never opened, is a damaged file and throws ParseError.
VdfBlock parseVdfWhole(QStringView text);

}  // namespace lumora
