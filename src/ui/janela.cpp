#include "ui/janela.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ui/tema.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora {

namespace {
// The four 8-bit channels of a pixel spread into 16-bit lanes, so one addition moves all four
// running sums (a lane holds at most 255 × the box width, far below 2^16).
inline quint64 emFaixas(quint32 p) {
    const quint64 v = p;
    return (v & 0xFF) | ((v & 0xFF00) << 8) | ((v & 0xFF0000) << 16) | ((v & 0xFF000000) << 24);
}

// a × (256 − w) + b × w, over 256, each channel of two premultiplied pixels at once.
inline quint32 misturar(quint32 a, quint32 b, quint32 w) {
    const quint32 v = 256 - w;
    const quint32 rb = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const quint32 ag = (((a >> 8) & 0xFF00FF) * v + ((b >> 8) & 0xFF00FF) * w) & 0xFF00FF00;
    return rb | ag;
}

// misturar over whole rows, made opaque: `saida`[x] = de[x] × (256 − w) + para[x] × w. This is
// most of the window's first frame, so four pixels at a time where SSE2 is there (the same
// sums in 16-bit lanes, so the same pixels).
void misturarLinha(const quint32* de, const quint32* para, quint32 w, quint32* saida, size_t n) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaco = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i pa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i pb = _mm_set1_epi16(static_cast<short>(w));
    const auto metade = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, pa), _mm_mullo_epi16(b, pb)), 8);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(de + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(para + x));
        const __m128i baixa = metade(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i alta = metade(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(saida + x),
                         _mm_or_si128(_mm_packus_epi16(baixa, alta), opaco));
    }
#endif
    for (; x < n; ++x) saida[x] = 0xFF000000u | misturar(de[x], para[x], w);
}

// One box pass of radius r along rows (or columns) of premultiplied ARGB, running sums, for
// boxes too wide for the lanes below.
void caixaLarga(quint32* px, int n, int passo, int r, std::vector<quint32>& tmp) {
    tmp.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) tmp[static_cast<size_t>(i)] = px[i * passo];
    const quint32 largura = static_cast<quint32>(2 * r + 1);
    quint32 soma[4] = {0, 0, 0, 0};
    auto em = [&](int i) { return tmp[static_cast<size_t>(std::clamp(i, 0, n - 1))]; };
    for (int i = -r; i <= r; ++i)
        for (int c = 0; c < 4; ++c) soma[c] += (em(i) >> (8 * c)) & 0xFF;
    for (int i = 0; i < n; ++i) {
        quint32 v = 0;
        for (int c = 0; c < 4; ++c) v |= ((soma[c] + largura / 2) / largura) << (8 * c);
        px[i * passo] = v;
        const quint32 entra = em(i + r + 1), sai = em(i - r);
        for (int c = 0; c < 4; ++c)
            soma[c] += ((entra >> (8 * c)) & 0xFF) - ((sai >> (8 * c)) & 0xFF);
    }
}

// The same pass for boxes up to 257 wide (every blur the screens use). The
// line is copied with r pixels of its edge value on each side, so no read needs a clamp; the
// rounded division by the box width is a multiplication by its exact reciprocal (a lane's sum
// times the width stays below 2^32).
void caixa(quint32* px, int n, int passo, int r, std::vector<quint32>& tmp) {
    if (2 * r + 1 > 257) return caixaLarga(px, n, passo, r, tmp);
    tmp.resize(static_cast<size_t>(n + 2 * r + 1));
    quint32* t = tmp.data() + r;
    for (int i = 0; i < n; ++i) t[i] = px[i * passo];
    for (int i = 1; i <= r; ++i) {
        t[-i] = t[0];
        t[n - 1 + i] = t[n - 1];
    }
    t[n + r] = t[n - 1];
    const quint32 largura = static_cast<quint32>(2 * r + 1);
    const quint64 inverso = ((quint64(1) << 32) + largura - 1) / largura;
    const quint64 meio = largura / 2;
    quint64 soma = 0;
    for (int i = -r; i <= r; ++i) soma += emFaixas(t[i]);
    for (int i = 0; i < n; ++i) {
        quint32 v = 0;
        for (int c = 0; c < 4; ++c) {
            const quint64 s = ((soma >> (16 * c)) & 0xFFFF) + meio;
            v |= static_cast<quint32>((s * inverso) >> 32) << (8 * c);
        }
        px[i * passo] = v;
        soma += emFaixas(t[i + r + 1]);
        soma -= emFaixas(t[i - r]);
    }
}
}  // namespace

