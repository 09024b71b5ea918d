// appinfo cache and library reader benchmarks.
//   bench_steam gerar DIR   writes a large account below DIR: DIR/Steam with an appinfo.vdf of
//                           150,000 entries (0x07564429, over 150 MB), a localconfig.vdf of
//                           5,000 apps, and 2,000 manifests over three libraries
//   bench_steam medir DIR   times readAppInfo on that appinfo.vdf and the whole readLibrary
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/steam/appinfo.h"
#include "core/steam/discovery.h"
#include "core/steam/library.h"

namespace {

// Builds a synthetic Steam account tree from a fixed-seed pseudo-random sequence, then times the
// readers of the lumora library on it. gerar serialises every appinfo entry through one shared Kv:
// its key table grows across all entries and is written once, after them. gerar then writes
// libraryfolders.vdf, a localconfig.vdf of played apps, and appmanifest files spread over three
// library folders. medir must run on a DIR that gerar has filled. It keeps the best wall and
// process-CPU times of repeated readAppInfo and readLibrary calls. Since Gerador starts from one
// fixed state and the draws come in a fixed order, repeated gerar runs write the same bytes.
constexpr int totalApps = 150000;
constexpr int appsJogados = 5000;
constexpr int manifestos = 2000;

// A 64-bit linear congruential generator; proximo keeps the top 31 bits of the state (s >> 33),
// because the low bits of such a generator repeat with short periods.
struct Gerador {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint32_t proximo() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(s >> 33);
    }
    // Gives a value in [0, n) by modulo, so n must be nonzero.
    std::uint32_t ate(std::uint32_t n) { return proximo() % n; }
    // Each of the n characters costs one draw, so hex(40) advances the sequence 40 times.
    QByteArray hex(int n) {
        static const char d[] = "0123456789abcdef";
        QByteArray h(n, '0');
        for (char& c : h) c = d[ate(16)];
        return h;
    }
};

// Ids step by ten: i = 0 gives 10, i = 149999 gives 1500000. The gaps leave appId + 1 to appId + 4
// free for the depot ids that app() writes, so those never collide with the next app's id.
std::uint32_t appId(int i) {
    return static_cast<std::uint32_t>(10 + i * 10);
}

// One app's KeyValues in the string-table variant, shaped like Steam's own entries.
class Kv {
public:
    // Bytes of the entry being built; appinfoVdf clears it before each app while tabela and indice
    // persist.
    QByteArray b;
    QList<QByteArray> tabela;
    // Maps each key to its position in tabela, so each distinct key is stored once and written as
    // a 32-bit index.
    QHash<QByteArray, std::uint32_t> indice;

    // A first sight appends the key, so in the first entry "appinfo" gets 0 and "appid" gets 1;
    // every later entry reuses those indices.
    void chave(const QByteArray& k) {
        auto it = indice.constFind(k);
        if (it == indice.constEnd()) {
            it = indice.insert(k, static_cast<std::uint32_t>(tabela.size()));
            tabela.append(k);
        }
        num<std::uint32_t>(*it);
    }
    template <class T>
    void num(T v) {
        char x[sizeof(T)];
        qToLittleEndian(v, x);
        b.append(x, sizeof(T));
    }
    // A 0x00 byte opens a nested section and fechar's 0x08 closes it, so abrir and fechar calls
    // must pair up.
    void abrir(const QByteArray& k) {
        b += '\0';
        chave(k);
    }
    void fechar() { b += '\x08'; }
    // Type 0x01: the key goes through the table, but the value is written inline and ended by a
    // NUL, so v must not contain one.
    void texto(const QByteArray& k, const QByteArray& v) {
        b += '\x01';
        chave(k);
        b += v;
        b += '\0';
    }
    void i32(const QByteArray& k, std::int32_t v) {
        b += '\x02';
        chave(k);
        num(v);
    }
    void u64(const QByteArray& k, std::uint64_t v) {
        b += '\x07';
        chave(k);
        num(v);
    }
};

