#include "core/steam/vdf.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first quote or backslash in [p, fim), or fim. Eight code units at a time where SSE2 is
// there: long quoted values are most of a localconfig.vdf.
const char16_t* aspasOuBarra(const char16_t* p, const char16_t* fim) {
#if defined(__SSE2__)
    const __m128i aspas = _mm_set1_epi16(u'"');
    const __m128i barra = _mm_set1_epi16(u'\\');
    while (fim - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int m =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, aspas), _mm_cmpeq_epi16(v, barra)));
        if (m != 0) return p + (__builtin_ctz(static_cast<unsigned>(m)) / 2);
        p += 8;
    }
#endif
    while (p < fim && *p != u'"' && *p != u'\\') ++p;
    return p;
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

    // The whole text was read and every block it opened was closed.
    bool inteiro() const { return inteiro_; }

private:
    [[noreturn]] void falhar(const char* mensagem, const char16_t* onde) const {
        throw ParseError(ParseError::Format::Vdf, QString::fromUtf8(mensagem), onde - inicio_);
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
        return texto(a, p_ - a);
    }

    // Keys and short values repeat all over Steam's files ("LastPlayed", "0", ...): a small
    // direct-mapped cache hands out shared copies instead of allocating each one again. A slot
    // that keeps being hit is not given up to the first one-off text (app ids, times) that
    // lands on it.
    QString texto(const char16_t* a, qsizetype n) {
        if (n == 0) return QString();
        if (n > tamanhoMaximoNoCache) return QString(reinterpret_cast<const QChar*>(a), n);
        const std::uint32_t h = espalhar(a, n);
        Vaga& vaga = cache_[h & mascara_];
        if (vaga.hash == h && vaga.texto.size() == n) {
            const auto* v = reinterpret_cast<const char16_t*>(vaga.texto.constData());
            qsizetype i = 0;
            while (i < n && v[i] == a[i]) ++i;
            if (i == n) {
                if (vaga.credito < 3) ++vaga.credito;
                return vaga.texto;
            }
        }
        QString novo(reinterpret_cast<const QChar*>(a), n);
        // A text takes a slot only when it comes back: one-off texts never pay for the swap.
        if (vaga.credito > 0) {
            --vaga.credito;
        } else if (vaga.candidato == h) {
            vaga.hash = h;
            vaga.texto = novo;
            vaga.candidato = 0;
        } else {
            vaga.candidato = h;
        }
        return novo;
    }

    // A quick hash of a short text: its length and its first and last four code units. Texts
    // that agree on those merely share a slot.
    static std::uint32_t espalhar(const char16_t* a, qsizetype n) {
        std::uint64_t x = static_cast<std::uint64_t>(n);
        if (n >= 4) {
            std::uint64_t inicio, fim;
            std::memcpy(&inicio, a, 8);
            std::memcpy(&fim, a + n - 4, 8);
            x = (x ^ inicio) * 0x9E3779B97F4A7C15ull;
            x = (x ^ fim) * 0xC2B2AE3D27D4EB4Full;
        } else {
            for (qsizetype i = 0; i < n; ++i) x = (x ^ a[i]) * 0x9E3779B97F4A7C15ull;
        }
        return static_cast<std::uint32_t>(x >> 32) | 1u;  // never 0, the empty slot's mark
    }

    QString entreAspas() {
        ++p_;
        const char16_t* a = p_;
        // The common case has no escape: one scan, one copy.
        p_ = aspasOuBarra(p_, fim_);
        if (p_ >= fim_) falhar("aspas não fechadas", fim_);
        if (*p_ == u'"') {
            QString s = texto(a, p_ - a);
            ++p_;
            return s;
        }
        // First pass: find the closing quote and count the escapes, so the second pass writes
        // straight into a string of the exact size.
        qsizetype escapes = 0;
        const char16_t* q = p_;
        for (;;) {
            if (q >= fim_) falhar("aspas não fechadas", fim_);
            if (*q == u'"') break;
            // *q is a backslash; one that is the text's last character stays as it is.
            if (q + 1 >= fim_) falhar("aspas não fechadas", fim_);
            ++escapes;
            q = aspasOuBarra(q + 2, fim_);
        }
        QString s(q - a - escapes, Qt::Uninitialized);
        auto* w = reinterpret_cast<char16_t*>(s.data());
        const char16_t* r = a;
        while (r < q) {
            const char16_t* b = aspasOuBarra(r, q);
            std::memcpy(w, r, static_cast<size_t>(b - r) * sizeof(char16_t));
            w += b - r;
            if (b >= q) break;
            switch (b[1]) {
                case u'n':
                    *w++ = u'\n';
                    break;
                case u't':
                    *w++ = u'\t';
                    break;
                case u'r':
                    *w++ = u'\r';
                    break;
                default:
                    *w++ = b[1];
                    break;
            }
            r = b + 2;
        }
        p_ = q + 1;
        return s;
    }

    // Children are gathered in a scratch list kept per depth and moved into the block once it
    // is complete: one allocation of the right size per block.
    void parseInto(VdfBlock& bloco, int profundidade) {
        if (profundidade > profundidadeMaxima) falhar("aninhamento profundo demais", p_);
        auto& filhos = pilhas_[static_cast<size_t>(profundidade)];
        filhos.clear();
        QHash<QString, qsizetype> indice;
        const auto guardar = [&](QString&& chave, VdfNode&& no) {
            qsizetype i = -1;
            if (!indice.isEmpty()) {
                i = indice.value(chave, -1);
            } else {
                for (qsizetype j = 0; j < static_cast<qsizetype>(filhos.size()); ++j)
                    if (filhos[static_cast<size_t>(j)].key == chave) {
                        i = j;
                        break;
                    }
            }
            if (i >= 0) {
                filhos[static_cast<size_t>(i)].node = std::move(no);
                return;
            }
            const auto n = static_cast<qsizetype>(filhos.size());
            if (!indice.isEmpty()) {
                indice.insert(chave, n);
            } else if (n + 1 >= limiteDoIndice) {
                for (qsizetype j = 0; j < n; ++j)
                    indice.insert(filhos[static_cast<size_t>(j)].key, j);
                indice.insert(chave, n);
            }
            filhos.push_back(VdfEntry{std::move(chave), std::move(no)});
        };
        const auto concluir = [&] {
            bloco.children_.reserve(filhos.size());
            std::move(filhos.begin(), filhos.end(), std::back_inserter(bloco.children_));
            bloco.index_ = std::move(indice);
            filhos.clear();
        };
        for (;;) {
            pularTrivia();
            if (p_ >= fim_) {
                if (profundidade > 0) inteiro_ = false;
                return concluir();
            }
            if (*p_ == u'}') {
                ++p_;
                // A closing brace at the top ends the root with text left unread.
                if (profundidade == 0) inteiro_ = false;
                return concluir();
            }
            QString chave = token();
            pularTrivia();
            if (p_ >= fim_) {
                inteiro_ = false;
                guardar(std::move(chave), VdfNode(VdfLeaf{}));
                return concluir();
            }
            if (*p_ == u'{') {
                ++p_;
                VdfBlock filho;
                parseInto(filho, profundidade + 1);
                guardar(std::move(chave), VdfNode(std::move(filho)));
            } else {
                QString valor = token();
                guardar(std::move(chave), VdfNode(VdfLeaf{std::move(valor)}));
                pularCondicao();
            }
        }
    }

    static constexpr qsizetype tamanhoMaximoNoCache = 24;
    // Up to 4096 slots, fewer for small texts (an app manifest is a few hundred bytes).
    static std::uint32_t vagasPara(qsizetype tamanho) {
        std::uint32_t n = 64;
        while (n < 4096 && static_cast<qsizetype>(n) * 16 < tamanho) n *= 2;
        return n;
    }

    const char16_t* inicio_;
    const char16_t* p_;
    const char16_t* fim_;
    bool inteiro_ = true;
    struct Vaga {
        std::uint32_t hash = 0;
        std::uint32_t candidato = 0;
        int credito = 0;
        QString texto;
    };
    std::vector<Vaga> cache_ = std::vector<Vaga>(vagasPara(fim_ - inicio_));
    std::uint32_t mascara_ = static_cast<std::uint32_t>(cache_.size()) - 1;
    std::vector<std::vector<VdfEntry>> pilhas_ =
        std::vector<std::vector<VdfEntry>>(profundidadeMaxima + 2);
};

}  // namespace detail

VdfBlock parseVdf(QStringView text) {
    return detail::VdfParser(text).raiz();
}

VdfBlock parseVdfWhole(QStringView text) {
    detail::VdfParser parser(text);
    VdfBlock raiz = parser.raiz();
    if (!parser.inteiro())
        throw ParseError(ParseError::Format::Vdf,
                         QStringLiteral("o arquivo termina no meio de um bloco"), text.size());
    return raiz;
}

}  // namespace lumora
