// The report view: most-played cards with hour bars, plain game rows, or the facts; and the
// pieces the first screen places around it (total, empty-state title, footer).
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/report/datas.h"
#include "ui/marca.h"
#include "ui/movimento.h"
#include "ui/tela.h"

#include "ui/acessivel.h"
#include "ui/tela_pecas.h"
#include "ui/tema.h"

namespace lumora {

namespace {

// Games below this many minutes (two hours) get no card. The same cut decides between the "Mais
// jogados" cards and the plain "Seus jogos" rows.
constexpr int kMinutosDeCartao = 120;
// Caps both the card list and the plain row list. rodape counts whatever lies beyond this cap.
constexpr int kMaximoNaLista = 5;
constexpr int kEscalonamento = 90;  // ms between consecutive entrances
// The default entrance length. Entrada::valorEm assumes it, so the short constructor and valorEm
// must change together.
constexpr int kEntrada = 360;
constexpr int kSubidaDaEntrada = 8;
// The fill length after its delay. Card k's bar gets the same k * 90 ms delay as its card's
// entrance, so the fill starts as the card appears.
constexpr int kBarraDeHoras = 700;
// Fact rows use a longer, taller entrance than cards, 420 ms rising 10 px, and all of them start
// at once with no delay.
constexpr int kFato = 420;
constexpr int kSubidaDoFato = 10;
// Length of the total's count-up, eased out cubic from 0 to the final hours.
constexpr int kContagem = 1200;
// The gap between cards or rows. Fact rows use 0 instead and carry their own 8-px margins.
constexpr int kVaoDaLista = 20;

// A game counts as played with at least one minute or a last-played time. rodape counts such games
// beyond the cards.
bool temHistoricoDeJogo(const JogoAchado& j) {
    return j.minutos >= 1 || j.ultimaVez.has_value();
}

// Ease-out cubic over the part of [0, total] that follows `atraso`.
double intervalo(int atraso, int duracao, int ms) {
    // The first two returns clamp the range. Example: atraso 90, duracao 360, ms 270 gives
    // progress 0.5, and OutCubic turns that into 1 - 0.5³ = 0.875.
    if (ms <= atraso) return 0;
    if (ms >= atraso + duracao) return 1;
    return QEasingCurve(QEasingCurve::OutCubic)
        .valueForProgress(static_cast<double>(ms - atraso) / duracao);
}

}  // namespace

// --- accessors -------------------------------------------------------------------------------

QList<JogoAchado> maisJogados(const Revelacao& r) {
    // Walks the games in report order without sorting, so the cards follow the report's order.
    QList<JogoAchado> saida;
    for (const JogoAchado& j : r.jogos()) {
        if (j.minutos < kMinutosDeCartao) continue;
        saida.append(j);
        // Stops at the fifth qualifying game. With eight games of two hours or more, only the
        // first five are returned.
        if (saida.size() == kMaximoNaLista) break;
    }
    return saida;
}

// Checks in the same order as RevelacaoView's constructor: cards first, then plain rows. A report
// with only facts gets no title.
std::optional<QString> tituloDaLista(const Revelacao& r) {
    if (!maisJogados(r).isEmpty()) return QStringLiteral("Mais jogados");
    if (!r.jogos().isEmpty()) return QStringLiteral("Seus jogos");
    return std::nullopt;
}

// True when the view has anything to show, either games or facts.
bool temLista(const Revelacao& r) {
    return !r.jogos().isEmpty() || !r.fatos().isEmpty();
}

std::optional<QString> rodape(const Revelacao& r) {
    // The count depends on the mode. With cards, it is played games minus cards: 7 played and 5
    // cards give "+2 outros jogos jogados". Without cards, it is games beyond the five rows: 8
    // games give "+3 outros jogos".
    const qsizetype cartoes = maisJogados(r).size();
    const bool jogados = cartoes > 0;
    qsizetype n = 0;
    if (jogados) {
        // Unplayed games are left out when cards show, since only played games are compared with
        // the cards.
        n = std::count_if(r.jogos().begin(), r.jogos().end(), temHistoricoDeJogo) - cartoes;
    } else {
        n = r.jogos().size() - std::min<qsizetype>(r.jogos().size(), kMaximoNaLista);
    }
    // Zero or less means nothing is hidden, so there is no footer.
    if (n <= 0) return std::nullopt;
    QString texto = u'+' + milhar(n) +
                    (n == 1 ? QStringLiteral(" outro jogo") : QStringLiteral(" outros jogos"));
    if (jogados) texto += n == 1 ? QStringLiteral(" jogado") : QStringLiteral(" jogados");
    return texto;
}

// The two parts are joined with a spaced middle dot. A game with no minutes and no dates yields an
// empty string, and linhaDeJogo then drops the second line.
QString sobre(const JogoAchado& jogo, const QDateTime& agora) {
    QStringList partes;
    if (jogo.minutos > 0) partes << horasCurtas(jogo.minutos);
    // Last played wins over the install date; the install date shows only when there is no
    // last-played time.
    if (jogo.ultimaVez)
        partes << QStringLiteral("jogado ") + quandoFoi(*jogo.ultimaVez, agora);
    else if (jogo.instaladoEm)
        partes << QStringLiteral("instalado ") + quandoFoi(*jogo.instaladoEm, agora);
    return partes.join(QStringLiteral("  ·  "));
}

// --- drawing helpers -----------------------------------------------------------------------

double larguraTabular(const QFont& f, const QString& texto) {
    const QFontMetricsF fm(f);
    double celula = 0;
    // The cell is the widest advance among the ten ASCII digits.
    for (char c = '0'; c <= '9'; ++c)
        celula = std::max(celula, fm.horizontalAdvance(QLatin1Char(c)));
    double largura = 0;
    // Non-digits keep their own advance, so only figures are padded. This matches desenharTabular
    // without `rente`.
    for (const QChar c : texto) largura += c.isDigit() ? celula : fm.horizontalAdvance(c);
    return largura;
}

void desenharTabular(QPainter& p, const QPointF& linhaDeBase, const QFont& f, const QString& texto,
                     bool rente) {
    // Every digit centred in a cell as wide as the widest digit, so a counting number stands
    // still instead of shivering.
    const QFontMetricsF fm(f);
    // Computes the same cell as larguraTabular, once per call.
    double celula = 0;
    for (char c = '0'; c <= '9'; ++c)
        celula = std::max(celula, fm.horizontalAdvance(QLatin1Char(c)));
    p.setFont(f);
    double x = linhaDeBase.x();
    for (const QChar c : texto) {
        const double w = fm.horizontalAdvance(c);
        if (c.isDigit()) {
            // A flush first digit takes only its own width: a "1" in a whole cell would leave
            // a gap before the next digit ("1 98").
            const bool primeiro = rente && x == linhaDeBase.x();
            // The digit is centred in its cell. Example: with a cell 10 wide and a "1" 6 wide, the
            // glyph starts 2 px into its cell.
            p.drawText(QPointF(x + (primeiro ? 0 : (celula - w) / 2), linhaDeBase.y()), QString(c));
            x += primeiro ? w : celula;
        } else {
            p.drawText(QPointF(x, linhaDeBase.y()), QString(c));
            x += w;
        }
    }
}

// --- one-line text -------------------------------------------------------------------------

Linha::Linha(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent)
    : QWidget(parent),
      texto_(texto),
      fonte_(tema::fonte(estilo)),
      cor_(cor),
      altura_(tema::alturaDaLinha(estilo)) {
    // A style with no line height falls back to the font's own height.
    if (altura_ <= 0) altura_ = QFontMetrics(fonte_).height();
    // Widens with the layout but keeps its height fixed, so long text gets an ellipsis instead of
    // growing the row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(texto);
}

void Linha::definir(const QString& texto, QRgb cor) {
    texto_ = texto;
    cor_ = cor;
    setAccessibleName(texto);
    // The size hint depends on the text width, so the layout must ask again.
    updateGeometry();
    update();
}

QSize Linha::sizeHint() const {
    const double w =
        tabular_ ? larguraTabular(fonte_, texto_) : QFontMetricsF(fonte_).horizontalAdvance(texto_);
    // Adds one pixel over the rounded-up advance as slack between the hint and the width used for
    // eliding.
    return {static_cast<int>(std::ceil(w)) + 1, altura_};
}

QSize Linha::minimumSizeHint() const {
    // A minimum width of zero lets layouts squeeze the line; paintEvent then cuts it with an
    // ellipsis.
    return {0, altura_};
}

void Linha::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor::fromRgba(cor_));
    const QFontMetricsF fm(fonte_);
    // Centres ascent plus descent in the widget. Example: height 24, ascent 15 and descent 5 put
    // the baseline at 2 + 15 = 17.
    const double base = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    // Tabular text is drawn whole without an ellipsis, right-aligned by subtracting its tabular
    // width.
    if (tabular_) {
        const double w = larguraTabular(fonte_, texto_);
        // Only the AlignRight bit is read; any other alignment draws from x 0.
        const double x = alinhamento_ & Qt::AlignRight ? width() - w : 0;
        desenharTabular(p, QPointF(x, base), fonte_, texto_);
        return;
    }
    p.setFont(fonte_);
    const QString cortado = fm.elidedText(texto_, Qt::ElideRight, width());
    const double x = alinhamento_ & Qt::AlignRight ? width() - fm.horizontalAdvance(cortado) : 0;
    p.drawText(QPointF(x, base), cortado);
}