// Appends one app's tree to kv.b. The random draws vary its size: 2 to 10 languages, 5 to 19 store
// tags, 0 to 11 DLC ids, 1 to 3 launch entries and 1 to 4 depots.
void app(Kv& kv, Gerador& g, int i) {
    static const char* tipos[] = {"Game", "DLC", "Tool", "Demo", "Music", "Application"};
    static const char* linguas[] = {"english", "french",   "german",  "spanish",  "brazilian",
                                    "russian", "japanese", "koreana", "schinese", "italian"};
    kv.abrir("appinfo");
    kv.i32("appid", static_cast<std::int32_t>(appId(i)));
    kv.abrir("common");
    kv.texto("name", "Jogo " + QByteArray::number(i) + " – Edição " +
                         QByteArray::number(g.ate(2000)) + " do Ano");
    kv.texto("type", tipos[g.ate(6)]);
    // About one app in three gets a parent, chosen from the whole id range.
    if (g.ate(3) == 0)
        kv.texto("parent", QByteArray::number(appId(static_cast<int>(g.ate(totalApps)))));
    kv.texto("oslist", g.ate(2) ? "windows" : "windows,macos,linux");
    kv.texto("osarch", "64");
    kv.texto("icon", g.hex(40));
    kv.texto("logo", g.hex(40));
    kv.texto("clienticon", g.hex(40));
    kv.i32("metacritic_score", static_cast<std::int32_t>(g.ate(100)));
    kv.i32("steam_release_date", static_cast<std::int32_t>(1100000000 + g.ate(600000000)));
    kv.abrir("languages");
    // Takes the first n of the ten names, so n = 2 + ate(9), at most 10, never indexes past the
    // array.
    for (std::uint32_t l = 0, n = 2 + g.ate(9); l < n; ++l) kv.texto(linguas[l], "1");
    kv.fechar();
    kv.abrir("store_tags");
    for (std::uint32_t t = 0, n = 5 + g.ate(15); t < n; ++t)
        kv.i32(QByteArray::number(t), static_cast<std::int32_t>(g.ate(30000)));
    kv.fechar();
    kv.i32("review_score", static_cast<std::int32_t>(g.ate(10)));
    kv.i32("review_percentage", static_cast<std::int32_t>(g.ate(100)));
    kv.fechar();
    kv.abrir("extended");
    kv.texto("developer", "Estúdio " + QByteArray::number(g.ate(5000)));
    kv.texto("publisher", "Editora " + QByteArray::number(g.ate(900)));
    kv.texto("homepage", "https://example.com/" + g.hex(12));
    QByteArray dlc;
    // A comma-separated id list, left empty when the draw is zero.
    for (std::uint32_t d = 0, n = g.ate(12); d < n; ++d)
        dlc += (d ? "," : "") + QByteArray::number(appId(static_cast<int>(g.ate(totalApps))));
    kv.texto("listofdlc", dlc);
    kv.fechar();
    kv.abrir("config");
    kv.texto("installdir", "Jogo" + QByteArray::number(i));
    kv.abrir("launch");
    for (std::uint32_t l = 0, n = 1 + g.ate(3); l < n; ++l) {
        kv.abrir(QByteArray::number(l));
        kv.texto("executable", "bin\\jogo" + QByteArray::number(l) + ".exe");
        kv.texto("arguments", l ? "-dx11 -novid" : "");
        kv.abrir("config");
        kv.texto("oslist", "windows");
        kv.fechar();
        kv.fechar();
    }
    kv.fechar();
    kv.fechar();
    kv.abrir("depots");
    for (std::uint32_t d = 0, n = 1 + g.ate(4); d < n; ++d) {
        kv.abrir(QByteArray::number(appId(i) + 1 + d));
        kv.abrir("manifests");
        kv.abrir("public");
        kv.u64("gid", (std::uint64_t{g.proximo()} << 32) | g.proximo());
        kv.u64("size", g.proximo());
        kv.u64("download", g.proximo());
        kv.fechar();
        kv.fechar();
        kv.abrir("config");
        kv.texto("oslist", "windows");
        kv.fechar();
        kv.fechar();
    }
    // depots is still open here, so branches nests inside it. The closing run then ends public,
    // branches, depots and appinfo, and one more 0x08 ends the entry's top level.
    kv.abrir("branches");
    kv.abrir("public");
    kv.i32("buildid", static_cast<std::int32_t>(g.ate(20000000)));
    kv.i32("timeupdated", static_cast<std::int32_t>(1600000000 + g.ate(100000000)));
    kv.fechar();
    kv.fechar();
    kv.fechar();
    kv.fechar();
    kv.fechar();
}

