/*
 * Tests the shared store helpers: store labels, the folder key that makes different spellings of a
 * path comparable, sorting with repeats removed, folder creation time, and decoding text by its
 * byte-order mark. The sort cases treat folders that the key table equates as the same folder. For
 * entries added by the user, a path to an executable counts as the game's identity.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "core/stores/comum.h"
#include "core/stores/jogo_instalado.h"

using namespace lumora;

Q_DECLARE_METATYPE(QList<JogoInstalado>)

namespace {

// Noon UTC on the given day of March, so a larger day means a newer creation time.
QDateTime em(int dia) {
    return QDateTime(QDate(2024, 3, dia), QTime(12, 0), QTimeZone::utc());
}

JogoInstalado jogo(const QString& titulo, Loja loja, const QString& pasta, int dia,
                   std::optional<QString> exe = std::nullopt) {
    return {titulo, loja, pasta, std::move(exe), em(dia)};
}

// Flattens each entry to title@label, so one list comparison checks both the order and which
// store's entry survived.
QStringList titulos(const QList<JogoInstalado>& jogos) {
    QStringList r;
    for (const auto& j : jogos) r << j.titulo + QLatin1Char('@') + rotulo(j.loja);
    return r;
}

}  // namespace

class TstComum : public QObject {
    Q_OBJECT
private slots:
    void rotulos();
    void chave_data();
    void chave();
    void ordenar_data();
    void ordenar();
    void ordenarNaoMexeNaEntrada();
    void nascimentoDePastas();
    void decodificar_data();
    void decodificar();
};

void TstComum::rotulos() {
    QCOMPARE(rotulo(Loja::steam), "Steam");
    QCOMPARE(rotulo(Loja::epic), "Epic Games");
    QCOMPARE(rotulo(Loja::gog), "GOG");
    QCOMPARE(rotulo(Loja::xbox), "Xbox");
    QCOMPARE(rotulo(Loja::adicionado), QString::fromUtf8("Adicionado por você"));
}

void TstComum::chave_data() {
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("chave");
    QTest::newRow("slashes and case") << "D:/Games/Hades/"
                                      << "d:\\games\\hades";
    QTest::newRow("same place written otherwise") << "d:\\Games\\HADES"
                                                  << "d:\\games\\hades";
    QTest::newRow("drive root keeps its backslash") << "C:\\"
                                                    << "c:\\";
    QTest::newRow("root with two backslashes loses one") << "C:\\\\"
                                                         << "c:\\";
    QTest::newRow("three characters kept whole") << "ab\\"
                                                 << "ab\\";
    QTest::newRow("two letters and three backslashes") << "ab\\\\\\"
                                                       << "ab\\";
    // Neither dot segments nor doubled inner separators are collapsed; only the trailing ones go.
    QTest::newRow("dot not resolved") << "C:\\Games\\.\\X"
                                      << "c:\\games\\.\\x";
    QTest::newRow("inner repeats kept") << "C:\\\\Games//X//"
                                        << "c:\\\\games\\\\x";
    QTest::newRow("relative stays relative") << "Jogos/X"
                                             << "jogos\\x";
    QTest::newRow("non-ASCII lower-cased")
        << QString::fromUtf8("E:/ÉPICO/ÇÃO") << QString::fromUtf8("e:\\épico\\ção");
    QTest::newRow("empty") << ""
                           << "";
}

void TstComum::chave() {
    QFETCH(QString, caminho);
    QFETCH(QString, chave);
    QCOMPARE(chaveDoCaminho(caminho), chave);
}

void TstComum::ordenar_data() {
    QTest::addColumn<QList<JogoInstalado>>("jogos");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("empty") << QList<JogoInstalado>{} << QStringList{};
    // Newer creation time comes first. Equal times are ordered by UTF-16 code unit, so Z (0x5A)
    // comes before b (0x62), and a prefix comes before its longer title.
    QTest::newRow("newest first, then titles by code unit")
        << QList<JogoInstalado>{jogo("b", Loja::gog, "C:/1", 1), jogo("Z", Loja::gog, "C:/2", 1),
                                jogo("Zelda", Loja::gog, "C:/3", 1),
                                jogo("a", Loja::gog, "C:/4", 2)}
        << QStringList{"a@GOG", "Z@GOG", "Zelda@GOG", "b@GOG"};
    // Folders that are equal under the key rules are one game, and the newer entry is kept.
    QTest::newRow("same folder: newer stays")
        << QList<JogoInstalado>{jogo("Hades", Loja::steam, "D:\\Games\\Hades", 1),
                                jogo("Hades", Loja::adicionado, "d:/games/HADES/", 2)}
        << QStringList{QString::fromUtf8("Hades@Adicionado por você")};
    // Same folder and same time: the title that sorts first is kept, and Hades comes before hades
    // by code unit.
    QTest::newRow("same folder, same time: first title stays")
        << QList<JogoInstalado>{jogo("hades", Loja::adicionado, "D:\\Games\\Hades", 1),
                                jogo("Hades", Loja::steam, "d:/games/hades", 1)}
        << QStringList{"Hades@Steam"};
    // An added entry with an executable and one without it are different games, even in the same
    // folder.
    QTest::newRow("added with executable vs added folder: both kept")
        << QList<JogoInstalado>{jogo("X", Loja::adicionado, "D:\\X", 1, "D:\\X\\bin\\x.exe"),
                                jogo("X", Loja::adicionado, "D:\\X", 1)}
        << QStringList{QString::fromUtf8("X@Adicionado por você"),
                       QString::fromUtf8("X@Adicionado por você")};
    // For added entries the executable is the identity. d:/x/A.EXE matches D:\X\a.exe, so the
    // newer C replaces A while B stays.
    QTest::newRow("two executables in one folder are two games")
        << QList<JogoInstalado>{jogo("A", Loja::adicionado, "D:\\X", 1, "D:\\X\\a.exe"),
                                jogo("B", Loja::adicionado, "D:\\X", 2, "D:\\X\\b.exe"),
                                jogo("C", Loja::adicionado, "D:\\X", 3, "d:/x/A.EXE")}
        << QStringList{QString::fromUtf8("C@Adicionado por você"),
                       QString::fromUtf8("B@Adicionado por você")};
    // A store entry is identified by its folder, so an added entry with the same executable is a
    // separate game.
    QTest::newRow("store executable is not its identity")
        << QList<JogoInstalado>{jogo("E", Loja::epic, "D:\\E", 2, "D:\\E\\e.exe"),
                                jogo("F", Loja::adicionado, "D:\\E", 1, "D:\\E\\e.exe")}
        << QStringList{"E@Epic Games", QString::fromUtf8("F@Adicionado por você")};
    // The Unix epoch, which nascimento returns for a missing folder, sorts after any real date.
    QTest::newRow("missing-folder fallback sorts last")
        << QList<JogoInstalado>{{"Velho",
                                 Loja::xbox,
                                 "X:\\v",
                                 {},
                                 QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())},
                                jogo("Novo", Loja::xbox, "X:\\n", 1)}
        << QStringList{"Novo@Xbox", "Velho@Xbox"};
}

void TstComum::ordenar() {
    QFETCH(QList<JogoInstalado>, jogos);
    QFETCH(QStringList, esperado);
    QCOMPARE(titulos(ordenarSemRepetir(jogos)), esperado);
}

void TstComum::ordenarNaoMexeNaEntrada() {
    const QList<JogoInstalado> jogos{jogo("b", Loja::gog, "C:/1", 1),
                                     jogo("a", Loja::gog, "C:/1", 2)};
    const QList<JogoInstalado> copia = jogos;
    QCOMPARE(ordenarSemRepetir(jogos).size(), 1);
    QCOMPARE(jogos, copia);
}

void TstComum::nascimentoDePastas() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Bounds the expected creation time to within five seconds either side of the calls.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-5);
    QVERIFY(QDir(tmp.path()).mkpath("jogo/sub"));
    const QString pasta = tmp.path() + "/jogo";
    const QDateTime t = nascimento(pasta);
    QVERIFY(t.isValid());
    // A real creation time comes back in local time.
    QCOMPARE(t.timeSpec(), Qt::LocalTime);
    QVERIFY2(t >= antes && t <= QDateTime::currentDateTime().addSecs(5), qPrintable(t.toString()));
    // Windows-rule separators reach the same folder.
    QCOMPARE(nascimento(QString(pasta).replace('/', '\\')), t);
    // A link is followed to its folder.
    QVERIFY(QFile::link(pasta, tmp.path() + "/atalho"));
    QCOMPARE(nascimento(tmp.path() + "/atalho"), t);

    // A missing path, the empty path and a path under a missing folder all give the epoch in UTC,
    // and so does a broken link below.
    const QDateTime epoca(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const QString& falta : {tmp.path() + "/sumiu", QString(), tmp.path() + "/sumiu/x"}) {
        const QDateTime f = nascimento(falta);
        QCOMPARE(f, epoca);
        QCOMPARE(f.timeSpec(), Qt::UTC);
    }
    // A link whose target does not exist.
    QVERIFY(QFile::link(tmp.path() + "/sumiu", tmp.path() + "/quebrado"));
    QCOMPARE(nascimento(tmp.path() + "/quebrado"), epoca);
}

void TstComum::decodificar_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("texto");
    // Without a mark, bytes decode as UTF-8, and invalid or cut sequences become U+FFFD. One
    // leading EF BB BF is removed, and a second one stays as U+FEFF.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("plain UTF-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("café");
    QTest::newRow("UTF-8 mark dropped") << QByteArray("\xef\xbb\xbf{}") << "{}";
    QTest::newRow("only the first UTF-8 mark dropped") << QByteArray(
                                                              "\xef\xbb\xbf\xef\xbb\xbf"
                                                              "A")
                                                       << QString(QChar(0xFEFF)) + "A";
    QTest::newRow("cut sequence at the end") << QByteArray("A\xc3") << QString("A") + QChar(0xFFFD);
    QTest::newRow("lone E9 is a replacement") << QByteArray("\xe9") << QString(QChar(0xFFFD));
    // FF FE selects UTF-16 little-endian, and a trailing odd byte is dropped.
    QTest::newRow("UTF-16 LE, odd byte ignored") << QByteArray(
                                                        "\xff\xfe"
                                                        "A\0X",
                                                        5)
                                                 << "A";
    QTest::newRow("UTF-16 LE with CRLF and non-ASCII") << QByteArray(
                                                              "\xff\xfe"
                                                              "a\0\r\0\n\0\xe7\0",
                                                              10)
                                                       << QString::fromUtf8("a\r\nç");
    // A mark with nothing after it gives an empty string.
    QTest::newRow("UTF-16 LE mark only") << QByteArray("\xff\xfe") << QString();
    // A lone high surrogate D800 passes through as it is.
    QTest::newRow("UTF-16 unpaired surrogate kept") << QByteArray(
                                                           "\xff\xfe\x00\xd8"
                                                           "B\0",
                                                           6)
                                                    << QString(QChar(0xD800)) + "B";
    // FE FF is not taken as a mark. Each of those bytes fails as UTF-8, and the following 00 and
    // 41 decode as NUL and A.
    QTest::newRow("big-endian mark is not UTF-16")
        << QByteArray("\xfe\xff\0A", 4) << QString(QChar(0xFFFD)) + QChar(0xFFFD) + QChar(0) + "A";
    // NUL bytes are not treated as the end of the text.
    QTest::newRow("embedded NUL kept in UTF-8")
        << QByteArray("a\0b", 3) << QString("a") + QChar(0) + "b";
}

void TstComum::decodificar() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, texto);
    QCOMPARE(decodificarTexto(bytes), texto);
}

QTEST_GUILESS_MAIN(TstComum)
#include "tst_comum.moc"
