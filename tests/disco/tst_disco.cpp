// Byte formatting, the default folder and free space through the powershell and wmic
// stand-ins (CTest puts them first on PATH; they also sit beside this test).
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>

#include "core/base/caminhos.h"
#include "core/disco/disco.h"

using namespace lumora;

namespace {

// Sets an environment variable for one scope.
struct Ambiente {
    // The variable's name, kept for the destructor.
    QByteArray nome;
    // The value before this scope, empty when the variable was unset, so the destructor can unset
    // it rather than set it to empty.
    std::optional<QByteArray> antes;
    // nullopt unsets the variable for the scope, while an empty QByteArray sets it to empty;
    // pastaPadrao shows the two give different results.
    Ambiente(const char* n, std::optional<QByteArray> valor) : nome(n) {
        if (qEnvironmentVariableIsSet(n)) antes = qgetenv(n);
        if (valor)
            qputenv(n, *valor);
        else
            qunsetenv(n);
    }
    ~Ambiente() {
        if (antes)
            qputenv(nome.constData(), *antes);
        else
            qunsetenv(nome.constData());
    }
};

// A 1 MiB tmpfs: its free space is known exactly.
struct Tmpfs {
    // Members are destroyed after the destructor body, so the folder is removed only after the
    // unmount.
    QTemporaryDir dir;
    // Mounting needs privileges; when it fails, the tests that depend on it skip.
    bool ok = false;
    Tmpfs() {
        ok =
            ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~Tmpfs() {
        // MNT_DETACH detaches the mount even if it is still in use, so the folder can then be
        // removed.
        if (ok) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
};

}  // namespace

class TesteDisco : public QObject {
    Q_OBJECT

private slots:
    void formatar_data();
    void formatar();
    void letra_data();
    void letra();
    void respostasDasFerramentas();
    void pastaPadrao();
    void livres_data();
    void livres();
    void espacoLivreNumaThread();
};

void TesteDisco::formatar_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("texto");
    // Below 1024 whole bytes are shown. KB and MB are rounded without moving up a unit (1048575 B
    // shows "1024 KB"). From GB on one decimal with a comma is used: 386508800 B is 368.6 MB and
    // shows 369, and 5000000000000 B is about 4.547 TB and shows 4,5.
    const std::pair<qint64, const char*> casos[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {386508800, "369 MB"},
        {1073741823, "1024 MB"},
        {1073741824, "1,0 GB"},
        {1610612736, "1,5 GB"},
        {1099511627776, "1,0 TB"},
        {5000000000000, "4,5 TB"},
    };
    // Each row is named after its expected text.
    for (const auto& [n, t] : casos) QTest::newRow(t) << n << QString::fromUtf8(t);
}

void TesteDisco::formatar() {
    QFETCH(qint64, n);
    QFETCH(QString, texto);
    QCOMPARE(formatarBytes(n), texto);
}

void TesteDisco::letra_data() {
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("letra");
    // The letter is the first non-blank character, upper-cased, when a colon follows it. UNC,
    // relative and POSIX paths and a digit give no letter.
    QTest::newRow("C:") << "C:\\Users\\x"
                        << "C";
    QTest::newRow("blanks and lower case") << "  d:\\jogos"
                                           << "D";
    QTest::newRow("só a letra") << "z:"
                                << "Z";
    QTest::newRow("UNC") << "\\\\servidor\\c$\\x"
                         << "";
    QTest::newRow("relativo") << "pasta\\x"
                              << "";
    QTest::newRow("posix") << "/home/x"
                           << "";
    QTest::newRow("dígito") << "1:\\x"
                            << "";
}

void TesteDisco::letra() {
    QFETCH(QString, caminho);
    QFETCH(QString, letra);
    const auto l = detail::letraDoDisco(caminho);
    QCOMPARE(l ? QString(*l) : QString(), letra);
}

void TesteDisco::respostasDasFerramentas() {
    // The powershell answer must be one integer with only blanks around it; other text, empty
    // output or two numbers give nullopt.
    QCOMPARE(detail::numeroDoPowershell(" 123456789012\r\n"),
             std::optional<std::int64_t>(123456789012));
    QCOMPARE(detail::numeroDoPowershell("Get-PSDrive : Cannot find drive.\r\n"), std::nullopt);
    QCOMPARE(detail::numeroDoPowershell(""), std::nullopt);
    QCOMPARE(detail::numeroDoPowershell("12 34"), std::nullopt);
    // The wmic answer is found on its FreeSpace= line among CR-padded lines. A value too large for
    // 64 bits gives nullopt rather than a wrapped number.
    QCOMPARE(detail::numeroDoWmic("\r\r\n\r\r\nFreeSpace=42\r\r\n\r\r\n"),
             std::optional<std::int64_t>(42));
    QCOMPARE(detail::numeroDoWmic("No Instance(s) Available."), std::nullopt);
    QCOMPARE(detail::numeroDoWmic("FreeSpace=99999999999999999999999"), std::nullopt);
}

void TesteDisco::pastaPadrao() {
    {
        // LOCALAPPDATA wins over USERPROFILE, and Programs\lumora is appended to it.
        Ambiente a("LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local");
        Ambiente b("USERPROFILE", "C:\\Users\\outro");
        QCOMPARE(lerPastaPadrao(),
                 caminhoNativo("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"));
        QCOMPARE(pastaDeInstalacaoPadrao(), lerPastaPadrao());
    }
    {
        // Without LOCALAPPDATA, the folder is built under USERPROFILE\AppData\Local.
        Ambiente a("LOCALAPPDATA", std::nullopt);
        Ambiente b("USERPROFILE", "C:\\Users\\bia");
        QCOMPARE(lerPastaPadrao(),
                 caminhoNativo("C:\\Users\\bia\\AppData\\Local\\Programs\\lumora"));
    }
    {
        // Set but empty is still set.
        Ambiente a("LOCALAPPDATA", QByteArray(""));
        Ambiente b("USERPROFILE", "C:\\Users\\bia");
        // The empty LOCALAPPDATA is used as it is, leaving only the suffix.
        QCOMPARE(lerPastaPadrao(), caminhoNativo("\\Programs\\lumora"));
    }
    {
        Ambiente a("LOCALAPPDATA", std::nullopt);
        Ambiente b("USERPROFILE", std::nullopt);
        // With neither Windows variable set, HOME takes USERPROFILE's place.
        Ambiente c("HOME", "/home/caio");
        // One kind of separator, the system's own, whatever the profile variables hold.
        QCOMPARE(lerPastaPadrao(), caminhoNativo("/home/caio\\AppData\\Local\\Programs\\lumora"));
#ifndef Q_OS_WIN
        // Off Windows every backslash becomes a slash.
        QCOMPARE(lerPastaPadrao(), QStringLiteral("/home/caio/AppData/Local/Programs/lumora"));
#endif
    }
}

void TesteDisco::livres_data() {
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<QByteArray>("falhas");  // which stand-ins misbehave
    QTest::addColumn<bool>("resposta");
    // LUMORA_DISCO_Q points drive Q at the tmpfs, so an answer of exactly 1 MiB shows that the
    // right folder was asked. A lower-case q and a subfolder still find it.
    QTest::newRow("powershell responde") << "q:\\Jogos" << QByteArray() << true;
    // Each way powershell can fail falls back to wmic; only both failing leaves no answer.
    QTest::newRow("powershell falha, wmic responde") << "Q:\\" << QByteArray("powershell") << true;
    QTest::newRow("powershell cai, wmic responde")
        << "Q:\\" << QByteArray("powershell-cai") << true;
    QTest::newRow("os dois falham") << "Q:\\" << QByteArray("powershell,wmic") << false;
    QTest::newRow("só o wmic falha") << "Q:\\" << QByteArray("wmic") << true;
    // A UNC path has no drive letter and gives no answer.
    QTest::newRow("sem letra") << "\\\\servidor\\x" << QByteArray() << false;
}

void TesteDisco::livres() {
    QFETCH(QString, pasta);
    QFETCH(QByteArray, falhas);
    QFETCH(bool, resposta);
    // Each row mounts a fresh tmpfs, so its free space is the whole 1 MiB.
    Tmpfs disco;
    if (!disco.ok) QSKIP("não consegui montar um tmpfs");
    Ambiente a("LUMORA_DISCO_Q", disco.dir.path().toUtf8());
    Ambiente b("LUMORA_FALHA_ESPACO", falhas);
    // 1 << 20 is 1048576 bytes, the whole tmpfs, all free because nothing is written to it.
    QCOMPARE(bytesLivres(pasta), resposta ? std::optional<std::int64_t>(1 << 20) : std::nullopt);

    // A drive the tools do not know: powershell's error, then wmic's "No Instance(s)".
    Ambiente c("LUMORA_DISCO_R", QByteArray("/nao/existe"));
    // R points at a folder that does not exist, so neither tool gives a number.
    QCOMPARE(bytesLivres(QStringLiteral("R:\\")), std::nullopt);
}

void TesteDisco::espacoLivreNumaThread() {
    Tmpfs disco;
    if (!disco.ok) QSKIP("não consegui montar um tmpfs");
    Ambiente a("LUMORA_DISCO_Q", disco.dir.path().toUtf8());
    QList<std::optional<QString>> eventos;
    bool fim = false;
    QEventLoop laco;
    // Answers arrive through ouvir: a callback for each value, an empty second callback, and a
    // last one when done, which ends the local event loop.
    auto s = espacoLivre(QStringLiteral("Q:\\lumora"))
                 .ouvir([&](const std::optional<QString>& v) { eventos.push_back(v); }, {},
                        [&] {
                            fim = true;
                            laco.quit();
                        });
    // The 30 s timer ends the wait if the done callback never runs, so a hang fails QVERIFY
    // instead of blocking.
    QTimer::singleShot(30000, &laco, &QEventLoop::quit);
    // The done callback may already have run by this line; calling exec then would wait for the
    // timer.
    if (!fim) laco.exec();
    QVERIFY(fim);
    // One value only: the 1 MiB free, formatted as "1 MB".
    QCOMPARE(eventos, QList<std::optional<QString>>({QStringLiteral("1 MB")}));

    // With both tools failing, lerEspacoLivre must still finish, after sending a single nullopt.
    Ambiente b("LUMORA_FALHA_ESPACO", "powershell,wmic");
    const QList<std::optional<QString>> nada = {std::nullopt};
    eventos.clear();
    fim = false;
    auto s2 = lerEspacoLivre(QStringLiteral("Q:\\"))
                  .ouvir([&](const std::optional<QString>& v) { eventos.push_back(v); }, {},
                         [&] {
                             fim = true;
                             laco.quit();
                         });
    if (!fim) laco.exec();
    QCOMPARE(eventos, nada);
}

QTEST_GUILESS_MAIN(TesteDisco)
#include "tst_disco.moc"
