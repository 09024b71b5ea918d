// The streaming tar reader on archives built byte by byte and by GNU tar.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

#include "apoio/pacotes.h"
#include "core/instalacao/leitor_tar.h"

using lumora::ErroDeArquivo;
using lumora::ErroDeFormato;
using lumora::detail::LeitorTar;
using namespace teste;

namespace {

// Feeds `tar` to a fresh reader in pieces of the given sizes (the rest in one piece); gives
// the failure text, or an empty string.
QString desempacotar(LeitorTar& leitor, const QByteArray& tar, QList<qsizetype> cortes = {}) {
    // Each cut is fed from the running offset. For example, a 1536-byte archive with cortes {100}
    // is fed as bytes 0–99, then 100–1535.
    try {
        qsizetype pos = 0;
        for (qsizetype c : cortes) {
            leitor.consumir(tar.constData() + pos, static_cast<std::size_t>(c));
            pos += c;
        }
        // The final call takes whatever the cuts left. With the one-byte list built by the caller,
        // that is exactly the last byte.
        leitor.consumir(tar.constData() + pos, static_cast<std::size_t>(tar.size() - pos));
    } catch (const ErroDeFormato& e) {
        // On either kind of failure the reader is told to abort before the text is returned, so
        // each test checks the destination as it stands after that call.
        leitor.abortar();
        return e.mensagem();
    } catch (const ErroDeArquivo& e) {
        leitor.abortar();
        // File errors become "arquivo: " plus the path they carry. nadaForaDoDestino and
        // falhaDeGravacaoNaoDeixaMeioArquivo compare against that text.
        return QStringLiteral("arquivo: ") + e.caminho();
    }
    return {};
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name then reads through QFETCH.
class TstLeitorTar : public QObject {
    Q_OBJECT

private slots:
    void caminhoSeguro_data();
    void caminhoSeguro();
    void caminhoPax_data();
    void caminhoPax();
    void cabecalhoCortadoEmQualquerByte();
    void nomesLongosEPax();
    void tiposIgnoradosEContadores();
    void umBlocoZeradoTermina();
    void recusas_data();
    void recusas();
    void nadaForaDoDestino();
    void arquivoDeTarGnuIgualAoTar();
    void linksNoDestinoNaoSaoSeguidos_data();
    void linksNoDestinoNaoSaoSeguidos();
    void falhaDeGravacaoNaoDeixaMeioArquivo_data();
    void falhaDeGravacaoNaoDeixaMeioArquivo();
};

// Each row gives a name, whether it is asked for as the folder itself (raiz), and either the path
// below /destino or the failure text.
void TstLeitorTar::caminhoSeguro_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("raiz");
    QTest::addColumn<QString>("esperado");  // relative path joined with '/', or "!" + failure

    // Refusals quote the name exactly as given, not the normalised form, so each expected text
    // appends the row's own input.
    const QString fora = QStringLiteral("!caminho fora do destino: ");
    QTest::newRow("simples") << "a/b.txt" << false << "a/b.txt";
    QTest::newRow("barras, contrabarras e pontos")
        << "./a//b\\.\\c/./d.txt" << false << "a/b/c/d.txt";
    // With raiz set, "./" is the destination itself and the test turns that into an empty string.
    // The same name as a file is refused as nameless in the next row.
    QTest::newRow("pasta ./ é o destino") << "./" << true << "";
    QTest::newRow("arquivo ./ sem nome") << "./" << false << "!arquivo sem nome: \"./\"";
    QTest::newRow("arquivo vazio") << "" << false << "!arquivo sem nome: \"\"";
    QTest::newRow("..") << "a/../../x" << false << fora + "a/../../x";
    QTest::newRow(".. com contrabarra") << "a\\..\\..\\x" << false << fora + "a\\..\\..\\x";
    QTest::newRow("absoluto") << "/etc/passwd" << false << fora + "/etc/passwd";
    QTest::newRow("contrabarra inicial") << "\\x" << false << fora + "\\x";
    QTest::newRow("UNC") << "\\\\srv\\c\\x" << false << fora + "\\\\srv\\c\\x";
    QTest::newRow("letra de disco") << "C:/x" << false << fora + "C:/x";
    QTest::newRow("letra sem barra") << "C:x" << false << fora + "C:x";
    QTest::newRow("fluxo alternativo") << "a/b.txt:fluxo" << false << fora + "a/b.txt:fluxo";
    QTest::newRow("pontos no fim") << "a/.../x" << false << fora + "a/.../x";
    QTest::newRow("ponto no fim do arquivo") << "a/x." << false << fora + "a/x.";
    QTest::newRow("espaço no fim") << "a /x" << false << fora + "a /x";
    QTest::newRow("ponto espaço ponto") << ". ./x" << false << fora + ". ./x";
    QTest::newRow("CON") << "a/CON" << false << fora + "a/CON";
    QTest::newRow("nul.txt") << "nul.txt" << false << fora + "nul.txt";
    QTest::newRow("Com1.tar.gz") << "x/Com1.tar.gz" << false << fora + "x/Com1.tar.gz";
    QTest::newRow("LPT9") << "lpt9" << false << fora + "lpt9";
    QTest::newRow("aux com espaço") << "AUX .txt" << false << fora + "AUX .txt";
    // Asking for a folder does not make a reserved name acceptable: "prn/x" is refused with raiz
    // set.
    QTest::newRow("pasta prn") << "prn/x" << true << fora + "prn/x";
    QTest::newRow("NUL no nome") << QString::fromUtf16(u"a\u0000b", 3) << false
                                 << fora + QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("CONIN$") << "CONIN$" << false << fora + "CONIN$";
    QTest::newRow("conout$.log") << "a/conout$.log" << false << fora + "a/conout$.log";
    QTest::newRow("COM¹") << u"COM\u00B9"_qs << false << fora + u"COM\u00B9"_qs;
    QTest::newRow("com² com extensão")
        << u"x/com\u00B2.dll"_qs << false << fora + u"x/com\u00B2.dll"_qs;
    QTest::newRow("LPT³") << u"LPT\u00B3"_qs << false << fora + u"LPT\u00B3"_qs;
    QTest::newRow("pasta lpt¹") << u"lpt\u00B9/x"_qs << true << fora + u"lpt\u00B9/x"_qs;
    // The following rows pass as ordinary names: only the superscripts ¹, ² and ³ after COM or LPT
    // are refused, and ⁴, a 0, CONIN and CONSOLE are not.
    QTest::newRow("COM⁴ é nome comum") << u"COM\u2074"_qs << false << u"COM\u2074"_qs;
    QTest::newRow("CONIN é nome comum") << "CONIN" << false << "CONIN";
    QTest::newRow("COM0 é nome comum") << "COM0" << false << "COM0";
    QTest::newRow("CONSOLE é nome comum") << "console.txt" << false << "console.txt";
    QTest::newRow("ponto no meio") << "a/.hidden/x.y" << false << "a/.hidden/x.y";
}

void TstLeitorTar::caminhoSeguro() {
    QFETCH(QString, nome);
    QFETCH(bool, raiz);
    QFETCH(QString, esperado);
    // caminhoSeguro is called on a const reader, so resolving a name needs no change to the
    // reader's state.
    const LeitorTar leitor(QStringLiteral("/destino"));
    QString obtido;
    try {
        obtido = leitor.caminhoSeguro(nome, raiz);
        // The result must be /destino itself or below it. mid(9) drops "/destino/" (9 characters),
        // and for the bare "/destino" (8 characters) it yields the empty string that the "./"
        // folder row expects.
        QVERIFY(obtido == QLatin1String("/destino") ||
                obtido.startsWith(QLatin1String("/destino/")));
        obtido = obtido.mid(9);
    } catch (const ErroDeFormato& e) {
        // A failure is written as '!' plus its message, the same form the data rows use.
        obtido = u'!' + e.mensagem();
    }
    QCOMPARE(obtido, esperado);
}

void TstLeitorTar::caminhoPax_data() {
    QTest::addColumn<QByteArray>("dados");
    QTest::addColumn<QString>("esperado");  // "-" for none, "!" + failure

    QTest::newRow("um path") << pax("path", "a/b.c") << "a/b.c";
    QTest::newRow("dois paths, vale o segundo")
        << pax("path", "um") + pax("mtime", "123") + pax("path", "dois") << "dois";
    QTest::newRow("sem path") << QByteArray("13 mtime=123\n") << "-";
    QTest::newRow("chave parecida") << QByteArray("16 linkpath=abc\n") << "-";
    QTest::newRow("valor com = e UTF-8")
        << pax("path", "a=\xc3\xa9.txt") << QString::fromUtf8("a=é.txt");
    // These "para" rows stop the parse without failing and keep what was found before. "além do
    // fim" still gives "um" because the 99-byte record runs past the data.
    QTest::newRow("comprimento não numérico para") << QByteArray("1x path=a\n") << "-";
    QTest::newRow("comprimento zero para") << QByteArray("0 path=a\n11 path=b\n") << "-";
    QTest::newRow("além do fim para") << QByteArray("11 path=um\n99 path=x\n") << "um";
    QTest::newRow("sem espaço para") << QByteArray("11 path=um\n12") << "um";
    // A length too small to hold its own digits, space and key is a failure, not a stop: "1
    // path=a\n" and "2 path=a\n" are both refused.
    QTest::newRow("curto demais") << QByteArray("1 path=a\n") << "!registro PAX curto demais";
    QTest::newRow("só dígitos e espaço")
        << QByteArray("2 path=a\n") << "!registro PAX curto demais";
    // A byte above 127 inside the length digits fails as unreadable, unlike the plain non-digit of
    // the "1x" row, which only stops the parse.
    QTest::newRow("byte acima de 127")
        << QByteArray("1\xb2 path=a\n") << "!registro PAX com comprimento ilegível";
}

void TstLeitorTar::caminhoPax() {
    QFETCH(QByteArray, dados);
    QFETCH(QString, esperado);
    QString obtido;
    try {
        // caminhoPax is static and returns an optional. An empty result is shown as "-".
        const auto c = LeitorTar::caminhoPax(dados);
        obtido = c ? *c : QStringLiteral("-");
    } catch (const ErroDeFormato& e) {
        obtido = u'!' + e.mensagem();
    }
    QCOMPARE(obtido, esperado);
}

void TstLeitorTar::cabecalhoCortadoEmQualquerByte() {
    // The name is 200 + 1 + 200 + 1 + 200 = 602 bytes, so it can only arrive through the 'L' entry
    // before "curto".
    const QByteArray longo =
        QByteArray(200, 'n') + '/' + QByteArray(200, 'o') + '/' + QByteArray(200, 'p');
    // The 'L' entry renames "curto", and the 'x' entry renames "ignorado" to pax.txt. The six tree
    // lines are therefore the two long folders, the long file, pasta/, pasta/b.bin and pax.txt.
    const QByteArray tar = entrada("././@LongLink", longo + '\0', 'L') +
                           entrada("curto", "conteudo do longo") + entrada("pasta/", {}, '5') +
                           entrada("pasta/b.bin", QByteArray(1000, 'b')) +
                           entrada("PaxHeaders/x", pax("path", "pax.txt"), 'x') +
                           entrada("ignorado", "pax") + fimDoTar();
    QTemporaryDir inteiro;
    LeitorTar referencia(inteiro.path());
    QCOMPARE(desempacotar(referencia, tar), QString());
    const QStringList esperado = arvore(inteiro.path());
    QCOMPARE(esperado.size(), 6);
    QVERIFY(QFile::exists(inteiro.path() + u'/' + QString::fromLatin1(longo)));

    // Two pieces: every cut through the first header and its data, then every 37th byte.
    // Feeding one byte at a time (below) splits every header at every position.
    for (qsizetype corte = 1; corte < tar.size(); corte += corte < 1100 ? 1 : 37) {
        QTemporaryDir d;
        LeitorTar leitor(d.path());
        QCOMPARE(desempacotar(leitor, tar, {corte}), QString());
        // Every split must reach the end of the archive and write as many bytes as the reference
        // read in one piece.
        QVERIFY(leitor.fim());
        QCOMPARE(leitor.bytesGravados(), referencia.bytesGravados());
        // QFAIL reports the cut offset, so a failing split can be reproduced.
        if (arvore(d.path()) != esperado) QFAIL(qPrintable(QString::number(corte)));
    }
    // One byte at a time.
    QTemporaryDir d;
    LeitorTar leitor(d.path());
    // tar.size()−1 cuts of one byte each; desempacotar feeds the last byte in its final call.
    QList<qsizetype> umAUm(tar.size() - 1, 1);
    QCOMPARE(desempacotar(leitor, tar, umAUm), QString());
    QCOMPARE(arvore(d.path()), esperado);
}

void TstLeitorTar::nomesLongosEPax() {
    QTemporaryDir d;
    LeitorTar leitor(d.path());
    // The long name stops at its NUL. Of two pax paths the second is kept. An mtime-only pax
    // record leaves "proprio" its own name. The pax name "dir" replaces the folder "outro/", and
    // "c" keeps its own name, so a pending name is used once.
    const QByteArray tar =
        entrada("././@LongLink", "longo/nome.txt\0lixo depois do nul", 'L') + entrada("a", "1") +
        entrada("x", pax("path", "um") + pax("path", "dois"), 'x') + entrada("b", "2") +
        entrada("x", pax("mtime", "123"), 'x') + entrada("proprio", "3") +
        // A pending name applies to the next header whatever its type: here a folder.
        entrada("x", pax("path", "dir"), 'x') + entrada("outro/", {}, '5') + entrada("c", "4") +
        cabecalho("nome", 0, '0', "prefixo/ustar") + fimDoTar();
    // The last header has prefix "prefixo/ustar" and name "nome", which are joined with a '/'
    // between them.
    QCOMPARE(desempacotar(leitor, tar), QString());
    QCOMPARE(arvore(d.path()), QStringList({"c = NA==", "dir/", "dois = Mg==", "longo/",
                                            "longo/nome.txt = MQ==", "prefixo/", "prefixo/ustar/",
                                            "prefixo/ustar/nome = ", "proprio = Mw=="}));
    // After the end blocks, atual() still names the last entry. gravados() uses backslashes, with
    // a trailing one for folders.
    QCOMPARE(leitor.atual(), std::optional<QString>("prefixo/ustar/nome"));
    // What the uninstaller may remove: each file and folder once, parents first.
    QCOMPARE(leitor.gravados(),
             QStringList({"longo\\", "longo\\nome.txt", "dois", "proprio", "dir\\", "c",
                          "prefixo\\", "prefixo\\ustar\\", "prefixo\\ustar\\nome"}));
}

void TstLeitorTar::tiposIgnoradosEContadores() {
    QTemporaryDir d;
    LeitorTar leitor(d.path());
    // The link, hard link, device and global pax entries write nothing and rename nothing. The '7'
    // entry is written like a plain file, and "./vazio" lands as "vazio".
    const QByteArray tar =
        entrada("./link", "dados de link", '2') + entrada("duro", "x", '1') +
        entrada("dev", {}, '3') + entrada("global", pax("path", "global.txt"), 'g') +
        entrada("./vazio", {}) + entrada("contiguo", "12345", '7') +
        entrada("x", pax("path", "meta.bin"), 'x') + entrada("f", "abc") + fimDoTar();
    QCOMPARE(desempacotar(leitor, tar), QString());
    QCOMPARE(arvore(d.path()), QStringList({"contiguo = MTIzNDU=", "meta.bin = YWJj", "vazio = "}));
    // The three files are vazio, contiguo and meta.bin. Their bytes are 0 + 5 + 3 = 8, so "dados
    // de link" and the other skipped data are not counted.
    QCOMPARE(leitor.arquivosGravados(), 3);
    QCOMPARE(leitor.bytesGravados(), 8);  // never metadata or skipped data
    QVERIFY(leitor.fim());
    // At the end of the archive no bytes of an entry remain pending.
    QCOMPARE(leitor.restante(), 0);
}

void TstLeitorTar::umBlocoZeradoTermina() {
    QTemporaryDir d;
    LeitorTar leitor(d.path());
    // A single zero block ends the archive. The entry after it and the trailing "lixo" are never
    // read, and they cause no failure.
    const QByteArray tar =
        entrada("a", "1") + QByteArray(512, '\0') + entrada("depois", "2") + "lixo";
    QCOMPARE(desempacotar(leitor, tar), QString());
    QVERIFY(leitor.fim());
    QCOMPARE(arvore(d.path()), QStringList({"a = MQ=="}));

    // Cut in the middle of an entry: the reader says so through its counters.
    LeitorTar cortado(d.path());
    // 700 bytes are the 512-byte header plus 188 of the 600 data bytes. No error is thrown; fim()
    // stays false and 412 bytes remain.
    QCOMPARE(desempacotar(cortado, entrada("b", QByteArray(600, 'x')).left(700)), QString());
    QVERIFY(!cortado.fim());
    QCOMPARE(cortado.restante(), 600 - 188);
}

void TstLeitorTar::recusas_data() {
    QTest::addColumn<QByteArray>("tar");
    QTest::addColumn<QString>("falha");

    // Setting the high bit of byte 124, the first byte of the size field, selects base-256. The
    // checksum at 148 is then recomputed so that only the size is at fault.
    QByteArray base256 = cabecalho("grande", 0);
    base256[124] = char(0x80);
    base256.replace(148, 8, somaDe(base256));
    QTest::newRow("tamanho base-256") << base256 << "arquivo grande demais para o formato";
    QByteArray somaBase256 = cabecalho("x", 0);
    // A high first byte in the checksum field is refused with the same text as the base-256 size.
    somaBase256[148] = char(0xff);
    QTest::newRow("soma base-256") << somaBase256 << "arquivo grande demais para o formato";
    QByteArray errada = cabecalho("x", 0);
    // The name changes after the checksum was computed, so the stored sum no longer matches.
    errada[0] = 'y';
    QTest::newRow("soma errada") << errada << "cabeçalho com soma errada";
    const QByteArray alto = QByteArray("\xc3\xa9t\xc3\xa9.txt");
    // The name has bytes above 127, so a sum over signed bytes differs from one over unsigned
    // bytes. Only the unsigned sum in the next row is accepted.
    QTest::newRow("soma com sinal") << cabecalho(alto, 0, '0', {}, somaDe(cabecalho(alto, 0), true))
                                    << "cabeçalho com soma errada";
    QTest::newRow("soma sem sinal aceita") << cabecalho(alto, 0) + fimDoTar() << "";
    QTest::newRow("..") << entrada("../fora", "x") << "caminho fora do destino: ../fora";
    QTest::newRow("pasta absoluta")
        << entrada("/tmp/x/", {}, '5') << "caminho fora do destino: /tmp/x/";
    QTest::newRow("nome longo fora")
        << entrada("././@LongLink", "a/../../b", 'L') + entrada("ok", "x")
        << "caminho fora do destino: a/../../b";
    QTest::newRow("pax fora") << entrada("x", pax("path", "C:\\Windows"), 'x') + entrada("ok", "x")
                              << "caminho fora do destino: C:\\Windows";
    // The ustar prefix ".." is joined to "b" and checked as "../b".
    QTest::newRow("prefixo fora") << cabecalho("b", 0, '0', "..")
                                  << "caminho fora do destino: ../b";
    QTest::newRow("pax curto") << entrada("x", "2 path=a\n", 'x') << "registro PAX curto demais";
    QTest::newRow("nome longo vazio")
        << entrada("././@LongLink", {}, 'L') + entrada("ok", "x") << "arquivo sem nome: \"\"";
    // A header declaring one byte more than limiteDeMetadados fails on its own, before any of its
    // data arrives.
    QTest::newRow("metadados grandes demais")
        << cabecalho("././@LongLink", LeitorTar::limiteDeMetadados + 1, 'L')
        << "cabeçalho estendido grande demais";
}

void TstLeitorTar::recusas() {
    QFETCH(QByteArray, tar);
    QFETCH(QString, falha);
    QTemporaryDir d;
    // The destination is a folder that does not exist yet. After a refusal, the whole temporary
    // folder must still be empty, without even /destino.
    LeitorTar leitor(d.path() + QStringLiteral("/destino"));
    QCOMPARE(desempacotar(leitor, tar), falha);
    if (!falha.isEmpty()) QCOMPARE(arvore(d.path()), QStringList());
}

void TstLeitorTar::nadaForaDoDestino() {
    // A regular file where a folder must go, and a folder entry over a file: file errors
    // carry the path, nothing leaves the destination.
    QTemporaryDir d;
    const QString destino = d.path() + QStringLiteral("/destino");
    LeitorTar leitor(destino);
    // "a/b" needs "a" as a folder, but "a" was just written as a file.
    const QByteArray tar = entrada("a", "arquivo") + entrada("a/b", "x") + fimDoTar();
    // The file error carries destino/a, the path that could not become a folder. The earlier file
    // keeps its content.
    QCOMPARE(desempacotar(leitor, tar),
             QStringLiteral("arquivo: ") + destino + QStringLiteral("/a"));
    QCOMPARE(arvore(d.path()), QStringList({"destino/", "destino/a = YXJxdWl2bw=="}));
}

void TstLeitorTar::arquivoDeTarGnuIgualAoTar() {
    // GNU tar in both of its formats, read as one stream of odd-sized chunks.
    QTemporaryDir d;
    const QString fonte = d.path() + QStringLiteral("/fonte");
    const QString longo = QString(120, u'l') + QStringLiteral("/") + QString(110, u'm') +
                          QStringLiteral("/arquivo.dat");
    gravar(fonte + u'/' + longo, QByteArray(70000, 'z'));
    gravar(fonte + QStringLiteral("/vazio"), {});
    gravar(fonte + QString::fromUtf8("/acentuação/ç.txt"), "olá");
    QDir().mkpath(fonte + QStringLiteral("/pasta vazia"));
    // The ustar run archives only "vazio" and "acentuação", leaving out the long path. The gnu and
    // pax runs take the whole tree.
    for (const char* formato : {"gnu", "pax", "ustar"}) {
        const QString tar = d.path() + QStringLiteral("/p.tar");
        const bool ustar = QByteArray(formato) == "ustar";
        QStringList args = {QStringLiteral("--format=") + formato, QStringLiteral("-cf"), tar};
        args << (ustar ? QStringList({"vazio", "acentuação"}) : QStringList({"."}));
        rodar(QStringLiteral("tar"), args, fonte);
        const QByteArray dados = ler(tar);
        const QString ref = d.path() + QStringLiteral("/ref-") + formato;
        QDir().mkpath(ref);
        rodar(QStringLiteral("tar"), {QStringLiteral("-xf"), tar, QStringLiteral("-C"), ref});
        const QString nosso = d.path() + QStringLiteral("/nosso-") + formato;
        LeitorTar leitor(nosso);
        QList<qsizetype> cortes;
        // Each cut size is the previous one times 3, modulo 1021: 1, 3, 9, 27, 81, 243, 729, then
        // 2187 − 2042 = 145. The size is never 0, and the loop stops before a cut would reach the
        // end.
        for (qsizetype pos = 0, passo = 1; pos + passo < dados.size();
             pos += passo, passo = passo * 3 % 1021)
            cortes << passo;
        QCOMPARE(desempacotar(leitor, dados, cortes), QString());
        // The reader's tree must equal the one GNU tar itself extracts from the same archive.
        QCOMPARE(arvore(nosso), arvore(ref));
        QVERIFY(leitor.fim());
    }
}

// Links already in the destination lead outside: nothing is written through them.
void TstLeitorTar::linksNoDestinoNaoSaoSeguidos_data() {
    QTest::addColumn<QString>("link");  // made in the destination, pointing outside
    QTest::addColumn<QByteArray>("tar");
    QTest::addColumn<QString>("nome");
    QTest::newRow("pasta bin") << "bin" << entrada("bin/x.dll", "dll") + fimDoTar() << "bin/x.dll";
    QTest::newRow("entrada de pasta") << "bin" << entrada("bin/", {}, '5') + fimDoTar() << "bin/";
    QTest::newRow("pasta funda") << "a/b" << entrada("a/b/c/x", "x") + fimDoTar() << "a/b/c/x";
    QTest::newRow("o executável") << "lumora_app.exe"
                                  << entrada("lumora_app.exe", "novo") + fimDoTar()
                                  << "lumora_app.exe";
}

void TstLeitorTar::linksNoDestinoNaoSaoSeguidos() {
    QFETCH(QString, link);
    QFETCH(QByteArray, tar);
    QFETCH(QString, nome);
    QTemporaryDir d;
    const QString fora = d.path() + "/fora";
    const QString destino = d.path() + "/destino";
    // Only the link's parent folder is created; the link itself is made below.
    QVERIFY(QDir().mkpath(fora) && QDir().mkpath(QFileInfo(destino + "/" + link).path()));
    QFile alvo(fora + "/alvo");
    QVERIFY(alvo.open(QIODevice::WriteOnly) && alvo.write("original") == 8);
    alvo.close();
    // The .exe row links to the file fora/alvo; the other rows link to the folder fora.
    const bool arquivo = link.endsWith(".exe");
    QVERIFY(QFile::link(arquivo ? fora + "/alvo" : fora, destino + "/" + link));

    LeitorTar leitor(destino);
    // The refusal names the entry as it appears in the archive, not the path the link points to.
    QCOMPARE(desempacotar(leitor, tar), "caminho fora do destino: " + nome);
    // Outside the destination only alvo remains, still holding "original".
    QCOMPARE(arvore(fora), QStringList({"alvo = " + QByteArray("original").toBase64()}));
}

// A full disk, or a package that grows past its limit (a gzip bomb), leaves no half-written
// file behind: what was whole stays, the file being written goes.
void TstLeitorTar::falhaDeGravacaoNaoDeixaMeioArquivo_data() {
    QTest::addColumn<bool>("discoCheio");
    QTest::newRow("disco cheio") << true;
    QTest::newRow("maior do que o limite") << false;
}

void TstLeitorTar::falhaDeGravacaoNaoDeixaMeioArquivo() {
    QFETCH(bool, discoCheio);
    QTemporaryDir d;
    const QByteArray ponto = QFile::encodeName(d.path());
    // A 64 KiB tmpfs over the temporary folder holds the 4096-byte file but not the 200000-byte
    // one. Mounting needs the privilege to do so; without it the row is skipped.
    if (discoCheio && ::mount("tmpfs", ponto.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("não consegui montar um tmpfs");
    // Desmontar is declared after d, so it is destroyed first: the tmpfs is detached before the
    // temporary folder is removed, even when a QCOMPARE returns early.
    struct Desmontar {
        QByteArray ponto;
        bool montado;
        ~Desmontar() {
            if (montado) ::umount2(ponto.constData(), MNT_DETACH);
        }
    } desmontar{ponto, discoCheio};

    LeitorTar leitor(d.path());
    // A limit of 150000 lets inteiro.bin through and stops during grande.bin's 200000 bytes.
    if (!discoCheio) leitor.limitar(150000);
    const QByteArray tar = entrada("inteiro.bin", QByteArray(4096, 'a')) +
                           entrada("grande.bin", QByteArray(200000, 'b')) + fimDoTar();
    const QString falha = desempacotar(leitor, tar);
    if (discoCheio)
        QCOMPARE(falha, "arquivo: " + d.path() + "/grande.bin");
    else
        QCOMPARE(falha, "maior do que o publicado");
    // In both rows, only the whole first file remains.
    QCOMPARE(arvore(d.path()), QStringList({"inteiro.bin = " + QByteArray(4096, 'a').toBase64()}));
}

QTEST_GUILESS_MAIN(TstLeitorTar)
#include "tst_leitor_tar.moc"
