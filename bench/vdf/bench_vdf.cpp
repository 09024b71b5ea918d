// Parser and disk-search benchmarks.
//   bench_vdf gerar VDF JSON   writes a ~10 MB localconfig-like text and the same tree as JSON
//   bench_vdf vdf VDF          parses it repeatedly and prints MB/s (file bytes per second)
//   bench_vdf arvore DIR N     makes a tree of N folders within three levels, no steamapps
//   bench_vdf busca DIR        runs the disk search from DIR and prints time and folders seen
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/steam/busca.h"
#include "core/steam/utf8.h"
#include "core/steam/vdf.h"

namespace {

struct Gerador {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint32_t proximo() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(s >> 33);
    }
    std::uint32_t ate(std::uint32_t n) { return proximo() % n; }
};

// Writes the same tree as KeyValues text and as JSON.
struct Saida {
    QByteArray vdf, json;
    int nivel = 0;
    bool primeiro = true;

    void recuo() { vdf.append(QByteArray(nivel, '\t')); }
    void virgula() {
        if (!primeiro) json.append(',');
        primeiro = false;
    }
    void abrir(const QByteArray& k) {
        recuo();
        vdf += '"' + k + "\"\n";
        recuo();
        vdf += "{\n";
        ++nivel;
        virgula();
        json += '"' + k + "\":{";
        primeiro = true;
    }
    void fechar() {
        --nivel;
        recuo();
        vdf += "}\n";
        json += '}';
        primeiro = false;
    }
    // `valor` is the decoded value; both formats escape " and \ the same way.
    void folha(const QByteArray& k, const QByteArray& valor) {
        QByteArray e = valor;
        e.replace("\\", "\\\\").replace("\"", "\\\"");
        recuo();
        vdf += '"' + k + "\"\t\t\"" + e + "\"\n";
        virgula();
        json += '"' + k + "\":\"" + e + '"';
    }
};

int gerar(const QString& arquivoVdf, const QString& arquivoJson) {
    Gerador g;
    Saida s;
    s.abrir("UserLocalConfigStore");
    s.abrir("Software");
    s.abrir("Valve");
    s.abrir("Steam");
    s.abrir("apps");
    static const char* chaves[] = {"LastPlayed",  "Playtime",  "Playtime2wks", "ViewedLaunchEULA",
                                   "BadgeData",   "autocloud", "cloudenabled", "LaunchOptions",
                                   "LastUpdated", "BuildID"};
    for (int app = 0; app < 24000; ++app) {
        s.abrir(QByteArray::number(10 + app * 10));
        const int n = 5 + static_cast<int>(g.ate(6));
        for (int k = 0; k < n; ++k) {
            if (k == 5) {
                s.abrir("cloud");
                s.folha("last_sync_state", "synchronized");
                s.fechar();
                continue;
            }
            s.folha(chaves[k], QByteArray::number(g.proximo() % 2000000000u));
        }
        s.fechar();
    }
    s.fechar();
    s.fechar();
    s.fechar();
    s.fechar();
    // Long JSON-like values with escapes, as the web storage keeps them.
    s.abrir("WebStorage");
    int i = 0;
    while (s.vdf.size() < 10 * 1000 * 1000) {
        QByteArray v = "{\"version\":" + QByteArray::number(g.ate(9)) +
                       ",\"time\":" + QByteArray::number(g.proximo()) + ",\"data\":[";
        const int itens = 8 + static_cast<int>(g.ate(24));
        for (int j = 0; j < itens; ++j) {
            if (j) v += ',';
            v += "{\"appid\":" + QByteArray::number(g.ate(2000000)) +
                 ",\"path\":\"C:\\\\Games\\\\" + QByteArray::number(j) + "\",\"ok\":true}";
        }
        v += "]}";
        s.folha("CloudStorage_" + QByteArray::number(i++), v);
    }
    s.fechar();
    s.fechar();
    QFile a(arquivoVdf), b(arquivoJson);
    if (!a.open(QIODevice::WriteOnly) || !b.open(QIODevice::WriteOnly)) return 1;
    a.write(s.vdf);
    b.write('{' + s.json + '}');
    std::printf("gerado: %.2f MB de texto, %.2f MB de JSON\n",
                static_cast<double>(s.vdf.size()) / 1e6,
                static_cast<double>(s.json.size() + 2) / 1e6);
    return 0;
}

std::int64_t contarFolhas(const lumora::VdfBlock& b) {
    std::int64_t n = 0;
    for (const auto& e : b.children()) n += e.node.isBlock() ? contarFolhas(*e.node.asBlock()) : 1;
    return n;
}

// CPU time of this thread: the machines these run on are shared, and wall time there mostly
// measures the neighbours. The reference is measured the same way.
double cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int medirVdf(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QByteArray bytes = f.readAll();
    const QString texto = lumora::decodificarUtf8(bytes);
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    double melhorParse = 1e9, melhorTudo = 1e9;
    std::int64_t folhas = 0;
    for (int i = 0; i < 15; ++i) {
        double t = cpu();
        const lumora::VdfBlock raiz = lumora::parseVdf(texto);
        melhorParse = std::min(melhorParse, cpu() - t);
        folhas = contarFolhas(raiz);
        t = cpu();
        const lumora::VdfBlock raiz2 = lumora::parseVdf(lumora::decodificarUtf8(bytes));
        melhorTudo = std::min(melhorTudo, cpu() - t);
    }
    std::printf("parseVdf (arvore completa, %lld folhas, tempo de CPU): %.1f MB/s\n",
                static_cast<long long>(folhas), mb / melhorParse);
    std::printf("UTF-8 estrito + parseVdf: %.1f MB/s\n", mb / melhorTudo);
    return 0;
}

int criarArvore(const QString& base, int n) {
    // Every folder within the search's reach (depth 1 to 3): p<a>/q<b>/r<c>, 47 x 47 per top
    // folder, and no "steamapps" anywhere, so only the budget can stop the search early.
    int criadas = 0;
    QDir raiz(base);
    for (int a = 0; criadas < n; ++a)
        for (int b = 0; b < 47 && criadas < n; ++b)
            for (int c = 0; c < 47 && criadas < n; ++c) {
                raiz.mkpath(QStringLiteral("p%1/q%2/r%3").arg(a).arg(b).arg(c));
                criadas += 1 + (c == 0 ? 1 : 0) + (b == 0 && c == 0 ? 1 : 0);
            }
    std::printf("arvore: %d pastas ate 3 niveis abaixo de %s\n", criadas, qPrintable(base));
    return 0;
}

int medirBusca(const QString& base) {
    std::int64_t visitadas = 0;
    lumora::detail::OpcoesDaBusca o;
    o.visitadas = &visitadas;
    QElapsedTimer t;
    t.start();
    const auto achadas = lumora::detail::procurarSteamApps({base}, o);
    std::printf("busca: %.3f s, %lld pastas visitadas, %zu achadas (orcamento 1,2 s)\n",
                static_cast<double>(t.nsecsElapsed()) / 1e9, static_cast<long long>(visitadas),
                achadas.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const QString modo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (modo == QLatin1String("gerar") && argc == 4)
        return gerar(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (modo == QLatin1String("vdf") && argc == 3) return medirVdf(QString::fromLocal8Bit(argv[2]));
    if (modo == QLatin1String("arvore") && argc == 4)
        return criarArvore(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (modo == QLatin1String("busca") && argc == 3)
        return medirBusca(QString::fromLocal8Bit(argv[2]));
    std::fputs("uso: bench_vdf gerar VDF JSON | vdf VDF | arvore DIR N | busca DIR\n", stderr);
    return 2;
}
