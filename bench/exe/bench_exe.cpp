// Executable search benchmark.
//   bench_exe gerar PASTA       a game folder of 20,000 files in 2,000 folders, four levels deep
//   bench_exe buscar PASTA N    runs the search N times; prints the best time and the walk's size
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/games/deteccao.h"

namespace {

// Together with arquivosPorPasta this fixes the tree at 2,000 folders of 10 files each, the 20,000
// files the summary prints as pastas * arquivosPorPasta.
constexpr int pastas = 2000;
constexpr int arquivosPorPasta = 10;

// Linear congruential generator with a fixed seed, so every run of gerar builds the same tree.
// ate(n) keeps the high bits (s >> 33) and reduces them modulo n, giving a value in [0, n); n must
// not be zero.
struct Gerador {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint32_t ate(std::uint32_t n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(s >> 33) % n;
    }
};

// Builds just a PE header: "MZ" at offset 0, and the 32-bit offset at byte 60 pointing to 0x40.
// The "PE\0\0" signature sits at 0x40, with the 16-bit machine field right after it at 0x44. The
// buffer is 0x40 + 24 bytes, so the whole header fits.
QByteArray imagem(quint16 maquina) {
    QByteArray b(0x40 + 24, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    qToLittleEndian<quint32>(0x40, b.data() + 60);
    b.replace(0x40, 4, QByteArray("PE\0\0", 4));
    qToLittleEndian<quint16>(maquina, b.data() + 0x44);
    return b;
}

// When tamanho exceeds the bytes written, resize grows the file, so a file of tens of megabytes
// costs only the header's write. A tamanho of zero or one no larger than the bytes leaves the file
// as written. Returns false on a failed open, a short write or a failed resize.
bool escrever(const QString& caminho, const QByteArray& bytes, qint64 tamanho) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    return tamanho <= bytes.size() || f.resize(tamanho);
}

int gerar(const QString& raiz) {
    struct Pasta {
        QString caminho;
        int nivel;
    };
    // Folder 0, the root "Aventura", is level 0. Its index starts abertas, the list of folders
    // that may still take children.
    std::vector<Pasta> todas{{QDir::cleanPath(raiz + QStringLiteral("/Aventura")), 0}};
    QDir().mkpath(todas[0].caminho);
    Gerador g;
    // Each new folder goes under a random folder of level three or less.
    std::vector<int> abertas{0};
    // Each folder is made with mkdir under an existing parent, named d0000 to d1999 by i. Because
    // mkdir fails on an existing folder, gerar over an already generated tree returns 1.
    for (int i = 0; i < pastas; ++i) {
        const Pasta& pai = todas[abertas[g.ate(std::uint32_t(abertas.size()))]];
        Pasta p{pai.caminho + QStringLiteral("/d%1").arg(i, 4, 10, QLatin1Char('0')),
                pai.nivel + 1};
        if (!QDir().mkdir(p.caminho)) return 1;
        // Only folders below level 4 join abertas, which caps the depth at four levels.
        if (p.nivel < 4) abertas.push_back(int(todas.size()));
        todas.push_back(p);
    }
    const char* extensoes[] = {".dll", ".pak", ".txt", ".json", ".png", ".ogg", ".dat", ".ini"};
    int exes = 0;
    // Starts at 1, so the root holds no files and only the 2,000 subfolders get 10 files each.
    for (std::size_t i = 1; i < todas.size(); ++i) {
        for (int j = 0; j < arquivosPorPasta; ++j) {
            const QString base = todas[i].caminho + QStringLiteral("/f%1").arg(j);
            // sorte lies in [0, 100). For 0 and 1, about 2%, it writes a header-bearing .exe with
            // one of two machine values and a random size under 50,000,000 bytes. For 2 it writes
            // a .exe of plain text, and for 3 a 512-byte .bin. Every other value writes a one-byte
            // file with one of eight extensions.
            const std::uint32_t sorte = g.ate(100);
            bool ok;
            if (sorte < 2) {
                ok = escrever(base + QStringLiteral(".exe"), imagem(sorte ? 0x8664 : 0x014C),
                              qint64(g.ate(50'000'000)));
                // Counts only the header-bearing files; the text-only .exe is left out of exes.
                ++exes;
            } else if (sorte < 3) {
                ok = escrever(base + QStringLiteral(".exe"), "texto", 0);
            } else if (sorte < 4) {
                ok = escrever(base + QStringLiteral(".bin"), QByteArray(512, 'b'), 0);
            } else {
                ok = escrever(base + QString::fromLatin1(extensoes[g.ate(8)]), "x", 0);
            }
            if (!ok) return 1;
        }
    }
    std::printf("gerado: %s, %d pastas, %d arquivos (%d executaveis)\n",
                qPrintable(todas[0].caminho), pastas, pastas * arquivosPorPasta, exes);
    return 0;
}

// Keeps the minimum wall time and the minimum process CPU time (std::clock) over vezes runs, both
// in milliseconds. With vezes of zero or less the loop never runs and 1e300 is printed.
int buscar(const QString& pasta, int vezes) {
    double melhor = 1e300, melhorCpu = 1e300;
    int listagens = 0;
    std::size_t achados = 0;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        const std::clock_t cpu = std::clock();
        t.start();
        const auto r = lumora::detail::executaveisComPontos(pasta, &listagens);
        melhor = std::min(melhor, double(t.nsecsElapsed()) / 1e6);
        melhorCpu = std::min(melhorCpu, double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC);
        achados = r.size();
    }
    std::printf(
        "executaveisDoJogo: %.2f ms (melhor de %d), CPU %.2f ms, %d listagens (limite "
        "2000), %zu executaveis\n",
        melhor, vezes, melhorCpu, listagens, achados);
    // Exit code 3 when the listing count reported through listagens exceeds 2000, the limit named
    // in the printed line.
    return listagens <= 2000 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    // Anything other than "gerar PASTA" or "buscar PASTA N" falls through to the usage message and
    // exit code 2.
    if (argc == 3 && qstrcmp(argv[1], "gerar") == 0) return gerar(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "buscar") == 0)
        return buscar(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::fputs("uso: bench_exe gerar PASTA | buscar PASTA N\n", stderr);
    return 2;
}
