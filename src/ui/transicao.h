#pragma once
// Cross-fade between the old and the new step's screen (instant with motion off): 320 ms, the
// incoming screen easing out and the outgoing one easing in, each rising from 2 % of its height
// below its place. During the switch both screens are drawn from snapshots on an overlay, so
// effects inside the screens (the buttons' glow) never nest inside a fading effect.
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace lumora {

class Transicao : public QWidget {
    Q_OBJECT
public:
    explicit Transicao(QWidget* parent = nullptr);
    // Shows `nova`; animates unless this is the first screen.
    void trocar(QWidget* nova);
    QWidget* atual() const { return atual_; }
    bool animando() const { return animacao_.state() == QAbstractAnimation::Running; }

    // Opacity (and rise) of each screen at animation time t in 0..1.
    static double opacidadeEntrando(double t);
    static double opacidadeSaindo(double t);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    class Quadro;
    void terminar();
    QPointer<QWidget> atual_;
    Quadro* quadro_;
    QVariantAnimation animacao_;
};

}  // namespace lumora
