// Byte formatting, the default folder and free space through the system's own call.
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"
#include "core/disco/disco.h"

using namespace lumora;

namespace {

// Sets an environment variable for one scope.
struct Ambiente {
    // Name of the variable, kept so the destructor can restore it after the scope ends.
    QByteArray nome;
    // Value the variable had before the scope, or empty when it was unset, so the destructor
    // unsets it again instead of leaving an empty value behind.
    std::optional<QByteArray> antes;
    Ambiente(const char* n, std::optional<QByteArray> valor) : nome(n) {
        if (qEnvironmentVariableIsSet(n)) antes = qgetenv(n);
        // A std::nullopt value unsets the variable for the scope, and a QByteArray, even an empty
        // one, sets it.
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
    // Mount point; as a member it is destroyed after the destructor body, so the directory is
    // removed only after the unmount.
    QTemporaryDir dir;
    bool ok = false;
    // Mounting needs privileges the test may not have; a failed mount leaves ok false, and every
    // test that uses Tmpfs skips instead of failing.
    Tmpfs() {
        ok =
            ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~Tmpfs() {
        // MNT_DETACH takes the mount out of the tree at once, even if a file on it is still open,
        // so the directory can be removed right after.
        if (ok) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
};

}  // namespace

class TstDisco : public QObject {
    Q_OBJECT

private slots:
    void formatar_data();
    void formatar();
    void pastaPadrao();
    void livres_data();
    void livres();
    void espacoLivreNumaThread();
};

void TstDisco::formatar_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("texto");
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

void TstDisco::formatar() {
    QFETCH(qint64, n);
    QFETCH(QString, texto);
    QCOMPARE(formatarBytes(n), texto);
}

void TstDisco::pastaPadrao() {
    {
        // With both variables set, LOCALAPPDATA wins and USERPROFILE is ignored.
        Ambiente a("LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local");
        Ambiente b("USERPROFILE", "C:\\Users\\outro");
        QCOMPARE(lerPastaPadrao(),
                 caminhoNativo("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"));
        QCOMPARE(pastaDeInstalacaoPadrao(), lerPastaPadrao());
    }
    {
        // Without LOCALAPPDATA the folder is USERPROFILE followed by AppData\Local.
        Ambiente a("LOCALAPPDATA", std::nullopt);
        Ambiente b("USERPROFILE", "C:\\Users\\bia");
        QCOMPARE(lerPastaPadrao(),
                 caminhoNativo("C:\\Users\\bia\\AppData\\Local\\Programs\\lumora"));
    }
    {
        // Set but empty is still set.
        Ambiente a("LOCALAPPDATA", QByteArray(""));
        Ambiente b("USERPROFILE", "C:\\Users\\bia");
        // The empty value is used as the prefix as it stands, so only the Programs part remains.
        QCOMPARE(lerPastaPadrao(), caminhoNativo("\\Programs\\lumora"));
    }
    {
        Ambiente a("LOCALAPPDATA", std::nullopt);
        Ambiente b("USERPROFILE", std::nullopt);
        // With neither Windows variable set, HOME takes the profile's place.
        Ambiente c("HOME", "/home/caio");
        // One kind of separator, the system's own, whatever the profile variables hold.
        QCOMPARE(lerPastaPadrao(), caminhoNativo("/home/caio\\AppData\\Local\\Programs\\lumora"));
#ifndef Q_OS_WIN
        // Outside Windows caminhoNativo turns every backslash into a slash, so the mixed path
        // comes out with slashes only.
        QCOMPARE(lerPastaPadrao(), QStringLiteral("/home/caio/AppData/Local/Programs/lumora"));
#endif
    }
}

void TstDisco::livres_data() {
    QTest::addColumn<QString>("relativo");  // below the 1 MiB disk
    QTest::addColumn<bool>("resposta");
    // Every row expects an answer: the disk's root, a folder not created yet and a path written
    // with backslashes.
    QTest::newRow("a raiz do disco") << "" << true;
    QTest::newRow("pasta que ainda não existe") << "/Programs/lumora" << true;
    QTest::newRow("com barras do Windows") << "\\Programs\\lumora" << true;
}

// A real 1 MiB disk: its free space is known exactly, with no child process.
void TstDisco::livres() {
    QFETCH(QString, relativo);
    QFETCH(bool, resposta);
    Tmpfs disco;
    if (!disco.ok) QSKIP("não consegui montar um tmpfs");
    // A fresh 1 MiB tmpfs has all 1 << 20 = 1048576 bytes free.
    QCOMPARE(bytesLivres(disco.dir.path() + relativo),
             resposta ? std::optional<std::int64_t>(1 << 20) : std::nullopt);
    // A file written there shows in the figure.
    QFile f(disco.dir.filePath("ocupa"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(QByteArray(256 << 10, 'x')), qint64(256 << 10));
    f.close();
    // Writing 256 KiB leaves 1024 − 256 = 768 KiB, that is 786432 bytes.
    QCOMPARE(bytesLivres(disco.dir.path() + relativo), std::optional<std::int64_t>(768 << 10));
}

void TstDisco::espacoLivreNumaThread() {
    Tmpfs disco;
    if (!disco.ok) QSKIP("não consegui montar um tmpfs");
    QList<std::optional<QString>> eventos;
    bool fim = false;
    QEventLoop laco;
    // The folder lumora does not exist yet; the answer is for the disk that would hold it.
    auto s = espacoLivre(disco.dir.filePath("lumora"))
                 .ouvir([&](const std::optional<QString>& v) { eventos.push_back(v); }, {},
                        [&] {
                            fim = true;
                            laco.quit();
                        });
    // Guard: after 30 s the loop is left even with no end, and the QVERIFY below then fails.
    QTimer::singleShot(30000, &laco, &QEventLoop::quit);
    // The end may already have arrived before this point; running the loop then would only wait
    // for the guard timer.
    if (!fim) laco.exec();
    QVERIFY(fim);
    // One value, the free 1 MiB formatted as 1 MB, then the end.
    QCOMPARE(eventos, QList<std::optional<QString>>({QStringLiteral("1 MB")}));

    // A relative path names no drive: nothing is shown rather than another disk's figure.
    const QList<std::optional<QString>> nada = {std::nullopt};
    eventos.clear();
    fim = false;
    auto s2 = lerEspacoLivre(QStringLiteral("Jogos\\lumora"))
                  .ouvir([&](const std::optional<QString>& v) { eventos.push_back(v); }, {},
                         [&] {
                             fim = true;
                             laco.quit();
                         });
    // Same guard as above; the sequence may have ended before the loop starts.
    if (!fim) laco.exec();
    QCOMPARE(eventos, nada);
}

QTEST_GUILESS_MAIN(TstDisco)
#include "tst_disco.moc"
