#pragma once
// The window frame of the first two screens: black, two accent glows in opposite corners and
// a frosted layer over them, with the screen's content on top.
#include <QImage>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace lumora {

// `fonte` drawn with bilinear filtering over `destino` (logical pixels, at `dpr`) into an
// opaque picture of `final` device pixels, as a painter with a smooth transform draws it. Any
// part of that picture is written straight into rows of 32-bit pixels, so a window's ground
// needs no picture of its own size.
class Ampliacao {
public:
    Ampliacao(const QImage& fonte, const QRectF& destino, QSize final, qreal dpr);
    QSize tamanho() const { return final_; }
    qreal dpr() const { return dpr_; }
    // The pixels of `area` (within tamanho()), opaque, into rows `passo` bytes apart starting
    // at `destino`, the place of area's top-left pixel.
    void escrever(const QRect& area, uchar* destino, qsizetype passo) const;
    // `area` as a picture of its own (Format_RGB32, at dpr()).
    QImage imagem(const QRect& area) const;

private:
    struct Amostra {
        int a, b;   // the two source pixels
        quint32 w;  // weight of b, 0..256
    };
    QImage fonte_;
    QSize final_;
    qreal dpr_;
    std::vector<Amostra> colunas_, linhas_;
};

QImage ampliarOpaca(const QImage& fonte, const QRectF& destino, QSize final, qreal dpr);

// The window colour, the glows, blurred and tinted: what the frame paints under the content,
// for a frame of `tamanho` logical pixels at `dpr`.
Ampliacao fosco(QSize tamanho, qreal dpr);

class Janela : public QWidget {
    Q_OBJECT
public:
    explicit Janela(QWidget* conteudo, QWidget* parent = nullptr);
    // How many times the frosted ground was computed (once per size).
    int calculosDoFosco() const { return calculos_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const Ampliacao& foscoPara(qreal dpr);
    std::optional<Ampliacao> fosco_;
    QSize tamanhoDoFosco_;
    int calculos_ = 0;
};

// The two ambient glows for a window of `tamanho`: discs in window coordinates, the accent
// fading from `opacidade` at the centre to nothing at the rim.
struct Disco {
    QRectF caixa;
    double opacidade;
};
std::array<Disco, 2> discosDosBrilhos(QSizeF tamanho);
// The glows drawn over `img` (made premultiplied ARGB), whose pixel (0, 0) starts at the
// window point `origem` and whose pixels are `passo` window pixels wide.
void pintarBrilhos(QImage& img, QSizeF tamanho, QPointF origem, double passo);

// A Gaussian blur of `sigma` pixels (three box passes each way), edges clamped.
void desfocar(QImage& imagem, double sigma);

}  // namespace lumora
