#include "ui/mosaico.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include "core/base/trabalho.h"
#include "ui/movimento.h"
#include "ui/tema.h"

namespace lumora {

QString Mosaico::caminhoPadrao() {
    tema::trazerRecursos();
    return QStringLiteral(":/packages/lumora_ui/assets/conta/mosaico.webp");
}

int Mosaico::duracaoDoLaco(int altura) {
    return static_cast<int>(
        std::lround(altura * tema::escalaDoMosaico / tema::velocidadeDoMosaico * 1000));
}

Mosaico::Mosaico(QWidget* parent, QString recurso) : QWidget(parent), recurso_(std::move(recurso)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    descida_.setStartValue(0.0);
    descida_.setEndValue(1.0);
    descida_.setEasingCurve(QEasingCurve::Linear);
    descida_.setLoopCount(-1);
    connect(&descida_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        // At 14 px a second the picture moves a whole pixel only every few ticks; the ticks in
        // between would paint the same frame.
        if (!tela_.isNull() && deslocamento(padrao_, t_) == pintado_) return;
        repintar();
    });
    aparecer_.setStartValue(0.0);
    aparecer_.setEndValue(1.0);
    aparecer_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&aparecer_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        aparecimento_ = v.toDouble();
        update();
    });
    // Rebuilt once the size settles, not on every step of a resize.
    preparo_ = new QTimer(this);
    preparo_->setSingleShot(true);
    preparo_->setInterval(120);
    connect(preparo_, &QTimer::timeout, this, [this] { prepararTela(); });
    connect(&movimento::avisos(), &movimento::Avisos::mudou, this, [this] {
        if (isVisible()) andarOuParar();
    });
}

Mosaico::~Mosaico() {
    carga_.cancelar();
}

void Mosaico::showEvent(QShowEvent*) {
    if (!padrao_.isNull())
        andarOuParar();
    else if (!carregando_ && !falhou_)
        carregar();
}

void Mosaico::hideEvent(QHideEvent* e) {
    descida_.stop();
    // A minimised window keeps its image; a backdrop taken off the screen lets it go.
    if (!e->spontaneous()) soltar();
}

void Mosaico::soltar() {
    carga_.cancelar();
    carregando_ = false;
    padrao_ = QImage();
    tela_ = QImage();
    aparecer_.stop();
    aparecimento_ = 0;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    t_ = 0;
}

