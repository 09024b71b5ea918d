#include "core/steam/vdf.h"

namespace lumora {

namespace {

constexpr int profundidadeMaxima = 64;
// Below this many children a linear scan beats hashing every key.
constexpr qsizetype limiteDoIndice = 12;

bool soAscii(QStringView s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char16_t minusculaAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// `chave` against an already lower-cased key. ASCII keys, by far the usual ones, are compared
// without allocating; anything else goes through the full Unicode lower-casing.
bool igualEmMinusculas(QStringView chave, const QString& minuscula, bool minusculaAscii_) {
    if (minusculaAscii_ && soAscii(chave)) {
        if (chave.size() != minuscula.size()) return false;
        const char16_t* a = chave.utf16();
        const auto* b = reinterpret_cast<const char16_t*>(minuscula.utf16());
        for (qsizetype i = 0; i < chave.size(); ++i)
            if (minusculaAscii(a[i]) != b[i]) return false;
        return true;
    }
    return chave.toString().toLower() == minuscula;
}

}  // namespace

VdfBlock::VdfBlock() = default;
VdfBlock::VdfBlock(const VdfBlock&) = default;
VdfBlock::VdfBlock(VdfBlock&&) noexcept = default;
VdfBlock& VdfBlock::operator=(const VdfBlock&) = default;
VdfBlock& VdfBlock::operator=(VdfBlock&&) noexcept = default;
VdfBlock::~VdfBlock() = default;

qsizetype VdfBlock::exact(QStringView key) const {
    if (!index_.isEmpty()) return index_.value(key.toString(), -1);
    for (qsizetype i = 0; i < static_cast<qsizetype>(children_.size()); ++i)
        if (children_[static_cast<size_t>(i)].key == key) return i;
    return -1;
}

void VdfBlock::store(QString key, VdfNode&& node) {
    const qsizetype i = exact(key);
    if (i >= 0) {
        children_[static_cast<size_t>(i)].node = std::move(node);
        return;
    }
    if (!index_.isEmpty()) {
        index_.insert(key, static_cast<qsizetype>(children_.size()));
    } else if (static_cast<qsizetype>(children_.size()) + 1 >= limiteDoIndice) {
        index_.reserve(limiteDoIndice * 2);
        for (qsizetype j = 0; j < static_cast<qsizetype>(children_.size()); ++j)
            index_.insert(children_[static_cast<size_t>(j)].key, j);
        index_.insert(key, static_cast<qsizetype>(children_.size()));
    }
    children_.push_back(VdfEntry{std::move(key), std::move(node)});
}

const VdfNode* VdfBlock::operator[](QStringView key) const {
    const qsizetype i = exact(key);
    if (i >= 0) return &children_[static_cast<size_t>(i)].node;
    const QString minuscula = key.toString().toLower();
    const bool ascii = soAscii(minuscula);
    for (const auto& e : children_)
        if (igualEmMinusculas(e.key, minuscula, ascii)) return &e.node;
    return nullptr;
}

std::optional<QString> VdfBlock::str(QStringView key) const {
    const VdfNode* n = (*this)[key];
    if (!n || !n->isLeaf()) return std::nullopt;
    return n->asLeaf()->value;
}

const VdfBlock* VdfBlock::block(const QStringList& path) const {
    const VdfBlock* b = this;
    for (const QString& k : path) {
        const VdfNode* n = (*b)[k];
        if (!n || !(b = n->asBlock())) return nullptr;
    }
    return b;
}

const VdfBlock* VdfBlock::block(std::initializer_list<QStringView> path) const {
    const VdfBlock* b = this;
    for (const QStringView k : path) {
        const VdfNode* n = (*b)[k];
        if (!n || !(b = n->asBlock())) return nullptr;
    }
    return b;
}

VdfException::VdfException(QString message, qsizetype offset)
    : message_(std::move(message)), offset_(offset), what_(text().toUtf8()) {}

QString VdfException::text() const {
    return QStringLiteral("VdfException: ") + message_ + QStringLiteral(" (offset ") +
           QString::number(offset_) + u')';
}

namespace detail {

class VdfParser {
public:
    explicit VdfParser(QStringView texto)
        : inicio_(texto.utf16()), p_(inicio_), fim_(inicio_ + texto.size()) {}

