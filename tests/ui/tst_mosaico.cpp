// The mosaic backdrop: decoded off the UI thread, loop length from the image, still with
// motion off, nothing painted before the image (or ever, for a bad asset or a backdrop taken
// away first).
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/fila.h"
#include "core/base/trabalho.h"
#include "ui/mosaico.h"
#include "ui/movimento.h"

using namespace lumora;

namespace {
// Fills the image with magenta before rendering the widget into it, so any pixel still magenta
// afterwards was left unpainted.
QImage pintado(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    w.render(&img, {}, {}, QWidget::DrawChildren);
    return img;
}

// Samples every 7th pixel in both directions and returns true only if every sampled pixel is still
// magenta. The sparse grid keeps the check cheap even at 1280×800.
bool intocado(const QImage& img) {
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            if (img.pixel(x, y) != QColor(Qt::magenta).rgba()) return false;
    return true;
}
}  // namespace

class TstMosaico : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Its 1400-pixel height is what sets the loop length checked in lacoSegueAImagem.
    QString alta;  // 40 × 1400

private slots:
    void initTestCase() {
        QImage img(40, 1400, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        alta = dir.filePath(QStringLiteral("alta.png"));
        QVERIFY(img.save(alta));
        QFile ruim(dir.filePath(QStringLiteral("ruim.webp")));
        QVERIFY(ruim.open(QIODevice::WriteOnly));
        // Writes a WebP-looking header followed by plain text, so the file exists but fails to
        // decode. The QFile closes when it leaves scope.
        ruim.write("RIFF\x10\0\0\0WEBPVP8 not really");
    }
    // Restores the real motion setting, then waits up to 5 s for background jobs so that a decode
    // started in one test cannot land in the next.
    void cleanup() {
        movimento::forcar(std::nullopt);
        QVERIFY(esperarTrabalhos(5000));
    }

    void lacoSegueAImagem() {
        // Both cases come to 50 ms per pixel of image height: 1400 × 50 = 70000 and 1 × 50 = 50.
        QCOMPARE(Mosaico::duracaoDoLaco(1400), 70000);
        QCOMPARE(Mosaico::duracaoDoLaco(1), 50);
        movimento::forcar(false);
        Mosaico m(nullptr, alta);
        m.resize(300, 200);
        QVERIFY(!m.temImagem());
        QVERIFY(intocado(pintado(m)));  // nothing before the image is decoded
        // Decoding starts only once the widget is shown. Before that temImagem stays false and
        // nothing is painted; right after show, carregando is true.
        m.show();
        QVERIFY(m.carregando());
        QTRY_VERIFY(m.temImagem());
        QCOMPARE(m.duracao(), 70000);
        QVERIFY(m.andando());
        QVERIFY(!intocado(pintado(m)));
    }

    void arteDoPrograma() {
        movimento::forcar(true);
        // Default-constructed, it loads the program's own art, whose loop matches a
        // 1400-pixel-high image. Comparing the centre pixel with a corner pixel shows that a
        // pattern was drawn rather than a flat fill.
        Mosaico m;
        m.resize(1280, 800);
        m.show();
        QTRY_VERIFY(m.temImagem());
        QCOMPARE(m.duracao(), Mosaico::duracaoDoLaco(1400));
        const QImage img = pintado(m);
        QVERIFY(!intocado(img));
        QVERIFY(img.pixelColor(640, 400) != img.pixelColor(100, 100));
    }

    // Motion off: still at 0; switched on while shown: moves; off again: back to 0.
    void paradoSemMovimento() {
        movimento::forcar(true);
        Mosaico m(nullptr, alta);
        m.resize(300, 200);
        m.show();
        QTRY_VERIFY(m.temImagem());
        QVERIFY(!m.andando());
        // forcar(true) means motion off: the loop stays at 0 and does not run. Switching to false
        // starts it at once on the widget already shown.
        QCOMPARE(m.valor(), 0.0);
        movimento::forcar(false);
        QVERIFY(m.andando());
        QTRY_VERIFY(m.valor() > 0);
        movimento::forcar(true);
        QVERIFY(!m.andando());
        QCOMPARE(m.valor(), 0.0);
    }

    // The decoded image fades in over the window colour instead of popping onto it; with
    // motion off it is there at once.
    void apareceAosPoucos() {
        movimento::forcar(false);
        Mosaico m(nullptr, alta);
        m.resize(300, 200);
        m.show();
        QTRY_VERIFY(m.temImagem());
        QVERIFY(m.aparecimento() < 1);
        const QColor cheia(Qt::darkCyan);
        // Mid-fade, the centre pixel is still more than 8 below darkCyan's green, because the
        // image is blended over the window colour. Once aparecimento reaches 1 it is within 2.
        QVERIFY(pintado(m).pixelColor(150, 100).green() < cheia.green() - 8);
        QTRY_COMPARE(m.aparecimento(), 1.0);
        QVERIFY(qAbs(pintado(m).pixelColor(150, 100).green() - cheia.green()) <= 2);

        movimento::forcar(true);
        Mosaico parado(nullptr, alta);
        parado.resize(300, 200);
        parado.show();
        QTRY_VERIFY(parado.temImagem());
        QCOMPARE(parado.aparecimento(), 1.0);
    }

    void assetIlegivelDeixaVazio_data() {
        QTest::addColumn<QString>("nome");
        // Covers two failure paths, a file with bad bytes and a missing file. Both must end
        // loading with no image, no loop and nothing painted.
        QTest::newRow("bytes que não são imagem") << "ruim.webp";
        QTest::newRow("arquivo que não existe") << "nada.webp";
    }
    void assetIlegivelDeixaVazio() {
        QFETCH(QString, nome);
        Mosaico m(nullptr, dir.filePath(nome));
        m.resize(300, 200);
        m.show();
        QTRY_VERIFY(!m.carregando());
        QVERIFY(!m.temImagem());
        QVERIFY(!m.andando());
        QVERIFY(intocado(pintado(m)));
    }

    void tiradoAntesDeDecodificar() {
        movimento::forcar(false);
        Mosaico m(nullptr, alta);
        m.resize(300, 200);
        m.show();
        // Hidden before the decode result can arrive. esperarTrabalhos and drenarFila then deliver
        // the late result, which must not install an image or start the loop.
        m.hide();
        QVERIFY(esperarTrabalhos(5000));
        teste::drenarFila();
        QVERIFY(!m.temImagem());
        QVERIFY(!m.andando());
        // Destroyed while decoding: the late result finds nobody.
        {
            // Deleted while its decode is running. The wait and drain below deliver the result to
            // a widget that no longer exists, and the test passes only if that does not crash.
            auto* outro = new Mosaico(nullptr, alta);
            outro->show();
            delete outro;
        }
        QVERIFY(esperarTrabalhos(5000));
        teste::drenarFila();
    }

    // Each frame is a whole-pixel window into one extended frame; it matches the tilted fill
    // drawn directly for the same loop value.
    void quadroPorJanelaIgualAoDireto() {
        QImage padrao(98, 140, QImage::Format_RGB32);
        QPainter(&padrao).fillRect(padrao.rect(), QLinearGradient(0, 0, 98, 140));
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 98; ++x) padrao.setPixel(x, y, qRgb(x * 2, y, (x * y) % 256));
        const QSize t(320, 200);
        // tela builds one extended frame for size t. deslocamento gives the whole-pixel offset for
        // loop value v. The window copied at that offset must match pintar's direct drawing with a
        // mean red difference under 6 per pixel, which leaves room for rounding to whole pixels.
        const QImage estendida = Mosaico::tela(t, padrao);
        for (double v : {0.0, 0.37, 0.99}) {
            QImage direta(t, QImage::Format_RGB32);
            QPainter p(&direta);
            Mosaico::pintar(p, QRectF(QPointF(0, 0), QSizeF(t)), padrao, v);
            p.end();
            const QImage janela = estendida.copy(QRect(Mosaico::deslocamento(padrao, v), t));
            qint64 soma = 0;
            for (int y = 0; y < t.height(); ++y)
                for (int x = 0; x < t.width(); ++x)
                    soma += qAbs(qRed(direta.pixel(x, y)) - qRed(janela.pixel(x, y)));
            QVERIFY2(soma / (t.width() * t.height()) < 6, qPrintable(QString::number(v)));
        }
    }

    // Hides only the child while the parent stays shown. The loop must stop and the decoded image
    // be dropped.
    void foraDaTelaSoltaOLaco() {
        movimento::forcar(false);
        QWidget pai;
        auto* m = new Mosaico(&pai, alta);
        pai.resize(300, 200);
        pai.show();
        QTRY_VERIFY(m->andando());
        m->hide();
        QVERIFY(!m->andando());
        QVERIFY(!m->temImagem());
    }
};

QTEST_MAIN(TstMosaico)
#include "tst_mosaico.moc"
