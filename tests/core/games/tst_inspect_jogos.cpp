// lumora-inspect's exe, pe and avaliar commands, run as the program they are. The build makes
// the tool first; a missing one fails.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include "apoio/pe.h"

namespace {

// Builds the tool's path from the LUMORA_BIN environment variable. If the variable is unset, the
// path becomes "/lumora-inspect" and initTestCase fails on it.
QString ferramenta() {
    return qEnvironmentVariable("LUMORA_BIN") + QStringLiteral("/lumora-inspect");
}

// Runs the tool and waits up to 60 s, without checking whether it finished. A non-zero exit only
// logs stderr. Stdout is parsed anyway, so callers see a failure only as missing or wrong JSON.
QJsonDocument rodar(const QStringList& args) {
    QProcess p;
    p.start(ferramenta(), args);
    p.waitForFinished(60000);
    if (p.exitCode() != 0) qWarning() << p.readAllStandardError();
    // Stdout is wrapped in brackets, so the tool's single value, of whatever JSON type, becomes
    // element 0 of an array. Callers then read it with first().
    return QJsonDocument::fromJson("[" + p.readAllStandardOutput() + "]");
}

}  // namespace

class TstInspectJogos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exe_data();
    void exe();
    void pe();
    void avaliar();
};

void TstInspectJogos::initTestCase() {
    if (!QFile::exists(ferramenta()))
        QFAIL("lumora-inspect is missing: the build must make it before this test");
}

void TstInspectJogos::exe_data() {
    // Each entry splits on single spaces into exactly three fields, so paths here cannot contain
    // spaces.
    QTest::addColumn<QStringList>("arquivos");  // relative path, x64 or i386, size in KB
    QTest::addColumn<QStringList>("esperado");
    // The expected list is in the tool's order, highest score first. The crash reporter, the
    // plugin tool, the uninstaller and the redistributable must not appear at all.
    QTest::newRow("unreal") << QStringList{"Game.exe x64 5000",
                                           "Game/Binaries/Win64/Game-Win64-Shipping.exe x64 80000",
                                           "Engine/Binaries/Win64/CrashReportClient.exe x64 20000"}
                            << QStringList{"Game/Binaries/Win64/Game-Win64-Shipping.exe",
                                           "Game.exe"};
    QTest::newRow("unity") << QStringList{"Jogo.exe x64 600", "UnityCrashHandler64.exe x64 1500",
                                          "Jogo_Data/Plugins/x86_64/ferramenta.exe x64 9000"}
                           << QStringList{"Jogo.exe"};
    QTest::newRow("installers and a launcher")
        << QStringList{"Launcher.exe i386 9000", "bin/Jogo.exe x64 3000", "unins000.exe i386 2000",
                       "_CommonRedist/vcredist_x64.exe x64 7000"}
        << QStringList{"bin/Jogo.exe", "Launcher.exe"};
}

void TstInspectJogos::exe() {
    QFETCH(QStringList, arquivos);
    QFETCH(QStringList, esperado);
    QTemporaryDir d;
    const QString jogo = teste::pasta(d.path(), "Jogos de PC/Jogo");
    for (const QString& a : arquivos) {
        const QStringList p = a.split(u' ');
        // Size is in KB times 1024. For example, "80000" becomes an 81,920,000-byte file.
        teste::exe(jogo, p[0], p[1] == "x64" ? teste::x64 : teste::i386, p[2].toLongLong() * 1024);
    }
    // The tool's own output is an array of candidate objects, each with "caminho" and "pontos".
    const QJsonArray lista = rodar({"exe", jogo}).array().first().toArray();
    QStringList achados;
    // Starting at the largest qint64 lets the first score pass. Each later score must not exceed
    // the one before, so the list is sorted by descending score.
    qint64 anterior = std::numeric_limits<qint64>::max();
    for (const auto& v : lista) {
        // Drops the game folder and its separator, leaving the path relative as in esperado.
        achados << v.toObject()["caminho"].toString().mid(jogo.size() + 1);
        const qint64 pontos = v.toObject()["pontos"].toInteger();
        QVERIFY(pontos <= anterior);
        anterior = pontos;
    }
    QCOMPARE(achados, esperado);
}

void TstInspectJogos::pe() {
    QTemporaryDir d;
    // i386 maps to "32" and arm64 to "64". armnt, and a path that is a folder, both print "null".
    // Output is trimmed to drop the newline.
    const QList<std::pair<QString, QByteArray>> casos = {
        {teste::exe(d.path(), "a.exe", teste::i386), "32"},
        {teste::exe(d.path(), "b.exe", teste::arm64), "64"},
        {teste::exe(d.path(), "c.exe", teste::armnt), "null"},
        {d.path(), "null"},
    };
    for (const auto& [arquivo, esperado] : casos) {
        QProcess p;
        p.start(ferramenta(), {"pe", arquivo});
        // Unlike rodar, this call fails the test if the tool does not finish within 60 s.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.readAllStandardOutput().trimmed(), esperado);
    }
}

void TstInspectJogos::avaliar() {
    QTemporaryDir d;
    // The executable sits two folders below the game folder. The accepted entry still points at
    // it, and takes its title from the folder name.
    const QString exe = teste::exe(d.path(), "Jogos/Hades/x64/Hades.exe", teste::x64);
    QCOMPARE(rodar({"avaliar", d.path() + "/Jogos/Hades"}).array().first().toObject(),
             (QJsonObject{{"aceito", QJsonObject{{"titulo", "Hades"},
                                                 {"pasta", d.path() + "/Jogos/Hades"},
                                                 {"executavel", exe},
                                                 {"loja", "Adicionado por você"}}}}));
    // The folder above the game is refused with a sentence, not an object.
    QCOMPARE(rodar({"avaliar", d.path() + "/Jogos"}).array().first().toObject(),
             (QJsonObject{{"recusado",
                           "Essa pasta guarda vários programas. Escolha a pasta de "
                           "um jogo só."}}));
}

QTEST_GUILESS_MAIN(TstInspectJogos)
#include "tst_inspect_jogos.moc"