void Mosaico::carregar() {
    carregando_ = true;
    const QString recurso = recurso_;
    auto decodificar = Sequencia<Decodificado>([recurso](Emissor<Decodificado> e) {
        const bool iniciou = rodarEmThread(
            [e, recurso](std::stop_token parada) {
                Decodificado d;
                QFile f(recurso);
                if (f.open(QIODevice::ReadOnly)) {
                    QByteArray bytes = f.readAll();
                    QBuffer buffer(&bytes);
                    QImageReader leitor(&buffer);  // the first frame only
                    const QImage img = leitor.read();
                    if (!img.isNull() && !parada.stop_requested()) {
                        d.altura = img.height();
                        // Scaled once here rather than on every frame, and with a proper
                        // filter, which also keeps the small drawing free of shimmer.
                        const QSize alvo(std::max(1, static_cast<int>(std::lround(
                                                         img.width() * tema::escalaDoMosaico))),
                                         std::max(1, static_cast<int>(std::lround(
                                                         img.height() * tema::escalaDoMosaico))));
                        d.padrao = img.scaled(alvo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                       .convertToFormat(QImage::Format_RGB32);
                    }
                }
                e.evento(std::move(d));
                e.fim();
            },
            e.parada());
        if (!iniciou) {
            e.evento(Decodificado{});
            e.fim();
        }
    });
    QPointer<Mosaico> eu(this);
    carga_ = decodificar.ouvir([eu](const Decodificado& d) {
        if (!eu) return;
        eu->carregando_ = false;
        // Taken off the screen meanwhile: keep nothing.
        if (!eu->isVisible()) return;
        if (d.padrao.isNull()) {
            eu->falhou_ = true;  // an unreadable asset leaves the backdrop empty
            return;
        }
        eu->descida_.setDuration(duracaoDoLaco(d.altura));
        eu->padrao_ = d.padrao;
        // Faded in rather than popped onto the black column.
        const int ms = movimento::duracao(tema::duracao::troca);
        eu->aparecimento_ = ms > 0 ? 0 : 1;
        if (ms > 0) {
            eu->aparecer_.setDuration(ms);
            eu->aparecer_.start();
        }
        // From now on it covers its whole area: nothing beneath needs painting.
        eu->setAttribute(Qt::WA_OpaquePaintEvent);
        eu->update();
        eu->andarOuParar();
    });
}

void Mosaico::andarOuParar() {
    if (padrao_.isNull()) return;
    if (movimento::desligado()) {
        descida_.stop();
        t_ = 0;
        update();
    } else if (descida_.state() != QAbstractAnimation::Running) {
        descida_.start();
    }
}

void Mosaico::repintar() {
    // The whole area, panel above included: measured cheaper than clipping the panel out,
    // whose rounded box turns the repaint into a many-rectangle clip.
    update();
}

void Mosaico::pintar(QPainter& p, const QRectF& area, const QImage& padrao, double t) {
    const double W = area.width(), H = area.height();
    const double w = padrao.width(), h = padrao.height();  // already at 70 %
    QTransform m;
    m.translate(area.left() + W / 2, area.top() + H / 2);
    m.rotateRadians(tema::anguloDoMosaico);
    m.translate(-w / 2, -H / 2);
    m.translate(0, -(std::tan(tema::anguloDoMosaico) * W / 2 + tema::folgaDoMosaico + t * h));
    QBrush pincel(padrao);
    pincel.setTransform(m);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(area, pincel);
}

QImage Mosaico::tela(QSize tamanho, const QImage& padrao) {
    // Frame t is frame 0 moved by t·h along the tilted axis, up and to the right: (−sin, cos)
    // times t·h in frame 0's coordinates. One period more to the left and below covers all t.
    const double h = padrao.height();
    const int esquerda = static_cast<int>(std::ceil(h * std::sin(tema::anguloDoMosaico))) + 1;
    const int abaixo = static_cast<int>(std::ceil(h * std::cos(tema::anguloDoMosaico))) + 1;
    QImage img(tamanho.width() + esquerda, tamanho.height() + abaixo, QImage::Format_RGB32);
    QPainter p(&img);
    p.translate(esquerda, 0);
    QBrush pincel(padrao);
    QTransform m;
    const double W = tamanho.width(), H = tamanho.height();
    m.translate(W / 2, H / 2);
    m.rotateRadians(tema::anguloDoMosaico);
    m.translate(-padrao.width() / 2.0, -H / 2);
    m.translate(0, -(std::tan(tema::anguloDoMosaico) * W / 2 + tema::folgaDoMosaico));
    pincel.setTransform(m);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(QRectF(-esquerda, 0, img.width(), img.height()), pincel);
    return img;
}

QPoint Mosaico::deslocamento(const QImage& padrao, double t) {
    const double s = t * padrao.height();
    const int esquerda =
        static_cast<int>(std::ceil(padrao.height() * std::sin(tema::anguloDoMosaico))) + 1;
    return {static_cast<int>(std::lround(esquerda - s * std::sin(tema::anguloDoMosaico))),
            static_cast<int>(std::lround(s * std::cos(tema::anguloDoMosaico)))};
}

void Mosaico::prepararTela() {
    if (padrao_.isNull() || size().isEmpty()) return;
    tela_ = tela(size(), padrao_);
    telaPara_ = size();
    update();
}

void Mosaico::paintEvent(QPaintEvent* e) {
    if (padrao_.isNull()) return;  // nothing until the first frame is decoded
    QPainter p(this);
    const bool aparecendo = aparecimento_ < 1;
    if (aparecendo) {
        for (const QRect& r : e->region()) p.fillRect(r, QColor::fromRgba(tema::janela));
        p.setOpacity(aparecimento_);
    }
    if (!tela_.isNull() && telaPara_ == size()) {
        // One copy per frame: the tilted, scaled fill was done once for this size.
        pintado_ = deslocamento(padrao_, t_);
        if (!aparecendo) p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : e->region()) p.drawImage(r.topLeft(), tela_, r.translated(pintado_));
        return;
    }
    // The size just changed: fill directly until the extended frame for it is ready.
    if (!preparo_->isActive()) preparo_->start();
    p.setClipRegion(e->region());
    pintar(p, QRectF(rect()), padrao_, t_);
}

void pintarVeuDoPe(QPainter& p, const QRectF& area) {
    QLinearGradient g(area.topLeft(), area.bottomLeft());
    g.setColorAt(tema::inicioDoVeu, QColor(0, 0, 0, 0));
    g.setColorAt(1.0, tema::comOpacidade(tema::janela, tema::opacidadeDoVeu));
    p.fillRect(area, g);
}

VeuDoPe::VeuDoPe(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VeuDoPe::paintEvent(QPaintEvent*) {
    QPainter p(this);
    pintarVeuDoPe(p, QRectF(rect()));
}

}  // namespace lumora
