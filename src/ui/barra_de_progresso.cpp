#include "ui/barra_de_progresso.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/tema.h"

namespace lumora {

BarraDeProgresso::BarraDeProgresso(const QString& rotuloAcessivel, int altura, QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(altura);
    setAccessibleName(rotuloAcessivel);
    setAccessibleDescription(QStringLiteral("0%"));
    deslize_.setDuration(420);
    deslize_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&deslize_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        mostrado_ = v.toDouble();
        update();
    });
    brilho_.setDuration(1600);
    brilho_.setStartValue(0.0);
    brilho_.setEndValue(1.0);
    brilho_.setLoopCount(-1);
    connect(&brilho_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        s_ = v.toDouble();
        update();
    });
}

void BarraDeProgresso::definir(double valor, bool ativa) {
    valor = std::clamp(valor, 0.0, 1.0);
    ativa_ = ativa;
    if (valor != alvo_) {
        alvo_ = valor;
        deslize_.stop();
        deslize_.setStartValue(mostrado_);
        deslize_.setEndValue(valor);
        deslize_.start();
    }
    setAccessibleDescription(QString::number(static_cast<int>(std::floor(valor * 100))) + u'%');
    acertarBrilho();
}

void BarraDeProgresso::acertarBrilho() {
    if (ativa_) {
        if (brilho_.state() != QAbstractAnimation::Running) brilho_.start();
    } else {
        brilho_.stop();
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
    p.setClipPath(pilula);
    p.fillRect(trilho, QColor::fromRgba(tema::trilho));
    const double largura = mostrado_ * trilho.width();
    if (largura <= 0) return;
    const QRectF cheio(0, 0, largura, trilho.height());
    QBrush tinta(QColor::fromRgba(tema::acento));
    if (ativa_) {
        const double desvio = (s_ * 1.3 - 0.65) * largura;
        QLinearGradient g(desvio, 0, desvio + largura, 0);
        g.setColorAt(0.4, QColor::fromRgba(tema::acento));
        g.setColorAt(0.5, QColor::fromRgba(tema::acentoRealcado));
        g.setColorAt(0.6, QColor::fromRgba(tema::acento));
        tinta = QBrush(g);
    }
    QPainterPath fill;
    fill.addRoundedRect(cheio, r, r);
    p.fillPath(fill, tinta);
}

}  // namespace lumora
