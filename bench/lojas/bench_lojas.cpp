// Store readers over generated fixtures: 500 Steam and 500 Epic Games manifests, a GOG export
// of 500 games and 3 drives with 200 Xbox games each; 200 games for each later store.
//   bench_lojas gerar PASTA   writes the fixtures
//   bench_lojas medir PASTA   times each reader (best of 7), the reg child apart
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdio>
#include <ctime>
#include <functional>

#include "core/stores/comum.h"
#include "core/stores/epic.h"
#include "core/stores/gog.h"
#include "core/stores/steam.h"
#include "core/stores/xbox.h"
// Stores after the first four.
#include <sqlite3.h>

#include "core/stores/amazon.h"
#include "core/stores/battlenet.h"
#include "core/stores/ea.h"
#include "core/stores/itch.h"
#include "core/stores/registro.h"
#include "core/stores/riot.h"
#include "core/stores/rockstar.h"
#include "core/stores/ubisoft.h"

using namespace lumora;

namespace {

// jogos is the count for Steam, Epic and GOG, and discos * porDisco gives the 600 Xbox games.
// medir checks each reader's result against these same constants, so changing one changes both the
// fixture and the expectation.
constexpr int jogos = 500;
constexpr int discos = 3;
constexpr int porDisco = 200;

// Creates the parent folders first, then writes the whole buffer. A failed open or a short write
// ends the process with exit 1, so a partial fixture is never measured.
void escrever(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size()) {
        std::fprintf(stderr, "não gravou %s\n", qPrintable(caminho));
        std::exit(1);
    }
}

// Prefixes the FF FE byte-order mark, then appends the string's 16-bit code units at two bytes
// each, the UTF-16 form that reg export files use.
QByteArray utf16(const QString& t) {
    QByteArray b("\xff\xfe", 2);
    b.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    return b;
}

// Backslashes are doubled before quotes are escaped. In the opposite order, the backslash added
// before each quote would be doubled too. Example: C:\a"b becomes C:\\a\"b.
QString aspasReg(QString s) {
    return s.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("\""), QLatin1String("\\\""));
}

