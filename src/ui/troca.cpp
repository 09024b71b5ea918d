#include "ui/troca.h"

#include <QGraphicsEffect>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/movimento.h"
#include "ui/tema.h"

namespace lumora {

namespace {

// A picture of `w` over nothing: QWidget::grab paints the palette's ground first, and these
// pictures are laid over the column's own ground. Effects inside (the buttons' glow) draw
// nothing at all into a picture of a hidden widget, so they are off for the picture.
QPixmap foto(QWidget* w) {
    if (w->size().isEmpty()) return {};
    QList<QGraphicsEffect*> desligados;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->graphicsEffect() && c->graphicsEffect()->isEnabled()) {
            c->graphicsEffect()->setEnabled(false);
            desligados << c->graphicsEffect();
        }
    }
    if (w->graphicsEffect() && w->graphicsEffect()->isEnabled()) {
        w->graphicsEffect()->setEnabled(false);
        desligados << w->graphicsEffect();
    }
    const qreal dpr = w->devicePixelRatioF();
    QPixmap p(w->size() * dpr);
    p.setDevicePixelRatio(dpr);
    p.fill(Qt::transparent);
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    for (QGraphicsEffect* e : desligados) e->setEnabled(true);
    return p;
}

}  // namespace

Troca::Troca(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    animacao_.setStartValue(0.0);
    animacao_.setEndValue(1.0);
    connect(&animacao_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
    });
    connect(&animacao_, &QVariantAnimation::finished, this, [this] { terminar(); });
}

QWidget* Troca::trocar(const QString& chave, const std::function<QWidget*()>& fazer) {
    if (!primeira_ && chave == chave_) return atual_;
    const bool anima = !primeira_ && isVisible() && movimento::duracao(tema::duracao::troca) > 0;
    primeira_ = false;
    chave_ = chave;

    // What shows now, mid-fade included, becomes the outgoing picture.
    const QPixmap antes = anima ? foto(this) : QPixmap();
    animacao_.stop();
    terminar();
    if (atual_) {
        // Deleted once the event that got here, perhaps a click inside it, has returned.
        layout_->removeWidget(atual_);
        atual_->hide();
        atual_->deleteLater();
    }
    QWidget* nova = fazer ? fazer() : nullptr;
    atual_ = nova;
    if (nova) layout_->addWidget(nova, 0, preencher_ ? Qt::Alignment() : Qt::AlignTop);
    updateGeometry();
    if (!anima) {
        // Off screen the newcomer shows along with the slot, laid out once at its real size.
        if (nova && isVisible()) nova->show();
        return atual_;
    }

    // Both sides are pictures while the fade runs: nothing on the way out reacts, and no
    // opacity effect has to nest over the pieces' own (the buttons' glow). The newcomer is
    // shown, and its own entrances start, when the fade ends.
    saindo_ = antes;
    if (nova) {
        QSizePolicy sp = nova->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        nova->setSizePolicy(sp);
        layout_->activate();
        entrando_ = foto(nova);
        nova->hide();
    }
    t_ = 0;
    animacao_.setDuration(tema::duracao::troca);
    animacao_.start();
    update();
    return atual_;
}

void Troca::terminar() {
    const bool havia = !saindo_.isNull() || !entrando_.isNull();
    saindo_ = QPixmap();
    entrando_ = QPixmap();
    t_ = 1;
    if (havia && atual_) {
        QSizePolicy sp = atual_->sizePolicy();
        sp.setRetainSizeWhenHidden(false);
        atual_->setSizePolicy(sp);
        atual_->show();
    }
    update();
}

void Troca::paintEvent(QPaintEvent*) {
    if (saindo_.isNull() && entrando_.isNull()) return;
    QPainter p(this);
    if (!saindo_.isNull()) {
        p.setOpacity(1.0 - t_);
        p.drawPixmap(QPointF(0, 0), saindo_);
    }
    if (!entrando_.isNull() && atual_) {
        p.setOpacity(t_);
        p.drawPixmap(atual_->pos(), entrando_);
    }
}

}  // namespace lumora