std::array<Disco, 2> discosDosBrilhos(QSizeF t) {
    const auto& a = tema::brilhoDeCima;
    const auto& b = tema::brilhoDeBaixo;
    // Mostly outside the window: only their soft inner parts reach two corners.
    return {
        {{QRectF(t.width() + a.alem2 - a.diametro, -a.alem1, a.diametro, a.diametro), a.opacidade},
         {QRectF(-b.alem1, t.height() + b.alem2 - b.diametro, b.diametro, b.diametro),
          b.opacidade}}};
}

void pintarBrilhos(QImage& img, QSizeF tamanho, QPointF origem, double passo) {
    // Pixel by pixel rather than by a painter's gradient brush: Qt's raster engine hands a fill
    // of this many spans to its thread pool, and starting those threads and waiting for them
    // costs the first frame far more than these few thousand pixels.
    img = std::move(img).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb acento = tema::acento;
    for (const Disco& d : discosDosBrilhos(tamanho)) {
        const QPointF c = d.caixa.center();
        const double raio = d.caixa.width() / 2;
        const QRect alcance =
            QRectF((d.caixa.topLeft() - origem) / passo, d.caixa.size() / passo).toAlignedRect() &
            img.rect();
        for (int y = alcance.top(); y <= alcance.bottom(); ++y) {
            auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
            const double dy = origem.y() + (y + 0.5) * passo - c.y();
            for (int x = alcance.left(); x <= alcance.right(); ++x) {
                const double dx = origem.x() + (x + 0.5) * passo - c.x();
                const double t = std::sqrt(dx * dx + dy * dy) / raio;
                if (t >= 1) continue;
                // The accent at the centre's opacity fading linearly to none at the rim,
                // premultiplied, over what is there.
                const double a = d.opacidade * (1 - t);
                const QRgb p = linha[x];
                const auto canal = [&](int fonte, int fundo) {
                    return static_cast<int>(std::lround(fonte * a + fundo * (1 - a)));
                };
                linha[x] = qRgba(canal(qRed(acento), qRed(p)), canal(qGreen(acento), qGreen(p)),
                                 canal(qBlue(acento), qBlue(p)), canal(255, qAlpha(p)));
            }
        }
    }
}

void desfocar(QImage& img, double sigma) {
    if (sigma <= 0 || img.isNull()) return;
    img = std::move(img).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes whose sizes give the Gaussian's variance.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int menor = static_cast<int>(std::floor(ideal));
    if (menor % 2 == 0) --menor;
    const int maior = menor + 2;
    const double m = std::round((12 * sigma * sigma - 3.0 * menor * menor - 12.0 * menor - 9) /
                                (-4.0 * menor - 4));
    std::vector<quint32> tmp;
    const int w = img.width(), h = img.height();
    const int linha = static_cast<int>(img.bytesPerLine() / 4);
    auto* px = reinterpret_cast<quint32*>(img.bits());
    for (int i = 0; i < 3; ++i) {
        const int r = ((i < m) ? menor : maior) / 2;
        for (int y = 0; y < h; ++y) caixa(px + y * linha, w, 1, r, tmp);
        for (int x = 0; x < w; ++x) caixa(px + x, h, linha, r, tmp);
    }
}

