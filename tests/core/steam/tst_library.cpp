/*
 * Checks how readLibrary and readPcLibrary merge app manifests, per-account localconfig files and
 * appinfo caches into one list of apps. Each case writes a Steam tree into a temporary folder with
 * the helpers below. It then hands the reader an install with two roots and two libraries, plus
 * two accounts. linhas flattens the result into one pipe-joined string per entry, so a whole
 * library is compared as a list of strings. The tables cover merging, libraries that cannot be
 * checked, what counts as an installed game or a tool, and which account readPcLibrary takes its
 * hours from.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "apoio/appinfo_bytes.h"
#include "apoio/arvore.h"
#include "core/steam/discovery.h"
#include "core/steam/library.h"

using namespace lumora;

namespace {

using Arquivos = QMap<QString, QByteArray>;

// An app manifest as Steam writes it; a null value leaves the key out.
QByteArray manifesto(const QByteArray& appId, const QByteArray& nome, const QByteArray& pasta,
                     const QByteArray& ultimaVez = {}) {
    // appid, universe, StateFlags 4, SizeOnDisk and a UserConfig block are always written. An
    // empty but non-null argument writes an empty value, which the "nome vazio" row relies on.
    QByteArray t = "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId + "\"\n\t\"universe\"\t\t\"1\"\n";
    if (!nome.isNull()) t += "\t\"name\"\t\t\"" + nome + "\"\n";
    t += "\t\"StateFlags\"\t\t\"4\"\n";
    if (!pasta.isNull()) t += "\t\"installdir\"\t\t\"" + pasta + "\"\n";
    if (!ultimaVez.isNull()) t += "\t\"LastPlayed\"\t\t\"" + ultimaVez + "\"\n";
    t += "\t\"SizeOnDisk\"\t\t\"1024\"\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}"
         "\n}\n";
    return t;
}

// A row writes {} for a field to leave it null.
struct App {
    QByteArray id, playtime, ultimaVez;  // null: the leaf is not there
};

QByteArray localconfig(const QList<App>& apps) {
    // The apps block sits under Software, valve, Steam, after a friends block the reader must step
    // over. The key is spelled "valve" here and "Valve" in the inspect tests, and both are read.
    QByteArray t =
        "\"UserLocalConfigStore\"\n{\n\t\"friends\"\n\t{\n\t\t\"PersonaName\"\t\t\"x\"\n\t}\n"
        "\t\"Software\"\n\t{\n\t\t\"valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n\t\t\t\t\"apps\"\n"
        "\t\t\t\t{\n";
    for (const App& a : apps) {
        t += "\t\t\t\t\t\"" + a.id + "\"\n\t\t\t\t\t{\n";
        // LastPlayed is written before Playtime and each app gets a cloud sub-block, so the reader
        // cannot depend on leaf order or on app blocks holding only leaves.
        if (!a.ultimaVez.isNull()) t += "\t\t\t\t\t\t\"LastPlayed\"\t\t\"" + a.ultimaVez + "\"\n";
        if (!a.playtime.isNull()) t += "\t\t\t\t\t\t\"Playtime\"\t\t\"" + a.playtime + "\"\n";
        t += "\t\t\t\t\t\t\"cloud\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"last_sync_state\"\t\t"
             "\"synchronized\"\n\t\t\t\t\t\t}\n\t\t\t\t\t}\n";
    }
    t += "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    return t;
}

// Builds a v29 appinfo cache in which each app carries only a name.
QByteArray appinfo(const QList<QPair<std::uint32_t, QByteArray>>& nomes) {
    QList<teste::Entrada> e;
    for (const auto& [id, nome] : nomes) e.append({id, teste::appComNome(id, nome), {}});
    return teste::appinfoVdf(teste::v29, e);
}

// Apps with a name and an appinfo type ("" for none).
QByteArray appinfoComTipos(const QList<std::tuple<std::uint32_t, QByteArray, QByteArray>>& apps) {
    // The name sits under appinfo, common; an empty tipo writes no type key at all.
    QList<teste::Entrada> e;
    for (const auto& [id, nome, tipo] : apps) {
        teste::Kv kv;
        kv.abrir("appinfo").abrir("common").texto("name", nome);
        if (!tipo.isEmpty()) kv.texto("type", tipo);
        kv.fechar().fechar().fechar();
        e.append({id, kv, {}});
    }
    return teste::appinfoVdf(teste::v29, e);
}

// Paths are relative to the temporary base; Outra is a second root that holds only an appinfo
// cache.
const QString manifestos1 = QStringLiteral("Steam/steamapps/");
const QString manifestos2 = QStringLiteral("D/SteamLibrary/steamapps/");
const QString conta1 = QStringLiteral("Steam/userdata/111/config/localconfig.vdf");
const QString conta2 = QStringLiteral("Steam/userdata/222/config/localconfig.vdf");
const QString appinfo1 = QStringLiteral("Steam/appcache/appinfo.vdf");
const QString appinfo2 = QStringLiteral("Outra/appcache/appinfo.vdf");

// Two roots (the second holds no library of its own), two libraries, two accounts.
SteamInstall instalacao(const QString& base) {
    // The first root doubles as the first library and D/SteamLibrary is the second;
    // bibliotecaQueNaoSeDeixaVer prepends to this list.
    SteamInstall s;
    s.roots = {base + "/Steam", base + "/Outra"};
    s.libraries = {base + "/Steam", base + "/D/SteamLibrary"};
    return s;
}

// With both files readable, readPcLibrary takes 111's hours, as the first contaDasHoras row
// expects.
std::vector<SteamAccount> contas(const QString& base) {
    return {{"111", base + "/Steam/userdata/111/config", {}},
            {"222", base + "/Steam/userdata/222/config", {}}};
}

// appId|name|displayName|installDir|minutes|lastPlayed|accounts; "-" for absent.
QStringList linhas(const Library& l) {
    // Account ids are copied and sorted so the line does not depend on container order. A
    // lastPlayed outside UTC adds an extra "fora de UTC" line, which makes any comparison fail.
    QStringList r;
    for (const LibraryEntry& e : l.all()) {
        QStringList ids(e.accountIds.cbegin(), e.accountIds.cend());
        std::sort(ids.begin(), ids.end());
        if (e.lastPlayed && e.lastPlayed->timeSpec() != Qt::UTC) r << "fora de UTC";
        r << QStringList{e.appId,
                         e.name.value_or("-"),
                         e.displayName(),
                         e.installDir.value_or("-"),
                         QString::number(e.minutes),
                         e.lastPlayed ? QString::number(e.lastPlayed->toSecsSinceEpoch()) : "-",
                         ids.isEmpty() ? "-" : ids.join(',')}
                 .join('|');
    }
    return r;
}

}  // namespace

class TstLibrary : public QObject {
    Q_OBJECT
private slots:
    void leitura_data();
    void leitura();
    void bibliotecaQueNaoSeDeixaVer();
    void oQueEJogo_data();
    void oQueEJogo();
    void contaDasHoras_data();
    void contaDasHoras();
};

void TstLibrary::leitura_data() {
    QTest::addColumn<Arquivos>("arquivos");
    QTest::addColumn<QStringList>("esperadas");

    // App 10 sums 60 and 30 minutes to 90, takes the latest LastPlayed, 1700000500 from account
    // 111, and keeps its manifest name over appinfo's "Outro". App 20 takes its name from appinfo;
    // its manifest LastPlayed 0 counts as none, and 222's Playtime 0 with "abc" does not add 222.
    // App 30 exists only through account 111 and appinfo, so it has no folder. App 228980 is
    // dropped although installed and played.
    QTest::newRow("duas bibliotecas, duas contas, desinstalado, excluído, nome só no appinfo")
        << Arquivos{
               {manifestos1 + "appmanifest_10.acf",
                manifesto("10", "Half-Life", "Half-Life", "1700000000")},
               {manifestos2 + "appmanifest_20.acf", manifesto("20", {}, "Jogo20", "0")},
               {manifestos1 + "appmanifest_228980.acf",
                manifesto("228980", "Steamworks Common Redistributables", "Steamworks Shared")},
               {manifestos1 + "libraryfolders.vdf", "\"libraryfolders\" {}"},
               {conta1, localconfig({{"10", "60", "1700000500"},
                                     {"30", "90", "1600000000"},
                                     {"228980", "5", "1700000000"}})},
               {conta2, localconfig({{"10", "30", "1690000000"}, {"20", "0", "abc"}})},
               {appinfo1, appinfo({{20, "Vinte"}, {30, "Trinta"}, {10, "Outro"}})},
           }
        << QStringList{"10|Half-Life|Half-Life|Half-Life|90|1700000500|111,222",
                       "20|Vinte|Vinte|Jogo20|0|-|-", "30|Trinta|Trinta|-|90|1600000000|111"};

    // File names are matched with exact case, so AppManifest_40.acf and appmanifest_41.ACF are
    // ignored.
    QTest::newRow("nomes de manifesto em outra caixa não são manifestos")
        << Arquivos{{manifestos1 + "AppManifest_40.acf", manifesto("40", "A", "a")},
                    {manifestos1 + "appmanifest_41.ACF", manifesto("41", "B", "b")},
                    {manifestos2 + "appmanifest_42.acf", manifesto("42", "C", "c")}}
        << QStringList{"42|C|C|c|0|-|-"};

    // A valid LastPlayed alone makes the account count, even with 0 minutes.
    QTest::newRow("Playtime 0 com LastPlayed válido: só a conta")
        << Arquivos{{conta1, localconfig({{"50", "0", "1700000000"}})}}
        << QStringList{"50|-|App 50|-|0|1700000000|111"};

    // App 60 keeps its manifest time because 0 and -5 are refused. App 61 ends with none, since
    // -7, 12x and a value beyond int64 are all refused. Neither app lists an account.
    QTest::newRow("LastPlayed 0, negativo ou não número deixa o do manifesto")
        << Arquivos{{manifestos1 + "appmanifest_60.acf", manifesto("60", "S", "s", "1500000000")},
                    {manifestos1 + "appmanifest_61.acf", manifesto("61", "T", "t", "-7")},
                    {conta1, localconfig({{"60", {}, "0"}, {"61", {}, "12x"}})},
                    {conta2, localconfig({{"60", {}, "-5"}, {"61", {}, "9999999999999999999"}})}}
        << QStringList{"60|S|S|s|0|1500000000|-", "61|T|T|t|0|-|-"};

    // An account's time replaces the manifest's only when later, yet account 111 is listed for 62
    // either way.
    QTest::newRow("LastPlayed posterior da conta troca o do manifesto, anterior não")
        << Arquivos{{manifestos1 + "appmanifest_62.acf", manifesto("62", "U", "u", "1500000000")},
                    {manifestos2 + "appmanifest_63.acf", manifesto("63", "V", "v", "1500000000")},
                    {conta1, localconfig({{"62", {}, "1400000000"}, {"63", {}, "1600000000"}})}}
        << QStringList{"62|U|U|u|0|1500000000|111", "63|V|V|v|0|1600000000|111"};

    // A manifest name starting with ValveTestApp gives way to appinfo's; with no appinfo name, the
    // raw name stays and only the display falls back.
    QTest::newRow("ValveTestApp toma o nome do appinfo; sem ele, App e o número")
        << Arquivos{{manifestos1 + "appmanifest_70.acf", manifesto("70", "ValveTestApp70", "x")},
                    {manifestos1 + "appmanifest_71.acf", manifesto("71", "ValveTestApp71", "y")},
                    {appinfo1, appinfo({{70, "Setenta"}})}}
        << QStringList{"70|Setenta|Setenta|x|0|-|-", "71|ValveTestApp71|App 71|y|0|-|-"};

    // An empty name is kept rather than filled from appinfo's "Oitenta", and the display still
    // falls back to App 80.
    QTest::newRow("nome vazio fica e mostra App e o número")
        << Arquivos{{manifestos1 + "appmanifest_80.acf", manifesto("80", "", "z")},
                    {appinfo1, appinfo({{80, "Oitenta"}})}}
        << QStringList{"80||App 80|z|0|-|-"};

    // The trailing \xff discards account 111's whole file: its 600 minutes and app 93 vanish,
    // leaving 222's 6 minutes and 222 alone.
    QTest::newRow("localconfig que não é UTF-8 não conta; manifestos sim")
        << Arquivos{{manifestos1 + "appmanifest_90.acf", manifesto("90", "N", "n")},
                    {conta1, localconfig({{"90", "600", "1700000000"}, {"93", "6", {}}}) + "\xff"},
                    {conta2, localconfig({{"90", "6", {}}})}}
        << QStringList{"90|N|N|n|6|-|222"};

    // 91's é is a single Latin-1 byte, not UTF-8; 92 has the wrong root key, 93 no appid, and 94
    // an appid without a value. Only 95, in the second library, survives.
    QTest::newRow("manifesto que não é UTF-8, ou sem AppState ou appid, é pulado")
        << Arquivos{{manifestos1 + "appmanifest_91.acf", manifesto("91", "Caf\xe9", "c")},
                    {manifestos1 + "appmanifest_92.acf", "\"Outro\" { \"appid\" \"92\" }"},
                    {manifestos1 + "appmanifest_93.acf", "\"AppState\" { \"name\" \"X\" }"},
                    {manifestos1 + "appmanifest_94.acf", "\"AppState\" { \"appid\" }"},
                    {manifestos2 + "appmanifest_95.acf", manifesto("95", "Café", "c")}}
        << QStringList{"95|Café|Café|c|0|-|-"};

    // Of two copies of one app, the one Steam updated last gives name and folder.
    QTest::newRow("outro manifesto do mesmo app troca nome e pasta")
        << Arquivos{{manifestos1 + "appmanifest_110.acf", manifesto("110", "A", "a", "1500000000")},
                    {manifestos2 + "appmanifest_110.acf",
                     manifesto("110", {}, "b")
                         .replace("\t\"StateFlags\"",
                                  "\t\"LastUpdated\"\t\t\"1700000000\"\n\t\"StateFlags\"")}}
        << QStringList{"110|-|App 110|b|0|1500000000|-"};

    // For 100 the first root's appinfo name wins over the second's; for 101 the first root's
    // ValveTestApp name gives way to the second root's.
    QTest::newRow("nome da primeira raiz fica, salvo se for ValveTestApp")
        << Arquivos{{conta1, localconfig({{"100", "1", {}}, {"101", "2", {}}})},
                    {appinfo1, appinfo({{100, "Primeiro"}, {101, "ValveTestApp101"}})},
                    {appinfo2, appinfo({{100, "Segundo"}, {101, "Cento e um"}})}}
        << QStringList{"100|Primeiro|Primeiro|-|1|-|111", "101|Cento e um|Cento e um|-|2|-|111"};

    // 9223372036854775807 is the int64 maximum; adding 222's 5 stays at that maximum instead of
    // wrapping, and "+7" reads as 7.
    QTest::newRow("minutos somam entre contas sem transbordar")
        << Arquivos{{conta1, localconfig({{"120", "9223372036854775807", {}}})},
                    {conta2, localconfig({{"120", "5", {}}, {"121", "+7", {}}})}}
        << QStringList{"120|-|App 120|-|9223372036854775807|-|111,222", "121|-|App 121|-|7|-|222"};
}

void TstLibrary::leitura() {
    QFETCH(Arquivos, arquivos);
    QFETCH(QStringList, esperadas);
    QTemporaryDir d;
    // Both steamapps folders exist even when a row writes nothing into them, so no row in this
    // table is about a missing library.
    teste::pasta(d.path(), "Steam/steamapps");
    teste::pasta(d.path(), "D/SteamLibrary/steamapps");
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it)
        teste::arquivo(d.path(), it.key(), it.value());
    QCOMPARE(linhas(readLibrary(instalacao(d.path()), contas(d.path()))), esperadas);
}

void TstLibrary::bibliotecaQueNaoSeDeixaVer() {
    // A "steamapps" that cannot be checked (a link loop; a path longer than the system takes)
    // costs that library only: the others and the accounts are still read.
    QTemporaryDir d;
    // A steamapps that links to itself.
    const QString laco = teste::pasta(d.path(), "Laco");
    QVERIFY(teste::link(laco + "/steamapps", laco + "/steamapps"));
    // A 5000-character name makes the path longer than the system accepts.
    const QString longa = d.path() + "/" + QString(5000, 'x');
    // Confirms each setup really yields a status error other than "not found", so the case reaches
    // the error path and not plain absence.
    for (const QString& p : {laco, longa}) {
        std::error_code ec;
        (void)std::filesystem::status(QFile::encodeName(p + "/steamapps").toStdString(), ec);
        QVERIFY2(ec && ec != std::errc::no_such_file_or_directory, qPrintable(p.left(80)));
    }
    teste::arquivo(d.path(), manifestos1 + "appmanifest_10.acf", manifesto("10", "A", "a"));
    teste::arquivo(d.path(), conta1, localconfig({{"20", "15", {}}}));
    SteamInstall s = instalacao(d.path());
    // The two unreadable libraries come first, and reading must go on past them to the root's
    // manifest and to account 111.
    s.libraries = QStringList{laco, longa} + s.libraries;
    QCOMPARE(linhas(readLibrary(s, contas(d.path()))),
             (QStringList{"10|A|A|a|0|-|-", "20|-|App 20|-|15|-|111"}));
}

// In the appinfo row, 72 game, 73 Demo, 75 Game and 76 MOD stay, while 70 Tool, 71 application and
// 74 DLC go; only 70's folder counts as a tool, and installed 75 is listed before apps only seen
// in an account. Without appinfo, the SteamVR name makes 81's folder a tool. 80 is a tool through
// its toolmanifest.vdf even though account 111 played it, and 1070560 is dropped too.
void TstLibrary::oQueEJogo_data() {
    QTest::addColumn<Arquivos>("arquivos");
    QTest::addColumn<QStringList>("esperadas");
    // The folders isToolFolder must report, in the order of the folder list in oQueEJogo.
    QTest::addColumn<QStringList>("pastasDeFerramentas");

    // Downloads in progress are not installed; an update pending still is; no StateFlags is.
    QTest::newRow("StateFlags")
        << Arquivos{{manifestos1 + "appmanifest_1.acf",
                     "\"AppState\" { \"appid\" \"1\" \"name\" \"Baixando\" \"StateFlags\" "
                     "\"1026\" \"installdir\" \"b\" }"},
                    {manifestos1 + "appmanifest_2.acf",
                     "\"AppState\" { \"appid\" \"2\" \"name\" \"Atualiza\" \"StateFlags\" "
                     "\"6\" \"installdir\" \"a\" }"},
                    {manifestos1 + "appmanifest_3.acf",
                     "\"AppState\" { \"appid\" \"3\" \"name\" \"Sem flags\" \"installdir\" "
                     "\"s\" }"}}
        << QStringList{"2|Atualiza|Atualiza|a|0|-|-", "3|Sem flags|Sem flags|s|0|-|-"}
        << QStringList();
    // An older manifest keeps the name only under UserConfig; a leading byte-order mark is
    // no reason to refuse a file.
    QTest::newRow("nome em UserConfig e marca de ordem")
        << Arquivos{{manifestos1 + "appmanifest_4.acf",
                     "\xef\xbb\xbf\"AppState\" { \"appid\" \"4\" \"installdir\" \"v\" "
                     "\"UserConfig\" { \"name\" \"Velho\" } }"},
                    {conta1, "\xef\xbb\xbf" + localconfig({{"4", "30", {}}})}}
        << QStringList{"4|Velho|Velho|v|30|-|111"} << QStringList();
    // appinfo's type decides, in any case; what it calls a tool is gone from every list,
    // installed or only played, and its folder is remembered for the installed list.
    QTest::newRow("tipo do appinfo")
        << Arquivos{{manifestos1 + "appmanifest_70.acf",
                     manifesto("70", "Papel", "papel_de_parede")},
                    {manifestos1 + "appmanifest_75.acf", manifesto("75", "SteamVR", "SteamVR")},
                    {conta1, localconfig({{"70", "600", {}},
                                          {"71", "900", {}},
                                          {"72", "60", {}},
                                          {"73", "5", {}},
                                          {"74", "5", {}},
                                          {"75", "30", {}},
                                          {"76", "8", {}}})},
                    {appinfo1, appinfoComTipos({{70, "Papel", "Tool"},
                                                {71, "Programa", "application"},
                                                {72, "Jogo", "game"},
                                                {73, "Demo", "Demo"},
                                                {74, "DLC", "DLC"},
                                                {75, "SteamVR", "Game"},
                                                {76, "Mod", "MOD"}})}}
        << QStringList{"75|SteamVR|SteamVR|SteamVR|30|-|111", "72|Jogo|Jogo|-|60|-|111",
                       "73|Demo|Demo|-|5|-|111", "76|Mod|Mod|-|8|-|111"}
        << QStringList{"papel_de_parede"};
    // Without appinfo: a toolmanifest.vdf in the install folder, then the ids and names.
    QTest::newRow("sem appinfo: toolmanifest, ids e nomes")
        << Arquivos{{manifestos1 + "appmanifest_80.acf", manifesto("80", "SDK Base", "sdk")},
                    {manifestos1 + "common/sdk/toolmanifest.vdf", "\"manifest\" { }"},
                    {manifestos1 + "appmanifest_81.acf", manifesto("81", "SteamVR", "vr")},
                    {manifestos1 + "appmanifest_82.acf", manifesto("82", "Jogo", "jogo")},
                    {conta1, localconfig({{"1070560", "50", {}}, {"80", "10", {}}})}}
        << QStringList{"82|Jogo|Jogo|jogo|0|-|-"} << QStringList{"sdk", "vr"};
    // A block with neither playtime nor a last play is not a game the player has.
    QTest::newRow("bloco sem jogo nao cria entrada")
        << Arquivos{{conta1, localconfig({{"90", "0", {}}, {"91", {}, {}}, {"92", "3", {}}})}}
        << QStringList{"92|-|App 92|-|3|-|111"} << QStringList();
}

void TstLibrary::oQueEJogo() {
    QFETCH(Arquivos, arquivos);
    QFETCH(QStringList, esperadas);
    QFETCH(QStringList, pastasDeFerramentas);
    QTemporaryDir d;
    teste::pasta(d.path(), "Steam/steamapps");
    teste::pasta(d.path(), "D/SteamLibrary/steamapps");
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it)
        teste::arquivo(d.path(), it.key(), it.value());
    // Every folder any row names is created under common, so none is missing on disk; 80's
    // toolmanifest.vdf is the only file any row writes inside one.
    const QStringList pastas = {"papel_de_parede", "sdk", "vr", "jogo", "a", "b", "s", "v"};
    for (const QString& p : pastas) teste::pasta(d.path(), manifestos1 + "common/" + p);
    const Library lib = readLibrary(instalacao(d.path()), contas(d.path()));
    QCOMPARE(linhas(lib), esperadas);
    QStringList ferramentas;
    // The expected list follows this array's order, not the order of the rows.
    for (const QString& p : pastas)
        if (lib.isToolFolder(p)) ferramentas << p;
    QCOMPARE(ferramentas, pastasDeFerramentas);
}

void TstLibrary::contaDasHoras_data() {
    QTest::addColumn<Arquivos>("arquivos");
    QTest::addColumn<QString>("conta");  // whose hours; "" for none
    QTest::addColumn<int>("comHoras");
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<QString>("nota");  // the start of the one note after the file's path

    // horas1 holds apps 10 and 11 for account 111 and horas2 holds app 20 for 222. Only the chosen
    // account's apps appear, unlike readLibrary, which merges every account.
    const QByteArray horas1 = localconfig({{"10", "9000", {}}, {"11", "60", {}}});
    const QByteArray horas2 = localconfig({{"20", "120", {}}});
    QTest::newRow("as duas inteiras: a primeira, e duas com horas")
        << Arquivos{{conta1, horas1}, {conta2, horas2}} << "111" << 2
        << QStringList{"10|-|App 10|-|9000|-|111", "11|-|App 11|-|60|-|111"} << QString();
    // Cut at 300 bytes, 111's file is damaged, so 222 gives the hours and only one account counts
    // as having playtime.
    QTest::newRow("a primeira cortada a 300 bytes: as horas da segunda")
        << Arquivos{{conta1, horas1.left(300)}, {conta2, horas2}} << "222" << 1
        << QStringList{"20|-|App 20|-|120|-|222"} << "arquivo danificado (VdfException: o arquivo";
    // The bytes ahead of the text fail the UTF-8 check before any parsing is reported.
    QTest::newRow("a primeira com lixo: as horas da segunda")
        << Arquivos{{conta1, QByteArray("\x8a\x01\xff\xfe{{\"\x00") + horas1}, {conta2, horas2}}
        << "222" << 1 << QStringList{"20|-|App 20|-|120|-|222"}
        << "arquivo danificado (texto não é UTF-8";
    // A second top-level key after the root block also counts as damage.
    QTest::newRow("uma chave a mais no fim")
        << Arquivos{{conta1, horas1 + "}\n\"x\" \"y\"\n"}, {conta2, horas2}} << "222" << 1
        << QStringList{"20|-|App 20|-|120|-|222"} << "arquivo danificado (VdfException";
    QTest::newRow("marca de ordem no começo nao e dano")
        << Arquivos{{conta1, "\xef\xbb\xbf" + horas1}, {conta2, horas2}} << "111" << 2
        << QStringList{"10|-|App 10|-|9000|-|111", "11|-|App 11|-|60|-|111"} << QString();
    // With both files cut at 40 bytes no account is taken and no apps are listed, and notes[0]
    // still names 111's file.
    QTest::newRow("nenhuma legivel")
        << Arquivos{{conta1, horas1.left(40)}, {conta2, horas2.left(40)}} << "" << 0
        << QStringList() << "arquivo danificado";
}

void TstLibrary::contaDasHoras() {
    QFETCH(Arquivos, arquivos);
    QFETCH(QString, conta);
    QFETCH(int, comHoras);
    QFETCH(QStringList, esperadas);
    QFETCH(QString, nota);
    QTemporaryDir d;
    teste::pasta(d.path(), "Steam/steamapps");
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it)
        teste::arquivo(d.path(), it.key(), it.value());
    // hoursAccount is empty when no account file is readable, which the "" column expects.
    const Library lib = readPcLibrary(instalacao(d.path()), contas(d.path()));
    QCOMPARE(lib.hoursAccount.value_or(QString()), conta);
    QCOMPARE(lib.accountsWithPlaytime, comHoras);
    QCOMPARE(linhas(lib), esperadas);
    if (nota.isEmpty()) {
        QCOMPARE(lib.notes, QStringList());
    } else {
        QVERIFY(!lib.notes.isEmpty());
        // Only the first note is checked: it must start with the full path of account 111's file,
        // then ": ", then the expected text.
        const QString prefixo = d.path() + "/" + conta1 + ": " + nota;
        QVERIFY2(lib.notes[0].startsWith(prefixo), qPrintable(lib.notes.join('\n')));
    }
}

QTEST_GUILESS_MAIN(TstLibrary)
#include "tst_library.moc"
