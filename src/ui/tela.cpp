/*
 * Builds and drives the first-run screen: an invitation column with the call to action on the
 * left, and a reading column with a seal, the phase rows or the report, and a footer on the right.
 * A scan from leitura_.carregar streams Carga states; varrer tags each scan with a generation so
 * an older scan's late states are dropped, receber stores the state and its phase index, and
 * mostrar rebuilds every slot from estado_ through Troca swaps keyed by strings, so a slot whose
 * key is unchanged keeps its widget. Phase rows animate their own marks between states, and a
 * finished report is built and shown over several turns of the event loop.
 */
#include "ui/tela.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/scan/fonte.h"
#include "ui/acessivel.h"
#include "ui/aviso.h"
#include "ui/chamada.h"
#include "ui/janela.h"
#include "ui/marca.h"
#include "ui/movimento.h"
#include "ui/tela_pecas.h"
#include "ui/troca.h"

namespace lumora {

namespace {

// The skeleton's height; its drawn bar is 40 high, centred inside it.
constexpr int kAlturaDoTotal = 48;
// Fallback start of the scan when no paint of the frame arrives within this time.
constexpr int kEsperaPeloPrimeiroQuadro = 250;  // ms
constexpr int kLarguraDoEsqueleto = 288;

// Merges several lambdas into one callable with every operator() overloaded, for std::visit over
// the state variants.
template <class... F>
struct Visita : F... {
    using F::operator()...;
};
// Clang 14 does not yet deduce an aggregate's arguments on its own.
template <class... F>
Visita(F...) -> Visita<F...>;

bool carregando(const Carga& c) {
    return std::holds_alternative<Carregando>(c);
}

bool parado(const Carga& c) {
    // Both ends of a scan that found nothing to report count as stopped; Pronto is finished but
    // not stopped.
    return std::holds_alternative<SemJogos>(c) || std::holds_alternative<Falhou>(c);
}

const Revelacao* revelacaoDe(const Carga& c) {
    const auto* p = std::get_if<Pronto>(&c);
    // Null for every state but Pronto, so callers use it both as the test and as the report.
    return p ? &p->revelacao : nullptr;
}

QColor misturar(QRgb a, QRgb b, double t) {
    const QColor x = QColor::fromRgba(a), y = QColor::fromRgba(b);
    const auto canal = [t](float u, float v) { return static_cast<float>(u + (v - u) * t); };
    return QColor::fromRgbF(canal(x.redF(), y.redF()), canal(x.greenF(), y.greenF()),
                            canal(x.blueF(), y.blueF()));
}

// The loading skeleton of the total: a bar whose colour breathes between card and line.
class Esqueleto : public QWidget {
public:
    explicit Esqueleto(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("esqueleto"));
        setFixedSize(kLarguraDoEsqueleto, kAlturaDoTotal);
        setAccessibleName(QStringLiteral("Somando suas horas"));
        // The pulse shows that something is on its way; it runs whatever the motion switch.
        pulso_.setDuration(tema::duracao::pulso);
        pulso_.setStartValue(0.0);
        pulso_.setEndValue(1.0);
        // A loop count of -1 repeats the pulse until the widget is destroyed.
        pulso_.setLoopCount(-1);
        connect(&pulso_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            t_ = v.toDouble();
            update();
        });
        pulso_.start();
    }
    static double intensidade(double t) {
        // The common ease-in-out: cubic Bézier (0.42, 0) (0.58, 1).
        static const QEasingCurve curva = [] {
            QEasingCurve c(QEasingCurve::BezierSpline);
            c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
            return c;
        }();
        // 1 - |2t - 1| rises from 0 to 1 and back over one loop (t = 0.25 gives 0.5, t = 0.5 gives
        // 1), then the ease-in-out softens both ends; the colour thus reaches the line colour
        // mid-loop and returns to the card colour.
        return curva.valueForProgress(1 - std::abs(2 * t - 1));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor cor = misturar(tema::cartao, tema::linha, intensidade(t_));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        // The bar is 40 high, centred vertically in the fixed height, spanning the full width.
        p.drawRoundedRect(QRectF(0, (height() - 40) / 2.0, width(), 40), tema::raioDaCaixa,
                          tema::raioDaCaixa);
    }

private:
    double t_ = 0;
    QVariantAnimation pulso_;
};

