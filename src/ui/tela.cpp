#include "ui/tela.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/chamada.h"
#include "ui/janela.h"
#include "ui/marca.h"

namespace lumora {

namespace {
const char* const kFases[] = {"Procurando seus jogos...", "Lendo sua biblioteca...",
                              "Reconstruindo suas conquistas...",
                              "Analisando sua jornada de jogador..."};

// A pending phase: an outlined ring and the phase text in muted colour.
class LinhaDeFase : public QWidget {
public:
    LinhaDeFase(const QString& texto, QWidget* parent) : QWidget(parent), texto_(texto) {
        setFixedHeight(36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(tema::trilho), 1.5));
        p.drawEllipse(QRectF(1, height() / 2.0 - 8, 16, 16));
        p.setPen(QColor::fromRgba(tema::textoApagado));
        p.setFont(tema::fonte(tema::Estilo::corpo));
        p.drawText(QRect(30, 0, width() - 30, height()), Qt::AlignVCenter, texto_);
    }

private:
    QString texto_;
};
}  // namespace

TelaPrimeiroAcesso::TelaPrimeiroAcesso(std::function<void()> continuar, QWidget* parent)
    : QWidget(parent) {
    auto* conteudo = new QWidget;
    auto* c = new QVBoxLayout(conteudo);
    c->setContentsMargins(tema::margemDaColuna);
    c->setSpacing(0);
    c->addWidget(cabecalho());
    c->addSpacing(48);
    c->addWidget(rotulo(QStringLiteral("Sua diversão agora\nvale mais."), tema::Estilo::heroi,
                        tema::textoPrincipal));
    c->addSpacing(20);
    c->addWidget(
        rotulo(QStringLiteral("O lumora transforma sua jogatina em recompensas do mundo real."),
               tema::Estilo::destaque, tema::textoSecundario));
    c->addSpacing(32);
    c->addWidget(rotulo(QStringLiteral("Lendo seus jogos"), tema::Estilo::tituloPequeno,
                        tema::textoPrincipal));
    c->addSpacing(8);
    for (const char* fase : kFases)
        c->addWidget(new LinhaDeFase(QString::fromUtf8(fase), conteudo));
    c->addStretch(1);
    auto* chamada = new BotaoDeChamada(QStringLiteral("Instalar e jogar primeiro"));
    chamada->setObjectName(QStringLiteral("chamada"));
    chamada->setFixedWidth(tema::larguraDaChamada);
    c->addWidget(chamada);
    connect(chamada, &QAbstractButton::clicked, this, [continuar] { continuar(); });

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new Janela(conteudo));
}

}  // namespace lumora