// The header holds the magic, a 1 and an int64 slot, 16 bytes in all. Each entry then carries its
// id and a size, 24681357 appearing in each entry, and its KeyValues. Last come a zero id, the key
// count and the keys.
QByteArray appinfoVdf(Gerador& g) {
    Kv kv;
    QByteArray f;
    // Reserving about 200 MB up front avoids repeated reallocation while the output, over 150 MB,
    // grows.
    f.reserve(200 * 1000 * 1000);
    const auto num = [&f](auto v) {
        char x[sizeof(v)];
        qToLittleEndian(v, x);
        f.append(x, sizeof(v));
    };
    num(std::uint32_t{0x07564429});
    num(std::uint32_t{1});
    num(std::int64_t{0});
    for (int i = 0; i < totalApps; ++i) {
        kv.b.clear();
        app(kv, g, i);
        num(appId(i));
        // The size counts every byte after this field: 4 + 4 + 8 + 20 + 4 + 20 = 60 fixed bytes,
        // plus the KeyValues.
        num(static_cast<std::uint32_t>(60 + kv.b.size()));
        num(std::uint32_t{2});
        num(std::uint32_t{1700000000});
        num(std::uint64_t{0});
        f += g.hex(40).left(20);  // stand-ins for the two SHA-1 digests
        num(std::uint32_t{24681357});
        f += g.hex(40).left(20);
        f += kv.b;
    }
    // A zero id ends the entry list.
    num(std::uint32_t{0});
    // Patches the int64 at bytes 8 to 15 with the offset where the string-table count starts,
    // right after the terminator.
    qToLittleEndian(static_cast<std::int64_t>(f.size()), f.data() + 8);
    num(static_cast<std::uint32_t>(kv.tabela.size()));
    // Keys go out NUL-terminated in insertion order, so the i-th string is the one that index i
    // refers to.
    for (const QByteArray& s : kv.tabela) f += s + '\0';
    return f;
}

