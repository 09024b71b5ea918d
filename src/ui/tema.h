#pragma once
// The one dark look shared by every screen: palette, type scale and the application theme.
#include <QColor>
#include <QFont>

class QApplication;

namespace lumora::tema {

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

inline constexpr int alturaDoCabecalho = 28;

enum class Estilo {
    corpo, corpoForte, destaque, pequeno, pequenoForte, sobrelinha, monoPequeno, monoNumero,
    monoEtiqueta, tituloPequeno, titulo, tituloGrande, numeroGrande, heroi
};

QFont fonte(Estilo e);
// Style sheet colour, "#aarrggbb" → "rgba(...)".
QString css(QRgb c);

// Installs fonts, palette and widget styles for the whole application.
void construirTema(QApplication& app);

}  // namespace lumora::tema
