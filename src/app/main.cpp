// lumora-setup: reads the PC, shows the player's report, installs the client.
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/app.h"
#include "app/uma_janela.h"
#include "core/base/trabalho.h"
#include "ui/tema.h"

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // A setup program runs from Downloads: load DLLs from the system folder only, never
    // from beside the executable, where anyone may have dropped one. This comes first: the
    // system DLLs outside KnownDLLs are delay-loaded (CMakeLists.txt) so that none loads
    // before it, and the executable's own imports are held to System32 by its link flags.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
#endif
    QApplication app(argc, argv);
    lumora::UmaSoJanela umaSo;
    if (!umaSo.tomar()) return 0;  // the setup already open comes forward instead
    lumora::configurarAplicacao(app);
    QString recusa;
    const auto setup = lumora::SetupApp::daLinhaDeComando(
        app.arguments(), &lumora::PacoteRemoto::deDefines, &recusa);
    if (!recusa.isEmpty()) {
        std::fprintf(stderr, "lumora-setup: %s\n", qPrintable(recusa));
        QMessageBox::critical(nullptr, QStringLiteral("lumora"), recusa);
        return 2;
    }
    int codigo = 0;
    {
        auto fluxo = setup.criarFluxo();
        auto janela = lumora::criarJanela(*fluxo);
        QObject::connect(&umaSo, &lumora::UmaSoJanela::chamada, janela.get(),
                         [&janela] { lumora::trazerParaFrente(*janela); });
        janela->show();
        // The channel later launches call through lives in the network part, and the mono
        // type is the report's and the next screens': the first frame needs neither.
        lumora::depoisDoPrimeiroQuadro(*janela, [&umaSo] {
            umaSo.ouvirAoFundo();
            lumora::tema::registrarFontes();
        });
        codigo = app.exec();
        // Closing cancels the download; give its worker a moment to stop between chunks.
    }
    lumora::esperarTrabalhos(2000);
    return codigo;
}
