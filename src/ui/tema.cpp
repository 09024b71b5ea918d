#include "ui/tema.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImageReader>
#include <QPalette>
#include <QProxyStyle>
#include <QResource>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <QtEndian>

// Outside any namespace, as Qt's resource macro requires: the resources live in this static
// library and would otherwise be dropped by the linker.
static void iniciarRecursos() {
    Q_INIT_RESOURCE(lumora_ui);
}

namespace lumora::tema {

namespace {
struct Tipo {
    const char* familia;
    int tamanho;
    int peso;
    int linha;
    double espacamento;
};

Tipo tipo(Estilo e) {
    switch (e) {
        case Estilo::corpo:
            return {"LumoraUI", 14, 400, 20, 0};
        case Estilo::corpoForte:
            return {"LumoraUI", 14, 600, 18, 0};
        case Estilo::destaque:
            return {"LumoraUI", 16, 500, 24, 0};
        case Estilo::pequeno:
            return {"LumoraUI", 12, 400, 16, 0};
        case Estilo::pequenoForte:
            return {"LumoraUI", 12, 600, 16, 0.24};
        case Estilo::sobrelinha:
            return {"LumoraUI", 11, 600, 14, 0.44};
        case Estilo::monoPequeno:
            return {"LumoraMono", 12, 500, 16, 0};
        case Estilo::monoNumero:
            return {"LumoraMono", 14, 700, 18, -0.14};
        case Estilo::monoEtiqueta:
            return {"LumoraMono", 10, 700, 0, 0};
        case Estilo::tituloPequeno:
            return {"LumoraDisplay", 18, 600, 24, 0};
        case Estilo::titulo:
            return {"LumoraDisplay", 22, 600, 28, -0.22};
        case Estilo::tituloGrande:
            return {"LumoraDisplay", 28, 700, 36, -0.56};
        case Estilo::numeroGrande:
            return {"LumoraDisplay", 40, 700, 48, -1.2};
        case Estilo::heroi:
            return {"LumoraDisplay", 56, 700, 60, -1.68};
    }
    return {"LumoraUI", 14, 400, 20, 0};
}

// The shipped families' own names, by our name for them.
struct Nomes {
    QString ui, display, mono;
};
Nomes& nomesReais() {
    static Nomes n;
    return n;
}

// A resource's bytes: straight from the program's own memory when it is stored as is (no
// copy), else decompressed; empty for none.
QByteArray bytesDoRecurso(const QString& caminho) {
    iniciarRecursos();
    const QResource r(caminho);
    if (!r.isValid()) return {};
    if (r.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(r.data()),
                                       static_cast<qsizetype>(r.size()));
    return r.uncompressedData();
}

enum class Familia { ui, display, mono };

// One family's shipped files registered, under the family's own name, with our name as a
// substitution for rich text; true when every file loaded. A Windows PC has none of these
// families installed, so nothing may fall back to installed fonts.
bool carregarFamilia(Familia qual) {
    struct Arquivos {
        const char* nome;
        std::initializer_list<const char*> arquivos;
        QString Nomes::*real;
    };
    static const Arquivos todas[] = {
        {"LumoraUI", {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf"}, &Nomes::ui},
        {"LumoraDisplay", {"InterDisplay-SemiBold.otf", "InterDisplay-Bold.otf"}, &Nomes::display},
        // JetBrains Mono's figures are tabular without any feature switched on.
        {"LumoraMono", {"JetBrainsMono-Medium.ttf", "JetBrainsMono-Bold.ttf"}, &Nomes::mono},
    };
    const Arquivos& f = todas[static_cast<int>(qual)];
    bool ok = true;
    QString real;
    for (const char* a : f.arquivos) {
        const QByteArray dados = bytesDoRecurso(QStringLiteral(":/fontes/") + QLatin1String(a));
        const int id = dados.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(dados);
        const QStringList nomes = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || nomes.isEmpty()) {
            ok = false;
            continue;
        }
        if (real.isEmpty()) real = nomes.first();
    }
    if (real.isEmpty()) return false;
    QFont::insertSubstitution(QLatin1String(f.nome), real);
    nomesReais().*f.real = real;
    return ok;
}

// Each family once, when a font of it is first asked for: the first screen shows no mono
// text, and registering a family is much of what fonts cost before the first frame.
bool registrarFamilia(Familia f) {
    switch (f) {
        case Familia::ui: {
            static const bool ok = carregarFamilia(f);
            return ok;
        }
        case Familia::display: {
            static const bool ok = carregarFamilia(f);
            return ok;
        }
        case Familia::mono: {
            static const bool ok = carregarFamilia(f);
            return ok;
        }
    }
    return false;
}

QFont montar(const char* familia, int tamanho, int peso, double espacamento) {
    // By the registered family's own name: our name resolves through a substitution, and Qt
    // asks the system for fallback fonts for every name it tries and fails, and again for a
    // font reached through one, each a sort of every installed font before the first frame.
    const QLatin1String nosso(familia);
    const Familia qual = nosso == QLatin1String("LumoraDisplay") ? Familia::display
                         : nosso == QLatin1String("LumoraMono")  ? Familia::mono
                                                                 : Familia::ui;
    registrarFamilia(qual);
    const Nomes& n = nomesReais();
    const QString& real = qual == Familia::display ? n.display
                          : qual == Familia::mono  ? n.mono
                                                   : n.ui;
    QFont f(real.isEmpty() ? QString(nosso) : real);
    f.setPixelSize(tamanho);
    f.setWeight(static_cast<QFont::Weight>(peso));
    if (espacamento != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, espacamento);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

EstadoDoBotao estadoDe(const QStyleOption& o) {
    EstadoDoBotao e;
    e.desativado = !(o.state & QStyle::State_Enabled);
    e.sobre = o.state & QStyle::State_MouseOver;
    e.focado = o.state & QStyle::State_HasFocus;
    e.pressionado = o.state & QStyle::State_Sunken;
    return e;
}

// The stock dark look with the overlay rules applied: before Fusion draws a button, a check
// box or a tool button, the states whose overlay is transparent are taken off the option, so
// no pressed or hover layer is ever painted over a control.
class EstiloSemCamadas : public QProxyStyle {
public:
    EstiloSemCamadas() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p,
                       const QWidget* w) const override {
        switch (pe) {
            case PE_PanelTipLabel:
                return p->fillRect(o->rect, QColor::fromRgba(linha));
            case PE_PanelButtonCommand:
            case PE_PanelButtonBevel:
            case PE_PanelButtonTool:
            case PE_FrameButtonBevel:
            case PE_FrameButtonTool:
                return desenhar<QStyleOption>(o, false, [&](const QStyleOption* c) {
                    QProxyStyle::drawPrimitive(pe, c, p, w);
                });
            case PE_IndicatorCheckBox:
            case PE_IndicatorRadioButton:
                return desenhar<QStyleOption>(o, true, [&](const QStyleOption* c) {
                    QProxyStyle::drawPrimitive(pe, c, p, w);
                });
            default:
                QProxyStyle::drawPrimitive(pe, o, p, w);
        }
    }

    void drawControl(ControlElement ce, const QStyleOption* o, QPainter* p,
                     const QWidget* w) const override {
        switch (ce) {
            case CE_PushButton:
            case CE_PushButtonBevel:
                return desenhar<QStyleOptionButton>(o, false, [&](const QStyleOption* c) {
                    QProxyStyle::drawControl(ce, c, p, w);
                });
            case CE_CheckBox:
            case CE_RadioButton:
                return desenhar<QStyleOptionButton>(
                    o, true, [&](const QStyleOption* c) { QProxyStyle::drawControl(ce, c, p, w); });
            default:
                QProxyStyle::drawControl(ce, o, p, w);
        }
    }

    // Scroll bars: a thin muted pill on no track, no arrow buttons. Tool tips: a flat
    // line-coloured box. Drawn here rather than by a style sheet on the application, which
    // would route every widget of every screen through Qt's style sheet engine: that alone
    // was about a tenth of the time to the first frame.
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        switch (m) {
            case PM_ScrollBarExtent:
                return larguraDaRolagem;
            case PM_ScrollBarSliderMin:
                return minimoDaAlca;
            case PM_ToolTipLabelFrameWidth:
                return respiroDaDica - 1;  // the label adds one
            default:
                return QProxyStyle::pixelMetric(m, o, w);
        }
    }

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* o, SubControl sc,
                         const QWidget* w) const override {
        const auto* b = qstyleoption_cast<const QStyleOptionSlider*>(o);
        if (cc != CC_ScrollBar || !b) return QProxyStyle::subControlRect(cc, o, sc, w);
        const bool deitada = b->orientation == Qt::Horizontal;
        const QRect r = b->rect;
        const int comprimento = deitada ? r.width() : r.height();
        // The handle is to the bar as the page is to the whole.
        const qint64 faixa = qint64(b->maximum) - b->minimum;
        const qint64 proporcional =
            faixa <= 0 ? comprimento : qint64(b->pageStep) * comprimento / (faixa + b->pageStep);
        const int alca = static_cast<int>(
            std::min<qint64>(comprimento, std::max<qint64>(minimoDaAlca, proporcional)));
        const int inicio = sliderPositionFromValue(b->minimum, b->maximum, b->sliderPosition,
                                                   comprimento - alca, b->upsideDown);
        const auto trecho = [&](int de, int ate) {
            return deitada ? QRect(r.left() + de, r.top(), ate - de, r.height())
                           : QRect(r.left(), r.top() + de, r.width(), ate - de);
        };
        switch (sc) {
            case SC_ScrollBarGroove:
                return r;
            case SC_ScrollBarSlider:
                return trecho(inicio, inicio + alca);
            case SC_ScrollBarSubPage:
                return trecho(0, inicio);
            case SC_ScrollBarAddPage:
                return trecho(inicio + alca, comprimento);
            default:  // no arrow buttons
                return {};
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w) const override {
        if (cc == CC_ScrollBar) {
            const QRect alca = subControlRect(cc, o, SC_ScrollBarSlider, w);
            if (alca.isEmpty()) return;
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor::fromRgba(linhaForte));
            const double raio = std::min(alca.width(), alca.height()) / 2.0;
            p->drawRoundedRect(QRectF(alca), raio, raio);
            p->restore();
            return;
        }
        if (cc == CC_ToolButton) {
            if (auto* t = qstyleoption_cast<const QStyleOptionToolButton*>(o)) {
                QStyleOptionToolButton c = *t;
                limpar(c, true);
                c.activeSubControls = SC_None;
                return QProxyStyle::drawComplexControl(cc, &c, p, w);
            }
        }
        QProxyStyle::drawComplexControl(cc, o, p, w);
    }

private:
    static void limpar(QStyleOption& c, bool semHover) {
        const EstadoDoBotao e = estadoDe(c);
        const QColor padrao(Qt::black);
        if (semToque(e, padrao).alpha() == 0) c.state &= ~State_Sunken;
        if (semHover && semCamada(e, padrao).alpha() == 0)
            c.state &= ~(State_Sunken | State_MouseOver);
    }

