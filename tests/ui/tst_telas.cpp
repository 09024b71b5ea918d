// The screens over a flow with stand-in operations: captions, titles, stale answers, the
// walk through the three steps and the cross-fade.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "setup/fluxo/fluxo.h"
#include "ui/instalador.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/transicao.h"
#include "ui/vista_do_fluxo.h"

using namespace lumora;

namespace {

struct Palco {
    std::optional<Emissor<Progresso>> desempacotar;
    std::map<QString, Emissor<std::optional<QString>>> perguntasDeEspaco;
    int desempacotamentos = 0;

    OperacoesDoFluxo operacoes() {
        OperacoesDoFluxo o;
        o.desempacotarPacote = [this](const QString&, const QString&) {
            return Sequencia<Progresso>([this](Emissor<Progresso> e) {
                ++desempacotamentos;
                desempacotar = e;
            });
        };
        o.registrarInstalacao = [](const RegistroDeInstalacao&) { return Conclusao::vazia(); };
        o.abrirClientInstalado = [](const QString&) { return Conclusao::vazia(); };
        o.lerNecessario = [](const QString&) {
            return Sequencia<std::optional<QString>>::de({QStringLiteral("369 MB")});
        };
        o.espacoLivre = [this](const QString& pasta) {
            return Sequencia<std::optional<QString>>(
                [this, pasta](Emissor<std::optional<QString>> e) {
                    perguntasDeEspaco.insert_or_assign(pasta, e);
                });
        };
        o.pastaDeInstalacaoPadrao = [] {
            return QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora");
        };
        return o;
    }
};

// A scan that finds nothing to tell at once, so the call to action shows.
OperacoesDaLeitura leituraImediata() {
    OperacoesDaLeitura o;
    o.carregar = [](const std::optional<QString>&) {
        return Sequencia<Carga>::de({Pronto{Revelacao::semFatos(
            Vazio{MotivoDoVazio::semPartidas, QStringLiteral("Nada"), QString()}, {}, 0, 0)}});
    };
    o.apontarPasta = [](const QString&) { return Sequencia<Apontado>::vazia(); };
    o.escolherPasta = [](QWidget*) { return std::optional<QString>(); };
    return o;
}

QString texto(QWidget* w, const char* nome) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
    return l ? l->text() : QStringLiteral("<ausente>");
}

Progresso evento(std::int64_t feitos, std::int64_t total, bool concluido = false) {
    Progresso p;
    p.feitos = feitos;
    p.total = total;
    p.bytesGravados = 5 * 1048576;
    p.arquivosGravados = 12;
    p.etapa = QStringLiteral("bin/lumora_app.exe");
    p.concluido = concluido;
    return p;
}

}  // namespace

