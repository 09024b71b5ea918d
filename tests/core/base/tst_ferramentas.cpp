// Child processes: the console code page, and tools that cannot start, hang or die.
#include <QElapsedTimer>
#include <QTest>

#include "core/base/ferramentas.h"

using namespace lumora;

// Each test pair feeds its rows to one free function: the console decoder, the %NAME% expander and
// the child-process runner.
class TstFerramentas : public QObject {
    Q_OBJECT
private slots:
    void pagina850_data();
    void pagina850();
    void expandir_data();
    void expandir();
    void processo_data();
    void processo();
};

// Rows pair raw console output in code page 850 with the text it must decode to; an empty array
// gives an empty string.
void TstFerramentas::pagina850_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("texto");
    // What reg and powershell write on a Brazilian PC; read as 1252 the first is "nÆo".
    QTest::newRow("falha do reg") << QByteArray("ERRO: n\xC6o foi poss\xA1vel")
                                  << u"ERRO: não foi possível"_qs;
    QTest::newRow("caminho com acentos")
        << QByteArray("C:\\Jogos\\A\x87\xC6o\\Cora\x87\xE4\x65s\r\n")
        << u"C:\\Jogos\\Ação\\Corações\r\n"_qs;
    QTest::newRow("maiusculas") << QByteArray("\x80\x90\xB5\xB7\xD2\xE0\xE9") << u"ÇÉÁÀÊÓÚ"_qs;
    QTest::newRow("quadro e extremos")
        << QByteArray("\xB0\xC4\xD5\xF2\xFE\xFF") << u"░─ı‗■\u00A0"_qs;
    // Bytes below 0x80, the control byte at the end included, come through unchanged.
    QTest::newRow("ascii") << QByteArray("REG_SZ    D:\\Steam\x7F")
                           << u"REG_SZ    D:\\Steam\x7F"_qs;
    QTest::newRow("vazio") << QByteArray() << QString();
}

void TstFerramentas::pagina850() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, texto);
    // The code page is passed explicitly, so the result does not depend on the console of the
    // machine running the test.
    QCOMPARE(decodificarDoConsole(bytes, 850), texto);
}

// Columns: program, arguments, whether the run counts as started, exit code, standard output and
// the Portuguese failure text; every row that does not count as started expects code -1.
void TstFerramentas::processo_data() {
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("iniciou");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("saida");
    QTest::addColumn<QString>("falha");
    // Exit code 3 still counts as started; stdout and stderr are captured apart, and stderr is
    // checked only for started runs.
    QTest::newRow("termina") << "/bin/sh" << QStringList{"-c", "printf 'a\\n'; echo e >&2; exit 3"}
                             << true << 3 << "a\n"
                             << QString();
    // The failure names the tool by its base name, "reg", not by its full path.
    QTest::newRow("nao existe") << "/nao/existe/reg" << QStringList{} << false << -1 << QString()
                                << "não consegui iniciar reg";
    QTest::newRow("sem pasta de sistema") << QString() << QStringList{} << false << -1 << QString()
                                          << "não achei a pasta de sistema do Windows";
    // With the 500 ms limit the test passes, the hung shell is reported as "1 s" and killed
    // instead of being left to sleep 30 s.
    QTest::newRow("pendurado") << "/bin/sh" << QStringList{"-c", "sleep 30"} << false << -1
                               << QString() << "sh não terminou em 1 s e foi encerrado";
    // A shell killed by a signal has no exit code, so the run counts as not started and gets a
    // failure text.
    QTest::newRow("morto") << "/bin/sh" << QStringList{"-c", "kill -9 $$"} << false << -1
                           << QString() << "sh parou sem terminar";
}

// Known %NAME% tokens are replaced from the given environment; unknown names, %% and a lone % stay
// literal.
void TstFerramentas::expandir_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("uma") << "%ProgramFiles%\\Steam"
                         << "C:\\Program Files\\Steam";
    QTest::newRow("duas e texto") << "x%A%y%B%z"
                                  << "x1y2z";
    QTest::newRow("desconhecida fica") << "%NADA%\\a"
                                       << "%NADA%\\a";
    // After the unknown %NADA% is left as is, its closing % opens the next token: "%A%" matches
    // and gives 1, so the result is "%NADA1".
    QTest::newRow("desconhecida e depois conhecida") << "%NADA%A%"
                                                     << "%NADA1";
    QTest::newRow("%% fica") << "100%%"
                             << "100%%";
    QTest::newRow("% sozinho") << "50% de %A"
                               << "50% de %A";
    QTest::newRow("valor com %") << "%P%"
                                 << "%A%";
    QTest::newRow("vazio") << ""
                           << "";
}

void TstFerramentas::expandir() {
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    // A fresh QProcessEnvironment holds only the names inserted below, so the rows rely on nothing
    // from the machine's own environment.
    QProcessEnvironment ambiente;
    ambiente.insert("ProgramFiles", "C:\\Program Files");
    ambiente.insert("A", "1");
    ambiente.insert("B", "2");
    ambiente.insert("P", "%A%");  // a value is not expanded again
    QCOMPARE(expandirVariaveis(valor, ambiente), esperado);
}

void TstFerramentas::processo() {
#ifdef Q_OS_WIN
    QSKIP("POSIX shell");
#endif
    QFETCH(QString, programa);
    QFETCH(QStringList, argumentos);
    QFETCH(bool, iniciou);
    QFETCH(int, codigo);
    QFETCH(QString, saida);
    QFETCH(QString, falha);
    QElapsedTimer t;
    t.start();
    const ResultadoDoProcesso r = rodarProcesso(programa, argumentos, 500);
    // The 10 s bound is far below the 30 s sleep, so the hung row passes only if the runner kills
    // the shell at its limit.
    QVERIFY(t.elapsed() < 10000);  // a hung tool is stopped, not waited for
    QCOMPARE(r.iniciou, iniciou);
    QCOMPARE(r.codigo, codigo);
    QCOMPARE(r.saida, saida);
    QCOMPARE(r.falha, falha);
    if (iniciou) QCOMPARE(r.erro, u"e\n"_qs);
}

QTEST_GUILESS_MAIN(TstFerramentas)
#include "tst_ferramentas.moc"
