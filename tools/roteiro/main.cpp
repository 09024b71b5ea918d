// lumora-roteiro: runs the real setup window and walks it through its steps the way a user
// would (pressing the real buttons), saving a screenshot of each step. For machines without
// a person in front of them: the demo and the screen checks.
//
//   lumora-roteiro PASTA_DE_SAIDA [--pacote=CAMINHO | --pacote-url=… --pacote-sha256=…
//                                  --pacote-tamanho=… [--pacote-autoridade=PEM]]
//   lumora-roteiro --tela=NOME [--estado=ESTADO] SAIDA.png   (one screen or piece, see
//   retratos.cpp)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

#include "app/app.h"
#include "core/base/trabalho.h"
#include "core/fluxo/pacote.h"
#include "retratos.h"
#include "ui/tela.h"
#include "ui/transicao.h"
#include "ui/vista_do_fluxo.h"

namespace {

// saida is set once from the first argument. passo numbers the pictures so the files sort in the
// order they were taken, such as "3-opcoes.png".
QString saida;
int passo = 0;

// Pumps events until at least ms milliseconds have passed, so animations and timers keep running
// during the pause.
void esperar(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Checks pronto between event batches. It returns true as soon as pronto holds, even before any
// events are processed. It returns false once more than ms milliseconds pass without pronto
// holding.
bool esperarAte(const std::function<bool()>& pronto, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pronto()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The pre-increment makes the first picture number 1. Each saved path is printed on standard
// output and flushed, so a caller can read the paths as they appear.
void fotografar(QWidget* janela, const QString& nome) {
    const QString caminho =
        QDir(saida).filePath(QStringLiteral("%1-%2.png").arg(++passo).arg(nome));
    janela->grab().save(caminho);
    std::printf("%s\n", qPrintable(caminho));
    std::fflush(stdout);
}

// Searches only the current screen, by object name, and gives null when there is no screen or no
// such button. Callers that click the result without checking depend on an earlier wait having
// found it.
QAbstractButton* botao(lumora::VistaDoFluxo* vista, const char* nome) {
    QWidget* tela = vista->telaAtual();
    return tela ? tela->findChild<QAbstractButton*>(QString::fromLatin1(nome)) : nullptr;
}

QString texto(lumora::VistaDoFluxo* vista, const char* nome) {
    QWidget* tela = vista->telaAtual();
    auto* l = tela ? tela->findChild<QLabel*>(QString::fromLatin1(nome)) : nullptr;
    return l ? l->text() : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("uso: lumora-roteiro PASTA_DE_SAIDA [--pacote=CAMINHO]\n", stderr);
        return 2;
    }
    lumora::configurarAplicacao(app);
    // --tela= must be the first argument to select single-picture mode. configurarAplicacao has
    // already run, so both modes share it.
    if (args[0].startsWith(QLatin1String("--tela="))) return retratar(args);
    saida = args[0];
    QDir().mkpath(saida);
    // The rest of the command line as the setup's own (--pacote=, --pacote-url=…).
    QString recusa;
    const auto setup =
        lumora::SetupApp::daLinhaDeComando(args, &lumora::PacoteRemoto::deDefines, &recusa);
    if (!recusa.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(recusa));
        return 2;
    }
    auto fluxo = setup.criarFluxo();
    auto janela = lumora::criarJanela(*fluxo);
    // The widget from criarJanela is treated as a VistaDoFluxo without a runtime check, so
    // criarJanela must always return one.
    auto* vista = static_cast<lumora::VistaDoFluxo*>(janela.get());
    janela->show();
    QObject::connect(fluxo.get(), &lumora::Fluxo::aviso,
                     [](const QString& t) { std::fprintf(stderr, "aviso: %s\n", qPrintable(t)); });

    int codigo = 0;
    // singleShot(0) delays the walk until app.exec's loop is running. This way the waits inside
    // pump a live loop, and app.exit can end it.
    QTimer::singleShot(0, [&] {
        // Waits up to 3 s for the screen transition to stop, then 600 ms more for the new screen's
        // own motion to settle.
        auto assentar = [&] {
            esperarAte([&] { return !vista->transicao()->animando(); }, 3000);
            esperar(600);
        };
        // The scan: one picture as each phase starts, then one of what it found.
        auto* primeira = qobject_cast<lumora::TelaPrimeiroAcesso*>(vista->telaAtual());
        const auto& fases = lumora::textosDasFases();
        // Runs only when the first screen is a TelaPrimeiroAcesso. For each phase f, it waits up
        // to 60 s until the phase reaches f or the state leaves Carregando. A timeout or a
        // finished scan stops the phase pictures. For example, a scan that finishes during phase 1
        // gets a picture for phase 0, then the loop breaks.
        for (int f = 0; primeira && f < static_cast<int>(fases.size()); ++f) {
            if (!esperarAte(
                    [&] {
                        return primeira->fase() >= f ||
                               !std::holds_alternative<lumora::Carregando>(primeira->estado());
                    },
                    60000) ||
                !std::holds_alternative<lumora::Carregando>(primeira->estado()))
                break;
            esperar(300);
            fotografar(vista, QStringLiteral("lendo-fase-%1").arg(f));
        }
        // The "chamada" button becoming visible marks the report. The result of this wait is
        // ignored, and the click below dereferences botao's result.
        esperarAte(
            [&] {
                auto* b = botao(vista, "chamada");
                return b && b->isVisible();
            },
            60000);
        assentar();
        esperar(1200);  // the report's entrances and counts
        fotografar(vista, QStringLiteral("primeiro-acesso"));
        // The same button name moves each screen forward: report to options, then options to
        // installing.
        botao(vista, "chamada")->click();
        assentar();
        fotografar(vista, QStringLiteral("opcoes"));
        botao(vista, "chamada")->click();
        esperar(500);
        fotografar(vista, QStringLiteral("instalando"));
        // Waits up to two minutes for either final title. Both titles are matched as exact text.
        const bool acabou = esperarAte(
            [&] {
                const QString t = texto(vista, "titulo");
                return t == QStringLiteral("Pronto, instalado.") ||
                       t == QStringLiteral("A instalação parou");
            },
            120000);
        esperar(700);
        const QString titulo = texto(vista, "titulo");
        fotografar(vista, titulo == QStringLiteral("Pronto, instalado.")
                              ? QStringLiteral("instalado")
                              : QStringLiteral("falhou"));
        // Either a timeout or the failure title ends the run with code 1, after printing the
        // screen's "erro" label.
        if (!acabou || titulo != QStringLiteral("Pronto, instalado.")) {
            std::fprintf(stderr, "a instalação não terminou: %s\n",
                         qPrintable(texto(vista, "erro")));
            codigo = 1;
            app.exit(1);
            return;
        }
        // The real "Abrir o lumora": on success the setup ends with code 0.
        botao(vista, "chamada")->click();
        QTimer::singleShot(15000, [&] {
            std::fputs("o lumora não abriu a tempo\n", stderr);
            app.exit(1);
        });
    });
    // exec returns the value passed to app.exit, so codigo ends up as that value.
    codigo = app.exec();
    // The flow is released first, and esperarTrabalhos is then given 2000 before the program
    // returns.
    fluxo.reset();
    lumora::esperarTrabalhos(2000);
    return codigo;
}
