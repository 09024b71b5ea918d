#pragma once
// The animated backdrop of the installing screen: the mosaic image repeated in both
// directions, tilted 5°, drawn at 70 % and sliding slowly up along its own tilted axis in a
// seamless loop. Decoded off the UI thread when first shown; released when it leaves.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "core/base/sequencia.h"

class QPainter;

namespace lumora {

class Mosaico : public QWidget {
    Q_OBJECT
public:
    // `recurso`: the image to repeat (the shipped mosaic unless a test gives another).
    explicit Mosaico(QWidget* parent = nullptr, QString recurso = caminhoPadrao());
    ~Mosaico() override;

    static QString caminhoPadrao();
    // Loop duration for an image `altura` pixels high: the pattern, drawn at 70 %, travels one
    // image height at 14 logical pixels a second.
    static int duracaoDoLaco(int altura);

    bool temImagem() const { return !padrao_.isNull(); }
    bool carregando() const { return carregando_; }
    bool andando() const { return descida_.state() == QAbstractAnimation::Running; }
    int duracao() const { return descida_.duration(); }
    double valor() const { return t_; }  // the loop's value, 0..1
    // How far the image has faded in over the window colour, 0..1 (at once with motion off).
    double aparecimento() const { return aparecimento_; }

    // Paints one frame: `padrao` is the image already at 70 %, `t` the loop's value.
    static void pintar(QPainter& p, const QRectF& area, const QImage& padrao, double t);

    // The frame at t = 0 for an area of `tamanho`, extended by one period of the loop: every
    // later frame is a whole-pixel window into it (see paintEvent).
    static QImage tela(QSize tamanho, const QImage& padrao);
    // Where frame t's top-left corner lies in `tela`.
    static QPoint deslocamento(const QImage& padrao, double t);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    struct Decodificado {
        QImage padrao;   // at 70 %, ready to repeat
        int altura = 0;  // of the image as shipped
    };
    void carregar();
    void andarOuParar();
    void soltar();
    void repintar();
    void prepararTela();

    QString recurso_;
    QImage padrao_;
    QVariantAnimation descida_;
    QVariantAnimation aparecer_;
    double t_ = 0;
    double aparecimento_ = 0;
    bool carregando_ = false;
    bool falhou_ = false;
    Assinatura carga_;
    QImage tela_;             // the extended frame
    QSize telaPara_;          // the size it was built for
    QPoint pintado_{-1, -1};  // the offset last painted
    QTimer* preparo_;
};

// The foot veil: clear down to 75 % of the height, then to black at 0.9 at the bottom edge.
void pintarVeuDoPe(QPainter& p, const QRectF& area);

class VeuDoPe : public QWidget {
    Q_OBJECT
public:
    explicit VeuDoPe(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace lumora