void gerar(const QString& raiz) {
    // Steam
    for (int i = 0; i < jogos; ++i) {
        // Each Steam game has appid 1000 + i, an empty install folder "Jogo i" under
        // steamapps/common and one depot numbered 1001 + i.
        const QString dir = QStringLiteral("Jogo %1").arg(i);
        QDir().mkpath(raiz + QStringLiteral("/steam/steamapps/common/") + dir);
        escrever(
            raiz + QStringLiteral("/steam/steamapps/appmanifest_%1.acf").arg(1000 + i),
            QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"Universe\"\t\t\"1\"\n"
                           "\t\"name\"\t\t\"Jogo %2\"\n\t\"StateFlags\"\t\t\"4\"\n"
                           "\t\"installdir\"\t\t\"%3\"\n\t\"SizeOnDisk\"\t\t\"123456789\"\n"
                           "\t\"InstalledDepots\"\n\t{\n\t\t\"%4\"\n\t\t{\n\t\t\t\"manifest\"\t\t"
                           "\"1234567890123\"\n\t\t\t\"size\"\t\t\"123456789\"\n\t\t}\n\t}\n}\n")
                .arg(1000 + i)
                .arg(i)
                .arg(dir)
                .arg(1001 + i)
                .toUtf8());
    }
    // Epic Games
    const QString m = raiz + QStringLiteral("/pd/Epic/EpicGamesLauncher/Data/Manifests");
    // Each Epic game gets an empty executable at the LaunchExecutable path and a JSON .item
    // manifest in the Manifests folder.
    for (int i = 0; i < jogos; ++i) {
        const QString pasta = raiz + QStringLiteral("/epic/Jogo%1").arg(i);
        escrever(pasta + QStringLiteral("/Binaries/Win64/Jogo.exe"), {});
        QString corpo =
            QStringLiteral(
                "{\n\t\"FormatVersion\": 0,\n\t\"bIsIncompleteInstall\": false,\n"
                "\t\"LaunchCommand\": \"\",\n\t\"LaunchExecutable\": "
                "\"Binaries/Win64/Jogo.exe\",\n\t\"ManifestLocation\": "
                "\"C:\\\\ProgramData/Epic/EpicGamesLauncher/Data/Manifests\",\n"
                "\t\"bIsApplication\": true,\n\t\"bIsExecutable\": true,\n"
                "\t\"DisplayName\": \"Jogo %1\",\n\t\"InstallLocation\": \"%2\",\n"
                "\t\"InstallSize\": 1234567890,\n\t\"AppName\": \"app%1\",\n"
                "\t\"MainGameAppName\": \"app%1\",\n\t\"AppCategories\": "
                "[\"public\", \"games\", \"applications\"],\n\t\"ExpectingDLCInstalled\": "
                "{},\n\t\"BaseURLs\": [\"https://example.invalid/a\", "
                "\"https://example.invalid/b\"]\n}\n")
                .arg(i)
                .arg(pasta);
        // The file name is i in lowercase hex, left-padded to 32 characters with 'A'; for example,
        // i = 26 gives thirty A's followed by "1a". Odd indices are written as UTF-16 and even
        // ones as UTF-8, so the reader meets both encodings.
        escrever(m + QStringLiteral("/%1.item").arg(i, 32, 16, QLatin1Char('A')),
                 i % 2 ? utf16(corpo) : corpo.toUtf8());
    }
    // GOG: the export as reg writes it, and the same games in the file-backed registry.
    const QString chave =
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\GOG.com\\Games");
    // The reg text opens with the editor header and the parent key. Each game then adds one subkey
    // block, with blank lines between keys as reg writes them.
    QString reg = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[") + chave +
                  QStringLiteral("]\r\n\r\n");
    // Holds the same values as one line each: key path, name, REG_SZ and value, separated by tabs.
    // It is written to the registro file.
    QString registro;
    for (int i = 0; i < jogos; ++i) {
        const QString pasta = raiz + QStringLiteral("/gog/Jogo %1").arg(i);
        escrever(pasta + QStringLiteral("/jogo.exe"), {});
        // Each subkey is named 1207658000 + i, the same number stored as gameID.
        const QString sub = chave + QStringLiteral("\\%1").arg(1207658000 + i);
        // gameName and launchCommand contain double quotes, so aspasReg's escaping is exercised.
        // dependsOn is an empty string value.
        const QList<std::pair<QString, QString>> valores{
            {QStringLiteral("gameID"), QString::number(1207658000 + i)},
            {QStringLiteral("gameName"), QStringLiteral("Jogo \"%1\"").arg(i)},
            {QStringLiteral("path"), pasta},
            {QStringLiteral("exe"), pasta + QStringLiteral("/jogo.exe")},
            {QStringLiteral("launchCommand"), QStringLiteral("\"%1/jogo.exe\"").arg(pasta)},
            {QStringLiteral("dependsOn"), QString()},
            {QStringLiteral("language"), QStringLiteral("brazilian")},
            {QStringLiteral("ver"), QStringLiteral("1.0.%1").arg(i)}};
        reg += u'[' + sub + QStringLiteral("]\r\n");
        for (const auto& [nome, valor] : valores) {
            reg +=
                u'"' + nome + QStringLiteral("\"=\"") + aspasReg(valor) + QStringLiteral("\"\r\n");
            registro += sub + u'\t' + nome + QStringLiteral("\tREG_SZ\t") + valor + u'\n';
        }
        // Ends each subkey with a dword line, a value that is not a string which the parser must
        // step over.
        reg += QStringLiteral("\"buildId\"=dword:0000002a\r\n\r\n");
    }
    escrever(raiz + QStringLiteral("/gog.reg"), utf16(reg));
    escrever(raiz + QStringLiteral("/registro"), registro.toUtf8());
    // Xbox
    for (int d = 0; d < discos; ++d) {
        const QString disco = raiz + QStringLiteral("/D%1").arg(d);
        // .GamingRoot is the 8-byte "RGBX" header, then "XboxGames" in UTF-16 with the byte-order
        // mark dropped by mid(2), then a two-byte zero terminator.
        QByteArray gr("RGBX\x01\0\0\0", 8);
        gr += utf16(QStringLiteral("XboxGames")).mid(2) + QByteArray(2, '\0');
        escrever(disco + QStringLiteral("/.GamingRoot"), gr);
        for (int i = 0; i < porDisco; ++i) {
            // The empty Bin/Jogo.exe matches the Executable Name given in the config below.
            const QString c = disco + QStringLiteral("/XboxGames/Jogo%1/Content").arg(i);
            escrever(c + QStringLiteral("/Bin/Jogo.exe"), {});
            // "&amp;" in DefaultDisplayName makes the reader decode XML entities to get "Jogo i &
            // Cia".
            QString xml = QStringLiteral(
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Game "
                              "configVersion=\"1\">\r\n  <Identity Name=\"Empresa.Jogo%1\" "
                              "Publisher=\"CN=Empresa\" Version=\"1.0.%1.0\"/>\r\n"
                              "  <ExecutableList>\r\n    <Executable Name=\"Bin/Jogo.exe\" "
                              "Id=\"Game\" TargetDeviceFamily=\"PC\"/>\r\n  </ExecutableList>\r\n"
                              "  <ShellVisuals DefaultDisplayName=\"Jogo %1 &amp; Cia\" "
                              "PublisherDisplayName=\"Empresa\" StoreLogo=\"StoreLogo.png\" "
                              "Square150x150Logo=\"Logo.png\" Description=\"Um jogo\" "
                              "BackgroundColor=\"#000000\"/>\r\n</Game>\r\n")
                              .arg(i);
            xml += QString(3000, u' ');  // real configs carry a few kilobytes more
            escrever(c + QStringLiteral("/MicrosoftGame.config"),
                     i % 2 ? utf16(xml) : xml.toUtf8());
        }
    }
}

