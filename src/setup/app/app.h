#pragma once
// The application root: settles the package source once and hands the flow its operations.
#include <QString>

#include <memory>
#include <optional>

#include "setup/fluxo/fluxo.h"

class QApplication;
class QWidget;

namespace lumora {

class SetupApp {
public:
    explicit SetupApp(std::optional<QString> pacote);

    const std::optional<QString>& pacote() const { return pacote_; }
    // The real operations: download, unpack, registration with Windows, launch, disk.
    static OperacoesDoFluxo operacoesDoSistema();
    // The flow for this run: local package, remote package, or staged.
    std::unique_ptr<Fluxo> criarFluxo() const;

private:
    std::optional<QString> pacote_;
};

// Application-wide settings: name, theme.
void configurarAplicacao(QApplication& app);
// The one window: title "lumora", the flow as its only screen.
std::unique_ptr<QWidget> criarJanela(Fluxo& fluxo);

}  // namespace lumora