// --- card, entrance ------------------------------------------------------------------------

Cartao::Cartao(QWidget* conteudo, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 12, 20, 12);
    l->addWidget(conteudo);
}

void Cartao::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tema::cartao));
    p.drawRoundedRect(QRectF(rect()), tema::raioDoCartao, tema::raioDoCartao);
}

Entrada::Entrada(int atraso, QWidget* conteudo, QWidget* parent)
    : Entrada(atraso, conteudo, kEntrada, kSubidaDaEntrada, parent) {}

Entrada::Entrada(int atraso, QWidget* conteudo, int duracao, int subida, QWidget* parent)
    : QWidget(parent), conteudo_(conteudo), atraso_(atraso), duracao_(duracao), subida_(subida) {
    // The content sits under the wrapper with no layout; aplicar sets its geometry on every step
    // and every resize.
    conteudo_->setParent(this);
    // The effect starts at opacity 0 so the content stays invisible through the delay, before the
    // animation emits anything.
    auto* efeito = new QGraphicsOpacityEffect(conteudo_);
    efeito->setOpacity(0);
    conteudo_->setGraphicsEffect(efeito);
    // Copying the content's policy, plus the forwarded hints below, lets layouts size the wrapper
    // as if it were the content.
    setSizePolicy(conteudo_->sizePolicy());
    animacao_.setStartValue(0);
    // The animation value is the elapsed ms over delay plus duration, so one timeline covers the
    // wait. With a delay of 90 it runs 450 ms.
    animacao_.setEndValue(atraso_ + duracao_);
    animacao_.setDuration(atraso_ + duracao_);
    connect(&animacao_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { aplicar(intervalo(atraso_, duracao_, v.toInt())); });
    // On finish the value is forced to 1, so the last frame lands at rest and the effect is
    // removed.
    connect(&animacao_, &QVariantAnimation::finished, this, [this] { aplicar(1); });
}

