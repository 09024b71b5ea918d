// lumora-inspect's store commands, run as the program they are. The build makes the tool
// first; a missing one fails.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"

namespace {

// Path of the built tool, taken from LUMORA_BIN. If the variable is unset this becomes
// "/lumora-inspect", which initTestCase then reports as missing.
QString ferramenta() {
    return qEnvironmentVariable("LUMORA_BIN") + "/lumora-inspect";
}

// codigo stays -1 until a run fills it. saida and erro hold the whole of stdout and stderr.
struct Saida {
    int codigo = -1;
    QByteArray saida, erro;
};

// Runs the tool and waits up to 60 seconds for it to finish, then collects the exit code and both
// output streams. The default environment is this test's own, so only lojas() passes a changed
// one.
Saida rodar(const QStringList& args,
            const QProcessEnvironment& amb = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(amb);
    p.start(ferramenta(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Builds a .GamingRoot body: the 8-byte header "RGBX" plus four zero bytes, then each folder name
// as apoio::utf16's bytes without their first two, closed by two zero bytes. For
// {"XboxGames","Jogos"} the tool must print both names in that order.
QByteArray raiz(const QStringList& nomes) {
    QByteArray b("RGBX\0\0\0\0", 8);
    for (const QString& n : nomes) b += apoio::utf16(n).mid(2) + QByteArray(2, '\0');
    return b;
}

}  // namespace

class TstInspectLojas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void arquivo_data();
    void arquivo();
    void arquivoQueFalta();
    void lojas();
};

// Failing once here gives one clear message, instead of every later run failing on a process that
// never started.
void TstInspectLojas::initTestCase() {
    if (!QFile::exists(ferramenta()))
        QFAIL("lumora-inspect is missing: the build must make it before this test");
}

// Each row is a subcommand, the raw bytes written to its input file and the JSON expected on
// stdout.
void TstInspectLojas::arquivo_data() {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("json");
    // InstallLocation D:\J and LaunchExecutable b/j.exe are joined into D:\J\b\j.exe, with the
    // forward slash turned into a backslash. The input is given as UTF-16 text.
    QTest::newRow("epic item")
        << "epic-item"
        << apoio::utf16(
               "{\"bIsApplication\": true, \"DisplayName\": \"J\", "
               "\"InstallLocation\": \"D:\\\\J\", "
               "\"LaunchExecutable\": \"b/j.exe\"}")
        << QByteArray(R"({"executavel":"D:\\J\\b\\j.exe","pasta":"D:\\J","titulo":"J"})");
    // The same item, but in plain UTF-8 and with MainGameAppName set, must print null rather than
    // an item.
    QTest::newRow("epic add-on is null")
        << "epic-item"
        << QByteArray(
               "{\"bIsApplication\": true, \"DisplayName\": \"J\", \"InstallLocation\": "
               "\"D:\\\\J\", \"AppName\": \"a\", \"MainGameAppName\": \"b\"}")
        << QByteArray("null");
    // Sections come out in file order (key 2 before key 1), and a section without "exe" gives a
    // null executavel.
    QTest::newRow("gog export")
        << "gog-reg"
        << apoio::utf16(
               "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\G\\2]\r\n"
               "\"gameName\"=\"B\"\r\n\"path\"=\"C:\\\\B\"\r\n\r\n[HKEY_LOCAL_MACHINE\\G\\1]\r\n"
               "\"gameName\"=\"A\"\r\n\"path\"=\"C:\\\\A\"\r\n\"exe\"=\"C:\\\\A\\\\a.exe\"\r\n")
        << QByteArray(R"([{"executavel":null,"pasta":"C:\\B","titulo":"B"},)"
                      R"({"executavel":"C:\\A\\a.exe","pasta":"C:\\A","titulo":"A"}])");
    QTest::newRow("gamingroot") << "gamingroot" << raiz({"XboxGames", "Jogos"})
                                << QByteArray(R"(["XboxGames","Jogos"])");
    // Only 4 bytes, shorter than the 8-byte header, yet the tool still exits 0 with an empty list.
    QTest::newRow("gamingroot too short") << "gamingroot" << QByteArray("RGBX") << QByteArray("[]");
    // A DefaultDisplayName starting with ms-resource: gives a null titulo, while the executable is
    // still reported.
    QTest::newRow("xbox config") << "xbox-config"
                                 << QByteArray(
                                        "<Game><Executable Name=\"Bin/J.exe\"/><ShellVisuals "
                                        "DefaultDisplayName=\"ms-resource:T\"/></Game>")
                                 << QByteArray(R"({"executavel":"Bin/J.exe","titulo":null})");
    QTest::newRow("riot settings")
        << "riot-yaml"
        << QByteArray("product_install_full_path: \"C:/Riot/J\"\nshortcut_name: J.lnk\n")
        << QByteArray(R"({"valores":{"product_install_full_path":"C:/Riot/J",)"
                      R"("shortcut_name":"J.lnk"},"titulo":"J","pasta":"C:/Riot/J"})");
    // Only the keys of associated_client become folders.
    QTest::newRow("riot installs")
        << "riot-installs" << QByteArray(R"({"associated_client":{"C:/J/":"c"}})")
        << QByteArray(R"(["C:/J/"])");
    QTest::newRow("ea installer manifest")
        << "ea-installerdata"
        << QByteArray(
               "<DiPManifest><gameTitles><gameTitle locale=\"en_US\">J</gameTitle>"
               "</gameTitles></DiPManifest>")
        << QByteArray(R"("J")");
    // One product (uid "s2", code "s2", folder "C:\\S", installed), then a cut length.
    QTest::newRow("battle.net database")
        << "battlenet-db"
        << QByteArray(
               "\x0a\x16\x0a\x02\x73\x32\x12\x02\x73\x32\x1a\x06\x0a\x04\x43\x3a\x5c\x53\x22\x04"
               "\x0a\x02\x08\x01\x0a\x09",
               26)
        << QByteArray(
               R"j({"produtos":[{"uid":"s2","codigo":"s2","pasta":"C:\\S","instalado":true,)j"
               R"j("titulo":"StarCraft II"}],"erro":"ProtobufException: tamanho além do fim )j"
               R"j((offset 26)"})j");
}

