#include "ui/vista_do_fluxo.h"

#include <QVBoxLayout>

#include "ui/aviso.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/transicao.h"

namespace lumora {

VistaDoFluxo::VistaDoFluxo(Fluxo& fluxo, TelaInstalador::EscolherPasta escolherPasta,
                           OperacoesDaLeitura leitura, QWidget* parent)
    : QWidget(parent),
      fluxo_(fluxo),
      escolher_(std::move(escolherPasta)),
      leitura_(std::move(leitura)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    transicao_ = new Transicao(this);
    l->addWidget(transicao_);

    transicao_->trocar(construir(fluxo_.passo()));
    connect(&fluxo_, &Fluxo::passoMudou, this,
            [this](Passo p) { transicao_->trocar(construir(p)); });
    connect(&fluxo_, &Fluxo::aviso, this, &VistaDoFluxo::avisar);
}

QWidget* VistaDoFluxo::telaAtual() const {
    return transicao_->atual();
}

QWidget* VistaDoFluxo::construir(Passo p) {
    switch (p) {
        case Passo::scanner:
            return new TelaPrimeiroAcesso([this] { fluxo_.continuar(); }, leitura_);
        case Passo::instalador:
            return new TelaInstalador(fluxo_, escolher_);
        case Passo::instalando:
            return new TelaInstalando(fluxo_);
    }
    return new QWidget;
}

void VistaDoFluxo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    fluxo_.iniciar();
}

void VistaDoFluxo::avisar(const QString& texto) {
    BarraDeAviso::mostrar(this, texto);
}

}  // namespace lumora
