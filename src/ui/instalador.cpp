/*
 * Builds the install-options screen. On the left is an invitation column with the brand, the hero
 * text, three benefit rows and the terms. On the right is a choice column with the folder field,
 * the space figures, two option rows and the accept button, all inside a Janela. The screen keeps
 * its own copy of the install options. Option rows only emit `mudou`, and the screen's handlers
 * update opcoes_ first and then call definir, so a row never flips itself. Folder picks go through
 * usarPasta. Late answers about disk space are dropped if the screen is gone or the folder
 * changed. mostrar redraws the folder text and both figures after every change and on every resize
 * of the folder field.
 */
#include "ui/instalador.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "ui/acessivel.h"
#include "ui/chamada.h"
#include "ui/janela.h"
#include "ui/marca.h"

namespace lumora {

// The separator is a backslash if the string holds any, else a slash. For example, "D:\Jogos\"
// loses its trailing backslash, its last segment "Jogos" is not "lumora", and the result is
// "D:\Jogos\lumora". "D:\Lumora" matches regardless of case and comes back unchanged. An empty
// string yields "/lumora".
QString pastaDoClient(const QString& escolhida) {
    const QChar sep = escolhida.contains(u'\\') ? u'\\' : u'/';
    QString p = escolhida;
    if (p.endsWith(sep)) p.chop(1);
    const QString ultima = p.section(sep, -1);
    if (ultima.toLower() == QLatin1String("lumora")) return p;
    return p + sep + QStringLiteral("lumora");
}

// Each space-separated piece is measured on its own, so only a piece that alone exceeds `largura`
// is elided. std::max keeps the width passed to elidedText at least 1 when the field is still too
// narrow, which makes `largura` zero or negative.
QString textoDaPasta(const QString& pasta, const QFont& fonte, int largura) {
    const QFontMetrics m(fonte);
    QStringList pedacos;
    for (const QString& p : pasta.split(u' ')) {
        // A word joiner between every two characters: no break inside a piece (the line
        // breaker would otherwise break after "C:" or at a backslash).
        const QString cabe = m.horizontalAdvance(p) > largura
                                 ? m.elidedText(p, Qt::ElideMiddle, std::max(largura, 1))
                                 : p;
        QString unido;
        for (qsizetype i = 0; i < cabe.size(); ++i) {
            // No joiner goes before a low surrogate, so a surrogate pair is never split. For
            // example, "C:\x" becomes C, joiner, :, joiner, \, joiner, x.
            if (i > 0 && !cabe.at(i).isLowSurrogate()) unido += QChar(0x2060);
            unido += cabe.at(i);
        }
        pedacos << unido;
    }
    // Plain spaces are rejoined between pieces and remain the only places a line may break.
    return pedacos.join(u' ');
}

// --- option row ---------------------------------------------------------------------------

LinhaDeOpcao::LinhaDeOpcao(const QString& rotulo, bool valor, bool ultima, QWidget* parent)
    : QWidget(parent), rotulo_(rotulo), valor_(valor), ultima_(ultima) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The 18-px box, 24 more of height around it, and the 1-px rule drawn at the top.
    setFixedHeight(18 + 24 + 1);
    acessivel::instalar();  // announced as a check box with its state
    setAccessibleName(rotulo);
}

// Returns early on an unchanged value, so no accessibility event or repaint is sent. Otherwise it
// reports that only the checked state changed.
void LinhaDeOpcao::definir(bool v) {
    if (v == valor_) return;
    valor_ = v;
    QAccessible::State mudou;
    mudou.checked = true;
    QAccessibleStateChangeEvent e(this, mudou);
    QAccessible::updateAccessibility(&e);
    update();
}

void LinhaDeOpcao::mouseReleaseEvent(QMouseEvent*) {
    // A click hides the focus ring even though the row keeps focus.
    focoDoTeclado_ = false;
    update();
    alternar();
}