    VdfBlock raiz() {
        VdfBlock b;
        parseInto(b, 0);
        return b;
    }

private:
    [[noreturn]] void falhar(const char* mensagem, const char16_t* onde) const {
        throw VdfException(QString::fromUtf8(mensagem), onde - inicio_);
    }

    void pularTrivia() {
        while (p_ < fim_) {
            const char16_t c = *p_;
            if (c <= u' ') {
                ++p_;
            } else if (c == u'/' && p_ + 1 < fim_ && p_[1] == u'/') {
                p_ += 2;
                while (p_ < fim_ && *p_ != u'\n') ++p_;
            } else {
                return;
            }
        }
    }

    // A bracketed platform condition behind a leaf: the rest of that line is dropped.
    void pularCondicao() {
        const char16_t* q = p_;
        while (q < fim_ && *q <= u' ' && *q != u'\n') ++q;
        if (q < fim_ && *q == u'[') {
            while (q < fim_ && *q != u'\n') ++q;
            p_ = q;
        }
    }

    QString token() {
        if (p_ >= fim_) falhar("token esperado", p_);
        if (*p_ == u'"') return entreAspas();
        const char16_t* a = p_;
        while (p_ < fim_) {
            const char16_t c = *p_;
            if (c <= u' ' || c == u'"' || c == u'{' || c == u'}') break;
            ++p_;
        }
        if (p_ == a) falhar("token vazio", p_);
        return QString(reinterpret_cast<const QChar*>(a), p_ - a);
    }

    QString entreAspas() {
        ++p_;
        const char16_t* a = p_;
        // The common case has no escape: one scan, one copy.
        while (p_ < fim_ && *p_ != u'"' && *p_ != u'\\') ++p_;
        if (p_ >= fim_) falhar("aspas não fechadas", fim_);
        if (*p_ == u'"') {
            QString s(reinterpret_cast<const QChar*>(a), p_ - a);
            ++p_;
            return s;
        }
        QString s;
        s.reserve((p_ - a) + 32);
        s.append(reinterpret_cast<const QChar*>(a), p_ - a);
        while (p_ < fim_) {
            const char16_t c = *p_;
            if (c == u'"') {
                ++p_;
                return s;
            }
            if (c == u'\\' && p_ + 1 < fim_) {
                const char16_t e = p_[1];
                p_ += 2;
                switch (e) {
                    case u'n':
                        s.append(QChar(u'\n'));
                        break;
                    case u't':
                        s.append(QChar(u'\t'));
                        break;
                    case u'r':
                        s.append(QChar(u'\r'));
                        break;
                    default:
                        s.append(QChar(e));
                        break;
                }
                continue;
            }
            // Plain run up to the next quote or backslash.
            const char16_t* b = p_;
            ++p_;
            while (p_ < fim_ && *p_ != u'"' && *p_ != u'\\') ++p_;
            s.append(reinterpret_cast<const QChar*>(b), p_ - b);
        }
        falhar("aspas não fechadas", fim_);
    }

    void parseInto(VdfBlock& bloco, int profundidade) {
        if (profundidade > profundidadeMaxima) falhar("aninhamento profundo demais", p_);
        for (;;) {
            pularTrivia();
            if (p_ >= fim_) return;
            if (*p_ == u'}') {
                ++p_;
                return;
            }
            QString chave = token();
            pularTrivia();
            if (p_ >= fim_) {
                bloco.store(std::move(chave), VdfNode(VdfLeaf{}));
                return;
            }
            if (*p_ == u'{') {
                ++p_;
                VdfBlock filho;
                parseInto(filho, profundidade + 1);
                bloco.store(std::move(chave), VdfNode(std::move(filho)));
            } else {
                QString valor = token();
                bloco.store(std::move(chave), VdfNode(VdfLeaf{std::move(valor)}));
                pularCondicao();
            }
        }
    }

    const char16_t* inicio_;
    const char16_t* p_;
    const char16_t* fim_;
};

}  // namespace detail

VdfBlock parseVdf(QStringView text) {
    return detail::VdfParser(text).raiz();
}

}  // namespace lumora
