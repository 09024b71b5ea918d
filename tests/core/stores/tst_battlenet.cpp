// The Battle.net product database: the wire-format reader on sound and damaged bytes, the
// names, and the reader on a real folder.
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/stores/battlenet.h"

using namespace lumora;

// Lets the data table hold expected product lists.
Q_DECLARE_METATYPE(QList<ProdutoBattleNet>)

namespace {

// Protobuf base-128 varint: seven bits per byte, lowest bits first, with the high bit set while
// more bytes follow. For example, 300 becomes 0xAC 0x02.
QByteArray varint(quint64 v) {
    QByteArray b;
    do {
        char c = char(v & 0x7f);
        v >>= 7;
        if (v) c = char(c | 0x80);
        b.append(c);
    } while (v);
    return b;
}

// Length-delimited field: the key is the field number shifted left three with wire type 2, then
// the byte count, then the bytes. Field 1 holding "abc" is 0x0A 0x03 a b c.
QByteArray bloco(int campo, const QByteArray& conteudo) {
    return varint(quint64(campo) << 3 | 2) + varint(quint64(conteudo.size())) + conteudo;
}

// Varint field: the key uses wire type 0.
QByteArray numero(int campo, quint64 v) {
    return varint(quint64(campo) << 3) + varint(v);
}

// Builds one product record in the nesting the reader expects: uid, code, a block with the folder
// and "US", and a block whose first number is the installed flag. extra is appended inside the
// record, and the whole record is wrapped as field 1.
QByteArray produto(const QByteArray& uid, const QByteArray& codigo, const QByteArray& pasta,
                   bool instalado, const QByteArray& extra = {}) {
    return bloco(1, bloco(1, uid) + bloco(2, codigo) + bloco(3, bloco(1, pasta) + bloco(2, "US")) +
                        bloco(4, bloco(1, numero(1, instalado) + numero(2, 1))) + extra);
}

}  // namespace

