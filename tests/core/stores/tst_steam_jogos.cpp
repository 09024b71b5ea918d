/*
 * Checks the Steam scan from both ends. ehFerramentaDaSteam decides from an app id and a name
 * whether an entry is a tool rather than a game. jogosDaSteam walks each library of a
 * SteamInstall, reads its appmanifest files and returns the installed games, adding one error line
 * for each source it cannot read. The fixed test builds one library holding a manifest of each
 * awkward kind. The data-driven test rebuilds libraries A and B for each row from a map of paths
 * to bytes and compares "title|folder" lines.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/stores/steam.h"

using namespace lumora;

namespace {

// Builds the smallest manifest the scanner needs: an AppState block with appid, name and
// installdir, each value quoted and tab-separated, returned as UTF-8 bytes.
QByteArray acf(const QString& appid, const QString& nome, const QString& pasta) {
    return ("\"AppState\"\n{\n\t\"appid\"\t\t\"" + appid + "\"\n\t\"name\"\t\t\"" + nome +
            "\"\n\t\"installdir\"\t\t\"" + pasta + "\"\n}\n")
        .toUtf8();
}

}  // namespace

class TstSteamJogos : public QObject {
    Q_OBJECT
private slots:
    void ferramenta_data();
    void ferramenta();
    void jogos();
    void manifestos_data();
    void manifestos();
};

// The rows fix that names are trimmed and compared without regard to case, and that a tool name
// counts only as a whole word at the start ("Protonaut" and "My Proton" are games). The excluded
// id overrides any name.
void TstSteamJogos::ferramenta_data() {
    QTest::addColumn<QString>("appid");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("ferramenta");
    QTest::newRow("Proton 8.0") << "1"
                                << "Proton 8.0" << true;
    QTest::newRow("Proton alone, blanks around") << "1"
                                                 << "  proton\t" << true;
    QTest::newRow("Protonaut is a game") << "1"
                                         << "Protonaut" << false;
    QTest::newRow("SteamVR Performance Test") << "1"
                                              << "SteamVR Performance Test" << true;
    QTest::newRow("runtime") << "1"
                             << "Steam Linux Runtime - Sniper" << true;
    QTest::newRow("redistributables") << "1"
                                      << "Steamworks Common Redistributables" << true;
    QTest::newRow("excluded id whatever the name") << "228980"
                                                   << "Jogo" << true;
    // One extra digit after the excluded id gives a game, so the id is not matched as a prefix.
    QTest::newRow("id compared whole") << "2289800"
                                       << "Jogo" << false;
    QTest::newRow("not at the start") << "1"
                                      << "My Proton" << false;
}

void TstSteamJogos::ferramenta() {
    QFETCH(QString, appid);
    QFETCH(QString, nome);
    QFETCH(bool, ferramenta);
    QCOMPARE(ehFerramentaDaSteam(appid, nome), ferramenta);
}

// One library holds a manifest for each case, and a second library path has no steamapps folder.
// Only manifests 1 and 6 should become games, and only the missing folder, the undecodable file
// and the unparsable file should add errors.
void TstSteamJogos::jogos() {
    QTemporaryDir tmp;
    const QString lib = apoio::pasta(tmp.path(), "Lib");
    const QString s = lib + "/steamapps";
    const QString hades = apoio::pasta(s, "common/Hades");
    apoio::pasta(s, "common/Proton 8.0");
    apoio::pasta(s, "common/Outro");
    // The title keeps its surrounding blanks, as the later check on " Hades " shows.
    apoio::arquivo(s, "appmanifest_1.acf", acf("1", " Hades ", "Hades"));
    // This manifest, named with upper-case letters, is not listed even though its installdir
    // exists.
    apoio::arquivo(s, "AppManifest_2.acf", acf("2", "Caixa", "Hades"));
    // The .bak suffix keeps this file out of the results.
    apoio::arquivo(s, "appmanifest_3.acf.bak", acf("3", "Bak", "Hades"));
    // An empty installdir yields neither a game nor an error.
    apoio::arquivo(s, "appmanifest_4.acf", acf("4", "Vazio", ""));
    // Its name makes it a tool, so it is left out.
    apoio::arquivo(s, "appmanifest_5.acf", acf("5", "Proton 8.0", "Proton 8.0"));
    // Left out by its id alone, whatever the name.
    apoio::arquivo(s, "appmanifest_228980.acf", acf("228980", "Redist", "Outro"));
    const QString bom =
        apoio::arquivo(s, "appmanifest_6.acf", "\xef\xbb\xbf" + acf("6", "B", "Outro"));
    // The lone 0xE9 byte is not valid UTF-8, so this file must give the "texto n..." error instead
    // of a game.
    const QString latin =
        apoio::arquivo(s, "appmanifest_7.acf", "\"AppState\" { \"name\" \"Caf\xe9\" }");
    // A name key with no value makes the parser throw; the error carries the exception text and an
    // offset.
    const QString quebrado = apoio::arquivo(s, "appmanifest_8.acf", "\"AppState\" { \"name\" }");
    // Its installdir folder is never created, so the manifest is dropped without an error.
    apoio::arquivo(s, "appmanifest_9.acf", acf("9", "Apagado", "Apagado"));
    // A root key other than AppState gives neither a game nor an error.
    apoio::arquivo(s, "appmanifest_10.acf", "\"Outro\" { }");
    // A folder carrying a manifest's name is skipped silently.
    apoio::pasta(s, "appmanifest_11.acf");
    // This path has no steamapps inside. Listing it first in libraries makes its error the first
    // one checked.
    const QString semSteamapps = apoio::pasta(tmp.path(), "Vazia");

    SteamInstall install;
    install.libraries = {semSteamapps, lib};
    QStringList erros;
    const QList<JogoInstalado> jogos = jogosDaSteam(install, erros);
    // A file that starts with a byte-order mark is read.
    QCOMPARE(jogos.size(), 2);
    QCOMPARE(jogos[1].titulo, "B");
    QCOMPARE(jogos[0].titulo, " Hades ");
    QCOMPARE(jogos[0].loja, Loja::steam);
    QCOMPARE(jogos[0].pasta, hades);
    // Steam games come back with no executable path, only the install folder.
    QCOMPARE(jogos[0].executavel, std::nullopt);
    // nascimento must hold a valid date-time for a folder that exists.
    QVERIFY(jogos[0].nascimento.isValid());

    // Three errors: the missing steamapps, the file with the 0xE9 byte and the broken file. The
    // skipped folders and manifests add none.
    QCOMPARE(erros.size(), 3);
    QVERIFY2(erros[0].startsWith(semSteamapps + "/steamapps: "), qPrintable(erros[0]));
    // The text after the path is fixed, so the whole message is compared, decoded from UTF-8
    // because of the accented letter.
    QCOMPARE(erros[0], semSteamapps + QString::fromUtf8("/steamapps: não encontrado"));
    // The two remaining errors are sorted so the check does not depend on which file was read
    // first.
    erros.removeFirst();
    erros.sort();
    // Only prefixes are compared, since the tail of each message (the decoding detail or the
    // offset value) is not fixed here.
    QStringList esperado{latin + ": texto n", quebrado + ": VdfException: token vazio (offset "};
    esperado.sort();
    for (int i = 0; i < 2; ++i)
        QVERIFY2(erros[i].startsWith(esperado[i]), qPrintable(erros[i] + " / " + esperado[i]));
    // The BOM file's path is kept only to mark the case; no error names it.
    Q_UNUSED(bom);
}

namespace {

// A manifest with the keys given, in order.
QByteArray manifesto(const QList<QPair<QByteArray, QByteArray>>& chaves) {
    // Each pair becomes a line inside the AppState block. A value beginning with '{' is written
    // bare as a nested block; any other value is quoted.
    QByteArray t = "\"AppState\"\n{\n";
    for (const auto& [k, v] : chaves) {
        if (v.startsWith('{'))
            t += "\t\"" + k + "\"\n\t" + v + "\n";
        else
            t += "\t\"" + k + "\"\t\t\"" + v + "\"\n";
    }
    return t + "}\n";
}

using Arquivos = QMap<QString, QByteArray>;  // path below the test folder → bytes ("" a folder)

}  // namespace

// Each row lists the files and folders to create, keyed by their path below the temporary folder,
// together with the "title|folder" lines expected back. Every row also expects no errors.
void TstSteamJogos::manifestos_data() {
    QTest::addColumn<Arquivos>("arquivos");
    QTest::addColumn<QStringList>("esperado");  // title|folder below the test folder
    const QByteArray jogo = "A/steamapps/common/Jogo";
    // With StateFlags 1026 the game is left out even though its folder exists.
    QTest::newRow("baixando nao esta instalado")
        << Arquivos{{jogo, ""},
                    {"A/steamapps/appmanifest_1.acf", manifesto({{"appid", "1"},
                                                                 {"name", "Jogo"},
                                                                 {"StateFlags", "1026"},
                                                                 {"installdir", "Jogo"}})}}
        << QStringList();
    // With StateFlags 6 the game stays listed, as the row name says.
    QTest::newRow("atualizacao pendente segue instalado")
        << Arquivos{{jogo, ""},
                    {"A/steamapps/appmanifest_1.acf", manifesto({{"appid", "1"},
                                                                 {"name", "Jogo"},
                                                                 {"StateFlags", "6"},
                                                                 {"installdir", "Jogo"}})}}
        << QStringList{"Jogo|A/steamapps/common/Jogo"};
    // A manifest without StateFlags counts as installed.
    QTest::newRow("sem StateFlags esta instalado")
        << Arquivos{{jogo, ""},
                    {"A/steamapps/appmanifest_1.acf",
                     manifesto({{"appid", "1"}, {"name", "Jogo"}, {"installdir", "Jogo"}})}}
        << QStringList{"Jogo|A/steamapps/common/Jogo"};
    // With no top-level name, the title comes from the name inside the nested UserConfig block.
    QTest::newRow("nome so em UserConfig")
        << Arquivos{{jogo, ""},
                    {"A/steamapps/appmanifest_1.acf",
                     manifesto({{"appid", "1"},
                                {"StateFlags", "4"},
                                {"installdir", "Jogo"},
                                {"UserConfig", "{ \"name\" \"Antigo\" }"}})}}
        << QStringList{"Antigo|A/steamapps/common/Jogo"};
    // The game folder exists only because toolmanifest.vdf is created inside it; that file alone
    // is enough to drop the app as a tool.
    QTest::newRow("toolmanifest marca ferramenta")
        << Arquivos{{jogo + "/toolmanifest.vdf", "\"manifest\" { }"},
                    {"A/steamapps/appmanifest_1.acf",
                     manifesto({{"appid", "1"}, {"name", "Jogo"}, {"installdir", "Jogo"}})}}
        << QStringList();
    // The same app in two libraries: the copy whose folder exists, then the newer LastUpdated.
    QTest::newRow("mesmo app em duas bibliotecas, a mais nova")
        << Arquivos{{jogo, ""},
                    {"B/steamapps/common/Jogo", ""},
                    {"A/steamapps/appmanifest_1.acf", manifesto({{"appid", "1"},
                                                                 {"name", "Velho"},
                                                                 {"LastUpdated", "1600000000"},
                                                                 {"installdir", "Jogo"}})},
                    {"B/steamapps/appmanifest_1.acf", manifesto({{"appid", "1"},
                                                                 {"name", "Novo"},
                                                                 {"LastUpdated", "1700000000"},
                                                                 {"installdir", "Jogo"}})}}
        << QStringList{"Novo|B/steamapps/common/Jogo"};
    // A's copy has the newer LastUpdated (1800000000 against 1700000000) but no folder, so B's
    // copy wins. The folder is checked before the date.
    QTest::newRow("mesmo app, so uma pasta existe")
        << Arquivos{{"B/steamapps/common/Jogo", ""},
                    {"A/steamapps/appmanifest_1.acf", manifesto({{"appid", "1"},
                                                                 {"name", "Sem pasta"},
                                                                 {"LastUpdated", "1800000000"},
                                                                 {"installdir", "Jogo"}})},
                    {"B/steamapps/appmanifest_1.acf", manifesto({{"appid", "1"},
                                                                 {"name", "Com pasta"},
                                                                 {"LastUpdated", "1700000000"},
                                                                 {"installdir", "Jogo"}})}}
        << QStringList{"Com pasta|B/steamapps/common/Jogo"};
}

void TstSteamJogos::manifestos() {
    QFETCH(Arquivos, arquivos);
    QFETCH(QStringList, esperado);
    QTemporaryDir tmp;
    // Both steamapps folders are created first so that neither library reports "não encontrado".
    // An entry with empty bytes then becomes a folder, and any other entry becomes a file.
    apoio::pasta(tmp.path(), "A/steamapps");
    apoio::pasta(tmp.path(), "B/steamapps");
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it) {
        if (it.value().isEmpty())
            apoio::pasta(tmp.path(), it.key());
        else
            apoio::arquivo(tmp.path(), it.key(), it.value());
    }
    SteamInstall install;
    install.libraries = {tmp.path() + "/A", tmp.path() + "/B"};
    QStringList erros;
    QStringList obtido;
    for (const JogoInstalado& j : jogosDaSteam(install, erros))
        obtido << j.titulo + u'|' + QDir(tmp.path()).relativeFilePath(j.pasta);
    QCOMPARE(erros, QStringList());
    QCOMPARE(obtido, esperado);
}

QTEST_GUILESS_MAIN(TstSteamJogos)
#include "tst_steam_jogos.moc"
