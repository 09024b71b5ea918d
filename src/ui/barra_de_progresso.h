#pragma once
// The install's progress bar: a pill track, a fill that glides to each new value and,
// while active, a shine that sweeps across the fill.
#include <QVariantAnimation>
#include <QWidget>

#include "ui/tema.h"

namespace lumora {

class BarraDeProgresso : public QWidget {
    Q_OBJECT
public:
    explicit BarraDeProgresso(const QString& rotuloAcessivel, int altura = tema::alturaDaBarra,
                              QWidget* parent = nullptr);
    void definir(double valor, bool ativa);
    double valorMostrado() const { return mostrado_; }
    int porcento() const;  // the whole per cent reached, as the caption shows it
    // Active and motion on: the shine sweeps across the fill.
    bool brilhando() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void acertarBrilho();
    QVariantAnimation deslize_;  // the fill's glide
    QVariantAnimation brilho_;   // the shine loop
    double alvo_ = 0, mostrado_ = 0, s_ = 0;
    bool ativa_ = false;
};

}  // namespace lumora