// The outlined button of the nothing-found panel: body strong on no ground, a 1-px border.
class BotaoContornado : public Botao {
public:
    // Both background colours are fully transparent, so only the text and the border painted below
    // show.
    BotaoContornado(const QString& rotulo, std::function<void()> acao, QWidget* parent = nullptr)
        : Botao(rotulo,
                tema::estiloDeBotao(0x00000000, 0x00000000, tema::espacoDoSecundario,
                                    tema::fonte(tema::Estilo::corpoForte), tema::textoPrincipal)
                    .comRaio(tema::raioDoCartao)
                    .comLinha(tema::alturaDaLinha(tema::Estilo::corpoForte)),
                std::move(acao), parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        Botao::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(tema::linhaForte), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-px pen on whole pixels instead of straddling two; the
        // radius shrinks by the same half pixel to follow the outer edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, tema::raioDoCartao - 0.5, tema::raioDoCartao - 0.5);
    }
};

Texto* paragrafo(const QString& texto, tema::Estilo e, QRgb cor, QWidget* parent) {
    return new Texto(texto, e, cor, parent);
}

// Returns the invitation and hands back its total slot through the reference, so the caller can
// fill the slot before the invitation is shown.
QWidget* convite(Troca*& total) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("convite"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* heroi = new Texto(QStringLiteral("Sua diversão agora\nvale mais."), tema::Estilo::heroi,
                            tema::textoPrincipal, w);
    heroi->setObjectName(QStringLiteral("heroi"));
    l->addWidget(heroi);
    l->addSpacing(48);
    total = new Troca(w);
    total->setObjectName(QStringLiteral("slotDoTotal"));
    l->addWidget(total);
    l->addSpacing(8);
    l->addWidget(
        paragrafo(QStringLiteral("O lumora transforma sua jogatina em recompensas do mundo real."),
                  tema::Estilo::destaque, tema::textoSecundario, w));
    l->addStretch(1);
    return w;
}

QWidget* painelSemJogos(const QStringList& linhas, std::function<void()> apontar) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("semJogos"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(paragrafo(QStringLiteral("Não achei jogos neste PC."), tema::Estilo::titulo,
                           tema::textoPrincipal, w));
    l->addSpacing(12);
    l->addWidget(paragrafo(
        QStringLiteral("O lumora lê o que os jogos já gravam no computador. Se um jogo seu não "
                       "veio de uma loja, ou a Steam está num lugar fora do comum, mostre a pasta "
                       "dele."),
        tema::Estilo::corpo, tema::textoSecundario, w));
    l->addSpacing(26);
    auto* botao =
        new BotaoContornado(QStringLiteral("Mostrar a pasta de um jogo"), std::move(apontar), w);
    botao->setObjectName(QStringLiteral("mostrarPasta"));
    l->addWidget(botao, 0, Qt::AlignLeft);
    l->addSpacing(28);
    // Each diagnostic line becomes its own small paragraph, 4 px apart, below the button.
    for (const QString& linha : linhas) {
        auto* d = paragrafo(linha, tema::Estilo::pequeno, tema::textoSecundario, w);
        d->setObjectName(QStringLiteral("diagnostico"));
        l->addWidget(d);
        l->addSpacing(4);
    }
    l->addStretch(1);
    return w;
}

QWidget* painelFalhou(const QString& mensagem) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("falhou"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(paragrafo(QStringLiteral("Algo deu errado aqui dentro."),
                           tema::Estilo::tituloPequeno, tema::textoPrincipal, w));
    l->addSpacing(12);
    auto* erro = rotulo(mensagem, tema::Estilo::pequeno, tema::textoSecundario, w);
    erro->setWordWrap(true);
    erro->setFont(tema::comoDigitado(erro->font()));  // codes as typed
    erro->setObjectName(QStringLiteral("erro"));
    // Selectable so the player can copy it into a message to us.
    erro->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    erro->setCursor(Qt::IBeamCursor);
    l->addWidget(erro);
    l->addStretch(1);
    return w;
}

