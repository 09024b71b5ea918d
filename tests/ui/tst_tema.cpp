// The shared pieces: button state rules and their pixels, no pressed or hover layers, the
// keyboard, accessible names, the motion switch and the frosted frame.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include "apoio/leitura_imediata.h"
#include "apoio/palco_do_fluxo.h"
#include "core/fluxo/fluxo.h"
#include "ui/aviso.h"
#include "ui/barra_de_progresso.h"
#include "ui/chamada.h"
#include "ui/instalador.h"
#include "ui/janela.h"
#include "ui/marca.h"
#include "ui/movimento.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/transicao.h"
#include "ui/vista_do_fluxo.h"

using namespace lumora;
using tema::EstadoDoBotao;

namespace {

// The first row of ink of each line of a white text rendered on black.
QList<int> toposDasLinhas(QWidget& w) {
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    w.render(&img, {}, {}, QWidget::DrawChildren);
    QList<int> topos;
    bool antes = false;
    for (int y = 0; y < img.height(); ++y) {
        bool tinta = false;
        for (int x = 0; x < img.width() && !tinta; ++x) tinta = qRed(img.pixel(x, y)) > 100;
        if (tinta && !antes) topos << y;
        antes = tinta;
    }
    return topos;
}

QRgb pixel(QWidget* w, QPoint p) {
    return w->grab().toImage().pixel(p);
}

}  // namespace

Q_DECLARE_METATYPE(EstadoDoBotao)
Q_DECLARE_METATYPE(lumora::tema::Estilo)

