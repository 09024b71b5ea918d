// The shared registry export and the stores that read it: EA app, Ubisoft Connect and
// Rockstar Games.
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/base/arquivo.h"
#include "core/stores/ea.h"
#include "core/stores/gog.h"
#include "core/stores/registro.h"
#include "core/stores/rockstar.h"
#include "core/stores/ubisoft.h"

using namespace lumora;

namespace {

// The hive prefix every key in these tests sits under. The trailing backslash lets sw + chave form
// a full key path.
const QString sw = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\";

// Escapes a value as .reg string text. Backslashes are doubled first, so the ones added before
// quotes are not doubled again: C:\"x" becomes C:\\\"x\".
QString regEscapado(QString s) {
    return s.replace("\\", "\\\\").replace("\"", "\\\"");
}

// Builds one .reg section: a header line, then one "name"="value" line per value, all ending in
// CRLF, closed by a blank line.
QString secao(const QString& chave, const QList<std::pair<QString, QString>>& valores = {}) {
    QString t = "[" + sw + chave + "]\r\n";
    for (const auto& [n, v] : valores) t += "\"" + n + "\"=\"" + regEscapado(v) + "\"\r\n";
    return t + "\r\n";
}

// Keeps the order the reader returned, so each comparison checks order as well as content.
QStringList titulos(const QList<JogoInstalado>& jogos) {
    QStringList t;
    for (const auto& j : jogos) t << j.titulo;
    return t;
}

}  // namespace

class TstRegistroLojas : public QObject {
    Q_OBJECT
private slots:
    void leitura() {
        // The input mixes CRLF sections and an LF-only subsection holding dword, hex(2) and
        // default values. It also has a key outside the prefix (Valve), a sibling that only shares
        // the prefix letters, and a key written with a trailing backslash.
        const QString texto =
            "Windows Registry Editor Version 5.00\r\n\r\n" +
            secao("Rockstar Games\\Grand Theft Auto V",
                  {{"InstallFolder", "C:\\Jogos\\\"GTA\" V"}, {"INSTALLFOLDER", "D:\\GTA V"}}) +
            "[" + sw +
            "Rockstar Games\\Grand Theft Auto V\\Sub]\n\"x\"=dword:00000001\n"
            "\"y\"=hex(2):43,00,00,00\n@=\"padrao\"\n\n" +
            secao("Valve\\Steam", {{"InstallPath", "C:\\Steam"}}) +
            secao("Rockstar Games Extra", {{"InstallFolder", "E:\\"}}) +
            secao("Rockstar Games\\Red Dead Redemption 2\\", {{"InstallFolder", "C:\\RDR2"}});
        // Only keys under Rockstar Games are kept. The lookup below uses other letter cases for
        // both the key and the value name.
        const auto r = RegistroExportado::ler(texto, {sw + "Rockstar Games"});
        // A later value of the same name, in any case, replaces the earlier one.
        QCOMPARE(r.valor(sw + "rockstar games\\GRAND THEFT AUTO V", "installfolder"),
                 std::optional<QString>("D:\\GTA V"));
        // Only direct children are listed, so the grandchild Sub is absent. The RDR2 key comes
        // back without the trailing backslash it was written with.
        QCOMPARE(r.subchaves(sw + "Rockstar Games"),
                 (QStringList{sw + "Rockstar Games\\Grand Theft Auto V",
                              sw + "Rockstar Games\\Red Dead Redemption 2"}));
        // Numbers, binary data and the default value are not strings of a name.
        QVERIFY(r.existe(sw + "Rockstar Games\\Grand Theft Auto V\\Sub"));
        // x is a dword and y is hex(2) data, so neither reads as a string.
        QCOMPARE(r.valor(sw + "Rockstar Games\\Grand Theft Auto V\\Sub", "x"), std::nullopt);
        QCOMPARE(r.valor(sw + "Rockstar Games\\Grand Theft Auto V\\Sub", "y"), std::nullopt);
        // Outside the prefixes, including a key that only starts with the same letters.
        QVERIFY(!r.existe(sw + "Valve\\Steam"));
        // The prefix matches whole key names, so "Rockstar Games Extra" is not under "Rockstar
        // Games".
        QVERIFY(!r.existe(sw + "Rockstar Games Extra"));
    }

