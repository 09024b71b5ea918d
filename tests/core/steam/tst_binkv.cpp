/*
 * Tests parseBinKv, which reads a binary stream of typed key/value entries into a BinKvBlock tree.
 * Inputs come from kvb::Escritor or from raw byte lists built with bytes(). parse rows compare the
 * tree's compact text from forma with the expected string. falha rows check the ParseError message
 * and offset for three kept depths, reading from a buffer sized exactly to the input. The
 * remaining slots cover how deep block contents are kept, the exception's text, and the lookup
 * helpers.
 */
#include <QTest>

#include <cstring>
#include <limits>
#include <memory>

#include "apoio/binkv_bytes.h"
#include "core/steam/binkv.h"

using namespace lumora;

namespace {

// Compact, unambiguous form of a tree: k="s" strings, k=i:n integers, k=f:x floats,
// k{...} blocks.
QString forma(const BinKvBlock& b) {
    QStringList partes;
    // Entries are visited in stored order, so every expected string also fixes the order of keys.
    for (const BinKvEntry& e : b.entries()) {
        // Tries block, then string, then integer; the last branch formats the float value.
        if (const BinKvBlock* filho = e.value.asBlock())
            partes << e.key + u'{' + forma(*filho) + u'}';
        else if (const QString* s = e.value.asString())
            partes << e.key + QStringLiteral("=\"") + *s + u'"';
        else if (const std::int64_t* n = e.value.asInt())
            partes << e.key + QStringLiteral("=i:") + QString::number(*n);
        else
            partes << e.key + QStringLiteral("=f:") + QString::number(*e.value.asFloat());
    }
    return partes.join(u',');
}

// Opens niveis nested blocks, each named "a", closes each of them, then ends the top level.
QByteArray aninhado(int niveis) {
    kvb::Escritor w;
    for (int i = 0; i < niveis; ++i) w.bloco("a");
    for (int i = 0; i < niveis; ++i) w.fim();
    return w.fim();
}

QString formaAninhada(int niveis) {
    // Expected forma text for aninhado; for example, 2 gives "a{a{}}".
    return QString(QStringLiteral("a{")).repeated(niveis) + QString(u'}').repeated(niveis);
}

// Each int is cut to one char, so values such as 0xff or 0xc3 become single raw bytes.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray r;
    for (const int c : b) r += static_cast<char>(c);
    return r;
}

}  // namespace

class TstBinKv : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void falha_data();
    void falha();
    void profundidadeGuardada();
    void textoDaExcecao();
    void buscas();
};

// Each parse_data row is fed to parse through QFETCH under the same column names.
void TstBinKv::parse_data() {
    QTest::addColumn<QByteArray>("dados");
    QTest::addColumn<QString>("esperado");

    // Empty input yields an empty top block, not an error.
    QTest::newRow("vazio") << QByteArray() << "";
    QTest::newRow("so o marcador de fim") << QByteArray("\x08", 1) << "";
    // After the top-level end marker nothing more is read, so the trailing 0x09 does not raise the
    // unknown-type error seen in falha.
    QTest::newRow("bytes depois do fim sao ignorados")
        << kvb::Escritor().str("a", "1").fim().cru("\x09lixo").bytes() << "a=\"1\"";
    // Input that stops inside open blocks closes them silently.
    QTest::newRow("sem marcador de fim termina com os dados")
        << kvb::Escritor().bloco("x").str("k", "v").bytes() << "x{k=\"v\"}";
    // Each key names the type code passed with it. Codes 2, 4 and 6 read as 32-bit integers, 7 and
    // 10 as 64-bit integers, and 3 as a float. The -2147483648 case shows the sign is kept.
    QTest::newRow("todos os tipos") << kvb::Escritor()
                                           .bloco("b")
                                           .i32("t2", -5, 2)
                                           .f32("t3", 1.5f)
                                           .i32("t4", 2147483647, 4)
                                           .i32("t6", -2147483647 - 1, 6)
                                           .i64("t7", 1700000000123LL, 7)
                                           .i64("t10", -1, 10)
                                           .fim()
                                           .str("s", "olá")
                                           .wstr("w", QStringLiteral("ação"))
                                           .fim()
                                           .bytes()
                                    << QStringLiteral(
                                           "b{t2=i:-5,t3=f:1.5,t4=i:2147483647,t6=i:-2147483648,"
                                           "t7=i:1700000000123,t10=i:-1},s=\"olá\",w=\"ação\"");
    // Type 5: the key "w" and its zero, then little-endian UTF-16 units 61 00 and 62 00, the 00 00
    // terminator, and the end byte 8.
    QTest::newRow("wstring ab") << bytes({5, 'w', 0, 0x61, 0, 0x62, 0, 0, 0, 8}) << "w=\"ab\"";
    // The zero pair at an odd distance (00 62 … 00) is not the terminator.
    QTest::newRow("wstring com zeros fora do par")
        << bytes({5, 'w', 0, 0x61, 0, 0, 0x62, 0, 0, 8}) << QStringLiteral("w=\"a\u6200\"");
    // An empty wide string is just the 00 00 terminator right after the key. No end marker is
    // needed.
    QTest::newRow("wstring vazia") << bytes({5, 'w', 0, 0, 0}) << "w=\"\"";
    // A character outside the BMP is written as two UTF-16 units and read back as the same
    // character.
    QTest::newRow("wstring com par substituto")
        << kvb::Escritor().wstr("w", QStringLiteral("\U0001F3AE")).bytes()
        << QStringLiteral("w=\"\U0001F3AE\"");
    // Both the stray 0xff and the lead byte 0xc3 cut off by the zero become U+FFFD.
    QTest::newRow("utf-8 malformado vira substituto")
        << bytes({1, 'k', 0, 'a', 0xff, 'b', 0xc3, 0, 8}) << QStringLiteral("k=\"a\ufffdb\ufffd\"");
    QTest::newRow("chave vazia") << kvb::Escritor().i32("", 7).bytes() << "=i:7";
    // The block under the second "a" replaces the first integer, keeping position 0, so a repeated
    // key may change type.
    QTest::newRow("chave repetida fica no primeiro lugar com o ultimo valor")
        << kvb::Escritor().i32("a", 1).str("b", "2").bloco("a").i32("x", 3).fim().bytes()
        << "a{x=i:3},b=\"2\"";
    {
        kvb::Escritor w;
        QStringList esperado;
        // Thirty keys "0" to "29", then "17" again; the expected list keeps -17 at position 17.
        for (int i = 0; i < 30; ++i) {
            w.i32(QByteArray::number(i), i);
            esperado << QStringLiteral("%1=i:%2").arg(i).arg(i == 17 ? -17 : i);
        }
        w.i32("17", -17);
        QTest::newRow("chave repetida num bloco grande") << w.bytes() << esperado.join(u',');
    }
    // Keys are compared case-sensitively.
    QTest::newRow("chaves so diferentes na caixa sao duas")
        << kvb::Escritor().i32("Stats", 1).i32("stats", 2).bytes() << "Stats=i:1,stats=i:2";
    // 64 nested blocks below the top are accepted; falha shows that 65 are not.
    QTest::newRow("64 niveis abaixo do topo") << aninhado(64) << formaAninhada(64);
}