void TstInspectLojas::arquivo() {
    QFETCH(QString, comando);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, json);
    QTemporaryDir tmp;
    // apoio::arquivo writes the bytes to "entrada" and returns its path, which becomes the tool's
    // second argument.
    const Saida s = rodar({comando, apoio::arquivo(tmp.path(), "entrada", bytes)});
    QCOMPARE(s.codigo, 0);
    // Wrapped so that a bare null compares too.
    QCOMPARE(QJsonDocument::fromJson("[" + s.saida + "]"),
             QJsonDocument::fromJson("[" + json + "]"));
}

void TstInspectLojas::arquivoQueFalta() {
    QTemporaryDir tmp;
    // The file is never created, so the tool must exit 1 and print exactly the path plus ": não
    // encontrado" on stderr, once trimmed.
    const Saida s = rodar({"gog-reg", tmp.filePath("falta.reg")});
    QCOMPARE(s.codigo, 1);
    QCOMPARE(QString::fromUtf8(s.erro).trimmed(),
             tmp.filePath("falta.reg") + QString::fromUtf8(": não encontrado"));
    // With no file argument at all the exit code is 2, kept apart from the missing-file code 1.
    QCOMPARE(rodar({"gamingroot"}).codigo, 2);
}

void TstInspectLojas::lojas() {
    QTemporaryDir tmp;
    const QString d = apoio::pasta(tmp.path(), "D");
    // The .GamingRoot names one library folder under D. The config below has root element A, not
    // Game, yet its DefaultDisplayName still gives the title "Xis".
    apoio::arquivo(d, ".GamingRoot", raiz({"XboxGames"}));
    apoio::arquivo(d, "XboxGames/X/Content/MicrosoftGame.config",
                   "<A DefaultDisplayName=\"Xis\"/>");
    const QString g = apoio::pasta(tmp.path(), "G");
    // Registry text as tab-separated key, name, type and value lines. GOG key 1 and the Rockstar
    // key R both point at folder G, which exists.
    apoio::arquivo(
        tmp.path(), "registro",
        ("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1\tgameName\tREG_SZ\tGe\n"
         "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1\tpath\tREG_SZ\t" +
         g + "\n" + "HKLM\\SOFTWARE\\WOW6432Node\\Rockstar Games\\R\tInstallFolder\tREG_SZ\t" + g +
         "\n")
            .toUtf8());
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert("LUMORA_REGISTRO", tmp.filePath("registro"));
    // ProgramData points at a folder that is never made, so nothing is found under it; Riot Games
    // is expected to be an empty array.
    amb.insert("ProgramData", tmp.filePath("pd"));
    const Saida s = rodar({"lojas", d}, amb);
    QCOMPARE(s.codigo, 0);
    const QJsonObject o = QJsonDocument::fromJson(s.saida).object();
    // Epic has no data here and must still appear as an empty array.
    QCOMPARE(o.value("Epic").toArray().size(), 0);
    QCOMPARE(o.value("GOG").toArray().size(), 1);
    QCOMPARE(o.value("GOG")[0]["titulo"].toString(), "Ge");
    QCOMPARE(o.value("GOG")[0]["loja"].toString(), "GOG");
    QCOMPARE(o.value("Xbox")[0]["titulo"].toString(), "Xis");
    QCOMPARE(o.value("Xbox")[0]["pasta"].toString(), d + "/XboxGames/X/Content");
    // Key R has only InstallFolder, so its title is the key's last name.
    QCOMPARE(o.value("Rockstar Games")[0]["titulo"].toString(), "R");
    QCOMPARE(o.value("Riot Games").toArray().size(), 0);
    // The report must carry erros as an array, whatever it holds.
    QVERIFY(o.value("erros").isArray());
}

QTEST_GUILESS_MAIN(TstInspectLojas)
#include "tst_inspect_lojas.moc"