void LinhaDeOpcao::focusInEvent(QFocusEvent* e) {
    // Focus that returns with the window or after a popup keeps the flag as it was. The procurar
    // handler restores focus with ActiveWindowFocusReason for this reason. Any other reason sets
    // the flag only for Tab, Backtab or a shortcut.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        focoDoTeclado_ = e->reason() == Qt::TabFocusReason ||
                         e->reason() == Qt::BacktabFocusReason ||
                         e->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(e);
}

void LinhaDeOpcao::keyPressEvent(QKeyEvent* e) {
    // Other keys go to QWidget so that Tab and Backtab still move focus.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focoDoTeclado_ = true;
        alternar();
    } else {
        QWidget::keyPressEvent(e);
    }
}

void LinhaDeOpcao::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(tema::linha));
    // Every row draws its top rule and only the last adds a bottom one, so stacked rows share a
    // single rule between them.
    if (ultima_) p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(tema::linha));
    // The focus ring reaches `a` beyond the box: the box sits that far in, so nothing clips it.
    const double a = tema::anelDeFoco / 2.0 + 2;
    const double x = a + tema::anelDeFoco / 2.0;
    // The 0.75 inset and the 16.5 size keep the 1.5-px outline of the empty box inside an 18-px
    // cell starting at x. The ring rectangle lies `a` outside the box, so its outer stroke edge
    // sits at anelDeFoco/2 + 0.75 from the left, never below zero. Its inner edge leaves a 2-px
    // gap to the box.
    const QRectF caixa(x + 0.75, (height() - 18) / 2.0 + 0.75, 16.5, 16.5);
    if (valor_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(tema::acento));
        p.drawRoundedRect(caixa, tema::raioDaCaixa, tema::raioDaCaixa);
        QPen visto(QColor::fromRgba(tema::sobreAcento), 2, Qt::SolidLine, Qt::RoundCap,
                   Qt::RoundJoin);
        p.setPen(visto);
        QPainterPath v;
        // The check mark runs from 4 px in at mid-height, down to its low point, then up toward
        // the top-right corner.
        v.moveTo(caixa.left() + 4, caixa.center().y());
        v.lineTo(caixa.left() + 7.2, caixa.center().y() + 3.2);
        v.lineTo(caixa.right() - 3.5, caixa.top() + 5);
        p.drawPath(v);
    } else {
        p.setPen(QPen(QColor::fromRgba(tema::linhaForte), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(caixa, tema::raioDaCaixa, tema::raioDaCaixa);
    }
    if (hasFocus() && focoDoTeclado_) {
        p.setPen(QPen(QColor::fromRgba(tema::textoPrincipal), tema::anelDeFoco));
        p.setBrush(Qt::NoBrush);
        // Growing the corner radius by `a` keeps the ring's corners concentric with the box's.
        p.drawRoundedRect(caixa.adjusted(-a, -a, a, a), tema::raioDaCaixa + a,
                          tema::raioDaCaixa + a);
    }
    p.setPen(QColor::fromRgba(tema::textoPrincipal));
    p.setFont(tema::fonte(tema::Estilo::corpo));
    // The label starts 30 px after the rounded-up box position, about 12 px past the 18-px cell.
    const int texto = static_cast<int>(std::ceil(x)) + 30;
    p.drawText(QRect(texto, 0, width() - texto, height()), Qt::AlignVCenter | Qt::AlignLeft,
               rotulo_);
}

// --- the screen ---------------------------------------------------------------------------

namespace {
// A missing value shows an em dash. Both label and value are HTML-escaped before they enter the
// rich text.
QString parRotuloValor(const QString& rotulo, const std::optional<QString>& valor) {
    return QStringLiteral(
               "<span style='color:%1;font-size:12px'>%2 </span>"
               "<span style='color:%3;font-family:LumoraMono;font-size:14px;"
               "font-weight:700'>%4</span>")
        .arg(QColor::fromRgba(tema::textoSecundario).name(), rotulo.toHtmlEscaped(),
             QColor::fromRgba(tema::textoPrincipal).name(),
             valor.value_or(QStringLiteral("—")).toHtmlEscaped());
}

class ColunaConvite : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The gradient runs diagonally, from the accent at gradienteDoConvite opacity in the
        // top-left corner to fully transparent in the bottom-right.
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, tema::comOpacidade(tema::acento, tema::gradienteDoConvite));
        g.setColorAt(1, tema::comOpacidade(tema::acento, 0));
        p.fillRect(rect(), g);
    }
};

