#pragma once
// The brand marks: the logo, the mark with the version and the header of every screen column.
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <optional>

#include "ui/tema.h"

class QTextLayout;

namespace lumora {

// The white wordmark from the shipped image, 22 high, width from its proportions.
class Logotipo : public QWidget {
    Q_OBJECT
public:
    explicit Logotipo(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// Logo, 8, "v0.1" in mono small, muted.
QWidget* marca(QWidget* parent = nullptr);

// Logo · "rewards gaming", exactly alturaDoCabecalho high.
QWidget* cabecalho(QWidget* parent = nullptr);

// A label in one of the type styles and a colour.
QLabel* rotulo(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent = nullptr);

// The same label wrapping its text at word boundaries. Qt measures a wrapping label by laying
// its whole text out again for every question a layout asks, dozens of times before a screen's
// first frame; this one keeps the answers until its text, font or margins change.
QLabel* rotuloQuebrado(const QString& texto, tema::Estilo estilo, QRgb cor,
                       QWidget* parent = nullptr);

// Text that wraps at spaces and at "\n" with its lines exactly the type style's line height
// apart, each line's glyphs centred in its line box (a label spaces lines by the font's own
// height: 68 instead of 60 for the hero). Not selectable; texts a player may copy stay labels.
// The text is shaped once and kept; a new width only breaks the lines again, and the layouts'
// many questions about the same width are answered from what was measured.
class Texto : public QWidget {
    Q_OBJECT
public:
    Texto(const QString& texto, tema::Estilo estilo, QRgb cor, QWidget* parent = nullptr);
    ~Texto() override;
    const QString& texto() const { return texto_; }
    tema::Estilo estilo() const { return estilo_; }
    // The first `n` characters in another colour (a benefit line's title).
    void destacarInicio(int n, QRgb cor);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTextLayout& disposto(double largura) const;  // the kept layout, broken at `largura`
    QString texto_;
    tema::Estilo estilo_;
    QFont fonte_;
    QRgb cor_;
    int linha_;
    int destaque_ = 0;
    QRgb corDoDestaque_ = 0;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable double larguraDisposta_ = -1;
    mutable QHash<int, int> alturas_;
    mutable std::optional<QSize> tamanho_;
};

// A 1-px divider in the line colour, across (Qt::Horizontal) or down (Qt::Vertical).
class Divisoria : public QWidget {
    Q_OBJECT
public:
    explicit Divisoria(Qt::Orientation o, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

QWidget* divisoria(Qt::Orientation o, QWidget* parent = nullptr);

// A vertical scroll area over `conteudo` for a column that may be taller than the window: no
// frame, no ground, not a stop of the keyboard (the controls inside are), the theme's bar.
QScrollArea* rolagem(QWidget* conteudo, QWidget* parent = nullptr);

}  // namespace lumora