    template <class T, class F>
    static void desenhar(const QStyleOption* o, bool semHover, F&& f) {
        if (auto* t = qstyleoption_cast<const T*>(o)) {
            T c = *t;
            limpar(c, semHover);
            f(&c);
            return;
        }
        QStyleOption c = *o;
        limpar(c, semHover);
        f(&c);
    }
};
}  // namespace

QColor comOpacidade(QRgb cor, double opacidade) {
    QColor c = QColor::fromRgba(cor);
    c.setAlphaF(static_cast<float>(c.alphaF() * opacidade));
    return c;
}

QFont fonte(Estilo e) {
    const Tipo t = tipo(e);
    return montar(t.familia, t.tamanho, t.peso, t.espacamento);
}

int alturaDaLinha(Estilo e) {
    return tipo(e).linha;
}

QFont comoDigitado(QFont f) {
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QFont fonteDaChamada() {
    return montar("LumoraUI", 16, 600, 0);
}

QString css(QRgb c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(QString::number(qAlpha(c) / 255.0, 'f', 3));
}

QColor semToque(const EstadoDoBotao& e, QColor padrao) {
    return e.pressionado ? QColor(Qt::transparent) : padrao;
}

QColor semCamada(const EstadoDoBotao& e, QColor padrao) {
    return e.pressionado || e.sobre ? QColor(Qt::transparent) : padrao;
}

AparenciaDoBotao EstiloDeBotao::em(const EstadoDoBotao& e) const {
    AparenciaDoBotao a{fundo_, frente_, QColor(Qt::transparent), 0, espaco_, fonte_, raio_};
    if (e.desativado) {
        a.fundo = tema::linha;
        a.frente = textoApagado;
    } else if (e.sobre) {
        a.fundo = realcado_;
    }
    if (e.focado) a.anel = anelDeFoco;
    return a;
}

EstiloDeBotao estiloDeBotao(QRgb fundo, QRgb fundoRealcado, QMargins espaco, QFont fonte,
                            QRgb frente) {
    return {fundo, fundoRealcado, espaco, std::move(fonte), frente};
}

void trazerRecursos() {
    iniciarRecursos();
}

bool registrarFontes() {
    const bool ui = registrarFamilia(Familia::ui);
    const bool display = registrarFamilia(Familia::display);
    const bool mono = registrarFamilia(Familia::mono);
    return ui && display && mono;
}

QImage imagemPng(const QString& recurso) {
    iniciarRecursos();
    QImageReader leitor(recurso, QByteArrayLiteral("png"));
    leitor.setAutoDetectImageFormat(false);
    return leitor.read();
}

QImage imagemCrua(QByteArrayView dados) {
    if (dados.size() < 8) return {};
    const auto largura = qFromLittleEndian<quint32>(dados.data());
    const auto altura = qFromLittleEndian<quint32>(dados.data() + 4);
    constexpr quint32 maior = 4096;
    if (largura == 0 || altura == 0 || largura > maior || altura > maior ||
        dados.size() != 8 + qsizetype(largura) * altura * 4)
        return {};
    const QImage linhas(reinterpret_cast<const uchar*>(dados.data()) + 8, int(largura), int(altura),
                        int(largura) * 4, QImage::Format_RGBA8888_Premultiplied);
    // A copy in the painter's own format: the bytes need not outlive it.
    return linhas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage imagemCrua(const QString& recurso) {
    return imagemCrua(QByteArrayView(bytesDoRecurso(recurso)));
}

void construirTema(QApplication& app) {
    iniciarRecursos();
    app.setStyle(new EstiloSemCamadas);

    QPalette p = app.style()->standardPalette();
    p.setColor(QPalette::Window, QColor::fromRgba(janela));
    p.setColor(QPalette::WindowText, QColor::fromRgba(textoPrincipal));
    p.setColor(QPalette::Base, QColor::fromRgba(superficie));
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(cartao));
    p.setColor(QPalette::Text, QColor::fromRgba(textoPrincipal));
    p.setColor(QPalette::BrightText, QColor::fromRgba(erro));
    p.setColor(QPalette::Button, QColor::fromRgba(superficie));
    p.setColor(QPalette::ButtonText, QColor::fromRgba(textoPrincipal));
    p.setColor(QPalette::Highlight, QColor::fromRgba(acento));
    p.setColor(QPalette::HighlightedText, QColor::fromRgba(sobreAcento));
    p.setColor(QPalette::Link, QColor::fromRgba(acento));
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(textoApagado));
    p.setColor(QPalette::ToolTipBase, QColor::fromRgba(linha));
    p.setColor(QPalette::ToolTipText, QColor::fromRgba(textoPrincipal));
    p.setColor(QPalette::Light, QColor::fromRgba(linhaForte));
    p.setColor(QPalette::Midlight, QColor::fromRgba(linhaForte));
    p.setColor(QPalette::Mid, QColor::fromRgba(linha));
    p.setColor(QPalette::Dark, QColor::fromRgba(linha));
    p.setColor(QPalette::Shadow, QColor::fromRgba(janela));
    for (auto papel : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, papel, QColor::fromRgba(textoApagado));
    app.setPalette(p);
    app.setFont(fonte(Estilo::corpo));
    QPalette dica = QToolTip::palette();
    dica.setColor(QPalette::ToolTipBase, QColor::fromRgba(linha));
    dica.setColor(QPalette::ToolTipText, QColor::fromRgba(textoPrincipal));
    QToolTip::setPalette(dica);
}

}  // namespace lumora::tema
