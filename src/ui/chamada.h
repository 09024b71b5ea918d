#pragma once
// Buttons: the primary call to action and the secondary pill. Colours come from the state
// rules of estiloDeBotao (disabled beats hovered; focus adds a ring), never from a pressed
// or hover layer. Reached with Tab; Enter and Space press them.
#include <QAbstractButton>

#include <functional>

#include "ui/tema.h"

namespace lumora {

class Botao : public QAbstractButton {
    Q_OBJECT
public:
    Botao(const QString& rotulo, tema::EstiloDeBotao estilo, std::function<void()> acao,
          QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    tema::EstadoDoBotao estado() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    tema::EstiloDeBotao estilo_;
    bool sobre_ = false;
    bool focoDoTeclado_ = false;  // the ring shows for focus the keyboard brought
};

// The primary button: 56 high, accent on a glow, as wide as its column up to `largura` (0: no
// limit).
class BotaoDeChamada : public Botao {
    Q_OBJECT
public:
    explicit BotaoDeChamada(const QString& rotulo, std::function<void()> acao = {}, int largura = 0,
                            QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;
};

// The secondary button: a pill sized to its label.
class BotaoSecundario : public Botao {
    Q_OBJECT
public:
    explicit BotaoSecundario(const QString& rotulo, std::function<void()> acao = {},
                             QWidget* parent = nullptr);
};

}  // namespace lumora
