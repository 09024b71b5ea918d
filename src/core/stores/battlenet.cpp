/*
 * Reads the Battle.net agent's product database, a protocol-buffers message, without a generated
 * schema. Leitor decodes varints, field keys and length-delimited blocks over a byte view. campos
 * walks one message through a callback, and produto and lerProductDb descend through the nested
 * messages to fill ProdutoBattleNet. jogosDaBattleNet reads the file, names each installed product
 * through tituloDaBattleNet and keeps those whose folder exists. Every Leitor failure throws
 * ParseError carrying an absolute file offset: the view's base plus the cursor.
 */
#include "core/stores/battlenet.h"

#include <QHash>

#include <cstdint>

#include "core/base/arquivo.h"
#include "core/stores/achado.h"

namespace lumora {

namespace {

// The wire format, one message's bytes at a time; `base` is where they start in the file.
class Leitor {
public:
    // b_ is a slice of the file and base is where that slice starts. An error inside a nested
    // message therefore still reports its position in the whole file.
    Leitor(QByteArrayView bytes, qsizetype base) : b_(bytes), base_(base) {}

    bool fim() const { return i_ >= b_.size(); }

    // Each byte adds seven bits, lowest group first, for as long as its top bit is set: bytes 96
    // 01 give 0x16 + (1 << 7) = 150. Ten bytes cover shifts 0 to 63. A tenth byte that still has
    // its top bit set fails as too long, and running out of bytes fails as cut.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int deslocamento = 0; deslocamento < 64; deslocamento += 7) {
            if (fim()) falhar(QStringLiteral("número cortado"));
            const auto c = static_cast<std::uint8_t>(b_[i_++]);
            v |= std::uint64_t(c & 0x7f) << deslocamento;
            if (!(c & 0x80)) return v;
        }
        falhar(QStringLiteral("número longo demais"));
    }

    // The next field: its number and wire type; the value is read or skipped next.
    std::pair<std::uint64_t, int> campo() {
        // The key holds the field number above three bits of wire type, so key 0x0A is field 1,
        // type 2.
        const std::uint64_t chave = varint();
        const std::uint64_t numero = chave >> 3;
        if (numero == 0) falhar(QStringLiteral("campo zero"));
        return {numero, int(chave & 7)};
    }

    // A length-delimited value, bounded by the bytes left.
    std::pair<QByteArrayView, qsizetype> bloco() {
        const std::uint64_t n = varint();
        // The length is compared as unsigned against the bytes left, so a huge value cannot wrap
        // the cursor. The returned slice shares the bytes and carries its own absolute start.
        if (n > std::uint64_t(b_.size() - i_)) falhar(QStringLiteral("tamanho além do fim"));
        const qsizetype inicio = i_;
        i_ += qsizetype(n);
        return {b_.sliced(inicio, qsizetype(n)), base_ + inicio};
    }

    // Skips a value by its wire type: 0 is a varint, 1 is eight bytes, 2 is a length-prefixed
    // block and 5 is four bytes. Group types 3 and 4, and any other type, fail.
    void pular(int tipo) {
        switch (tipo) {
            case 0:
                varint();
                return;
            case 1:
                avancar(8);
                return;
            case 2:
                bloco();
                return;
            case 5:
                avancar(4);
                return;
            default:
                falhar(QStringLiteral("tipo de campo %1 não suportado").arg(tipo));
        }
    }

    [[noreturn]] void falhar(const QString& mensagem) const {
        throw ParseError(ParseError::Format::Protobuf, mensagem, base_ + i_);
    }

private:
    // The same bound as in bloco: a fixed-width value longer than what is left fails instead of
    // moving past the end.
    void avancar(qsizetype n) {
        if (n > b_.size() - i_) falhar(QStringLiteral("campo cortado"));
        i_ += n;
    }

    QByteArrayView b_;
    qsizetype base_;
    qsizetype i_ = 0;
};

QString texto(QByteArrayView b) {
    return QString::fromUtf8(b);
}

