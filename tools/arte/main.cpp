// lumora-arte: draws the program's own image assets — the white wordmark and the mosaic of
// abstract, cover-like tiles behind the installing screen — so that nothing is taken from
// elsewhere. Deterministic: the same seed gives the same files.
//
//   lumora-arte PASTA_DO_REPOSITORIO
//   writes assets/marca/logo-branco.png (and its pixels ready to draw, logo-branco.rgba),
//   assets/conta/mosaico.webp, the program icon
//   assets/marca/lumora.ico (16 to 256 px) and its PNG sizes for the window,
//   assets/marca/icone-N.png
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The wordmark: "lumora" in Inter Display Bold, white, three times the 22 px it is drawn at.
QImage logotipo(const QString& fontes) {
    const int id =
        QFontDatabase::addApplicationFont(fontes + QStringLiteral("/InterDisplay-Bold.otf"));
    const QString familia = QFontDatabase::applicationFontFamilies(id).value(0);
    QFont f(familia);
    f.setPixelSize(200);
    f.setWeight(QFont::Bold);
    QPainterPath texto;
    texto.addText(0, 0, f, QStringLiteral("lumora"));
    const QRectF caixa = texto.boundingRect();
    const int altura = 66;
    const double escala = altura / caixa.height();
    QImage img(static_cast<int>(std::ceil(caixa.width() * escala)) + 2, altura,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(1, 0);
    p.scale(escala, escala);
    p.translate(-caixa.left(), -caixa.top());
    p.fillPath(texto, Qt::white);
    return img;
}

QColor cor(QRandomGenerator& r, int sat, int luz) {
    return QColor::fromHsl(r.bounded(360), sat + r.bounded(40), luz + r.bounded(40));
}

// One tile: a gradient ground, a few bold shapes and a block of "title" lines at the foot,
// the way game covers read from afar.
void capa(QPainter& p, const QRectF& c, QRandomGenerator& r) {
    QPainterPath forma;
    forma.addRoundedRect(c, 10, 10);
    p.save();
    p.setClipPath(forma);
    QLinearGradient fundo(c.topLeft(), c.bottomRight());
    fundo.setColorAt(0, cor(r, 120, 60));
    fundo.setColorAt(1, cor(r, 90, 20));
    p.fillRect(c, fundo);
    p.setPen(Qt::NoPen);
    const int tipo = r.bounded(4);
    for (int i = 0, n = 2 + r.bounded(4); i < n; ++i) {
        QColor k = cor(r, 140, 90);
        k.setAlpha(110 + r.bounded(120));
        const QPointF centro(c.left() + r.bounded(c.width()),
                             c.top() + r.bounded(c.height() * 0.75));
        const double raio = 20 + r.bounded(c.width() * 0.6);
        if (tipo == 0) {
            QRadialGradient g(centro, raio);
            g.setColorAt(0, k);
            k.setAlpha(0);
            g.setColorAt(1, k);
            p.setBrush(g);
            p.drawEllipse(centro, raio, raio);
        } else if (tipo == 1) {
            p.setBrush(k);
            p.save();
            p.translate(centro);
            p.rotate(r.bounded(180));
            p.drawRect(QRectF(-raio, -raio * 0.12, raio * 2, raio * 0.24));
            p.restore();
        } else if (tipo == 2) {
            p.setBrush(k);
            QPolygonF tri;
            for (int v = 0; v < 3; ++v) {
                const double a = r.bounded(360) * M_PI / 180;
                tri << centro + QPointF(std::cos(a) * raio, std::sin(a) * raio);
            }
            p.drawPolygon(tri);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(k, 4 + r.bounded(10)));
            p.drawEllipse(centro, raio * 0.6, raio * 0.6);
            p.setPen(Qt::NoPen);
        }
    }
    // Foot shade and the title block.
    QLinearGradient pe(c.left(), c.top() + c.height() * 0.55, c.left(), c.bottom());
    pe.setColorAt(0, QColor(0, 0, 0, 0));
    pe.setColorAt(1, QColor(0, 0, 0, 190));
    p.fillRect(c, pe);
    const double x = c.left() + 14;
    double y = c.bottom() - 44;
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRoundedRect(QRectF(x, y, c.width() * (0.45 + r.bounded(0.35)), 11), 3, 3);
    y += 18;
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawRoundedRect(QRectF(x, y, c.width() * (0.25 + r.bounded(0.3)), 7), 3, 3);
    p.restore();
}

