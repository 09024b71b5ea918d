/*
 * Checks the Xbox store scan in three layers. lerGamingRoot parses the binary .GamingRoot file
 * into folder names, and lerMicrosoftGameConfig pulls a title and an executable out of a
 * MicrosoftGame.config text. jogosDoXbox walks each drive's listed folders for game Content
 * folders and joins the two. The helpers raiz and xml build the two file kinds, and the config
 * test also checks each answer against a regular expression where that runs fast enough. The last
 * tests cover files that cannot be read and store data that points outside the drive or the game
 * folder.
 */
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/base/arquivo.h"
#include "core/stores/xbox.h"

using namespace lumora;

namespace {

// Encodes a string as UTF-16 little-endian bytes, low byte first, with no terminator; "A" becomes
// 41 00.
QByteArray unidades(const QString& s) {
    QByteArray b;
    for (QChar c : s) b.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    return b;
}

// Builds a .GamingRoot image: the "RGBX" signature, the count as four little-endian bytes, then
// the names in UTF-16 with two zero bytes between them and fim after the last. With the default
// fim, raiz(1, {"X"}) is 4 + 4 + 2 + 2 = 12 bytes.
QByteArray raiz(quint32 conta, const QStringList& nomes, QByteArray fim = QByteArray(2, '\0')) {
    QByteArray b("RGBX");
    for (int i = 0; i < 4; ++i) b.append(char((conta >> (8 * i)) & 0xff));
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        b += unidades(nomes[i]);
        // No separator follows the last name, so fim alone decides whether that name is
        // terminated.
        if (i + 1 < nomes.size()) b.append(QByteArray(2, '\0'));
    }
    return b + fim;
}

// Builds a minimal config with one DefaultDisplayName and one Executable, UTF-8 encoded. The
// values are pasted in raw, so callers pass entities already escaped.
QByteArray xml(const QString& titulo, const QString& exe) {
    return ("<?xml version=\"1.0\"?>\n<Game configVersion=\"1\">\n  <ShellVisuals "
            "DefaultDisplayName=\"" +
            titulo + "\" />\n  <ExecutableList>\n    <Executable Name=\"" + exe +
            "\" Id=\"Game\" />\n  </ExecutableList>\n</Game>\n")
        .toUtf8();
}

}  // namespace

class TstXbox : public QObject {
    Q_OBJECT
private slots:
    void gamingRoot_data();
    void gamingRoot();
    void config_data();
    void config();
    void jogos();
    void falhas();
    void foraDoLugar();
};

// The rows fix the reading rules. A count of zero reads to the end, and a count above the names
// present stops at the end. Empty names are skipped and not counted, a trailing odd byte is
// dropped, and a bad signature or a short file yields nothing.
void TstXbox::gamingRoot_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("nomes");
    // Signature 4 + count 4 + one UTF-16 unit 2 gives ten bytes; the letter is returned although
    // no terminator follows.
    QTest::newRow("ten bytes, one unterminated letter") << raiz(1, {"X"}, {}) << QStringList{"X"};
    // 4 + 4 + 1 = 9 bytes: the single byte after the count is not a whole UTF-16 unit, so there is
    // no name.
    QTest::newRow("nine bytes") << raiz(1, {}, "X") << QStringList{};
    QTest::newRow("count 1 with two names")
        << raiz(1, {"XboxGames", "Jogos"}) << QStringList{"XboxGames"};
    QTest::newRow("count 0 reads to the end")
        << raiz(0, {"XboxGames", "Jogos"}) << QStringList{"XboxGames", "Jogos"};
    QTest::newRow("count above what is there") << raiz(5, {"A", "B"}) << QStringList{"A", "B"};
    // Count 2 over A, two empty names, B and C returns A and B, so the empty names do not use up
    // the count.
    QTest::newRow("empty names skipped, not counted")
        << raiz(2, {"A", "", "", "B", "C"}) << QStringList{"A", "B"};
    // After "Ab" and its terminator, the lone "Z" byte cannot form a unit and is dropped.
    QTest::newRow("final odd byte ignored")
        << raiz(0, {"Ab"}, QByteArray("\0\0Z", 3)) << QStringList{"Ab"};
    QTest::newRow("unterminated last name counts")
        << raiz(0, {"A", "Bc"}, {}) << QStringList{"A", "Bc"};
    QTest::newRow("wrong signature")
        << QByteArray(raiz(0, {"A"})).replace(0, 4, "RGBY") << QStringList{};
    // A backslash path with non-ASCII letters comes back as one decoded name, not split.
    QTest::newRow("non-ASCII and nested names") << raiz(0, {QString::fromUtf8("Jogos\\Ação")})
                                                << QStringList{QString::fromUtf8("Jogos\\Ação")};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TstXbox::gamingRoot() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, nomes);
    QCOMPARE(lerGamingRoot(bytes), nomes);
}

