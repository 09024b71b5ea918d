/*
 * Lays out and drives the installing screen over the moving mosaic. The constructor builds the art
 * column and the panel with its centred column, then subscribes to the install through ouvir. Each
 * progress or failure event is stored in ultimo_ or falha_, and mostrar redraws the title, bar,
 * caption, percentage and optional blocks from those two alone, so calling it again is harmless. A
 * new install from the flow clears both and subscribes afresh. Camada caches a still gradient
 * layer per size, and CentroDoPainel keeps the title in place while the failure or finish blocks
 * appear below it.
 */
#include "ui/progresso.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

#include "ui/acessivel.h"
#include "ui/barra_de_progresso.h"
#include "ui/chamada.h"
#include "ui/marca.h"
#include "ui/mosaico.h"

namespace lumora {

// 1048576 is 2^20 bytes; llround rounds halves away from zero, so 1572864 bytes (1.5 MiB) reads "2
// MB" and 500000 bytes (0.48) reads "0 MB".
QString megabytes(std::int64_t bytes) {
    return QString::number(std::llround(static_cast<double>(bytes) / 1048576.0)) +
           QStringLiteral(" MB");
}

// Checked in order: no event yet, then a download (pair first "de" second), then a finished
// install, then a running one. A finished event with an etapa returns the etapa alone, dropping
// the byte count.
QString legenda(const std::optional<Progresso>& e) {
    if (!e) return QStringLiteral("Abrindo o pacote…");
    if (e->transferencia)
        return QStringLiteral("baixando o lumora · ") + megabytes(e->transferencia->first) +
               QStringLiteral(" de ") + megabytes(e->transferencia->second);
    const QString m = megabytes(e->bytesGravados);
    // A repair's end says what it did instead ("2 arquivos reparados").
    if (e->concluido && e->etapa) return *e->etapa;
    if (e->concluido)
        return QString::number(e->arquivosGravados) + QStringLiteral(" arquivos · ") + m;
    if (e->etapa) return m + QStringLiteral(" · ") + *e->etapa;
    return m;
}

// Capped at 0.99 so the bar and the floored percentage never read full before concluido: 199 of
// 200 gives 0.995, shown as 0.99 and "99%". A zero or negative total gives 0 rather than dividing
// by it.
double fracao(const std::optional<Progresso>& e) {
    if (!e) return 0;
    if (e->concluido) return 1;
    if (e->total > 0)
        return std::min(0.99, static_cast<double>(e->feitos) / static_cast<double>(e->total));
    return 0;
}

namespace {
// A still layer over the moving backdrop, drawn once per size into one image so that each
// frame of the backdrop costs one blend here instead of a gradient or two.
class Camada : public QWidget {
public:
    explicit Camada(std::function<void(QPainter&, QRectF)> pintar) : pintar_(std::move(pintar)) {}

protected:
    // The layer is repainted into img_ only when it is missing or its logical size differs from
    // the widget's; a plain repaint of the backdrop reuses it.
    void paintEvent(QPaintEvent* e) override {
        const qreal dpr = devicePixelRatioF();
        if (img_.isNull() || img_.deviceIndependentSize().toSize() != size()) {
            // Allocated in device pixels and tagged with the ratio so the painter draws in logical
            // coordinates and the result stays sharp on scaled screens.
            img_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
            img_.setDevicePixelRatio(dpr);
            img_.fill(Qt::transparent);
            QPainter q(&img_);
            pintar_(q, QRectF(rect()));
        }
        QPainter p(this);
        // Only the damaged rectangles are copied; the source rectangle is the same area scaled to
        // device pixels, e.g. a 10×10 region at ratio 1.5 reads 15×15 image pixels.
        for (const QRect& r : e->region())
            p.drawImage(r, img_, QRectF(r.topLeft() * dpr, r.size() * dpr));
    }

private:
    std::function<void(QPainter&, QRectF)> pintar_;
    QImage img_;
};

// The panel's column, centred in the panel as it is while the install runs: the failure and
// "Abrir o lumora" blocks grow below it, so the title stays where it was in every state. A
// window too short for the whole column lets it rise, then scroll.
class CentroDoPainel : public QWidget {
public:
    // The column is reparented here by hand, not through a layout, so colocar alone decides its
    // geometry; the blocks listed are the ones left out of the centring.
    void definir(QWidget* coluna, QList<QWidget*> blocos) {
        coluna_ = coluna;
        coluna_->setParent(this);
        blocos_ = std::move(blocos);
        updateGeometry();
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    // The minimum is the whole column plus a margin on each side, so a scroll area around this
    // widget starts scrolling once the window is shorter than that.
    QSize minimumSizeHint() const override {
        const int m = 2 * tema::margemDaArte;
        return {tema::larguraDaColunaDoPainel + m, altura() + m};
    }

protected:
    // This widget has no layout, so a size change of a child inside the column reaches it as
    // LayoutRequest; the hint and placement are refreshed then.
    bool event(QEvent* e) override {
        // A block shown or hidden inside the column.
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            colocar();
        }
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent*) override { colocar(); }

private:
    int altura() const {
        if (!coluna_) return 0;
        // Asked at the fixed column width so word-wrapped labels count with the height they will
        // really take.
        return coluna_->hasHeightForWidth() ? coluna_->heightForWidth(tema::larguraDaColunaDoPainel)
                                            : coluna_->sizeHint().height();
    }
    void colocar() {
        if (!coluna_) return;
        const int toda = altura();
        int blocos = 0;
        for (QWidget* b : blocos_)
            if (!b->isHidden()) blocos += b->sizeHint().height();
        const int m = tema::margemDaArte;
        // The column is centred as if the visible blocks were absent, then raised if its bottom
        // would pass the margin, but never above the top margin. With height 800, column 500,
        // blocks 100 and a margin of 40: (800-400)/2 = 200 and 800-40-500 = 260, so y = 200. At
        // height 600 the same gives 100 and 60, so y = 60. Below column plus two margins the max
        // keeps y at the margin and the minimum size hint makes the scroll area scroll.
        const int y = std::max(m, std::min((height() - (toda - blocos)) / 2, height() - m - toda));
        coluna_->setGeometry((width() - tema::larguraDaColunaDoPainel) / 2, y,
                             tema::larguraDaColunaDoPainel, toda);
    }
    QWidget* coluna_ = nullptr;
    QList<QWidget*> blocos_;
};

// The art column over the backdrop: black darkening left to right, then the foot veil.
Camada* colunaDaArte() {
    // Three stops from tema set the darkening across the width; the veil is painted over the
    // gradient in the same cached image.
    return new Camada([](QPainter& p, QRectF r) {
        QLinearGradient g(r.topLeft(), r.topRight());
        for (int i = 0; i < 3; ++i)
            g.setColorAt(tema::posicoesDaArte[i],
                         tema::comOpacidade(tema::janela, tema::escurecimentoDaArte[i]));
        p.fillRect(r, g);
        pintarVeuDoPe(p, r);
    });
}

// The panel area: black at the veil opacity, then the foot veil; the panel box sits inside.
Camada* areaDoPainel() {
    return new Camada([](QPainter& p, QRectF r) {
        // The panel area uses the last art stop's opacity, so it continues where the art column's
        // gradient ends.
        p.fillRect(r, tema::comOpacidade(tema::janela, tema::escurecimentoDaArte[2]));
        pintarVeuDoPe(p, r);
    });
}
}  // namespace

TelaInstalando::TelaInstalando(Fluxo& fluxo, QWidget* parent) : QWidget(parent), fluxo_(fluxo) {
    const OpcoesInstalacao o = fluxo.opcoes();
    // The mosaic is a child but never added to the layout below; resizeEvent sizes it to the whole
    // screen and lowers it beneath the columns.
    mosaico_ = new Mosaico(this);
    auto* fora = new QHBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    fora->setSpacing(0);

    // Art column: the logo over the darkened backdrop.
    auto* arte = colunaDaArte();
    auto* a = new QVBoxLayout(arte);
    a->setContentsMargins(tema::margemDaArte, tema::margemDaArte, tema::margemDaArte,
                          tema::margemDaArte);
    a->addWidget(new Logotipo, 0, Qt::AlignLeft | Qt::AlignTop);
    a->addStretch(1);
    fora->addWidget(arte, 1);

    auto* area = areaDoPainel();
    // Fixed width: the art column takes all the remaining width through its stretch of 1.
    area->setFixedWidth(tema::larguraDoPainel + 2 * tema::margemDoPainel);
    auto* dentro = new QVBoxLayout(area);
    const int m = tema::margemDoPainel;
    dentro->setContentsMargins(m, m, m, m);
    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("painel"));
    painel->setAttribute(Qt::WA_StyledBackground);
    painel->setStyleSheet(QStringLiteral("#painel { background: %1; border-radius: %2px; }")
                              .arg(tema::css(tema::superficie))
                              .arg(tema::raioDoCartao));
    dentro->addWidget(painel);
    // The column scrolls when the window is too short for it.
    auto* rolado = new CentroDoPainel;
    // rolagem wraps the centring widget in the scroll area that scrolls when the window is too
    // short.
    rolagem_ = rolagem(rolado);
    auto* painelDentro = new QVBoxLayout(painel);
    painelDentro->setContentsMargins(0, 0, 0, 0);
    painelDentro->addWidget(rolagem_);
    auto* coluna = new QWidget;
    coluna->setFixedWidth(tema::larguraDaColunaDoPainel);
    auto* c = new QVBoxLayout(coluna);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    titulo_ = rotulo(QString(), tema::Estilo::tituloGrande, tema::textoPrincipal);
    titulo_->setObjectName(QStringLiteral("titulo"));
    c->addWidget(titulo_);
    c->addSpacing(12);
    auto* pasta = rotulo(o.pasta, tema::Estilo::monoPequeno, tema::textoSecundario);
    pasta->setWordWrap(true);
    pasta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c->addWidget(pasta);
    c->addSpacing(32);
    barra_ = new BarraDeProgresso(QStringLiteral("Progresso da instalação"), tema::alturaDaBarra);
    c->addWidget(barra_);
    c->addSpacing(8);
    auto* linha = new QHBoxLayout;
    linha->setSpacing(12);
    legenda_ = rotulo(QString(), tema::Estilo::monoPequeno, tema::textoApagado);
    legenda_->setObjectName(QStringLiteral("legenda"));
    legenda_->setMinimumWidth(10);
    // Ignored horizontal policy keeps a long caption from widening the row or pushing the
    // percentage; the caption just gets whatever width is left.
    legenda_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    porcentagem_ = rotulo(QString(), tema::Estilo::monoNumero, tema::textoPrincipal);
    porcentagem_->setObjectName(QStringLiteral("porcentagem"));
    linha->addWidget(legenda_, 1);
    linha->addWidget(porcentagem_);
    c->addLayout(linha);
    // The failure block, gaps included, exists only while there is a failure.
    falhaBloco_ = new QWidget;
    auto* f = new QVBoxLayout(falhaBloco_);
    f->setContentsMargins(0, 20, 0, 0);
    f->setSpacing(0);
    erro_ = rotulo(QString(), tema::Estilo::pequeno, tema::erro);
    erro_->setObjectName(QStringLiteral("erro"));
    erro_->setFont(tema::comoDigitado(erro_->font()));  // codes as typed
    erro_->setWordWrap(true);
    erro_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    f->addWidget(erro_);
    f->addSpacing(12);
    deNovo_ = new BotaoSecundario(QStringLiteral("Tentar de novo"));
    deNovo_->setObjectName(QStringLiteral("deNovo"));
    fecharClient_ = new BotaoSecundario(QStringLiteral("Fechar o lumora"));
    fecharClient_->setObjectName(QStringLiteral("fecharClient"));
    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(12);
    botoes->addWidget(fecharClient_);
    botoes->addWidget(deNovo_);
    botoes->addStretch(1);
    f->addLayout(botoes);
    c->addWidget(falhaBloco_);
    c->addSpacing(32);
    auto* confirmacao = new QLabel;
    confirmacao->setObjectName(QStringLiteral("confirmacao"));
    confirmacao->setTextFormat(Qt::RichText);
    confirmacao->setFont(tema::fonte(tema::Estilo::pequeno));
    confirmacao->setText(
        QStringLiteral("<span style='color:%1;font-size:16px;font-weight:700'>%2</span>"
                       "&nbsp;&nbsp;<span style='color:%3'>Atalho na Área de Trabalho</span>")
            .arg(QColor::fromRgba(o.atalho ? tema::sucesso : tema::textoApagado).name(),
                 o.atalho ? QStringLiteral("✓") : QStringLiteral("–"),
                 QColor::fromRgba(o.atalho ? tema::textoSecundario : tema::textoApagado).name()));
    confirmacao->setAccessibleName(o.atalho ? QStringLiteral("Atalho na Área de Trabalho: sim")
                                            : QStringLiteral("Atalho na Área de Trabalho: não"));
    c->addWidget(confirmacao);
    c->addSpacing(8);
    abrirBloco_ = new QWidget;
    auto* ab = new QVBoxLayout(abrirBloco_);
    ab->setContentsMargins(0, 32, 0, 0);
    abrir_ = new BotaoDeChamada(QStringLiteral("Abrir o lumora"));
    abrir_->setObjectName(QStringLiteral("chamada"));
    ab->addWidget(abrir_);
    c->addWidget(abrirBloco_);
    // Only these two blocks are subtracted when centring, so showing them moves nothing above
    // them.
    rolado->definir(coluna, {falhaBloco_, abrirBloco_});
    fora->addWidget(area);

