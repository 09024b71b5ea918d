#pragma once
// The window frame of the first two screens and the brand marks.
#include <QLabel>
#include <QWidget>

#include "ui/tema.h"

namespace lumora {

// Black window, two accent glows in opposite corners, a frosted surface tint over them.
class Janela : public QWidget {
    Q_OBJECT
public:
    explicit Janela(QWidget* conteudo, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The product's wordmark, 22 high.
class Logotipo : public QWidget {
    Q_OBJECT
public:
    explicit Logotipo(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Logo · "rewards gaming", exactly alturaDoCabecalho high.
QWidget* cabecalho(QWidget* parent = nullptr);

// A label in one of the type styles and a colour.
QLabel* rotulo(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent = nullptr);

}  // namespace lumora