class TstTema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { tema::construirTema(*qApp); }
    void cleanup() { movimento::forcar(std::nullopt); }

    void estadosDoBotao_data() {
        QTest::addColumn<EstadoDoBotao>("estado");
        QTest::addColumn<QRgb>("fundo");
        QTest::addColumn<QRgb>("frente");
        QTest::addColumn<int>("anel");
        QTest::newRow("parado") << EstadoDoBotao{} << tema::acento << tema::sobreAcento << 0;
        QTest::newRow("sob o ponteiro")
            << EstadoDoBotao{false, true} << tema::acentoRealcado << tema::sobreAcento << 0;
        QTest::newRow("desativado vence o ponteiro")
            << EstadoDoBotao{true, true} << tema::linha << tema::textoApagado << 0;
        QTest::newRow("focado") << EstadoDoBotao{false, false, true} << tema::acento
                                << tema::sobreAcento << 2;
        QTest::newRow("focado e desativado")
            << EstadoDoBotao{true, false, true} << tema::linha << tema::textoApagado << 2;
        QTest::newRow("pressionado nao muda nada")
            << EstadoDoBotao{false, false, false, true} << tema::acento << tema::sobreAcento << 0;
    }
    void estadosDoBotao() {
        QFETCH(EstadoDoBotao, estado);
        QFETCH(QRgb, fundo);
        QFETCH(QRgb, frente);
        QFETCH(int, anel);
        const auto estilo = tema::estiloDeBotao(tema::acento, tema::acentoRealcado, {20, 0, 20, 0},
                                                tema::fonteDaChamada(), tema::sobreAcento);
        const auto a = estilo.em(estado);
        QCOMPARE(a.fundo, fundo);
        QCOMPARE(a.frente, frente);
        QCOMPARE(a.anel, anel);
        QCOMPARE(a.camada.alpha(), 0);
        QCOMPARE(a.raio, tema::raioDaPilula);
        QCOMPARE(a.espaco, QMargins(20, 0, 20, 0));
    }

    // The rules above as painted: the ring inside the edge, the disabled ground when hovered.
    void botaoPintado() {
        QWidget janela;
        auto* l = new QVBoxLayout(&janela);
        auto* b = new BotaoSecundario(QStringLiteral("Tentar de novo"));
        auto* outro = new BotaoSecundario(QStringLiteral("Outro"));
        l->addWidget(b);
        l->addWidget(outro);
        janela.show();
        QApplication::setActiveWindow(&janela);
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        const QPoint topo(b->width() / 2, 0);
        outro->setFocus(Qt::TabFocusReason);
        QCOMPARE(pixel(b, topo), tema::linha);
        b->setFocus(Qt::TabFocusReason);
        QVERIFY(b->estado().focado);
        QCOMPARE(pixel(b, topo), tema::textoPrincipal);
        QCOMPARE(pixel(b, topo + QPoint(0, 1)), tema::textoPrincipal);
        QCOMPARE(pixel(b, topo + QPoint(0, 2)), tema::linha);  // 2 px, inside the edge
        outro->setFocus(Qt::TabFocusReason);
        QEvent entra(QEvent::Enter);
        QApplication::sendEvent(b, &entra);
        QCOMPARE(pixel(b, topo + QPoint(0, 3)), tema::linhaForte);
        b->setEnabled(false);
        QVERIFY(b->estado().sobre);
        QCOMPARE(pixel(b, topo + QPoint(0, 3)), tema::linha);
    }

    // No control paints a pressed or hover layer: pressed and hovered look like at rest.
    void semCamadas() {
        QWidget janela;
        auto* l = new QVBoxLayout(&janela);
        auto* caixa = new QCheckBox(QStringLiteral("Criar atalho"));
        auto* botao = new QPushButton(QStringLiteral("Ok"));
        auto* chamada = new BotaoDeChamada(QStringLiteral("Aceitar e instalar"), {}, 300);
        l->addWidget(caixa);
        l->addWidget(botao);
        l->addWidget(chamada);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{caixa, botao, chamada}) {
            const QImage parado = b->grab().toImage();
            b->setDown(true);
            QCOMPARE(b->grab().toImage(), parado);
            b->setDown(false);
        }
        caixa->setAttribute(Qt::WA_UnderMouse);
        const QImage parado = caixa->grab().toImage();
        QEvent entra(QEvent::HoverEnter);
        QApplication::sendEvent(caixa, &entra);
        QCOMPARE(caixa->grab().toImage(), parado);
    }

    void teclado() {
        QWidget janela;
        auto* l = new QVBoxLayout(&janela);
        int primeiro = 0, segundo = 0;
        auto* a = new BotaoDeChamada(QStringLiteral("Começar a ganhar"), [&] { ++primeiro; });
        auto* b = new BotaoSecundario(QStringLiteral("Tentar de novo"), [&] { ++segundo; });
        l->addWidget(a);
        l->addWidget(b);
        janela.show();
        QApplication::setActiveWindow(&janela);
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // A click presses without taking the focus (the ring is for the keyboard).
        b->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(a, Qt::LeftButton);
        QCOMPARE(primeiro, 1);
        QVERIFY(!a->hasFocus());
        QVERIFY(b->hasFocus());
        // Tab walks through both; Enter and Space press the focused one.
        QTest::keyClick(&janela, Qt::Key_Tab);
        QWidget* focado = QApplication::focusWidget();
        QVERIFY(focado == a || focado == b);
        QTest::keyClick(&janela, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != focado);
        QVERIFY(QApplication::focusWidget() == a || QApplication::focusWidget() == b);
        a->setFocus(Qt::TabFocusReason);
        QTest::keyClick(a, Qt::Key_Return);
        QTest::keyClick(a, Qt::Key_Enter);
        QTest::keyClick(a, Qt::Key_Space);
        QCOMPARE(primeiro, 4);
        b->setEnabled(false);
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(segundo, 0);
    }

    // Everything the keyboard reaches, and the logo and the bar, has a name to read out.
    void nomesAcessiveis() {
        movimento::forcar(true);
        teste::PalcoSemRespostas palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        VistaDoFluxo vista(
            fluxo, [](QWidget*) { return std::optional<QString>(); }, leituraImediata());
        vista.resize(1280, 800);
        vista.show();
        QTRY_VERIFY(vista.telaAtual()->findChild<QAbstractButton*>(QStringLiteral("chamada")));
        auto conferir = [&](int esperados) {
            int alcancaveis = 0;
            for (QWidget* w : vista.telaAtual()->findChildren<QWidget*>()) {
                const bool controle =
                    (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLabel*>(w);
                if (!controle && !qobject_cast<Logotipo*>(w) && !qobject_cast<BarraDeProgresso*>(w))
                    continue;
                alcancaveis += controle;
                QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
                QVERIFY(i);
                QVERIFY2(!i->text(QAccessible::Name).isEmpty(),
                         qPrintable(w->metaObject()->className()));
            }
            QCOMPARE(alcancaveis, esperados);
        };
        conferir(1);  // the call to action
        fluxo.continuar();
        conferir(4);  // browse, two options, accept
        fluxo.instalar(fluxo.opcoes());
        conferir(3);  // retry, close the client and open (hidden until needed)
        QCOMPARE(vista.telaAtual()->findChild<Logotipo*>()->accessibleName(),
                 QStringLiteral("lumora"));
    }

    // With motion off: the screen switch is instant, the bar jumps and does not shine.
    void semMovimento() {
        movimento::forcar(true);
        QVERIFY(movimento::desligado());
        QCOMPARE(movimento::duracao(420), 0);
        Transicao t;
        t.resize(400, 300);
        t.show();
        t.trocar(new QWidget);
        auto* segunda = new QWidget;
        t.trocar(segunda);
        QVERIFY(!t.animando());
        QCOMPARE(t.atual(), segunda);
        QVERIFY(segunda->isVisible());

        BarraDeProgresso barra(QStringLiteral("Progresso"));
        barra.definir(0.6, true);
        QCOMPARE(barra.valorMostrado(), 0.6);
        QVERIFY(!barra.brilhando());
        QCOMPARE(barra.porcento(), 60);

        // Switched back on while shown: the next change glides again, and the shine runs.
        QSignalSpy mudou(&movimento::avisos(), &movimento::Avisos::mudou);
        movimento::forcar(false);
        QCOMPARE(mudou.count(), 1);
        QVERIFY(barra.brilhando());
        barra.definir(0.9, true);
        QVERIFY(barra.valorMostrado() < 0.9);
        QTRY_COMPARE(barra.valorMostrado(), 0.9);
        t.trocar(new QWidget);
        QVERIFY(t.animando());
    }

    void ambienteDesligaMovimento() {
        qputenv("LUMORA_SEM_ANIMACAO", "1");
        QVERIFY(movimento::desligado());
        qputenv("LUMORA_SEM_ANIMACAO", "0");
        QVERIFY(!movimento::desligado());
        qunsetenv("LUMORA_SEM_ANIMACAO");
    }

    // The frosted ground is computed once per size, not per frame; glows reach two corners.
    // Every scroll bar of the program, report and scrolling columns alike: 6 px, a muted
    // pill on no track, no arrow buttons; the areas themselves paint no ground.
    void barraDeRolagemDoTema() {
        // A ground of its own colour, as the window's frost is: a scroll area that filled
        // itself with the palette's would hide it.
        const QColor chao(0, 0, 90);
        struct Chao : QWidget {
            QColor cor;
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), cor); }
        } fundo;
        fundo.cor = chao;
        auto* l = new QVBoxLayout(&fundo);
        l->setContentsMargins(0, 0, 0, 0);
        auto* alto = new QWidget;
        alto->setMinimumHeight(2000);
        QScrollArea* areas[] = {
            rolagem(alto), new RevelacaoView(Revelacao::comFatos(
                               QList<Fato>(30, Fato{QStringLiteral("42"), QStringLiteral("jogos"),
                                                    TipoFato::escala}),
                               {}, 0, 1))};
        for (QScrollArea* a : areas) l->addWidget(a);
        fundo.resize(400, 300);
        fundo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fundo));
        for (QScrollArea* a : areas) {
            QScrollBar* b = a->verticalScrollBar();
            QTRY_VERIFY(b->isVisible());
            QCOMPARE(b->width(), 6);
            QStyleOptionSlider o;
            o.initFrom(b);
            o.orientation = Qt::Vertical;
            o.minimum = b->minimum();
            o.maximum = b->maximum();
            o.sliderPosition = b->sliderPosition();
            o.pageStep = b->pageStep();
            o.subControls = QStyle::SC_All;
            for (auto sc : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
                const QRect r = b->style()->subControlRect(QStyle::CC_ScrollBar, &o, sc, b);
                QVERIFY2(r.isEmpty(), "a scroll bar with an arrow button");
            }
            // The handle is the line-strong pill; below it, the column's own ground.
            const QImage img = fundo.grab().toImage();
            const QPoint topo = b->mapTo(&fundo, QPoint(3, 10));
            const QPoint fim = b->mapTo(&fundo, QPoint(3, b->height() - 3));
            QCOMPARE(QColor(img.pixel(topo)), QColor::fromRgba(tema::linhaForte));
            QCOMPARE(QColor(img.pixel(fim)), chao);
            // Over the area, text aside, the ground shows: a fill would leave none of it.
            const QRect vista(a->viewport()->mapTo(&fundo, QPoint(0, 0)), a->viewport()->size());
            qsizetype chaoVisto = 0;
            for (int y = vista.top(); y <= vista.bottom(); ++y)
                for (int x = vista.left(); x <= vista.right(); ++x)
                    chaoVisto += QColor(img.pixel(x, y)) == chao;
            QVERIFY2(chaoVisto * 2 > qsizetype(vista.width()) * vista.height(),
                     qPrintable(QStringLiteral("ground in %1 of %2 pixels")
                                    .arg(chaoVisto)
                                    .arg(vista.width() * vista.height())));
        }
    }

    // The logo drawn on the first frame is the PNG's own pixels; bytes that are not a whole
    // picture give none, so the PNG is read instead.
    void logotipoProntoComoOPng() {
        const QImage png = tema::imagemPng(QStringLiteral(":/assets/marca/logo-branco.png"));
        QVERIFY(!png.isNull());
        QCOMPARE(tema::imagemCrua(QStringLiteral(":/assets/marca/logo-branco.rgba")),
                 png.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        const QByteArray dois = QByteArray::fromHex("0200000001000000") + QByteArray(8, '\x7f');
        QCOMPARE(tema::imagemCrua(QByteArrayView(dois)).pixel(1, 0), qRgba(0x7f, 0x7f, 0x7f, 0x7f));
        for (const QByteArray& ruim :
             {QByteArray(), QByteArray::fromHex("02000000010000"), dois.chopped(1), dois + 'x',
              QByteArray::fromHex("00000000010000") + '\0',
              QByteArray::fromHex("ffffffffffffffff") + QByteArray(8, '\0')})
            QVERIFY(tema::imagemCrua(QByteArrayView(ruim)).isNull());
        QVERIFY(tema::imagemCrua(QStringLiteral(":/nao/existe.rgba")).isNull());
    }

    // A tool tip (the folder path's) is a flat line-coloured box, its text in the main
    // colour, with room around the text.
    void dicaDoTema() {
        QWidget dono;
        dono.resize(200, 100);
        dono.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dono));
        QToolTip::showText(dono.mapToGlobal(QPoint(10, 10)), QStringLiteral("C:\\Jogos\\lumora"),
                           &dono);
        QLabel* dica = nullptr;
        QTRY_VERIFY((dica = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible()) return qobject_cast<QLabel*>(w);
            return static_cast<QLabel*>(nullptr);
        }()));
        QVERIFY(dica->margin() >= tema::respiroDaDica);
        const QImage img = dica->grab().toImage();
        QCOMPARE(QColor(img.pixel(1, 1)), QColor::fromRgba(tema::linha));
        QCOMPARE(QColor(img.pixel(img.width() - 2, img.height() - 2)),
                 QColor::fromRgba(tema::linha));
        int clara = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) clara = std::max(clara, qGray(img.pixel(x, y)));
        QCOMPARE(clara, qGray(tema::textoPrincipal));
        QToolTip::hideText();
    }

    // Wrapped texts keep the type scale's line heights, measured on the pixels: one "H" per
    // line, at "\n" and where the text wraps.
    void alturaDasLinhas_data() {
        QTest::addColumn<tema::Estilo>("estilo");
        QTest::addColumn<int>("altura");
        QTest::newRow("hero") << tema::Estilo::heroi << 60;
        QTest::newRow("title") << tema::Estilo::titulo << 28;
        QTest::newRow("lead") << tema::Estilo::destaque << 24;
        QTest::newRow("body") << tema::Estilo::corpo << 20;
        QTest::newRow("small") << tema::Estilo::pequeno << 16;
    }
    void alturaDasLinhas() {
        QFETCH(tema::Estilo, estilo);
        QFETCH(int, altura);
        for (const QString& texto : {QStringLiteral("H\nH\nH"), QStringLiteral("H H H")}) {
            Texto t(texto, estilo, 0xFFFFFFFF);
            // "H H H" as narrow as one letter: it wraps at the spaces.
            const int largura = texto.contains(u'\n')
                                    ? 300
                                    : QFontMetrics(tema::fonte(estilo)).horizontalAdvance(u'H') + 4;
            t.resize(largura, t.heightForWidth(largura));
            QCOMPARE(t.height(), 3 * altura);
            const QList<int> topos = toposDasLinhas(t);
            QCOMPARE(topos.size(), 3);
            QCOMPARE(topos[1] - topos[0], altura);
            QCOMPARE(topos[2] - topos[1], altura);
            // The glyphs sit inside their line box, the spare shared above and below.
            const int acima = topos[0], abaixo = altura - (topos[1] - topos[0]) + acima;
            QVERIFY(acima > 0 && abaixo > 0);
        }
    }

    // A big number's first digit starts where plain text would ("150 horas" flush with the
    // hero above it), although the digits stand in equal cells.
    void primeiroAlgarismoRente_data() {
        QTest::addColumn<int>("horas");
        QTest::newRow("150 horas") << 150;
        QTest::newRow("198 horas") << 198;
        QTest::newRow("1.234 horas") << 1234;
        QTest::newRow("5.050 horas") << 5050;
    }
    void primeiroAlgarismoRente() {
        QFETCH(int, horas);
        movimento::forcar(true);
        const auto esquerda = [](const QImage& img) {
            for (int x = 0; x < img.width(); ++x)
                for (int y = 0; y < img.height(); ++y)
                    if (qRed(img.pixel(x, y)) > 100) return x;
            return -1;
        };
        Total t(horas * 60);
        t.resize(t.sizeHint());
        t.show();
        QImage desenhado(t.size(), QImage::Format_RGB32);
        desenhado.fill(Qt::black);
        t.render(&desenhado, {}, {}, QWidget::DrawChildren);
        QImage texto(t.size(), QImage::Format_RGB32);
        texto.fill(Qt::black);
        {
            QPainter p(&texto);
            p.setFont(tema::fonte(tema::Estilo::numeroGrande));
            p.setPen(Qt::white);
            p.drawText(QPointF(0, 40), t.textoFinal());
        }
        QVERIFY(esquerda(desenhado) >= 0);
        QVERIFY2(qAbs(esquerda(desenhado) - esquerda(texto)) <= 1,
                 qPrintable(QStringLiteral("%1 px em vez de %2")
                                .arg(esquerda(desenhado))
                                .arg(esquerda(texto))));
        // Nor does it leave a gap behind it: a "1" in a whole digit cell read as "1 98".
        QList<QPair<int, int>> trechos;  // runs of columns with ink: the glyphs
        for (int x = 0, inicio = -1; x <= desenhado.width(); ++x) {
            bool tinta = false;
            for (int y = 0; x < desenhado.width() && y < desenhado.height() && !tinta; ++y)
                tinta = qRed(desenhado.pixel(x, y)) > 100;
            if (tinta && inicio < 0) inicio = x;
            if (!tinta && inicio >= 0) {
                trechos.append({inicio, x});
                inicio = -1;
            }
        }
        QVERIFY(trechos.size() >= 3);
        const int depoisDoPrimeiro = trechos[1].first - trechos[0].second;
        const int depoisDoSegundo = trechos[2].first - trechos[1].second;
        QVERIFY2(
            depoisDoPrimeiro <= depoisDoSegundo + 3,
            qPrintable(QStringLiteral("%1 px depois do primeiro algarismo, %2 depois do segundo")
                           .arg(depoisDoPrimeiro)
                           .arg(depoisDoSegundo)));
    }

    // Error texts show codes as typed: the font's contextual alternates would draw the "x" of
    // "0x80070005" as a multiplication sign.
    void codigosComoDigitados() {
        const QString codigo = QStringLiteral("falhou com 0x80070005");
        const auto glifos = [](const QFont& f, const QString& t) {
            QTextLayout l(t, f);
            l.beginLayout();
            l.createLine();
            l.endLayout();
            QList<quint32> g;
            for (const QGlyphRun& r : l.glyphRuns()) g += r.glyphIndexes();
            return g;
        };
        const QFont comum = tema::fonte(tema::Estilo::pequeno);
        const quint32 x = glifos(comum, QStringLiteral("x")).value(0);
        const int onde = static_cast<int>(codigo.indexOf(u'x'));
        // The shipped font does swap it where nothing stops it; otherwise this shows nothing.
        QVERIFY(glifos(comum, codigo).value(onde) != x);
        QCOMPARE(glifos(tema::comoDigitado(comum), codigo).value(onde), x);
        // The failure texts of the first and the installing screens use that font.
        teste::PalcoSemRespostas palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        TelaInstalando tela(fluxo);
        QCOMPARE(tela.findChild<QLabel*>(QStringLiteral("erro"))->font(),
                 tema::comoDigitado(comum));
    }

    // A notice casts its shadow onto what lies under it, near the top where it hides no action.
    void avisoComSombra() {
        QWidget fundo;
        fundo.setAutoFillBackground(true);
        QPalette pal = fundo.palette();
        pal.setColor(QPalette::Window, QColor(0x60, 0x60, 0x60));
        fundo.setPalette(pal);
        fundo.resize(800, 500);
        fundo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fundo));
        auto* aviso = BarraDeAviso::mostrar(&fundo, QStringLiteral("Essa pasta não tem um jogo."));
        QCoreApplication::processEvents();
        QVERIFY(aviso->geometry().bottom() < fundo.height() / 3);
        const QImage img = fundo.grab().toImage();
        const int x = aviso->geometry().center().x();
        const QColor sob = img.pixelColor(x, aviso->geometry().bottom() + 5);
        const QColor longe = img.pixelColor(x, fundo.height() - 10);
        QVERIFY2(
            sob.red() < longe.red() - 10,
            qPrintable(QStringLiteral("%1 sob o aviso, %2 longe").arg(sob.red()).arg(longe.red())));
    }

    // The screens' hero, lead, benefit lines and paragraphs are such texts.
    void telasUsamAsAlturas() {
        teste::PalcoSemRespostas palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        VistaDoFluxo vista(fluxo, {}, leituraImediata());
        vista.resize(1280, 800);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        const auto medir = [](QWidget* tela, const char* nome, tema::Estilo estilo, int linhas) {
            auto* t = tela->findChild<Texto*>(QString::fromLatin1(nome));
            QVERIFY2(t, nome);
            QCOMPARE(t->estilo(), estilo);
            QTRY_COMPARE(t->height(), linhas * tema::alturaDaLinha(estilo));
        };
        medir(vista.telaAtual(), "heroi", tema::Estilo::heroi, 2);
        fluxo.continuar();
        QTRY_VERIFY(qobject_cast<TelaInstalador*>(vista.telaAtual()));
        medir(vista.telaAtual(), "heroi", tema::Estilo::heroi, 2);
        const auto beneficios =
            vista.telaAtual()->findChildren<Texto*>(QStringLiteral("beneficio"));
        QCOMPARE(beneficios.size(), 3);
        for (Texto* b : beneficios) {
            QCOMPARE(b->estilo(), tema::Estilo::destaque);
            QCOMPARE(b->height() % 24, 0);
        }
        QCOMPARE(beneficios.last()->height(), 48);  // the long one wraps once at 1280 px
    }

    // The frost's own bilinear scaling draws what a painter with a smooth transform draws, at
    // the frost's offset and eightfold scale and at a fractional one on a high-density screen.
    void ampliacaoComoAPintura_data() {
        QTest::addColumn<QRectF>("destino");
        QTest::addColumn<QSize>("final");
        QTest::addColumn<double>("dpr");
        QTest::newRow("frost, 1x") << QRectF(-72, -72, 40 * 8, 30 * 8) << QSize(176, 96) << 1.0;
        QTest::newRow("fractional, 2x") << QRectF(-5.5, -3, 123, 97) << QSize(230, 170) << 2.0;
    }
    void ampliacaoComoAPintura() {
        QFETCH(QRectF, destino);
        QFETCH(QSize, final);
        QFETCH(double, dpr);
        QImage fonte(40, 30, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < fonte.height(); ++y)
            for (int x = 0; x < fonte.width(); ++x)
                fonte.setPixel(
                    x, y, qRgb((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (x * y * 7) % 256));
        QImage pintada(final, QImage::Format_RGB32);
        pintada.fill(Qt::black);
        {
            QPainter p(&pintada);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(dpr, dpr);
            p.drawImage(destino, fonte);
        }
        const QImage nossa = ampliarOpaca(fonte, destino, final, dpr);
        QCOMPARE(nossa.size(), final);
        QCOMPARE(nossa.devicePixelRatio(), dpr);
        int pior = 0;
        for (int y = 0; y < final.height(); ++y)
            for (int x = 0; x < final.width(); ++x) {
                const QRgb a = nossa.pixel(x, y), b = pintada.pixel(x, y);
                pior = std::max({pior, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                 qAbs(qBlue(a) - qBlue(b))});
            }
        // Rounding apart (a half-pixel slip shows as tens of levels on this pattern).
        QVERIFY2(pior <= 3, qPrintable(QStringLiteral("differs by %1").arg(pior)));
    }

    void foscoUmaVezPorTamanho() {
        Janela j(new QWidget);
        j.resize(1280, 800);
        j.show();
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        QImage a = j.grab().toImage();
        j.repaint();
        j.grab();
        QCOMPARE(j.calculosDoFosco(), 1);
        j.resize(1024, 700);
        QImage b = j.grab().toImage();
        QCOMPARE(j.calculosDoFosco(), 2);
        // Surface-tinted everywhere; warmer in the top-right than in the top-left.
        const QColor esquerda = a.pixelColor(2, 2), direita = a.pixelColor(1280 - 160, 120);
        QVERIFY(qAbs(esquerda.red() - 0x12 * 0.8) < 4);
        QVERIFY(direita.red() > esquerda.red() + 4);
        QVERIFY(direita.red() > direita.blue() + 4);
        QVERIFY(b.pixelColor(2, 697).red() > b.pixelColor(1021, 697).red());
    }

    // The frame writes its ground straight into a raster surface: what lands there is what a
    // painter drawing the whole ground picture puts there, inside the painted region only, at
    // any offset and scale; a device that is not a raster picture gets it through the painter.
    void foscoDiretoComoAPintura_data() {
        QTest::addColumn<double>("escala");
        QTest::addColumn<QRegion>("regiao");
        QTest::addColumn<QPoint>("onde");
        const QRegion duas = QRegion(12, 16, 50, 30) + QRegion(120, 90, 70, 100);
        QTest::newRow("whole, 1x") << 1.0 << QRegion() << QPoint(4, 8);
        QTest::newRow("two rectangles, 1x") << 1.0 << duas << QPoint(4, 8);
        QTest::newRow("two rectangles, 2x") << 2.0 << duas << QPoint(4, 8);
        QTest::newRow("two rectangles, 1.25x") << 1.25 << duas << QPoint(4, 8);
        // At 1.25 the frame then starts between pixels: the painter places it.
        QTest::newRow("off the pixel grid, 1.25x") << 1.25 << duas << QPoint(1, 3);
    }
    void foscoDiretoComoAPintura() {
        QFETCH(double, escala);
        QFETCH(QRegion, regiao);
        QFETCH(QPoint, onde);
        // The whole picture drawn by the painter, at the scale it paints at.
        struct Pintada : QWidget {
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                const Ampliacao f = fosco(size(), p.deviceTransform().m11());
                p.drawImage(QRectF(rect()), f.imagem(QRect(QPoint(0, 0), f.tamanho())));
            }
        } pintada;
        Janela direta(new QWidget);
        const QSize tamanho(240, 200);
        pintada.resize(tamanho);
        direta.resize(tamanho);
        const QColor marca(1, 200, 3);
        const auto desenhar = [&](QWidget& w) {
            QImage s((tamanho + QSize(16, 16)) * escala, QImage::Format_ARGB32_Premultiplied);
            s.setDevicePixelRatio(escala);
            s.fill(marca);
            w.render(&s, onde, regiao);
            return s;
        };
        const QImage esperada = desenhar(pintada);
        QCOMPARE(desenhar(direta), esperada);
        QVERIFY(esperada.pixelColor(0, 0) == marca);
        QVERIFY(esperada.pixelColor(static_cast<int>(30 * escala), static_cast<int>(30 * escala)) !=
                marca);
        // Through a recording, which has no pixels to write into (nor keeps a region).
        if (!regiao.isEmpty()) return;
        QPicture gravada;
        direta.render(&gravada, QPoint(), regiao);
        QImage tocada((tamanho + QSize(16, 16)) * escala, QImage::Format_ARGB32_Premultiplied);
        tocada.setDevicePixelRatio(escala);
        tocada.fill(marca);
        {
            QPainter p(&tocada);
            p.drawPicture(onde, gravada);
        }
        QCOMPARE(tocada, esperada);
    }

    // The glows drawn pixel by pixel are a painter's radial gradients over their discs, at the
    // frost's eighth and at full size.
    void brilhosComoAPintura_data() {
        QTest::addColumn<QPointF>("origem");
        QTest::addColumn<double>("passo");
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("the frost's eighth") << QPointF(-72, -72) << 8.0 << QSize(178, 118);
        QTest::newRow("full size, top right") << QPointF(880, -40) << 1.0 << QSize(400, 300);
    }
    void brilhosComoAPintura() {
        QFETCH(QPointF, origem);
        QFETCH(double, passo);
        QFETCH(QSize, tamanho);
        const QSizeF janela(1280, 800);
        QImage nossa(tamanho, QImage::Format_ARGB32_Premultiplied);
        nossa.fill(QColor::fromRgba(tema::janela));
        QImage pintada = nossa;
        pintarBrilhos(nossa, janela, origem, passo);
        {
            QPainter p(&pintada);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(1 / passo, 1 / passo);
            p.translate(-origem);
            p.setPen(Qt::NoPen);
            for (const Disco& d : discosDosBrilhos(janela)) {
                QRadialGradient g(d.caixa.center(), d.caixa.width() / 2);
                g.setColorAt(0, tema::comOpacidade(tema::acento, d.opacidade));
                g.setColorAt(1, tema::comOpacidade(tema::acento, 0));
                p.setBrush(g);
                p.drawEllipse(d.caixa);
            }
        }
        int pior = 0, maisForte = 0;
        for (int y = 0; y < tamanho.height(); ++y)
            for (int x = 0; x < tamanho.width(); ++x) {
                const QRgb a = nossa.pixel(x, y), b = pintada.pixel(x, y);
                maisForte = std::max(maisForte, qRed(b));
                pior = std::max({pior, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                 qAbs(qBlue(a) - qBlue(b))});
            }
        QVERIFY(maisForte > 30);  // a glow is in the picture
        QVERIFY2(pior <= 2, qPrintable(QStringLiteral("differs by %1").arg(pior)));
    }

    void desfoqueConservaEEspalha() {
        QImage img(201, 1, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        img.setPixel(100, 0, qRgb(255, 255, 255));
        desfocar(img, 24);
        // Spread to about a sigma each side, centre highest, nothing lost to rounding at large.
        int soma = 0;
        for (int x = 0; x < 201; ++x) soma += qRed(img.pixel(x, 0));
        QVERIFY(qAbs(soma - 255) < 60);
        QVERIFY(qRed(img.pixel(100, 0)) >= qRed(img.pixel(124, 0)));
        QVERIFY(qRed(img.pixel(124, 0)) > 0);
        QCOMPARE(qRed(img.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(TstTema)
#include "tst_tema.moc"