// The reading column's ground: the accent at 6 % in the top-right corner, fading to nothing in
// the bottom-left one.
class ColunaDaLeitura : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // From the top-right corner to the bottom-left one, so the accent fades along that
        // diagonal.
        QLinearGradient g(QPointF(width(), 0), QPointF(0, height()));
        g.setColorAt(0, tema::comOpacidade(tema::acento, tema::gradienteDaLeitura));
        g.setColorAt(1, tema::comOpacidade(tema::acento, 0));
        // In bands: Qt's raster engine hands a fill of more than about 96 rows to its thread
        // pool, and starting those threads costs the first frame more than the fill itself.
        for (int y = 0; y < height(); y += 64) p.fillRect(QRect(0, y, width(), 64) & rect(), g);
    }
};

// The seal: a dot and the state's label in upper case, in the state's colour.
class Selo : public QWidget {
public:
    explicit Selo(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("selo"));
        setFixedHeight(tema::alturaDoCabecalho);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        ponto_ = new Ponto(tema::acento, this);
        texto_ = new Linha(QString(), tema::Estilo::sobrelinha, tema::acento, this);
        l->addWidget(ponto_, 0, Qt::AlignVCenter);
        l->addWidget(texto_, 1, Qt::AlignVCenter);
        // Read once, as written, through the seal's own name.
        acessivel::decoracao(ponto_);
        acessivel::decoracao(texto_);
    }
    // The label is shown upper case but the accessible name keeps the original case.
    void definir(QRgb cor, const QString& rotulo) {
        ponto_->definir(cor);
        texto_->definir(rotulo.toUpper(), cor);
        setAccessibleName(rotulo);
    }

private:
    Ponto* ponto_;
    Linha* texto_;
};

struct Aparencia {
    QRgb texto;
    double opacidade;
};

// Only pendente is dimmed, to 0.45; the trailing return covers a value outside the four cases.
Aparencia aparencia(MarcaDaEtapa m) {
    switch (m) {
        case MarcaDaEtapa::feita:
            return {tema::textoSecundario, 1};
        case MarcaDaEtapa::corrente:
            return {tema::textoPrincipal, 1};
        case MarcaDaEtapa::parada:
            return {tema::textoApagado, 1};
        case MarcaDaEtapa::pendente:
            return {tema::textoApagado, 0.45};
    }
    return {tema::textoApagado, 1};
}

QString nomeDaMarca(MarcaDaEtapa m) {
    switch (m) {
        case MarcaDaEtapa::feita:
            return QStringLiteral("concluída");
        case MarcaDaEtapa::corrente:
            return QStringLiteral("em andamento");
        case MarcaDaEtapa::parada:
            return QStringLiteral("parada");
        case MarcaDaEtapa::pendente:
            return QStringLiteral("pendente");
    }
    return {};
}

}  // namespace

// Rows before the current phase are done and rows after it pending. The current row turns while
// loading, stops on SemJogos or Falhou, and counts as done otherwise. With atual 2 and a scan that
// failed: rows 0-1 feita, row 2 parada, row 3 pendente.
MarcaDaEtapa marcaDaEtapa(int i, int atual, bool estaCarregando, bool estaParado) {
    if (i < atual) return MarcaDaEtapa::feita;
    if (i > atual) return MarcaDaEtapa::pendente;
    if (estaCarregando) return MarcaDaEtapa::corrente;
    return estaParado ? MarcaDaEtapa::parada : MarcaDaEtapa::feita;
}

// --- a phase row -------------------------------------------------------------------------------

LinhaDeEtapa::LinhaDeEtapa(const QString& texto, MarcaDaEtapa marca, QWidget* parent)
    : QWidget(parent), texto_(texto), marca_(marca), anterior_(marca) {
    setObjectName(QStringLiteral("etapa"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(texto);
    setAccessibleDescription(nomeDaMarca(marca));
    mudanca_.setStartValue(0.0);
    mudanca_.setEndValue(1.0);
    mudanca_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&mudanca_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
    });
    // The ring keeps turning while the phase runs: it says the program is working.
    roda_.setDuration(tema::duracao::voltaDoAnel);
    roda_.setStartValue(0.0);
    roda_.setEndValue(1.0);
    roda_.setLoopCount(-1);
    connect(&roda_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        giro_ = v.toDouble();
        update();
    });
    // Only a current row starts turning; definir starts it later when a row becomes current.
    if (marca_ == MarcaDaEtapa::corrente) roda_.start();
}

