#pragma once
// Cross-fade between the old and the new step's screen: 320 ms, the incoming screen easing
// out and the outgoing one easing in, each rising from 2 % of its height below its place.
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

namespace lumora {

class Transicao : public QWidget {
    Q_OBJECT
public:
    explicit Transicao(QWidget* parent = nullptr);
    // Shows `nova`; animates unless this is the first screen.
    void trocar(QWidget* nova);
    QWidget* atual() const { return atual_; }
    bool animando() const { return animacao_.state() == QAbstractAnimation::Running; }

    // Where a screen is drawn for an animation value v in 0..1 (its own fade-in amount).
    static double opacidadeEntrando(double t);
    static double opacidadeSaindo(double t);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void aplicar(double t);
    void terminar();
    QPointer<QWidget> atual_;
    std::vector<QPointer<QWidget>> saindo_;
    QVariantAnimation animacao_;
};

}  // namespace lumora
