#include "ui/tema.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

namespace lumora::tema {

namespace {
struct Tipo {
    const char* familia;
    int tamanho;
    int peso;
    double espacamento;
};

Tipo tipo(Estilo e) {
    switch (e) {
    case Estilo::corpo: return {"LumoraUI", 14, 400, 0};
    case Estilo::corpoForte: return {"LumoraUI", 14, 600, 0};
    case Estilo::destaque: return {"LumoraUI", 16, 500, 0};
    case Estilo::pequeno: return {"LumoraUI", 12, 400, 0};
    case Estilo::pequenoForte: return {"LumoraUI", 12, 600, 0.24};
    case Estilo::sobrelinha: return {"LumoraUI", 11, 600, 0.44};
    case Estilo::monoPequeno: return {"LumoraMono", 12, 500, 0};
    case Estilo::monoNumero: return {"LumoraMono", 14, 700, -0.14};
    case Estilo::monoEtiqueta: return {"LumoraMono", 10, 700, 0};
    case Estilo::tituloPequeno: return {"LumoraDisplay", 18, 600, 0};
    case Estilo::titulo: return {"LumoraDisplay", 22, 600, -0.22};
    case Estilo::tituloGrande: return {"LumoraDisplay", 28, 700, -0.56};
    case Estilo::numeroGrande: return {"LumoraDisplay", 40, 700, -1.2};
    case Estilo::heroi: return {"LumoraDisplay", 56, 700, -1.68};
    }
    return {"LumoraUI", 14, 400, 0};
}
}  // namespace

QFont fonte(Estilo e) {
    const Tipo t = tipo(e);
    QFont f(QString::fromLatin1(t.familia));
    f.setPixelSize(t.tamanho);
    f.setWeight(static_cast<QFont::Weight>(t.peso));
    if (t.espacamento != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, t.espacamento);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString css(QRgb c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(QString::number(qAlpha(c) / 255.0, 'f', 3));
}

void construirTema(QApplication& app) {
    // The three families are names of our own; they map to the fonts shipped with the
    // program (Inter for text and titles, JetBrains Mono, whose figures are tabular).
    QFont::insertSubstitutions(QStringLiteral("LumoraUI"), {QStringLiteral("Inter"), QStringLiteral("Segoe UI")});
    QFont::insertSubstitutions(QStringLiteral("LumoraDisplay"),
                               {QStringLiteral("Inter Display"), QStringLiteral("Inter"), QStringLiteral("Segoe UI")});
    QFont::insertSubstitutions(QStringLiteral("LumoraMono"),
                               {QStringLiteral("JetBrains Mono"), QStringLiteral("Consolas")});

    QPalette p;
    p.setColor(QPalette::Window, QColor::fromRgba(janela));
    p.setColor(QPalette::WindowText, QColor::fromRgba(textoPrincipal));
    p.setColor(QPalette::Base, QColor::fromRgba(superficie));
    p.setColor(QPalette::Text, QColor::fromRgba(textoPrincipal));
    p.setColor(QPalette::Button, QColor::fromRgba(linha));
    p.setColor(QPalette::ButtonText, QColor::fromRgba(textoPrincipal));
    p.setColor(QPalette::Highlight, QColor::fromRgba(acento));
    p.setColor(QPalette::HighlightedText, QColor::fromRgba(sobreAcento));
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(textoApagado));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(textoApagado));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(textoApagado));
    app.setPalette(p);
    app.setFont(fonte(Estilo::corpo));
    app.setStyleSheet(QStringLiteral(
        "QToolTip { background: %1; color: %2; border: none; padding: 6px; }"
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
        "QLabel { background: transparent; }")
                          .arg(css(linha), css(textoPrincipal)));
}

}  // namespace lumora::tema