void LinhaDeEtapa::definir(MarcaDaEtapa marca) {
    if (marca == marca_) return;
    // A change mid-way starts from what shows now: the old mark is whichever is more visible.
    anterior_ = t_ < 0.5 ? anterior_ : marca_;
    marca_ = marca;
    setAccessibleDescription(nomeDaMarca(marca));
    // The ring also keeps turning while a current row fades out, so its arc keeps moving as it
    // shrinks.
    if (marca_ == MarcaDaEtapa::corrente || anterior_ == MarcaDaEtapa::corrente) {
        if (roda_.state() != QAbstractAnimation::Running) roda_.start();
    }
    mudanca_.stop();
    const int ms = movimento::duracao(tema::duracao::etapa);
    // Motion off: the new mark appears at once and the ring stops unless the row is current.
    if (ms == 0) {
        t_ = 1;
        if (marca_ != MarcaDaEtapa::corrente) roda_.stop();
        update();
        return;
    }
    t_ = 0;
    mudanca_.setDuration(ms);
    mudanca_.start();
    // Connected anew at each start; the single-shot connection removes itself once it fires, so
    // repeated changes don't pile up handlers.
    connect(
        &mudanca_, &QVariantAnimation::finished, this,
        [this] {
            if (marca_ != MarcaDaEtapa::corrente) roda_.stop();
        },
        Qt::SingleShotConnection);
    update();
}

double LinhaDeEtapa::opacidade() const {
    const double a = aparencia(anterior_).opacidade, b = aparencia(marca_).opacidade;
    // Interpolated with the same t_ as the marks: pendente to corrente at t 0.5 gives 0.45 + 0.55
    // × 0.5 = 0.725.
    return a + (b - a) * t_;
}

QSize LinhaDeEtapa::sizeHint() const {
    const int texto = tema::alturaDaLinha(tema::Estilo::corpo);
    // 16 px for the mark plus a 12 px gap, then the text's width; height is the taller of mark and
    // text line with 8 px above and below.
    return {16 + 12 + QFontMetrics(tema::fonte(tema::Estilo::corpo)).horizontalAdvance(texto_),
            8 + std::max(16, texto) + 8};
}

// Draws around the box's centre with both size and opacity scaled by escala, so the old mark
// shrinks and fades while the new one grows in; at 0 or below nothing is drawn.
void LinhaDeEtapa::desenharSinal(QPainter& p, MarcaDaEtapa m, const QRectF& caixa, double escala) {
    if (escala <= 0) return;
    p.save();
    p.translate(caixa.center());
    p.scale(escala, escala);
    p.setOpacity(p.opacity() * escala);
    const double u = 16.0 / 24.0;  // icons drawn on a 24 grid, shown at 16
    switch (m) {
        case MarcaDaEtapa::feita: {
            QPainterPath tique;
            tique.moveTo(9, 16.17);
            tique.lineTo(4.83, 12);
            tique.lineTo(3.41, 13.41);
            tique.lineTo(9, 19);
            tique.lineTo(21, 7);
            tique.lineTo(19.59, 5.59);
            tique.closeSubpath();
            p.scale(u, u);
            // After scaling the 24 grid to 16, shifting by -12 puts the grid's centre (12, 12) on
            // the box's centre.
            p.translate(-12, -12);
            p.fillPath(tique, QColor::fromRgba(tema::sucesso));
            break;
        }
        case MarcaDaEtapa::parada:
            p.fillRect(QRectF(-7 * u, -1 * u, 14 * u, 2 * u), QColor::fromRgba(tema::textoApagado));
            break;
        case MarcaDaEtapa::corrente: {
            p.setPen(QPen(QColor::fromRgba(tema::acento), 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // The arc turns and breathes between a short and a long sweep.
            const double arco = 40 + 220 * (0.5 - 0.5 * std::cos(giro_ * 2 * M_PI));
            // Qt takes angles in sixteenths of a degree and negative values turn clockwise; the
            // start makes two full turns per loop.
            const int inicio = static_cast<int>(-giro_ * 720 * 16);
            p.drawArc(QRectF(-7, -7, 14, 14), inicio, static_cast<int>(-arco * 16));
            break;
        }
        case MarcaDaEtapa::pendente:
            p.setPen(QPen(QColor::fromRgba(tema::trilho), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(-5.5, -5.5, 11, 11));
            break;
    }
    p.restore();
}

void LinhaDeEtapa::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacidade());
    const QRectF caixa(0, (height() - 16) / 2.0, 16, 16);
    // The old mark is drawn only while the fade is under way, beneath the new one.
    if (t_ < 1) desenharSinal(p, anterior_, caixa, 1 - t_);
    desenharSinal(p, marca_, caixa, t_);
    p.setPen(misturar(aparencia(anterior_).texto, aparencia(marca_).texto, t_));
    p.setFont(tema::fonte(tema::Estilo::corpo));
    // The text starts at 28 px, after the 16 px mark and 12 px gap, and is elided on the right
    // when the row is too narrow.
    const QRect texto(28, 0, width() - 28, height());
    p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(texto_, Qt::ElideRight, texto.width()));
}

