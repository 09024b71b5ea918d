// bench_ui relatorio — the first screen applying a finished scan (see relatorio()).
// bench_ui quadro — paint time of one 1280×800 frame of the installing screen's backdrop
//                   (mosaic, art column darkening, panel area, foot veils): the whole frame and
//                   the part a tick of the loop repaints, beside one opaque 1280×800 blit.
// bench_ui inicio [QUADRO.png] — the real start-up path (theme, fonts, flow, window) up to the
//                   first painted frame of the first screen; prints a line then, for the run
//                   script to time, and saves that frame as it reached the screen when asked.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <time.h>
#endif

#include "apoio/palco_do_fluxo.h"
#include "app/app.h"
#include "core/base/trabalho.h"
#include "ui/janela.h"
#include "ui/mosaico.h"
#include "ui/movimento.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/troca.h"

using namespace lumora;

namespace {

// The UI thread's own processor time in ms: what the work cost, without the time other
// processes held the processor (on a loaded machine the wall time's worst case is mostly that).
double tempoDaThread() {
#ifdef Q_OS_UNIX
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
#else
    return 0;
#endif
}

template <class F>
double mediana(int n, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer c;
        c.start();
        f(i);
        t.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

int quadro() {
    movimento::forcar(true);
    teste::PalcoSemRespostas palco;
    Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
    fluxo.continuar();
    fluxo.instalar(fluxo.opcoes());
    TelaInstalando tela(fluxo);
    tela.resize(1280, 800);
    tela.show();
    auto* mosaico = tela.findChild<Mosaico*>();
    QElapsedTimer espera;
    espera.start();
    while (!mosaico->temImagem() && espera.elapsed() < 5000) QApplication::processEvents();
    if (!mosaico->temImagem()) {
        std::fputs("o mosaico não decodificou\n", stderr);
        return 1;
    }
    // The extended frame is built once the size has settled.
    espera.restart();
    while (espera.elapsed() < 400) QApplication::processEvents();
    QWidget* painel = tela.findChild<QWidget*>(QStringLiteral("painel"));
    const QRect caixa(painel->mapTo(&tela, QPoint(0, 0)), painel->size());
    const int k = tema::raioDoCartao;
    const QRegion tique = QRegion(tela.rect()) - (QRegion(caixa.adjusted(k, 0, -k, 0)) +
                                                  QRegion(caixa.adjusted(0, k, 0, -k)));
    QImage alvo(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const int n = 200;
    // Reference: the cheapest full frame there is, one opaque blit of a finished picture.
    const QImage pronto =
        tela.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double blit = mediana(n, [&](int) {
        QPainter p(&alvo);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, pronto);
    });
    // One frame of the loop as the backdrop paints it, at a moving offset.
    const QImage& img = [&]() -> const QImage& {
        static QImage padrao;
        padrao = QImage(Mosaico::caminhoPadrao());
        padrao = padrao
                     .scaled(padrao.size() * tema::escalaDoMosaico, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
        return padrao;
    }();
    const double soMosaico = mediana(n, [&](int i) {
        QPainter p(&alvo);
        Mosaico::pintar(p, QRectF(0, 0, 1280, 800), img, i / double(n));
    });
    const double inteiro = mediana(n, [&](int) { tela.render(&alvo); });
    const double inteiroRegiao =
        mediana(n, [&](int) { tela.render(&alvo, QPoint(), QRegion(tela.rect())); });
    std::printf("quadro inteiro com regiao retangular: %.3f ms\n", inteiroRegiao);
    const double doTique = mediana(n, [&](int) { tela.render(&alvo, QPoint(), tique); });
    std::printf("referencia: um blit opaco de 1280x800: %.3f ms\n", blit);
    const QImage estendida = Mosaico::tela(QSize(1280, 800), img);
    const double janela = mediana(n, [&](int i) {
        QPainter p(&alvo);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), estendida,
                    QRect(Mosaico::deslocamento(img, i / double(n)), QSize(1280, 800)));
    });
    const double preparo = mediana(9, [&](int) { (void)Mosaico::tela(QSize(1280, 800), img); });
    std::printf("mosaico, preenchimento girado direto (só logo após mudar de tamanho): %.3f ms\n",
                soMosaico);
    std::printf("mosaico, quadro estendido (uma vez por tamanho): %.3f ms\n", preparo);
    std::printf("mosaico, um quadro do laço: %.3f ms  razao %.2f\n", janela, janela / blit);
    std::printf(
        "quadro de um tique do laço (a tela inteira, o que se repinta): %.3f ms  razao %.2f  "
        "(meta: < 4 ms)\n",
        inteiro, inteiro / blit);
    std::printf("quadro de um tique se o painel ficasse de fora (recorte): %.3f ms  razao %.2f\n",
                doTique, doTique / blit);
    return 0;
}

int inicio(QApplication& app, const QString& quadro) {
    configurarAplicacao(app);
    const SetupApp setup(std::nullopt);
    auto fluxo = setup.criarFluxo();
    auto janela = criarJanela(*fluxo);
    // The first screen's frame: the first time it has painted, the frame is on screen.
    struct Olho : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && !visto) {
                visto = true;
                QTimer::singleShot(0, [this] {
                    std::puts("pintou");
                    std::fflush(stdout);
                    // The window system's copy: what was painted, not a fresh rendering.
                    if (!quadro.isEmpty())
                        janela->screen()->grabWindow(janela->winId()).save(quadro);
                    QApplication::quit();
                });
            }
            return QObject::eventFilter(o, e);
        }
        bool visto = false;
        QWidget* janela = nullptr;
        QString quadro;
    } olho;
    olho.janela = janela.get();
    olho.quadro = quadro;
    janela->show();
    for (auto* j : janela->findChildren<Janela*>()) j->installEventFilter(&olho);
    const int codigo = app.exec();
    janela.reset();
    fluxo.reset();
    esperarTrabalhos(2000);
    return codigo;
}