// A null title or exe column means the field must be std::nullopt.
void TstXbox::config_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("titulo");  // null: none
    QTest::addColumn<QString>("exe");
    QTest::newRow("plain") << QString(xml("Jogo", "Bin/Game.exe")) << "Jogo"
                           << "Bin/Game.exe";
    // Entities are decoded with &amp; last, so "&amp;lt;" becomes "&lt;" rather than "<", and the
    // numeric "&#38;" stays as it is. The executable name is returned undecoded.
    QTest::newRow("entities, amp last")
        << QString(xml("Tom &amp; Jerry &lt;3 &amp;lt; &quot;&apos;&#38;", "a&amp;b.exe"))
        << "Tom & Jerry <3 &lt; \"'&#38;"
        << "a&amp;b.exe";
    // A display name that starts with ms-resource: gives no title.
    QTest::newRow("resource title")
        << QString(xml("ms-resource:Titulo", "g.exe")) << QString() << "g.exe";
    // The first DefaultDisplayName in the text wins, whatever element carries it.
    QTest::newRow("first display name wins")
        << "<A DefaultDisplayName=\"Primeiro\"/><ShellVisuals DefaultDisplayName=\"Segundo\"/>"
        << "Primeiro" << QString();
    QTest::newRow("empty display name skipped for the next")
        << "<A DefaultDisplayName=\"\"/><B DefaultDisplayName=\"Outro\"/>"
        << "Outro" << QString();
    QTest::newRow("display name never closed")
        << "<A DefaultDisplayName=\"X" << QString() << QString();
    // "ExecutableList" shares the prefix but is another element, so its Name is ignored.
    QTest::newRow("ExecutableList is not Executable")
        << "<ExecutableList Name=\"lista\"><Executable Id=\"x\" Name=\"certo.exe\"/>" << QString()
        << "certo.exe";
    // "OverrideName" ends in Name but has no blank before it, so only the real Name counts.
    QTest::newRow("name must follow a blank")
        << "<Executable OverrideName=\"x\" Name=\"y.exe\">" << QString() << "y.exe";
    // Tab and newline count as blanks; of two Names before the first >, the last is taken.
    QTest::newRow("last name before the first >")
        << "<Executable\tName=\"a.exe\"\nName=\"b.exe\" Id=\"x\">" << QString() << "b.exe";
    // A > ends the element, so "n.exe" is free text and the next Executable supplies the name.
    QTest::newRow("name after > belongs to nothing")
        << "<Executable Id=\"x\">Name=\"n.exe\" <Executable Name=\"m.exe\">" << QString()
        << "m.exe";
    // The lone surrogate leaves the text invalid UTF-16. The parser still answers, but the regex
    // cross-check below is skipped.
    QTest::newRow("unpaired surrogate in the text")
        << QString(QChar(0xD800)) + "<Executable Name=\"a.exe\"/><B DefaultDisplayName=\"T\"/>"
        << "T"
        << "a.exe";
    // The last Name has no closing quote, so the earlier complete one is used.
    QTest::newRow("last name never closed: the one before")
        << "<Executable Name=\"a.exe\" Name=\"b" << QString() << "a.exe";
    // Inside quotes a > does not end the element, matching the pattern's [^"]+.
    QTest::newRow("value runs past the >") << "<Executable Name=\"a>b\"/>" << QString() << "a>b";
    QTest::newRow("empty last name: the one before")
        << "<Executable Name=\"a.exe\" Name=\"\">" << QString() << "a.exe";
    // Inputs that once took quadratic time (a 1 MB config took 54 s).
    QTest::newRow("1 MB of closed <Executable> elements")
        << QString("<Executable>").repeated(87382) + "<Executable Name=\"fim.exe\">" << QString()
        << "fim.exe";
    // 80660 opening tags and no >: the one Name at the end still belongs to the last of them.
    QTest::newRow("1 MB of <Executable never closed")
        << QString("<Executable ").repeated(80660) + "Name=\"x.exe\"" << QString() << "x.exe";
    // 149796 copies of ` Name="`: each value runs from one quote to the next, so the last complete
    // value is the text " Name=".
    QTest::newRow("1 MB of names, the last never closed")
        << "<Executable" + QString(" Name=\"").repeated(149796) << QString() << " Name=";
    // Over a million characters follow a quote that never closes: no executable.
    QTest::newRow("1 MB value never closed")
        << "<Executable Name=\"" + QString(1 << 20, u'a') << QString() << QString();
    // 37449 empty display names and no non-empty one give no title.
    QTest::newRow("1 MB of empty display names")
        << QString("<A DefaultDisplayName=\"\"/>").repeated(37449) << QString() << QString();
    QTest::newRow("no executable") << "<Game/>" << QString() << QString();
    // Element and attribute names must match case exactly.
    QTest::newRow("case-sensitive")
        << "<executable name=\"x\" defaultdisplayname=\"y\"/>" << QString() << QString();
}

