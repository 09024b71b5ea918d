/*
 * Shows a floating notice at the top of a parent widget. mostrar removes notices already directly
 * under that parent, creates a new one, and schedules its removal after the theme's notice
 * duration. The bar follows its parent's resizes through an event filter to stay centred. An
 * optional action button runs its callback and then removes the bar.
 */
#include "ui/aviso.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "ui/chamada.h"
#include "ui/marca.h"
#include "ui/tema.h"

namespace lumora {

namespace {
constexpr int larguraMaxima = 560;
constexpr int kMargemDoAviso = 24;
}  // namespace

BarraDeAviso* BarraDeAviso::mostrar(QWidget* sobre, const QString& texto,
                                    const QString& rotuloDaAcao, std::function<void()> acao) {
    for (auto* velho : sobre->findChildren<BarraDeAviso*>(QString(), Qt::FindDirectChildrenOnly))
        velho->deleteLater();
    auto* b = new BarraDeAviso(sobre, texto, rotuloDaAcao, std::move(acao));
    b->show();
    b->raise();
    // The timer uses the bar as context, so a bar removed earlier never receives its timeout.
    QTimer::singleShot(tema::duracao::aviso, b, &QObject::deleteLater);
    return b;
}

BarraDeAviso::BarraDeAviso(QWidget* sobre, const QString& texto, const QString& rotuloDaAcao,
                           std::function<void()> acao)
    : QWidget(sobre) {
    setObjectName(QStringLiteral("aviso"));
    setAccessibleName(texto);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(16);
    texto_ = rotulo(texto, tema::Estilo::corpo, tema::textoPrincipal, this);
    texto_->setWordWrap(true);
    texto_->setFont(tema::comoDigitado(texto_->font()));  // a refusal may carry a code
    l->addWidget(texto_, 1);
    if (!rotuloDaAcao.isEmpty()) {
        auto* b = new Botao(
            rotuloDaAcao,
            tema::estiloDeBotao(tema::linha, tema::linhaForte, QMargins(12, 6, 12, 6),
                                tema::fonte(tema::Estilo::corpoForte), tema::acento),
            [this, acao = std::move(acao)] {
                if (acao) acao();
                // The bar removes itself after the action, and also when no action was given.
                deleteLater();
            },
            this);
        l->addWidget(b, 0, Qt::AlignVCenter);
    }
    // Watching the parent lets the bar re-centre and re-wrap when the window is resized.
    sobre->installEventFilter(this);
    auto* sombra = new QGraphicsDropShadowEffect(this);
    sombra->setColor(QColor(0, 0, 0, 160));
    sombra->setBlurRadius(tema::sombraDaChamada);
    sombra->setOffset(0, 4);
    setGraphicsEffect(sombra);
    posicionar();
}

QString BarraDeAviso::texto() const {
    return texto_->text();
}

bool BarraDeAviso::eventFilter(QObject* o, QEvent* e) {
    if (o == parent() && e->type() == QEvent::Resize) posicionar();
    return QWidget::eventFilter(o, e);
}

void BarraDeAviso::posicionar() {
    auto* pai = parentWidget();
    // For example, a 400-wide parent gives min(560, 352) = 352. A parent narrower than 48 gives a
    // negative width, which is clamped to 0.
    const int largura = std::min(larguraMaxima, pai->width() - 2 * kMargemDoAviso);
    setFixedWidth(std::max(0, largura));
    // The layout's height for this width is used when it reports one, since the wrapping label
    // needs it. Otherwise the size hint is used.
    setFixedHeight(layout()->heightForWidth(width()) > 0 ? layout()->heightForWidth(width())
                                                         : sizeHint().height());
    // At the top: every screen keeps its actions in the lower part of the window.
    move((pai->width() - width()) / 2, kMargemDoAviso);
}

void BarraDeAviso::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tema::linha));
    p.drawRoundedRect(QRectF(rect()), tema::raioDoCartao, tema::raioDoCartao);
}

}  // namespace lumora