// Only valid for the default 360-ms entrance; fact rows use another duration.
double Entrada::valorEm(int atraso, int ms) {
    return intervalo(atraso, kEntrada, ms);
}

QSize Entrada::sizeHint() const {
    return conteudo_->sizeHint();
}

QSize Entrada::minimumSizeHint() const {
    return conteudo_->minimumSizeHint();
}

// Forwarded so wrapping content such as a fact row gets its height for the offered width.
bool Entrada::hasHeightForWidth() const {
    return conteudo_->hasHeightForWidth();
}

int Entrada::heightForWidth(int w) const {
    return conteudo_->heightForWidth(w);
}

void Entrada::showEvent(QShowEvent*) {
    // The entrance plays once; hiding and showing again does not replay it.
    if (comecou_) return;
    comecou_ = true;
    animacao_.start();  // plays whatever the motion switch says
}

void Entrada::resizeEvent(QResizeEvent*) {
    // Re-applies the current value so the content follows the new width at its current offset.
    aplicar(valor_);
}

void Entrada::aplicar(double v) {
    valor_ = std::clamp(v, 0.0, 1.0);
    // The offset is (1 - v) * subida; v 0.5 with subida 8 gives 4 px. The content keeps the
    // wrapper's height, so a risen-off part falls below and is clipped.
    conteudo_->setGeometry(0, static_cast<int>(std::lround((1 - valor_) * subida_)), width(),
                           height());
    // Once the effect is removed this cast yields null, and later calls only place the content.
    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(conteudo_->graphicsEffect())) {
        if (valor_ >= 1)
            conteudo_->setGraphicsEffect(nullptr);  // nothing left to fade: paint directly
        else
            e->setOpacity(valor_);
    }
}