void TstXbox::config() {
    QFETCH(QString, texto);
    QFETCH(QString, titulo);
    QFETCH(QString, exe);
    const ConfigDoXbox c = lerMicrosoftGameConfig(texto);
    // Comparing optionals means an empty QString where nullopt is expected fails.
    QCOMPARE(c.titulo, titulo.isNull() ? std::nullopt : std::optional<QString>(titulo));
    QCOMPARE(c.executavel, exe.isNull() ? std::nullopt : std::optional<QString>(exe));
    // The same answers as the patterns themselves, where the pattern engine is quick enough.
    if (!QStringView(texto).isValidUtf16()) return;  // the engine refuses such text
    // Larger inputs get only the direct checks, since the pattern engine is too slow on them.
    if (texto.size() > 65536) return;
    // The same rule as a pattern: an Executable element, any text up to the first >, then a blank
    // and Name="value" with a non-empty value. The greedy [^>]* picks the last such Name.
    static const QRegularExpression exeRe(R"re(<Executable\b[^>]*\sName="([^"]+)")re");
    const auto m = exeRe.match(texto);
    // Only the executable is cross-checked; the title has no pattern here.
    QCOMPARE(c.executavel.value_or(QString()), m.hasMatch() ? m.captured(1) : QString());
}

// Drive D1 lists three folders: XboxGames, one that does not exist and a nested path in backslash
// form. D2 has no .GamingRoot, D3 has a wrong signature and D4 is never created. Three games from
// D1 and no errors are expected.
void TstXbox::jogos() {
    QTemporaryDir tmp;
    const QString d1 = apoio::pasta(tmp.path(), "D1");
    const QString d2 = apoio::pasta(tmp.path(), "D2");
    const QString d3 = apoio::pasta(tmp.path(), "D3");
    apoio::arquivo(d1, ".GamingRoot", raiz(0, {"XboxGames", "Sumiu", "Outra\\Pasta"}));
    apoio::arquivo(d1, "XboxGames/Um/Content/MicrosoftGame.config",
                   xml("Um &amp; Dois", "Bin/Um.exe"));
    const QString exeUm = apoio::arquivo(d1, "XboxGames/Um/Content/Bin/Um.exe");
    // This UTF-16 config with a resource title gives a game titled after its folder, "Recurso". It
    // has no executable, since falta.exe is never created.
    apoio::arquivo(d1, "XboxGames/Recurso/Content/MicrosoftGame.config",
                   apoio::utf16(xml("ms-resource:T", "falta.exe")));
    // A Content folder with no config and a plain file in XboxGames give no games.
    apoio::pasta(d1, "XboxGames/SemConfig/Content");
    apoio::arquivo(d1, "XboxGames/arquivo.txt");
    // A config with a byte-order mark, whose executable name starts with backslashes, still
    // resolves to Tres.exe inside Content.
    apoio::arquivo(d1, "Outra/Pasta/Tres/Content/MicrosoftGame.config",
                   "\xef\xbb\xbf<Game><Executable Name=\"\\\\Tres.exe\"/></Game>");
    const QString exeTres = apoio::arquivo(d1, "Outra/Pasta/Tres/Content/Tres.exe");
    // XBGR instead of RGBX makes the whole root file ignored, so Quatro is never found and no
    // error is added.
    apoio::arquivo(d3, ".GamingRoot", QByteArray(raiz(0, {"XboxGames"})).replace(0, 4, "XBGR"));
    apoio::arquivo(d3, "XboxGames/Quatro/Content/MicrosoftGame.config", xml("Quatro", "q"));

    QStringList erros;
    QList<JogoInstalado> jogos = jogosDoXbox({d1, d2, d3, tmp.filePath("D4")}, erros);
    QCOMPARE(erros, QStringList());
    // The scan order is not part of the contract, so the games are sorted by title first.
    std::sort(jogos.begin(), jogos.end(),
              [](const auto& a, const auto& b) { return a.titulo < b.titulo; });
    QCOMPARE(jogos.size(), 3);
    QCOMPARE(jogos[0].titulo, "Recurso");
    QCOMPARE(jogos[0].executavel, std::nullopt);
    QCOMPARE(jogos[0].pasta, d1 + "/XboxGames/Recurso/Content");
    QCOMPARE(jogos[1].titulo, "Tres");
    // The path may come back with backslashes, which are turned into slashes before comparing.
    QCOMPARE(QString(*jogos[1].executavel).replace('\\', '/'), exeTres);
    QCOMPARE(jogos[2].titulo, "Um & Dois");
    QCOMPARE(jogos[2].loja, Loja::xbox);
    QCOMPARE(jogos[2].executavel, exeUm);
    // nascimento is given in local time.
    QCOMPARE(jogos[2].nascimento.timeSpec(), Qt::LocalTime);
}

void TstXbox::falhas() {
    QTemporaryDir tmp;
    const QString d = apoio::pasta(tmp.path(), "D");
    // apoio::laco entries stand where a root folder and a config should be. Each must cost only
    // its own item and add one error starting with its path, while the good game is still listed.
    apoio::arquivo(d, ".GamingRoot", raiz(0, {"Laco", "XboxGames"}));
    apoio::laco(d, "Laco");
    const QString jogo = apoio::pasta(d, "XboxGames/Ruim/Content");
    apoio::laco(jogo, "MicrosoftGame.config");
    apoio::arquivo(d, "XboxGames/Bom/Content/MicrosoftGame.config", xml("Bom", "b.exe"));
    QStringList erros;
    const QList<JogoInstalado> jogos = jogosDoXbox({d}, erros);
    QCOMPARE(jogos.size(), 1);
    QCOMPARE(jogos[0].titulo, "Bom");
    QCOMPARE(erros.size(), 2);
    QVERIFY2(erros[0].startsWith(d + "/Laco: "), qPrintable(erros[0]));
    QVERIFY2(erros[1].startsWith(jogo + "/MicrosoftGame.config: "), qPrintable(erros[1]));
    // The error must give a reason after the path, not end at the separator.
    QVERIFY(!erros[1].endsWith(": "));

    // An executable whose existence cannot be told costs that executable, with a note.
    apoio::arquivo(d, "XboxGames/Bom/Content/MicrosoftGame.config", xml("Bom", "laco.exe"));
    // Now the executable named by the config is such an entry: the game stays but loses its
    // executable, and a note naming that path is the last error.
    apoio::laco(d + "/XboxGames/Bom/Content", "laco.exe");
    erros.clear();
    const QList<JogoInstalado> denovo = jogosDoXbox({d}, erros);
    QCOMPARE(denovo.size(), 1);
    QCOMPARE(denovo[0].executavel, std::nullopt);
    QVERIFY2(erros.last().startsWith(d + "/XboxGames/Bom/Content/laco.exe: "),
             qPrintable(erros.last()));
}

void TstXbox::foraDoLugar() {
    // Store data naming a place outside the drive or the game's Content folder is refused.
    QTemporaryDir tmp;
    const QString d = apoio::pasta(tmp.path(), "D");
    apoio::pasta(tmp.path(), "etc/Fora/Content");
    apoio::arquivo(tmp.path(), "etc/Fora/Content/MicrosoftGame.config", xml("Fora", "f.exe"));
    // The root folder "..\\etc" climbs out of the drive. etc/Fora holds a valid config, so
    // following that folder would also list "Fora".
    apoio::arquivo(d, ".GamingRoot", raiz(0, {"..\\etc", "XboxGames"}));
    // Five ".." steps from Content reach the temporary folder, where etc/passwd is made to exist,
    // so only the path check keeps it out.
    apoio::arquivo(d, "XboxGames/Jogo/Content/MicrosoftGame.config",
                   xml("Jogo", "..\\..\\..\\..\\..\\etc\\passwd"));
    apoio::arquivo(tmp.path(), "etc/passwd", "root:x:0:0");
    QStringList erros;
    const QList<JogoInstalado> jogos = jogosDoXbox({d}, erros);
    // Only the game inside the drive remains, and it has no executable.
    QCOMPARE(jogos.size(), 1);
    QCOMPARE(jogos[0].titulo, "Jogo");
    QCOMPARE(jogos[0].executavel, std::nullopt);
    // Each refusal names the file that held the value and quotes the value as written.
    QCOMPARE(erros,
             (QStringList{d + "/.GamingRoot: pasta fora do disco recusada: ..\\etc",
                          d + "/XboxGames/Jogo/Content/MicrosoftGame.config: executável fora da "
                              "pasta do jogo recusado: ..\\..\\..\\..\\..\\etc\\passwd"}));
}

QTEST_GUILESS_MAIN(TstXbox)
#include "tst_xbox.moc"
