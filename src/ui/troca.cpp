#include "ui/troca.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/movimento.h"
#include "ui/tema.h"

namespace lumora {

Troca::Troca(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    animacao_.setStartValue(0.0);
    animacao_.setEndValue(1.0);
    connect(&animacao_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        if (efeito_) efeito_->setOpacity(t_);
        update();
    });
    connect(&animacao_, &QVariantAnimation::finished, this, [this] { terminar(); });
}

QWidget* Troca::trocar(const QString& chave, QWidget* nova) {
    if (!primeira_ && chave == chave_) {
        delete nova;
        return atual_;
    }
    const bool anima = !primeira_ && movimento::duracao(tema::duracao::troca) > 0;
    primeira_ = false;
    chave_ = chave;

    // What shows now, mid-fade included, becomes the outgoing picture.
    QPixmap antes;
    if (anima && isVisible()) antes = grab();
    animacao_.stop();
    terminar();
    if (atual_) {
        // Deleted once the event that got here, perhaps a click inside it, has returned.
        layout_->removeWidget(atual_);
        atual_->hide();
        atual_->deleteLater();
    }
    atual_ = nova;
    if (nova) {
        layout_->addWidget(nova, 0, Qt::AlignTop);
        nova->show();
    }
    updateGeometry();
    if (antes.isNull()) return atual_;

    saindo_ = antes;
    t_ = 0;
    if (nova) {
        efeito_ = new QGraphicsOpacityEffect(nova);
        efeito_->setOpacity(0);
        nova->setGraphicsEffect(efeito_);
    }
    animacao_.setDuration(tema::duracao::troca);
    animacao_.start();
    update();
    return atual_;
}

void Troca::terminar() {
    saindo_ = QPixmap();
    t_ = 1;
    if (atual_ && efeito_ && atual_->graphicsEffect() == efeito_)
        atual_->setGraphicsEffect(nullptr);
    efeito_ = nullptr;
    update();
}

void Troca::paintEvent(QPaintEvent*) {
    if (saindo_.isNull()) return;
    QPainter p(this);
    p.setOpacity(1.0 - t_);
    p.drawPixmap(QPointF(0, 0), saindo_);
}

}  // namespace lumora
