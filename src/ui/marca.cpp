/*
 * Builds the brand widgets and the text widgets the screens use. The logo picture is decoded once
 * and shared by every Logotipo, and marca() and cabecalho() place it in a row beside themed
 * labels. rotulo() and rotuloQuebrado() style a QLabel with vestir(). The wrapping variant keeps
 * its size answers until a key made by conferir() changes. Texto shapes its text once into a
 * QTextLayout and only breaks the lines again when the width differs from the last one. It caches
 * heights per width and its natural size. Divisoria and rolagem() supply a one-pixel rule and a
 * frameless scroll area over the window's ground.
 */
#include "ui/marca.h"

#include "ui/acessivel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include <optional>

namespace lumora {

namespace {
const QImage& imagemDoLogo() {
    // The static is set up on first call only, so every logo shares one decoded image; the raw
    // asset is tried first and the PNG only when it comes back null.
    static const QImage img = [] {
        const QImage pronta = tema::imagemCrua(QStringLiteral(":/assets/marca/logo-branco.rgba"));
        return pronta.isNull() ? tema::imagemPng(QStringLiteral(":/assets/marca/logo-branco.png"))
                               : pronta;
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
    // With no image the logo takes no width but still keeps its height in the row.
    if (img.isNull()) return {0, h};
    // Width follows the picture's proportions, rounded: a 300×100 image at height 22 gives 66.
    return {static_cast<int>(std::lround(double(img.width()) * h / img.height())), h};
}

void Logotipo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // bilinear: the medium quality
    // Drawn into the sizeHint() box, so the image is scaled to the fixed size set in the
    // constructor.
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
    // The stretch takes the spare width, keeping logo and version together at the left.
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
        // Each answer is computed once per key; conferir() runs first so a stale answer is dropped
        // before it is returned.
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
        // Asked only on a miss; every width gets its own entry, cleared when the key changes.
        const int h = QLabel::heightForWidth(w);
        alturas_.insert(w, h);
        return h;
    }

private:
    // Everything QLabel's own measure of plain text depends on.
    void conferir() const {
        const QMargins m = contentsMargins();
        // The 0x1F separator keeps adjacent fields from running together, so text "ab" with font
        // "c" and text "a" with font "bc" give different keys.
        QString chave = text() + QChar(0x1F) + font().key();
        for (const int v : {m.left(), m.top(), m.right(), m.bottom(), margin(), indent(),
                            static_cast<int>(alignment()), maximumWidth(),
                            static_cast<int>(textFormat()), wordWrap() ? 1 : 0})
            chave += QChar(0x1F) + QString::number(v);
        // An identical key keeps all three caches; any difference drops them together.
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

Texto::Texto(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent)
    : QWidget(parent),
      texto_(texto),
      estilo_(estilo),
      fonte_(tema::fonte(estilo)),
      cor_(cor),
      linha_(tema::alturaDaLinha(estilo)) {
    // A style without its own line height falls back to the font's height.
    if (linha_ <= 0) linha_ = QFontMetrics(fonte_).height();
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    acessivel::instalar();  // read as static text
    // Line breaks are read aloud as spaces.
    setAccessibleName(QString(texto).replace(u'\n', u' '));
}

Texto::~Texto() = default;

void Texto::destacarInicio(int n, QRgb cor) {
    // n counts characters from the start of the text; zero or less gives no highlight.
    destaque_ = n;
    corDoDestaque_ = cor;
    layout_.reset();  // the colours are part of the layout's formats
    update();
}

QTextLayout& Texto::disposto(double largura) const {
    if (!layout_) {
        layout_ = std::make_unique<QTextLayout>(
            QString(texto_).replace(u'\n', QChar::LineSeparator), fonte_);
        QTextOption o;
        // A word wider than the column breaks rather than runs out of it.
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_->setTextOption(o);
        if (destaque_ > 0) {
            QTextLayout::FormatRange f;
            f.start = 0;
            f.length = destaque_;
            f.format.setForeground(QColor::fromRgba(corDoDestaque_));
            layout_->setFormats({f});
        }
        // A fresh layout has no lines yet, so the width check below must fail even for the last
        // width.
        larguraDisposta_ = -1;
    }
    // Same width: the lines already broken are reused as they stand.
    if (largura == larguraDisposta_) return *layout_;
    // Breaking the lines again keeps the shaped glyphs: only the first layout shapes.
    QTextLayout& l = *layout_;
    l.beginLayout();
    int n = 0;
    for (QTextLine ln = l.createLine(); ln.isValid(); ln = l.createLine(), ++n) {
        ln.setLineWidth(largura);
        // Half the spare height above the glyphs and half below, as a line box does.
        ln.setPosition(QPointF(0, n * linha_ + (linha_ - (ln.ascent() + ln.descent())) / 2));
    }
    l.endLayout();
    larguraDisposta_ = largura;
    return l;
}

int Texto::heightForWidth(int largura) const {
    // Widths under 1 are treated as 1, so they share one cache entry.
    largura = std::max(largura, 1);
    const auto achada = alturas_.constFind(largura);
    if (achada != alturas_.cend()) return *achada;
    // Empty text still measures one line, so the widget never collapses to zero height.
    const int h = std::max(1, disposto(largura).lineCount()) * linha_;
    alturas_.insert(largura, h);
    return h;
}

QSize Texto::sizeHint() const {
    if (tamanho_) return *tamanho_;
    // At a width this large only the "\n" breaks split lines, giving the natural, unwrapped size.
    const QTextLayout& l = disposto(1e6);
    double largura = 0;
    for (int i = 0; i < l.lineCount(); ++i)
        largura = std::max(largura, l.lineAt(i).naturalTextWidth());
    // The widest line is rounded up and given a pixel to spare: 123.4 becomes 125.
    tamanho_ = QSize(static_cast<int>(std::ceil(largura)) + 1, std::max(1, l.lineCount()) * linha_);
    return *tamanho_;
}

QSize Texto::minimumSizeHint() const {
    // Zero minimum width lets a layout narrow the text freely; heightForWidth() supplies the
    // height it then needs.
    return {0, linha_};
}

void Texto::paintEvent(QPaintEvent*) {
    // Breaks the lines at the current width, or reuses them when it matches the last width.
    const QTextLayout& l = disposto(width());
    QPainter p(this);
    p.setPen(QColor::fromRgba(cor_));
    l.draw(&p, QPointF(0, 0));
}

Divisoria::Divisoria(Qt::Orientation o, QWidget* parent) : QWidget(parent) {
    // One pixel thick across its axis, growing along the other.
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
    // The content follows the viewport's width, and with no horizontal bar it wraps to that width
    // instead of scrolling sideways.
    r->setWidgetResizable(true);
    r->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    r->setWidget(conteudo);
    // Over the window's own ground: setWidget() turns the content's fill on.
    r->viewport()->setAutoFillBackground(false);
    conteudo->setAutoFillBackground(false);
    return r;
}

}  // namespace lumora
