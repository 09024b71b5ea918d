/*
 * Checks the VDF text parser with table-driven Qt tests. Each parse row feeds text to parseVdf and
 * compares the tree, flattened by forma, with an expected string. Each falha row expects a
 * ParseError with a given message and UTF-16 offset. The remaining tests cover lookup through
 * operator[], str and block, including the case-insensitive fallback, repeated keys replaced in
 * place, and a block of 5002 entries.
 */
#include <QTest>

#include "core/steam/vdf.h"

using namespace lumora;

namespace {

// Compact, unambiguous form of a tree: key=value for leaves, key{...} for blocks.
QString forma(const VdfBlock& b) {
    QStringList partes;
    // Children are visited in stored order, so each expected string also pins the order the parser
    // keeps, for example a repeated key staying where it first appeared.
    for (const VdfEntry& e : b.children()) {
        // Anything that is not a block is read as a leaf, so "c{d e}" flattens to "c{d=e}".
        if (const VdfBlock* filho = e.node.asBlock())
            partes << e.key + u'{' + forma(*filho) + u'}';
        else
            partes << e.key + u'=' + e.node.asLeaf()->value;
    }
    // An empty block gives an empty string, which is what the "vazio" row expects.
    return partes.join(u',');
}

QString aninhado(int niveis) {
    // Builds n nested "a" blocks, so 2 gives "a{a{}}". Since forma prints the same shape, the
    // 64-level row expects its input back unchanged.
    return QString(QStringLiteral("a{")).repeated(niveis) + QString(u'}').repeated(niveis);
}

}  // namespace

class TstVdf : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void falha_data();
    void falha();
    void textoDaExcecao();
    void busca_data();
    void busca();
    void strEBlock();
    void muitasChaves();
};

void TstVdf::parse_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("vazio") << ""
                           << "";
    QTest::newRow("so brancos e comentarios") << " \t\r\n// x { \n//\n"
                                              << "";
    // Control characters \x01 and \x1f count as whitespace, unlike the BOM and the no-break space
    // in the rows at the end.
    QTest::newRow("controle e branco") << QStringLiteral("\x01\x1f a b") << "a=b";
    QTest::newRow("pares sem chaves") << "\"a\" \"1\"\n\"b\" \"2\""
                                      << "a=1,b=2";
    QTest::newRow("tokens soltos") << "a b\nc{d e}"
                                   << "a=b,c{d=e}";
    QTest::newRow("bloco sem fecho") << "\"x\"\n{\n \"k\" \"v\"\n"
                                     << "x{k=v}";
    // A key that ends the text becomes a leaf with an empty value, at the top level and inside an
    // unclosed block alike.
    QTest::newRow("chave no fim vira folha vazia") << "a b c"
                                                   << "a=b,c=";
    QTest::newRow("chave no fim de bloco sem fecho") << "x { k"
                                                     << "x{k=}";
    // A "[$...]" after a leaf drops the rest of its line. On a new line, a bracketed token is an
    // ordinary key.
    QTest::newRow("condicao depois da folha") << "a b [$WIN32]\nc d"
                                              << "a=b,c=d";
    QTest::newRow("condicao corta o resto da linha") << "a b [$X] c d\ne f"
                                                     << "a=b,e=f";
    QTest::newRow("colchete na linha seguinte e chave") << "a b\n[c] d"
                                                        << "a=b,[c]=d";
    QTest::newRow("condicao sem fecho no fim") << "a b [$X"
                                               << "a=b";
    // No merging happens: the later "a" block replaces the earlier one whole, losing x, and keeps
    // the first one's position ahead of b.
    QTest::newRow("bloco repetido: o segundo na posicao do primeiro") << "a{x 1} b 2 a{y 2}"
                                                                      << "a{y=2},b=2";
    QTest::newRow("folha troca bloco") << "a{x 1} a v"
                                       << "a=v";
    // Keys are stored case-sensitively, and both spellings survive.
    QTest::newRow("caixa diferente e outra chave") << "Path 1 path 2"
                                                   << "Path=1,path=2";
    QTest::newRow("escapes") << R"("k" "a\"b\\c\xd\ne\tf\rg")"
                             << QStringLiteral("k=a\"b\\cxd\ne\tf\rg");
    QTest::newRow("escapes em valor longo")
        << R"("k" "0123456789\"abcdefghij\\klmnopq\nrstuvwxyz0123456789\tZ\"")"
        << QStringLiteral("k=0123456789\"abcdefghij\\klmnopq\nrstuvwxyz0123456789\tZ\"");
    QTest::newRow("aspas atravessam linhas") << "\"k\" \"l1\nl2\""
                                             << "k=l1\nl2";
    QTest::newRow("barras dentro de token solto") << "url http://x//y"
                                                  << "url=http://x//y";
    // A comment is skipped wherever a key or a value is expected.
    QTest::newRow("comentario onde cabe chave ou valor") << "a //c\n b // d\nc d"
                                                         << "a=b,c=d";
    QTest::newRow("barra sozinha e token") << "/ a"
                                           << "/=a";
    // A "}" at the top level ends parsing, and everything after it is ignored, even an unclosed
    // quote.
    QTest::newRow("chave fecha no topo e ignora o resto") << "a b } c d {{{ \""
                                                          << "a=b";
    QTest::newRow("bom nao e branco") << QStringLiteral("\uFEFFa b") << QStringLiteral("\uFEFFa=b");
    QTest::newRow("espaco nao ascii faz parte do token")
        << QStringLiteral("a\u00A0b c") << QStringLiteral("a\u00A0b=c");
    QTest::newRow("64 niveis") << aninhado(64) << aninhado(64);
}