    // The three stores on one export of the stand-in registry, as the sweep reads them.
    void lojasPeloReg() {
        QTemporaryDir tmp;
        const QString base = tmp.path();
        // This folder holds installerdata.xml with an en_US and a pt_BR title. The expected title
        // is the pt_BR one, chosen over both the en_US title and the registry's DisplayName.
        const QString bf = apoio::pasta(base, "EA Games/Battlefield 1");
        apoio::arquivo(base, "EA Games/Battlefield 1/__Installer/installerdata.xml",
                       "<?xml version=\"1.0\"?><DiPManifest><gameTitles>"
                       "<gameTitle locale=\"en_US\">Battlefield™ 1</gameTitle>"
                       "<gameTitle locale=\"pt_BR\">Battlefield™ 1 (BR)</gameTitle>"
                       "</gameTitles></DiPManifest>");
        const QString fc = apoio::pasta(base, "EA Games/FC 25");
        const QString sims = apoio::pasta(base, "Origin Games/The Sims 4");
        const QString app = apoio::pasta(base, "Electronic Arts/EA Desktop");
        const QString r6 = apoio::pasta(base, "Ubisoft/games/Tom Clancy's Rainbow Six Siege");
        const QString ac = apoio::pasta(base, "Ubisoft/games/ACV");
        const QString gta = apoio::pasta(base, "Rockstar/Grand Theft Auto V");
        const QString launcher = apoio::pasta(base, "Rockstar/Launcher");

        // Builds one line of the tab-separated export: key, name, REG_SZ, value.
        const auto linha = [](const QString& chave, const QString& nome, const QString& valor) {
            return sw + chave + "\t" + nome + "\tREG_SZ\t" + valor + "\n";
        };
        const QString u = "Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
        // Left out of the expected output, with no error added: the EA app's own folder, Sumiu
        // (folder never made) and SemPasta (no Install Dir). Ubisoft 720 has no uninstall entry.
        // The GOG path holds a backslash and quotes, and Steam lies outside the store keys.
        const QString registro =
            linha("EA Games\\Battlefield 1", "Install Dir", bf + "/") +
            linha("EA Games\\Battlefield 1", "DisplayName", "Battlefield 1 (registro)") +
            linha("EA Games\\FC 25", "Install Dir", fc) +
            linha("EA Games\\FC 25", "DisplayName", "EA SPORTS FC™ 25") +
            linha("EA Games\\EA app", "Install Dir", app) +
            linha("EA Games\\Sumiu", "Install Dir", base + "/nada") +
            linha("EA Games\\SemPasta", "DisplayName", "Sem pasta") +
            linha("Origin Games\\OFB-EAST:109552153", "Install Dir", sims) +
            linha("Origin Games\\OFB-EAST:109552153", "DisplayName", "The Sims™ 4") +
            linha("Ubisoft\\Launcher\\Installs\\635", "InstallDir", r6 + "/") +
            linha(u + "Uplay Install 635", "DisplayName", "Tom Clancy's Rainbow Six® Siege") +
            linha("Ubisoft\\Launcher\\Installs\\720", "InstallDir", ac) +
            linha("Rockstar Games\\Grand Theft Auto V", "InstallFolder", gta) +
            linha("Rockstar Games\\Launcher", "InstallFolder", launcher) +
            linha("Rockstar Games\\Rockstar Games Social Club", "InstallFolder", launcher) +
            linha("GOG.com\\Games\\1", "path", base + "\\G \"1\"") +
            linha("GOG.com\\Games\\1", "gameName", "Ge") +
            linha("Valve\\Steam", "InstallPath", base);
        apoio::arquivo(base, "registro.txt", registro.toUtf8());
        const QByteArray antigo = qgetenv("LUMORA_REGISTRO");
        // LUMORA_REGISTRO is set only for this call and restored before any QVERIFY. A failing
        // check returns from the slot and would otherwise leave it changed for later tests.
        qputenv("LUMORA_REGISTRO", QFile::encodeName(tmp.filePath("registro.txt")));
        const auto exportado = exportarRegistroDasLojas();
        qputenv("LUMORA_REGISTRO", antigo);
        QVERIFY(exportado);
        // Steam's key is in the file but not kept. The GOG part, turned back into .reg text by
        // comoReg, must give lerRegDoGog the exact path with its backslash and quotes.
        QVERIFY(!exportado->existe(sw + "Valve\\Steam"));
        // GOG's own parser reads its part of the same export.
        QCOMPARE(lerRegDoGog(exportado->comoReg(sw + "GOG.com\\Games")),
                 (QList<ItemDeLoja>{{std::nullopt, base + "\\G \"1\"", "Ge"}}));

        QStringList erros;
        const auto ea = jogosDaEa(*exportado, erros);
        // FC 25 has no installerdata, so its DisplayName is used. The Sims comes from the Origin
        // Games key.
        QCOMPARE(titulos(ea), (QStringList{QString::fromUtf8("Battlefield™ 1 (BR)"),
                                           QString::fromUtf8("EA SPORTS FC™ 25"),
                                           QString::fromUtf8("The Sims™ 4")}));
        // The folder keeps the trailing slash it had in the registry.
        QCOMPARE(ea[0].pasta, bf + "/");
        QCOMPARE(ea[0].loja, Loja::ea);
        QVERIFY(erros.isEmpty());

        const auto ubi = jogosDaUbisoft(*exportado);
        // 635's title comes from the uninstall key "Uplay Install 635". 720 has none, so its title
        // is its folder name, ACV.
        QCOMPARE(titulos(ubi),
                 (QStringList{QString::fromUtf8("Tom Clancy's Rainbow Six® Siege"), "ACV"}));
        QCOMPARE(ubi[1].loja, Loja::ubisoft);

        const auto rs = jogosDaRockstar(*exportado);
        // Launcher and Social Club point at the launcher folder and are left out. GTA V's title is
        // its key name.
        QCOMPARE(titulos(rs), QStringList{"Grand Theft Auto V"});
        QCOMPARE(rs[0].pasta, gta);
        QCOMPARE(rs[0].loja, Loja::rockstar);
    }

