#include "ui/chamada.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "ui/tema.h"

namespace lumora {

BotaoBase::BotaoBase(const QString& rotulo, QRgb fundo, QRgb fundoRealcado, QRgb frente,
                     const QFont& fonte, QMargins margens, int raio, QWidget* parent)
    : QAbstractButton(parent), fundo_(fundo), fundoRealcado_(fundoRealcado), frente_(frente),
      margens_(margens), raio_(raio) {
    setText(rotulo);
    setFont(fonte);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QSize BotaoBase::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + margens_.left() + margens_.right(),
            fm.height() + margens_.top() + margens_.bottom()};
}

void BotaoBase::enterEvent(QEnterEvent* e) {
    sobre_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void BotaoBase::leaveEvent(QEvent* e) {
    sobre_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void BotaoBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double raio = std::min<double>(raio_, r.height() / 2);
    QRgb fundo = fundo_, frente = frente_;
    if (!isEnabled()) {
        fundo = tema::linha;
        frente = tema::textoApagado;
    } else if (sobre_) {
        fundo = fundoRealcado_;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fundo));
    p.drawRoundedRect(r, raio, raio);
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(tema::textoPrincipal), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), raio - 1, raio - 1);
    }
    p.setPen(QColor::fromRgba(frente));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

BotaoDeChamada::BotaoDeChamada(const QString& rotulo, QWidget* parent)
    : BotaoBase(rotulo, tema::acento, tema::acentoRealcado, tema::sobreAcento, [] {
          QFont f(QStringLiteral("LumoraUI"));
          f.setPixelSize(16);
          f.setWeight(QFont::DemiBold);
          return f;
      }(), QMargins(20, 0, 20, 0), 8, parent) {
    setFixedHeight(56);
    auto* brilho = new QGraphicsDropShadowEffect(this);
    brilho->setColor(QColor::fromRgba(0x66FF6909));
    brilho->setBlurRadius(24);
    brilho->setOffset(0, 0);
    setGraphicsEffect(brilho);
}

QSize BotaoDeChamada::sizeHint() const { return {BotaoBase::sizeHint().width(), 56}; }

BotaoSecundario::BotaoSecundario(const QString& rotulo, QWidget* parent)
    : BotaoBase(rotulo, tema::linha, tema::linhaForte, tema::textoPrincipal,
                tema::fonte(tema::Estilo::corpoForte), QMargins(20, 12, 20, 12), 999, parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace lumora