void TstBinKv::parse() {
    QFETCH(QByteArray, dados);
    QFETCH(QString, esperado);
    QCOMPARE(forma(parseBinKv(dados)), esperado);
}

void TstBinKv::falha_data() {
    QTest::addColumn<QByteArray>("dados");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<qsizetype>("offset");

    // Type byte, 'k' and zero take bytes 0 to 2, so the value starts at offset 3, where only 3 of
    // the 4 bytes remain.
    QTest::newRow("int com 3 bytes")
        << bytes({2, 'k', 0, 1, 2, 3}) << "faltam 4 bytes" << qsizetype(3);
    QTest::newRow("float sem bytes") << bytes({3, 'k', 0}) << "faltam 4 bytes" << qsizetype(3);
    // The empty string entry takes bytes 0 to 3 and the next type byte and key take 4 to 6, so the
    // 8-byte value starts at offset 7 with only 7 bytes left.
    QTest::newRow("int64 com 7 bytes") << bytes({1, 's', 0, 0, 10, 'k', 0, 1, 2, 3, 4, 5, 6, 7})
                                       << "faltam 8 bytes" << qsizetype(7);
    // The offset is where the key starts, not where the data ends.
    QTest::newRow("chave sem terminador")
        << bytes({1, 'a', 'b'}) << "string sem terminador" << qsizetype(1);
    QTest::newRow("tipo sem chave") << bytes({1}) << "string sem terminador" << qsizetype(1);
    QTest::newRow("string sem terminador")
        << bytes({1, 'a', 0, 'x', 'y'}) << "string sem terminador" << qsizetype(3);
    // The bytes 61 00 62 hold no aligned zero pair, so the wide string reported at offset 3 never
    // ends.
    QTest::newRow("wstring impar")
        << bytes({5, 'w', 0, 0x61, 0, 0x62}) << "wstring sem terminador" << qsizetype(3);
    QTest::newRow("wstring com um byte")
        << bytes({5, 'w', 0, 0}) << "wstring sem terminador" << qsizetype(3);
    QTest::newRow("wstring com zero par so em posicao impar")
        << bytes({5, 'w', 0, 0x61, 0, 0, 0x62}) << "wstring sem terminador" << qsizetype(3);
    // The key is read before the type is judged. The error points at the key's zero byte: 'c'
    // through 'e' fill offsets 1 to 5, so the zero is at offset 6.
    QTest::newRow("tipo 9 aponta o zero da chave")
        << bytes({9, 'c', 'h', 'a', 'v', 'e', 0, 1, 2}) << "tipo desconhecido 0x09" << qsizetype(6);
    QTest::newRow("tipo desconhecido com chave vazia")
        << bytes({0x0b, 0}) << "tipo desconhecido 0x0b" << qsizetype(1);
    // The block header "b" takes 3 bytes and the int x takes 7 (type, key, zero, value), so 0xff
    // sits at 10 and the zero of 'k' at 12.
    QTest::newRow("tipo 0xff dentro de bloco")
        << kvb::Escritor().bloco("b").i32("x", 1).cru(bytes({0xff, 'k', 0})).bytes()
        << "tipo desconhecido 0xff" << qsizetype(12);
    // A key without a terminator is reported before the unknown type is.
    QTest::newRow("tipo desconhecido sem chave terminada")
        << bytes({0x0c, 'k'}) << "string sem terminador" << qsizetype(1);
    // Each level is 3 bytes (type, "a", zero): the 65th block starts reading at 195.
    QTest::newRow("65 niveis") << aninhado(65) << "aninhamento profundo demais" << qsizetype(195);
}