class TstTelas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pastaDoClient_data() {
        QTest::addColumn<QString>("escolhida");
        QTest::addColumn<QString>("pasta");
        QTest::newRow("pasta comum") << "D:\\Jogos"
                                     << "D:\\Jogos\\lumora";
        QTest::newRow("barra no fim") << "D:\\Jogos\\"
                                      << "D:\\Jogos\\lumora";
        QTest::newRow("ja e lumora") << "D:\\Jogos\\Lumora"
                                     << "D:\\Jogos\\Lumora";
        QTest::newRow("raiz") << "E:\\"
                              << "E:\\lumora";
        QTest::newRow("barras normais") << "/home/ana/jogos/"
                                        << "/home/ana/jogos/lumora";
    }
    void pastaDoClient() {
        QFETCH(QString, escolhida);
        QFETCH(QString, pasta);
        QCOMPARE(lumora::pastaDoClient(escolhida), pasta);
    }

    void legendas_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<double>("fracao");
        QTest::newRow("sem evento") << 0 << "Abrindo o pacote…" << 0.0;
        QTest::newRow("baixando") << 1 << "baixando o lumora · 12 MB de 167 MB" << 0.0359;
        QTest::newRow("com etapa") << 2 << "5 MB · bin/lumora_app.exe" << 0.99;
        QTest::newRow("concluido") << 3 << "12 arquivos · 5 MB" << 1.0;
        QTest::newRow("sem total") << 4 << "5 MB" << 0.0;
    }
    void legendas() {
        QFETCH(int, caso);
        QFETCH(QString, legenda);
        QFETCH(double, fracao);
        std::optional<Progresso> e;
        if (caso == 1) {
            Progresso p;
            p.transferencia = std::make_pair(std::int64_t{12 * 1048576}, std::int64_t{175338216});
            p.feitos = 12 * 1048576;
            p.total = 2 * 175338216;
            e = p;
        } else if (caso == 2) {
            e = evento(999999, 1000000);  // at most 99 % before the end
        } else if (caso == 3) {
            e = evento(10, 10, true);
        } else if (caso == 4) {
            e = evento(0, 0);
            e->etapa.reset();
        }
        QCOMPARE(lumora::legenda(e), legenda);
        QVERIFY(qAbs(lumora::fracao(e) - fracao) < 0.001);
    }

    void transicaoCruzaAsCurvas() {
        QCOMPARE(Transicao::opacidadeEntrando(0), 0.0);
        QCOMPARE(Transicao::opacidadeEntrando(1), 1.0);
        QCOMPARE(Transicao::opacidadeSaindo(0), 1.0);
        QCOMPARE(Transicao::opacidadeSaindo(1), 0.0);
        // Ease-out in, ease-in out: at mid-way the newcomer is mostly there, the old one mostly
        // gone.
        QVERIFY(Transicao::opacidadeEntrando(0.5) > 0.8);
        QVERIFY(Transicao::opacidadeSaindo(0.5) < 0.2);
    }

    void tresPassosPelosBotoes() {
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        VistaDoFluxo vista(
            fluxo, [](QWidget*) { return std::optional<QString>(QStringLiteral("D:\\Jogos")); },
            leituraImediata());
        vista.resize(1280, 800);
        vista.show();
        auto aperte = [&](const char* nome) {
            auto* b = vista.telaAtual()->findChild<QAbstractButton*>(QString::fromLatin1(nome));
            QVERIFY2(b, nome);
            b->click();
        };
        QTRY_VERIFY(vista.telaAtual()->findChild<QAbstractButton*>(QStringLiteral("chamada")));
        aperte("chamada");
        QCOMPARE(fluxo.passo(), Passo::instalador);
        QVERIFY(vista.transicao()->animando());
        QTRY_VERIFY(!vista.transicao()->animando());
        QTRY_COMPARE(texto(vista.telaAtual(), "pasta"),
                     QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"));

        aperte("procurar");
        QCOMPARE(texto(vista.telaAtual(), "pasta"), QStringLiteral("D:\\Jogos\\lumora"));
        // The answer for the folder that was replaced arrives late and is dropped.
        palco.perguntasDeEspaco.at(QStringLiteral("D:\\Jogos\\lumora"))
            .evento(QStringLiteral("10,0 GB"));
        palco.perguntasDeEspaco
            .at(QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"))
            .evento(QStringLiteral("99 MB"));
        QTest::qWait(50);
        auto* tela = vista.telaAtual();
        bool temDez = false, temNoventa = false;
        for (auto* l : tela->findChildren<QLabel*>()) {
            temDez |= l->text().contains(QStringLiteral("10,0 GB"));
            temNoventa |= l->text().contains(QStringLiteral("99 MB"));
        }
        QVERIFY(temDez);
        QVERIFY(!temNoventa);

        auto* atalho = tela->findChild<QWidget*>(QStringLiteral("atalho"));
        QTest::mouseClick(atalho, Qt::LeftButton);
        aperte("chamada");
        QCOMPARE(fluxo.passo(), Passo::instalando);
        QCOMPARE(fluxo.opcoes(),
                 (OpcoesInstalacao{QStringLiteral("D:\\Jogos\\lumora"), false, true}));
        QTRY_VERIFY(!vista.transicao()->animando());

        QWidget* instalando = vista.telaAtual();
        QCOMPARE(texto(instalando, "titulo"), QStringLiteral("Instalando…"));
        QCOMPARE(texto(instalando, "legenda"), QStringLiteral("Abrindo o pacote…"));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("0%"));
        QTRY_VERIFY(palco.desempacotar.has_value());
        palco.desempacotar->evento(evento(50, 100));
        QTRY_COMPARE(texto(instalando, "porcentagem"), QStringLiteral("50%"));
        palco.desempacotar->falha(FalhaNaInstalacao(QStringLiteral("Não há espaço em disco.")));
        QTRY_COMPARE(texto(instalando, "titulo"), QStringLiteral("A instalação parou"));
        QCOMPARE(texto(instalando, "erro"), QStringLiteral("Não há espaço em disco."));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("50%"));  // the last value stays

        // Retry: back to the start, listening to the new sequence.
        aperte("deNovo");
        QCOMPARE(texto(instalando, "titulo"), QStringLiteral("Instalando…"));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("0%"));
        QTRY_COMPARE(palco.desempacotamentos, 2);
        palco.desempacotar->evento(evento(100, 100, true));
        QTRY_COMPARE(texto(instalando, "titulo"), QStringLiteral("Pronto, instalado."));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("100%"));
        QVERIFY(instalando->findChild<QAbstractButton*>(QStringLiteral("chamada"))->isVisible());
    }
};

QTEST_MAIN(TstTelas)
#include "tst_telas.moc"
