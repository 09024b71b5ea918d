#pragma once
// The window's one home: the screen of the flow's current step, cross-faded on each step,
// with transient notices (snack bars) at the bottom.
#include <QWidget>

#include "setup/fluxo/fluxo.h"
#include "ui/instalador.h"
#include "ui/tela.h"

namespace lumora {

class Transicao;

class VistaDoFluxo : public QWidget {
    Q_OBJECT
public:
    // `leitura`: the scan the first screen runs (this PC's by default).
    explicit VistaDoFluxo(Fluxo& fluxo, TelaInstalador::EscolherPasta escolherPasta = {},
                          OperacoesDaLeitura leitura = OperacoesDaLeitura::doSistema(),
                          QWidget* parent = nullptr);
    QWidget* telaAtual() const;
    Transicao* transicao() const { return transicao_; }

protected:
    void showEvent(QShowEvent*) override;

private:
    QWidget* construir(Passo p);
    void avisar(const QString& texto);
    Fluxo& fluxo_;
    TelaInstalador::EscolherPasta escolher_;
    OperacoesDaLeitura leitura_;
    Transicao* transicao_;
};

}  // namespace lumora