// The benefit icons, drawn on a 24-unit grid in the accent colour.
enum class Icone { historico, presente, olho };

class IconeDoBeneficio : public QWidget {
public:
    explicit IconeDoBeneficio(Icone i) : icone_(i) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 24-unit drawing is scaled to the widget's fixed 20 px.
        p.scale(width() / 24.0, height() / 24.0);
        p.setPen(
            QPen(QColor::fromRgba(tema::acento), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        switch (icone_) {
            case Icone::historico:  // a clock whose rim turns back into an arrow
                // Angles are in sixteenths of a degree. The arc starts at the left (180°) and
                // sweeps 300° clockwise, leaving a gap. The arrowhead on the next line sits at
                // that start point, (5, 12).
                p.drawArc(QRectF(5, 4, 16, 16), 180 * 16, -300 * 16);
                p.drawPolyline(QPolygonF{{2.5, 9.5}, {5, 12}, {7.5, 9.5}});
                p.drawPolyline(QPolygonF{{13, 8}, {13, 12.5}, {16, 14.5}});
                break;
            case Icone::presente:
                p.drawRect(QRectF(4.5, 11, 15, 9));
                p.drawRect(QRectF(3, 7.5, 18, 3.5));
                p.drawLine(QPointF(12, 7.5), QPointF(12, 20));
                p.drawEllipse(QRectF(7.5, 3.5, 4.5, 4));
                p.drawEllipse(QRectF(12, 3.5, 4.5, 4));
                break;
            case Icone::olho: {
                QPainterPath o;
                o.moveTo(2, 12);
                o.quadTo(12, 2.5, 22, 12);
                o.quadTo(12, 21.5, 2, 12);
                p.drawPath(o);
                p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
                break;
            }
        }
    }

private:
    Icone icone_;
};

// The folder field: 1 of border and 12 inside, the 16-px folder icon and 8 before the path.
constexpr int kBordaDoCampo = 1;
constexpr int kDentroDoCampo = 12;
// 12 + 16 + 8 = 36, the stylesheet's left padding, so the text begins after the icon.
constexpr int kRecuoDoTexto = kDentroDoCampo + 16 + 8;

class IconeDePasta : public QWidget {
public:
    explicit IconeDePasta(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        // The icon is drawn over the field, and mouse events pass through it to the field.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        acessivel::decoracao(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A folder drawn on a 24-unit grid, shown at 16.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(width() / 24.0, height() / 24.0);
        QPainterPath pasta;
        pasta.moveTo(10, 4);
        pasta.lineTo(4, 4);
        pasta.cubicTo(2.9, 4, 2, 4.9, 2, 6);
        pasta.lineTo(2, 18);
        pasta.cubicTo(2, 19.1, 2.9, 20, 4, 20);
        pasta.lineTo(20, 20);
        pasta.cubicTo(21.1, 20, 22, 19.1, 22, 18);
        pasta.lineTo(22, 8);
        pasta.cubicTo(22, 6.9, 21.1, 6, 20, 6);
        pasta.lineTo(12, 6);
        pasta.closeSubpath();
        p.fillPath(pasta, QColor::fromRgba(tema::textoApagado));
    }
};

// Icon, 12 apart, then one text: the title in primary colour, the rest in secondary.
QWidget* beneficio(Icone icone, const QString& titulo, const QString& resto) {
    // The icon sits in its own column with 2 px above and a stretch below, so it stays level with
    // the first line when the text wraps.
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* coluna = new QVBoxLayout;
    coluna->setContentsMargins(0, 2, 0, 0);
    coluna->addWidget(new IconeDoBeneficio(icone));
    coluna->addStretch(1);
    h->addLayout(coluna);
    auto* l = new Texto(titulo + resto, tema::Estilo::destaque, tema::textoSecundario);
    l->setObjectName(QStringLiteral("beneficio"));
    l->destacarInicio(static_cast<int>(titulo.size()), tema::textoPrincipal);
    h->addWidget(l, 1);
    return w;
}
}  // namespace