Ampliacao fosco(QSize tamanho, qreal dpr) {
    // The ground under the frost is black and two radial gradients, nothing finer than the
    // blur keeps: it is drawn and blurred at an eighth of the size (sigma ÷ 8) and scaled
    // back, which differs from the full-size blur by at most one level in a channel and costs
    // a sixty-fourth. A margin of three sigmas lets the glows beyond the edges bleed in as
    // they would.
    const double q = 8;
    const double margem = 3 * tema::sigmaDoFosco;
    const QSize pequeno(static_cast<int>(std::ceil((tamanho.width() + 2 * margem) / q)),
                        static_cast<int>(std::ceil((tamanho.height() + 2 * margem) / q)));
    QImage img(pequeno, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromRgba(tema::janela));
    pintarBrilhos(img, QSizeF(tamanho), QPointF(-margem, -margem), q);
    desfocar(img, tema::sigmaDoFosco / q);
    // The tint over it, by hand for the same reason as the glows.
    const QRgb tinta =
        qPremultiply(tema::comOpacidade(tema::superficie, tema::tintaDoFosco).rgba());
    const int resto = 255 - qAlpha(tinta);
    const auto sobre = [resto](int fonte, int fundo) {
        return fonte + (fundo * resto + 127) / 255;
    };
    for (int y = 0; y < img.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = linha[x];
            linha[x] = qRgba(sobre(qRed(tinta), qRed(p)), sobre(qGreen(tinta), qGreen(p)),
                             sobre(qBlue(tinta), qBlue(p)), sobre(qAlpha(tinta), qAlpha(p)));
        }
    }
    const QSize final(static_cast<int>(std::ceil(tamanho.width() * dpr)),
                      static_cast<int>(std::ceil(tamanho.height() * dpr)));
    // Scaled back with bilinear filtering.
    return {img, QRectF(-margem, -margem, pequeno.width() * q, pequeno.height() * q), final, dpr};
}

Ampliacao::Ampliacao(const QImage& fonte, const QRectF& destino, QSize final, qreal dpr)
    : fonte_(fonte.convertToFormat(QImage::Format_ARGB32_Premultiplied)), final_(final), dpr_(dpr) {
    if (fonte_.isNull() || final.isEmpty()) return;
    // Pixel centres placed as a painter's smooth transform places them. Done here, rows then
    // columns, rather than by the painter, whose general path for a scaled image costs several
    // times as much on the window's first frame.
    const auto amostras = [&](int n, int limite, double inicio, double passo) {
        std::vector<Amostra> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double s =
                std::clamp(((i + 0.5) / dpr - inicio) / passo - 0.5, 0.0, double(limite - 1));
            const int a = static_cast<int>(std::floor(s));
            v[static_cast<size_t>(i)] = {a, std::min(a + 1, limite - 1),
                                         static_cast<quint32>(std::lround((s - a) * 256))};
        }
        return v;
    };
    colunas_ =
        amostras(final.width(), fonte_.width(), destino.left(), destino.width() / fonte_.width());
    linhas_ = amostras(final.height(), fonte_.height(), destino.top(),
                       destino.height() / fonte_.height());
}

void Ampliacao::escrever(const QRect& pedida, uchar* destino, qsizetype passo) const {
    const QRect area = pedida & QRect(QPoint(0, 0), final_);
    if (area.isEmpty() || colunas_.empty() || linhas_.empty()) return;
    destino += (area.top() - pedida.top()) * passo + (area.left() - pedida.left()) * 4;
    const auto n = static_cast<size_t>(area.width());
    const Amostra* colunas = colunas_.data() + area.left();
    // Two source rows widened across the area, each kept while the output rows between them
    // last: the rows come in order, so each is widened about once.
    std::vector<quint32> largas(2 * n);
    int em[2] = {-1, -1};
    const auto larga = [&](int y, int manter) -> const quint32* {
        for (int k = 0; k < 2; ++k)
            if (em[k] == y) return largas.data() + k * n;
        const int k = em[0] == manter ? 1 : 0;
        em[k] = y;
        quint32* l = largas.data() + k * n;
        const auto* px = reinterpret_cast<const quint32*>(fonte_.constScanLine(y));
        for (size_t x = 0; x < n; ++x)
            l[x] = misturar(px[colunas[x].a], px[colunas[x].b], colunas[x].w);
        return l;
    };
    for (int y = area.top(); y <= area.bottom(); ++y, destino += passo) {
        const Amostra& s = linhas_[static_cast<size_t>(y)];
        const quint32* de = larga(s.a, s.b);
        const quint32* para = larga(s.b, s.a);
        misturarLinha(de, para, s.w, reinterpret_cast<quint32*>(destino), n);
    }
}

