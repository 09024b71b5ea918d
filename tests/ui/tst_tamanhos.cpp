// The window on laptop screens: where it opens, and every screen's main action wholly in sight
// at each common available size (less a title bar), in each state the screen can be in.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "apoio/fila.h"
#include "apoio/palco_do_fluxo.h"
#include "core/fluxo/fluxo.h"
#include "ui/aviso.h"
#include "ui/instalador.h"
#include "ui/movimento.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/troca.h"
#include "ui/vista_do_fluxo.h"

using namespace lumora;

namespace {

// Available geometry in logical pixels: the screen less a 40-px taskbar, at its scaling.
struct Tela {
    const char* nome;
    QSize disponivel;
};
const Tela kTelas[] = {
    {"1366x768 100%", {1366, 728}}, {"1366x768 125%", {1093, 574}}, {"1366x768 150%", {910, 472}},
    {"1280x720 125%", {1024, 536}}, {"1280x720 150%", {853, 440}},  {"1920x1080 150%", {1280, 680}},
};
// A Windows title bar and borders at these scalings, in logical pixels.
const QMargins kMoldura(8, 32, 8, 8);

QSize cliente(QSize disponivel) {
    return disponivel.shrunkBy(kMoldura);
}

JogoAchado jogo(int i, std::int64_t minutos) {
    JogoAchado j;
    j.titulo = QStringLiteral("Um jogo de nome bem comprido %1").arg(i);
    j.loja = QStringLiteral("Steam");
    j.minutos = minutos;
    j.ultimaVez = QDateTime::currentDateTime().addDays(-i);
    return j;
}

const QList<Fato> kFatos = {
    {QStringLiteral("5.050 horas"), QStringLiteral("somadas em todas as lojas"), TipoFato::escala},
    {QStringLiteral("42"), QStringLiteral("jogos na biblioteca"), TipoFato::escala}};

OperacoesDaLeitura lendo(std::optional<Carga> estado) {
    OperacoesDaLeitura o;
    o.carregar = [estado](const std::optional<QString>&) {
        return Sequencia<Carga>([estado](Emissor<Carga> e) {
            if (estado) e.evento(*estado);
        });
    };
    o.apontarPasta = [](const QString&) { return Sequencia<Apontado>::vazia(); };
    o.escolherPasta = [](QWidget*) { return std::optional<QString>(); };
    return o;
}

struct Palco : teste::PalcoDoFluxo {
    Palco() {
        livre = QStringLiteral("120,5 GB");
        pastaPadrao = QStringLiteral("C:\\Users\\ana.beatriz\\AppData\\Local\\Programs\\lumora");
    }
};

// The button lies wholly inside every widget that holds it (so no scroll area or squeezed
// parent cuts it), and no sibling drawn later, at any level, covers any part of it.
QString foraDeVista(QAbstractButton* b) {
    if (!b || !b->isVisible()) return QStringLiteral("o botão não está visível");
    QRect r = b->rect();
    for (QWidget* w = b; !w->isWindow(); w = w->parentWidget()) {
        QWidget* pai = w->parentWidget();
        const QRect noPai = r.translated(w->pos());
        if (!pai->rect().contains(noPai))
            return QStringLiteral("%1 corta o botão: %2 fora de %3")
                .arg(QString::fromLatin1(pai->metaObject()->className()))
                .arg(QStringLiteral("%1,%2 %3x%4")
                         .arg(noPai.x())
                         .arg(noPai.y())
                         .arg(noPai.width())
                         .arg(noPai.height()))
                .arg(QStringLiteral("%1x%2").arg(pai->width()).arg(pai->height()));
        const QObjectList& irmaos = pai->children();
        for (qsizetype i = irmaos.indexOf(w) + 1; i < irmaos.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(irmaos[i]);
            if (s && s->isVisible() && !s->isWindow() && s->geometry().intersects(noPai))
                return QStringLiteral("%1 cobre o botão")
                    .arg(QString::fromLatin1(s->metaObject()->className()));
        }
        r = noPai;
    }
    return {};
}

// The hero's every line shows whole above the action: no line is cut by the edge of the
// area that scrolls.
QString heroiCortado(QWidget& tela) {
    QWidget* heroi = tela.findChild<QWidget*>(QStringLiteral("heroi"));
    if (!heroi || !heroi->isVisible()) return {};
    QWidget* vista = heroi;  // the scroll area's viewport
    while (vista && !qobject_cast<QScrollArea*>(vista->parentWidget()))
        vista = vista->parentWidget();
    if (!vista) return QStringLiteral("o herói não está numa área que rola");
    const QRect r(heroi->mapTo(vista, QPoint()), heroi->size());
    if (vista->rect().contains(r)) return {};
    return QStringLiteral("herói em %1..%2, área de %3 px")
        .arg(r.top())
        .arg(r.bottom())
        .arg(vista->height());
}

void assentar(QWidget& tela, QSize tamanho) {
    tela.resize(tamanho);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    // Nothing queued (a report comes over several turns), no cross-fade still running,
    // layouts settled.
    teste::drenarFila();
    QTRY_VERIFY([&] {
        const auto trocas = tela.findChildren<Troca*>();
        return std::none_of(trocas.cbegin(), trocas.cend(), [](Troca* t) { return t->animando(); });
    }());
    QCoreApplication::processEvents();
}

}  // namespace