    connect(deNovo_, &QAbstractButton::clicked, this, [this] { fluxo_.tentarDeNovo(); });
    connect(fecharClient_, &QAbstractButton::clicked, this,
            [this] { fluxo_.fecharClientETentarDeNovo(); });
    connect(abrir_, &QAbstractButton::clicked, this, [this] { fluxo_.abrirClient(); });
    // A replaced install starts from a blank slate: the old subscription is dropped first so none
    // of its late events land on the new state.
    connect(&fluxo_, &Fluxo::instalacaoTrocada, this, [this] {
        assinatura_.cancelar();
        ultimo_.reset();
        falha_.reset();
        ouvir();
    });
    ouvir();
}

TelaInstalando::~TelaInstalando() {
    assinatura_.cancelar();
}

// Clearing ouvindo_ makes emAndamento report false even though no end callback arrives after the
// cancel.
void TelaInstalando::cancelar() {
    assinatura_.cancelar();
    ouvindo_ = false;
}

// Callbacks in order: progress, failure, end; the end one only marks that nothing more will come.
// The final mostrar shows the opening state before any event arrives.
void TelaInstalando::ouvir() {
    ouvindo_ = true;
    assinatura_ = fluxo_.instalacao().ouvir(
        [this](const Progresso& p) {
            ultimo_ = p;
            mostrar();
        },
        [this](const Falha& f) {
            falha_ = f;
            mostrar();
        },
        [this] { ouvindo_ = false; });
    mostrar();
}