TelaInstalador::TelaInstalador(Fluxo& fluxo, EscolherPasta escolherPasta, QWidget* parent)
    : QWidget(parent), fluxo_(fluxo), escolher_(std::move(escolherPasta)), opcoes_(fluxo.opcoes()) {
    tema::registrarFontes();  // the space figures' rich text names LumoraMono
    // The default picker returns nothing when the dialog is cancelled (empty path). Otherwise it
    // converts to native separators, so pastaDoClient sees backslashes on Windows.
    if (!escolher_) {
        escolher_ = [](QWidget* dono) -> std::optional<QString> {
            const QString d = QFileDialog::getExistingDirectory(dono);
            if (d.isEmpty()) return std::nullopt;
            return QDir::toNativeSeparators(d);
        };
    }
    auto* conteudo = new QWidget;
    auto* linha = new QHBoxLayout(conteudo);
    // Kept for resizeEvent. Index 0 is the invitation column, 1 the divider and 2 the choice
    // column.
    colunas_ = linha;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);

    // Invitation column.
    auto* convite = new ColunaConvite;
    auto* c = new QVBoxLayout(convite);
    c->setContentsMargins(tema::margemDaColuna);
    c->setSpacing(0);
    auto* marcaDaTela = marca();
    marcaDaTela->setFixedHeight(tema::alturaDoCabecalho);
    c->addWidget(marcaDaTela);
    c->addSpacing(48);
    // Hero, lead and benefits scroll when the window is too short for them.
    auto* rolado = new QWidget;
    auto* r = new QVBoxLayout(rolado);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    auto* heroi = new Texto(QStringLiteral("Você joga.\nEu cuido do resto."), tema::Estilo::heroi,
                            tema::textoPrincipal);
    heroi->setObjectName(QStringLiteral("heroi"));
    r->addWidget(heroi);
    r->addSpacing(20);
    r->addWidget(new Texto(QStringLiteral("Eu fico em segundo plano, você nem percebe."),
                           tema::Estilo::destaque, tema::textoSecundario));
    r->addSpacing(32);
    r->addWidget(beneficio(Icone::historico, QStringLiteral("Bouts nos seus jogos"),
                           QStringLiteral(" — o que você fizer neles vira ZEL.")));
    r->addSpacing(12);
    r->addWidget(beneficio(Icone::presente, QStringLiteral("Conquistas do mundo real"),
                           QStringLiteral(" — você troca seus ZEL por elas.")));
    r->addSpacing(12);
    r->addWidget(beneficio(Icone::olho, QStringLiteral("De olho nos seus jogos"),
                           QStringLiteral(" — vejo quando abrem e leio o save e as conquistas. Só "
                                          "sai daqui o que prova um bout seu.")));
    r->addStretch(1);
    c->addWidget(rolagem(rolado), 1);
    c->addWidget(divisoria(Qt::Horizontal));
    auto* termos = new QLabel;
    termos->setObjectName(QStringLiteral("termos"));
    termos->setFixedHeight(55);  // with the divider above, the 56-px block
    termos->setFont(tema::fonte(tema::Estilo::pequeno));
    const QString sec = QColor::fromRgba(tema::textoSecundario).name();
    // %1 is used for the body text in textoApagado. %2 is used twice, for both underlined links in
    // textoSecundario.
    termos->setText(QStringLiteral("<span style='color:%1'>Ao instalar você aceita os "
                                   "<u style='color:%2'>Termos</u> e a <u style='color:%2'>"
                                   "Política de Privacidade</u>.</span>")
                        .arg(QColor::fromRgba(tema::textoApagado).name(), sec));
    c->addWidget(termos);
    linha->addWidget(convite, 3);

    linha->addWidget(divisoria(Qt::Vertical));

    // Choice column: the choices scroll when the window is short, "Aceitar e instalar" stays.
    auto* escolha = new QWidget;
    auto* fixa = new QVBoxLayout(escolha);
    fixa->setContentsMargins(tema::margemDaColuna);
    fixa->setSpacing(0);
    auto* escolhas = new QWidget;
    auto* e = new QVBoxLayout(escolhas);
    e->setContentsMargins(0, 0, 0, 0);
    e->setSpacing(0);
    e->addWidget(rotulo(QStringLiteral("INSTALAÇÃO"), tema::Estilo::sobrelinha, tema::acento));
    e->addSpacing(2);
    e->addWidget(
        rotulo(QStringLiteral("Onde eu fico?"), tema::Estilo::titulo, tema::textoPrincipal));
    e->addSpacing(20);
    e->addWidget(rotulo(QStringLiteral("PASTA DE INSTALAÇÃO"), tema::Estilo::sobrelinha,
                        tema::textoApagado));
    e->addSpacing(8);
    auto* linhaPasta = new QHBoxLayout;
    linhaPasta->setSpacing(8);
    pasta_ = rotulo(QString(), tema::Estilo::monoPequeno, tema::textoPrincipal);
    pasta_->setObjectName(QStringLiteral("pasta"));
    pasta_->setWordWrap(true);
    pasta_->setTextInteractionFlags(Qt::NoTextInteraction);
    pasta_->setMinimumWidth(60);
    // Ignored horizontal policy stops a long path from widening the column. The width comes from
    // the layout, never below 60.
    pasta_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pasta_->setAccessibleName(QStringLiteral("Pasta de instalação"));
    // Lets the screen rerun mostrar when the field's width changes, since the elided text depends
    // on it.
    pasta_->installEventFilter(this);
    pasta_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: %3px;"
                       " padding: 12px; padding-left: %4px; }")
            .arg(tema::css(tema::comOpacidade(tema::janela, tema::fundoDoCampo).rgba()),
                 tema::css(tema::comOpacidade(tema::linha, tema::bordaDoCampo).rgba()))
            .arg(tema::raioDoCartao)
            .arg(kRecuoDoTexto));
    // A child of the field placed by hand, not by a layout, at the top-left of the padded content:
    // border 1 plus padding 12.
    auto* icone = new IconeDePasta(pasta_);
    icone->setObjectName(QStringLiteral("iconeDaPasta"));
    icone->move(kBordaDoCampo + kDentroDoCampo, kBordaDoCampo + kDentroDoCampo);
    linhaPasta->addWidget(pasta_, 1);
    auto* procurar = new BotaoSecundario(QStringLiteral("Procurar…"));
    procurar->setObjectName(QStringLiteral("procurar"));
    linhaPasta->addWidget(procurar, 0, Qt::AlignVCenter);
    e->addLayout(linhaPasta);
    e->addSpacing(8);
    auto* pares = new QHBoxLayout;
    necessarioRotulo_ = new QLabel;
    livreRotulo_ = new QLabel;
    pares->addWidget(necessarioRotulo_);
    pares->addStretch(1);
    pares->addWidget(livreRotulo_);
    e->addLayout(pares);
    e->addSpacing(20);
    auto* iniciar = new LinhaDeOpcao(QStringLiteral("Abrir junto com o computador"),
                                     opcoes_.iniciarComSistema, false);
    iniciar->setObjectName(QStringLiteral("iniciarComSistema"));
    auto* atalho =
        new LinhaDeOpcao(QStringLiteral("Criar atalho na Área de Trabalho"), opcoes_.atalho, true);
    atalho->setObjectName(QStringLiteral("atalho"));
    e->addWidget(iniciar);
    e->addWidget(atalho);
    e->addStretch(1);
    fixa->addWidget(rolagem(escolhas), 1);
    fixa->addSpacing(16);
    auto* aceitar = new BotaoDeChamada(QStringLiteral("Aceitar e instalar"));
    aceitar->setObjectName(QStringLiteral("chamada"));
    fixa->addWidget(aceitar);
    linha->addWidget(escolha, 2);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new Janela(conteudo));

    // opcoes_ is updated before the row, so the checkbox always shows what the options hold.
    connect(iniciar, &LinhaDeOpcao::mudou, this, [this, iniciar](bool v) {
        opcoes_ = opcoes_.copyWith(std::nullopt, std::nullopt, v);
        iniciar->definir(v);
    });
    connect(atalho, &LinhaDeOpcao::mudou, this, [this, atalho](bool v) {
        opcoes_ = opcoes_.copyWith(std::nullopt, v);
        atalho->definir(v);
    });
    connect(procurar, &QAbstractButton::clicked, this, [this] {
        // The picker may run a modal loop during which the screen can be destroyed, so `eu` is
        // checked before anything else is touched.
        QPointer<TelaInstalador> eu(this);
        QPointer<QWidget> antes = QApplication::focusWidget();
        const auto escolhida = escolher_(this);
        if (!eu) return;
        // Restores the focus from before the dialog with the reason that keeps each widget's
        // keyboard-ring flag unchanged.
        if (antes) antes->setFocus(Qt::ActiveWindowFocusReason);
        if (escolhida) usarPasta(*escolhida);
    });
    connect(aceitar, &QAbstractButton::clicked, this, [this] { fluxo_.instalar(opcoes_); });

    // Fills the field and shows dashes for both figures before any answer arrives.
    mostrar();
    lerDisco();
    QPointer<TelaInstalador> eu(this);
    // The required size may answer after the screen is gone, so the QPointer guards it.
    fluxo_.pedirNecessario(this, [eu](std::optional<QString> v) {
        if (!eu) return;
        eu->necessario_ = std::move(v);
        eu->mostrar();
    });
}

