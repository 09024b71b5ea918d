#pragma once
// The window frame of the first two screens: black, two accent glows in opposite corners and
// a frosted layer over them, with the screen's content on top.
#include <QImage>
#include <QWidget>

namespace lumora {

class Janela : public QWidget {
    Q_OBJECT
public:
    explicit Janela(QWidget* conteudo, QWidget* parent = nullptr);
    // How many times the frosted ground was computed (once per size).
    int calculosDoFosco() const { return calculos_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage fosco_;
    int calculos_ = 0;
};

// The two ambient glows for a window of `tamanho`, painted in window coordinates.
void pintarBrilhos(QPainter& p, QSizeF tamanho);

// A Gaussian blur of `sigma` pixels (three box passes each way), edges clamped.
void desfocar(QImage& imagem, double sigma);

// The window colour, the glows, blurred and tinted: what the frame paints under the content.
QImage fundoFosco(QSize tamanho, qreal escalaDoDispositivo = 1);

// `fonte` drawn with bilinear filtering over `destino` (logical pixels, at `dpr`) into an
// opaque picture of `final` device pixels, as a painter with a smooth transform draws it.
QImage ampliarOpaca(const QImage& fonte, const QRectF& destino, QSize final, qreal dpr);

}  // namespace lumora
