#include "core/games/versao_pe.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <system_error>
#include <vector>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"

namespace lumora {

namespace {

// Real images have a few dozen sections and resource types; these caps only keep a damaged
// header from sending the reader through megabytes of made-up entries.
constexpr quint32 maximoDeSecoes = 96;
constexpr quint32 maximoDeEntradas = 256;
// A version block's length is a 16-bit field: no real one is longer.
constexpr quint32 maximoDoBloco = 64 * 1024;
constexpr qsizetype maximoDoNome = 200;
constexpr quint32 tipoVersao = 16;  // RT_VERSION
constexpr quint32 bitAlto = 0x80000000u;

quint16 u16(const QByteArray& b, qsizetype em) {
    return qFromLittleEndian<quint16>(b.constData() + em);
}
quint32 u32(const QByteArray& b, qsizetype em) {
    return qFromLittleEndian<quint32>(b.constData() + em);
}

struct Secao {
    quint32 endereco = 0;  // virtual address
    quint32 tamanho = 0;   // raw data size in the file
    quint32 posicao = 0;   // raw data position in the file
};

// Every read goes through here and counts against one budget for the whole executable.
class Leitor {
public:
    explicit Leitor(QIODevice& d) : d_(d) {}

    // Up to `n` bytes at `em`; fewer only where the device ends.
    std::optional<QByteArray> ate(quint64 em, quint32 n) {
        if (n > restante_ || d_.isSequential()) return std::nullopt;
        if (em >= quint64(d_.size())) return std::nullopt;
        if (!d_.seek(qint64(em))) return std::nullopt;
        QByteArray b = d_.read(n);
        restante_ -= quint32(b.size());
        return b;
    }

    // Exactly `n` bytes at `em`.
    std::optional<QByteArray> exato(quint64 em, quint32 n) {
        std::optional<QByteArray> b = ate(em, n);
        if (!b || b->size() != qsizetype(n)) return std::nullopt;
        return b;
    }

private:
    QIODevice& d_;
    quint32 restante_ = quint32(detail::limiteDeLeituraDaVersao);
};

struct Imagem {
    Leitor& leitor;
    std::vector<Secao> secoes;
    quint32 recursos = 0;  // the resource tree's address

    // Where `n` bytes at address `rva` are in the file, when one section holds them all.
    std::optional<quint64> posicaoDe(quint64 rva, quint32 n) const {
        for (const Secao& s : secoes)
            if (rva >= s.endereco && rva - s.endereco + n <= s.tamanho)
                return quint64(s.posicao) + (rva - s.endereco);
        return std::nullopt;
    }

    // The bytes the section holding `rva` has from there on, at most `n`.
    quint32 disponivel(quint64 rva, quint32 n) const {
        for (const Secao& s : secoes)
            if (rva >= s.endereco && rva - s.endereco < s.tamanho)
                return quint32(std::min<quint64>(n, s.tamanho - (rva - s.endereco)));
        return 0;
    }

    std::optional<QByteArray> ler(quint64 rva, quint32 n) const {
        const std::optional<quint64> p = posicaoDe(rva, n);
        if (!p) return std::nullopt;
        return leitor.exato(*p, n);
    }

    struct Entrada {
        quint32 nome;
        quint32 dado;
    };

