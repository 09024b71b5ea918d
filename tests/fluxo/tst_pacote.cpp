// Where the package comes from: the command line, else the build-time settings.
#include <QTest>

#include "core/base/eventos.h"
#include "setup/fluxo/pacote.h"

using namespace lumora;

class TstPacote : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These rows pin down the parsing rules. Only an exact, case-sensitive "--pacote=" at the very
    // start of an argument counts, and an empty value is passed over. The first non-empty value
    // wins, and it is kept literally.
    void argumentos_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("pacote");  // "<nenhum>" for none
        QTest::newRow("nenhum") << QStringList{"--outra"} << "<nenhum>";
        QTest::newRow("simples") << QStringList{"--pacote=C:\\p.tar.gz"} << "C:\\p.tar.gz";
        QTest::newRow("prefixo vazio e depois o caminho")
            << QStringList{"--pacote=", "--pacote=D:\\x.tar.gz"} << "D:\\x.tar.gz";
        QTest::newRow("o primeiro vale") << QStringList{"--pacote=a", "--pacote=b"} << "a";
        QTest::newRow("maiusculas") << QStringList{"--PACOTE=a"} << "<nenhum>";
        QTest::newRow("um traco") << QStringList{"-pacote=a"} << "<nenhum>";
        QTest::newRow("nao no inicio") << QStringList{" --pacote=a"} << "<nenhum>";
        // Quotes and spaces are not stripped, so the expected value is the argument minus its
        // prefix, character for character; the "x" before it is simply skipped.
        QTest::newRow("literal, com aspas e espacos")
            << QStringList{"x", "--pacote=\" C:\\a b\" "} << "\" C:\\a b\" ";
    }
    void argumentos() {
        QFETCH(QStringList, args);
        QFETCH(QString, pacote);
        const auto r = pacoteDosArgumentos(args);
        // value_or turns an empty optional into the same "<nenhum>" marker the rows use, so one
        // comparison covers both found and absent.
        QCOMPARE(r.value_or(QStringLiteral("<nenhum>")), pacote);
    }

    // The digest must be exactly 64 hex digits in either case, and the URL must parse with an
    // https scheme in any case; otherwise no value comes back.
    void remoto_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sha");
        QTest::addColumn<bool>("aceito");
        const QString hex(64, u'a');
        const QString https = QStringLiteral("https://blob.exemplo/client/x.tar.gz");
        QTest::newRow("valido") << https << hex << true;
        QTest::newRow("digest maiusculo") << https << QString(64, u'A') << true;
        QTest::newRow("63 digitos") << https << QString(63, u'a') << false;
        QTest::newRow("65 digitos") << https << QString(65, u'a') << false;
        // 63 'a' plus 'g' keeps the length at 64, so the only reason for rejection is the non-hex
        // digit.
        QTest::newRow("nao hex") << https << QString(63, u'a') + u'g' << false;
        QTest::newRow("http") << QStringLiteral("http://blob.exemplo/x") << hex << false;
        // This row is accepted, and remoto then expects scheme() to read back as lowercase
        // "https".
        QTest::newRow("HTTPS maiusculo") << QStringLiteral("HTTPS://blob.exemplo/x") << hex << true;
        QTest::newRow("vazio") << QString() << hex << false;
        QTest::newRow("nao e URI") << QStringLiteral("https://[quebrado") << hex << false;
    }
    void remoto() {
        QFETCH(QString, url);
        QFETCH(QString, sha);
        QFETCH(bool, aceito);
        // 10 and 20 are arbitrary sizes that must come back unchanged in tamanho and
        // tamanhoInstalado.
        const auto r = PacoteRemoto::deTextos(url, sha, 10, 20);
        QCOMPARE(r.has_value(), aceito);
        if (r) {
            // The stored digest is lowercased, so the row of 64 'A' compares equal to 64 'a'.
            QCOMPARE(r->sha256, sha.toLower());
            QCOMPARE(r->url.scheme(), QStringLiteral("https"));
            QCOMPARE(r->tamanho, 10);
            QCOMPARE(r->tamanhoInstalado, 20);
        }
    }
    // The default build carries no package settings: staged unless --pacote= is given.
    void semConfiguracaoNaoHaRemoto() { QVERIFY(!PacoteRemoto::deDefines()); }
};

QTEST_GUILESS_MAIN(TstPacote)
#include "tst_pacote.moc"