// Stores after the first four, 200 games each.
constexpr int porLoja = 200;

// Encodes 7 bits per byte, lowest group first, setting the high bit while more bytes follow.
// Example: 300 gives 0xAC 0x02. The do-while writes a single 0x00 for zero.
QByteArray varint(quint64 v) {
    QByteArray b;
    do {
        char c = char(v & 0x7f);
        v >>= 7;
        if (v) c = char(c | 0x80);
        b.append(c);
    } while (v);
    return b;
}

// A length-delimited protocol buffers field: the key (campo << 3 | 2), the length as a varint,
// then the bytes. For example, bloco(2, "jg") gives 0x12 0x02 'j' 'g'.
QByteArray bloco(int campo, const QByteArray& conteudo) {
    return varint(quint64(campo) << 3 | 2) + varint(quint64(conteudo.size())) + conteudo;
}

// Creates the folders, then runs all semicolon-separated statements in one sqlite3_exec. Since the
// tables are created without IF NOT EXISTS, the file must not already hold them; any open or exec
// error exits with 1.
void sql(const QString& arquivo, const QString& comandos) {
    QDir().mkpath(QFileInfo(arquivo).path());
    sqlite3* b = nullptr;
    if (sqlite3_open(QFile::encodeName(arquivo).constData(), &b) != SQLITE_OK ||
        sqlite3_exec(b, comandos.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "não gravou %s\n", qPrintable(arquivo));
        std::exit(1);
    }
    sqlite3_close(b);
}

// Doubles each single quote and wraps the result in quotes; for example, O'Neil becomes 'O''Neil'.
QString aspasSql(QString s) {
    return u'\'' + s.replace(QLatin1String("'"), QLatin1String("''")) + u'\'';
}