    // The entries of the resource directory `deslocamento` bytes into the tree.
    std::optional<std::vector<Entrada>> diretorio(quint32 deslocamento) const {
        const quint64 rva = quint64(recursos) + deslocamento;
        const std::optional<QByteArray> cab = ler(rva, 16);
        if (!cab) return std::nullopt;
        const quint32 total =
            std::min<quint32>(quint32(u16(*cab, 12)) + u16(*cab, 14), maximoDeEntradas);
        std::vector<Entrada> r;
        if (total == 0) return r;
        const std::optional<QByteArray> e = ler(rva + 16, total * 8);
        if (!e) return std::nullopt;
        for (quint32 i = 0; i < total; ++i) r.push_back({u32(*e, i * 8), u32(*e, i * 8 + 4)});
        return r;
    }
};

// The version block's bytes: the first version resource of the first language.
std::optional<QByteArray> blocoDeVersao(QIODevice& dispositivo) {
    Leitor leitor(dispositivo);
    const std::optional<QByteArray> dos = leitor.exato(0, 64);
    if (!dos || !dos->startsWith("MZ")) return std::nullopt;
    const quint32 pe = u32(*dos, 60);
    const std::optional<QByteArray> cab = leitor.exato(pe, 24);
    if (!cab || !cab->startsWith(QByteArrayView("PE\0\0", 4))) return std::nullopt;
    const quint32 secoes = std::min<quint32>(u16(*cab, 6), maximoDeSecoes);
    const quint16 tamanhoOpcional = u16(*cab, 20);
    const quint64 opcional = quint64(pe) + 24;
    const std::optional<QByteArray> magia = leitor.exato(opcional, 2);
    if (!magia) return std::nullopt;
    qsizetype diretorios;  // where the data directories start in the optional header
    switch (u16(*magia, 0)) {
        case 0x10B:
            diretorios = 96;
            break;
        case 0x20B:
            diretorios = 112;
            break;
        default:
            return std::nullopt;
    }
    // The resource tree is the third data directory.
    const quint32 precisa = quint32(diretorios + 3 * 8);
    if (tamanhoOpcional < precisa) return std::nullopt;
    const std::optional<QByteArray> opc = leitor.exato(opcional, precisa);
    if (!opc || u32(*opc, diretorios - 4) < 3) return std::nullopt;
    Imagem imagem{leitor, {}, u32(*opc, diretorios + 16)};
    if (imagem.recursos == 0 || secoes == 0) return std::nullopt;
    const std::optional<QByteArray> tabela = leitor.exato(opcional + tamanhoOpcional, secoes * 40);
    if (!tabela) return std::nullopt;
    for (quint32 i = 0; i < secoes; ++i) {
        const qsizetype s = qsizetype(i) * 40;
        imagem.secoes.push_back({u32(*tabela, s + 12), u32(*tabela, s + 16), u32(*tabela, s + 20)});
    }

    // Type, then name, then language: the first version resource of its first language.
    const auto tipos = imagem.diretorio(0);
    if (!tipos) return std::nullopt;
    const auto tipo = std::find_if(tipos->begin(), tipos->end(), [](const Imagem::Entrada& e) {
        return e.nome == tipoVersao && (e.dado & bitAlto);
    });
    if (tipo == tipos->end()) return std::nullopt;
    const auto nomes = imagem.diretorio(tipo->dado & ~bitAlto);
    if (!nomes) return std::nullopt;
    const auto nome = std::find_if(nomes->begin(), nomes->end(),
                                   [](const Imagem::Entrada& e) { return e.dado & bitAlto; });
    if (nome == nomes->end()) return std::nullopt;
    const auto idiomas = imagem.diretorio(nome->dado & ~bitAlto);
    if (!idiomas) return std::nullopt;
    const auto idioma = std::find_if(idiomas->begin(), idiomas->end(),
                                     [](const Imagem::Entrada& e) { return !(e.dado & bitAlto); });
    if (idioma == idiomas->end()) return std::nullopt;
    const std::optional<QByteArray> dado = imagem.ler(quint64(imagem.recursos) + idioma->dado, 16);
    if (!dado) return std::nullopt;
    // The data entry's address is relative to the image, not to the tree.
    const quint32 endereco = u32(*dado, 0);
    const quint32 n = imagem.disponivel(endereco, std::min(u32(*dado, 4), maximoDoBloco));
    const std::optional<quint64> posicao = imagem.posicaoDe(endereco, n);
    if (n == 0 || !posicao) return std::nullopt;
    // A file cut short keeps what it still holds; the blocks check themselves.
    return leitor.ate(*posicao, n);
}

qsizetype alinhar(qsizetype p) {
    return (p + 3) & ~qsizetype(3);
}

// One block of the version tree: a 16-bit length, value length and type, a key in UTF-16 up
// to its NUL, then the value and the children, each aligned to four bytes.
struct Bloco {
    qsizetype fim = 0;        // within the parent, even when the block claims more
    qsizetype declarado = 0;  // where the block says it ends
    qsizetype valor = 0;
    qsizetype filhos = 0;
    QString chave;
    bool inteiro = false;  // the whole block lies within its parent
};

// The UTF-16 text from `em` up to its NUL before `fim`; absent without the NUL.
std::optional<QString> texto(const QByteArray& d, qsizetype em, qsizetype fim, qsizetype* depois) {
    QString r;
    for (qsizetype p = em; p + 2 <= fim; p += 2) {
        const char16_t c = u16(d, p);
        if (c == 0) {
            if (depois) *depois = p + 2;
            return r;
        }
        r.append(QChar(c));
    }
    return std::nullopt;
}

std::optional<Bloco> bloco(const QByteArray& d, qsizetype em, qsizetype limite) {
    if (em + 6 > limite) return std::nullopt;
    const quint16 comprimento = u16(d, em);
    if (comprimento < 6) return std::nullopt;
    Bloco b;
    b.declarado = em + comprimento;
    b.inteiro = b.declarado <= limite;
    b.fim = std::min(b.declarado, limite);
    qsizetype depois = 0;
    std::optional<QString> chave = texto(d, em + 6, b.fim, &depois);
    if (!chave) return std::nullopt;
    b.chave = *chave;
    b.valor = alinhar(depois);
    const quint16 tamanhoDoValor = u16(d, em + 2);
    const bool eTexto = u16(d, em + 4) == 1;
    b.filhos = alinhar(b.valor + (eTexto ? 2 * qsizetype(tamanhoDoValor) : tamanhoDoValor));
    return b;
}

// Calls `f` on each child of `pai` that can be read, in order; stops at the first damaged one.
template <class F>
void filhos(const QByteArray& d, const Bloco& pai, F f) {
    qsizetype p = pai.filhos;
    while (p + 6 <= pai.fim) {
        const std::optional<Bloco> b = bloco(d, p, pai.fim);
        if (!b) return;
        f(*b);
        p = alinhar(b->declarado);
    }
}

// Control characters dropped, spaces collapsed; absent when empty or too long to be a name.
std::optional<QString> limpar(const QString& s) {
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            r.append(c).append(s.at(++i));
        } else if (!c.isSurrogate() && c.category() != QChar::Other_Control) {
            r.append(c);
        }
    }
    r = r.simplified();
    if (r.isEmpty() || r.size() > maximoDoNome) return std::nullopt;
    return r;
}

