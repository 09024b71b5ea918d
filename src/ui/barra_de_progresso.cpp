/*
 * Draws and drives the progress bar. definir clamps the target to 0..1, then either animates the
 * shown fraction toward it or, with motion off, jumps there, and tells accessibility the whole per
 * cent. A second, looping animation drives the shine phase s_ while the bar is active and motion
 * is on. A change in the motion setting stops the glide and re-decides the shine.
 */
#include "ui/barra_de_progresso.h"

#include <QAccessible>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/acessivel.h"
#include "ui/movimento.h"
#include "ui/tema.h"

namespace lumora {

BarraDeProgresso::BarraDeProgresso(const QString& rotuloAcessivel, int altura, QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(altura);
    acessivel::instalar();  // readers get a value, not a description
    setAccessibleName(rotuloAcessivel);
    deslize_.setDuration(tema::duracao::deslizeDaBarra);
    deslize_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&deslize_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        mostrado_ = v.toDouble();
        update();
    });
    brilho_.setDuration(tema::duracao::brilhoDaBarra);
    brilho_.setStartValue(0.0);
    brilho_.setEndValue(1.0);
    brilho_.setLoopCount(-1);
    connect(&brilho_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        s_ = v.toDouble();
        update();
    });
    // When motion is switched off mid-glide, the fill lands on the target at once instead of
    // finishing the animation.
    connect(&movimento::avisos(), &movimento::Avisos::mudou, this, [this](bool semMovimento) {
        if (semMovimento) {
            deslize_.stop();
            mostrado_ = alvo_;
        }
        acertarBrilho();
    });
}

int BarraDeProgresso::porcento() const {
    // floor keeps 0.999 at 99, so 100 appears only at exactly 1. For example, 0.456 gives 45.
    return static_cast<int>(std::floor(alvo_ * 100));
}

void BarraDeProgresso::definir(double valor, bool ativa) {
    valor = std::clamp(valor, 0.0, 1.0);
    ativa_ = ativa;
    // An equal value skips the glide and the accessibility event, but the new ativa still reaches
    // the shine below.
    if (valor != alvo_) {
        alvo_ = valor;
        deslize_.stop();
        if (movimento::desligado()) {
            mostrado_ = valor;  // jumps to the end
            update();
        } else {
            // Starting from the shown value rather than the old target avoids a jump when a new
            // value arrives mid-glide.
            deslize_.setStartValue(mostrado_);
            deslize_.setEndValue(valor);
            deslize_.start();
        }
        QAccessibleValueChangeEvent mudou(this, porcento());
        QAccessible::updateAccessibility(&mudou);
    }
    acertarBrilho();
}

bool BarraDeProgresso::brilhando() const {
    return ativa_ && !movimento::desligado();
}

void BarraDeProgresso::acertarBrilho() {
    if (brilhando()) {
        if (brilho_.state() != QAbstractAnimation::Running) brilho_.start();
    } else {
        brilho_.stop();
        // The phase resets to 0, so a restart begins the sweep from its start.
        s_ = 0;
        update();
    }
}

void BarraDeProgresso::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF trilho(rect());
    const double r = trilho.height() / 2;
    QPainterPath pilula;
    pilula.addRoundedRect(trilho, r, r);
    // Clipping to the pill keeps the fill and its gradient inside the track's rounded ends.
    p.setClipPath(pilula);
    p.fillRect(trilho, QColor::fromRgba(tema::trilho));
    const double largura = mostrado_ * trilho.width();
    if (largura <= 0) return;
    const QRectF cheio(0, 0, largura, trilho.height());
    QBrush tinta(QColor::fromRgba(tema::acento));
    if (brilhando()) {
        // The gradient spans one fill width and slides with s_. Its offset is scaled by the fill
        // width, so the sweep covers the fill whatever its length.
        const double desvio = (s_ * tema::percursoDoBrilho - tema::inicioDoBrilho) * largura;
        QLinearGradient g(desvio, 0, desvio + largura, 0);
        g.setColorAt(tema::faixaDoBrilho[0], QColor::fromRgba(tema::acento));
        g.setColorAt(tema::faixaDoBrilho[1], QColor::fromRgba(tema::acentoRealcado));
        g.setColorAt(tema::faixaDoBrilho[2], QColor::fromRgba(tema::acento));
        tinta = QBrush(g);
    }
    QPainterPath fill;
    fill.addRoundedRect(cheio, r, r);
    p.fillPath(fill, tinta);
}

}  // namespace lumora