// Seven columns of portrait tiles, each column shifted by its own phase and wrapped top to
// bottom, so the picture repeats seamlessly in both directions.
QImage mosaico() {
    const int lado = 1400, colunas = 7, linhas = 5, vao = 14;
    const double largura = lado / double(colunas), altura = lado / double(linhas);
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(QColor(10, 10, 10));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator r(0x10a0a);
    for (int col = 0; col < colunas; ++col) {
        const double fase = r.bounded(altura);
        for (int lin = 0; lin < linhas; ++lin) {
            const QRectF celula(col * largura + vao / 2.0, fase + lin * altura + vao / 2.0,
                                largura - vao, altura - vao);
            const quint32 semente = r.generate();
            for (double desvio : {0.0, -double(lado)}) {
                QRandomGenerator rc(semente);
                capa(p, celula.translated(0, desvio), rc);
            }
        }
    }
    return img;
}

bool gravar(const QImage& img, const QString& caminho, const char* formato, int qualidade) {
    QImageWriter w(caminho, formato);
    if (qualidade >= 0) w.setQuality(qualidade);
    if (!w.write(img)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caminho), qPrintable(w.errorString()));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(caminho), img.width(), img.height());
    return true;
}

// The PNG at `png` as the program draws it, stored ready to draw (see tema::imagemCrua): what
// the PNG holds, read back, so the two cannot differ.
bool gravarCrua(const QString& png, const QString& caminho) {
    const QImage lida = QImage(png).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QByteArray dados(8, '\0');
    qToLittleEndian<quint32>(quint32(lida.width()), dados.data());
    qToLittleEndian<quint32>(quint32(lida.height()), dados.data() + 4);
    for (int y = 0; y < lida.height(); ++y)
        dados.append(reinterpret_cast<const char*>(lida.constScanLine(y)), lida.width() * 4);
    QFile f(caminho);
    if (lida.isNull() || !f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size()) {
        std::fprintf(stderr, "não consegui gravar %s\n", qPrintable(caminho));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(caminho), lida.width(), lida.height());
    return true;
}

}  // namespace

// The icon: the wordmark's white "l" on the window's black, with a dot in the accent, in a
// rounded square; one drawing per size so the small ones are drawn for their pixels.
QImage icone(const QString& fontes, int lado) {
    const int id =
        QFontDatabase::addApplicationFont(fontes + QStringLiteral("/InterDisplay-Bold.otf"));
    QFont f(QFontDatabase::applicationFontFamilies(id).value(0));
    f.setPixelSize(200);
    f.setWeight(QFont::Bold);
    QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double margem = lado <= 16 ? 0.5 : lado * 0.04;
    const QRectF quadro(margem, margem, lado - 2 * margem, lado - 2 * margem);
    QLinearGradient fundo(quadro.topLeft(), quadro.bottomRight());
    fundo.setColorAt(0, QColor(0x24, 0x24, 0x24));
    fundo.setColorAt(1, QColor(0x00, 0x00, 0x00));
    QPainterPath forma;
    forma.addRoundedRect(quadro, lado * 0.22, lado * 0.22);
    p.fillPath(forma, fundo);

    QPainterPath letra;
    letra.addText(0, 0, f, QStringLiteral("l"));
    const QRectF caixa = letra.boundingRect();
    const double altura = quadro.height() * 0.64;
    const double escala = altura / caixa.height();
    // At least two whole pixels of stem at the small sizes, so it stays sharp.
    const double largura = std::max(lado <= 24 ? 2.0 : 0.0, caixa.width() * escala);
    const double ponto = std::max(lado <= 24 ? 3.0 : 0.0, largura * 1.25);
    const double esquerda = std::round(quadro.center().x() - (largura + ponto * 0.6 + ponto) / 2);
    const double base = std::round(quadro.center().y() + altura / 2);
    p.save();
    p.translate(esquerda, base);
    p.scale(largura / caixa.width(), escala);
    p.translate(-caixa.left(), -caixa.bottom());
    p.fillPath(letra, Qt::white);
    p.restore();
    p.setBrush(QColor(0xFF, 0x69, 0x09));  // the accent
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(esquerda + largura + ponto * 0.6, base - ponto, ponto, ponto));
    return img;
}