QString normal(const QString& s) {
    QString r;
    for (const QChar c : s.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) r.append(c);
    return r;
}

}  // namespace

namespace detail {

std::optional<TextosDaVersao> textosDaVersao(QIODevice& dispositivo) {
    const std::optional<QByteArray> dados = blocoDeVersao(dispositivo);
    if (!dados) return std::nullopt;
    const QByteArray& d = *dados;
    const std::optional<Bloco> raiz = bloco(d, 0, d.size());
    if (!raiz || raiz->chave != QLatin1String("VS_VERSION_INFO")) return std::nullopt;
    TextosDaVersao r;
    filhos(d, *raiz, [&](const Bloco& info) {
        if (info.chave != QLatin1String("StringFileInfo")) return;
        filhos(d, info, [&](const Bloco& tabela) {
            filhos(d, tabela, [&](const Bloco& s) {
                QString* alvo = s.chave == QLatin1String("ProductName")       ? &r.produto
                                : s.chave == QLatin1String("FileDescription") ? &r.descricao
                                                                              : nullptr;
                if (!alvo || !alvo->isEmpty() || !s.inteiro) return;
                if (const auto t = texto(d, s.valor, s.fim, nullptr))
                    if (const auto limpo = limpar(*t)) *alvo = *limpo;
            });
        });
    });
    return r;
}

bool eNomeDeMotor(const QString& nome) {
    static const QLatin1String motores[] = {
        QLatin1String("bootstrappackagedgame"),
        QLatin1String("unrealengine"),
        QLatin1String("unrealengine4"),
        QLatin1String("unrealengine5"),
        QLatin1String("unrealgame"),
        QLatin1String("ue4game"),
        QLatin1String("ue5game"),
        QLatin1String("unityplayer"),
        QLatin1String("unity"),
        QLatin1String("godotengine"),
    };
    const QString n = normal(nome);
    return n.isEmpty() || std::find(std::begin(motores), std::end(motores), n) != std::end(motores);
}

std::optional<QString> nomeNaVersao(QIODevice& dispositivo) {
    const std::optional<TextosDaVersao> t = textosDaVersao(dispositivo);
    if (!t) return std::nullopt;
    for (const QString& s : {t->produto, t->descricao})
        if (!eNomeDeMotor(s)) return s;
    return std::nullopt;
}

}  // namespace detail

std::optional<QString> nomeNaVersao(const QString& arquivo) {
    const Aberto f = abrirParaLer(arquivo);
    if (!f.ok()) return std::nullopt;
    return detail::nomeNaVersao(*f.dispositivo);
}

}  // namespace lumora
