// The screens by keyboard only and through a screen reader: Tab stops, Enter's default action,
// where focus goes, the focus ring of the option rows, roles, values and announcements.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "apoio/fila.h"
#include "apoio/leitura_imediata.h"
#include "apoio/palco_do_fluxo.h"
#include "core/fluxo/fluxo.h"
#include "ui/acessivel.h"
#include "ui/barra_de_progresso.h"
#include "ui/instalador.h"
#include "ui/movimento.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/vista_do_fluxo.h"

using namespace lumora;

namespace {

using Palco = teste::PalcoDoFluxo;

// Only title, store and minutes are set; every other field keeps its default.
JogoAchado jogo(int i, std::int64_t minutos) {
    JogoAchado j;
    j.titulo = QStringLiteral("Jogo %1").arg(i);
    j.loja = QStringLiteral("Steam");
    j.minutos = minutos;
    return j;
}

const QList<Fato> kFatos = {
    {QStringLiteral("42"), QStringLiteral("jogos na biblioteca"), TipoFato::escala}};

// Keeps the operations from leituraImediata and replaces only carregar, so each load yields
// exactly one event, the given state.
OperacoesDaLeitura lendo(Carga estado) {
    OperacoesDaLeitura o = leituraImediata();
    o.carregar = [estado](const std::optional<QString>&) { return Sequencia<Carga>::de({estado}); };
    return o;
}

// The total is fixed at 100, so feitos reads as a percentage: progresso(61) is 61 of 100, the
// value and maximum fimDaInstalacao expects from the bar's accessible value interface.
Progresso progresso(std::int64_t feitos, bool concluido = false) {
    Progresso p;
    p.feitos = feitos;
    p.total = 100;
    p.concluido = concluido;
    return p;
}

// Announcements made while it lives.
struct Anuncios {
    QStringList ouvidos;
    // Created before the screen under test, so announcements made while it is built are caught
    // too.
    Anuncios() {
        acessivel::ouvirAnuncios([this](const QString& t) { ouvidos << t; });
    }
    // The listener captures this, so it is replaced with an empty function before the list it
    // appends to goes away.
    ~Anuncios() { acessivel::ouvirAnuncios({}); }
};

// Shows the window, makes it the active one and waits until it really is; callers check the result
// first, because key clicks only reach a widget whose window is active, so a window that never
// activates would make the key steps fail for the wrong reason.
bool ativar(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// Pixels of the focus ring's colour left of the row's label, and the leftmost one's column.
std::pair<int, int> anelDaLinha(LinhaDeOpcao* linha) {
    // Only the leftmost 28 columns are scanned (fewer if the image is narrower), and a pixel
    // counts as ring colour when its lightness is above 200 and its saturation below 30. The
    // leftmost column starts at the image width, so with no such pixel the result is {0, width}. A
    // ring whose first pixel sits at column 3 gives {n, 3}; one starting at column 0 would fail
    // the check that it is not cut.
    const QImage img = linha->grab().toImage();
    int n = 0, esquerda = img.width();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 28 && x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() > 200 && img.pixelColor(x, y).saturation() < 30) {
                ++n;
                esquerda = std::min(esquerda, x);
            }
    return {n, esquerda};
}

}  // namespace

// Lets Carga be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(lumora::Carga)

class TstTecladoELeitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        movimento::forcar(true);
        tema::construirTema(*qApp);
    }
    void cleanupTestCase() { movimento::forcar(std::nullopt); }

    // Tab never lands on an invisible stop such as the report's scroll area.
    void tabSoParaEmControles() {
        // A report with facts and three games, in which the only focusable control is expected to
        // be the chamada button.
        TelaPrimeiroAcesso tela([] {},
                                lendo(Pronto{Revelacao::comFatos(
                                    kFatos, {jogo(1, 900), jogo(2, 600), jogo(3, 300)}, 1800, 3)}));
        tela.resize(1280, 800);
        QVERIFY(ativar(tela));
        QTRY_VERIFY(tela.findChild<QAbstractButton*>(QStringLiteral("chamada")));
        // Four Tabs from the current focus (or the window when nothing has focus): with a single
        // control, each press must wrap back to chamada rather than stop on the report's scroll
        // area.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                        : static_cast<QWidget*>(&tela),
                            Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            QVERIFY(f);
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(f), f->metaObject()->className());
            QCOMPARE(f->objectName(), QStringLiteral("chamada"));  // the one control here
        }
    }

    // Enter takes each screen's action before any Tab: report → options → installing.
    void enterAntesDeQualquerTab() {
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        VistaDoFluxo janela(fluxo, {}, leituraImediata());
        janela.resize(1280, 800);
        QVERIFY(ativar(janela));
        // Enter only works once the screen has published its default action, so each press waits
        // for one.
        QTRY_VERIFY(janela.acaoPadrao());
        const auto enter = [&] {
            QWidget* f = QApplication::focusWidget();
            QTest::keyClick(f ? f : static_cast<QWidget*>(&janela), Qt::Key_Return);
        };
        enter();
        QTRY_COMPARE(fluxo.passo(), Passo::instalador);
        QTRY_VERIFY(janela.acaoPadrao());
        // Taken before Enter so the comparison below can show that the key ran the default action
        // instead of toggling whichever option row held focus.
        const OpcoesInstalacao antes = fluxo.opcoes();
        enter();
        QTRY_COMPARE(fluxo.passo(), Passo::instalando);
        QCOMPARE(fluxo.opcoes(), antes);  // Enter did not toggle an option on the way
        // Running: no action; failed: "Tentar de novo".
        QTRY_VERIFY(palco.desempacotar.has_value());
        // While the unpack runs there is no default action, so Enter does nothing until the
        // failure brings "deNovo".
        QVERIFY(!janela.acaoPadrao());
        palco.desempacotar->falha(FalhaNaInstalacao(QStringLiteral("Disco cheio.")));
        QTRY_VERIFY(janela.acaoPadrao());
        QCOMPARE(janela.acaoPadrao()->objectName(), QStringLiteral("deNovo"));
    }

    // Finished: focus on "Abrir o lumora", and the moment is announced; so is a failure.
    void fimDaInstalacao_data() {
        QTest::addColumn<bool>("falha");
        QTest::addColumn<QString>("anuncio");
        QTest::newRow("pronto") << false << "Pronto, instalado.";
        QTest::newRow("falhou") << true << "A instalação parou: Disco cheio.";
    }
    void fimDaInstalacao() {
        QFETCH(bool, falha);
        QFETCH(QString, anuncio);
        Anuncios anuncios;
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        fluxo.instalar(fluxo.opcoes());
        TelaInstalando tela(fluxo);
        tela.resize(1280, 800);
        QVERIFY(ativar(tela));
        QTRY_VERIFY(palco.desempacotar.has_value());
        // At 61% nothing may be announced: progress values reach the reader through the bar's
        // value interface, not through announcements.
        palco.desempacotar->evento(progresso(61));
        auto* barra = tela.findChild<BarraDeProgresso*>();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(barra);
        QCOMPARE(a->role(), QAccessible::ProgressBar);
        QVERIFY(a->valueInterface());
        QTRY_COMPARE(a->valueInterface()->currentValue().toInt(), 61);
        QCOMPARE(a->valueInterface()->maximumValue().toInt(), 100);
        QVERIFY(anuncios.ouvidos.isEmpty());
        if (falha) {
            palco.desempacotar->falha(FalhaNaInstalacao(QStringLiteral("Disco cheio.")));
        } else {
            palco.desempacotar->evento(progresso(100, true));
            auto* abrir = tela.findChild<QAbstractButton*>(QStringLiteral("chamada"));
            QTRY_COMPARE(QApplication::focusWidget(), abrir);
        }
        // An exact one-item list: the failure or the finish is announced once, and nothing earlier
        // was announced.
        QTRY_COMPARE(anuncios.ouvidos, QStringList{anuncio});
    }

    // The end of the reading is announced once, with the total when there is one.
    void fimDaLeitura_data() {
        QTest::addColumn<Carga>("estado");
        QTest::addColumn<QString>("anuncio");
        QTest::newRow("com horas")
            << Carga(Pronto{Revelacao::comFatos(kFatos, {jogo(1, 303000)}, 303000, 1)})
            << "Leitura concluída: 5.050 horas";
        QTest::newRow("sem jogos") << Carga(SemJogos{{}}) << "Nenhum jogo localizado";
        QTest::newRow("falhou") << Carga(Falhou{QStringLiteral("disco")})
                                << "A leitura parou no meio";
    }
    void fimDaLeitura() {
        QFETCH(Carga, estado);
        QFETCH(QString, anuncio);
        Anuncios anuncios;
        TelaPrimeiroAcesso tela([] {}, lendo(estado));
        tela.resize(1280, 800);
        tela.show();
        QTRY_COMPARE(anuncios.ouvidos, QStringList{anuncio});
        // After the first announcement, anything still queued is delivered; the count must stay at
        // one, which catches a repeat that arrives late.
        teste::drenarFila();
        QCOMPARE(anuncios.ouvidos.size(), 1);
    }

    // The seal is read once, as written: its dot and upper-case label are hidden from readers;
    // so is the header's separator.
    void decoracaoEscondida() {
        TelaPrimeiroAcesso tela([] {}, lendo(SemJogos{{}}));
        tela.resize(1280, 800);
        tela.show();
        auto* selo = tela.findChild<QWidget*>(QStringLiteral("selo"));
        QTRY_COMPARE(selo->accessibleName(), QStringLiteral("Nenhum jogo localizado"));
        int lidos = 0;
        // Every child of the seal must be invisible to readers or nameless, so the seal's own
        // accessible name is the only thing read.
        for (QWidget* w : selo->findChildren<QWidget*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            if (!a->state().invisible && !a->text(QAccessible::Name).isEmpty()) ++lidos;
        }
        QCOMPARE(lidos, 0);
        // Each "·" separator label must be marked invisible to readers.
        for (QLabel* l : tela.findChildren<QLabel*>()) {
            if (l->text() != QStringLiteral("·")) continue;
            QVERIFY(QAccessible::queryAccessibleInterface(l)->state().invisible);
        }
    }

    // The option rows: check boxes with their state; the ring shows for the keyboard only,
    // whole.
    void linhaDeOpcao() {
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        TelaInstalador tela(fluxo);
        tela.resize(1280, 800);
        QVERIFY(ativar(tela));
        auto* atalho = tela.findChild<LinhaDeOpcao*>(QStringLiteral("atalho"));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(atalho);
        QCOMPARE(a->role(), QAccessible::CheckBox);
        QVERIFY(a->state().checkable);
        QVERIFY(a->state().checked);
        // A mouse click turns the row off in both the widget's accessible state and the screen's
        // options; the accessible toggle action then turns it back on.
        QTest::mouseClick(atalho, Qt::LeftButton);
        QVERIFY(!a->state().checked);
        QVERIFY(!tela.opcoes().atalho);
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(a->state().checked);

        QVERIFY(atalho->hasFocus());  // the click gave it focus, but no ring
        // Focus that came from the mouse draws no ring: zero ring-coloured pixels.
        QCOMPARE(anelDaLinha(atalho).first, 0);
        atalho->clearFocus();
        auto* iniciar = tela.findChild<LinhaDeOpcao*>(QStringLiteral("iniciarComSistema"));
        // Tab from iniciarComSistema reaching atalho requires atalho to be the next stop in the
        // tab order; this keyboard focus must draw the ring, starting right of column 0.
        iniciar->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(iniciar, Qt::Key_Tab);
        QTRY_VERIFY(atalho->hasFocus());
        const auto [n, esquerda] = anelDaLinha(atalho);
        QVERIFY(n > 0);
        QVERIFY2(esquerda > 0, "the ring is cut at the row's left edge");
    }
};

QTEST_MAIN(TstTecladoELeitor)
#include "tst_teclado_e_leitor.moc"