Q_DECLARE_METATYPE(lumora::Carga)

class TstTamanhos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        tema::construirTema(*qApp);  // the program's own scroll bars and fonts
        movimento::forcar(true);
    }
    void cleanupTestCase() { movimento::forcar(std::nullopt); }

    // Opens at 1280x800 where that fits, else as large as fits, centred in what is available;
    // the minimum fits the smallest common screen.
    void geometriaInicial_data() {
        QTest::addColumn<QRect>("disponivel");
        QTest::addColumn<QRect>("esperada");
        QTest::newRow("1920x1080 100%") << QRect(0, 0, 1920, 1040) << QRect(320, 132, 1280, 800);
        QTest::newRow("1366x768 100%") << QRect(0, 0, 1366, 728) << QRect(43, 32, 1280, 688);
        QTest::newRow("1280x720 150%") << QRect(0, 0, 853, 440) << QRect(8, 32, 837, 400);
        QTest::newRow("segundo monitor acima")
            << QRect(-200, -1080, 1920, 1040) << QRect(120, -948, 1280, 800);
        QTest::newRow("menor que o minimo") << QRect(0, 0, 640, 400) << QRect(8, 32, 760, 392);
    }
    void geometriaInicial() {
        QFETCH(QRect, disponivel);
        QFETCH(QRect, esperada);
        QCOMPARE(geometriaDaJanela(disponivel, kMoldura), esperada);
    }
    void minimoCabeEmTodasAsTelas() {
        for (const Tela& t : kTelas) {
            QVERIFY2(tamanhoMinimoDaJanela().grownBy(kMoldura).width() <= t.disponivel.width(),
                     t.nome);
            QVERIFY2(tamanhoMinimoDaJanela().grownBy(kMoldura).height() <= t.disponivel.height(),
                     t.nome);
        }
    }

    void primeiroAcesso_data() {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<Carga>("estado");
        const QList<JogoAchado> cinco = {jogo(1, 303000), jogo(2, 9000), jogo(3, 6000),
                                         jogo(4, 3000),   jogo(5, 600),  jogo(6, 200)};
        const std::pair<const char*, Carga> estados[] = {
            {"com jogos", Pronto{Revelacao::comFatos(kFatos, cinco, 321800, 7)}},
            {"so fatos", Pronto{Revelacao::comFatos(kFatos, {}, 303000, 1)}},
            {"sem horas",
             Pronto{Revelacao::semFatos(
                 Vazio{MotivoDoVazio::semHistorico, QStringLiteral("Ainda sem horas por aqui."),
                       QStringLiteral("Jogue um pouco e volte.")},
                 {}, 0, 0)}},
            {"sem jogos", SemJogos{{QStringLiteral("Steam: não achei a pasta."),
                                    QStringLiteral("Epic: não achei os manifestos."),
                                    QStringLiteral("GOG: nada instalado.")}}},
            {"falhou", Falhou{QStringLiteral("Erro de E/S ao ler C:\\Program Files (x86)\\Steam\\"
                                             "steamapps\\libraryfolders.vdf: o disco sumiu.")}},
        };
        for (const Tela& t : kTelas)
            for (const auto& [nome, estado] : estados)
                QTest::addRow("%s, %s", t.nome, nome) << cliente(t.disponivel) << estado;
    }
    void primeiroAcesso() {
        QFETCH(QSize, tamanho);
        QFETCH(Carga, estado);
        TelaPrimeiroAcesso tela([] {}, lendo(estado));
        assentar(tela, tamanho);
        QCOMPARE(tela.size(), tamanho);
        auto* chamada = tela.findChild<QAbstractButton*>(QStringLiteral("chamada"));
        QString erro = foraDeVista(chamada);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        erro = heroiCortado(tela);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // A notice hides no action either.
        BarraDeAviso::mostrar(&tela, QStringLiteral("Essa pasta não tem um jogo que eu reconheça."),
                              QStringLiteral("Entendi"));
        erro = foraDeVista(chamada);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // The report takes the reading column's height down to the footer (no small box over
    // empty space), and no hour count is cut: "5.050 horas" in the total and in a fact.
    void relatorio_data() {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<Carga>("estado");
        const QList<JogoAchado> jogos = {jogo(1, 303000), jogo(2, 9000), jogo(3, 6000),
                                         jogo(4, 3000),   jogo(5, 600),  jogo(6, 200),
                                         jogo(7, 130)};
        const std::pair<const char*, Carga> estados[] = {
            {"so fatos", Pronto{Revelacao::comFatos(kFatos, {}, 303000, 1)}},
            {"com jogos", Pronto{Revelacao::comFatos(kFatos, jogos, 321800, 7)}},
        };
        for (const auto& [nome, estado] : estados) {
            QTest::addRow("1280x800, %s", nome) << QSize(1280, 800) << estado;
            for (const Tela& t : kTelas)
                QTest::addRow("%s, %s", t.nome, nome) << cliente(t.disponivel) << estado;
        }
    }
    void relatorio() {
        QFETCH(QSize, tamanho);
        QFETCH(Carga, estado);
        TelaPrimeiroAcesso tela([] {}, lendo(estado));
        assentar(tela, tamanho);
        auto* vista = tela.findChild<RevelacaoView*>();
        QVERIFY(vista && vista->isVisible());
        auto* rodape = tela.findChild<QWidget*>(QStringLiteral("slotDoRodape"));
        QWidget* coluna = rodape->parentWidget();
        const QRect r(vista->mapTo(coluna, QPoint()), vista->size());
        const QMargins m = tema::margemDaColuna;
        QCOMPARE(r.left(), m.left());
        QCOMPARE(r.right(), coluna->width() - m.right() - 1);
        QCOMPARE(r.bottom() + 1, rodape->y());
        QCOMPARE(rodape->geometry().bottom() + 1, coluna->height() - m.bottom());
        int contas = 0;
        for (QWidget* w : tela.findChildren<QWidget*>()) {
            auto* l = qobject_cast<QLabel*>(w);
            const bool horas = w->objectName() == QLatin1String("total") ||
                               w->objectName() == QLatin1String("horas") ||
                               (l && l->text() == QLatin1String("5.050 horas"));
            if (!horas || !w->isVisibleTo(&tela)) continue;
            ++contas;
            QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(),
                     qPrintable(QStringLiteral("%1x%2 < %3x%4")
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(w->sizeHint().width())
                                    .arg(w->sizeHint().height())));
        }
        QVERIFY(contas >= 2);
    }

    // While reading there is no action yet, but the window keeps the size it was given.
    void primeiroAcessoLendo() {
        for (const Tela& t : kTelas) {
            TelaPrimeiroAcesso tela([] {}, lendo(std::nullopt));
            assentar(tela, cliente(t.disponivel));
            QVERIFY2(tela.size() == cliente(t.disponivel), t.nome);
        }
    }

    void opcoes_data() {
        QTest::addColumn<QSize>("tamanho");
        for (const Tela& t : kTelas) QTest::addRow("%s", t.nome) << cliente(t.disponivel);
    }
    void opcoes() {
        QFETCH(QSize, tamanho);
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        TelaInstalador tela(fluxo, [](QWidget*) { return std::optional<QString>(); });
        assentar(tela, tamanho);
        QCOMPARE(tela.size(), tamanho);
        // The terms block keeps the column's 48 px below it.
        auto* termos = tela.findChild<QWidget*>(QStringLiteral("termos"));
        QCOMPARE(termos->geometry().bottom() + 1,
                 termos->parentWidget()->height() - tema::margemDaColuna.bottom());
        // The folder field: its 16-px icon inside the border and padding, the path 8 after it.
        auto* campo = tela.findChild<QLabel*>(QStringLiteral("pasta"));
        auto* icone = campo->findChild<QWidget*>(QStringLiteral("iconeDaPasta"));
        QVERIFY(icone && icone->isVisible());
        QCOMPARE(icone->geometry(), QRect(13, 13, 16, 16));
        QCOMPARE(campo->contentsRect().left(), icone->geometry().right() + 1 + 8);
        // However the path is cut to fit, the whole of it is a tooltip away.
        QCOMPARE(campo->toolTip(), fluxo.opcoes().pasta);
        auto* chamada = tela.findChild<QAbstractButton*>(QStringLiteral("chamada"));
        QString erro = foraDeVista(chamada);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        erro = heroiCortado(tela);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // A notice hides no action either.
        BarraDeAviso::mostrar(&tela, QStringLiteral("Essa pasta não tem um jogo que eu reconheça."),
                              QStringLiteral("Entendi"));
        erro = foraDeVista(chamada);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // The installing panel's column is centred in the panel while the install runs, and its
    // title stays put from state to state: the failure and the final button grow below it.
    void painelDaInstalacao_data() {
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1366x768 125%") << cliente(kTelas[1].disponivel);
    }
    void painelDaInstalacao() {
        QFETCH(QSize, tamanho);
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        fluxo.instalar(fluxo.opcoes());
        TelaInstalando tela(fluxo);
        assentar(tela, tamanho);
        QTRY_VERIFY(palco.desempacotar.has_value());
        auto* titulo = tela.findChild<QWidget*>(QStringLiteral("titulo"));
        auto* painel = tela.findChild<QWidget*>(QStringLiteral("painel"));
        const auto topo = [&] {
            QCoreApplication::processEvents();
            return titulo->mapTo(&tela, QPoint()).y();
        };
        const int inicio = topo();
        // Centred: as much room above the title as below the shortcut line (and its 8).
        auto* confirmacao = tela.findChild<QWidget*>(QStringLiteral("confirmacao"));
        const QRect p(painel->mapTo(&tela, QPoint()), painel->size());
        const int fim = confirmacao->mapTo(&tela, QPoint(0, confirmacao->height())).y() + 8;
        QVERIFY2(qAbs((inicio - p.top()) - (p.bottom() + 1 - fim)) <= 1,
                 qPrintable(QStringLiteral("%1 acima, %2 abaixo")
                                .arg(inicio - p.top())
                                .arg(p.bottom() + 1 - fim)));
        Progresso e;
        e.total = 100;
        e.feitos = 42;
        palco.desempacotar->evento(e);
        QCOMPARE(topo(), inicio);
        palco.desempacotar->falha(FalhaNaInstalacao(QStringLiteral("Não há espaço no disco.")));
        QTRY_VERIFY(tela.findChild<QWidget*>(QStringLiteral("deNovo"))->isVisible());
        QCOMPARE(topo(), inicio);
        fluxo.tentarDeNovo();
        QTRY_VERIFY(palco.desempacotar.has_value());
        e.feitos = 100;
        e.concluido = true;
        palco.desempacotar->evento(e);
        QTRY_VERIFY(tela.findChild<QWidget*>(QStringLiteral("chamada"))->isVisible());
        QCOMPARE(topo(), inicio);
    }

    // Running (no action yet), failed ("Tentar de novo") and finished ("Abrir o lumora").
    void instalando_data() {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QString>("fim");
        for (const Tela& t : kTelas) {
            QTest::addRow("%s, instalando", t.nome) << cliente(t.disponivel) << QString();
            QTest::addRow("%s, falhou", t.nome) << cliente(t.disponivel) << "deNovo";
            QTest::addRow("%s, pronto", t.nome) << cliente(t.disponivel) << "chamada";
        }
    }
    void instalando() {
        QFETCH(QSize, tamanho);
        QFETCH(QString, fim);
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        fluxo.instalar(fluxo.opcoes());
        TelaInstalando tela(fluxo);
        assentar(tela, tamanho);
        QTRY_VERIFY(palco.desempacotar.has_value());
        Progresso p;
        p.total = 100;
        p.feitos = 61;
        palco.desempacotar->evento(p);
        if (fim == QLatin1String("deNovo")) {
            palco.desempacotar->falha(FalhaNaInstalacao(
                QStringLiteral("Não consegui gravar C:\\Users\\ana\\AppData\\Local\\Programs\\"
                               "lumora\\bin\\lumora_app.exe: o arquivo está em uso (código 32).")));
        } else if (fim == QLatin1String("chamada")) {
            p.feitos = 100;
            p.concluido = true;
            palco.desempacotar->evento(p);
            palco.desempacotar->fim();
        }
        QCoreApplication::processEvents();
        QCOMPARE(tela.size(), tamanho);
        if (fim.isEmpty()) return;
        QAbstractButton* b = tela.findChild<QAbstractButton*>(fim);
        QTRY_VERIFY(b && b->isVisible());
        // Settled: the block that brings the button grows to its text's height first.
        QTRY_VERIFY2(foraDeVista(b).isEmpty(), qPrintable(foraDeVista(b)));
    }
};

QTEST_MAIN(TstTamanhos)
#include "tst_tamanhos.moc"
