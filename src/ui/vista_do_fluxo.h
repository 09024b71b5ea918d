#pragma once
// The window's one home: the screen of the flow's current step, cross-faded on each step,
// with transient notices (snack bars) at the bottom.
#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <functional>

#include "core/fluxo/fluxo.h"
#include "ui/instalador.h"
#include "ui/tela.h"

namespace lumora {

class Transicao;

// The smallest window the screens are laid out for; with a title bar it fits a 1280x720 screen
// at 150 % (853x440 available).
QSize tamanhoMinimoDaJanela();
// Where the window opens on a screen whose available area is `disponivel`, the frame around
// the client area being `moldura`: 1280x800 where that fits, else as large as fits (never below
// the minimum), centred.
QRect geometriaDaJanela(const QRect& disponivel, const QMargins& moldura);

class VistaDoFluxo : public QWidget {
    Q_OBJECT
public:
    // `leitura`: the scan the first screen runs (this PC's by default).
    explicit VistaDoFluxo(Fluxo& fluxo, TelaInstalador::EscolherPasta escolherPasta = {},
                          OperacoesDaLeitura leitura = OperacoesDaLeitura::doSistema(),
                          QWidget* parent = nullptr);
    QWidget* telaAtual() const;
    // What Enter presses when no control takes it: the screen's main button, or "Tentar de
    // novo" after a failure; none while the screen has no action to offer.
    QAbstractButton* acaoPadrao() const;
    Transicao* transicao() const { return transicao_; }

    // Asked when the window is closed while the install runs: true to cancel it and leave.
    using PerguntarSaida = std::function<bool(QWidget* sobre)>;
    void aoPerguntarSaida(PerguntarSaida p) { perguntar_ = std::move(p); }
    // Closing for good: the install was cancelled and its workers are winding down.
    bool saindo() const { return saindo_; }

protected:
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void cancelarESair();
    QWidget* construir(Passo p);
    void avisar(const QString& texto);
    Fluxo& fluxo_;
    TelaInstalador::EscolherPasta escolher_;
    OperacoesDaLeitura leitura_;
    Transicao* transicao_;
    PerguntarSaida perguntar_;
    bool saindo_ = false;
    bool podeFechar_ = false;
};

// The question asked on closing mid-install, "Continuar instalando" being the default (Enter,
// Escape); true when the player picks "Cancelar e sair".
bool perguntarSaida(QWidget* sobre);
// That question's box, not yet shown (for pictures of it).
QMessageBox* caixaDeSaida(QWidget* sobre);

}  // namespace lumora