QImage Ampliacao::imagem(const QRect& area) const {
    QImage saida(area.size(), QImage::Format_RGB32);
    if (saida.isNull()) return saida;
    if (!(area & QRect(QPoint(0, 0), final_)).contains(area)) saida.fill(Qt::black);
    escrever(area, saida.bits(), saida.bytesPerLine());
    saida.setDevicePixelRatio(dpr_);
    return saida;
}

QImage ampliarOpaca(const QImage& fonte, const QRectF& destino, QSize final, qreal dpr) {
    return Ampliacao(fonte, destino, final, dpr).imagem(QRect(QPoint(0, 0), final));
}

Janela::Janela(QWidget* conteudo, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(conteudo);
}

const Ampliacao& Janela::foscoPara(qreal dpr) {
    if (!fosco_ || tamanhoDoFosco_ != size() || fosco_->dpr() != dpr) {
        fosco_ = fosco(size(), dpr);
        tamanhoDoFosco_ = size();
        ++calculos_;
    }
    return *fosco_;
}

void Janela::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Where the painter draws into a raster picture (a window's surface, a grab) and only
    // places and scales, the ground is written straight into it: a picture of the window's
    // size in between would cost its fresh pages, more than computing the ground itself.
    QPaintEngine* motor = p.paintEngine();
    const QTransform t = p.deviceTransform();
    if (motor && motor->type() == QPaintEngine::Raster && motor->paintDevice() &&
        motor->paintDevice()->devType() == QInternal::Image && t.type() <= QTransform::TxScale &&
        t.m11() == t.m22() && t.m11() > 0 && !p.hasClipping() && p.opacity() == 1 &&
        p.compositionMode() == QPainter::CompositionMode_SourceOver) {
        auto* superficie = static_cast<QImage*>(motor->paintDevice());
        const QPointF origem = t.map(QPointF(0, 0));
        const QPoint o = origem.toPoint();
        const auto formato = superficie->format();
        if (QPointF(o) == origem &&
            (formato == QImage::Format_RGB32 || formato == QImage::Format_ARGB32 ||
             formato == QImage::Format_ARGB32_Premultiplied)) {
            const Ampliacao& f = foscoPara(t.m11());
            // The system clip is the painted region in the surface's pixels.
            const QRect minha(o, f.tamanho());
            QRegion regiao = motor->systemClip();
            regiao = (regiao.isEmpty() ? QRegion(minha) : regiao & minha) & superficie->rect();
            uchar* bits = superficie->bits();
            const qsizetype passo = superficie->bytesPerLine();
            for (const QRect& r : regiao)
                f.escrever(r.translated(-o), bits + r.top() * passo + r.left() * 4, passo);
            return;
        }
    }
    const qreal dpr = devicePixelRatioF();
    const Ampliacao& f = foscoPara(dpr);
    const QRectF r = e->rect();
    const QRect area =
        QRect(QPoint(static_cast<int>(std::floor(r.left() * dpr)),
                     static_cast<int>(std::floor(r.top() * dpr))),
              QPoint(static_cast<int>(std::ceil((r.left() + r.width()) * dpr)) - 1,
                     static_cast<int>(std::ceil((r.top() + r.height()) * dpr)) - 1)) &
        QRect(QPoint(0, 0), f.tamanho());
    if (area.isEmpty()) return;
    p.drawImage(QRectF(QPointF(area.topLeft()) / dpr, QSizeF(area.size()) / dpr), f.imagem(area));
}

}  // namespace lumora