// Creates the parent folders first. It returns false if the open fails or if fewer bytes were
// written than given.
bool gravar(const QString& caminho, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns 1 at the first failed write, leaving the files already written in place. The first
// library is the Steam root itself.
int gerar(const QString& dir) {
    Gerador g;
    const QString raiz = dir + QStringLiteral("/Steam");
    const QStringList bibliotecas = {raiz, dir + QStringLiteral("/D/SteamLibrary"),
                                     dir + QStringLiteral("/E/Jogos")};
    const QByteArray appinfo = appinfoVdf(g);
    if (!gravar(raiz + QStringLiteral("/appcache/appinfo.vdf"), appinfo)) return 1;

    QByteArray lf = "\"libraryfolders\"\n{\n";
    for (int b = 0; b < bibliotecas.size(); ++b)
        lf += "\t\"" + QByteArray::number(b) + "\"\n\t{\n\t\t\"path\"\t\t\"" +
              bibliotecas[b].toUtf8() + "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
    lf += "}\n";
    if (!gravar(raiz + QStringLiteral("/steamapps/libraryfolders.vdf"), lf)) return 1;

    // Played apps: most installed ones among them, the rest uninstalled long ago.
    QList<int> jogados;
    QSet<int> vistos;
    // Draws until 5000 distinct indices are held; repeats are skipped. This ends because 5000 is
    // far below 150000.
    while (jogados.size() < appsJogados) {
        const int i = static_cast<int>(g.ate(totalApps));
        if (!vistos.contains(i)) {
            vistos.insert(i);
            jogados.append(i);
        }
    }
    QByteArray lc =
        "\"UserLocalConfigStore\"\n{\n\t\"friends\"\n\t{\n\t\t\"PersonaName\"\t\t\"Jogador\"\n"
        "\t}\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n\t\t\t\t"
        "\"apps\"\n\t\t\t\t{\n";
    for (const int i : jogados) {
        lc += "\t\t\t\t\t\"" + QByteArray::number(appId(i)) + "\"\n\t\t\t\t\t{\n";
        lc += "\t\t\t\t\t\t\"LastPlayed\"\t\t\"" +
              QByteArray::number(1400000000 + g.ate(330000000)) + "\"\n";
        lc += "\t\t\t\t\t\t\"Playtime\"\t\t\"" + QByteArray::number(g.ate(30000)) + "\"\n";
        lc += "\t\t\t\t\t\t\"Playtime2wks\"\t\t\"" + QByteArray::number(g.ate(600)) + "\"\n";
        lc +=
            "\t\t\t\t\t\t\"cloud\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"last_sync_state\"\t\t"
            "\"synchronized\"\n\t\t\t\t\t\t}\n\t\t\t\t\t\t\"autocloud\"\n\t\t\t\t\t\t{\n"
            "\t\t\t\t\t\t\t\"lastlaunch\"\t\t\"" +
            QByteArray::number(1600000000 + g.ate(100000000)) +
            "\"\n\t\t\t\t\t\t\t\"lastexit\"\t\t\"" +
            QByteArray::number(1600000000 + g.ate(100000000)) + "\"\n\t\t\t\t\t\t}\n";
        lc += "\t\t\t\t\t}\n";
    }
    lc += "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    if (!gravar(raiz + QStringLiteral("/userdata/12345678/config/localconfig.vdf"), lc)) return 1;

    for (int m = 0; m < manifestos; ++m) {
        // The first 1500 manifests come from played apps, so those are installed. The other 500
        // may name any app, including one that already has a manifest.
        const int i = m < 1500 ? jogados[m] : static_cast<int>(g.ate(totalApps));
        const QByteArray id = QByteArray::number(appId(i));
        // Some installs carry the placeholder name Steam leaves before it knows the app.
        const QByteArray nome = m % 50 == 0 ? "ValveTestApp" + id : "Jogo " + QByteArray::number(i);
        QByteArray t = "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id +
                       "\"\n\t\"universe\"\t\t\"1\"\n\t\"LauncherPath\"\t\t\"C:\\\\Program Files "
                       "(x86)\\\\Steam\\\\steam.exe\"\n\t\"name\"\t\t\"" +
                       nome + "\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"Jogo" +
                       QByteArray::number(i) + "\"\n\t\"LastUpdated\"\t\t\"1700000000\"\n" +
                       "\t\"LastPlayed\"\t\t\"" +
                       QByteArray::number(1400000000 + g.ate(330000000)) +
                       "\"\n\t\"SizeOnDisk\"\t\t\"" + QByteArray::number(g.proximo()) +
                       "\"\n\t\"buildid\"\t\t\"" + QByteArray::number(g.ate(20000000)) +
                       "\"\n\t\"InstalledDepots\"\n\t{\n\t\t\"" + QByteArray::number(appId(i) + 1) +
                       "\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"" + QByteArray::number(g.proximo()) +
                       "\"\n\t\t\t\"size\"\t\t\"" + QByteArray::number(g.proximo()) +
                       "\"\n\t\t}\n\t}\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"brazilian\"\n"
                       "\t}\n\t\"MountedConfig\"\n\t{\n\t\t\"language\"\t\t\"brazilian\"\n\t}\n}\n";
        // m % 3 rotates the libraries: m = 0 goes to Steam, 1 to D/SteamLibrary, 2 to E/Jogos.
        const QString arquivo = bibliotecas[m % 3] + QStringLiteral("/steamapps/appmanifest_") +
                                QString::fromLatin1(id) + QStringLiteral(".acf");
        if (!gravar(arquivo, t)) return 1;
    }
    std::printf(
        "gerado: appinfo.vdf de %.1f MB com %d entradas, localconfig.vdf de %.2f MB com %d "
        "apps, %d manifestos em %lld bibliotecas\n",
        static_cast<double>(appinfo.size()) / 1e6, totalApps, static_cast<double>(lc.size()) / 1e6,
        appsJogados, manifestos, static_cast<long long>(bibliotecas.size()));
    return 0;
}

// Counts the processor time of all the process's threads, so a reader that works in parallel can
// show CPU time above wall time.
double cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int medir(const QString& dir) {
    const QString raiz = dir + QStringLiteral("/Steam");
    const QString arquivo = raiz + QStringLiteral("/appcache/appinfo.vdf");
    const double mb = static_cast<double>(QFileInfo(arquivo).size()) / 1e6;

    double melhor = 1e9, melhorCpu = 1e9;
    std::size_t nomes = 0;
    // Keeping the minimum over 15 runs filters out disturbances from the rest of the machine.
    // nomes comes from the last run.
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        const double c = cpu();
        const lumora::AppInfo info = lumora::readAppInfo(arquivo);
        melhor = std::min(melhor, static_cast<double>(t.nsecsElapsed()) / 1e9);
        melhorCpu = std::min(melhorCpu, cpu() - c);
        nomes = info.names().size();
        // Any message from the reader counts as failure, since the generated file should parse
        // without remarks.
        if (!info.messages().isEmpty()) {
            std::fprintf(stderr, "mensagem inesperada: %s\n", qPrintable(info.messages()[0]));
            return 1;
        }
    }
    std::printf(
        "readAppInfo: %.1f MB, %zu nomes, %.3f s (CPU %.3f s), %.0f MB/s (CPU %.0f MB/s)  "
        "(meta: >= 1000 MB/s)\n",
        mb, nomes, melhor, melhorCpu, mb / melhor, mb / melhorCpu);

    const lumora::SteamInstall install = lumora::discoverSteam(raiz);
    // Dereferences the discovered account without a check, so discoverSteam must find the userdata
    // account that gerar writes.
    const std::vector<lumora::SteamAccount> contas = {*install.account()};
    double melhorLib = 1e9, melhorLibCpu = 1e9;
    qsizetype entradas = 0, semNome = 0;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        const double c = cpu();
        const lumora::Library lib = lumora::readLibrary(install, contas);
        melhorLib = std::min(melhorLib, static_cast<double>(t.nsecsElapsed()) / 1e9);
        melhorLibCpu = std::min(melhorLibCpu, cpu() - c);
        entradas = static_cast<qsizetype>(lib.all().size());
        // Counts entries whose name tests false; some come from the ValveTestApp placeholder
        // manifests.
        semNome = std::count_if(lib.all().begin(), lib.all().end(),
                                [](const lumora::LibraryEntry& e) { return !e.name; });
    }
    std::printf(
        "readLibrary inteiro: %lld entradas (%lld sem nome), %lld bibliotecas, %.3f s "
        "(CPU %.3f s)  (meta: < 0.25 s)\n",
        static_cast<long long>(entradas), static_cast<long long>(semNome),
        static_cast<long long>(install.libraries.size()), melhorLib, melhorLibCpu);
    // The same without the appinfo pass: manifests and localconfig.vdf alone.
    lumora::SteamInstall semRaizes = install;
    // Works on a copy, so install keeps its roots for anything that follows.
    semRaizes.roots.clear();
    double melhorSem = 1e9, melhorSemCpu = 1e9;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        const double c = cpu();
        const lumora::Library lib = lumora::readLibrary(semRaizes, contas);
        melhorSem = std::min(melhorSem, static_cast<double>(t.nsecsElapsed()) / 1e9);
        melhorSemCpu = std::min(melhorSemCpu, cpu() - c);
    }
    std::printf("  dos quais manifestos e localconfig.vdf: %.3f s (CPU %.3f s)\n", melhorSem,
                melhorSemCpu);
    return 0;
}

}  // namespace

// Each mode takes exactly one DIR argument; anything else prints the usage and exits with 2.
int main(int argc, char** argv) {
    const QString modo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (modo == QLatin1String("gerar") && argc == 3) return gerar(QString::fromLocal8Bit(argv[2]));
    if (modo == QLatin1String("medir") && argc == 3) return medir(QString::fromLocal8Bit(argv[2]));
    std::fputs("uso: bench_steam gerar DIR | medir DIR\n", stderr);
    return 2;
}