// --- the screen --------------------------------------------------------------------------------

OperacoesDaLeitura OperacoesDaLeitura::doSistema() {
    OperacoesDaLeitura o;
    o.carregar = [](const std::optional<QString>& pasta) { return lumora::carregar(pasta); };
    o.apontarPasta = [](const QString& pasta) { return lumora::apontarPasta(pasta); };
    // The system operations wait for the first frame before scanning; see the constructor.
    o.depoisDoPrimeiroQuadro = true;
    o.escolherPasta = [](QWidget* sobre) -> std::optional<QString> {
        const QString p = QFileDialog::getExistingDirectory(sobre);
        // A cancelled dialog returns an empty path, which becomes no choice at all.
        if (p.isEmpty()) return std::nullopt;
        return p;
    };
    return o;
}

TelaPrimeiroAcesso::TelaPrimeiroAcesso(std::function<void()> continuar, OperacoesDaLeitura leitura,
                                       QWidget* parent)
    : QWidget(parent),
      continuar_(std::move(continuar)),
      leitura_(std::move(leitura)),
      estado_(Carregando{textosDasFases()[0]}) {
    setObjectName(QStringLiteral("primeiroAcesso"));
    auto* conteudo = new QWidget;
    auto* linha = new QHBoxLayout(conteudo);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);

    // The invitation column.
    auto* esquerda = new QWidget(conteudo);
    auto* c = new QVBoxLayout(esquerda);
    c->setContentsMargins(tema::margemDaColuna);
    c->setSpacing(0);
    c->addWidget(cabecalho(esquerda));
    c->addSpacing(48);
    // The invitation scrolls when the window is short; the call to action below it never does.
    convite_ = new Troca;
    convite_->setObjectName(QStringLiteral("slotDoConvite"));
    // The invitation takes all the spare height and scrolls inside it; the call slot below is
    // outside the scroll area.
    c->addWidget(rolagem(convite_, esquerda), 1);
    chamada_ = new Troca(esquerda);
    chamada_->setObjectName(QStringLiteral("slotDaChamada"));
    // A fixed height keeps the layout from jumping when the button appears or goes.
    chamada_->setFixedHeight(tema::alturaDaChamada);
    c->addWidget(chamada_);
    // The invitation column and the reading column share the width 3 to 2.
    linha->addWidget(esquerda, 3);

    linha->addWidget(divisoria(Qt::Vertical, conteudo));

    // The reading column.
    auto* direita = new ColunaDaLeitura(conteudo);
    auto* d = new QVBoxLayout(direita);
    d->setContentsMargins(tema::margemDaColuna);
    d->setSpacing(0);
    auto* topo = new QHBoxLayout;
    topo->setContentsMargins(0, 0, 0, 0);
    topo->setSpacing(12);
    auto* selo = new Selo(direita);
    selo_ = selo;
    topo->addWidget(selo, 1);
    tituloDaLista_ = rotulo(QString(), tema::Estilo::pequeno, tema::textoApagado, direita);
    tituloDaLista_->setObjectName(QStringLiteral("tituloDaLista"));
    // Shown with a list only: an empty label still loads its font for the first frame.
    tituloDaLista_->hide();
    topo->addWidget(tituloDaLista_, 0, Qt::AlignVCenter | Qt::AlignRight);
    auto* cabeca = new QWidget(direita);
    cabeca->setFixedHeight(tema::alturaDoCabecalho);
    cabeca->setLayout(topo);
    d->addWidget(cabeca);
    auto* faixa = new QVBoxLayout;
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->addStretch(1);
    faixa->addWidget(divisoria(Qt::Horizontal, direita));
    faixa->addStretch(1);
    auto* banda = new QWidget(direita);
    banda->setFixedHeight(48);
    banda->setLayout(faixa);
    d->addWidget(banda);
    corpo_ = new Troca(direita);
    corpo_->setObjectName(QStringLiteral("corpoDaLeitura"));
    corpo_->preencher(true);
    d->addWidget(corpo_, 1);
    rodape_ = new Troca(direita);
    rodape_->setObjectName(QStringLiteral("slotDoRodape"));
    d->addWidget(rodape_);
    linha->addWidget(direita, 2);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* moldura = new Janela(conteudo);
    l->addWidget(moldura);

    // Operations that don't ask to wait start the scan at once, before the first frame.
    if (!leitura_.depoisDoPrimeiroQuadro) {
        varrer();
        return;
    }
    // The real scan starts once the first frame is up: it would compete with that frame for
    // the processor, and its first states would arrive before it and have the screen laid out
    // and cross-faded before anything shows. A screen that is not painted soon (a window
    // opened minimised) starts it all the same.
    mostrar();
    moldura->installEventFilter(this);
    QTimer::singleShot(kEsperaPeloPrimeiroQuadro, this, [this] {
        // geracao_ is still 0 only if no scan has started; whichever of this timer and the first
        // paint comes first starts it, and the other finds a non-zero generation and does nothing.
        if (geracao_ == 0) varrer();
    });
}

