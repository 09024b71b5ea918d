// The scan over a large account: the work time of each phase (unpaced), and the longest
// stall of the listener's thread during the paced scan, seen by a 16 ms timer on that thread.
//   bench_scan DIR   DIR holds the profile written by `run` (environment already pointed at it)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

#include "core/base/trabalho.h"
#include "core/scan/fonte_io.h"

using namespace lumora;

namespace {

struct Tempos {
    qint64 procurar = 0, biblioteca = 0, conquistas = 0, montar = 0;
};

template <class F>
auto medir(qint64& ns, F&& f) {
    QElapsedTimer t;
    t.start();
    auto r = f();
    ns = t.nsecsElapsed();
    return r;
}

LeitoresDoScan medidos(Tempos& tempos) {
    const LeitoresDoScan real = LeitoresDoScan::doSistema();
    LeitoresDoScan l;
    l.procurar = [real, &tempos](const std::optional<QString>& p) {
        return medir(tempos.procurar, [&] { return real.procurar(p); });
    };
    l.lerBiblioteca = [real, &tempos](const SteamInstall& i, const std::vector<SteamAccount>& c) {
        return medir(tempos.biblioteca, [&] { return real.lerBiblioteca(i, c); });
    };
    l.lerConquistas = [real, &tempos](Library& lib, const QString& raiz, const QStringList& c) {
        qint64 ns = 0;
        auto r = medir(ns, [&] { return real.lerConquistas(lib, raiz, c); });
        tempos.conquistas += ns;
        return r;
    };
    l.montar = [real, &tempos](const Library& a, const AchievementScan& b, const Atividades& c,
                               int n, const QList<JogoInstalado>& d, bool e) {
        return medir(tempos.montar, [&] { return real.montar(a, b, c, n, d, e); });
    };
    return l;
}

// Runs one scan to its end; returns the final state's kind and the longest gap between ticks
// of a 16 ms timer on this thread.
QString rodar(const LeitoresDoScan& leitores, const Relogio& relogio, qint64* maiorParadaNs) {
    QString final;
    QEventLoop laco;
    QElapsedTimer entreTicks;
    qint64 maior = 0;
    QTimer tique;
    tique.setTimerType(Qt::PreciseTimer);
    tique.setInterval(16);
    QObject::connect(&tique, &QTimer::timeout, [&] {
        if (entreTicks.isValid()) maior = std::max(maior, entreTicks.nsecsElapsed());
        entreTicks.restart();
    });
    tique.start();
    entreTicks.start();
    Assinatura a = detail::carregar(std::nullopt, leitores, relogio)
                       .ouvir(
                           [&](const Carga& c) {
                               if (std::holds_alternative<Pronto>(c))
                                   final = QStringLiteral("Pronto");
                               if (std::holds_alternative<SemJogos>(c))
                                   final = QStringLiteral("SemJogos");
                               if (const auto* f = std::get_if<Falhou>(&c))
                                   final = QStringLiteral("Falhou: ") + f->mensagem;
                           },
                           {}, [&] { laco.quit(); });
    laco.exec();
    esperarTrabalhos(10000);
    if (maiorParadaNs) *maiorParadaNs = maior;
    return final;
}

double ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Relogio semRitmo = Relogio::doSistema();
    semRitmo.esperar = [](std::chrono::microseconds, std::stop_token) {};

    // Unpaced: best of 3 per phase.
    Tempos melhor{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    QString final;
    for (int i = 0; i < 3; ++i) {
        Tempos t;
        final = rodar(medidos(t), semRitmo, nullptr);
        melhor.procurar = std::min(melhor.procurar, t.procurar);
        melhor.biblioteca = std::min(melhor.biblioteca, t.biblioteca);
        melhor.conquistas = std::min(melhor.conquistas, t.conquistas);
        melhor.montar = std::min(melhor.montar, t.montar);
    }
    std::printf("estado final: %s\n", qPrintable(final));
    std::printf("fase 0 (descoberta, lojas, atividade): %.1f ms\n", ms(melhor.procurar));
    std::printf("fase 1 (biblioteca): %.1f ms\n", ms(melhor.biblioteca));
    std::printf("fase 2 (conquistas): %.1f ms\n", ms(melhor.conquistas));
    std::printf("fase 3 (montagem do relatorio): %.1f ms\n", ms(melhor.montar));
    const qint64 pior =
        std::max({melhor.procurar, melhor.biblioteca, melhor.conquistas, melhor.montar});
    std::printf("razao da fase mais lenta / 250 ms: %.2f\n", ms(pior) / 250.0);

    // Paced, with the real clock: how long the listener's thread ever went without a tick.
    Tempos t;
    qint64 parada = 0;
    QElapsedTimer total;
    total.start();
    final = rodar(medidos(t), Relogio::doSistema(), &parada);
    std::printf("varredura com ritmo: %s em %.2f s\n", qPrintable(final),
                ms(total.nsecsElapsed()) / 1000);
    std::printf(
        "maior intervalo entre tiques de 16 ms na thread do ouvinte: %.1f ms "
        "(razao / 16 ms: %.2f)\n",
        ms(parada), ms(parada) / 16.0);
    return 0;
}
