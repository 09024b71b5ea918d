/*
 * Checks two Steam readers. ehFerramentaDaSteam sorts tools from games by app id or by name.
 * jogosDaSteam walks each library's steamapps folder and reads its manifests, returning installed
 * games and adding error lines for what it cannot read. The jogos test builds a library in a
 * temporary folder, with one manifest for each case that must be dropped or reported. It then adds
 * a second library to show that the same game found in two libraries is listed twice.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "apoio.h"
#include "core/stores/steam.h"

using namespace lumora;

namespace {

// Builds minimal manifest text holding appid, name and installdir. Values go in without escaping,
// so nome and pasta must not contain quotes.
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
};

// A tool name must begin the string as a whole word, ignoring case and blanks around it, so
// Protonaut and My Proton are games. The id 228980 marks a tool whatever the name, but only when
// the id matches in full.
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

void TstSteamJogos::jogos() {
    QTemporaryDir tmp;
    const QString lib = apoio::pasta(tmp.path(), "Lib");
    const QString s = lib + "/steamapps";
    const QString hades = apoio::pasta(s, "common/Hades");
    apoio::pasta(s, "common/Proton 8.0");
    apoio::pasta(s, "common/Outro");
    // The only manifest that yields a game; its name keeps its blanks and its installdir exists.
    apoio::arquivo(s, "appmanifest_1.acf", acf("1", " Hades ", "Hades"));
    // A second manifest for the same folder under a differently cased file name adds neither a
    // game nor an error.
    apoio::arquivo(s, "AppManifest_2.acf", acf("2", "Caixa", "Hades"));
    // A .bak suffix, an empty installdir, a tool name and the excluded id each drop their manifest
    // silently.
    apoio::arquivo(s, "appmanifest_3.acf.bak", acf("3", "Bak", "Hades"));
    apoio::arquivo(s, "appmanifest_4.acf", acf("4", "Vazio", ""));
    apoio::arquivo(s, "appmanifest_5.acf", acf("5", "Proton 8.0", "Proton 8.0"));
    apoio::arquivo(s, "appmanifest_228980.acf", acf("228980", "Redist", "Outro"));
    const QString bom =
        apoio::arquivo(s, "appmanifest_6.acf", "\xef\xbb\xbf" + acf("6", "B", "Outro"));
    // The lone 0xE9 byte is not valid UTF-8, so this file is reported with an error beginning
    // "texto n".
    const QString latin =
        apoio::arquivo(s, "appmanifest_7.acf", "\"AppState\" { \"name\" \"Caf\xe9\" }");
    const QString quebrado = apoio::arquivo(s, "appmanifest_8.acf", "\"AppState\" { \"name\" }");
    // The Apagado folder is never created, so this game is dropped without an error; so are the
    // non-AppState root and the folder bearing a manifest name.
    apoio::arquivo(s, "appmanifest_9.acf", acf("9", "Apagado", "Apagado"));
    apoio::arquivo(s, "appmanifest_10.acf", "\"Outro\" { }");
    apoio::pasta(s, "appmanifest_11.acf");
    const QString semSteamapps = apoio::pasta(tmp.path(), "Vazia");

    SteamInstall install;
    // The library without steamapps comes first, so its error is first in the list.
    install.libraries = {semSteamapps, lib};
    QStringList erros;
    const QList<JogoInstalado> jogos = jogosDaSteam(install, erros);
    QCOMPARE(jogos.size(), 1);
    QCOMPARE(jogos[0].titulo, " Hades ");
    QCOMPARE(jogos[0].loja, Loja::steam);
    QCOMPARE(jogos[0].pasta, hades);
    QCOMPARE(jogos[0].executavel, std::nullopt);
    QVERIFY(jogos[0].nascimento.isValid());

    // Four errors: the missing steamapps folder, then three unreadable manifests in an order not
    // fixed by the reader. That is why they are sorted before the prefix checks.
    QCOMPARE(erros.size(), 4);
    QVERIFY2(erros[0].startsWith(semSteamapps + "/steamapps: "), qPrintable(erros[0]));
    QCOMPARE(erros[0], semSteamapps + QString::fromUtf8("/steamapps: não encontrado"));
    erros.removeFirst();
    erros.sort();
    QStringList esperado{bom + ": VdfException: token vazio (offset ", latin + ": texto n",
                         quebrado + ": VdfException: token vazio (offset "};
    esperado.sort();
    for (int i = 0; i < 3; ++i)
        QVERIFY2(erros[i].startsWith(esperado[i]), qPrintable(erros[i] + " / " + esperado[i]));

    // The same game in a second library stays twice.
    const QString lib2 = apoio::pasta(tmp.path(), "Lib2");
    apoio::pasta(lib2, "steamapps/common/Hades");
    apoio::arquivo(lib2, "steamapps/appmanifest_1.acf", acf("1", "Hades", "Hades"));
    install.libraries = {lib, lib2};
    erros.clear();
    // Appid 1 appears in both libraries, which gives 2 entries: one from lib and one from lib2.
    QCOMPARE(jogosDaSteam(install, erros).size(), 2);
}

QTEST_GUILESS_MAIN(TstSteamJogos)
#include "tst_steam_jogos.moc"
