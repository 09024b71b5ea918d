// Where the package comes from: the command line, else the build-time settings.
#include <QTest>

#include "core/base/eventos.h"
#include "core/fluxo/pacote.h"

using namespace lumora;

// Data-driven Qt tests: each _data slot fills a table of rows, and the slot with the same name but
// without _data runs once per row, reading its columns with QFETCH.
class TstPacote : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows for pacoteDosArgumentos. The expected value is the text after "--pacote=" in the first
    // argument that starts with that exact prefix, matched case-sensitively, and has something
    // after it.
    void argumentos_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("pacote");  // "<nenhum>" for none
        QTest::newRow("nenhum") << QStringList{"--outra"} << "<nenhum>";
        QTest::newRow("simples") << QStringList{"--pacote=C:\\p.tar.gz"} << "C:\\p.tar.gz";
        // The empty "--pacote=" is passed over, so the later, non-empty one is taken.
        QTest::newRow("prefixo vazio e depois o caminho")
            << QStringList{"--pacote=", "--pacote=D:\\x.tar.gz"} << "D:\\x.tar.gz";
        QTest::newRow("o primeiro vale") << QStringList{"--pacote=a", "--pacote=b"} << "a";
        // The prefix must match exactly. Upper case, a single dash and a leading space are all
        // refused.
        QTest::newRow("maiusculas") << QStringList{"--PACOTE=a"} << "<nenhum>";
        QTest::newRow("um traco") << QStringList{"-pacote=a"} << "<nenhum>";
        QTest::newRow("nao no inicio") << QStringList{" --pacote=a"} << "<nenhum>";
        // The value comes back untouched: the quotes and the leading and trailing spaces stay, and
        // the unrelated "x" before it does not interfere.
        QTest::newRow("literal, com aspas e espacos")
            << QStringList{"x", "--pacote=\" C:\\a b\" "} << "\" C:\\a b\" ";
    }
    void argumentos() {
        QFETCH(QStringList, args);
        QFETCH(QString, pacote);
        const auto r = pacoteDosArgumentos(args);
        // value_or turns an empty result into "<nenhum>", so one string column covers both
        // outcomes.
        QCOMPARE(r.value_or(QStringLiteral("<nenhum>")), pacote);
    }

    // Rows for PacoteRemoto::deTextos. The digest needs exactly 64 hex digits, in either case. The
    // URL needs an https scheme, in any case. An empty or unparsable URL is refused.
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
        // 63 'a' plus a 'g' keeps the length at 64, so the only cause of refusal is the non-hex
        // digit.
        QTest::newRow("nao hex") << https << QString(63, u'a') + u'g' << false;
        QTest::newRow("http") << QStringLiteral("http://blob.exemplo/x") << hex << false;
        QTest::newRow("HTTPS maiusculo") << QStringLiteral("HTTPS://blob.exemplo/x") << hex << true;
        QTest::newRow("vazio") << QString() << hex << false;
        QTest::newRow("nao e URI") << QStringLiteral("https://[quebrado") << hex << false;
    }
    void remoto() {
        QFETCH(QString, url);
        QFETCH(QString, sha);
        QFETCH(bool, aceito);
        // 10 and 20 are arbitrary sizes, checked below to come back unchanged as tamanho and
        // tamanhoInstalado.
        const auto r = PacoteRemoto::deTextos(url, sha, 10, 20);
        QCOMPARE(r.has_value(), aceito);
        if (r) {
            // An upper-case digest is stored lower-cased, and an upper-case scheme is compared as
            // "https".
            QCOMPARE(r->sha256, sha.toLower());
            QCOMPARE(r->url.scheme(), QStringLiteral("https"));
            QCOMPARE(r->tamanho, 10);
            QCOMPARE(r->tamanhoInstalado, 20);
        }
    }
    // The default build carries no package settings: staged unless --pacote= is given.
    void semConfiguracaoNaoHaRemoto() { QVERIFY(!PacoteRemoto::deDefines()); }

    // The package to download named on the command line: refused with a reason whenever one
    // of its parts is unsafe or malformed; the digest check itself still applies later.
    void remotoNaLinha_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("permitido");
        QTest::addColumn<QString>("erro");  // start of the reason; empty: accepted or absent
        QTest::addColumn<bool>("remoto");
        // The shared valid parts are an https URL with explicit port 8443, a 64-digit upper-case
        // digest and a size of 1234. remotoNaLinha expects port 8443, the digest in lower case and
        // 1234 back.
        const QString url = "--pacote-url=https://127.0.0.1:8443/client/x.tar.gz";
        const QString sha = "--pacote-sha256=" + QString(64, u'A');
        const QString tam = "--pacote-tamanho=1234";
        // With no remote options there is neither an error nor a remote: absent is not wrong.
        QTest::newRow("nenhuma opcao") << QStringList{"--pacote=a"} << true << "" << false;
        QTest::newRow("completo") << QStringList{url, sha, tam} << true << "" << true;
        // The same complete options are refused as a whole when the build does not permit them.
        QTest::newRow("build de lancamento") << QStringList{url, sha, tam} << false
                                             << "Esta versão do instalador não aceita" << false;
        // A missing size, or --pacote-autoridade= on its own, gives the same "--pacote-url=, "
        // error, so incomplete sets are refused together.
        QTest::newRow("falta o tamanho")
            << QStringList{url, sha} << true << "--pacote-url=, " << false;
        QTest::newRow("so a autoridade")
            << QStringList{"--pacote-autoridade=/x"} << true << "--pacote-url=, " << false;
        // --pacote= combined with the remote options is refused; neither one is quietly preferred.
        QTest::newRow("com --pacote=")
            << QStringList{"--pacote=p", url, sha, tam} << true << "Use --pacote= ou" << false;
        // http, file, and https without a host all give the same https-address error.
        QTest::newRow("http") << QStringList{"--pacote-url=http://127.0.0.1/x", sha, tam} << true
                              << "--pacote-url= precisa de um endereço https://" << false;
        QTest::newRow("file") << QStringList{"--pacote-url=file:///etc/passwd", sha, tam} << true
                              << "--pacote-url= precisa de um endereço https://" << false;
        QTest::newRow("sem host") << QStringList{"--pacote-url=https:///x", sha, tam} << true
                                  << "--pacote-url= precisa de um endereço https://" << false;
        QTest::newRow("63 digitos") << QStringList{url, "--pacote-sha256=" + QString(63, u'a'), tam}
                                    << true << "--pacote-sha256= precisa de 64" << false;
        QTest::newRow("digito nao hex")
            << QStringList{url, "--pacote-sha256=" + QString(63, u'a') + u'z', tam} << true
            << "--pacote-sha256= precisa de 64" << false;
        // The size must be a positive decimal number that fits. 0, -5, "12k" and a 20-digit value
        // larger than any 64-bit integer all get the same message.
        QTest::newRow("tamanho zero") << QStringList{url, sha, "--pacote-tamanho=0"} << true
                                      << "--pacote-tamanho= precisa" << false;
        QTest::newRow("tamanho negativo") << QStringList{url, sha, "--pacote-tamanho=-5"} << true
                                          << "--pacote-tamanho= precisa" << false;
        QTest::newRow("tamanho com letras") << QStringList{url, sha, "--pacote-tamanho=12k"} << true
                                            << "--pacote-tamanho= precisa" << false;
        QTest::newRow("tamanho enorme")
            << QStringList{url, sha, "--pacote-tamanho=99999999999999999999"} << true
            << "--pacote-tamanho= precisa" << false;
        // A path to an authority file that does not exist is refused, even though the other three
        // options are valid.
        QTest::newRow("autoridade inexistente")
            << QStringList{url, sha, tam, "--pacote-autoridade=/nao/existe.pem"} << true
            << "--pacote-autoridade= não é um arquivo" << false;
    }
    void remotoNaLinha() {
        QFETCH(QStringList, args);
        QFETCH(bool, permitido);
        QFETCH(QString, erro);
        QFETCH(bool, remoto);
        const RemotoDaLinha r = remotoDosArgumentos(args, permitido);
        // An empty erro requires no error at all. Otherwise only the prefix is compared, so the
        // rest of the reason may vary. The actual reason is printed on failure.
        QVERIFY2(erro.isEmpty() ? r.erro.isEmpty() : r.erro.startsWith(erro), qPrintable(r.erro));
        QCOMPARE(r.remoto.has_value(), remoto);
        if (r.remoto) {
            QCOMPARE(r.remoto->sha256, QString(64, u'a'));
            QCOMPARE(r.remoto->tamanho, 1234);
            QCOMPARE(r.remoto->url.port(), 8443);
            // The installed size is not on the command line, yet it must come out positive.
            QVERIFY(r.remoto->tamanhoInstalado > 0);
            // Without --pacote-autoridade= the list of authorities stays empty.
            QVERIFY(r.autoridades.isEmpty());
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstPacote)
#include "tst_pacote.moc"