void TstVdf::parse() {
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(forma(parseVdf(texto)), esperado);
}

void TstVdf::falha_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<qsizetype>("offset");
    // A key followed by "}" fails at the brace, index 6, unlike "x { k" above, where the key ends
    // the text and becomes an empty leaf.
    QTest::newRow("chave seguida de fecho") << "x { k }"
                                            << "token vazio" << qsizetype(6);
    // The condition does not end the key's search for a value, so the error lands on the "{" at
    // index 11.
    QTest::newRow("condicao antes da chave de abertura") << "a [$WIN32] { b c }"
                                                         << "token vazio" << qsizetype(11);
    QTest::newRow("bloco como chave") << "{ a b }"
                                      << "token vazio" << qsizetype(0);
    // Unclosed quotes report the end of the text. Here "a \"bc" is 5 units long, and the long row
    // below ends at 31.
    QTest::newRow("aspas abertas") << "a \"bc"
                                   << "aspas não fechadas" << qsizetype(5);
    QTest::newRow("barra no fim dentro de aspas") << "a \"b\\"
                                                  << "aspas não fechadas" << qsizetype(5);
    QTest::newRow("aspas abertas em valor longo") << "k \"0123456789abcdefghij\\\"klmnop"
                                                  << "aspas não fechadas" << qsizetype(31);
    QTest::newRow("barra no fim de valor longo") << "k \"0123456789abcdefghij\\"
                                                 << "aspas não fechadas" << qsizetype(24);
    // Each level adds two characters, so the 65th "{" sits at index 129 and the reported offset
    // 130 is the position right after it.
    QTest::newRow("65 niveis") << aninhado(65) << "aninhamento profundo demais"
                               << qsizetype(2 * 65);
    // Offsets count UTF-16 code units: the emoji before the failure counts two.
    QTest::newRow("offset em unidades utf-16")
        << QStringLiteral("\U0001F600 \"x") << "aspas não fechadas" << qsizetype(5);
}

void TstVdf::falha() {
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);
    QFETCH(qsizetype, offset);
    // parseVdf must throw; reaching QFAIL means the text was accepted.
    try {
        parseVdf(texto);
        QFAIL("no exception");
    } catch (const ParseError& e) {
        QCOMPARE(e.message(), mensagem);
        QCOMPARE(e.offset(), offset);
    }
}

void TstVdf::textoDaExcecao() {
    const ParseError e(ParseError::Format::Vdf, QStringLiteral("token vazio"), 42);
    // The text has the shape "VdfException: <message> (offset N)", and what() carries the same
    // text as UTF-8.
    QCOMPARE(e.text(), QStringLiteral("VdfException: token vazio (offset 42)"));
    QCOMPARE(QString::fromUtf8(e.what()), e.text());
}

