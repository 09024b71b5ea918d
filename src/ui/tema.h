#pragma once
// The one home of the look: palette, type scale, measures, durations and the application
// theme. Screens take every colour, size and time from here.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>

class QApplication;

namespace lumora::tema {

// --- palette (no light variant) ------------------------------------------------------------
inline constexpr QRgb acento = 0xFFFF6909;
inline constexpr QRgb acentoRealcado = 0xFFFF864E;
inline constexpr QRgb sobreAcento = 0xFF2E0D00;
inline constexpr QRgb janela = 0xFF000000;
inline constexpr QRgb superficie = 0xFF121212;
inline constexpr QRgb cartao = 0xFF1A1A1A;
inline constexpr QRgb linha = 0xFF242424;
inline constexpr QRgb trilho = 0xFF2E2E2E;
inline constexpr QRgb linhaForte = 0xFF3E3E3E;
inline constexpr QRgb textoApagado = 0xFF8C8C8C;
inline constexpr QRgb textoSecundario = 0xFFB3B3B3;
inline constexpr QRgb textoPrincipal = 0xFFF2F2F2;
inline constexpr QRgb sucesso = 0xFF56D57B;
inline constexpr QRgb aviso = 0xFFF2CF3B;
inline constexpr QRgb erro = 0xFFFC4E6F;
inline constexpr QRgb brilho = 0x66FF6909;

// A palette colour at another opacity.
QColor comOpacidade(QRgb cor, double opacidade);

// --- type scale ------------------------------------------------------------------------------
enum class Estilo {
    corpo,
    corpoForte,
    destaque,
    pequeno,
    pequenoForte,
    sobrelinha,
    monoPequeno,
    monoNumero,
    monoEtiqueta,
    tituloPequeno,
    titulo,
    tituloGrande,
    numeroGrande,
    heroi
};

QFont fonte(Estilo e);
// Line height in pixels; 0 for the font's own (mono tag).
int alturaDaLinha(Estilo e);
// `f` drawing text exactly as typed: no contextual alternates, which turn the "x" of an error
// code ("0x80070005") into "×". Qt 6.4 cannot switch one feature off, so Latin text is not
// shaped at all (kerning goes too); for failure texts only.
QFont comoDigitado(QFont f);
// The primary button's label: LumoraUI 16, weight 600, line height 20.
QFont fonteDaChamada();

// Style sheet colour, "rgba(...)".
QString css(QRgb c);

// --- measures ----------------------------------------------------------------------------------
inline constexpr int alturaDoCabecalho = 28;
inline constexpr QMargins margemDaColuna{48, 32, 48, 48};
inline constexpr int raioDoCartao = 8;  // cards, panels, fields, snack bars, primary button
inline constexpr int raioDaCaixa = 4;   // checkboxes, skeleton bars
inline constexpr int raioDaPilula = 999;
inline constexpr int alturaDaChamada = 56;
inline constexpr int larguraDaChamada = 448;
inline constexpr QMargins espacoDaChamada{20, 0, 20, 0};
inline constexpr QMargins espacoDoSecundario{20, 12, 20, 12};
inline constexpr int anelDeFoco = 2;
inline constexpr int alturaDoLogotipo = 22;
inline constexpr int vaoDaMarca = 8;
inline constexpr double sombraDaChamada = 24;  // blur radius of the primary button's glow
// Scroll bars: width and the handle's least length. Tool tips: space inside the box.
inline constexpr int larguraDaRolagem = 6;
inline constexpr int minimoDaAlca = 32;
inline constexpr int respiroDaDica = 6;

// The window frame's ambient glows: diameter, centre opacity, and where the disc's edges sit
// beyond the window's (top and right for the first, left and bottom for the second).
struct Brilho {
    double diametro, opacidade, alem1, alem2;
};
inline constexpr Brilho brilhoDeCima{640, 0.22, 200, 160};
inline constexpr Brilho brilhoDeBaixo{520, 0.14, 140, 220};
// The frosted layer over the glows.
inline constexpr double sigmaDoFosco = 24;
inline constexpr double tintaDoFosco = 0.8;

// The mosaic backdrop: 5° tilt, 70 % size, 14 px a second, 20 px of headroom above the tilt.
inline constexpr double anguloDoMosaico = 0.08726646259971647;
inline constexpr double escalaDoMosaico = 0.7;
inline constexpr double velocidadeDoMosaico = 14;
inline constexpr double folgaDoMosaico = 20;

// The foot veil: clear down to 75 %, then black at 0.9 at the bottom edge.
inline constexpr double inicioDoVeu = 0.75;
inline constexpr double opacidadeDoVeu = 0.9;

// Installing screen: the art column's darkening (opacity at 0, 0.55 and 1), the panel box.
inline constexpr double escurecimentoDaArte[3] = {0.95, 0.9, 0.8};
inline constexpr double posicoesDaArte[3] = {0, 0.55, 1};
inline constexpr int larguraDoPainel = 520;
inline constexpr int margemDoPainel = 8;
inline constexpr int larguraDaColunaDoPainel = 360;
inline constexpr int margemDaArte = 48;

// Screen grounds: the accent's opacity in the corner its column's gradient starts from
// (options screen's invitation column, first screen's reading column), and the folder field.
inline constexpr double gradienteDoConvite = 0.07;
inline constexpr double gradienteDaLeitura = 0.06;
inline constexpr double fundoDoCampo = 0.4;  // black
inline constexpr double bordaDoCampo = 0.6;  // line colour

// Progress bar: height, shine stops and the sweep of the shine.
inline constexpr int alturaDaBarra = 6;
inline constexpr double faixaDoBrilho[3] = {0.4, 0.5, 0.6};
inline constexpr double percursoDoBrilho = 1.3;
inline constexpr double inicioDoBrilho = 0.65;

// --- durations (milliseconds) -------------------------------------------------------------
namespace duracao {
inline constexpr int trocaDeTela = 320;        // one step's screen to the next
inline constexpr double subidaDaTroca = 0.02;  // the incoming screen rises 2 % of its height
inline constexpr int troca = 420;              // cross-fades inside a screen
inline constexpr int deslizeDaBarra = 420;
inline constexpr int brilhoDaBarra = 1600;
inline constexpr int pulso = 1600;        // the loading skeleton
inline constexpr int etapa = 280;         // a phase row's colour, opacity and sign
inline constexpr int voltaDoAnel = 1400;  // a running phase's ring, one turn
inline constexpr int aviso = 4000;        // a snack bar stays this long
}  // namespace duracao

// --- buttons -----------------------------------------------------------------------------------
struct EstadoDoBotao {
    bool desativado = false;
    bool sobre = false;  // hovered
    bool focado = false;
    bool pressionado = false;
};

// Overlay colour rules: the theme never paints a hover or press layer over controls.
// semToque: transparent while pressed, `padrao` otherwise (text, outlined, filled buttons).
QColor semToque(const EstadoDoBotao& e, QColor padrao);
// semCamada: transparent while hovered or pressed, `padrao` otherwise (checkboxes, icons).
QColor semCamada(const EstadoDoBotao& e, QColor padrao);

// What a button looks like in one state.
struct AparenciaDoBotao {
    QRgb fundo;
    QRgb frente;
    QColor camada;  // overlay: always transparent
    int anel;       // focus ring width inside the edge, 0 without focus
    QMargins espaco;
    QFont fonte;
    int raio;
};

class EstiloDeBotao {
public:
    EstiloDeBotao(QRgb fundo, QRgb fundoRealcado, QMargins espaco, QFont fonte, QRgb frente)
        : fundo_(fundo),
          realcado_(fundoRealcado),
          frente_(frente),
          espaco_(espaco),
          fonte_(std::move(fonte)) {}
    // Disabled wins over hovered; focus adds the ring in any state.
    AparenciaDoBotao em(const EstadoDoBotao& e) const;
    EstiloDeBotao comRaio(int raio) const {
        EstiloDeBotao c = *this;
        c.raio_ = raio;
        return c;
    }
    EstiloDeBotao comLinha(int alturaDaLinha) const {
        EstiloDeBotao c = *this;
        c.linha_ = alturaDaLinha;
        return c;
    }
    const QFont& fonte() const { return fonte_; }
    int linha() const { return linha_; }
    const QMargins& espaco() const { return espaco_; }

private:
    QRgb fundo_, realcado_, frente_;
    QMargins espaco_;
    QFont fonte_;
    int raio_ = raioDaPilula;
    int linha_ = 0;  // 0: the font's own
};

EstiloDeBotao estiloDeBotao(QRgb fundo, QRgb fundoRealcado, QMargins espaco, QFont fonte,
                            QRgb frente);

// --- the application theme -------------------------------------------------------------------
// Registers the shipped fonts under "LumoraUI", "LumoraDisplay" and "LumoraMono"; true when
// every file loaded. Safe to call more than once, from any thread. fonte() registers a
// family itself when first asked for one of it; rich text naming a family needs this first.
bool registrarFontes();
// Brings in this library's resources (fonts, pictures, the mosaic).
void trazerRecursos();

// A PNG among the program's own resources. Read by Qt's built-in decoder only: letting the
// reader ask every image plugin first loads them all, which costs more than the picture.
QImage imagemPng(const QString& recurso);
// A picture stored ready to draw: two little-endian 32-bit numbers (width, height), then
// its premultiplied RGBA rows, nothing between. Null when the bytes are not that. The logo
// is kept so beside its PNG because it is on the first frame: decoding a PNG first makes Qt
// look through every image plugin installed, which costs that frame more than the picture.
QImage imagemCrua(QByteArrayView dados);
QImage imagemCrua(const QString& recurso);

// Installs fonts, palette and the control style for the whole application.
void construirTema(QApplication& app);

}  // namespace lumora::tema
