#include "ui/marca.h"

#include "ui/acessivel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>

#include <optional>

namespace lumora {

namespace {
const QImage& imagemDoLogo() {
    static const QImage img = tema::imagemPng(QStringLiteral(":/assets/marca/logo-branco.png"));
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

namespace {

void vestir(QLabel* l, tema::Estilo estilo, QRgb cor) {
    l->setFont(tema::fonte(estilo));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(cor));
    l->setPalette(p);
}

class RotuloQuebrado : public QLabel {
public:
    RotuloQuebrado(const QString& texto, QWidget* parent) : QLabel(texto, parent) {
        setWordWrap(true);
    }
    QSize sizeHint() const override {
        conferir();
        if (!sh_) sh_ = QLabel::sizeHint();
        return *sh_;
    }
    QSize minimumSizeHint() const override {
        conferir();
        if (!msh_) msh_ = QLabel::minimumSizeHint();
        return *msh_;
    }
    int heightForWidth(int w) const override {
        conferir();
        const auto achada = alturas_.constFind(w);
        if (achada != alturas_.cend()) return *achada;
        const int h = QLabel::heightForWidth(w);
        alturas_.insert(w, h);
        return h;
    }

private:
    // Everything QLabel's own measure of plain text depends on.
    void conferir() const {
        const QMargins m = contentsMargins();
        QString chave = text() + QChar(0x1F) + font().key();
        for (const int v : {m.left(), m.top(), m.right(), m.bottom(), margin(), indent(),
                            static_cast<int>(alignment()), maximumWidth(),
                            static_cast<int>(textFormat()), wordWrap() ? 1 : 0})
            chave += QChar(0x1F) + QString::number(v);
        if (chave == chave_) return;
        chave_ = std::move(chave);
        sh_.reset();
        msh_.reset();
        alturas_.clear();
    }
    mutable QString chave_;
    mutable std::optional<QSize> sh_, msh_;
    mutable QHash<int, int> alturas_;
};

}  // namespace

QLabel* rotulo(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    vestir(l, estilo, cor);
    return l;
}

QLabel* rotuloQuebrado(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent) {
    auto* l = new RotuloQuebrado(texto, parent);
    vestir(l, estilo, cor);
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