bool TelaPrimeiroAcesso::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Paint && geracao_ == 0) {
        // Removed at the first paint so later paints cost nothing; the queued call runs after
        // painting has finished.
        o->removeEventFilter(this);
        // After the frame has reached the screen, not inside its painting.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (geracao_ == 0) varrer();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

TelaPrimeiroAcesso::~TelaPrimeiroAcesso() {
    assinatura_.cancelar();
    apontando_.cancelar();
}

void TelaPrimeiroAcesso::varrer(const std::optional<QString>& pasta) {
    assinatura_.cancelar();
    // Each scan gets a new generation; the callbacks below capture it and ignore states once a
    // newer scan has started.
    const int esta = ++geracao_;
    // The screen returns to the first phase at once, before the new scan reports anything.
    estado_ = Carregando{textosDasFases()[0]};
    fase_ = 0;
    mostrar();
    assinatura_ = leitura_.carregar(pasta).ouvir(
        [this, esta](const Carga& c) {
            if (esta == geracao_) receber(c);
        },
        [this, esta](const Falha& f) {
            if (esta == geracao_) receber(Falhou{f.texto});
        });
}

void TelaPrimeiroAcesso::receber(const Carga& c) {
    estado_ = c;
    if (const auto* fase = std::get_if<Carregando>(&c)) {
        const auto& textos = textosDasFases();
        const auto achado = std::find(textos.begin(), textos.end(), fase->texto);
        // A loading text not in the phase list leaves fase_ where it was.
        if (achado != textos.end()) fase_ = static_cast<int>(achado - textos.begin());
    }
    mostrar();
}

void TelaPrimeiroAcesso::escolherPasta() {
    if (!leitura_.escolherPasta) return;
    // The dialog runs its own event loop, during which the screen can be destroyed; viva tells
    // whether it still exists afterwards.
    QPointer<TelaPrimeiroAcesso> viva(this);
    QPointer<QWidget> antes = QApplication::focusWidget();
    const std::optional<QString> pasta = leitura_.escolherPasta(this);
    if (!viva) return;
    // Focus goes back to whatever held it before the dialog, whether or not a folder was chosen.
    if (antes) antes->setFocus(Qt::ActiveWindowFocusReason);
    if (!pasta) return;
    // A previous pointing still pending is cancelled so only the latest choice acts.
    apontando_.cancelar();
    apontando_ = leitura_.apontarPasta(*pasta).ouvir(
        [this](const Apontado& a) {
            // A Steam root rescans from that root, a game folder rescans as usual, and a refused
            // folder shows its reason in the warning bar.
            std::visit(
                Visita{
                    [this](const RaizDaSteam& r) { varrer(r.raiz); },
                    [this](const JogoApontado&) { varrer(); },
                    [this](const NaoApontado& n) { BarraDeAviso::mostrar(window(), n.motivo); },
                },
                a);
        },
        [this](const Falha& f) { BarraDeAviso::mostrar(window(), f.texto); });
}

void TelaPrimeiroAcesso::mostrar() {
    // vez numbers this call; the staged report build below checks it and drops its work if a later
    // mostrar has run.
    const int vez = ++mostrado_;
    const bool estaCarregando = carregando(estado_);
    const bool estaParado = parado(estado_);
    const Revelacao* r = revelacaoDe(estado_);

    // Seal.
    struct Rotulo {
        QRgb cor;
        const char16_t* texto;
    };
    const Rotulo selo = std::visit(Visita{
                                       [](const Carregando&) {
                                           return Rotulo{tema::acento, u"Lendo seus jogos"};
                                       },
                                       [](const Pronto&) {
                                           return Rotulo{tema::sucesso, u"Leitura concluída"};
                                       },
                                       [](const SemJogos&) {
                                           return Rotulo{tema::aviso, u"Nenhum jogo localizado"};
                                       },
                                       [](const Falhou&) {
                                           return Rotulo{tema::erro, u"A leitura parou no meio"};
                                       },
                                   },
                                   estado_);
    static_cast<Selo*>(selo_)->definir(selo.cor, QString::fromUtf16(selo.texto));
    // Announced once per scan through the generation check; later calls for the same scan only
    // update the seal's name quietly.
    if (!estaCarregando) {
        // The moment a player who cannot see the screen waits for, said once per scan; the
        // seal keeps the total in its name for whoever reads it later.
        QString fala = QString::fromUtf16(selo.texto);
        // The total joins the spoken text only from 60 minutes up, the same threshold at which the
        // total widget is shown.
        if (r && r->minutosJogados() >= 60)
            fala += QStringLiteral(": ") + Total::textoDe(r->minutosJogados());
        if (anunciada_ != geracao_) {
            anunciada_ = geracao_;
            acessivel::anunciar(selo_, fala);
        } else {
            selo_->setAccessibleName(fala);
        }
    }

    // Invitation column.
    if (const auto* s = std::get_if<SemJogos>(&estado_)) {
        // The key carries the diagnostic lines, so different lines give a different key and a new
        // panel.
        convite_->trocar(QStringLiteral("semJogos\n") + s->linhas.join(u'\n'), [this, s] {
            return painelSemJogos(s->linhas, [this] { escolherPasta(); });
        });
    } else if (const auto* f = std::get_if<Falhou>(&estado_)) {
        convite_->trocar(QStringLiteral("falhou\n") + f->mensagem,
                         [f] { return painelFalhou(f->mensagem); });
    } else {
        // Chooses the total slot's content: skeleton with no report, the total from an hour
        // played, a no-hours panel when tituloVazio, otherwise an empty slot.
        const auto porNoTotal = [r](Troca* slot) {
            if (!r) {
                slot->trocar(QStringLiteral("esqueleto"), [] { return new Esqueleto; });
            } else if (r->minutosJogados() >= 60) {
                slot->trocar(QStringLiteral("total %1").arg(r->minutosJogados()), [r] {
                    auto* t = new Total(r->minutosJogados());
                    t->setObjectName(QStringLiteral("total"));
                    return t;
                });
            } else if (r->tituloVazio()) {
                slot->trocar(QStringLiteral("semHoras"), [r] { return semHoras(*r); });
            } else {
                slot->trocar(QStringLiteral("nada"), {});
            }
        };
        // The invitation is rebuilt only when another panel is showing or its total slot is gone;
        // otherwise just the total slot changes.
        if (convite_->chave() != QStringLiteral("convite") || !total_) {
            // Filled before it fades in, so the fade shows it whole.
            Troca* novo = nullptr;
            QWidget* w = convite(novo);
            porNoTotal(novo);
            convite_->trocar(QStringLiteral("convite"), [w] { return w; });
            total_ = novo;
        } else {
            porNoTotal(total_);
        }
    }

    // Call to action.
    if (estaCarregando) {
        // An empty key with no factory leaves the call slot empty while loading.
        chamada_->trocar(QString(), {});
    } else {
        // A report with history asks to start earning; anything else offers to install and play
        // first.
        const QString rotuloDaChamada = r && r->temHistoria()
                                            ? QStringLiteral("Começar a ganhar")
                                            : QStringLiteral("Instalar e jogar primeiro");
        chamada_->trocar(rotuloDaChamada, [this, rotuloDaChamada] {
            auto* b = new BotaoDeChamada(
                rotuloDaChamada,
                [this] {
                    if (continuar_) continuar_();
                },
                tema::larguraDaChamada);
            b->setObjectName(QStringLiteral("chamada"));
            return b;
        });
    }

    // Reading column.
    if (r && temLista(*r)) {
        // The key carries the generation, so each scan's report replaces the last even when the
        // content is equal.
        const QString chave = QStringLiteral("revelacao %1").arg(geracao_);
        const auto lista = [this, chave](QWidget* pronta) {
            const Revelacao* agora = revelacaoDe(estado_);
            corpo_->trocar(chave, [agora, pronta]() -> QWidget* {
                // A report view built ahead is used as it is; otherwise one is built from the
                // current report.
                return pronta ? pronta : new RevelacaoView(*agora);
            });
            linhas_.clear();
            tituloDaLista_->setText(tituloDaLista(*agora).value_or(QString()));
            tituloDaLista_->setVisible(!tituloDaLista_->text().isEmpty());
            const auto texto = rodape(*agora);
            rodape_->trocar(texto.value_or(QString()), [texto]() -> QWidget* {
                return texto ? rodapeDaLista(*texto) : nullptr;
            });
        };
        // A hidden screen, or one already showing this scan's report, takes the list at once
        // without staging.
        if (!isVisible() || corpo_->chave() == chave) {
            lista(nullptr);
            return;
        }
        // A report arriving on screen is spread over turns of the event loop, each inside one
        // frame: the seal, the total and the call now; the report view built and laid out off
        // screen (hidden, so nothing paints it) in the next; pictured for its cross-fade and
        // shown, with the footer, in the one after. A newer state drops what is left.
        QMetaObject::invokeMethod(
            this,
            [this, vez, lista] {
                // A newer mostrar has run since this one, so the staged build is dropped before
                // anything is made.
                if (vez != mostrado_) return;
                auto* vista = new RevelacaoView(*revelacaoDe(estado_), this);
                vista->hide();
                // Sized to the body slot and its inner layout activated now, so the next turn has
                // a finished layout to picture.
                vista->resize(corpo_->size());
                if (QWidget* dentro = vista->widget(); dentro && dentro->layout())
                    dentro->layout()->activate();
                QMetaObject::invokeMethod(
                    this,
                    [this, vez, lista, vista = QPointer<QWidget>(vista)] {
                        // The view is a child of this screen and may already be gone; if it
                        // survived but a newer state arrived, it is deleted here.
                        if (!vista) return;
                        if (vez == mostrado_)
                            lista(vista);
                        else
                            delete vista.data();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return;
    }
    // Every state without a list clears the list title and footer.
    tituloDaLista_->clear();
    tituloDaLista_->hide();
    rodape_->trocar(QString(), {});
    const auto& textos = textosDasFases();
    const auto marca = [&](int i) { return marcaDaEtapa(i, fase_, estaCarregando, estaParado); };
    // Rows already on screen are updated in place, each animating its own mark.
    if (corpo_->chave() == QStringLiteral("etapas")) {
        // The rows stay and animate their own marks.
        for (int i = 0; i < linhas_.size(); ++i) linhas_[i]->definir(marca(i));
        return;
    }
    corpo_->trocar(QStringLiteral("etapas"), [&]() -> QWidget* {
        auto* lista = new QWidget;
        lista->setObjectName(QStringLiteral("etapas"));
        lista->setAccessibleName(QStringLiteral("Etapas da leitura"));
        auto* v = new QVBoxLayout(lista);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        linhas_.clear();
        // One row per phase text, each with its mark for the current phase; linhas_ is refilled so
        // later states can update the same rows.
        for (int i = 0; i < static_cast<int>(textos.size()); ++i) {
            auto* e = new LinhaDeEtapa(textos[static_cast<std::size_t>(i)], marca(i), lista);
            v->addWidget(e);
            linhas_.append(e);
        }
        v->addStretch(1);
        return lista;
    });
}

}  // namespace lumora