void gerarNovas(const QString& raiz) {
    // Riot Client: one metadata folder per product.
    for (int i = 0; i < porLoja; ++i) {
        // Each Riot product gets an empty install folder and a product_settings.yaml under the pd
        // tree, which medir exposes as ProgramData.
        const QString pasta = raiz + QStringLiteral("/riot/Jogo %1/live").arg(i);
        QDir().mkpath(pasta);
        // The two-argument arg fills %1 and %2 in one pass, so a '%' inside a path is not taken as
        // a marker. The following .arg(i) then fills %3.
        escrever(raiz + QStringLiteral("/pd/Riot Games/Metadata/jogo%1.live/jogo%1.live."
                                       "product_settings.yaml")
                            .arg(i),
                 QStringLiteral("auto_patching_enabled_by_player: true\ndependencies:\n"
                                "  - id: directx\n    version: \"1.0\"\nlocale_data:\n"
                                "  available_locales:\n  - pt_BR\n  - en_US\n"
                                "  default_locale: pt_BR\npatching_policy: automatic\n"
                                "product_install_full_path: \"%1\"\n"
                                "product_install_root: \"%2\"\nshortcut_name: \"Jogo %3.lnk\"\n"
                                "should_repair: false\n")
                     .arg(pasta, raiz + QStringLiteral("/riot"))
                     .arg(i)
                     .toUtf8());
    }
    // The 32-bit software key as reg exports it: 200 games each for EA, Ubisoft (with its
    // uninstall entries) and Rockstar, among 3,000 keys the stores do not read.
    const QString sw = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\");
    QString reg = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
    // Appends one key under the 32-bit software root with the given string values, escaped by
    // aspasReg, plus a dword "Versao" line and a blank line.
    const auto chave = [&](const QString& nome, const QList<std::pair<QString, QString>>& valores) {
        reg += u'[' + sw + nome + QStringLiteral("]\r\n");
        for (const auto& [n, v] : valores)
            reg += u'"' + n + QStringLiteral("\"=\"") + aspasReg(v) + QStringLiteral("\"\r\n");
        reg += QStringLiteral("\"Versao\"=dword:00000001\r\n\r\n");
    };
    // 3,000 filler CLSID keys named by zero-padded 8-digit numbers. With the 4 keys per game below
    // this makes 3,800 keys, the figure in medir's label.
    for (int i = 0; i < 3000; ++i)
        chave(
            QStringLiteral("Classes\\CLSID\\{%1}\\InprocServer32").arg(i, 8, 10, QLatin1Char('0')),
            {{QStringLiteral("ThreadingModel"), QStringLiteral("Both")}});
    for (int i = 0; i < porLoja; ++i) {
        const QString ea = raiz + QStringLiteral("/ea/Jogo %1").arg(i);
        escrever(ea + QStringLiteral("/__Installer/installerdata.xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DiPManifest "
                                "version=\"4.0\">\n  <buildMetaData><gameVersion "
                                "version=\"1.0.%1\"/></buildMetaData>\n  <contentIDs>"
                                "<contentID>%1</contentID></contentIDs>\n  <gameTitles>\n"
                                "    <gameTitle locale=\"en_US\">Game %1</gameTitle>\n"
                                "    <gameTitle locale=\"pt_BR\">Jogo %1</gameTitle>\n"
                                "  </gameTitles>\n</DiPManifest>\n")
                     .arg(i)
                     .toUtf8());
        // Install Dir ends in a slash, which the EA reader has to handle when joining it with
        // __Installer/installerdata.xml.
        chave(QStringLiteral("EA Games\\Jogo %1").arg(i),
              {{QStringLiteral("Install Dir"), ea + u'/'},
               {QStringLiteral("DisplayName"), QStringLiteral("Jogo %1").arg(i)},
               {QStringLiteral("Locale"), QStringLiteral("pt_BR")}});
        const QString ubi = raiz + QStringLiteral("/ubi/Jogo %1").arg(i);
        QDir().mkpath(ubi);
        // The Ubisoft Installs key number 100 + i reappears in the name of the matching "Uplay
        // Install" uninstall key. That key carries the display name and the location without a
        // trailing slash.
        chave(QStringLiteral("Ubisoft\\Launcher\\Installs\\%1").arg(100 + i),
              {{QStringLiteral("InstallDir"), ubi + u'/'}});
        chave(QStringLiteral("Microsoft\\Windows\\CurrentVersion\\Uninstall\\Uplay Install %1")
                  .arg(100 + i),
              {{QStringLiteral("DisplayName"), QStringLiteral("Jogo %1").arg(i)},
               {QStringLiteral("InstallLocation"), ubi}});
        const QString rs = raiz + QStringLiteral("/rockstar/Jogo %1").arg(i);
        QDir().mkpath(rs);
        chave(QStringLiteral("Rockstar Games\\Jogo %1").arg(i),
              {{QStringLiteral("InstallFolder"), rs}});
    }
    // lojas.reg is written in UTF-16 as reg writes it; medir decodes it with decodificarTexto.
    escrever(raiz + QStringLiteral("/lojas.reg"), utf16(reg));
    // Battle.net
    QByteArray db;
    for (int i = 0; i < porLoja; ++i) {
        const QString pasta = raiz + QStringLiteral("/bnet/Jogo %1").arg(i);
        QDir().mkpath(pasta);
        // Each record is field 1 of the file and holds several fields. Field 1 is "jogoN" and
        // field 2 is "jg". Field 3 holds the install path, "US" and "ptBR". Field 4 holds a
        // message with two varint fields, both set to 1 (key 1 << 3 and 2 << 3, wire type 0), and
        // string field 7 "1.0.0". Field 6 is "jogo".
        db += bloco(1, bloco(1, QByteArray("jogo") + QByteArray::number(i)) + bloco(2, "jg") +
                           bloco(3, bloco(1, pasta.toUtf8()) + bloco(2, "US") + bloco(6, "ptBR")) +
                           bloco(4, bloco(1, varint(1 << 3) + varint(1) + varint(2 << 3) +
                                                 varint(1) + bloco(7, "1.0.0"))) +
                           bloco(6, "jogo"));
    }
    escrever(raiz + QStringLiteral("/pd/Battle.net/Agent/product.db"), db);
    // Amazon Games and itch
    QString amazon = QStringLiteral(
        "CREATE TABLE DbSet (Id TEXT PRIMARY KEY, InstallDirectory TEXT, Installed INTEGER,"
        " ProductTitle TEXT, ProductId TEXT, ProductAsin TEXT, InstallDate TEXT);");
    // A single install location 'l' at raiz/itch; each cave points to it, and install_folder_name
    // gives the folder jogo-i.
    QString itch =
        QStringLiteral(
            "CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT, classification TEXT,"
            " short_text TEXT);"
            "CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT);"
            "CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, install_location_id TEXT,"
            " install_folder_name TEXT, custom_install_folder TEXT, seconds_run INTEGER);"
            "INSERT INTO install_locations VALUES ('l', ") +
        aspasSql(raiz + QStringLiteral("/itch")) + QStringLiteral(");");
    for (int i = 0; i < porLoja; ++i) {
        const QString a = raiz + QStringLiteral("/amazon/Jogo %1").arg(i);
        QDir().mkpath(a);
        // %1 repeats across columns while the quoted path fills %2 in the same pass; Installed is
        // 1 for every row.
        amazon += QStringLiteral(
                      "INSERT INTO DbSet VALUES ('%1', %2, 1, 'Jogo %1', 'amzn1.%1',"
                      " 'B0%1', '2024-01-01');")
                      .arg(QString::number(i), aspasSql(a));
        QDir().mkpath(raiz + QStringLiteral("/itch/jogo-%1").arg(i));
        itch += QStringLiteral(
                    "INSERT INTO games VALUES (%1, 'Jogo %1', 'game', 'Um jogo');"
                    "INSERT INTO caves VALUES ('c%1', %1, 'l', 'jogo-%1', NULL, 60);")
                    .arg(i);
    }
    // The databases go under local and roaming, which medir maps to LOCALAPPDATA and APPDATA.
    sql(raiz + QStringLiteral("/local/Amazon Games/Data/Games/Sql/GameInstallInfo.sqlite"), amazon);
    sql(raiz + QStringLiteral("/roaming/itch/db/butler.db"), itch);
}

