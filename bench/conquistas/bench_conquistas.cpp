// Times readAchievements over a generated Steam root: best of several runs, each with a fresh
// library, so the files are read from the page cache as on a second scan.
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/steam/achievements.h"
#include "core/steam/library.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: bench_conquistas RAIZ CONTA [VEZES]\n");
        return 2;
    }
    const QString raiz = QString::fromLocal8Bit(argv[1]);
    const QStringList contas{QString::fromLocal8Bit(argv[2])};
    const int vezes = argc > 3 ? std::atoi(argv[3]) : 7;
    // Wall time and this process's CPU time: on a shared, loaded machine the CPU time is the
    // steadier of the two.
    const auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    double melhor = 1e9, melhorCpu = 1e9;
    lumora::AchievementScan scan;
    std::size_t apps = 0;
    for (int i = 0; i < vezes; ++i) {
        lumora::Library lib;
        QElapsedTimer t;
        const double c0 = cpu();
        t.start();
        scan = lumora::readAchievements(lib, raiz, contas);
        const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
        if (s < melhor) melhor = s;
        melhorCpu = std::min(melhorCpu, cpu() - c0);
        apps = lib.all().size();
    }
    const double gasto = melhorCpu;
    std::printf(
        "readAchievements: %.4f s (melhor de %d), cpu %.4f s, %zu apps, %d conquistas, "
        "%lld desbloqueios, %lld notas\n",
        melhor, vezes, gasto, apps, scan.totalAchievements, static_cast<long long>(scan.unlocked()),
        static_cast<long long>(scan.notes.size()));
    return scan.notes.isEmpty() ? 0 : 1;
}
