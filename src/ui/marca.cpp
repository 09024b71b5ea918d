#include "ui/marca.h"

#include "ui/acessivel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace lumora {

namespace {
const QImage& imagemDoLogo() {
    static const QImage img = [] {
        tema::registrarFontes();  // also brings in the resources
        return QImage(QStringLiteral(":/assets/marca/logo-branco.png"));
    }();
    return img;
}
}  // namespace

Logotipo::Logotipo(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("lumora"));
    setFixedSize(sizeHint());
}

QSize Logotipo::sizeHint() const {
    const QImage& img = imagemDoLogo();
    const int h = tema::alturaDoLogotipo;
    if (img.isNull()) return {0, h};
    return {static_cast<int>(std::lround(double(img.width()) * h / img.height())), h};
}

void Logotipo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // bilinear: the medium quality
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(sizeHint())), imagemDoLogo());
}

QWidget* marca(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(tema::vaoDaMarca);
    l->addWidget(new Logotipo(w), 0, Qt::AlignVCenter);
    l->addWidget(rotulo(QStringLiteral("v0.1"), tema::Estilo::monoPequeno, tema::textoApagado, w),
                 0, Qt::AlignVCenter);
    l->addStretch(1);
    return w;
}

QWidget* cabecalho(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedHeight(tema::alturaDoCabecalho);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(tema::vaoDaMarca);
    l->addWidget(new Logotipo(w), 0, Qt::AlignVCenter);
    auto* ponto = rotulo(QStringLiteral("·"), tema::Estilo::titulo, tema::linhaForte, w);
    acessivel::decoracao(ponto);
    l->addWidget(ponto, 0, Qt::AlignVCenter);
    l->addWidget(
        rotulo(QStringLiteral("rewards gaming"), tema::Estilo::pequenoForte, tema::acento, w), 0,
        Qt::AlignVCenter);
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

Divisoria::Divisoria(Qt::Orientation o, QWidget* parent) : QWidget(parent) {
    if (o == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divisoria::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(tema::linha));
}

QWidget* divisoria(Qt::Orientation o, QWidget* parent) {
    return new Divisoria(o, parent);
}

QScrollArea* rolagem(QWidget* conteudo, QWidget* parent) {
    auto* r = new QScrollArea(parent);
    r->setFrameShape(QFrame::NoFrame);
    r->setFocusPolicy(Qt::NoFocus);
    r->setWidgetResizable(true);
    r->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    r->viewport()->setAutoFillBackground(false);
    conteudo->setAutoFillBackground(false);
    r->setWidget(conteudo);
    return r;
}

}  // namespace lumora
