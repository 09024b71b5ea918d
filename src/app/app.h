#pragma once
// The application root: settles the package source once and hands the flow its operations.
#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>

#include "core/fluxo/fluxo.h"

class QApplication;
class QWidget;

namespace lumora {

class SetupApp {
public:
    // Where the remote package comes from when no local one is named: the build-time
    // settings in the program, other settings in tests.
    using RemotoDosDefines = std::function<std::optional<PacoteRemoto>()>;

    explicit SetupApp(std::optional<QString> pacote,
                      RemotoDosDefines remotoDosDefines = &PacoteRemoto::deDefines);
    // From the whole command line, the program's own name first. A package to download
    // named there (--pacote-url=…) replaces the build-time one; when those options are
    // refused, `erro` gets the reason and the caller should not start.
    static SetupApp daLinhaDeComando(const QStringList& argumentos,
                                     RemotoDosDefines remotoDosDefines = &PacoteRemoto::deDefines,
                                     QString* erro = nullptr);

    const std::optional<QString>& pacote() const { return pacote_; }
    // The real operations: download, unpack, registration with Windows, launch, disk.
    static OperacoesDoFluxo operacoesDoSistema();
    // The flow for this run: local package, remote package, or staged.
    std::unique_ptr<Fluxo> criarFluxo() const;
    // The end of the program once the client has started; the process exit unless set (tests).
    void aoEncerrar(std::function<void()> encerrar) { encerrar_ = std::move(encerrar); }

private:
    std::optional<QString> pacote_;
    RemotoDosDefines remotoDosDefines_;
    QString autoridades_;  // PEM file trusted for the download instead of the system's store
    std::function<void()> encerrar_;
};

// Application-wide settings: name, theme.
void configurarAplicacao(QApplication& app);
// The one window: title "lumora", the flow as its only screen.
std::unique_ptr<QWidget> criarJanela(Fluxo& fluxo);
// Runs `fazer` once `janela` has painted its first frame (queued after it), or `espera` ms
// after this call if it has not by then (a window opened minimised).
void depoisDoPrimeiroQuadro(QWidget& janela, std::function<void()> fazer, int espera = 250);
// Shows the window over the others, restored if it was minimised.
void trazerParaFrente(QWidget& janela);

}  // namespace lumora
