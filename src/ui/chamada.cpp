#include "ui/chamada.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>

namespace lumora {

Botao::Botao(const QString& rotulo, tema::EstiloDeBotao estilo, std::function<void()> acao,
             QWidget* parent)
    : QAbstractButton(parent), estilo_(std::move(estilo)) {
    setText(rotulo);
    setAccessibleName(rotulo);
    setFont(estilo_.fonte());
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click does not leave it focused (the ring is for the keyboard).
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    if (acao) connect(this, &QAbstractButton::clicked, this, [acao = std::move(acao)] { acao(); });
}

QSize Botao::sizeHint() const {
    const QFontMetrics fm(font());
    const QMargins m = estilo_.espaco();
    return {fm.horizontalAdvance(text()) + m.left() + m.right() + 2,
            (estilo_.linha() > 0 ? estilo_.linha() : fm.height()) + m.top() + m.bottom()};
}

QSize Botao::minimumSizeHint() const {
    return sizeHint();
}

tema::EstadoDoBotao Botao::estado() const {
    return {!isEnabled(), sobre_, hasFocus() && focoDoTeclado_, isDown()};
}

bool Botao::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::HoverEnter:
        case QEvent::Enter:
            sobre_ = true;
            update();
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            sobre_ = false;
            update();
            break;
        default:
            break;
    }
    return QAbstractButton::event(e);
}

void Botao::focusInEvent(QFocusEvent* e) {
    // The window handing its first control the focus when it opens is no reason for a ring;
    // focus coming back (a dialog closed, the window reactivated) keeps what it had.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        focoDoTeclado_ = e->reason() == Qt::TabFocusReason ||
                         e->reason() == Qt::BacktabFocusReason ||
                         e->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(e);
}

void Botao::keyPressEvent(QKeyEvent* e) {
    focoDoTeclado_ = true;
    // Space is the button's own; Enter presses it too, as on the web and in the toolkit's
    // default buttons.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void Botao::paintEvent(QPaintEvent*) {
    const tema::AparenciaDoBotao a = estilo_.em(estado());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double raio = std::min<double>(a.raio, r.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(a.fundo));
    p.drawRoundedRect(r, raio, raio);
    if (a.anel > 0) {
        const double meio = a.anel / 2.0;  // the ring lies inside the edge
        p.setPen(QPen(QColor::fromRgba(tema::textoPrincipal), a.anel));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(meio, meio, -meio, -meio), raio - meio, raio - meio);
    }
    p.setPen(QColor::fromRgba(a.frente));
    p.setFont(a.fonte);
    p.drawText(rect().marginsRemoved(a.espaco), Qt::AlignCenter, text());
}

BotaoDeChamada::BotaoDeChamada(const QString& rotulo, std::function<void()> acao, int largura,
                               QWidget* parent)
    : Botao(rotulo,
            tema::estiloDeBotao(tema::acento, tema::acentoRealcado, tema::espacoDaChamada,
                                tema::fonteDaChamada(), tema::sobreAcento)
                .comRaio(tema::raioDoCartao)
                .comLinha(20),
            std::move(acao), parent) {
    setFixedHeight(tema::alturaDaChamada);
    // A narrow window gets a narrower button rather than one cut by its column.
    if (largura > 0) setMaximumWidth(largura);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* sombra = new QGraphicsDropShadowEffect(this);
    sombra->setColor(QColor::fromRgba(tema::brilho));
    sombra->setBlurRadius(tema::sombraDaChamada);
    sombra->setOffset(0, 0);
    setGraphicsEffect(sombra);
    sombra->setEnabled(isEnabled());
}

void BotaoDeChamada::changeEvent(QEvent* e) {
    // A disabled call to action does not glow: the glow says "press me".
    if (e->type() == QEvent::EnabledChange && graphicsEffect())
        graphicsEffect()->setEnabled(isEnabled());
    Botao::changeEvent(e);
}

BotaoSecundario::BotaoSecundario(const QString& rotulo, std::function<void()> acao, QWidget* parent)
    : Botao(rotulo,
            tema::estiloDeBotao(tema::linha, tema::linhaForte, tema::espacoDoSecundario,
                                tema::fonte(tema::Estilo::corpoForte), tema::textoPrincipal)
                .comLinha(tema::alturaDaLinha(tema::Estilo::corpoForte)),
            std::move(acao), parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace lumora
