// bench_ui quadro — paint time of one 1280×800 frame of the installing screen's backdrop
//                   (mosaic, art column darkening, panel area, foot veils): the whole frame and
//                   the part a tick of the loop repaints, beside one opaque 1280×800 blit.
// bench_ui inicio — the real start-up path (theme, fonts, flow, window) up to the first painted
//                   frame of the first screen; prints a line then, for the run script to time.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/base/trabalho.h"
#include "setup/app/app.h"
#include "ui/janela.h"
#include "ui/mosaico.h"
#include "ui/movimento.h"
#include "ui/progresso.h"
#include "ui/tema.h"

using namespace lumora;

namespace {

OperacoesDoFluxo paradas() {
    OperacoesDoFluxo o;
    o.desempacotarPacote = [](const QString&, const QString&) {
        return Sequencia<Progresso>([](Emissor<Progresso>) {});
    };
    o.registrarInstalacao = [](const RegistroDeInstalacao&) { return Conclusao::vazia(); };
    o.abrirClientInstalado = [](const QString&) { return Conclusao::vazia(); };
    o.lerNecessario = [](const QString&) {
        return Sequencia<std::optional<QString>>::de({std::nullopt});
    };
    o.espacoLivre = [](const QString&) {
        return Sequencia<std::optional<QString>>::de({std::nullopt});
    };
    o.pastaDeInstalacaoPadrao = [] { return QStringLiteral("C:\\lumora"); };
    return o;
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
    Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, paradas());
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

int inicio(QApplication& app) {
    configurarAplicacao(app);
    const SetupApp setup(std::nullopt);
    auto fluxo = setup.criarFluxo();
    auto janela = criarJanela(*fluxo);
    // The first screen's frame: the first time it has painted, the frame is on screen.
    struct Olho : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && !visto) {
                visto = true;
                QTimer::singleShot(0, [] {
                    std::puts("pintou");
                    std::fflush(stdout);
                    QApplication::quit();
                });
            }
            return QObject::eventFilter(o, e);
        }
        bool visto = false;
    } olho;
    janela->show();
    for (auto* j : janela->findChildren<Janela*>()) j->installEventFilter(&olho);
    const int codigo = app.exec();
    janela.reset();
    fluxo.reset();
    esperarTrabalhos(2000);
    return codigo;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("uso: bench_ui quadro|inicio\n", stderr);
        return 2;
    }
    if (args[1] == QLatin1String("inicio")) return inicio(app);
    tema::construirTema(app);
    return quadro();
}
