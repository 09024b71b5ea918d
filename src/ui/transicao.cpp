#include "ui/transicao.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>

namespace lumora {

namespace {
void posicionar(QWidget* w, const QRect& area, double valor) {
    const int dy = static_cast<int>((1.0 - valor) * 0.02 * area.height());
    w->setGeometry(area.translated(0, dy));
    if (auto* ef = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()))
        ef->setOpacity(valor);
}
}  // namespace

Transicao::Transicao(QWidget* parent) : QWidget(parent) {
    animacao_.setDuration(320);
    animacao_.setStartValue(0.0);
    animacao_.setEndValue(1.0);
    connect(&animacao_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { aplicar(v.toDouble()); });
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
    if (!atual_) {
        atual_ = nova;
        nova->setGeometry(rect());
        nova->show();
        return;
    }
    if (animando()) animacao_.stop();
    saindo_.push_back(atual_);
    for (auto& w : saindo_)
        if (w && !w->graphicsEffect()) w->setGraphicsEffect(new QGraphicsOpacityEffect(w));
    atual_ = nova;
    nova->setGraphicsEffect(new QGraphicsOpacityEffect(nova));
    nova->show();
    nova->raise();  // the outgoing screens lie underneath
    aplicar(0.0);
    animacao_.start();
}

void Transicao::aplicar(double t) {
    for (auto& w : saindo_)
        if (w) posicionar(w, rect(), opacidadeSaindo(t));
    if (atual_) posicionar(atual_, rect(), saindo_.empty() ? 1.0 : opacidadeEntrando(t));
}

void Transicao::terminar() {
    for (auto& w : saindo_)
        if (w) w->deleteLater();
    saindo_.clear();
    if (atual_) {
        atual_->setGraphicsEffect(nullptr);  // screens render directly once still
        atual_->setGeometry(rect());
    }
}

void Transicao::resizeEvent(QResizeEvent*) {
    aplicar(animando() ? animacao_.currentValue().toDouble() : 1.0);
}

}  // namespace lumora