// One .ico holding a PNG per size (Windows Vista and later read them at every size).
bool gravarIco(const QList<QImage>& imagens, const QString& arquivo) {
    QList<QByteArray> pngs;
    for (const QImage& i : imagens) {
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        if (!i.save(&buf, "png")) return false;
        pngs.append(b);
    }
    QByteArray ico;
    auto u16 = [&ico](int v) {
        ico.append(char(v & 0xFF));
        ico.append(char((v >> 8) & 0xFF));
    };
    auto u32 = [&u16](qsizetype v) {
        u16(int(v & 0xFFFF));
        u16(int((v >> 16) & 0xFFFF));
    };
    u16(0);
    u16(1);
    u16(int(imagens.size()));
    qsizetype posicao = 6 + 16 * imagens.size();
    for (qsizetype k = 0; k < imagens.size(); ++k) {
        const int lado = imagens[k].width();
        ico.append(char(lado >= 256 ? 0 : lado));
        ico.append(char(lado >= 256 ? 0 : lado));
        ico.append('\0');
        ico.append('\0');
        u16(1);   // planes
        u16(32);  // bits per pixel
        u32(pngs[k].size());
        u32(posicao);
        posicao += pngs[k].size();
    }
    for (const QByteArray& b : pngs) ico.append(b);
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(ico) != ico.size()) {
        std::fprintf(stderr, "não consegui gravar %s\n", qPrintable(arquivo));
        return false;
    }
    return true;
}

bool icones(const QDir& raiz) {
    const QString fontes = raiz.filePath(QStringLiteral("assets/fontes"));
    QList<QImage> imagens;
    for (int lado : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
        imagens.append(icone(fontes, lado));
        if (lado == 16 || lado == 32 || lado == 48 || lado == 256) {
            const QString png = QStringLiteral("assets/marca/icone-%1.png").arg(lado);
            if (!gravar(imagens.last(), raiz.filePath(png), "png", -1)) return false;
        }
    }
    return gravarIco(imagens, raiz.filePath(QStringLiteral("assets/marca/lumora.ico")));
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("uso: lumora-arte PASTA_DO_REPOSITORIO\n", stderr);
        return 2;
    }
    const QDir raiz(args[1]);
    raiz.mkpath(QStringLiteral("assets/marca"));
    raiz.mkpath(QStringLiteral("assets/conta"));
    const bool ok =
        gravar(logotipo(raiz.filePath(QStringLiteral("assets/fontes"))),
               raiz.filePath(QStringLiteral("assets/marca/logo-branco.png")), "png", -1) &&
        gravarCrua(raiz.filePath(QStringLiteral("assets/marca/logo-branco.png")),
                   raiz.filePath(QStringLiteral("assets/marca/logo-branco.rgba"))) &&
        gravar(mosaico(), raiz.filePath(QStringLiteral("assets/conta/mosaico.webp")), "webp", 82) &&
        icones(raiz);
    return ok ? 0 : 1;
}