// --- hour bar ------------------------------------------------------------------------------

BarraDeHoras::BarraDeHoras(double fracao, QRgb cor, int atraso, QWidget* parent)
    : QWidget(parent), fracao_(std::clamp(fracao, 0.0, 1.0)), cor_(cor), atraso_(atraso) {
    // A 4-px height gives a radius of 2, which makes the pill ends in paintEvent.
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    animacao_.setStartValue(0);
    // Uses the same one-timeline trick as Entrada, counting elapsed ms through the delay.
    animacao_.setEndValue(atraso_ + kBarraDeHoras);
    animacao_.setDuration(atraso_ + kBarraDeHoras);
    connect(&animacao_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Example: fracao 0.5 at full progress fills half the track.
        mostrado_ = fracao_ * intervalo(atraso_, kBarraDeHoras, v.toInt());
        update();
    });
    connect(&animacao_, &QVariantAnimation::finished, this, [this] {
        mostrado_ = fracao_;
        update();
    });
}

void BarraDeHoras::showEvent(QShowEvent*) {
    if (comecou_) return;
    comecou_ = true;
    // With motion off the bar is full at once, and the animation never starts.
    if (movimento::desligado()) {
        mostrado_ = fracao_;
        update();
        return;
    }
    animacao_.start();
}

void BarraDeHoras::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF trilho(rect());
    const double r = trilho.height() / 2;
    p.setBrush(QColor::fromRgba(tema::trilho));
    p.drawRoundedRect(trilho, r, r);
    const double w = mostrado_ * trilho.width();
    // At zero only the track is drawn.
    if (w <= 0) return;
    p.setBrush(QColor::fromRgba(cor_));
    // The fill is at least as wide as it is tall, so a tiny fraction still shows a round dot.
    p.drawRoundedRect(QRectF(0, 0, std::max(w, trilho.height()), trilho.height()), r, r);
}

// --- total -------------------------------------------------------------------------------------

Total::Total(std::int64_t minutos, QWidget* parent)
    : QWidget(parent), horas_(std::max<std::int64_t>(0, minutos / 60)) {
    // Announces the final total, not the running count.
    setAccessibleName(textoFinal());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(tema::alturaDaLinha(tema::Estilo::numeroGrande));
    animacao_.setDuration(kContagem);
    animacao_.setEasingCurve(QEasingCurve::OutCubic);
    animacao_.setStartValue(0.0);
    // Counts in hours, not minutes. The value is a double and texto rounds it.
    animacao_.setEndValue(static_cast<double>(horas_));
    connect(&animacao_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        mostrado_ = v.toDouble();
        update();
    });
}