// Walks a message's fields; `cada` reads the ones it wants and returns false for the rest,
// which are skipped. A later occurrence of a field replaces an earlier one, as protobuf merges.
template <class F>
void campos(QByteArrayView bytes, qsizetype base, F&& cada) {
    Leitor l(bytes, base);
    while (!l.fim()) {
        const auto [numero, tipo] = l.campo();
        // A field the callback declines must still be skipped by its wire type. Otherwise the next
        // key would be read from inside that field's value.
        if (!cada(l, numero, tipo)) l.pular(tipo);
    }
}

ProdutoBattleNet produto(QByteArrayView bytes, qsizetype base) {
    ProdutoBattleNet p;
    campos(bytes, base, [&](Leitor& l, std::uint64_t n, int tipo) {
        // Only length-delimited fields 1 to 4 are read. Any other field, and these numbers with
        // another wire type, are skipped. Fields 1 and 2 are read as UTF-8 text, and a repeat
        // overwrites the earlier value.
        if (tipo != 2 || n < 1 || n > 4) return false;
        const auto [b, onde] = l.bloco();
        if (n == 1) p.uid = texto(b);
        if (n == 2) p.codigo = texto(b);
        if (n == 3)  // settings: install_path = 1
            campos(b, onde, [&](Leitor& s, std::uint64_t m, int t) {
                if (m != 1 || t != 2) return false;
                // Only the slice is needed here. Its offset matters only for errors, and the
                // nested Leitor already carries it.
                p.pasta = texto(s.bloco().first);
                return true;
            });
        if (n == 4)  // cached_product_state: base_product_state = 1: installed = 1
            campos(b, onde, [&](Leitor& c, std::uint64_t m, int t) {
                if (m != 1 || t != 2) return false;
                const auto [estado, ondeEstado] = c.bloco();
                // This is three levels down: product, cached state, base state. installed is
                // varint field 1, and any nonzero value counts as true.
                campos(estado, ondeEstado, [&](Leitor& e, std::uint64_t k, int te) {
                    if (k != 1 || te != 0) return false;
                    p.instalado = e.varint() != 0;
                    return true;
                });
                return true;
            });
        return true;
    });
    return p;
}

}  // namespace

QList<ProdutoBattleNet> lerProductDb(QByteArrayView bytes, QString* erro) {
    QList<ProdutoBattleNet> produtos;
    try {
        // Only field 1 of the top-level message is a product. Each product block is parsed on its
        // own, so damage inside one stays contained.
        campos(bytes, 0, [&](Leitor& l, std::uint64_t n, int tipo) {
            if (n != 1 || tipo != 2) return false;
            const auto [b, onde] = l.bloco();
            try {
                produtos.append(produto(b, onde));
            } catch (const ParseError&) {
                // Its length was sound, so the next product starts where this one ends.
            }
            return true;
        });
    } catch (const ParseError& e) {
        // A top-level failure stops the walk, but the products appended before it stay in the
        // result.
        if (erro) *erro = e.text();
    }
    return produtos;
}