class TstBattleNet : public QObject {
    Q_OBJECT
private slots:
    void ler_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<ProdutoBattleNet>>("produtos");
        QTest::addColumn<bool>("nota");
        const QByteArray ow = produto("prometheus", "pro", "C:\\OW", true);
        const ProdutoBattleNet pOw{"prometheus", "pro", "C:\\OW", true};
        QTest::newRow("empty file") << QByteArray() << QList<ProdutoBattleNet>() << false;
        // A varint, a fixed 64-bit field, a fixed 32-bit field and a top-level block that is not a
        // product are all stepped over. The second product's own unknown field 7 does not spoil
        // it.
        QTest::newRow("unknown fields of every type are skipped")
            << numero(7, 300) + varint(9 << 3 | 1) + QByteArray(8, 'x') + varint(9 << 3 | 5) +
                   QByteArray(4, 'y') + bloco(2, "handshake") + ow +
                   produto("fenris", "fen", "D:\\D4", false, numero(7, 1))
            << QList<ProdutoBattleNet>{pOw, {"fenris", "fen", "D:\\D4", false}} << false;
        // The inner record claims 127 bytes but holds only three, so just that product is dropped
        // and no error is reported.
        QTest::newRow("a damaged product inside a sound list costs only itself")
            << bloco(1,
                     "\x0a\x7f"
                     "abc") +
                   ow
            << QList<ProdutoBattleNet>{pOw} << false;
        // A top-level length of 1000 with three bytes left ends reading with an error, but the
        // product already read is still returned.
        QTest::newRow("a length past the end keeps what came before")
            << ow + varint(1 << 3 | 2) + varint(1000) + "abc" << QList<ProdutoBattleNet>{pOw}
            << true;
        QTest::newRow("a cut varint")
            << ow + QByteArray("\x08\xff\xff", 3) << QList<ProdutoBattleNet>{pOw} << true;
        // Eleven 0xFF bytes: a varint that runs past ten bytes is an error.
        QTest::newRow("ten continuation bytes")
            << QByteArray(11, '\xff') << QList<ProdutoBattleNet>() << true;
        QTest::newRow("a group (wire type 3)")
            << ow + varint(5 << 3 | 3) << QList<ProdutoBattleNet>{pOw} << true;
        // Key byte 0x02 is field 0 with wire type 2.
        QTest::newRow("field number zero")
            << QByteArray("\x02\x00", 2) << QList<ProdutoBattleNet>() << true;
        // A length of all ones must end as an error rather than wrap around.
        QTest::newRow("a length near 2^64")
            << varint(1 << 3 | 2) + varint(~quint64(0)) << QList<ProdutoBattleNet>() << true;
    }
    void ler() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<ProdutoBattleNet>, produtos);
        QFETCH(bool, nota);
        QString erro;
        QCOMPARE(lerProductDb(bytes, &erro), produtos);
        // An error note appears exactly in the rows marked for one, with the prefix and offset
        // checked below.
        QCOMPARE(!erro.isEmpty(), nota);
        if (nota)
            QVERIFY2(erro.startsWith("ProtobufException: ") && erro.contains("(offset "),
                     qPrintable(erro));
    }

    void titulos() {
        // Known product codes get fixed names, and an unknown code falls back to the last folder
        // name, ignoring a trailing backslash. The launcher and agent entries give no title.
        QCOMPARE(tituloDaBattleNet({"prometheus", "pro", "C:\\OW", true}), "Overwatch 2");
        QCOMPARE(tituloDaBattleNet({"x", "odin", "C:\\COD", true}), "Call of Duty: Modern Warfare");
        QCOMPARE(tituloDaBattleNet({"novo", "nv", "C:\\Jogos\\Novo Jogo\\", true}), "Novo Jogo");
        QCOMPARE(tituloDaBattleNet({"battle.net", "bna", "C:\\Battle.net", true}), QString());
        QCOMPARE(tituloDaBattleNet({"agent", "agent", "C:\\Agent", true}), QString());
    }

    void jogos() {
        QTemporaryDir tmp;
        const QString ow = apoio::pasta(tmp.path(), "Overwatch");
        const QString d4 = apoio::pasta(tmp.path(), "Diablo IV");
        const QString bna = apoio::pasta(tmp.path(), "Battle.net");
        // Four products, followed by a top-level block that claims 99 bytes but has none.
        apoio::arquivo(tmp.path(), "pd/Battle.net/Agent/product.db",
                       produto("prometheus", "pro", ow.toUtf8(), true) +
                           produto("fenris", "fen", d4.toUtf8(), false) +
                           produto("battle.net", "bna", bna.toUtf8(), true) +
                           produto("s2", "s2", tmp.filePath("sumiu").toUtf8(), true) +
                           varint(1 << 3 | 2) + varint(99));
        QProcessEnvironment env;
        env.insert("ProgramData", tmp.filePath("pd"));
        QStringList erros;
        const auto jogos = jogosDaBattleNet(env, erros);
        // Only Overwatch survives: fenris is not installed, the launcher entry has no title, and
        // the s2 folder was never created.
        QCOMPARE(jogos.size(), 1);
        QCOMPARE(jogos[0].titulo, "Overwatch 2");
        QCOMPARE(jogos[0].pasta, ow);
        QCOMPARE(jogos[0].loja, Loja::battlenet);
        // The cut block costs one note, which is prefixed by the database path.
        QCOMPARE(erros.size(), 1);
        QVERIFY(erros[0].startsWith(tmp.filePath("pd/Battle.net/Agent/product.db: Protobuf")));

        // With no database file there are no games and no note.
        env.insert("ProgramData", tmp.filePath("nada"));
        erros.clear();
        QVERIFY(jogosDaBattleNet(env, erros).isEmpty());
        QVERIFY(erros.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstBattleNet)
#include "tst_battlenet.moc"