QString Total::texto() const {
    const QString unidade = horas_ == 1 ? QStringLiteral("hora") : QStringLiteral("horas");
    // Rounds the running value to whole hours. The unit comes from the final total.
    return milhar(std::llround(mostrado_)) + u' ' + unidade;
}

QString Total::textoFinal() const {
    // Goes through textoDe so the final text and the shown text are spelled the same way.
    return textoDe(horas_ * 60);
}

QString Total::textoDe(std::int64_t minutos) {
    // Leftover minutes are dropped and negatives become 0. Example: 125 minutes gives 2 horas.
    const std::int64_t horas = std::max<std::int64_t>(0, minutos / 60);
    return milhar(horas) + (horas == 1 ? QStringLiteral(" hora") : QStringLiteral(" horas"));
}

QSize Total::sizeHint() const {
    // As wide as the final text, so the count never pushes anything around.
    const QFont f = tema::fonte(tema::Estilo::numeroGrande);
    // Uses the tabular width, since paintEvent draws the text tabular too.
    return {static_cast<int>(std::ceil(larguraTabular(f, textoFinal()))) + 2,
            tema::alturaDaLinha(tema::Estilo::numeroGrande)};
}

void Total::showEvent(QShowEvent*) {
    if (comecou_) return;
    comecou_ = true;
    // Zero hours or motion off shows the final value at once, with no count.
    if (movimento::desligado() || horas_ == 0) {
        mostrado_ = static_cast<double>(horas_);
        update();
        return;
    }
    animacao_.start();
}

void Total::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor::fromRgba(tema::acento));
    const QFont f = tema::fonte(tema::Estilo::numeroGrande);
    const QFontMetricsF fm(f);
    const double base = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    desenharTabular(p, QPointF(0, base), f, texto(), true);  // flush under the hero
}

// --- fact row ----------------------------------------------------------------------------------

