#include "ui/transicao.h"

#include <QEasingCurve>
#include <QLayout>
#include <QPainter>

#include "ui/movimento.h"
#include "ui/tema.h"

namespace lumora {

// The overlay that paints the two snapshots while the switch runs.
class Transicao::Quadro : public QWidget {
public:
    explicit Quadro(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QPixmap saindo, entrando;
    double t = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(tema::janela));
        desenhar(p, saindo, opacidadeSaindo(t));  // underneath
        desenhar(p, entrando, opacidadeEntrando(t));
    }

private:
    void desenhar(QPainter& p, const QPixmap& foto, double valor) {
        if (foto.isNull() || valor <= 0) return;
        p.setOpacity(valor);
        p.drawPixmap(QPointF(0, (1.0 - valor) * tema::duracao::subidaDaTroca * height()), foto);
    }
};

Transicao::Transicao(QWidget* parent) : QWidget(parent), quadro_(new Quadro(this)) {
    animacao_.setDuration(tema::duracao::trocaDeTela);
    animacao_.setStartValue(0.0);
    animacao_.setEndValue(1.0);
    connect(&animacao_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        quadro_->t = v.toDouble();
        quadro_->update();
    });
    connect(&animacao_, &QVariantAnimation::finished, this, [this] { terminar(); });
}

double Transicao::opacidadeEntrando(double t) {
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

double Transicao::opacidadeSaindo(double t) {
    // The outgoing screen runs its own animation backwards, through the ease-in curve.
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(1.0 - t);
}

void Transicao::trocar(QWidget* nova) {
    nova->setParent(this);
    nova->setGeometry(rect());
    // The first screen, and every screen with motion off, appears at once.
    if (!atual_ || movimento::desligado()) {
        animacao_.stop();
        if (atual_) {
            atual_->hide();
            atual_->deleteLater();
        }
        atual_ = nova;
        terminar();
        return;
    }
    // What is on screen now (mid-switch: the overlay itself) becomes the outgoing picture.
    quadro_->saindo = animando() ? quadro_->grab() : atual_->grab();
    animacao_.stop();
    atual_->hide();
    atual_->deleteLater();
    atual_ = nova;
    nova->ensurePolished();
    if (nova->layout()) nova->layout()->activate();
    quadro_->entrando = nova->grab();
    nova->hide();
    quadro_->t = 0;
    quadro_->setGeometry(rect());
    quadro_->show();
    quadro_->raise();
    animacao_.start();
}

void Transicao::terminar() {
    quadro_->hide();
    quadro_->saindo = QPixmap();
    quadro_->entrando = QPixmap();
    if (atual_) {
        atual_->setGeometry(rect());
        // Not on screen yet (the first screen, built before the window opens): the screen
        // shows with the window, laid out once at the window's real size instead of twice.
        if (isVisible()) atual_->show();
    }
}

void Transicao::resizeEvent(QResizeEvent*) {
    if (atual_) atual_->setGeometry(rect());
    quadro_->setGeometry(rect());
}

}  // namespace lumora