void TstVdf::busca_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("esperado");  // the leaf's value, "<bloco>" or "<nada>"
    const QString ambas = QStringLiteral("Path 1 path 2");
    // An exact match wins, so with both Path and path present, each finds itself. A key matching
    // only without case, like "PATH", falls back to the first in text order.
    QTest::newRow("exata vence") << ambas << "path"
                                 << "2";
    QTest::newRow("exata vence, outra") << ambas << "Path"
                                        << "1";
    QTest::newRow("sem caixa: a primeira no texto") << ambas << "PATH"
                                                    << "1";
    QTest::newRow("sem caixa com bloco") << "Apps{x 1}"
                                         << "apps"
                                         << "<bloco>";
    QTest::newRow("ausente") << ambas << "paths"
                             << "<nada>";
    // The case-insensitive match is Unicode-aware: Ä matches ä.
    QTest::newRow("unicode") << QStringLiteral("\u00C4pfel 1") << QStringLiteral("\u00E4PFEL")
                             << "1";
    // Lower-casing İ makes two code units: compared as whole strings, not by position.
    QTest::newRow("minuscula mais longa")
        << QStringLiteral("\u0130d 7") << QStringLiteral("i\u0307D") << "7";
    QString muitas;
    for (int i = 0; i < 40; ++i) muitas += QStringLiteral("k%1 %1\n").arg(i);
    // The same rules on a 40-entry block. The exact "K39" appended at the end beats k39, and
    // without it K39 falls back to k39, giving "39".
    QTest::newRow("bloco grande, exata") << muitas + "K39 x"
                                         << "K39"
                                         << "x";
    QTest::newRow("bloco grande, sem caixa") << muitas << "K39"
                                             << "39";
    // The later k0 replaces the earlier value, so the lookup finds "z".
    QTest::newRow("bloco grande, repetida mantem posicao") << muitas + "k0 z"
                                                           << "k0"
                                                           << "z";
}

void TstVdf::busca() {
    QFETCH(QString, texto);
    QFETCH(QString, chave);
    QFETCH(QString, esperado);
    const VdfBlock raiz = parseVdf(texto);
    const VdfNode* n = raiz[chave];
    // Maps the result to "<nada>" for null, "<bloco>" for a block, or the leaf's value.
    const QString achado = !n ? QStringLiteral("<nada>")
                              : (n->isBlock() ? QStringLiteral("<bloco>") : n->asLeaf()->value);
    QCOMPARE(achado, esperado);
}

void TstVdf::strEBlock() {
    QString muitas;
    for (int i = 0; i < 40; ++i) muitas += QStringLiteral("k%1 %1\n").arg(i);
    const VdfBlock raiz = parseVdf(muitas + QStringLiteral("k0 z\na { B { c d } } e f"));
    // The repeated k0 keeps index 0 even though its value now comes from the last line.
    QCOMPARE(raiz.children().front().key, QStringLiteral("k0"));
    QCOMPARE(raiz.str(u"k0"), QStringLiteral("z"));
    // str answers only for leaves; a block under the key gives nullopt, like a missing key.
    QCOMPARE(raiz.str(u"a"), std::nullopt);  // a block
    QCOMPARE(raiz.str(u"nada"), std::nullopt);
    // An empty path returns the block itself, through both the initializer-list and the
    // QStringList overloads.
    QCOMPARE(raiz.block({}), &raiz);
    QCOMPARE(raiz.block(QStringList{}), &raiz);
    // Path segments are matched case-insensitively, so "A" then "b" reaches a then B.
    QVERIFY(raiz.block({u"A", u"b"}));
    QCOMPARE(raiz.block({u"a", u"b"})->str(u"C"), QStringLiteral("d"));
    // A leaf anywhere on the path, or a missing segment, gives nullptr.
    QCOMPARE(raiz.block({u"e", u"x"}), nullptr);  // a leaf on the way
    QCOMPARE(raiz.block({u"a", u"b", u"c"}), nullptr);
    QCOMPARE(raiz.block(QStringList{QStringLiteral("a"), QStringLiteral("zz")}), nullptr);
}

void TstVdf::muitasChaves() {
    // Thousands of distinct short tokens among repeated ones: every value must come back as
    // written, whatever the parser shares between equal texts.
    QString texto = QStringLiteral("b {");
    for (int i = 0; i < 5000; ++i)
        texto += QStringLiteral("k%1 v%2 a 0 \"LastPlayed\" \"%3\"\n").arg(i).arg(i * 7).arg(i);
    texto += u'}';
    const VdfBlock raiz = parseVdf(texto);
    const VdfBlock* b = raiz.block({u"b"});
    QVERIFY(b);
    QCOMPARE(b->children().size(), size_t(5002));
    for (int i = 0; i < 5000; ++i)
        QCOMPARE(b->str(QStringLiteral("K%1").arg(i)), QStringLiteral("v%1").arg(i * 7));
    // The last line's LastPlayed, 4999, replaced all earlier ones.
    QCOMPARE(b->str(u"lastplayed"), QStringLiteral("4999"));
    // The line for i = 0 gives k0, a, LastPlayed, so a stays at index 1 despite 4999 later
    // replacements.
    QCOMPARE(b->children()[1].key, QStringLiteral("a"));
}

QTEST_GUILESS_MAIN(TstVdf)
#include "tst_vdf.moc"