void TstBinKv::falha() {
    QFETCH(QByteArray, dados);
    QFETCH(QString, mensagem);
    QFETCH(qsizetype, offset);
    // The data sits at the end of its own allocation, so ASan catches any read past it.
    std::unique_ptr<char[]> justo(new char[static_cast<std::size_t>(dados.size())]);
    std::memcpy(justo.get(), dados.constData(), static_cast<std::size_t>(dados.size()));
    // Blocks kept empty are checked as fully as kept ones.
    for (const int guardada : {std::numeric_limits<int>::max(), 1, 0}) {
        try {
            // Passes the kept depth as the second argument: all levels, one level, or only the
            // top.
            parseBinKv(QByteArrayView(justo.get(), dados.size()), guardada);
            // Reached only if the parse did not throw.
            QFAIL("sem exceção");
        } catch (const ParseError& e) {
            QCOMPARE(e.message(), mensagem);
            QCOMPARE(e.offset(), offset);
        }
    }
}

// With the second argument, blocks deeper than the limit come back empty, but their keys and
// positions stay. Limit 1 empties b inside a. Limit 0 empties every top-level block but keeps
// top-level scalars.
void TstBinKv::profundidadeGuardada() {
    const QByteArray dados = kvb::Escritor()
                                 .bloco("a")
                                 .bloco("b")
                                 .i32("x", 1)
                                 .fim()
                                 .str("y", "2")
                                 .fim()
                                 .bloco("c")
                                 .fim()
                                 .str("s", "v")
                                 .fim()
                                 .bytes();
    QCOMPARE(forma(parseBinKv(dados)), QStringLiteral("a{b{x=i:1},y=\"2\"},c{},s=\"v\""));
    QCOMPARE(forma(parseBinKv(dados, 1)), QStringLiteral("a{b{},y=\"2\"},c{},s=\"v\""));
    QCOMPARE(forma(parseBinKv(dados, 0)), QStringLiteral("a{},c{},s=\"v\""));
}

void TstBinKv::textoDaExcecao() {
    try {
        parseBinKv(bytes({2, 'k', 0, 1, 2, 3}));
        QFAIL("sem exceção");
    } catch (const ParseError& e) {
        // The text is the prefix "BinKvException: ", then the message, then the offset in
        // parentheses.
        QCOMPARE(e.text(), QStringLiteral("BinKvException: faltam 4 bytes (offset 3)"));
        // what() carries the same text as UTF-8.
        QCOMPARE(QString::fromUtf8(e.what()), e.text());
    }
}

void TstBinKv::buscas() {
    const BinKvBlock b = parseBinKv(kvb::Escritor()
                                        .str("s", "texto")
                                        .wstr("w", QStringLiteral("largo"))
                                        .i32("n", 4)
                                        .bloco("um")
                                        .i32("x", 1)
                                        .fim()
                                        .bloco("dois")
                                        .fim()
                                        .bytes());
    QVERIFY(b.soleChild());
    // soleChild returns the same pointer as blockAt("um"), although "dois" is a block too.
    QCOMPARE(b.soleChild(), b.blockAt(u"um"));
    QCOMPARE(b.soleChild()->entries().size(), std::size_t(1));
    QCOMPARE(b.strAt(u"s"), std::optional<QString>(QStringLiteral("texto")));
    QCOMPARE(b.strAt(u"w"), std::optional<QString>(QStringLiteral("largo")));
    // strAt only returns string and wide-string values. Integers, blocks and keys that differ in
    // case give nullopt.
    QCOMPARE(b.strAt(u"n"), std::nullopt);
    QCOMPARE(b.strAt(u"um"), std::nullopt);
    QCOMPARE(b.strAt(u"S"), std::nullopt);
    // blockAt gives nullptr for a key holding a non-block value and for a missing key.
    QCOMPARE(b.blockAt(u"s"), nullptr);
    QCOMPARE(b.blockAt(u"nada"), nullptr);
    QVERIFY(b.blockAt(u"dois"));
    QVERIFY(b.blockAt(u"dois")->isEmpty());
    // An empty block, and the empty tree parsed from no bytes, have no soleChild.
    QCOMPARE(b.blockAt(u"dois")->soleChild(), nullptr);
    QCOMPARE(parseBinKv({}).soleChild(), nullptr);
}

// Runs without a QApplication, since no slot needs one.
QTEST_APPLESS_MAIN(TstBinKv)
#include "tst_binkv.moc"