namespace {

// The highlight and the text flowing like words: side by side, centred on the line, when both
// fit; otherwise the text goes under the highlight.
class FatoEmFluxo : public QWidget {
public:
    FatoEmFluxo(const Fato& f, QWidget* parent) : QWidget(parent) {
        // The highlight and the text are positioned by hand in resizeEvent, with no layout.
        destaque_ = rotulo(f.destaque, tema::Estilo::tituloGrande, tema::acento, this);
        texto_ = new Texto(f.texto, tema::Estilo::destaque, tema::textoPrincipal, this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy sp = sizePolicy();
        // Marks the widget height-for-width so layouts ask heightForWidth when wrapping.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        setAccessibleName(f.destaque + u' ' + f.texto);
    }
    bool hasHeightForWidth() const override { return true; }
    // Uses the same measure as resizeEvent, so the height the layout grants matches the placement.
    int heightForWidth(int w) const override { return medir(w).height; }
    QSize sizeHint() const override {
        const QSize d = destaque_->sizeHint();
        const int tw = larguraNatural();
        // The hint assumes side by side: highlight, 12 px gap, then text on one line, as tall as
        // the taller of the two.
        return {d.width() + kVao + tw, std::max(d.height(), texto_->heightForWidth(tw) + kAcima)};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Chooses between side by side and stacked again on each resize, from the current width.
        const Medida m = medir(width());
        const QSize d = destaque_->sizeHint();
        if (m.juntos) {
            const int tw = larguraNatural();
            const int th = texto_->heightForWidth(tw);
            const int altura = m.height;
            destaque_->setGeometry(0, (altura - d.height()) / 2, d.width(), d.height());
            // The text's own 8 above counts in its height, centred as one piece.
            const int y = (altura - (th + kAcima)) / 2 + kAcima;
            texto_->setGeometry(d.width() + kVao, y, tw, th);
        } else {
            // When stacked, the highlight is narrowed to the widget width if it is wider.
            destaque_->setGeometry(0, 0, std::min(d.width(), width()), d.height());
            texto_->setGeometry(0, d.height() + kAcima, width(), texto_->heightForWidth(width()));
        }
    }

private:
    static constexpr int kVao = 12;
    static constexpr int kAcima = 8;
    // The text on one line; a wrapping label's own hint is narrower than that.
    int larguraNatural() const { return texto_->sizeHint().width() + 1; }
    struct Medida {
        bool juntos;
        int height;
    };
    Medida medir(int w) const {
        const QSize d = destaque_->sizeHint();
        const int tw = larguraNatural();
        // Fits when highlight + 12 + the natural text width is at most w. An 80-px highlight and a
        // 200-px text need 292.
        if (d.width() + kVao + tw <= w) {
            const int th = texto_->heightForWidth(tw);
            return {true, std::max(d.height(), th + kAcima)};
        }
        // The stacked height is the highlight, 8 px, then the text wrapped to the full width.
        return {false, d.height() + kAcima + texto_->heightForWidth(w)};
    }
    QLabel* destaque_;
    Texto* texto_;
};

QWidget* linhaDeFato(const Fato& f) {
    auto* caixa = new QWidget;
    auto* l = new QVBoxLayout(caixa);
    // These 8-px margins stand in for list spacing, which is 0 for facts.
    l->setContentsMargins(0, 8, 0, 8);
    l->addWidget(new FatoEmFluxo(f, caixa));
    auto* e = new Entrada(0, caixa, kFato, kSubidaDoFato);
    e->setObjectName(QStringLiteral("fato"));
    return e;
}

QWidget* cartaoMaisJogado(const JogoAchado& j, double fracao, bool primeiro, int atraso) {
    auto* dentro = new QWidget;
    auto* c = new QVBoxLayout(dentro);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(12);
    auto* linha = new QHBoxLayout;
    linha->setSpacing(12);
    // The title takes the spare width; the hours keep a fixed tabular width at the right.
    linha->addWidget(new Linha(j.titulo, tema::Estilo::corpo, tema::textoPrincipal), 1);
    // Whole hours only: 150 minutes gives 2 before the "h". The first card is drawn in accent.
    auto* horas = new Linha(milhar(j.minutos / 60) + u'h', tema::Estilo::corpoForte,
                            primeiro ? tema::acento : tema::textoPrincipal);
    horas->definirTabular(true);
    horas->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    horas->setObjectName(QStringLiteral("horas"));
    linha->addWidget(horas);
    c->addLayout(linha);
    c->addWidget(new BarraDeHoras(fracao, primeiro ? tema::acento : tema::textoApagado, atraso));
    // The card's entrance and its bar share one delay.
    auto* e = new Entrada(atraso, new Cartao(dentro));
    e->setObjectName(QStringLiteral("cartao"));
    e->setAccessibleName(
        j.titulo + QStringLiteral(", ") + milhar(j.minutos / 60) +
        (j.minutos / 60 == 1 ? QStringLiteral(" hora") : QStringLiteral(" horas")));
    return e;
}

QWidget* linhaDeJogo(const JogoAchado& j, int atraso) {
    auto* dentro = new QWidget;
    auto* c = new QVBoxLayout(dentro);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    c->addWidget(new Linha(j.titulo, tema::Estilo::corpo, tema::textoPrincipal));
    // Read when the row is built, so "hoje" and "ontem" are right for this showing.
    const QString s = sobre(j, QDateTime::currentDateTime());
    // Games with nothing to say about them show only their title.
    if (!s.isEmpty()) {
        auto* l = new Linha(s, tema::Estilo::pequeno, tema::textoApagado);
        l->setObjectName(QStringLiteral("sobre"));
        c->addWidget(l);
    }
    auto* e = new Entrada(atraso, new Cartao(dentro));
    e->setObjectName(QStringLiteral("jogo"));
    e->setAccessibleName(s.isEmpty() ? j.titulo : j.titulo + QStringLiteral(", ") + s);
    return e;
}

}  // namespace

// --- the view ----------------------------------------------------------------------------------

RevelacaoView::RevelacaoView(const Revelacao& r, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("revelacao"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);  // nothing inside takes keys; the wheel still scrolls it
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the viewport width, with no horizontal bar.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto* coluna = new QWidget;
    coluna->setAutoFillBackground(false);
    auto* l = new QVBoxLayout(coluna);
    l->setContentsMargins(0, 0, 0, 0);

    const QList<JogoAchado> cartoes = maisJogados(r);
    if (!cartoes.isEmpty()) {
        l->setSpacing(kVaoDaLista);
        // Bars are relative to the first card, floored at 1 minute. Example: 600 and 300 minutes
        // give 1.0 and 0.5. BarraDeHoras clamps any later card with more minutes than the first to
        // a full bar.
        const double base = static_cast<double>(std::max<std::int64_t>(1, cartoes[0].minutos));
        for (qsizetype k = 0; k < cartoes.size(); ++k)
            l->addWidget(cartaoMaisJogado(cartoes[k],
                                          static_cast<double>(cartoes[k].minutos) / base, k == 0,
                                          static_cast<int>(k) * kEscalonamento));
        setAccessibleName(QStringLiteral("Mais jogados"));
    } else if (!r.jogos().isEmpty()) {
        l->setSpacing(kVaoDaLista);
        // Without cards, the first five games in report order become rows with the same stagger.
        const qsizetype n = std::min<qsizetype>(r.jogos().size(), kMaximoNaLista);
        for (qsizetype k = 0; k < n; ++k)
            l->addWidget(linhaDeJogo(r.jogos()[k], static_cast<int>(k) * kEscalonamento));
        setAccessibleName(QStringLiteral("Seus jogos"));
    } else {
        // Facts carry their own 8-px margins, so no spacing is added between them.
        l->setSpacing(0);
        for (const Fato& f : r.fatos()) l->addWidget(linhaDeFato(f));
        setAccessibleName(QStringLiteral("O que eu li"));
    }
    // The stretch keeps the items at the top when the column is taller than they are.
    l->addStretch(1);
    setWidget(coluna);
    widget()->setAutoFillBackground(false);
}

// --- pieces placed by the first screen ---------------------------------------------------------

QWidget* semHoras(const Revelacao& r, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("semHoras"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // A report with no empty title gets an empty string here.
    l->addWidget(new Texto(r.tituloVazio().value_or(QString()), tema::Estilo::titulo,
                           tema::textoPrincipal, w));
    // The detail is optional; the 8-px gap is added only with it.
    if (const auto detalhe = r.detalheVazio()) {
        l->addSpacing(8);
        l->addWidget(new Texto(*detalhe, tema::Estilo::corpo, tema::textoSecundario, w));
    }
    return w;
}

void Ponto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(cor_));
    p.drawEllipse(QRectF(rect()).adjusted(0, 0, 0, 0));
}

QWidget* rodapeDaLista(const QString& texto, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("rodape"));
    // A fixed 56 px: the divider on top, and the stretched row below centres the dot and text in
    // what remains.
    w->setFixedHeight(56);
    w->setAccessibleName(texto);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(divisoria(Qt::Horizontal, w));
    auto* linha = new QHBoxLayout;
    linha->setSpacing(8);
    // Stretches on both sides centre the dot and text horizontally.
    linha->addStretch(1);
    auto* ponto = new Ponto(tema::linhaForte, w);
    acessivel::decoracao(ponto);
    linha->addWidget(ponto, 0, Qt::AlignVCenter);
    auto* t = rotulo(texto, tema::Estilo::pequeno, tema::textoApagado, w);
    t->setObjectName(QStringLiteral("textoDoRodape"));
    linha->addWidget(t, 0, Qt::AlignVCenter);
    linha->addStretch(1);
    l->addLayout(linha, 1);
    return w;
}

}  // namespace lumora