QString tituloDaBattleNet(const ProdutoBattleNet& produto) {
    // uid first, then product code; the agent's own names.
    static const QHash<QString, QString> nomes = {
        {QStringLiteral("prometheus"), QStringLiteral("Overwatch 2")},
        {QStringLiteral("pro"), QStringLiteral("Overwatch 2")},
        {QStringLiteral("wow"), QStringLiteral("World of Warcraft")},
        {QStringLiteral("wow_classic"), QStringLiteral("World of Warcraft Classic")},
        {QStringLiteral("wow_classic_era"), QStringLiteral("World of Warcraft Classic")},
        {QStringLiteral("diablo3"), QStringLiteral("Diablo III")},
        {QStringLiteral("d3"), QStringLiteral("Diablo III")},
        {QStringLiteral("fenris"), QStringLiteral("Diablo IV")},
        {QStringLiteral("fen"), QStringLiteral("Diablo IV")},
        {QStringLiteral("osi"), QStringLiteral("Diablo II: Resurrected")},
        {QStringLiteral("anbs"), QStringLiteral("Diablo Immortal")},
        {QStringLiteral("hs_beta"), QStringLiteral("Hearthstone")},
        {QStringLiteral("hsb"), QStringLiteral("Hearthstone")},
        {QStringLiteral("heroes"), QStringLiteral("Heroes of the Storm")},
        {QStringLiteral("hero"), QStringLiteral("Heroes of the Storm")},
        {QStringLiteral("s2"), QStringLiteral("StarCraft II")},
        {QStringLiteral("s1"), QStringLiteral("StarCraft: Remastered")},
        {QStringLiteral("w3"), QStringLiteral("Warcraft III: Reforged")},
        {QStringLiteral("odin"), QStringLiteral("Call of Duty: Modern Warfare")},
        {QStringLiteral("lazarus"), QStringLiteral("Call of Duty: MW2 Campaign Remastered")},
        {QStringLiteral("viper"), QStringLiteral("Call of Duty: Black Ops 4")},
        {QStringLiteral("zeus"), QStringLiteral("Call of Duty: Black Ops Cold War")},
        {QStringLiteral("fore"), QStringLiteral("Call of Duty: Vanguard")},
        {QStringLiteral("auks"), QStringLiteral("Call of Duty")},
        {QStringLiteral("wlby"), QStringLiteral("Crash Bandicoot 4: It's About Time")},
        {QStringLiteral("rtro"), QStringLiteral("Blizzard Arcade Collection")},
    };
    // Each id is compared in lower case, so "Agent" and "AGENT" both mark the app itself. This
    // gives an empty title even when the other id is a known game.
    for (const QString& id : {produto.uid, produto.codigo}) {
        const QString baixo = id.toLower();
        if (baixo == QLatin1String("agent") || baixo == QLatin1String("battle.net") ||
            baixo == QLatin1String("bna"))
            return {};
    }
    // uid is tried before code, so a product with uid "prometheus" and code "xyz" takes the uid's
    // name.
    for (const QString& id : {produto.uid, produto.codigo}) {
        const auto it = nomes.constFind(id.toLower());
        if (it != nomes.cend()) return *it;
    }
    // When neither id is known, the folder's last component is used. It is empty for an empty
    // folder.
    return ultimoNome(produto.pasta);
}

QString arquivoDaBattleNet(const QProcessEnvironment& ambiente) {
    // A ProgramData variable that is present wins over the default, even when its value is empty.
    const QString base = ambiente.contains(QStringLiteral("ProgramData"))
                             ? ambiente.value(QStringLiteral("ProgramData"))
                             : QStringLiteral("C:\\ProgramData");
    return (Caminho(base) / QStringLiteral("Battle.net") / QStringLiteral("Agent") /
            QStringLiteral("product.db"))
        .texto();
}

QList<JogoInstalado> jogosDaBattleNet(const QProcessEnvironment& ambiente, QStringList& erros) {
    QList<JogoInstalado> jogos;
    const QString arquivo = arquivoDaBattleNet(ambiente);
    // eArquivo may throw FalhaDoSistema out of this function. A missing file only means no games.
    if (!eArquivo(arquivo)) return jogos;
    // A PC's list of products is a few KB.
    constexpr std::int64_t maior = 16 << 20;
    // A failed read adds notaDeLeitura's line and ends the search for this store.
    const Leitura l = lerArquivo(arquivo, maior);
    if (!l.ok()) {
        erros.append(notaDeLeitura(arquivo, *l.erro));
        return jogos;
    }
    QString erro;
    const QList<ProdutoBattleNet> produtos = lerProductDb(l.bytes, &erro);
    // Parse damage is reported with the path in front, and the products read before it are still
    // used.
    if (!erro.isEmpty()) erros.append(arquivo + QStringLiteral(": ") + erro);
    for (const ProdutoBattleNet& p : produtos) {
        // An installed product without a folder cannot be checked, and an empty title marks the
        // agent itself. Both are dropped before the disk is asked.
        if (!p.instalado || p.pasta.trimmed().isEmpty()) continue;
        const QString titulo = tituloDaBattleNet(p);
        if (titulo.isEmpty()) continue;
        if (auto j = jogoSeExiste({std::nullopt, p.pasta, titulo}, Loja::battlenet))
            jogos.append(*j);
    }
    return jogos;
}

}  // namespace lumora