// CPU time of the calling thread in seconds, unlike the process-wide clock used by bench_exe.
double cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Best of 7: the thread's CPU time (the work, which the shared machine's load barely moves)
// and the wall time beside it.
double melhor(const std::function<qsizetype()>& f, qsizetype esperado, const char* nome) {
    // If any reader returns a count other than esperado, the whole run exits with 1, so wrong work
    // is never reported as a time. The returned value is the best CPU time, which the callers sum.
    double menor = 1e9, parede = 1e9;
    for (int r = 0; r < 7; ++r) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpu();
        const qsizetype n = f();
        const double s = cpu() - c0;
        if (n != esperado) {
            std::fprintf(stderr, "%s: %lld jogos, esperava %lld\n", nome, (long long)n,
                         (long long)esperado);
            std::exit(1);
        }
        menor = std::min(menor, s);
        parede = std::min(parede, double(t.nsecsElapsed()) / 1e9);
    }
    std::printf("%s: %.4f s\n  (relogio: %.4f s)\n", nome, menor, parede);
    return menor;
}

int medir(const QString& raiz) {
    QStringList erros;
    SteamInstall install;
    install.libraries = {raiz + QStringLiteral("/steam")};
    // A default QProcessEnvironment is empty, so readers see only the variables inserted here.
    // ProgramData points to raiz/pd, where the Epic, Riot and Battle.net files were written.
    QProcessEnvironment amb;
    amb.insert(QStringLiteral("ProgramData"), raiz + QStringLiteral("/pd"));
    QStringList ds;
    for (int d = 0; d < discos; ++d) ds << raiz + QStringLiteral("/D%1").arg(d);
    QFile f(raiz + QStringLiteral("/gog.reg"));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QByteArray reg = f.readAll();

    double total = 0;
    total += melhor([&] { return jogosDaSteam(install, erros).size(); }, jogos, "Steam (500)");
    total += melhor([&] { return jogosDaEpic(amb, erros).size(); }, jogos, "Epic (500)");
    // GOG is timed from bytes already in memory: decoding plus parsing, with no reg child process.
    total += melhor([&] { return detail::jogosDoExportDoGog(decodificarTexto(reg)).size(); }, jogos,
                    "GOG (500, sem o reg)");
    total +=
        melhor([&] { return jogosDoXbox(ds, erros).size(); }, discos * porDisco, "Xbox (3 x 200)");
    std::printf("total dos quatro: %.4f s\n", total);
    // Stores after the first four; the registry ones read one export, parsed once.
    amb.insert(QStringLiteral("LOCALAPPDATA"), raiz + QStringLiteral("/local"));
    amb.insert(QStringLiteral("APPDATA"), raiz + QStringLiteral("/roaming"));
    QFile fr(raiz + QStringLiteral("/lojas.reg"));
    if (!fr.open(QIODevice::ReadOnly)) return 1;
    const QByteArray lojasReg = fr.readAll();
    // Parsed once here and shared by the EA, Ubisoft and Rockstar readers. The Rockstar-subkey
    // lambda below parses again on every run to time the parse itself, expecting 200 subkeys.
    const RegistroExportado registro =
        RegistroExportado::ler(decodificarTexto(lojasReg), prefixosDasLojas());
    double novas = 0;
    novas += melhor([&] { return jogosDaRiot(amb, erros).size(); }, porLoja, "Riot (200)");
    novas += melhor(
        [&] {
            return RegistroExportado::ler(decodificarTexto(lojasReg), prefixosDasLojas())
                .subchaves(chaveDeSoftware32() + QStringLiteral("\\Rockstar Games"))
                .size();
        },
        porLoja, "registro (export de 3.800 chaves, lido uma vez, sem o reg)");
    novas += melhor([&] { return jogosDaEa(registro, erros).size(); }, porLoja, "EA app (200)");
    novas += melhor([&] { return jogosDaUbisoft(registro).size(); }, porLoja, "Ubisoft (200)");
    novas += melhor([&] { return jogosDaRockstar(registro).size(); }, porLoja, "Rockstar (200)");
    novas +=
        melhor([&] { return jogosDaBattleNet(amb, erros).size(); }, porLoja, "Battle.net (200)");
    novas += melhor([&] { return jogosDaAmazon(amb, erros).size(); }, porLoja, "Amazon (200)");
    novas += melhor([&] { return jogosDoItch(amb, erros).size(); }, porLoja, "itch (200)");
    std::printf("total das novas: %.4f s\n", novas);
    std::printf("total de todas: %.4f s\n", total + novas);
    // Where the time goes: the parsing alone, without the disk.
    melhor([&] { return lerRegDoGog(decodificarTexto(reg)).size(); }, jogos, "  GOG so o texto");
    melhor(
        [&] {
            qsizetype n = 0;
            // Counts the GOG folders whose nascimento is valid; all 500 must be valid or melhor
            // stops the run.
            for (int i = 0; i < jogos; ++i)
                n += nascimento(raiz + QStringLiteral("/gog/Jogo %1").arg(i)).isValid();
            return n;
        },
        jogos, "  500 x nascimento");
    melhor(
        [&] {
            // A missing export becomes -1, which never equals jogos, so melhor stops the run
            // instead of timing a failure. The wall time printed beside the CPU time covers the
            // child process.
            const auto t = exportarViaReg(chaveDoGog());
            return t ? lerRegDoGog(*t).size() : -1;
        },
        jogos, "reg export (processo filho, a parte; vale o relogio)");
    // Errors gathered by every reader are reported only after all timings. Any error turns the
    // exit code to 1.
    if (!erros.isEmpty()) {
        std::fprintf(stderr, "erros: %s\n", qPrintable(erros.join(u'\n')));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // gerar writes the four original stores' fixtures and then the later stores' into the same
    // folder. Any other argument form prints usage and exits with 2.
    if (a.size() == 3 && a[1] == QLatin1String("gerar")) {
        gerar(a[2]);
        gerarNovas(a[2]);
        return 0;
    }
    if (a.size() == 3 && a[1] == QLatin1String("medir")) return medir(a[2]);
    std::fprintf(stderr, "uso: bench_lojas gerar|medir PASTA\n");
    return 2;
}