    void semRegistro() {
        QTemporaryDir tmp;
        const QByteArray antigo = qgetenv("LUMORA_REGISTRO");
        apoio::arquivo(tmp.path(), "registro.txt",
                       "HKEY_CURRENT_USER\\Software\\X\tv\tREG_SZ\t1\n");
        qputenv("LUMORA_REGISTRO", QFile::encodeName(tmp.filePath("registro.txt")));
        // The only line is under HKEY_CURRENT_USER, outside every store key, so no export is
        // returned.
        const auto exportado = exportarRegistroDasLojas();
        qputenv("LUMORA_REGISTRO", antigo);
        QVERIFY(!exportado);
    }

    void installerData_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<std::optional<QString>>("titulo");
        // de_DE comes first, yet en_US is the title chosen.
        QTest::newRow("English when there is no Portuguese")
            << "<DiPManifest><gameTitles><gameTitle locale=\"de_DE\">A</gameTitle>"
               "<gameTitle locale=\"en_US\">B</gameTitle></gameTitles></DiPManifest>"
            << std::optional<QString>("B");
        QTest::newRow("older layout with localeInfo")
            << "<game><metadata><localeInfo locale=\"pt_BR\"><title>Jogo</title>"
               "</localeInfo></metadata></game>"
            << std::optional<QString>("Jogo");
        // The only title is fr_FR, and it is still returned even though the XML breaks after it.
        QTest::newRow("damaged after the first title keeps it")
            << "<a><gameTitle locale=\"fr_FR\">C</gameTitle><b></a>" << std::optional<QString>("C");
        // A title of only spaces counts as no title.
        QTest::newRow("no title") << "<a><gameTitle locale=\"en_US\">  </gameTitle></a>"
                                  << std::optional<QString>();
        QTest::newRow("not XML") << "\xff\xfe garbage" << std::optional<QString>();
    }
    void installerData() {
        QFETCH(QString, xml);
        QFETCH(std::optional<QString>, titulo);
        QCOMPARE(lerInstallerData(xml), titulo);
    }
};

QTEST_GUILESS_MAIN(TstRegistroLojas)
#include "tst_registro_lojas.moc"