void TelaInstalador::usarPasta(const QString& escolhida) {
    opcoes_ = opcoes_.copyWith(pastaDoClient(escolhida));
    // Clears the old free-space figure so it shows a dash until the new folder's answer comes.
    livre_.reset();
    mostrar();
    lerDisco();
}

void TelaInstalador::lerDisco() {
    // Without a free-space operation the figure stays at its dash.
    if (!fluxo_.operacoes().espacoLivre) return;
    const QString f = opcoes_.pasta;
    QPointer<TelaInstalador> eu(this);
    fluxo_.operacoes().espacoLivre(f).ouvir([eu, f](const std::optional<QString>& v) {
        // An answer for a folder that has since been replaced is dropped.
        if (!eu || eu->opcoes_.pasta != f) return;
        eu->livre_ = v;
        eu->mostrar();
    });
}

void TelaInstalador::resizeEvent(QResizeEvent* e) {
    // Below this width two fifths hold neither the folder row nor the option labels: the
    // columns share the width evenly instead.
    const bool estreita = width() < 910;
    // Index 1 (the divider) keeps stretch 0. For example, at 900 px wide the columns split 1:1,
    // and at 1000 px they split 3:2.
    colunas_->setStretch(0, estreita ? 1 : 3);
    colunas_->setStretch(2, estreita ? 1 : 2);
    QWidget::resizeEvent(e);
}

bool TelaInstalador::eventFilter(QObject* o, QEvent* e) {
    // The event is not consumed, so the label still handles its own resize.
    if (o == pasta_ && e->type() == QEvent::Resize) mostrar();
    return QWidget::eventFilter(o, e);
}

void TelaInstalador::mostrar() {
    // The field's own inner space: border and padding, and the icon before the text.
    const int largura = pasta_->width() - 2 * (kBordaDoCampo + kDentroDoCampo) - 16 - 8;
    pasta_->setText(textoDaPasta(opcoes_.pasta, pasta_->font(), largura));
    // The accessible description and the tooltip carry the full path, unelided.
    pasta_->setAccessibleDescription(opcoes_.pasta);
    pasta_->setToolTip(opcoes_.pasta);  // the whole path, when the field cuts it
    necessarioRotulo_->setText(parRotuloValor(QStringLiteral("Necessário"), necessario_));
    livreRotulo_->setText(parRotuloValor(QStringLiteral("Disponível"), livre_));
}

}  // namespace lumora
