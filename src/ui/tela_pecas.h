#pragma once
// Small pieces shared by the first screen and the report view.
#include <QWidget>

#include "ui/tema.h"

class QPainter;

namespace lumora {

// One line of text in a type style, cut with an ellipsis when too long. Tabular: every digit
// in a cell as wide as the widest digit (Qt cannot switch the font's own tabular figures on).
class Linha : public QWidget {
    Q_OBJECT
public:
    Linha(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent = nullptr);
    void definir(const QString& texto, QRgb cor);
    void definirTabular(bool t) { tabular_ = t; }
    void definirAlinhamento(Qt::Alignment a) { alinhamento_ = a; }
    const QString& texto() const { return texto_; }
    QRgb cor() const { return cor_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString texto_;
    QFont fonte_;
    QRgb cor_;
    int altura_;
    bool tabular_ = false;
    Qt::Alignment alinhamento_ = Qt::AlignLeft;
};

double larguraTabular(const QFont& f, const QString& texto);
// `rente`: a leading digit at its cell's left edge, flush with left-aligned text around it.
void desenharTabular(QPainter& p, const QPointF& linhaDeBase, const QFont& f, const QString& texto,
                     bool rente = false);

// The card surface: card colour, radius 8, 20 left and right and 12 above and below.
class Cartao : public QWidget {
    Q_OBJECT
public:
    explicit Cartao(QWidget* conteudo, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A filled dot 6 across.
class Ponto : public QWidget {
    Q_OBJECT
public:
    explicit Ponto(QRgb cor, QWidget* parent = nullptr) : QWidget(parent), cor_(cor) {
        setFixedSize(6, 6);
    }
    void definir(QRgb cor) {
        cor_ = cor;
        update();
    }
    QRgb cor() const { return cor_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRgb cor_;
};

}  // namespace lumora