void TelaInstalando::mostrar() {
    // A failure outranks a finished event throughout mostrar: the title, bar and announcement all
    // check falha_ first.
    const bool terminado = ultimo_ && ultimo_->concluido;
    titulo_->setText(falha_      ? QStringLiteral("A instalação parou")
                     : terminado ? QStringLiteral("Pronto, instalado.")
                                 : QStringLiteral("Instalando…"));
    const double f = fracao(ultimo_);
    // The second argument is true only while the install neither failed nor finished.
    barra_->definir(f, !falha_ && !terminado);
    legenda_->setText(legenda(ultimo_));
    // Floored, so 0.996 would not read 100; with fracao's cap the percentage reaches 100 only on
    // concluido.
    porcentagem_->setText(QString::number(static_cast<int>(std::floor(f * 100))) + u'%');
    QPalette p = porcentagem_->palette();
    p.setColor(QPalette::WindowText,
               QColor::fromRgba(falha_ ? tema::textoApagado : tema::textoPrincipal));
    porcentagem_->setPalette(p);
    falhaBloco_->setVisible(falha_.has_value());
    if (falha_) erro_->setText(falha_->texto);
    // A failure before anything was opened (another setup holding the download) has no
    // progress to tell: "Abrindo o pacote… 0%" above it would say something that is not so.
    const bool semProgresso = falha_ && !ultimo_;
    legenda_->setVisible(!semProgresso);
    porcentagem_->setVisible(!semProgresso);
    // The close-and-retry button appears only for a failure whose text begins with the message for
    // an open client.
    fecharClient_->setVisible(falha_ && falha_->texto.startsWith(mensagemDoClientAberto));
    abrirBloco_->setVisible(terminado);
    // 0 running, 1 finished, 2 failed; comparing with anunciado_ makes each end announced once,
    // not on every later mostrar.
    const int fim = falha_ ? 2 : terminado ? 1 : 0;
    if (fim != anunciado_) {
        anunciado_ = fim;
        if (fim == 1) {
            acessivel::anunciar(titulo_, titulo_->text());
            // Focus goes to the open button and the scroll area brings it into view, since it sits
            // below the column's centre.
            abrir_->setFocus(Qt::OtherFocusReason);
            rolagem_->ensureWidgetVisible(abrir_, 0, 0);
        } else if (fim == 2) {
            acessivel::anunciar(titulo_, titulo_->text() + QStringLiteral(": ") + falha_->texto);
        } else {
            // Back to running after a retry: the announcement's name is cleared so the title is
            // read from its text again.
            titulo_->setAccessibleName(QString());  // the title's own text again
        }
    }
}

void TelaInstalando::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The window colour shows until the mosaic has something to draw over it.
    p.fillRect(rect(), QColor::fromRgba(tema::janela));  // under the backdrop until it is decoded
}

void TelaInstalando::resizeEvent(QResizeEvent*) {
    mosaico_->setGeometry(rect());
    // Lowered after every resize so the backdrop stays beneath the layout's widgets.
    mosaico_->lower();
}

}  // namespace lumora