// The first screen receiving a finished scan: the UI-thread time of the longest turn of the
// event loop from the report's arrival to the state being applied (the report view built, the
// cross-fades' pictures taken), beside one full repaint of the same screen. Both must fit a 16-ms
// frame. The first round pays for the glyph caches and is left out.
int relatorio() {
    const QDateTime agora = QDateTime::currentDateTime();
    QList<JogoAchado> jogos;
    for (int i = 0; i < 40; ++i) {
        JogoAchado j;
        j.titulo = QStringLiteral("Jogo número %1").arg(i + 1);
        j.loja = QStringLiteral("Steam");
        j.minutos = i < 10 ? 9000 - i * 700 : i;
        j.ultimaVez = agora.addDays(-i);
        j.instaladoEm = agora.addDays(-400);
        jogos << j;
    }
    QList<Fato> fatos;
    for (int i = 0; i < 6; ++i)
        fatos << Fato{QString::number(i * 17), QStringLiteral("um fato sobre você"),
                      TipoFato::escala};
    const Revelacao r = Revelacao::comFatos(fatos, jogos, 60000, 1);

    std::vector<double> aplicar, pintar, processador;
    QImage quadro(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (int rodada = 0; rodada < 21; ++rodada) {
        std::optional<Emissor<Carga>> emissor;
        OperacoesDaLeitura o;
        o.carregar = [&](const std::optional<QString>&) {
            return Sequencia<Carga>([&](Emissor<Carga> e) { emissor = e; });
        };
        TelaPrimeiroAcesso tela({}, o);
        tela.resize(1280, 800);
        tela.show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        emissor->evento(Carregando{textosDasFases()[3]});
        QApplication::processEvents();
        emissor->evento(Pronto{r});
        // The queued delivery, then each turn after it until the report view is there: the
        // screen may spread the state over turns, and each must fit a frame.
        auto* corpo = tela.findChild<Troca*>(QStringLiteral("corpoDaLeitura"));
        const auto chegou = [corpo] { return qobject_cast<RevelacaoView*>(corpo->atual()); };
        double turno = 0, turnoCpu = 0;
        for (int i = 0; i < 6; ++i) {
            QElapsedTimer t;
            t.start();
            const double cpu = tempoDaThread();
            QCoreApplication::sendPostedEvents();
            turno = std::max(turno, static_cast<double>(t.nsecsElapsed()) / 1e6);
            turnoCpu = std::max(turnoCpu, tempoDaThread() - cpu);
            if (chegou()) break;
        }
        if (!chegou()) {
            std::fputs("o relatório não chegou à tela\n", stderr);
            return 1;
        }
        aplicar.push_back(turno);
        processador.push_back(turnoCpu);
        for (int i = 0; i < 60; ++i) QApplication::processEvents();  // let the fades end
        QElapsedTimer q;
        q.start();
        tela.render(&quadro);  // one whole frame, into a buffer made once

        pintar.push_back(static_cast<double>(q.nsecsElapsed()) / 1e6);
    }
    aplicar.erase(aplicar.begin());
    pintar.erase(pintar.begin());
    processador.erase(processador.begin());
    std::sort(aplicar.begin(), aplicar.end());
    std::sort(pintar.begin(), pintar.end());
    std::sort(processador.begin(), processador.end());
    const double a = aplicar[aplicar.size() / 2], b = pintar[pintar.size() / 2];
    std::printf(
        "referencia: um quadro inteiro da primeira tela com o relatório: %.2f ms (mediana de "
        "20)\n",
        b);
    std::printf(
        "relatório chegando, o turno mais longo (estado aplicado, vista montada): %.2f ms, pior "
        "%.2f ms\n",
        a, aplicar.back());
#ifdef Q_OS_UNIX
    std::printf("  só o processador da thread da interface: %.2f ms, pior %.2f ms\n",
                processador[processador.size() / 2], processador.back());
#endif
    std::printf("razao chegada / quadro: %.2f  (meta: chegada < 16 ms)\n", a / b);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("uso: bench_ui quadro|inicio|relatorio\n", stderr);
        return 2;
    }
    if (args[1] == QLatin1String("inicio")) return inicio(app, args.value(2));
    tema::construirTema(app);
    if (args[1] == QLatin1String("relatorio")) return relatorio();
    return quadro();
}
