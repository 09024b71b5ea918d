#include "ui/vista_do_fluxo.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/transicao.h"

namespace lumora {

VistaDoFluxo::VistaDoFluxo(Fluxo& fluxo, TelaInstalador::EscolherPasta escolherPasta,
                           QWidget* parent)
    : QWidget(parent), fluxo_(fluxo), escolher_(std::move(escolherPasta)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    transicao_ = new Transicao(this);
    l->addWidget(transicao_);
    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("aviso"));
    aviso_->setFont(tema::fonte(tema::Estilo::corpo));
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px;"
                                         " padding: 14px 16px; }")
                              .arg(tema::css(tema::linha), tema::css(tema::textoPrincipal)));
    aviso_->hide();

    transicao_->trocar(construir(fluxo_.passo()));
    connect(&fluxo_, &Fluxo::passoMudou, this, [this](Passo p) { transicao_->trocar(construir(p)); });
    connect(&fluxo_, &Fluxo::aviso, this, &VistaDoFluxo::avisar);
}

QWidget* VistaDoFluxo::telaAtual() const { return transicao_->atual(); }

QWidget* VistaDoFluxo::construir(Passo p) {
    switch (p) {
    case Passo::scanner:
        return new TelaPrimeiroAcesso([this] { fluxo_.continuar(); });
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
    aviso_->setText(texto);
    aviso_->show();
    aviso_->raise();
    resizeEvent(nullptr);
    QTimer::singleShot(4000, aviso_, &QWidget::hide);
}

void VistaDoFluxo::resizeEvent(QResizeEvent*) {
    const int largura = std::min(560, width() - 48);
    aviso_->setFixedWidth(largura);
    aviso_->adjustSize();
    aviso_->move((width() - largura) / 2, height() - aviso_->height() - 24);
}

}  // namespace lumora
