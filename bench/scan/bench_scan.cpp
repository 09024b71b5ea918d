// The scan over a large account: the work time of each phase (unpaced), and the longest
// stall of the listener's thread during the paced scan, seen by a 16 ms timer on that thread.
//   bench_scan DIR N   DIR holds the profile written by `run` (environment already pointed at
//                      it), N the Steam games its report must list; exits 1 when a scan's
//                      report is not that account's (Steam not found, facts missing)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <optional>

#include "core/base/trabalho.h"
#include "core/report/modelo.h"
#include "core/scan/carga.h"
#include "core/scan/fonte_io.h"
#include "core/stores/jogo_instalado.h"

using namespace lumora;

namespace {

struct Tempos {
    qint64 procurar = 0, biblioteca = 0, conquistas = 0, montar = 0;
    // The worker's own CPU time in each phase: what the machine's load does not inflate.
    qint64 cpuProcurar = 0, cpuBiblioteca = 0, cpuConquistas = 0, cpuMontar = 0;
};

qint64 cpuDaThread() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

template <class F>
auto medir(qint64& ns, qint64& cpu, F&& f) {
    QElapsedTimer t;
    t.start();
    const qint64 c = cpuDaThread();
    auto r = f();
    ns += t.nsecsElapsed();
    cpu += cpuDaThread() - c;
    return r;
}

LeitoresDoScan medidos(Tempos& tempos) {
    const LeitoresDoScan real = LeitoresDoScan::doSistema();
    LeitoresDoScan l;
    l.procurar = [real, &tempos](const std::optional<QString>& p) {
        return medir(tempos.procurar, tempos.cpuProcurar, [&] { return real.procurar(p); });
    };
    l.lerBiblioteca = [real, &tempos](const SteamInstall& i, const std::vector<SteamAccount>& c) {
        return medir(tempos.biblioteca, tempos.cpuBiblioteca,
                     [&] { return real.lerBiblioteca(i, c); });
    };
    l.lerConquistas = [real, &tempos](Library& lib, const QString& raiz, const QStringList& c) {
        return medir(tempos.conquistas, tempos.cpuConquistas,
                     [&] { return real.lerConquistas(lib, raiz, c); });
    };
    l.montar = [real, &tempos](const Library& a, const AchievementScan& b, const Atividades& c,
                               int n, const QList<JogoInstalado>& d, bool e) {
        return medir(tempos.montar, tempos.cpuMontar,
                     [&] { return real.montar(a, b, c, n, d, e); });
    };
    return l;
}

// Empty when the report is the one of the generated account: its Steam games and the six
// facts; else what is missing. A scan that missed Steam still says "Pronto" from the other
// stores, with none of this.
QString conferir(const Revelacao& r, int jogosSteam) {
    int steam = 0;
    for (const JogoAchado& j : r.jogos())
        if (j.loja == rotulo(Loja::steam)) ++steam;
    QStringList falta;
    if (steam < jogosSteam)
        falta << QStringLiteral("%1 jogos da Steam no relatorio, esperados %2")
                     .arg(steam)
                     .arg(jogosSteam);
    if (r.fatos().size() != 6)
        falta << QStringLiteral("%1 fatos, esperados 6").arg(r.fatos().size());
    if (r.minutosJogados() <= 0) falta << QStringLiteral("nenhum minuto jogado");
    return falta.join(QStringLiteral("; "));
}

// Runs one scan to its end; returns the final state's kind and the longest gap between ticks
// of a 16 ms timer on this thread.
QString rodar(const LeitoresDoScan& leitores, const Relogio& relogio, qint64* maiorParadaNs,
              std::optional<Revelacao>* revelacao) {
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
                               if (const auto* p = std::get_if<Pronto>(&c)) {
                                   final = QStringLiteral("Pronto");
                                   *revelacao = p->revelacao;
                               }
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

// The longest gap between ticks of a 16 ms timer over `duracaoMs` with no scan running: what
// the machine's load alone does to the listener's thread.
qint64 paradaSemVarredura(int duracaoMs) {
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
    QTimer::singleShot(duracaoMs, &laco, &QEventLoop::quit);
    tique.start();
    entreTicks.start();
    laco.exec();
    return maior;
}

double ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Relogio semRitmo = Relogio::doSistema();
    semRitmo.esperar = [](std::chrono::microseconds, std::stop_token) {};

    const int jogosSteam = argc > 2 ? QByteArray(argv[2]).toInt() : 1;
    std::optional<Revelacao> revelacao;
    int falhas = 0;
    const auto conferida = [&](const QString& final) {
        const QString falta = revelacao         ? conferir(*revelacao, jogosSteam)
                              : final.isEmpty() ? QStringLiteral("nenhum estado final")
                                                : final;
        if (falta.isEmpty()) return;
        std::fprintf(stderr, "a varredura nao leu a conta gerada: %s\n", qPrintable(falta));
        ++falhas;
    };

    // Unpaced: best of 3 per phase.
    Tempos melhor{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX,
                  INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    QString final;
    for (int i = 0; i < 3; ++i) {
        Tempos t;
        revelacao.reset();
        final = rodar(medidos(t), semRitmo, nullptr, &revelacao);
        conferida(final);
        melhor.procurar = std::min(melhor.procurar, t.procurar);
        melhor.biblioteca = std::min(melhor.biblioteca, t.biblioteca);
        melhor.conquistas = std::min(melhor.conquistas, t.conquistas);
        melhor.montar = std::min(melhor.montar, t.montar);
        melhor.cpuProcurar = std::min(melhor.cpuProcurar, t.cpuProcurar);
        melhor.cpuBiblioteca = std::min(melhor.cpuBiblioteca, t.cpuBiblioteca);
        melhor.cpuConquistas = std::min(melhor.cpuConquistas, t.cpuConquistas);
        melhor.cpuMontar = std::min(melhor.cpuMontar, t.cpuMontar);
    }
    std::printf("estado final: %s\n", qPrintable(final));
    if (revelacao) {
        int steam = 0;
        for (const JogoAchado& j : revelacao->jogos())
            if (j.loja == rotulo(Loja::steam)) ++steam;
        std::printf("relatorio: %d jogos, %d da Steam, %lld fatos, %lld minutos\n",
                    int(revelacao->jogos().size()), steam,
                    static_cast<long long>(revelacao->fatos().size()),
                    static_cast<long long>(revelacao->minutosJogados()));
    }
    std::printf("fase 0 (descoberta, lojas, atividade): %.1f ms (CPU da thread %.1f ms)\n",
                ms(melhor.procurar), ms(melhor.cpuProcurar));
    std::printf("fase 1 (biblioteca): %.1f ms (CPU da thread %.1f ms)\n", ms(melhor.biblioteca),
                ms(melhor.cpuBiblioteca));
    std::printf("fase 2 (conquistas): %.1f ms (CPU da thread %.1f ms)\n", ms(melhor.conquistas),
                ms(melhor.cpuConquistas));
    std::printf("fase 3 (montagem do relatorio): %.1f ms (CPU da thread %.1f ms)\n",
                ms(melhor.montar), ms(melhor.cpuMontar));
    const qint64 pior =
        std::max({melhor.procurar, melhor.biblioteca, melhor.conquistas, melhor.montar});
    std::printf("razao da fase mais lenta / 250 ms: %.2f\n", ms(pior) / 250.0);

    // Paced, with the real clock: how long the listener's thread ever went without a tick.
    Tempos t;
    qint64 parada = 0;
    QElapsedTimer total;
    total.start();
    revelacao.reset();
    final = rodar(medidos(t), Relogio::doSistema(), &parada, &revelacao);
    const double segundos = ms(total.nsecsElapsed()) / 1000;
    conferida(final);
    const qint64 base = paradaSemVarredura(int(segundos * 1000));
    std::printf("varredura com ritmo: %s em %.2f s\n", qPrintable(final), segundos);
    std::printf(
        "maior intervalo entre tiques de 16 ms na thread do ouvinte: %.1f ms "
        "(razao / 16 ms: %.2f)\n",
        ms(parada), ms(parada) / 16.0);
    std::printf("o mesmo pelo mesmo tempo sem varredura (so a carga da maquina): %.1f ms\n",
                ms(base));
    return falhas == 0 ? 0 : 1;
}
