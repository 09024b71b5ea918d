#include "ui/janela.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace lumora {

namespace {
void brilho(QPainter& p, QRectF disco, double opacidade) {
    QRadialGradient g(disco.center(), disco.width() / 2);
    QColor c = QColor::fromRgba(tema::acento);
    c.setAlphaF(static_cast<float>(opacidade));
    g.setColorAt(0, c);
    c.setAlphaF(0);
    g.setColorAt(1, c);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(disco);
}
}  // namespace

Janela::Janela(QWidget* conteudo, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(conteudo);
}

void Janela::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgba(tema::janela));
    const double w = width(), h = height();
    // Mostly outside the window: only their soft inner parts reach two corners.
    brilho(p, QRectF(w + 160 - 640, -200, 640, 640), 0.22);
    brilho(p, QRectF(-140, h + 220 - 520, 520, 520), 0.14);
    // The frosted layer: the glows are already soft, so the tint alone gives the look.
    QColor veu = QColor::fromRgba(tema::superficie);
    veu.setAlphaF(0.8f);
    p.fillRect(rect(), veu);
}

Logotipo::Logotipo(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("lumora"));
    setFixedHeight(22);
}

QSize Logotipo::sizeHint() const {
    QFont f = tema::fonte(tema::Estilo::tituloPequeno);
    f.setPixelSize(22);
    f.setWeight(QFont::Bold);
    return {QFontMetrics(f).horizontalAdvance(QStringLiteral("lumora")) + 12, 22};
}

void Logotipo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = tema::fonte(tema::Estilo::tituloPequeno);
    f.setPixelSize(22);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("lumora"));
    // The accent dot that closes the wordmark.
    const int x = QFontMetrics(f).horizontalAdvance(QStringLiteral("lumora")) + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tema::acento));
    p.drawEllipse(QRectF(x, height() - 8.0, 5, 5));
}

QWidget* cabecalho(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedHeight(tema::alturaDoCabecalho);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(new Logotipo(w));
    l->addWidget(rotulo(QStringLiteral("·"), tema::Estilo::titulo, tema::linhaForte, w));
    l->addWidget(rotulo(QStringLiteral("rewards gaming"), tema::Estilo::pequenoForte, tema::acento, w));
    l->addStretch(1);
    return w;
}

QLabel* rotulo(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    l->setFont(tema::fonte(estilo));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(cor));
    l->setPalette(p);
    return l;
}

}  // namespace lumora
