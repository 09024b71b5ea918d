/*
 * Builds the screen for each step of the flow and hands it to a Transicao, rebuilding it on every
 * passoMudou signal. The flow is started when the view is shown, and Enter clicks the current
 * screen's default button. Closing during a running install first asks through perguntar_, which
 * can be replaced. If the player agrees, the install is cancelled, the download stopped and the
 * window disabled. A 50 ms poll then waits until no workers remain, or a minute passes, before
 * podeFechar_ lets close() through. Free functions size and centre the window and build the exit
 * question.
 */
#include "ui/vista_do_fluxo.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/base/trabalho.h"
#include "ui/aviso.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/transicao.h"

namespace lumora {

QSize tamanhoMinimoDaJanela() {
    return {760, 392};
}

QRect geometriaDaJanela(const QRect& disponivel, const QMargins& moldura) {
    const QSize cabe = disponivel.size().shrunkBy(moldura);
    // Example: available 1920x1040 with a frame of 8,31,8,8 gives cabe 1904x1001, so the client is
    // 1280x800 and fora is 1296x839. That yields x = 312 and y = 100, so the client starts at
    // (320,131).
    const QSize cliente = QSize(1280, 800).boundedTo(cabe).expandedTo(tamanhoMinimoDaJanela());
    const QSize fora = cliente.grownBy(moldura);
    // When the minimum client outgrows the available area, the max pins the frame to the area's
    // top-left instead of pushing it off the left or top.
    const int x = disponivel.x() + std::max(0, (disponivel.width() - fora.width()) / 2);
    const int y = disponivel.y() + std::max(0, (disponivel.height() - fora.height()) / 2);
    return {QPoint(x + moldura.left(), y + moldura.top()), cliente};
}

QMessageBox* caixaDeSaida(QWidget* sobre) {
    auto* caixa = new QMessageBox(sobre);
    caixa->setWindowTitle(QStringLiteral("lumora"));
    caixa->setIcon(QMessageBox::Warning);
    caixa->setText(QStringLiteral("A instalação do lumora ainda não terminou."));
    caixa->setInformativeText(
        QStringLiteral("Se sair agora, eu cancelo a instalação e o lumora não fica no seu PC."));
    auto* continuar =
        caixa->addButton(QStringLiteral("Continuar instalando"), QMessageBox::RejectRole);
    auto* sair = caixa->addButton(QStringLiteral("Cancelar e sair"), QMessageBox::DestructiveRole);
    caixa->setDefaultButton(continuar);
    caixa->setEscapeButton(continuar);
    continuar->setObjectName(QStringLiteral("continuarInstalando"));
    sair->setObjectName(QStringLiteral("cancelarESair"));
    return caixa;
}

bool perguntarSaida(QWidget* sobre) {
    // The box has a parent, but unique_ptr deletes it right after exec.
    std::unique_ptr<QMessageBox> caixa(caixaDeSaida(sobre));
    caixa->exec();
    // The choice is read by object name, so the button labels can change freely; closing the box
    // without a button gives false.
    return caixa->clickedButton() &&
           caixa->clickedButton()->objectName() == QLatin1String("cancelarESair");
}

VistaDoFluxo::VistaDoFluxo(Fluxo& fluxo, TelaInstalador::EscolherPasta escolherPasta,
                           OperacoesDaLeitura leitura, QWidget* parent)
    : QWidget(parent),
      fluxo_(fluxo),
      escolher_(std::move(escolherPasta)),
      leitura_(std::move(leitura)),
      perguntar_(&perguntarSaida) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    transicao_ = new Transicao(this);
    l->addWidget(transicao_);

    // This first screen is built before the window opens, so Transicao shows it together with the
    // window.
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
    // Reached only for a Passo value outside the listed cases.
    return new QWidget;
}

void VistaDoFluxo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Runs on every show event, not only the first.
    fluxo_.iniciar();
}

QAbstractButton* VistaDoFluxo::acaoPadrao() const {
    QWidget* tela = telaAtual();
    if (!tela) return nullptr;
    // "chamada" is tried before "deNovo". isVisibleTo(tela) ignores whether the screen itself is
    // hidden, which it is while Transicao fades it in.
    for (const char* nome : {"chamada", "deNovo"}) {
        for (auto* b : tela->findChildren<QAbstractButton*>(QLatin1String(nome)))
            if (b->isVisibleTo(tela) && b->isEnabled()) return b;
    }
    return nullptr;
}

void VistaDoFluxo::keyPressEvent(QKeyEvent* e) {
    // Auto-repeat is skipped, so holding Enter clicks only once.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        if (QAbstractButton* b = acaoPadrao()) {
            b->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void VistaDoFluxo::closeEvent(QCloseEvent* e) {
    // Set only by the wind-down timer below.
    if (podeFechar_) return QWidget::closeEvent(e);
    if (saindo_) return e->ignore();  // already leaving: the workers are still stopping
    auto* instalando = qobject_cast<TelaInstalando*>(telaAtual());
    if (!instalando || !instalando->emAndamento()) return QWidget::closeEvent(e);
    e->ignore();
    // exec runs a nested event loop during the question, in which this view may be destroyed.
    QPointer<VistaDoFluxo> eu(this);
    // An empty perguntar_ keeps the window open.
    const bool sair = perguntar_ && perguntar_(this);
    if (!eu || !sair) return;
    cancelarESair();
}

void VistaDoFluxo::cancelarESair() {
    saindo_ = true;
    // The install may have ended while the question was open; cancelling it then is a no-op.
    if (auto* instalando = qobject_cast<TelaInstalando*>(telaAtual())) instalando->cancelar();
    fluxo_.pararDownload();
    setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The window stays until the download and the unpack have stopped and cleaned up: ending
    // the process under them would leave the half-written files the cancel is undoing. A
    // worker that never stops (a hung disk) gets a minute.
    auto* espera = new QTimer(this);
    auto prazo = std::make_shared<QElapsedTimer>();
    prazo->start();
    connect(espera, &QTimer::timeout, this, [this, espera, prazo] {
        // Polling continues while any worker is active and less than 60000 ms have passed.
        if (trabalhosAtivos() > 0 && prazo->elapsed() < 60000) return;
        espera->stop();
        podeFechar_ = true;
        // Re-enters closeEvent, which now passes because podeFechar_ is true.
        close();
    });
    espera->start(50);
}

void VistaDoFluxo::avisar(const QString& texto) {
    BarraDeAviso::mostrar(this, texto);
}

}  // namespace lumora
