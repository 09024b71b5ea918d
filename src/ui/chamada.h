#pragma once
// Buttons: the primary call to action and the secondary pill. Colours come from explicit
// state rules (disabled beats hovered; focus adds a ring), never from a pressed layer.
#include <QAbstractButton>

namespace lumora {

class BotaoBase : public QAbstractButton {
    Q_OBJECT
public:
    BotaoBase(const QString& rotulo, QRgb fundo, QRgb fundoRealcado, QRgb frente,
              const QFont& fonte, QMargins margens, int raio, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QRgb fundo_, fundoRealcado_, frente_;
    QMargins margens_;
    int raio_;
    bool sobre_ = false;
};

// The primary button: 56 high, accent with a soft glow.
class BotaoDeChamada : public BotaoBase {
    Q_OBJECT
public:
    explicit BotaoDeChamada(const QString& rotulo, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

// The secondary button: a pill sized to its label.
class BotaoSecundario : public BotaoBase {
    Q_OBJECT
public:
    explicit BotaoSecundario(const QString& rotulo, QWidget* parent = nullptr);
};

}  // namespace lumora
