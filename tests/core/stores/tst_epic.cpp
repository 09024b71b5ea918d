/*
 * Tests reading Epic Games manifests. lerItemDaEpic turns the JSON text of one .item file into a
 * title, a folder and an optional executable, or rejects it. pastaDeManifestosDaEpic derives the
 * manifests folder from ProgramData, and jogosDaEpic scans that folder into installed games. The
 * scan cases build real manifests, game folders and links in a temporary tree, then check which
 * games survive, which notes are written and when the scan throws FalhaDoSistema. The last table
 * covers several manifests that share one AppName, together with the launcher's
 * LauncherInstalled.dat list.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/base/arquivo.h"
#include "core/stores/epic.h"

using namespace lumora;

using Item = std::optional<ItemDeLoja>;
Q_DECLARE_METATYPE(Item)

namespace {

// A manifest marked as an application with AppName Jogo, wrapped around the given fields.
QString manifesto(const QString& corpo) {
    return "{\"FormatVersion\": 0, \"bIsApplication\": true, \"AppName\": \"Jogo\", " + corpo + "}";
}

// Title Jogo and folder D:\Epic\Game, with the backslashes escaped for JSON.
const QString base = "\"DisplayName\": \"Jogo\", \"InstallLocation\": \"D:\\\\Epic\\\\Game\"";

}  // namespace

class TstEpic : public QObject {
    Q_OBJECT
private slots:
    void item_data();
    void item();
    void pastaDosManifestos();
    void jogos();
    void pastaQueNaoResponde();
    void umJogoPorAppName_data();
    void umJogoPorAppName();
};

void TstEpic::item_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<Item>("esperado");
    const Item semExe = ItemDeLoja{std::nullopt, "D:\\Epic\\Game", "Jogo"};
    const auto comExe = [](const QString& exe) {
        return Item(ItemDeLoja{exe, "D:\\Epic\\Game", "Jogo"});
    };
    // A relative LaunchExecutable is joined to the folder with a backslash, and its own slashes
    // become backslashes.
    QTest::newRow("executable joined by Windows rules")
        << manifesto(base + ", \"LaunchExecutable\": \"Binaries/Win64/Game.exe\"")
        << comExe("D:\\Epic\\Game\\Binaries\\Win64\\Game.exe");
    // One leading U+FEFF is removed before parsing; a second one makes the text invalid JSON.
    QTest::newRow("mark character dropped") << QChar(0xFEFF) + manifesto(base) << semExe;
    QTest::newRow("two mark characters are not JSON")
        << QString(QChar(0xFEFF)) + QChar(0xFEFF) + manifesto(base) << Item();
    QTest::newRow("not JSON") << "{\"bIsApplication\": true," << Item();
    // The top level must be a JSON object.
    QTest::newRow("an array") << "[" + manifesto(base) + "]" << Item();
    // bIsApplication must be the boolean true. A string value, or a missing key as in the next
    // row, rejects the manifest.
    QTest::newRow("application as a string")
        << QString(manifesto(base))
               .replace("\"bIsApplication\": true", "\"bIsApplication\": \"true\"")
        << Item();
    QTest::newRow("application missing")
        << "{\"DisplayName\": \"Jogo\", \"InstallLocation\": \"D:\\\\Epic\\\\Game\"}" << Item();
    // Only an explicit true incomplete flag rejects; false is accepted.
    QTest::newRow("incomplete") << manifesto(base + ", \"bIsIncompleteInstall\": true") << Item();
    QTest::newRow("complete said so")
        << manifesto(base + ", \"bIsIncompleteInstall\": false") << semExe;
    // A MainGameAppName that names another AppName marks an add-on, which is rejected. Naming
    // itself, or an empty value, still counts as a game.
    QTest::newRow("add-on of another game")
        << manifesto(base + ", \"MainGameAppName\": \"Outro\"") << Item();
    QTest::newRow("its own main game")
        << manifesto(base + ", \"MainGameAppName\": \"Jogo\"") << semExe;
    QTest::newRow("empty main game") << manifesto(base + ", \"MainGameAppName\": \"\"") << semExe;
    // With no AppName to compare against, a MainGameAppName does not reject.
    QTest::newRow("main game without AppName")
        << "{\"bIsApplication\": true, \"MainGameAppName\": \"Outro\", " + base + "}" << semExe;
    // An empty title rejects, and so does a folder that is not a string.
    QTest::newRow("empty title") << manifesto(
                                        "\"DisplayName\": \"\", \"InstallLocation\": \"D:\\\\E\"")
                                 << Item();
    QTest::newRow("folder not a string")
        << manifesto("\"DisplayName\": \"Jogo\", \"InstallLocation\": 3") << Item();
    // An absolute executable is not joined to the folder; only its separators become backslashes.
    QTest::newRow("absolute executable stays")
        << manifesto(base + ", \"LaunchExecutable\": \"E:/Outro/x.exe\"")
        << comExe("E:\\Outro\\x.exe");
    // The JSON value is \x.exe, and a path rooted at a backslash is kept rather than joined.
    QTest::newRow("rooted executable stays")
        << manifesto(base + ", \"LaunchExecutable\": \"\\\\x.exe\"") << comExe("\\x.exe");
    QTest::newRow("empty executable is none")
        << manifesto(base + ", \"LaunchExecutable\": \"\"") << semExe;
    // A trailing backslash on the folder is not doubled when joining, and the blanks around the
    // title are kept.
    QTest::newRow("folder with trailing separator, blanks kept")
        << manifesto(
               "\"DisplayName\": \" Jogo \", \"InstallLocation\": \"D:\\\\G\\\\\", "
               "\"LaunchExecutable\": \"g.exe\"")
        << Item(ItemDeLoja{"D:\\G\\g.exe", "D:\\G\\", " Jogo "});
}

void TstEpic::item() {
    QFETCH(QString, texto);
    QFETCH(Item, esperado);
    const Item lido = lerItemDaEpic(texto);
    QCOMPARE(lido.has_value(), esperado.has_value());
    if (lido) {
        QCOMPARE(lido->titulo, esperado->titulo);
        QCOMPARE(lido->pasta, esperado->pasta);
        QCOMPARE(lido->executavel, esperado->executavel);
    }
}

void TstEpic::pastaDosManifestos() {
    // Without ProgramData the default C:\ProgramData is used and the rest is joined with the
    // native separator. On systems other than Windows the expected text therefore mixes
    // separators.
    const QString sep = QDir::separator();
    QCOMPARE(pastaDeManifestosDaEpic(QProcessEnvironment()), "C:\\ProgramData" + sep + "Epic" +
                                                                 sep + "EpicGamesLauncher" + sep +
                                                                 "Data" + sep + "Manifests");
    QProcessEnvironment amb;
    amb.insert("ProgramData", "/pd");
    QCOMPARE(pastaDeManifestosDaEpic(amb), "/pd/Epic/EpicGamesLauncher/Data/Manifests");
    // A manifests folder that does not exist yields no games and no notes.
    QStringList erros;
    QVERIFY(jogosDaEpic(QProcessEnvironment(), erros).isEmpty());
    QVERIFY(erros.isEmpty());
}

void TstEpic::jogos() {
    QTemporaryDir tmp;
    const QString pd = tmp.path() + "/pd";
    const QString m = apoio::pasta(pd, "Epic/EpicGamesLauncher/Data/Manifests");
    const QString jogoA = apoio::pasta(tmp.path(), "Jogos/A");
    const QString exeA = apoio::arquivo(jogoA, "Binaries/Win64/A.exe");
    const QString jogoB = apoio::pasta(tmp.path(), "Jogos/B");
    const auto item = [](const QString& titulo, const QString& pasta, const QString& exe) {
        return "{\"bIsApplication\": true, \"AppName\": \"" + titulo + "\", \"DisplayName\": \"" +
               titulo + "\", \"InstallLocation\": \"" + pasta + "\", \"LaunchExecutable\": \"" +
               exe + "\"}";
    };
    // Valid UTF-8, with an executable that exists on disk.
    apoio::arquivo(m, "a.item", item("A", jogoA, "Binaries/Win64/A.exe").toUtf8());
    // An upper-case extension and UTF-16 text are still read, but the named executable is missing.
    apoio::arquivo(m, "B.ITEM", apoio::utf16(item("B", jogoB, "falta.exe")));
    // Does not end in .item, so it is never read.
    apoio::arquivo(m, "c.item.bak", item("C", jogoA, "").toUtf8());
    // Invalid JSON is skipped without a note.
    apoio::arquivo(m, "d.item", "isto não é JSON");
    // Has a mark before the JSON, but its folder was never created, so the game is dropped.
    apoio::arquivo(m, "e.item",
                   "\xef\xbb\xbf" + item("E", tmp.path() + "/Jogos/Apagado", "e.exe").toUtf8());
    // A folder named like a manifest is skipped.
    apoio::pasta(m, "f.item");
    // A link to a.item adds no second game A.
    QVERIFY(QFile::link(m + "/a.item", m + "/g.item"));

    QProcessEnvironment amb;
    amb.insert("ProgramData", pd);
    QStringList erros;
    QList<JogoInstalado> jogos = jogosDaEpic(amb, erros);
    // None of the skipped manifests produces a note.
    QCOMPARE(erros, QStringList());
    // Sorted by title, because the order of the scan is not checked.
    std::sort(jogos.begin(), jogos.end(),
              [](const auto& a, const auto& b) { return a.titulo < b.titulo; });
    QCOMPARE(jogos.size(), 2);
    QCOMPARE(jogos[0].titulo, "A");
    QCOMPARE(jogos[0].loja, Loja::epic);
    QCOMPARE(jogos[0].pasta, jogoA);
    // On this system the Windows join reaches the file through caminhoNativo.
    QVERIFY(jogos[0].executavel.has_value());
    QCOMPARE(QString(*jogos[0].executavel).replace('\\', '/'), exeA);
    QVERIFY(jogos[0].nascimento.isValid());
    QCOMPARE(jogos[0].nascimento.timeSpec(), Qt::LocalTime);
    QCOMPARE(jogos[1].titulo, "B");
    // B's executable is missing on disk, so B has none.
    QCOMPARE(jogos[1].executavel, std::nullopt);
}

void TstEpic::pastaQueNaoResponde() {
    QTemporaryDir tmp;
    const QString m = apoio::pasta(tmp.path(), "Epic/EpicGamesLauncher/Data/Manifests");
    // A path from apoio::laco whose existence check fails.
    const QString laco = apoio::laco(tmp.path(), "laco");
    apoio::arquivo(
        m, "a.item",
        manifesto("\"DisplayName\": \"A\", \"InstallLocation\": \"" + laco + "\"").toUtf8());
    QProcessEnvironment amb;
    amb.insert("ProgramData", tmp.path());
    apoio::pasta(tmp.path(), "B");
    // b.item has its own AppName and a real folder, so it is read alongside a.item.
    apoio::arquivo(m, "b.item",
                   ("{\"bIsApplication\": true, \"AppName\": \"Outro\", \"DisplayName\": "
                    "\"B\", \"InstallLocation\": \"" +
                    tmp.path() + "/B\"}")
                       .toUtf8());
    QStringList erros;
    // A game folder that cannot be checked costs that game alone, with a note.
    const QList<JogoInstalado> jogos = jogosDaEpic(amb, erros);
    QCOMPARE(jogos.size(), 1);
    QCOMPARE(jogos[0].titulo, "B");
    QCOMPARE(erros.size(), 1);
    // The note begins with the failing folder path.
    QVERIFY2(erros[0].startsWith(laco + ": "), qPrintable(erros[0]));

    // The manifests folder itself cannot be listed: one line, no games.
    QTemporaryDir outro;
    const QString dados = apoio::pasta(outro.path(), "Epic/EpicGamesLauncher/Data");
    apoio::laco(dados, "Manifests");
    amb.insert("ProgramData", outro.path());
    // When the manifests folder itself is such a path, the whole scan throws.
    QVERIFY_THROWS_EXCEPTION(FalhaDoSistema, jogosDaEpic(amb, erros));
}

namespace {

// name → (AppName, folder below the test folder, minutes before now the manifest was written)
struct Manifesto {
    QString nome, app, pasta;
    int minutos = 0;
};

}  // namespace

Q_DECLARE_METATYPE(QList<Manifesto>)

void TstEpic::umJogoPorAppName_data() {
    QTest::addColumn<QList<Manifesto>>("manifestos");
    QTest::addColumn<QByteArray>("launcher");   // LauncherInstalled.dat; null: none
    QTest::addColumn<QStringList>("esperado");  // title|folder below the test folder

    // Two manifests with the same AppName; only Nova is created, while Antiga never exists.
    const QList<Manifesto> movido = {{"velho", "Fortnite", "Antiga", 60},
                                     {"novo", "Fortnite", "Nova", 5}};
    QTest::newRow("o manifesto cuja pasta existe")
        << movido << QByteArray() << QStringList{"novo|Nova"};
    // Both folders exist, so the manifest with the newer modification time wins.
    QTest::newRow("as duas pastas existem: o escrito por ultimo")
        << QList<Manifesto>{{"velho", "Fortnite", "Nova", 60}, {"novo", "Fortnite", "Outra", 5}}
        << QByteArray() << QStringList{"novo|Outra"};
    // When the launcher list is readable, a manifest whose AppName it omits is dropped. A listed
    // AppName with no manifest adds nothing.
    QTest::newRow("a lista do launcher tira o que ja nao lista")
        << QList<Manifesto>{{"fica", "A", "Nova", 5}, {"saiu", "B", "Outra", 5}}
        << QByteArray(
               "{\"InstallationList\": [{\"AppName\": \"A\", \"InstallLocation\": "
               "\"x\"}, {\"AppName\": \"UE_5.3\", \"InstallLocation\": \"y\"}]}")
        << QStringList{"fica|Nova"};
    // The manifest's folder Antiga is missing, but the list's location for A exists, so the game
    // is reported at Outra. The @ is replaced with the test folder.
    QTest::newRow("a lista do launcher acha a pasta que mudou")
        << QList<Manifesto>{{"movido", "A", "Antiga", 5}}
        << QByteArray(
               "{\"InstallationList\": [{\"AppName\": \"A\", \"InstallLocation\": "
               "\"@/Outra\"}]}")
        << QStringList{"movido|Outra"};
    // If the list cannot be parsed, every manifest is kept.
    QTest::newRow("lista danificada e ignorada")
        << QList<Manifesto>{{"a", "A", "Nova", 5}, {"b", "B", "Outra", 5}}
        << QByteArray("{\"InstallationList\": [{\"AppName\"") << QStringList{"a|Nova", "b|Outra"};
    // An empty list also leaves every manifest in place.
    QTest::newRow("lista vazia e ignorada")
        << QList<Manifesto>{{"a", "A", "Nova", 5}} << QByteArray("{\"InstallationList\": []}")
        << QStringList{"a|Nova"};
}

void TstEpic::umJogoPorAppName() {
    QFETCH(QList<Manifesto>, manifestos);
    QFETCH(QByteArray, launcher);
    QFETCH(QStringList, esperado);
    QTemporaryDir tmp;
    const QString pd = tmp.path() + "/pd";
    const QString m = apoio::pasta(pd, "Epic/EpicGamesLauncher/Data/Manifests");
    apoio::pasta(tmp.path(), "Nova");
    apoio::pasta(tmp.path(), "Outra");
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    for (const Manifesto& x : manifestos) {
        const QString arquivo = apoio::arquivo(
            m, x.nome + ".item",
            ("{\"bIsApplication\": true, \"AppName\": \"" + x.app + "\", \"DisplayName\": \"" +
             x.nome + "\", \"InstallLocation\": \"" + tmp.path() + "/" + x.pasta + "\"}")
                .toUtf8());
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Dates the manifest the given number of minutes before now; setFileTime needs the file to
        // be open.
        QVERIFY(f.setFileTime(agora.addSecs(-60 * x.minutos), QFileDevice::FileModificationTime));
    }
    // A null launcher value means no LauncherInstalled.dat is written.
    if (!launcher.isNull())
        apoio::arquivo(pd, "Epic/UnrealEngineLauncher/LauncherInstalled.dat",
                       QByteArray(launcher).replace("@", tmp.path().toUtf8()));
    QProcessEnvironment amb;
    amb.insert("ProgramData", pd);
    QStringList erros;
    QStringList obtido;
    for (const JogoInstalado& j : jogosDaEpic(amb, erros))
        obtido << j.titulo + u'|' + QDir(tmp.path()).relativeFilePath(j.pasta);
    obtido.sort();
    QCOMPARE(erros, QStringList());
    QCOMPARE(obtido, esperado);
}

QTEST_GUILESS_MAIN(TstEpic)
#include "tst_epic.moc"
